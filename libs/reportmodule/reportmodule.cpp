#include "libs/reportmodule/reportmodule.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/freportmain.h"
#include "platform/programfolder.h"

namespace reportmodule {

TfrmReportMain* frmReportMain = nullptr;
TfrmSelector* frmSelector = nullptr;
platform::TDateTime StoredTradeDayStart = 0;
std::unique_ptr<engine::ReportEngine> ReportEngine;

QString& StoredReportText() {
    static QString text = QStringLiteral("<DLL ERROR - None Entered>");
    return text;
}

namespace {

MessageBoxFn& messageBox() {
    static MessageBoxFn box;
    return box;
}

QString& aliasOverride() {
    static QString alias;
    return alias;
}

void CreateReportForm() {
    if (frmReportMain) return;
    // The form belongs to the caller's active window, whatever handle the
    // caller passed.
    QWidget* owner = QApplication::activeWindow();
    try {
        frmReportMain = new TfrmReportMain(owner);
    } catch (const std::exception& e) {
        frmReportMain = nullptr;
        ShowException(e);
    }
}

void FreeReportForm() {
    if (!frmReportMain) return;
    TfrmReportMain* form = frmReportMain;
    frmReportMain = nullptr;
    try {
        // The modal run is over, so nothing of the form is on the stack:
        // it goes now, and with it the engine, before another form can be
        // made.
        delete form;
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void RunForm(int32_t mode, platform::TDateTime tradeDayStart, const QString& text) {
    CreateReportForm();
    if (!frmReportMain) return;
    frmReportMain->TradeDayStart = tradeDayStart;
    frmReportMain->ReportText = text;
    frmReportMain->ReportListMode = mode;
    frmReportMain->Prepare();
    frmReportMain->exec();
    FreeReportForm();
}

} // namespace

void LaunchReportModule(int32_t mode, platform::TDateTime tradeDayStart, const QString& text) {
    RunForm(mode, tradeDayStart, text);
}

void SetTradeDayStart(platform::TDateTime tradeDayStart, const QString& text) {
    StoredTradeDayStart = tradeDayStart;
    StoredReportText() = text;
    if (frmReportMain) {
        frmReportMain->TradeDayStart = tradeDayStart;
        frmReportMain->ReportText = text;
    }
}

void DialogInvokeHandle() { RunForm(0, StoredTradeDayStart, StoredReportText()); }

const char* ModuleVersion() { return "0.0.1"; }

void SetMessageBox(MessageBoxFn box) { messageBox() = std::move(box); }

void ShowMessage(const QString& text, const QString& caption) {
    if (messageBox()) {
        messageBox()(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void ShowException(const std::exception& e) {
    ShowMessage(QString::fromUtf8(e.what()), QApplication::applicationName());
}

void JournalLine(const QString& text) {
    const QString path = platform::programFolder() + QStringLiteral("log.txt");
    const bool existed = QFile::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    if (!existed) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream(&f) << "Brekkon|" << text << '\n';
}

QString ActiveAlias() {
    if (!aliasOverride().isEmpty()) return aliasOverride();
    for (const QString& a : QCoreApplication::arguments())
        if (a.compare(QLatin1String("/maud"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("/novel"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CXDB");
    return QStringLiteral("Corvix32DB");
}

void SetActiveAlias(const QString& alias) { aliasOverride() = alias; }

QString AliasDatabaseFile(const QString& alias) {
    return platform::programFolder() + alias + QStringLiteral("/CorvixDB.db");
}

} // namespace reportmodule
