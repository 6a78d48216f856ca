/*
 * Opens the help file, runs the set-up step as a child process, fills the splash screen's labels
 * and keeps the desktop's autostart entry. The error box and the label fillers reach other
 * services through the global AppMgr and cope with it, or the service they need, being absent. The
 * help and set-up classes report their problems through ShowFrameworkError, while the autostart
 * class answers with a bool alone.
 */
#include "framework/app/appinterfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>

#include "components/htmlhelp.h"
#include "framework/common/common.h"
#include "framework/common/prompter.h"

namespace framework {

// The handler can be missing while the manager still stands, because the manager's destructor
// frees it before the log. The prompter then shows the text in the form the handler would have
// given it.
void ShowFrameworkError(const QString& text, int seconds) {
    if (AppMgr && AppMgr->ErrorHandler)
        AppMgr->ErrorHandler->Show(text, seconds);
    else
        prompter().show(BoxKind::Error, TErrorHandler::ShownText(text, seconds), seconds);
}

// ---- THelpInterface ------------------------------------------------------------

bool THelpInterface::HelpFileExists() const {
    if (!HelpFile.isEmpty() && QFileInfo(HelpFile).isFile()) return true;
    ShowFrameworkError(QStringLiteral("Could not find help file.\r") + HelpFile);
    return false;
}

void THelpInterface::CallContext(int) const {
    if (HelpFileExists()) components::CallHtmlHelp(nullptr, HelpFile, components::HH_DISPLAY_TOPIC, QString());
}

void THelpInterface::CallTopic(const QString& topic) const {
    // The file check looks at the bare path; the topic is appended only for the viewer call.
    if (HelpFileExists()) components::CallHtmlHelp(nullptr, HelpFile + topic, components::HH_DISPLAY_TOPIC, QString());
}

// ---- TSQLSetupInterface --------------------------------------------------------

TSQLSetupInterface::TSQLSetupInterface() : Program(QCoreApplication::applicationFilePath()) {}

// Each text starts with a blank, which Direct trims off: " kill" becomes "--mode=kill". An unknown
// kind gives an empty text, and Direct takes that as its sign to refuse.
QString TSQLSetupInterface::Parameter(int kind) {
    switch (kind) {
    case Connection: return QStringLiteral(" connection");
    case Kill: return QStringLiteral(" kill");
    case Loyalty: return QStringLiteral(" loyalty");
    default: return {};
    }
}

bool TSQLSetupInterface::Direct(int kind) const {
    const QString parameter = Parameter(kind);
    if (parameter.isEmpty()) return false;
    QProcess process;
    process.setProgram(Program);
    process.setArguments({QStringLiteral("--setup-back-office"), QStringLiteral("--mode=") + parameter.trimmed()});
    process.setWorkingDirectory(QFileInfo(Program).absolutePath());
    // The child writes straight to this program's output streams.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        ShowFrameworkError(QStringLiteral("Could not find Dunvale.exe"), 3);
        return false;
    }
    if (kind == Kill) {
        if (!process.waitForFinished(KillWaitMs)) {
            process.kill();
            // Waits for the killed process to end, so that the QProcess is not destroyed while its
            // child still runs.
            process.waitForFinished(-1);
        }
    } else {
        process.waitForFinished(-1);
    }
    // Only the start counts: a non-zero exit code or a stop after KillWaitMs also gives true.
    return true;
}

// ---- TddBASESplash -------------------------------------------------------------

void TddBASESplash::SetLabelVersionString(QLabel* label) const {
    if (!label || !AppMgr || !AppMgr->VersionDirector) return;
    const TVersion& v = *AppMgr->VersionDirector;
    QString text = QStringLiteral("Version ") + v.VersionAsString();
    // Both marks can appear together, as in "Version 2.1.0 (beta) (DEBUG)".
    if (v.PreRelease) text += QStringLiteral(" (beta)");
    if (v.Debug) text += QStringLiteral(" (DEBUG)");
    label->setText(text);
}

void TddBASESplash::SetLabelUserName(QLabel* label) const {
    if (!label) return;
    // The name is only for show, so a failed lookup leaves the label as it was and the start goes
    // on.
    try {
        label->setText(AppMgr && AppMgr->Common ? AppMgr->Common->GetWindowsUserName() : Common().GetWindowsUserName());
    } catch (const std::exception&) {
    }
}

namespace {
// Null without a manager, without a login director, or when the director does not offer a login
// name; the callers then leave their widget unchanged.
const TLoginNameSource* loginSource() {
    return AppMgr ? dynamic_cast<const TLoginNameSource*>(AppMgr->LoginDirector.get()) : nullptr;
}
} // namespace

void TddBASESplash::SetLabelLogin(QLabel* label) const {
    if (const TLoginNameSource* s = loginSource(); s && label) label->setText(s->LastLoginName());
}

void TddBASESplash::SetEditLogin(QLineEdit* edit) const {
    if (const TLoginNameSource* s = loginSource(); s && edit) edit->setText(s->LastLoginName());
}

// ---- TApplicationAutoRun -------------------------------------------------------

TApplicationAutoRun::TApplicationAutoRun()
    : Title(QCoreApplication::applicationName()), ExeName(QCoreApplication::applicationFilePath()) {}

QString TApplicationAutoRun::EntryFile() const {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    QString name = Title;
    // A slash in the title would be taken as a folder: "A/B" becomes "A_B.desktop".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool TApplicationAutoRun::SetAutorun(bool on) const {
    if (Title.isEmpty()) return false;
    const QString file = EntryFile();
    // Switching off an entry that does not exist counts as success.
    if (!on) return !QFileInfo::exists(file) || QFile::remove(file);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    // QSaveFile replaces the entry only at commit(), so a failed write keeps the previous file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QString quoted = ExeName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    out.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\"\n").arg(Title, quoted).toUtf8());
    return out.commit();
}

bool TApplicationAutoRun::GetAutorun() const {
    QFile in(EntryFile());
    if (!in.open(QIODevice::ReadOnly)) return false;
    // A file without a command after "Exec=" (five characters) counts as switched off.
    for (const QByteArray& line : in.readAll().split('\n'))
        if (line.startsWith("Exec=") && line.size() > 5) return true;
    return false;
}

// ---- THelpDirector -------------------------------------------------------------

THelpDirector::~THelpDirector() = default;

bool THelpDirector::InitializeHelpFile() {
    if (!QFileInfo::exists(HelpFile)) return false;
    installed_ = true;
    return true;
}

bool THelpDirector::ApplicationOnHelp(int command, intptr_t) const { return command == 8 || command == 13; }

void THelpDirector::InitHelpContext(QPushButton* button, int context) {
    if (!button) return;
    button->setProperty("HelpContext", context);
    // The button is also the context object, so the connection ends with it. The director is
    // captured by pointer and must outlive the button.
    QObject::connect(button, &QPushButton::clicked, button, [this, context] { DisplayContext(context); });
}

} // namespace framework
