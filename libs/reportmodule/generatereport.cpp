// The report run of the report form: the frame around every report (engine
// cleared, report folder, tables pointed at the alias, output, execute), the
// texts the reports pass to their files, and the reports' own branches.

#include <cmath>
#include <dlfcn.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// A whole number as formula text: 781 becomes ToNumber(781). It serves for plain values such as
// CostMode and for caption IDs, which the report turns into words through the lookup that
// GenerateReport hands to the engine.
QString number(int n) { return QStringLiteral("ToNumber(%1)").arg(n); }

// A text inside a quoted piece of a filter formula: its quotes doubled, so
// a name such as "Bob's Bar" stays one text of the formula.
QString q(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A number as plain decimal text, without exponent or needless zeros.
QString plainDecimal(double v) {
    // Whole numbers take the short way, 12.0 giving "12". The bound keeps the conversion well
    // inside the range of qint64.
    if (std::floor(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
    // Six decimals always bring a decimal point, so the loop that drops zeros stops there at the
    // latest and cannot eat into the whole part. 2.5 goes from "2.500000" to "2.5"; 0.0000001
    // becomes "0.000000", then "0." and at last "0".
    QString t = QString::number(v, 'f', 6);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

// The folder of report files that ships beside this library.
QString shippedReportFolder() {
    Dl_info info{};
    // dladdr finds the loaded file that contains this very function, which is the library and not
    // the program that loaded it. When that lookup fails, the folder of the executable is used.
    if (dladdr(reinterpret_cast<void*>(&shippedReportFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/_45BK/");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/_45BK/");
}

// Hands out the shared engine or throws, so callers need no null test. Within SetFormula the
// exception ends as a message; from GenerateReport and the branches it travels up to their caller.
engine::ReportEngine& theEngine() {
    if (!ReportEngine) throw EngineError(QStringLiteral("The report engine could not be made."));
    return *ReportEngine;
}

} // namespace

// What one run gathers on its way through a branch. selection grows clause by clause into the
// formula that picks the records; filter grows into a formula of quoted pieces that the report
// prints as FilterString. The choices are IDs as decimal text, and start and end are finished
// DateTime formulas, so all of them can be joined into a formula as they are.
struct TfrmReportMain::Run {
    QString folder;
    QString selection;
    QString selection2;
    QString filter;
    QString choice1, choice2, choice3;
    QString start, end;
    void separator() {
        // Joins two quoted pieces with a line break, giving 'Location - Bar' + Chr(13) +'Clerks -
        // Ann'. On an empty filter it adds nothing, since a formula cannot begin with the joining
        // plus.
        if (!filter.isEmpty()) filter += QStringLiteral(" + Chr(13) +");
    }
    // Built from start and end at the time of the call. A branch that moves the pickers must renew
    // both texts before it asks for the period.
    QString period() const {
        return QStringLiteral("{tblSaleHeader.DateTime} in ") + start + QStringLiteral(" to ") + end;
    }
};

QString TfrmReportMain::GetLanguageString(int id, const QString& defaultText) {
    QString result = defaultText;
    try {
        // A closed database and a failing query leave by the same exception path, so the caller
        // gets the default text and a report can still run without its language table.
        if (!db_.isOpen()) throw std::runtime_error("the local database is not open");
        QSqlQuery query(db_);
        if (!query.prepare(QStringLiteral("SELECT \"Description\" FROM \"tblReportLanguage\" WHERE \"ID\" = ?")))
            throw std::runtime_error(query.lastError().text().toStdString());
        query.addBindValue(id);
        if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
        // No row for the ID keeps the default. A row that is found wins, even when its Description
        // is empty.
        if (query.next()) result = query.value(0).toString();
    } catch (const std::exception& e) {
        // One line for the form's life, not a box per caption.
        if (!journalledLookupFailure_) {
            // The flag stays set for as long as the form lives, so later lookups that fail return
            // their default without another journal line.
            journalledLookupFailure_ = true;
            JournalLine(QStringLiteral("Report texts cannot be read from tblReportLanguage: %1")
                            .arg(QString::fromUtf8(e.what())));
        }
        return defaultText;
    }
    return result;
}

// Errors end here: one formula that cannot be set shows its message and the branch goes on with
// the next. A branch therefore cannot tell from this call whether the formula was taken.
void TfrmReportMain::SetFormula(const QString& name, const QString& text) {
    try {
        theEngine().Formulas().ByName(name).setFormula(QStringList{text});
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// The ten formulas that most report files share, under fixed names; the numbers in front belong to
// the names and must match the file. start and end are formula texts and not dates; reports
// without a period pass empty strings. The second file of branch16 numbers its header differently
// and does not come through here.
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

// Takes the date from one picker and the time from the other and ignores their other halves. For 5
// March 2024 and 06:30:00 it gives
// DateTime(ToNumber(2024),ToNumber(3),ToNumber(5),ToNumber(6),ToNumber(30),ToNumber(0)), which
// does not depend on any local date format.
QString TfrmReportMain::DateTimeFormula(QDateTimeEdit* datePicker, QDateTimeEdit* timePicker) const {
    const QDate d = datePicker->dateTime().date();
    const QTime t = timePicker->dateTime().time();
    return QStringLiteral("DateTime(ToNumber(%1),ToNumber(%2),ToNumber(%3),ToNumber(%4),ToNumber(%5),ToNumber(%6))")
        .arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute()).arg(t.second());
}

// Completes a clause that ends in a field name. With the IDs 3 and 7 the selection gains " in
// [3,7]" and names gains "Bar, Cafe". The list must hold at least one entry, because the closing
// chops count on a trailing comma to remove. names may be null when the caller does not show the
// choice.
void TfrmReportMain::AppendIDList(QString& selection, QListWidget* list, QString* names) const {
    selection += QStringLiteral(" in [");
    for (int i = 0; i < list->count(); ++i) {
        // The ID comes from the item's attached data, as the visible text is only a name and the
        // order of the list is alphabetical.
        selection += QString::number(AttachedData(list->item(i)->data(Qt::UserRole)).ID) + QLatin1Char(',');
        if (names) *names += list->item(i)->text() + QStringLiteral(", ");
    }
    selection.chop(1);
    selection += QLatin1Char(']');
    if (names) names->chop(2);
}

// Keeps media IDs below 65000 or above 65524, less the four listed ones: 65010 falls out by the
// range, 65529 by the list, 65530 stays. The text starts with "and" and no space, so it can only
// continue a selection, and what stands before it should end in a bracket, as it does at each
// caller. Branches 6 and 17 write the same condition out themselves, so a change belongs there
// too.
QString TfrmReportMain::MediaExclusionFilter() {
    return QStringLiteral("and (({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and "
                          "Not({tblSaleMedia.MediaID} in [99,100,9995,65529]))");
}

// The first day of a trading week is the weekday on which TradeDayStart falls. The date steps back
// until the weekdays agree, at most six days, and stays put when it already fits: with a Monday
// start, a Thursday moves back three days. The picker itself is changed, so formula texts read
// from it earlier are out of date.
platform::TDateTime TfrmReportMain::BackToWeekStart(QDateTimeEdit* datePicker) {
    const int w = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    QDate d = datePicker->dateTime().date();
    while (platform::dayOfWeekSundayFirst(d) != w) d = d.addDays(-1);
    setPickerDate(datePicker, d);
    return platform::toDateTimeValue(datePicker->dateTime());
}

// The counterpart for the end of a range: steps forward to the next first day of a week, at most
// six days. With a Monday start, a Friday moves on three days, while a Monday stays.
platform::TDateTime TfrmReportMain::ForwardToWeekStart(QDateTimeEdit* datePicker) {
    const int w = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    QDate d = datePicker->dateTime().date();
    while (platform::dayOfWeekSundayFirst(d) != w) d = d.addDays(1);
    setPickerDate(datePicker, d);
    return platform::toDateTimeValue(datePicker->dateTime());
}

void TfrmReportMain::GenerateReport(int output) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, also when the engine or a branch throws. It must
    // exist before the first call that can throw.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    Run r;
    engine::ReportEngine& e = theEngine();
    // Has to come before the branch, which fills the engine with this run's file, formulas and
    // selections.
    e.Clear();
    r.folder = ProgramFolder + QStringLiteral("_45BK/");
    // The choices are read once, as text. Branches compare them after toInt, which gives 0 for a
    // text that is no number and so leads to the last alternative of most choices.
    r.choice1 = ChoiceID(1);
    r.choice2 = ChoiceID(2);
    r.choice3 = ChoiceID(3);
    // These two hold the pickers as they stand now. Branches 16, 18 and 20 move the dates
    // afterwards and build both texts again.
    r.start = DateTimeFormula(dtpDTSDate[0], dtpDTSTime[0]);
    r.end = DateTimeFormula(dtpDTSDate[1], dtpDTSTime[1]);
    using Branch = void (TfrmReportMain::*)(Run&);
    // Links a report number to its method. Each branch names the report file before it sets a
    // formula and adds its selection near the end. The numbers 8 and 19 have no entry. A new
    // report needs its line here as well as its method.
    static const std::pair<int, Branch> branches[] = {
        {1, &TfrmReportMain::branch1},   {2, &TfrmReportMain::branch2},   {3, &TfrmReportMain::branch3},
        {4, &TfrmReportMain::branch4},   {5, &TfrmReportMain::branch5},   {6, &TfrmReportMain::branch6},
        {7, &TfrmReportMain::branch7},   {9, &TfrmReportMain::branch9},   {10, &TfrmReportMain::branch10},
        {11, &TfrmReportMain::branch11}, {12, &TfrmReportMain::branch12}, {13, &TfrmReportMain::branch13},
        {14, &TfrmReportMain::branch14}, {15, &TfrmReportMain::branch15}, {16, &TfrmReportMain::branch16},
        {17, &TfrmReportMain::branch17}, {18, &TfrmReportMain::branch18}, {20, &TfrmReportMain::branch20},
        {21, &TfrmReportMain::branch21}, {22, &TfrmReportMain::branch22}, {23, &TfrmReportMain::branch23},
        {24, &TfrmReportMain::branch24}, {25, &TfrmReportMain::branch25}, {26, &TfrmReportMain::branch26},
        {27, &TfrmReportMain::branch27}, {28, &TfrmReportMain::branch28}, {29, &TfrmReportMain::branch29},
    };
    Branch branch = nullptr;
    for (const auto& [n, b] : branches)
        if (n == ReportNumber) branch = b;
    if (branch)
        (this->*branch)(r);
    else
        ShowMessage(QStringLiteral("Invalid option in Switch."), QStringLiteral("GenerateReport()"));
    // The report file's captions in the site's texts, read once per run and
    // kept with the pages (a preview outlives the form).
    QHash<int, QString> texts;
    // With a closed database or a failing query the table stays empty, and the lookup below then
    // answers with the ID itself.
    if (db_.isOpen()) {
        QSqlQuery query(db_);
        if (query.exec(QStringLiteral("SELECT \"ID\", \"Description\" FROM \"tblReportLanguage\"")))
            while (query.next()) texts.insert(query.value(0).toInt(), query.value(1).toString());
    }
    // The lambda owns a copy of the table and touches neither the form nor the connection, so it
    // still works for a preview that is open after the form is gone. An ID without a row shows as
    // its number, 999 as "999".
    e.setCaptionLookup([texts](int id) { return texts.value(id, QString::number(id)); });
    // The alias is set on the first table only and carried to the others by the propagation
    // switched on next. It is written between colons, so an alias named Shop gives ":Shop:".
    e.Tables().Items(0).setPath(QLatin1Char(':') + ActiveAlias() + QLatin1Char(':'));
    e.Tables().setPropagate(true);
    // 0 means the preview window; any other value goes to the printer.
    e.setOutput(output == 0 ? engine::Output::toWindow : engine::Output::toPrinter);
    e.setWindowState(engine::WindowState::wsMaximized);
    // Comes last, when file, formulas, selections, table path and output are all in place.
    e.Execute();
}

void TfrmReportMain::reportFile(Run& r, const QString& name) {
    // The site's own copy in the program folder first; else the copy that
    // ships beside the library (a program folder set apart from the
    // executable, as a development run keeps it, has none of its own).
    QString path = r.folder + name;
    // When neither folder has the file, the path in the program folder is handed on unchanged, so
    // what the engine reports concerns the site's own folder.
    if (!QFile::exists(path)) {
        const QString shipped = shippedReportFolder() + name;
        if (QFile::exists(shipped)) path = shipped;
    }
    theEngine().setReportName(path);
}

// Sets each named formula to the ID of its caption, not to the words. The names carry the
// numbering of the report file in use, so the same caption can have another number in another
// report.
void TfrmReportMain::captions(std::initializer_list<std::pair<const char*, int>> list) {
    for (const auto& [name, id] : list) SetFormula(QLatin1String(name), number(id));
}

// Turns one selector into a clause for the records and a piece for the printed filter. With All
// ticked only the piece is added, such as 'Location - <ALL>', and selection stays as it was.
// Otherwise the clause " and {tblLocation.ID}" with the IDs 3 and 7 becomes " and {tblLocation.ID}
// in [3,7]". The caller chooses whether the clause starts with " and " and puts the separator
// between two pieces.
void TfrmReportMain::listFilter(Run& r, int selector, const QString& clause, const QString& label,
                                QString& selection) {
    // Selectors are numbered from 1 in the calls and from 0 in the array.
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

// The price levels of a list selector as the numbered fields PLNumber1 ..
// PLNumber<fields>: all of 1 .. fields with "All", else the chosen IDs in
// list order and -1 for the fields left over; the piece shows the IDs.
void TfrmReportMain::priceLevels(Run& r, int selector, int fields) {
    TTfmeListSelector* levels = fmeListSelector[selector - 1];
    // All means the fixed numbers 1 to fields and not the entries of the pick list. With four
    // fields the piece ends in 1,2,3,4.
    if (levels->chbAll->isChecked()) {
        QString all;
        for (int k = 1; k <= fields; ++k) {
            SetFormula(QStringLiteral("PLNumber%1").arg(k), number(k));
            all += (k > 1 ? QStringLiteral(",") : QString()) + QString::number(k);
        }
        // The piece brings its own joining plus and line break, so filter must already hold a
        // piece and the caller adds no separator.
        r.filter += QStringLiteral("+ Chr(13)+'") + q(text(787, "Price Level")) + QStringLiteral(" - ") + all +
                    QLatin1Char('\'');
        return;
    }
    for (int k = 1; k <= fields; ++k) {
        // Each field is set in every run, with -1 for those left over. The IDs 2 and 5 with four
        // fields give 2, 5, -1, -1. Chosen levels beyond the number of fields are not looked at.
        if (levels->ltbSelected->count() < k) {
            SetFormula(QStringLiteral("PLNumber%1").arg(k), number(-1));
            continue;
        }
        const int id = AttachedData(levels->ltbSelected->item(k - 1)->data(Qt::UserRole)).ID;
        SetFormula(QStringLiteral("PLNumber%1").arg(k), number(id));
        // The first level opens the quoted piece, later ones add a comma and their ID, and the
        // quote is closed after the loop. That needs at least one chosen level when All is not
        // ticked.
        if (k == 1)
            r.filter += QStringLiteral("+ Chr(13)+'") + q(text(787, "Price Level")) + QStringLiteral(" - ") +
                        QString::number(id);
        else
            r.filter += QLatin1Char(',') + QString::number(id);
    }
    r.filter += QLatin1Char('\'');
}

// The first choice decides the file: 3 and 2 have their own, anything else takes the third. Only
// with 3 does the category count; the other two print the category as <ALL> and select nothing by
// it, whatever the second combo shows. The report has no period, so the header gets empty dates.
void TfrmReportMain::branch1(Run& r) {
    engine::ReportEngine& e = theEngine();
    const int sort = r.choice1.toInt();
    const char* file = sort == 3 ? "_45BK_9.bkr" : sort == 2 ? "_45BK_10.bkr" : "_45BK_11.bkr";
    reportFile(r, QLatin1String(file));
    SetHeaderFormulas(782, QString(), QString());
    SetFormula(QStringLiteral("11StrPLU"), number(784));
    SetFormula(QStringLiteral("12StrDescription"), number(785));
    SetFormula(QStringLiteral("13StrPriceLevel"), number(787));
    SetFormula(QStringLiteral("14StrBarcode"), number(786));
    if (sort == 3) SetFormula(QStringLiteral("15StrCategory"), number(789));
    if (sort == 3 && !chbComboSelection[1]->isChecked()) {
        // Here the choice is a single ID from a combo, so the clause is an equation and not a
        // list.
        e.Selection().Add(QStringLiteral("{tblCategory.ID} = ") + r.choice2);
        r.filter = QLatin1Char('\'') + q(text(789, "Category")) + QStringLiteral(" - ") +
                   q(cbxComboSelection[1]->currentText()) + QLatin1Char('\'');
    } else {
        r.filter = QLatin1Char('\'') + q(text(789, "Category")) + QStringLiteral(" - ") + q(text(847, "<ALL>")) +
                   QLatin1Char('\'');
    }
    // Must follow the category piece above, because the price level piece begins with a joining
    // plus. This report file takes four level fields, the one of branch21 takes five.
    priceLevels(r, 3, 4);
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.WindowStyle().setTitle(text(782, "Price List"));
}

// Period, locations and clerks apply to the main report and to four subreports alike. They are
// gathered in base first, and each subreport then gets its own fixed condition in front of it. A
// further selector has to be added before the loop to reach them all.
void TfrmReportMain::branch6(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_6.bkr"));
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
        // Makes this subreport the current one, so that the Selection calls below address it and
        // not the main report.
        e.Subreports().Items(index);
        e.Selection().Clear();
        e.Selection().Add(fixed + QStringLiteral(" and ") + base);
    }
    // Back to the main report, before its own selection and all the formulas are set. Without this
    // step they would go to the last subreport of the loop.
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

// Two conditions work on different levels: period and location pick single records, while the
// comparison is made on a sum per sale item group and so goes to the group selection.
void TfrmReportMain::branch12(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_16.bkr"));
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
    // A choice that is no number gives 0, which lies outside the range tested below, so no
    // comparison is added. ok is then used again for the value.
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
    // The order is tied to the choice ID: entry kind - 1 belongs to kind. The first three compare
    // quantities, the last three sale amounts.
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
        // Kind 5 with the text 50.0 gives Sum ({@SaleAmount}, {tblSaleItems.ID}) > ToNumber(50).
        // All three texts are put in by one arg call, so none of them is searched for markers
        // again.
        r.selection2 = QStringLiteral("Sum (%1, {tblSaleItems.ID}) %2 ToNumber(%3)")
                           .arg(QLatin1String(c.sum), QLatin1String(c.op), v);
        r.filter += QLatin1Char('\'') + q(text(c.label, c.labelDefault)) + QStringLiteral(" - ") + v + QLatin1Char('\'');
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.GroupSelection().Add(r.selection2);
    e.WindowStyle().setTitle(text(883, "Exception Sales"));
}

// ---------------------------------------------------------------- reports

namespace {
const char* const kLocation = "Location";
} // namespace

// The plain pattern of most branches: file, period, one clause and one filter piece per selector,
// header, captions, and the selection handed over at the end. The period comes first, which is why
// the clauses can begin with " and ".
void TfrmReportMain::branch2(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_8.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblPLV.ID}"), text(787, "Price Level"), r.selection);
    SetHeaderFormulas(790, r.start, r.end);
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrQuantity", 791}, {"14StrTotalCost", 792},
              {"15StrTotalSales", 793}, {"16StrMargin", 794}, {"17StrPriceLevel", 787}, {"18StrCategory", 789},
              {"19StrTaxExc", 923}, {"20StrTaxInc", 924}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    SetFormula(QStringLiteral("CostMode"), number(1));
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(790, "PLU Sales by Price Level"));
}

// Three cases: All ticked, the choice -999 for the consolidated report, or one location.
// Consolidated has its own file and selects by period and media alone. It also gets neither the
// location caption nor FilterString. The other two share a file and differ in the location clause.
void TfrmReportMain::branch3(Run& r) {
    engine::ReportEngine& e = theEngine();
    const bool all = chbComboSelection[0]->isChecked();
    const bool consolidated = !all && r.choice1 == QLatin1String("-999");
    reportFile(r, consolidated ? QStringLiteral("_45BK_1.bkr") : QStringLiteral("_45BK_2.bkr"));
    if (all) {
        r.filter = QLatin1Char('\'') + q(text(852, "Locations")) + QStringLiteral(" - ") + q(text(847, "<ALL>")) +
                   QLatin1Char('\'');
    } else if (!consolidated) {
        // This clause stands before the period and therefore ends in " and " instead of beginning
        // with it.
        r.selection = QStringLiteral("{tblLocation.ID} = ") + r.choice1 + QStringLiteral(" and ");
        r.filter = QLatin1Char('\'') + q(text(852, "Locations")) + QStringLiteral(" - ") +
                   q(cbxComboSelection[0]->currentText()) + QLatin1Char('\'');
    }
    SetHeaderFormulas(834, r.start, r.end);
    captions({{"11StrHourlyRange", 835}, {"12StrSaleCount", 823}, {"13StrAverageSaleValue", 824}, {"14StrSales", 825},
              {"15StrPercentTotalSales", 826}});
    if (!consolidated) {
        captions({{"16StrLocation", 836}});
        SetFormula(QStringLiteral("FilterString"), r.filter);
    }
    r.selection += r.period() + MediaExclusionFilter();
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(834, "Average Hourly Sales"));
}

// The location plays no part here; the only selector restricts the categories.
void TfrmReportMain::branch4(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_7.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblCategory.ID}"), text(789, "Category"), r.selection);
    SetHeaderFormulas(796, r.start, r.end);
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrTotalSales", 793}, {"14StrCategory", 789}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(796, "PLU Hourly Sales"));
}

// No selector and no FilterString: period and media condition are the whole selection.
void TfrmReportMain::branch5(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_3.bkr"));
    r.selection = r.period() + MediaExclusionFilter();
    SetHeaderFormulas(821, r.start, r.end);
    captions({{"11StrSaleDate", 822}, {"12StrSaleCount", 823}, {"13StrAverageSaleValue", 824}, {"14StrSales", 825},
              {"15StrPercentTotalSales", 826}});
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(821, "Average Sales per Day"));
}

void TfrmReportMain::branch7(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_4.bkr"));
    // The clock records have their own date field, so the period is written out here. period()
    // would test the date of the sale header.
    r.selection = QStringLiteral("{tblClerkClockData.DateTime} in ") + r.start + QStringLiteral(" to ") + r.end;
    listFilter(r, 1, QStringLiteral(" and {Clerks.ID}"), text(861, "Clerks"), r.selection);
    SetHeaderFormulas(869, r.start, r.end);
    captions({{"11StrClerk", 867}, {"12StrMinutes", 868}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(869, "Clerk Clock On"));
}

void TfrmReportMain::branch9(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_13.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {Clerks.ID}"), text(861, "Clerks"), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblStockFamily.ID}"), text(898, "Family"), r.selection);
    SetHeaderFormulas(880, r.start, r.end);
    captions({{"11StrID", 866}, {"12StrDescription", 785}, {"13StrQuantity", 791}, {"14StrTotalCost", 792},
              {"15StrTotalSales", 793}, {"16StrMargin", 794}, {"17StrPercentOfTotal", 826}, {"18StrClerk", 867},
              {"19StrFamily", 898}});
    // The third choice goes into the formula as it is, so it must be the text of a number: "2"
    // gives ToNumber(2).
    SetFormula(QStringLiteral("DetailNumber"), QStringLiteral("ToNumber(") + r.choice3 + QLatin1Char(')'));
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(880, "PLU Family Sales by Clerk"));
}

void TfrmReportMain::branch10(Run& r) {
    engine::ReportEngine& e = theEngine();
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    // Both files show the same records and the same title; the choice only decides how much is
    // printed. The file for 2 takes a single caption, the other takes five.
    if (r.choice2.toInt() == 2) {
        reportFile(r, QStringLiteral("_45BK_14b.bkr"));
        SetHeaderFormulas(881, r.start, r.end);
        captions({{"11StrLocation", 846}});
    } else {
        reportFile(r, QStringLiteral("_45BK_14a.bkr"));
        SetHeaderFormulas(881, r.start, r.end);
        captions({{"11StrLocation", 846}, {"12StrSaleCount", 823}, {"13StrAverageSaleValue", 824}, {"14StrSales", 825},
                  {"15StrPercentTotalSales", 826}});
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    // Added after the location clause and for both files, since the text can only continue a
    // selection.
    r.selection += MediaExclusionFilter();
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(881, "Location Sales Comparison"));
}

void TfrmReportMain::branch11(Run& r) {
    engine::ReportEngine& e = theEngine();
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    // The two files number their captions differently: the location is 17 in the first and 11 in
    // the second. A caption list must change together with its own file.
    if (r.choice2.toInt() == 2) {
        reportFile(r, QStringLiteral("_45BK_15a.bkr"));
        SetHeaderFormulas(882, r.start, r.end);
        captions({{"11StrSaleNumber", 951}, {"12StrDateTime", 902}, {"13StrClerk", 867}, {"14StrAccount", 903},
                  {"15StrMember", 904}, {"16StrSaleTotal", 793}, {"17StrLocation", 846}, {"18StrTaxExc", 923},
                  {"19StrTaxInc", 924}});
    } else {
        reportFile(r, QStringLiteral("_45BK_15b.bkr"));
        SetHeaderFormulas(882, r.start, r.end);
        captions({{"11StrLocation", 846}, {"12StrSaleNumber", 951}, {"13StrDateTime", 902}, {"14StrClerk", 867},
                  {"15StrAccount", 903}, {"16StrMember", 904}, {"17StrSaleTotal", 793}, {"18StrTaxExc", 923},
                  {"19StrTaxInc", 924}});
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(882, "Audit Summary/Detailed"));
}

// The selection holds at most a list of clerks and stays empty with All. The period is not part of
// it; it reaches the report through the start and end formulas of the header.
void TfrmReportMain::branch13(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_17.bkr"));
    TTfmeListSelector* clerks = fmeListSelector[0];
    if (clerks->chbAll->isChecked()) {
        r.filter = QLatin1Char('\'') + q(text(861, "Clerks")) + QStringLiteral(" - ") + q(text(847, "<ALL>")) +
                   QLatin1Char('\'');
    } else {
        // The clause opens the selection, so it has no " and " in front, and the filter is written
        // here instead of by listFilter.
        r.selection = QStringLiteral("{Clerks.ID}");
        QString names;
        AppendIDList(r.selection, clerks->ltbSelected, &names);
        r.filter = QLatin1Char('\'') + q(text(861, "Clerks")) + QStringLiteral(" - ") + q(names) + QLatin1Char('\'');
    }
    SetHeaderFormulas(879, r.start, r.end);
    captions({{"11StrClerk", 867}, {"12StrTotalSales", 793}, {"13StrAverageSales", 890}, {"14StrCashSales", 891},
              {"15StrCashCount", 892}, {"16StrOverUnder", 893}, {"17StrTipsCredit", 894}, {"18StrTipsCash", 895},
              {"19StrTipsTotal", 896}, {"20StrPercentOfSale", 897}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(879, "Cash Up"));
}

// The order of the products comes from the file, one for each sort choice. The label in the filter
// repeats the choice in words, so a new sort needs a file above and a label below, tested in the
// same order.
void TfrmReportMain::branch14(Run& r) {
    engine::ReportEngine& e = theEngine();
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    r.selection += QStringLiteral(" and {tblCategory.Instruction} = 0");
    const int sort = r.choice2.toInt();
    reportFile(r, sort == 3 ? QStringLiteral("_45BK_18c.bkr")
                            : sort == 2 ? QStringLiteral("_45BK_18b.bkr") : QStringLiteral("_45BK_18a.bkr"));
    SetHeaderFormulas(884, r.start, r.end);
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrQuantity", 791}, {"14StrCost", 921},
              {"15StrSalesValue", 920}, {"16StrGrossProfit", 986}, {"17StrGrossProfitPercent", 794}});
    r.separator();
    const QString label = sort == 3 ? text(986, "Gross Margin")
                          : sort == 2 ? text(937, "Item Quantity") : text(938, "Item Sale Value");
    r.filter += QLatin1Char('\'') + q(text(841, "Sort By")) + QStringLiteral(" - ") + q(label) + QLatin1Char('\'');
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(884, "Top Selling Products"));
}

// Only the start date counts: the selection takes sales before it, and the header gets an empty
// end.
void TfrmReportMain::branch15(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_19.bkr"));
    r.selection = QStringLiteral("{tblSaleHeader.DateTime} < ") + r.start;
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    r.selection += QStringLiteral(" and {tblCategory.Instruction} = 0");
    SetHeaderFormulas(885, r.start, QString());
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrLastActivity", 919}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(885, "Slow Moving Products"));
}

void TfrmReportMain::branch16(Run& r) {
    engine::ReportEngine& e = theEngine();
    // Whole trading weeks: the start back to a week's first day, the end
    // forward to the next one; the pickers show the moved dates.
    BackToWeekStart(dtpDTSDate[0]);
    ForwardToWeekStart(dtpDTSDate[1]);
    // r.start and r.end were built before the pickers moved. Without these two lines selection and
    // header would still use the old dates.
    r.start = DateTimeFormula(dtpDTSDate[0], dtpDTSTime[0]);
    r.end = DateTimeFormula(dtpDTSDate[1], dtpDTSTime[1]);
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    if (r.choice2.toInt() == 2) {
        reportFile(r, QStringLiteral("_45BK_20b.bkr"));
        // This file has its own numbering, with the filters at 10 and the dates at 12 and 13, so
        // the shared header names do not fit and each one is set here.
        captions({{"01StrOrvane", 781}, {"02StrReportHeader", 886}, {"03StrPrintDate", 783}, {"10StrFilters", 848},
                  {"11StrReportingPeriod", 849}});
        SetFormula(QStringLiteral("12StartDate"), r.start);
        SetFormula(QStringLiteral("13EndDate"), r.end);
        captions({{"14StrPage", 850}, {"15StrOf", 851}});
    } else {
        reportFile(r, QStringLiteral("_45BK_20a.bkr"));
        SetHeaderFormulas(886, r.start, r.end);
        captions({{"11StrWeek", 913}, {"12StrLocation", 836}, {"13StrID", 866}, {"14StrDescription", 785},
                  {"15StrMonday", 828}, {"16StrTuesday", 829}, {"17StrWednesday", 830}, {"18StrThursday", 831},
                  {"19StrFriday", 832}, {"20StrSaturday", 833}, {"21StrSunday", 827}, {"22StrSales", 825},
                  {"23StrCust", 910}, {"24StrAverage", 911}, {"25StrWeeklyTotals", 912}});
    }
    // Taken with the same weekday function that moved the dates, so the report's weeks begin on
    // the day to which the pickers were set.
    const int weekStart = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    SetFormula(QStringLiteral("WeekStartNumber"), number(weekStart));
    r.selection += MediaExclusionFilter();
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(886, "Average Sales per Customer"));
}

void TfrmReportMain::branch17(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_21.bkr"));
    // The media condition opens the selection here, so it is written without the leading "and"
    // that MediaExclusionFilter carries. Period and location follow it.
    r.selection = QStringLiteral("(({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and "
                                 "Not({tblSaleMedia.MediaID} in [99,100,9995,65529]))") +
                  QStringLiteral(" and ({tblSaleHeader.DateTime} in ") + r.start + QStringLiteral(" to ") + r.end +
                  QLatin1Char(')');
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    SetHeaderFormulas(985, r.start, r.end);
    captions({{"11StrLocation", 836}, {"12StrTill", 915}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(985, "Till Media"));
}

// One week from the chosen start: the start back to the week's first day,
// the hidden end date six days on, whatever it held.
void TfrmReportMain::weekFromStart() {
    // The start must move first, because the end is counted from the moved date. With a Monday
    // start, a chosen Thursday gives that week's Monday to Sunday. Only dates change; the times of
    // both pickers stay.
    BackToWeekStart(dtpDTSDate[0]);
    setPickerDate(dtpDTSDate[1], dtpDTSDate[0]->dateTime().date().addDays(6));
}

// Works on one trading week. weekFromStart moves the pickers, so both formula texts are built anew
// before period() and the header use them.
void TfrmReportMain::branch18(Run& r) {
    engine::ReportEngine& e = theEngine();
    weekFromStart();
    r.start = DateTimeFormula(dtpDTSDate[0], dtpDTSTime[0]);
    r.end = DateTimeFormula(dtpDTSDate[1], dtpDTSTime[1]);
    reportFile(r, QStringLiteral("_45BK_22.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblStockFamily.ID}"), text(898, "Family"), r.selection);
    SetHeaderFormulas(888, r.start, r.end);
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrMonday", 828}, {"14StrTuesday", 829},
              {"15StrWednesday", 830}, {"16StrThursday", 831}, {"17StrFriday", 832}, {"18StrSaturday", 833},
              {"19StrSunday", 827}, {"20StrQtySold", 916}, {"21StrSellPrice", 917}, {"22StrSalesValue", 920},
              {"23StrPercentOfSales", 897}, {"24StrPercentOfQty", 918}, {"25StrFamily", 898},
              {"26StrFamilyTotal", 909}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(888, "Weekly Sales Quantity Summary"));
}

void TfrmReportMain::branch20(Run& r) {
    engine::ReportEngine& e = theEngine();
    // As in branch18, the week is fixed first and the texts are renewed after it.
    weekFromStart();
    r.start = DateTimeFormula(dtpDTSDate[0], dtpDTSTime[0]);
    r.end = DateTimeFormula(dtpDTSDate[1], dtpDTSTime[1]);
    reportFile(r, QStringLiteral("_45BK_24.bkr"));
    r.selection = r.period();
    listFilter(r, 1, QStringLiteral(" and {tblStockFamily.ID}"), text(898, "Family"), r.selection);
    SetHeaderFormulas(939, r.start, r.end);
    captions({{"11StrDescription", 785}, {"12StrMonday", 828}, {"13StrTuesday", 829}, {"14StrWednesday", 830},
              {"15StrThursday", 831}, {"16StrFriday", 832}, {"17StrSaturday", 833}, {"18StrSunday", 827},
              {"19StrQtySold", 916}, {"20StrUnit", 946}, {"21StrAverageDailyUsage", 940},
              {"22StrPercentOfTotalQtyUsed", 941}, {"23StrFamily", 898}, {"24StrFamilyTotal", 909}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(939, "Weekly Usage Quantity Summary"));
}

void TfrmReportMain::branch21(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_25.bkr"));
    // Nothing stands before this clause, so it has no " and ". With All ticked the selection stays
    // empty.
    listFilter(r, 1, QStringLiteral("{tblCategory.ID}"), text(789, "Category"), r.selection);
    SetHeaderFormulas(987, QString(), QString());
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrCost", 921}, {"14StrPriceLevel", 787},
              {"15StrGrossProfit", 986}});
    // Adds its own line break, so no separator call stands between it and the category piece. Five
    // level fields are set here.
    priceLevels(r, 2, 5);
    // 2 sorts by description and 1 by ID. Any other choice leaves the SortBy formula alone and
    // adds no sort piece to the filter.
    if (r.choice3.toInt() == 2) {
        SetFormula(QStringLiteral("SortBy"), QStringLiteral("{tblPLU.Description}"));
        r.filter += QStringLiteral("+Chr (13)+'") + q(text(841, "Sort By")) + QStringLiteral(" - ") +
                    q(text(843, "Description")) + QLatin1Char('\'');
    } else if (r.choice3.toInt() == 1) {
        SetFormula(QStringLiteral("SortBy"), QStringLiteral("{tblPLU.ID}"));
        r.filter += QStringLiteral("+Chr (13)+'") + q(text(841, "Sort By")) + QStringLiteral(" - ") +
                    q(text(925, "PLU Number")) + QLatin1Char('\'');
    }
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(987, "PLU List with GM"));
}

void TfrmReportMain::branch22(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_26.bkr"));
    r.selection = r.period();
    // Location and category each add a clause and a line of the printed filter; the separator
    // between them is needed because listFilter writes a piece even for All.
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblCategory.ID}"), text(789, "Category"), r.selection);
    SetHeaderFormulas(942, r.start, r.end);
    captions({{"11StrPLU", 784}, {"12StrDescription", 785}, {"13StrQty", 791}, {"14StrCost", 921},
              {"15StrTotalSales", 793}, {"16StrTaxInc", 924}, {"17StrMargin", 794}, {"18StrPercentOfTotal", 826},
              {"19StrLocation", 836}, {"20StrCategory", 789}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(942, "PLU Sales with Gross Margins"));
}

// A listing without a period: the header dates are empty and the category clause, when there is
// one, is the whole selection.
void TfrmReportMain::branch23(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_27.bkr"));
    listFilter(r, 1, QStringLiteral("{tblCategory.ID}"), text(789, "Category"), r.selection);
    SetHeaderFormulas(945, QString(), QString());
    captions({{"11StrPLU", 866}, {"12StrDescription", 785}, {"13StrQty", 791}, {"14StrUnit", 946}, {"15StrCost", 921},
              {"16StrTotalCost", 792}, {"17StrGroup", 949}, {"18StrCategory", 789}, {"19StrRecipe", 947},
              {"20StrIngredient", 948}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(945, "Recipe Listing"));
}

void TfrmReportMain::branch24(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_28.bkr"));
    // The line continues the selection the report file stores ("True"), so
    // its leading " and " is sound whichever clause comes first.
    listFilter(r, 1, QStringLiteral(" and {tblMemberType.ID}"), text(961, "Member Type"), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblCustomer.ID}"), text(904, "Member"), r.selection);
    SetHeaderFormulas(991, QString(), QString());
    captions({{"11StrAccount", 903}, {"12StrSaleDate", 822}, {"13StrSaleNumber", 951}, {"14StrReportType", 926},
              {"15StrAmount", 952}, {"16StrBalance", 953}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(991, "Account Audit"));
}

void TfrmReportMain::branch25(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_29.bkr"));
    // The fixed condition limits the report to sales with an account, and it gives the " and " of
    // the following clauses something to continue.
    r.selection = QStringLiteral("({tblSaleHeader.AccountID} > ToNumber(0))");
    listFilter(r, 1, QStringLiteral(" and {tblMemberType.ID}"), text(961, "Member Type"), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblCustomer.ID}"), text(904, "Member"), r.selection);
    SetHeaderFormulas(954, QString(), QString());
    captions({{"11StrNumber", 956}, {"12StrName", 955}, {"13StrHomePhone", 957}, {"14StrLimit", 958},
              {"15StrBalance", 953}, {"16StrLastSale", 959}, {"17StrLastPayment", 960}, {"18StrMemberType", 961}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(954, "Member Account Summary"));
}

void TfrmReportMain::branch26(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_30.bkr"));
    // Sales without a member are left out. Period and three selectors follow, so the printed
    // filter has three lines.
    r.selection = QStringLiteral("({tblSaleHeader.MemberID} > ToNumber(0)) and ") + r.period();
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    r.separator();
    listFilter(r, 2, QStringLiteral(" and {tblMemberType.ID}"), text(961, "Member Type"), r.selection);
    r.separator();
    listFilter(r, 3, QStringLiteral(" and {tblCustomer.ID}"), text(904, "Member"), r.selection);
    SetHeaderFormulas(962, r.start, r.end);
    captions({{"11StrLocation", 836}, {"12StrSaleDate", 822}, {"13StrReceiptNumber", 963}, {"14StrSaleValue", 964},
              {"15StrPoints", 965}, {"16StrMember", 904}, {"17StrPointsTotal", 966}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(962, "Member Points Detailed"));
}

// Choice 2 drops the period from the selection and lets the report work out its dates; any other
// choice is an ordinary date range. LastZeroFlag tells the file which of the two it is.
void TfrmReportMain::branch27(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_31.bkr"));
    r.selection = QStringLiteral("({tblSaleHeader.AccountID} > ToNumber(0))");
    QString start, end;
    if (r.choice3.toInt() == 2) {
        SetFormula(QStringLiteral("LastZeroFlag"), number(2));
        r.filter = QLatin1Char('\'') + q(text(926, "Report Type")) + QStringLiteral(" - ") +
                   q(text(983, "Last Zero Balance")) + QLatin1Char('\'');
        // The header dates become formulas over the selected records, their first and last sale,
        // because the pickers do not limit this variant.
        start = QStringLiteral("Minimum ({tblSaleHeader.DateTime})");
        end = QStringLiteral("Maximum ({tblSaleHeader.DateTime})");
    } else {
        r.selection += QStringLiteral(" and {tblSaleHeader.DateTime} in ") + r.start + QStringLiteral(" to ") + r.end;
        SetFormula(QStringLiteral("LastZeroFlag"), number(1));
        r.filter = QLatin1Char('\'') + q(text(926, "Report Type")) + QStringLiteral(" - ") +
                   q(text(982, "Date Range")) + QLatin1Char('\'');
        start = r.start;
        end = r.end;
    }
    // Member types and members restrict the records without being printed: no names are collected,
    // and the filter shows only the kind of report.
    if (!fmeListSelector[0]->chbAll->isChecked()) {
        r.selection += QStringLiteral(" and {tblMemberType.ID}");
        AppendIDList(r.selection, fmeListSelector[0]->ltbSelected, nullptr);
    }
    if (!fmeListSelector[1]->chbAll->isChecked()) {
        r.selection += QStringLiteral(" and {tblCustomer.ID}");
        AppendIDList(r.selection, fmeListSelector[1]->ltbSelected, nullptr);
    }
    SetHeaderFormulas(967, start, end);
    captions({{"11StrAccountCode", 968}, {"12StrPhone", 969}, {"13StrFax", 970}, {"14StrClientContact", 971},
              {"15StrCurrentAccountBalance", 972}, {"16StrStartDate", 853}, {"17StrEndDate", 854},
              {"18StrLocation", 846}, {"19StrSaleDate", 822}, {"20StrReceiptNumber", 963}, {"21StrCharge", 973},
              {"22StrPaid", 974}, {"23StrBalance", 953}, {"24StrQuantity", 791}, {"25StrTax", 905},
              {"26StrOpeningBalance", 975}, {"27StrTotalChargesSelectedPeriod", 976},
              {"28StrTotalPaymentsSelectedPeriod", 977}, {"29StrTotalDue", 988}, {"30StrAmountPay", 979},
              {"31StrDatePayment", 980}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(967, "Account Itemised Statement"));
}

void TfrmReportMain::branch28(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_32.bkr"));
    // The same file pattern as branch17, but without the media condition, so all media of the
    // period are taken.
    r.selection = QStringLiteral("({tblSaleHeader.DateTime} in ") + r.start + QStringLiteral(" to ") + r.end +
                  QLatin1Char(')');
    listFilter(r, 1, QStringLiteral(" and {tblLocation.ID}"), text(836, kLocation), r.selection);
    SetHeaderFormulas(887, r.start, r.end);
    captions({{"11StrLocation", 836}, {"12StrTill", 915}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(887, "Till Media"));
}

void TfrmReportMain::branch29(Run& r) {
    engine::ReportEngine& e = theEngine();
    reportFile(r, QStringLiteral("_45BK_33.bkr"));
    // Neither clause is certain to be there, so the first is written without " and " and the
    // second adds it only when something stands before it.
    listFilter(r, 1, QStringLiteral("{tblMemberType.ID}"), text(961, "Member Type"), r.selection);
    r.separator();
    TTfmeListSelector* members = fmeListSelector[1];
    if (members->chbAll->isChecked()) {
        r.filter += QLatin1Char('\'') + q(text(904, "Member")) + QStringLiteral(" - ") + q(text(847, "<ALL>")) +
                    QLatin1Char('\'');
    } else {
        // With types 1 and 2 and member 7 the selection is {tblMemberType.ID} in [1,2] and
        // {tblCustomer.ID} in [7]; with all types it is the member clause alone.
        if (!r.selection.isEmpty()) r.selection += QStringLiteral(" and ");
        r.selection += QStringLiteral("{tblCustomer.ID}");
        QString names;
        AppendIDList(r.selection, members->ltbSelected, &names);
        r.filter += QLatin1Char('\'') + q(text(904, "Member")) + QStringLiteral(" - ") + q(names) + QLatin1Char('\'');
    }
    SetHeaderFormulas(989, QString(), QString());
    captions({{"11StrAccount", 903}, {"12StrAccountName", 992}, {"13StrMemberType", 961}, {"14StrLimit", 958},
              {"15StrBalance", 953}});
    SetFormula(QStringLiteral("FilterString"), r.filter);
    // As with DetailNumber in branch9, the choice must be a number in text form, since it is put
    // between the brackets unchecked.
    SetFormula(QStringLiteral("ShowZeros"), QStringLiteral("ToNumber(") + r.choice3 + QLatin1Char(')'));
    e.Selection().Add(r.selection);
    e.WindowStyle().setTitle(text(989, "Account Balance"));
}

} // namespace reportmodule
