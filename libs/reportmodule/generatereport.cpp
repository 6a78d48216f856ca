// The report run of the report form: the frame around every report (engine
// cleared, report folder, tables pointed at the alias, output, execute), the
// texts the reports pass to their files, and the reports' own branches.

#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/freportmain.h"
#include "libs/reportmodule/fselector.h"
#include "libs/reportmodule/reportmodule.h"

namespace reportmodule {

using engine::EngineError;

namespace {

QString number(int n) { return QStringLiteral("ToNumber(%1)").arg(n); }

// A text inside a quoted piece of a filter formula: its quotes doubled, so
// a name such as "Bob's Bar" stays one text of the formula.
QString q(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A number as plain decimal text, without exponent or needless zeros.
QString plainDecimal(double v) {
    if (std::floor(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
    QString t = QString::number(v, 'f', 6);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

engine::ReportEngine& theEngine() {
    if (!ReportEngine) throw EngineError(QStringLiteral("The report engine could not be made."));
    return *ReportEngine;
}

} // namespace

struct TfrmReportMain::Run {
    QString folder;
    QString selection;
    QString selection2;
    QString filter;
    QString choice1, choice2, choice3;
    QString start, end;
    void separator() {
        if (!filter.isEmpty()) filter += QStringLiteral(" + Chr(13) +");
    }
    QString period() const {
        return QStringLiteral("{tblSaleHeader.DateTime} in ") + start + QStringLiteral(" to ") + end;
    }
};

QString TfrmReportMain::GetLanguageString(int id, const QString& defaultText) {
    QString result = defaultText;
    try {
        if (!db_.isOpen()) throw std::runtime_error("the local database is not open");
        QSqlQuery query(db_);
        if (!query.prepare(QStringLiteral("SELECT \"Description\" FROM \"tblReportLanguage\" WHERE \"ID\" = ?")))
            throw std::runtime_error(query.lastError().text().toStdString());
        query.addBindValue(id);
        if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
        if (query.next()) result = query.value(0).toString();
    } catch (const std::exception& e) {
        // One line for the form's life, not a box per caption.
        if (!journalledLookupFailure_) {
            journalledLookupFailure_ = true;
            JournalLine(QStringLiteral("Report texts cannot be read from tblReportLanguage: %1")
                            .arg(QString::fromUtf8(e.what())));
        }
        return defaultText;
    }
    return result;
}

void TfrmReportMain::SetFormula(const QString& name, const QString& text) {
    try {
        theEngine().Formulas().ByName(name).setFormula(QStringList{text});
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TfrmReportMain::SetHeaderFormulas(int headerId, const QString& start, const QString& end) {
    SetFormula(QStringLiteral("01StrOrvane"), number(781));
    SetFormula(QStringLiteral("02StrReportHeader"), number(headerId));
    SetFormula(QStringLiteral("03StrPrintDate"), number(783));
    SetFormula(QStringLiteral("04StrFilters"), number(848));
    SetFormula(QStringLiteral("05StrReportingPeriod"), number(849));
    SetFormula(QStringLiteral("06StartDate"), start);
    SetFormula(QStringLiteral("07EndDate"), end);
    SetFormula(QStringLiteral("08StrReportTotals"), number(795));
    SetFormula(QStringLiteral("09StrPage"), number(850));
    SetFormula(QStringLiteral("10StrOf"), number(851));
}

QString TfrmReportMain::DateTimeFormula(QDateTimeEdit* datePicker, QDateTimeEdit* timePicker) const {
    const QDate d = datePicker->dateTime().date();
    const QTime t = timePicker->dateTime().time();
    return QStringLiteral("DateTime(ToNumber(%1),ToNumber(%2),ToNumber(%3),ToNumber(%4),ToNumber(%5),ToNumber(%6))")
        .arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute()).arg(t.second());
}

void TfrmReportMain::AppendIDList(QString& selection, QListWidget* list, QString* names) const {
    selection += QStringLiteral(" in [");
    for (int i = 0; i < list->count(); ++i) {
        selection += QString::number(AttachedData(list->item(i)->data(Qt::UserRole)).ID) + QLatin1Char(',');
        if (names) *names += list->item(i)->text() + QStringLiteral(", ");
    }
    selection.chop(1);
    selection += QLatin1Char(']');
    if (names) names->chop(2);
}

QString TfrmReportMain::MediaExclusionFilter() {
    return QStringLiteral("and (({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and "
                          "Not({tblSaleMedia.MediaID} in [99,100,9995,65529]))");
}

platform::TDateTime TfrmReportMain::BackToWeekStart(QDateTimeEdit* datePicker) {
    const int w = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    QDate d = datePicker->dateTime().date();
    while (platform::dayOfWeekSundayFirst(d) != w) d = d.addDays(-1);
    setPickerDate(datePicker, d);
    return platform::toDateTimeValue(datePicker->dateTime());
}

platform::TDateTime TfrmReportMain::ForwardToWeekStart(QDateTimeEdit* datePicker) {
    const int w = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    QDate d = datePicker->dateTime().date();
    while (platform::dayOfWeekSundayFirst(d) != w) d = d.addDays(1);
    setPickerDate(datePicker, d);
    return platform::toDateTimeValue(datePicker->dateTime());
}

void TfrmReportMain::GenerateReport(int output) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    Run r;
    engine::ReportEngine& e = theEngine();
    e.Clear();
    r.folder = ProgramFolder + QStringLiteral("_45BK/");
    r.choice1 = ChoiceID(1);
    r.choice2 = ChoiceID(2);
    r.choice3 = ChoiceID(3);
    r.start = DateTimeFormula(dtpDTSDate[0], dtpDTSTime[0]);
    r.end = DateTimeFormula(dtpDTSDate[1], dtpDTSTime[1]);
    switch (ReportNumber) {
    case 1: branch1(r); break;
    case 6: branch6(r); break;
    case 12: branch12(r); break;
    default: ShowMessage(QStringLiteral("Invalid option in Switch."), QStringLiteral("GenerateReport()")); break;
    }
    e.Tables().Items(0).setPath(QLatin1Char(':') + ActiveAlias() + QLatin1Char(':'));
    e.Tables().setPropagate(true);
    e.setOutput(output == 0 ? engine::Output::toWindow : engine::Output::toPrinter);
    e.setWindowState(engine::WindowState::wsMaximized);
    e.Execute();
}

void TfrmReportMain::listFilter(Run& r, int selector, const QString& clause, const QString& label,
                                QString& selection) {
    TTfmeListSelector* f = fmeListSelector[selector - 1];
    if (f->chbAll->isChecked()) {
        r.filter += QLatin1Char('\'') + q(label) + QStringLiteral(" - ") + q(text(847, "<ALL>")) + QLatin1Char('\'');
        return;
    }
    selection += clause;
    QString names;
    AppendIDList(selection, f->ltbSelected, &names);
    r.filter += QLatin1Char('\'') + q(label) + QStringLiteral(" - ") + q(names) + QLatin1Char('\'');
}

void TfrmReportMain::branch1(Run& r) {
    engine::ReportEngine& e = theEngine();
    const int sort = r.choice1.toInt();
    const char* file = sort == 3 ? "_45BK_9.bkr" : sort == 2 ? "_45BK_10.bkr" : "_45BK_11.bkr";
    e.setReportName(r.folder + QLatin1String(file));
    SetHeaderFormulas(782, QString(), QString());
    SetFormula(QStringLiteral("11StrPLU"), number(784));
    SetFormula(QStringLiteral("12StrDescription"), number(785));
    SetFormula(QStringLiteral("13StrPriceLevel"), number(787));
    SetFormula(QStringLiteral("14StrBarcode"), number(786));
    if (sort == 3) SetFormula(QStringLiteral("15StrCategory"), number(789));
    if (sort == 3 && !chbComboSelection[1]->isChecked()) {
        e.Selection().Add(QStringLiteral("{tblCategory.ID} = ") + r.choice2);
        r.filter = QLatin1Char('\'') + q(text(789, "Category")) + QStringLiteral(" - ") +
                   q(cbxComboSelection[1]->currentText()) + QLatin1Char('\'');
    } else {
        r.filter = QLatin1Char('\'') + q(text(789, "Category")) + QStringLiteral(" - ") + q(text(847, "<ALL>")) +
                   QLatin1Char('\'');
    }
    TTfmeListSelector* levels = fmeListSelector[2];
    if (levels->chbAll->isChecked()) {
        for (int k = 1; k <= 4; ++k) SetFormula(QStringLiteral("PLNumber%1").arg(k), number(k));
        r.filter += QStringLiteral("+ Chr(13)+'") + q(text(787, "Price Level")) + QStringLiteral(" - 1,2,3,4'");
    } else {
        for (int k = 1; k <= 4; ++k) {
            if (levels->ltbSelected->count() < k) {
                SetFormula(QStringLiteral("PLNumber%1").arg(k), number(-1));
                continue;
            }
            const int id = AttachedData(levels->ltbSelected->item(k - 1)->data(Qt::UserRole)).ID;
            SetFormula(QStringLiteral("PLNumber%1").arg(k), number(id));
            if (k == 1)
                r.filter += QStringLiteral("+ Chr(13)+'") + q(text(787, "Price Level")) + QStringLiteral(" - ") +
                            QString::number(id);
            else
                r.filter += QLatin1Char(',') + QString::number(id);
        }
        r.filter += QLatin1Char('\'');
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.WindowStyle().setTitle(text(782, "Price List"));
}

void TfrmReportMain::branch6(Run& r) {
    engine::ReportEngine& e = theEngine();
    e.setReportName(r.folder + QStringLiteral("_45BK_6.bkr"));
    QString base = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, "Location"), base);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {Clerks.ID}"), text(861, "Clerks"), base);
    r.selection2 = base;
    const std::pair<int, QString> subreports[] = {
        {3, QStringLiteral("({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524)") +
                QStringLiteral(" and Not({tblSaleMedia.MediaID} in [99,100,9995,65529])")},
        {4, QStringLiteral("not ({tblSaleMedia.MediaID} in [1, 2, 3, 4, 65525, 65526, 65533, 65535, 9996, 9998, 9999])")},
        {5, QStringLiteral("{tblSaleItems.PLU} < 20001")},
        {6, QStringLiteral("{tblSaleItems.PLU} < 20001")},
    };
    for (const auto& [index, fixed] : subreports) {
        e.Subreports().Items(index);
        e.Selection().Clear();
        e.Selection().Add(fixed + QStringLiteral(" and ") + base);
    }
    e.Subreports().Items(0);
    e.Selection().Clear();
    e.Selection().Add(base);
    SetHeaderFormulas(864, r.start, r.end);
    SetFormula(QStringLiteral("11StrPLU"), number(866));
    SetFormula(QStringLiteral("12StrDescription"), number(785));
    SetFormula(QStringLiteral("13StrTotalSales"), number(793));
    SetFormula(QStringLiteral("14StrMedia"), number(862));
    SetFormula(QStringLiteral("15StrClerks"), number(861));
    SetFormula(QStringLiteral("16StrGroups"), number(863));
    SetFormula(QStringLiteral("17StrCashTaking"), number(984));
    SetFormula(QStringLiteral("18StrTransactions"), number(990));
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.WindowStyle().setTitle(text(864, "Media, Clerk & Group Summary"));
}

void TfrmReportMain::branch12(Run& r) {
    engine::ReportEngine& e = theEngine();
    e.setReportName(r.folder + QStringLiteral("_45BK_16.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, "Location"), r.selection);
    SetHeaderFormulas(883, r.start, r.end);
    SetFormula(QStringLiteral("11StrLocation"), number(846));
    SetFormula(QStringLiteral("12StrSaleNumber"), number(951));
    SetFormula(QStringLiteral("13StrDateTime"), number(902));
    SetFormula(QStringLiteral("14StrClerk"), number(867));
    SetFormula(QStringLiteral("15StrAccount"), number(903));
    SetFormula(QStringLiteral("16StrMember"), number(904));
    SetFormula(QStringLiteral("17StrSaleTotal"), number(793));
    SetFormula(QStringLiteral("18StrTaxExc"), number(923));
    SetFormula(QStringLiteral("19StrTaxInc"), number(924));
    r.separator();
    bool ok = false;
    const int kind = r.choice2.toInt(&ok);
    double value = edtEditSelection[2]->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) value = 0;
    const QString v = plainDecimal(value);
    struct Condition {
        const char* sum;
        const char* op;
        int label;
        const char* labelDefault;
    };
    static const Condition conditions[] = {
        {"{tblSaleItems.Quantity}", "=", 931, "Item Quantity Equal to"},
        {"{tblSaleItems.Quantity}", ">", 932, "Item Quantity Greater than"},
        {"{tblSaleItems.Quantity}", "<", 933, "Item Quantity Less than"},
        {"{@SaleAmount}", "=", 934, "Sale Value Equal to"},
        {"{@SaleAmount}", ">", 935, "Sale Value Greater than"},
        {"{@SaleAmount}", "<", 936, "Sale Value Less than"},
    };
    if (kind >= 1 && kind <= 6) {
        const Condition& c = conditions[kind - 1];
        r.selection2 = QStringLiteral("Sum (%1, {tblSaleItems.ID}) %2 ToNumber(%3)")
                           .arg(QLatin1String(c.sum), QLatin1String(c.op), v);
        r.filter += QLatin1Char('\'') + q(text(c.label, c.labelDefault)) + QStringLiteral(" - ") + v + QLatin1Char('\'');
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.GroupSelection().Add(r.selection2);
    e.WindowStyle().setTitle(text(883, "Exception Sales"));
}

} // namespace reportmodule
