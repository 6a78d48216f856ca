// The clerk dialog's time-attendance settings and the clock records of
// chosen days, with the clerks' clock state derived again on OK.
#include "setup/tills/fClerk.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <cstring>
#include <QLineEdit>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "dispatch/maintimer.h"
#include "localdb/clockrows.h"
#include "localdb/localdata.h"
#include "platform/datetime.h"
#include "platform/localrows.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "services/registry.h"
#include "tillstore/attacheddata.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
namespace ci = clockitem;

namespace {

// The settings sit in one registry section, which this shorthand names. The SMTP server is the
// exception and has its own section name at the calls that read and write it.
const QString& TA() { return services::regsection::TimeAttendance; }
constexpr auto Machine = services::HKEY_LOCAL_MACHINE;

double readFloat(const char* name) { return services::ReadRegFloat(QString::fromLatin1(name), TA(), Machine); }
// A value missing from the registry reads as the 0 passed here, so a fresh installation starts
// with the Daily schemas, the first sales choice and no automatic clock-out.
int readInt(const char* name) { return services::ReadRegInteger(QString::fromLatin1(name), TA(), Machine, 0); }

// The object name matches the member's name, which lets a widget be found by name. The parent owns
// the edit.
QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// QString::number writes a point as the decimal sign whatever the system's locale, which is the
// form numberOf() reads. The two belong together: changing one to the local format without the
// other would make saved values fall back.
QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }
components::TimeOfDayEdit* timeEdit(QWidget* parent, const char* name) {
    auto* e = new components::TimeOfDayEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
// An edit's value, or the fallback when it does not read.
double numberOf(const QLineEdit* e, double fallback) {
    // An empty edit counts as not reading, so it takes the fallback as text such as "abc" does.
    // Blanks around the number are dropped first, so " 7.50 " gives 7.5.
    bool ok = false;
    const double v = QLocale::c().toDouble(e->text().trimmed(), &ok);
    return ok ? v : fallback;
}
// The number comes from the data attached to the selected item and not from its position, so items
// can be reordered without changing what is stored. Without attached data the result is 0, which
// in the two schema lists means Daily.
int comboNumber(const QComboBox* box) {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// The view covers one whole clock record of 236 bytes and owns nothing: a set call on it writes
// straight into the store's row. The pointer must therefore lead to a full record.
platform::ByteView item(uint8_t* p) { return platform::ByteView(p, 236); }

// A stored timestamp's calendar day and time of day. The stored form
// ("yyyy-MM-dd HH:mm:ss", optionally ".zzz") is read digit by digit: a day
// of clock records would otherwise make a local date and time, and a
// calendar conversion each way, for every row. Other forms go through the
// general reader. An unreadable timestamp gives day 0 and an invalid time.
struct Stamp {
    int year = 0, month = 0, day = 0;
    QTime time;
};
Stamp splitTimestamp(QByteArrayView t) {
    // Reads n digits from position at as one number and gives false at the first other character.
    // It does not check the length itself, so it may run only after the size test below has
    // passed.
    auto digits = [&t](int at, int n, int& out) {
        out = 0;
        for (int i = at; i < at + n; ++i) {
            const char c = t.at(i);
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, sec;
    // The size test comes first because every later position relies on it. "2024-03-09 07:05:30"
    // has 19 characters and gives 2024, 3, 9 and 07:05:30; with ".250" added it has 23 and gives
    // the same, since the record keeps whole seconds. A well-formed but impossible date such as
    // "2024-02-30" fails isValid and goes on to the general reader.
    if ((t.size() == 19 || (t.size() == 23 && t.at(19) == '.')) && t.at(4) == '-' && t.at(7) == '-' &&
        t.at(10) == ' ' && t.at(13) == ':' && t.at(16) == ':' && digits(0, 4, y) && digits(5, 2, mo) &&
        digits(8, 2, d) && digits(11, 2, h) && digits(14, 2, mi) && digits(17, 2, sec) &&
        QDate::isValid(y, mo, d) && QTime::isValid(h, mi, sec))
        return {y, mo, d, QTime(h, mi, sec)};
    const QDateTime at = platform::timestampFromText(QString::fromUtf8(t));
    Stamp s;
    // For an invalid date getDate sets all three numbers to 0.
    at.date().getDate(&s.year, &s.month, &s.day);
    s.time = at.time();
    return s;
}
// Like item(), a view onto the clerk's row in the working set: setChanged() through it marks the
// row itself.
tillstore::ClerkStruct clerkClerkClock(uint8_t* p) { return tillstore::ClerkStruct(platform::ByteView(p, tillstore::ClerkStruct::Size)); }

} // namespace

// Reads everything afresh from the registry at each call and keeps no copy. The names must stay
// the same as those in savePreferences(), or a setting would be saved under one name and read
// under another.
TimeAttendanceSettings TimeAttendanceSettings::Read() {
    TimeAttendanceSettings s;
    s.email = services::ReadRegString(QStringLiteral("M_Email"), TA(), Machine);
    // The mail server lies in the system settings section and not with the other time-attendance
    // values, so the save has to use that section too.
    s.smtp = services::ReadRegString(QStringLiteral("SMTP Server"), services::regsection::SystemSettings, Machine);
    s.minorSchema = readInt("M_Schema");
    s.overtimeSchema = readInt("OT_Schema");
    s.salesType = readInt("SalesType");
    s.autoClockOut = readInt("M_AutoClockOut");
    s.hours1 = readFloat("M_Hours1");
    s.hours2 = readFloat("M_Hours2");
    s.age1 = readFloat("M_Age1");
    s.age2 = readFloat("M_Age2");
    s.start1 = readFloat("M_Start1");
    s.start2 = readFloat("M_Start2");
    s.finish1 = readFloat("M_Finish1");
    s.finish2 = readFloat("M_Finish2");
    s.otHours = readFloat("OT_Hours");
    s.otRate = readFloat("OT_Rate");
    s.otHours2 = readFloat("OT_Hours2");
    s.otRate2 = readFloat("OT_Rate2");
    s.cost = readFloat("FE_Cost");
    s.duration = readFloat("FE_Duration");
    s.warning = readFloat("OT_Warning");
    s.interval = readFloat("M_Interval");
    return s;
}

// ---------------------------------------------------------------- Preferences

void TfrmClerk::buildPreferencesPage() {
    // Creates the controls and their layout but puts no settings in them; loadPreferences() does
    // that, and needs the lists' items and the sales buttons to exist already.
    QWidget* p = tabPreferences;
    auto* grid = new QGridLayout(p);
    // Both schema lists share these items. The numbers 0 and 1 are what M_Schema and OT_Schema
    // hold, so they must not change while settings are stored. The list starts as a child of the
    // page, and adding it to a group's layout moves it into that group box.
    auto schema = [p](const char* name) {
        auto* b = new QComboBox(p);
        b->setObjectName(QString::fromLatin1(name));
        tillstore::AddComboBoxItem(b, TranslateText("Daily"), 0);
        tillstore::AddComboBoxItem(b, TranslateText("Weekly"), 1);
        return b;
    };
    auto* overtime = new QGroupBox(QStringLiteral("Overtime"), p);
    auto* of = new QFormLayout(overtime);
    cbxSchema = schema("cbxSchema");
    txtOTWarning = edit(overtime, "txtOTWarning");
    txtHours = edit(overtime, "txtHours");
    txtRate = edit(overtime, "txtRate");
    txtHours2 = edit(overtime, "txtHours2");
    txtRate2 = edit(overtime, "txtRate2");
    of->addRow(QStringLiteral("Schema"), cbxSchema);
    of->addRow(QStringLiteral("Warning"), txtOTWarning);
    of->addRow(QStringLiteral("Level 1 Hours"), txtHours);
    of->addRow(QStringLiteral("Multiplier"), txtRate);
    of->addRow(QStringLiteral("Level 2 Hours"), txtHours2);
    of->addRow(QStringLiteral("Multiplier"), txtRate2);

    auto* minors = new QGroupBox(QStringLiteral("Minors"), p);
    auto* mf = new QGridLayout(minors);
    cbxMinorSchema = schema("cbxMinorSchema");
    txtMinorHours1 = edit(minors, "txtMinorHours1");
    txtMinorHours2 = edit(minors, "txtMinorHours2");
    txtMinorAge1 = edit(minors, "txtMinorAge1");
    txtMinorAge2 = edit(minors, "txtMinorAge2");
    txtMinorStart1 = timeEdit(minors, "txtMinorStart1");
    txtMinorStart2 = timeEdit(minors, "txtMinorStart2");
    txtMinorFinish1 = timeEdit(minors, "txtMinorFinish1");
    txtMinorFinish2 = timeEdit(minors, "txtMinorFinish2");
    txtMEmail = edit(minors, "txtMEmail");
    txtMInterval = edit(minors, "txtMInterval");
    txtMSMTP = edit(minors, "txtMSMTP");
    chkMAutoClockOut = new QCheckBox(QStringLiteral("Auto clock out of minors in breach"), minors);
    chkMAutoClockOut->setObjectName(QStringLiteral("chkMAutoClockOut"));
    int r = 0;
    // Each call fills one grid line and moves r on, so the order of the calls is the order on the
    // page. The second field is for settings with two levels; a single field leaves the third
    // column empty.
    auto row = [&](const char* caption, QWidget* a, QWidget* b = nullptr) {
        mf->addWidget(new QLabel(QString::fromLatin1(caption), minors), r, 0);
        mf->addWidget(a, r, 1);
        if (b) mf->addWidget(b, r, 2);
        ++r;
    };
    row("Schema", cbxMinorSchema);
    // These headings have no caption in column 0, so they are placed by hand and r is advanced by
    // hand. They stand above the two fields of each line below.
    mf->addWidget(new QLabel(QStringLiteral("Level 1"), minors), r, 1);
    mf->addWidget(new QLabel(QStringLiteral("Level 2"), minors), r, 2);
    ++r;
    row("Hours", txtMinorHours1, txtMinorHours2);
    row("Age", txtMinorAge1, txtMinorAge2);
    row("Earliest start", txtMinorStart1, txtMinorStart2);
    row("Latest finish", txtMinorFinish1, txtMinorFinish2);
    row("Email alert to", txtMEmail);
    row("Interval", txtMInterval);
    row("SMTP mail server", txtMSMTP);
    mf->addWidget(chkMAutoClockOut, r, 0, 1, 3);

    auto* fixedCosts = new QGroupBox(QStringLiteral("Fixed Expenses"), p);
    auto* ff = new QFormLayout(fixedCosts);
    txtCost = edit(fixedCosts, "txtCost");
    txtDuration = edit(fixedCosts, "txtDuration");
    ff->addRow(QStringLiteral("Daily cost"), txtCost);
    ff->addRow(QStringLiteral("Daily hours"), txtDuration);

    rdgSales = new QGroupBox(QStringLiteral("Sales"), p);
    rdgSales->setObjectName(QStringLiteral("rdgSales"));
    auto* sl = new QVBoxLayout(rdgSales);
    // The button numbers are the stored SalesType: 0 for the gross formula, 1 for the net one.
    // Loading finds the button by this number and saving writes the checked number, so captions
    // and numbers have to stay paired.
    rdgSalesItems = new QButtonGroup(rdgSales);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(rdgSales);
        rdgSalesItems->addButton(b, i);
        sl->addWidget(b);
    }
    // FormCreate's two items, translated.
    components::SetCaption(rdgSalesItems->button(0), QStringLiteral("Gross = Sales - Taxes - Tips"));
    components::SetCaption(rdgSalesItems->button(1), QStringLiteral("Net = Gross - Discount"));

    grid->addWidget(overtime, 0, 0);
    grid->addWidget(minors, 0, 1, 2, 1);
    grid->addWidget(fixedCosts, 1, 0);
    grid->addWidget(rdgSales, 2, 0);
    grid->setRowStretch(3, 1);
}

// Fills the page from a fresh read of the registry and overwrites whatever its controls hold.
void TfrmClerk::loadPreferences() {
    const TimeAttendanceSettings s = TimeAttendanceSettings::Read();
    cbxMinorSchema->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxMinorSchema, s.minorSchema));
    cbxSchema->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxSchema, s.overtimeSchema));
    txtMEmail->setText(s.email);
    txtMSMTP->setText(s.smtp);
    txtMinorHours1->setText(fixed(s.hours1, 2));
    txtMinorHours2->setText(fixed(s.hours2, 2));
    txtMinorAge1->setText(fixed(s.age1, 2));
    txtMinorAge2->setText(fixed(s.age2, 2));
    txtOTWarning->setText(fixed(s.warning, 2));
    txtHours->setText(fixed(s.otHours, 2));
    txtHours2->setText(fixed(s.otHours2, 2));
    txtRate->setText(fixed(s.otRate, 2));
    txtRate2->setText(fixed(s.otRate2, 2));
    txtCost->setText(fixed(s.cost, 2));
    txtDuration->setText(fixed(s.duration, 2));
    // The interval is shown without decimals, so a stored 15 appears as "15", while the other
    // numbers appear with two, such as "15.00".
    txtMInterval->setText(fixed(s.interval, 0));
    txtMinorStart1->setDayFraction(s.start1);
    txtMinorStart2->setDayFraction(s.start2);
    txtMinorFinish1->setDayFraction(s.finish1);
    txtMinorFinish2->setDayFraction(s.finish2);
    // A stored number other than 0 or 1 has no button, and then neither is checked here.
    if (QAbstractButton* b = rdgSalesItems->button(s.salesType)) b->setChecked(true);
    chkMAutoClockOut->setChecked(s.autoClockOut != 0);
}

// Each value is written on its own with no transaction around them. An edit that does not read
// saves its fallback instead of stopping the save, so nothing here refuses input.
void TfrmClerk::savePreferences() {
    // A page never shown is built here: it writes back the settings as read.
    preferencesPage.ensure();
    auto f = [](const char* name, double v) { services::WriteRegFloat(QString::fromLatin1(name), v, TA(), Machine); };
    services::WriteRegString(QStringLiteral("M_Email"), txtMEmail->text(), TA(), Machine);
    services::WriteRegString(QStringLiteral("SMTP Server"), txtMSMTP->text(), services::regsection::SystemSettings,
                             Machine);
    // Stores the attached number, 0 for Daily or 1 for Weekly, which loadPreferences() turns back
    // into a list position.
    services::WriteRegInteger(QStringLiteral("M_Schema"), comboNumber(cbxMinorSchema), TA(), Machine);
    f("M_Hours1", numberOf(txtMinorHours1, 0));
    f("M_Hours2", numberOf(txtMinorHours2, 0));
    f("M_Age1", numberOf(txtMinorAge1, 0));
    f("M_Age2", numberOf(txtMinorAge2, 0));
    f("M_Start1", txtMinorStart1->dayFraction(0));
    f("M_Start2", txtMinorStart2->dayFraction(24.0));
    f("M_Finish1", txtMinorFinish1->dayFraction(0));
    f("M_Finish2", txtMinorFinish2->dayFraction(0));
    services::WriteRegInteger(QStringLiteral("OT_Schema"), comboNumber(cbxSchema), TA(), Machine);
    f("OT_Hours", numberOf(txtHours, 0));
    f("OT_Rate", numberOf(txtRate, 0));
    f("OT_Hours2", numberOf(txtHours2, 0));
    f("OT_Rate2", numberOf(txtRate2, 0));
    // The daily cost has no fallback of its own: one that does not read
    // keeps the stored value.
    f("FE_Cost", numberOf(txtCost, readFloat("FE_Cost")));
    f("FE_Duration", numberOf(txtDuration, 0));
    // checkedId() gives -1 when neither button is checked; the lower bound of 0 turns that into
    // the first choice, so -1 is never stored.
    services::WriteRegInteger(QStringLiteral("SalesType"), std::max(0, rdgSalesItems->checkedId()), TA(), Machine);
    f("OT_Warning", numberOf(txtOTWarning, 0));
    f("M_Interval", numberOf(txtMInterval, 0));
    // Reads the interval back from the registry after writing it and hands it to the running main
    // timer, so the change takes effect without a restart. Anything not above 0, or from 1e9 up,
    // gives the timer 0; the upper bound also keeps the conversion to int within range. So 15
    // passes 15, 2.7 passes 2 and -5 passes 0.
    const double interval = readFloat("M_Interval");
    dispatch::ProgramMainTimer().setTimeAttendanceInterval(interval > 0 && interval < 1e9 ? int(interval) : 0);
    services::WriteRegInteger(QStringLiteral("M_AutoClockOut"), chkMAutoClockOut->isChecked() ? 1 : 0, TA(), Machine);
}

// ---------------------------------------------------------------- clock records

void TfrmClerk::buildClockPage() {
    auto* lay = new QVBoxLayout(tabReports);
    auto* top = new QFormLayout;
    dedLoadedDate = new QDateEdit(tabReports);
    dedLoadedDate->setObjectName(QStringLiteral("dedLoadedDate"));
    dedLoadedDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dedLoadedDate->setCalendarPopup(true);
    // Qt shows the special text in place of the minimum date, so the minimum date serves as "no
    // day chosen" and the edit looks blank. It is set before the signal below is connected and so
    // loads nothing.
    dedLoadedDate->setSpecialValueText(QStringLiteral(" "));
    dedLoadedDate->setDate(dedLoadedDate->minimumDate());
    top->addRow(QStringLiteral("Date:"), dedLoadedDate);
    lay->addLayout(top);
    auto* g = new TOvcCustomTable1(tabReports);
    g->setObjectName(QStringLiteral("ggClockIn"));
    ggClockIn = g;
    lay->addWidget(g);
    connect(dedLoadedDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // The minimum date stands for no choice and is not loaded. The day already shown is
        // skipped as well, so that setting the edit to match it does not load it again.
        if (d == dedLoadedDate->minimumDate() || d == loadedDate_) return;
        SetLoadedDate(d);
    });
}

void TfrmClerk::SetLoadedDate(const QDate& day) {
    if (!day.isValid()) return;
    // The open cell is committed while the grid still shows the old day's rows. Once
    // LoadClockDay() clears the list, a pending edit would have no row to go to.
    ggClockIn->CommitChanges();
    // Has to be set before LoadClockDay(), which takes the day from here, as does the grid's
    // handler for new records.
    loadedDate_ = day;
    if (dedLoadedDate->date() != day) {
        // The day can also be set from code, and the edit then has to follow. Its signal is
        // blocked meanwhile so that this one call loads the day once.
        const QSignalBlocker block(dedLoadedDate);
        dedLoadedDate->setDate(day);
    }
    LoadClockDay();
}

// The columns work directly on the bytes of the 236-byte records, by the offsets in clockitem. The
// handlers keep each record's key and changed word right, and saveClockDays() later decides from
// those two words and the row ID what to write.
void TfrmClerk::wireClockGrid() {
    TOvcCustomTable1* g = ggClockIn;
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        // Edits the seconds since midnight at offset 4, not the entry's own Hour, Minute and
        // Second. Those three keep their loaded values, and the save works the time out from this
        // field.
        grid->AddCellComponent(TranslateText("Time"), components::wpTime, ci::Time, 90);
        const int op =
            grid->AddCellComponent(TranslateText("Operation"), components::wpCombobox, ci::Entry + ci::Type, 90);
        // The numbers are the stored Type. RecalcClerkClockState() takes 0 as clocking on and any
        // other value as clocking off.
        grid->AddOnToCellComponent(op, 0, TranslateText("Clock in"));
        grid->AddOnToCellComponent(op, 1, TranslateText("Clock out"));
        grid->AddCellComponent(
            TranslateText("Location"), components::wpCombobox, ci::Entry + ci::LocationID, 90,
            [](components::TWideComboBox& combo, uint32_t, void*, int mode) {
                // A list that already has items is kept unless mode is 0, which fills it again.
                // The clerk and job lists below follow the same rule.
                if (mode != 0 && combo.count()) return;
                combo.sorted = true;
                if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
                    const ListStruct& areas = st->store(tillstore::StoreKind::Area);
                    int32_t cursor;
                    areas.First(cursor);
                    while (uint8_t* p = areas.Next(cursor)) {
                        const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
                        // Number 0 is left out because it stands for <None>, which is added once
                        // after the loop. Without the record stores the list holds <None> alone.
                        if (a.number() != 0) components::AddComboItem(combo, a.name(), a.number(), 0, 0);
                    }
                }
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {}, {}, {}, true, {}, 17, true);
        grid->AddCellComponent(
            TranslateText("Clerk"), components::wpCombobox, ci::Entry + ci::ClerkID, 160,
            [this](components::TWideComboBox& combo, uint32_t, void*, int mode) {
                if (mode != 0 && combo.count()) return;
                combo.sorted = true;
                // The names come from the dialog's working set and not from the table, so clerks
                // changed in this dialog appear as edited, before OK has saved them.
                if (ws_.Clerks()) {
                    int32_t cursor;
                    ws_.Clerks()->First(cursor);
                    while (uint8_t* p = ws_.Clerks()->Next(cursor))
                        if (clerkClerkClock(p).ID() != 0) components::AddComboItem(combo, clerkClerkClock(p).Name(), clerkClerkClock(p).ID(), 0, 0);
                }
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {}, {}, {}, true, {}, 17, true);
        grid->AddCellComponent(
            TranslateText("Job code"), components::wpCombobox, ci::Entry + ci::JobTypeID, 160,
            [this](components::TWideComboBox& combo, uint32_t, void*, int mode) {
                if (mode != 0 && combo.count()) return;
                combo.sorted = true;
                // The job codes must be loaded before the loop, which uses their store without
                // testing for null.
                LoadJobCodes();
                int32_t cursor;
                jobCodes_->First(cursor);
                while (uint8_t* p = jobCodes_->Next(cursor)) {
                    const tillstore::JobCodeStruct c(platform::ByteView(p, tillstore::JobCodeStruct::Size));
                    if (c.ID() != 0) components::AddComboItem(combo, c.Name(), c.ID(), 0, 0);
                }
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {},
            [this](TOvcCustomTable1*, uint32_t key, void* row, bool& update) {
                // ClockJobCodeChanged: the clerk's rate for the chosen job.
                update = true;
                if (key == 0 || !row) return;
                // The choice has to reach the row before the row is read, because the search below
                // compares the row's job with the assignments.
                ggClockIn->InternalCommit();
                const platform::ByteView it = item(static_cast<uint8_t*>(row));
                loadAssignments();
                int32_t cursor;
                assignments_->First(cursor);
                while (uint8_t* p = assignments_->Next(cursor)) {
                    const tillstore::JobCodeDataStruct a(platform::ByteView(p, tillstore::JobCodeDataStruct::Size));
                    // Rows without an ID or a job are no assignments. Skipping them also keeps a
                    // record whose job is <None> from matching one.
                    if (a.ID() == 0 || a.JobCodeID() == 0) continue;
                    if (a.ClerkID() == it.i32(ci::Entry + ci::ClerkID) && a.JobCodeID() == it.i32(ci::Entry + ci::JobTypeID)) {
                        // The first assignment with this clerk and job sets the rate: if clerk 7
                        // has job 3 at 18.50, choosing job 3 puts 18.50 in the Rate column.
                        // Without a match the record keeps the rate it had. The user can still
                        // overwrite the rate afterwards.
                        it.setF64(ci::Entry + ci::Rate, a.Rate());
                        break;
                    }
                }
                // 5 is the position of the Rate column, counting Time as 0. It must be adjusted
                // when columns are added or moved before it.
                ggClockIn->Refresh_Col(5);
            },
            {}, true, {}, 17, true);
        grid->AddCellComponent(TranslateText("Rate"), components::wpDoubleCurrency, ci::Entry + ci::Rate, 90);
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& added) {
        // Key 0 and a null row tell the grid that nothing was added. They are set first, so every
        // early return below gives that answer.
        id = 0;
        added = nullptr;
        ListStruct* store = ClockDayStore(loadedDate_);
        if (!store) return;
        // A new record takes a key above every key of the day, so that a
        // record deleted since the day was read stays deleted.
        uint32_t key = 1;
        int32_t cursor;
        store->First(cursor);
        while (store->Next(cursor)) key = uint32_t(cursor) + 1;
        if (key >= store->Capacity()) {
            refuse(TranslateText("No more clock records can be added"));
            return;
        }
        // All zero bytes already mean a useful record: row ID 0 for not yet stored, midnight,
        // Clock in, and no clerk, location or job. The key, the changed word and the date of the
        // shown day remain to be set.
        QByteArray rec(236, '\0');
        const platform::ByteView it(rec);
        it.setU16(ci::Key, uint16_t(key));
        it.setU16(ci::Changed, 1);
        it.setU16(ci::Entry + ci::Day, uint16_t(loadedDate_.day()));
        it.setU16(ci::Entry + ci::Month, uint16_t(loadedDate_.month()));
        it.setU16(ci::Entry + ci::Year, uint16_t(loadedDate_.year()));
        if (!store->PutRecord(key, rec.constData(), 0, 236)) return;
        id = key;
        // The grid must be given the store's own copy of the record. The local buffer ends with
        // this call, and edits made to it would be lost.
        added = store->FindRecord(key);
    };
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* row) {
        if (!row) return;
        // The record is not removed from the store. Key 0 hides it from the grid, while its row ID
        // and clerk stay readable, so the save can still deal with the stored row and have the
        // clerk's state derived again.
        item(static_cast<uint8_t*>(row)).setU16(ci::Key, 0);
        item(static_cast<uint8_t*>(row)).setU16(ci::Changed, 1);
    };
    g->OnFlagUpdate = [](uint32_t, void* row, int) {
        if (row) item(static_cast<uint8_t*>(row)).setU16(ci::Changed, 1);
        return true;
    };
}

// A day is read from the database at its first showing. After that it comes from its store, so
// unsaved edits survive a change to another day and back, and saveClockDays() finds the edits of
// every day visited.
void TfrmClerk::LoadClockDay() {
    ggClockIn->ClearList();
    if (ListStruct* store = ClockDayStore(loadedDate_)) {
        int32_t cursor;
        store->First(cursor);
        while (uint8_t* p = store->Next(cursor))
            if (item(p).u16(ci::Key) != 0) ggClockIn->AddTList(item(p).u16(ci::Key), p);
        ggClockIn->SetRows();
        return;
    }
    days_.push_back({loadedDate_, tillstore::MakeMemoryOnlyList(ci::Code)});
    // The reference stays good when days_ grows later, since each store is held by pointer and
    // only the pointers move.
    ListStruct& store = *days_.back().store;
    if (data_) {
        // The day's rows, from midnight to the next midnight, by bound values.
        const QDateTime from(loadedDate_, QTime(0, 0)), to(loadedDate_.addDays(1), QTime(0, 0));
        uint32_t counter = 0;
        try {
            // The columns by position, named once in the select.
            enum { cID, cClerk, cTill, cLocation, cType, cJob, cHours, cDescription, cRate, cOTHours1, cOTRate1,
                   cOTHours2, cOTRate2, cDateTime };
            // One buffer serves all rows and is cleared for each, so that no text or number of the
            // previous row remains in it.
            QByteArray rec(236, '\0');
            // Straight through the engine, forward only: a day can hold tens of
            // thousands of rows, and the general query's per-row copies cost more
            // than the rows.
            platform::LocalRows rows(data_->Database1,
                                     QStringLiteral("select ID, ClerkID, TillID, LocationID, Type, JobTypeID, "
                                                    "PreviousHoursWorked, JobDescription, Rate, OT_Hours1, OT_Rate1, "
                                                    "OT_Hours2, OT_Rate2, DateTime\n"
                                                    "from tblClerkClockData\n"
                                                    "where DateTime >= :from and DateTime < :to"));
            rows.bind(QStringLiteral(":from"), from);
            rows.bind(QStringLiteral(":to"), to);
            while (rows.next()) {
                ++counter;
                // Keys run from 1 to one below the capacity, the same limit that applies to new
                // records. Rows beyond it get no place in the store, and since the save walks the
                // store, it leaves them as they are in the table.
                if (counter >= store.Capacity()) continue;
                const int32_t clerkId = rows.integer(cClerk);
                if (clerkId == 0) continue;   // not shown; its key stays used
                rec.fill('\0');
                const platform::ByteView it(rec);
                it.setU16(ci::Key, uint16_t(counter));
                it.setI32(ci::RowID, rows.integer(cID));
                const size_t e = ci::Entry;
                it.setI32(e + ci::ClerkID, clerkId);
                it.setI32(e + ci::TillID, rows.integer(cTill));
                it.setI32(e + ci::LocationID, rows.integer(cLocation));
                it.setI32(e + ci::Type, rows.integer(cType));
                it.setI32(e + ci::JobTypeID, rows.integer(cJob));
                it.setF64(e + ci::PreviousHours, rows.real(cHours));
                // The text is cut to 31 characters for a field of 32 bytes.
                it.setText(e + ci::JobDescription, 32, rows.text(cDescription).left(31));
                it.setF64(e + ci::Rate, rows.real(cRate));
                it.setF64(e + ci::OTHours1, rows.real(cOTHours1));
                it.setF64(e + ci::OTRate1, rows.real(cOTRate1));
                it.setF64(e + ci::OTHours2, rows.real(cOTHours2));
                it.setF64(e + ci::OTRate2, rows.real(cOTRate2));
                const Stamp at = splitTimestamp(rows.utf8(cDateTime));
                it.setU16(e + ci::Second, uint16_t(at.time.second()));
                it.setU16(e + ci::Minute, uint16_t(at.time.minute()));
                it.setU16(e + ci::Hour, uint16_t(at.time.hour()));
                it.setU16(e + ci::Day, uint16_t(at.day));
                it.setU16(e + ci::Month, uint16_t(at.month));
                it.setU16(e + ci::Year, uint16_t(at.year));
                // The seconds since midnight are what the Time column edits: 07:05:30 becomes 7 *
                // 3600 + 5 * 60 + 30 = 25530.
                it.setI32(ci::Time, QTime(0, 0).secsTo(at.time));
                // Keeps the entry as loaded, so that the save can tell whether the record has
                // moved to another clerk. The entry's 112 bytes from offset 12 end at 124, where
                // this copy begins, and the copy ends at 236. It has to follow the last change to
                // the entry.
                std::memcpy(rec.data() + ci::Loaded, rec.constData() + ci::Entry, ci::EntrySize);
                store.PutRecord(counter, rec.constData(), 0, 236);
                // As with a new record, the grid gets the store's copy, because the buffer is
                // filled again for the next row.
                ggClockIn->AddTList(counter, store.FindRecord(counter));
            }
        } catch (const std::exception& ex) {
            services::PostActivityLine(
                QStringLiteral("Clerk Setup: clock records not read: ") + QString::fromUtf8(ex.what()),
                platform::Listed);
        }
    }
    ggClockIn->SetRows();
}

// Writes the changed records of all days visited, not just the one shown, and notes in recalc_
// which clerks need their clock state derived again. It changes neither the changed words nor the
// row IDs, so a second OK after a failure goes through the same records again.
bool TfrmClerk::saveClockDays(platform::LocalQuery& q) {
    if (days_.empty()) return true;
    // Brings a cell still being edited into its record first; otherwise the loop would save the
    // old value or pass the record over as unchanged.
    ggClockIn->CommitChanges();
    for (const ClockDay& day : days_) {
        const double dayValue = platform::toDateValue(day.day);
        int32_t cursor;
        day.store->First(cursor);
        while (uint8_t* p = day.store->Next(cursor)) {
            const platform::ByteView it = item(p);
            if (!it.u16(ci::Changed)) continue;
            const int32_t clerkId = it.i32(ci::Entry + ci::ClerkID);
            // This comes before the test for deletion because a deleted record affects its clerk's
            // state as well. Clerk 0 and clerks no longer in the working set have no state to
            // derive and are passed over.
            if (uint8_t* c = ws_.Clerks()->FindRecord(uint32_t(clerkId)); clerkId > 0 && c && clerkClerkClock(c).ID() != 0) {
                auto [at, fresh] = recalc_.emplace(uint16_t(clerkId), dayValue);
                if (!fresh) at->second = std::min(at->second, dayValue);
                clerkClerkClock(c).setChanged(1);
            }
            const int32_t rowId = it.i32(ci::RowID);
            tillstore::ClerkClockStruct e;
            if (it.u16(ci::Key) == 0) {
                // The record was added and deleted again within this dialog, so the table has no
                // row to change.
                if (rowId <= 0) continue;   // never stored
            } else {
                // The time is split from the edited seconds: 25530 gives 25530 / 3600 = 7 hours,
                // 25530 / 60 % 60 = 5 minutes and 25530 % 60 = 30 seconds. The date still comes
                // from the entry, as the grid has no column for it.
                const int secs = it.i32(ci::Time);
                e.ClerkID = clerkId;
                e.TillID = it.i32(ci::Entry + ci::TillID);
                e.LocationID = it.i32(ci::Entry + ci::LocationID);
                e.Type = it.i32(ci::Entry + ci::Type);
                e.Hour = uint16_t(secs / 3600);
                e.Minute = uint16_t(secs / 60 % 60);
                e.Second = uint16_t(secs % 60);
                e.Day = it.u16(ci::Entry + ci::Day);
                e.Month = it.u16(ci::Entry + ci::Month);
                e.Year = it.u16(ci::Entry + ci::Year);
                e.JobTypeID = it.i32(ci::Entry + ci::JobTypeID);
                e.PreviousHoursWorked = it.f64(ci::Entry + ci::PreviousHours);
                e.JobDescription = it.text(ci::Entry + ci::JobDescription, 32);
                e.Rate = it.f64(ci::Entry + ci::Rate);
                e.OT_Hours1 = it.f64(ci::Entry + ci::OTHours1);
                e.OT_Rate1 = it.f64(ci::Entry + ci::OTRate1);
                e.OT_Hours2 = it.f64(ci::Entry + ci::OTHours2);
                e.OT_Rate2 = it.f64(ci::Entry + ci::OTRate2);
                // The loaded record's clerk is recalculated too when it changed.
                const int32_t was = it.i32(ci::Loaded + ci::ClerkID);
                // If a stored record moves from clerk 4 to clerk 9, clerk 9 was noted above and
                // clerk 4 is noted here, because the record no longer counts for 4. A new record
                // has no earlier clerk and is excluded by its row ID of 0.
                if (was != clerkId && rowId > 0)
                    if (uint8_t* c = ws_.Clerks()->FindRecord(uint32_t(was)); was > 0 && c && clerkClerkClock(c).ID() != 0) {
                        auto [at, fresh] = recalc_.emplace(uint16_t(was), dayValue);
                        if (!fresh) at->second = std::min(at->second, dayValue);
                        clerkClerkClock(c).setChanged(1);
                    }
            }
            // A deleted record arrives here with an entry left at its defaults and the ID of its
            // stored row; a new one arrives with its data and ID 0. The first failure ends the
            // save and is passed up to the caller.
            if (!localdb::SaveClerkClockDataToDB(q, e, rowId)) return false;
        }
    }
    return true;
}

// Wednesday the 12th is day 4 and gives Saturday the 8th. Saturday the 15th is day 7 and gives the
// 8th too, so on a Saturday the walk covers a full week back and not just that day.
QDate ClockWeekStart(const QDate& today) { return today.addDays(-platform::dayOfWeekSundayFirst(today)); }

// Reads the clerk's rows from the table and not from the day stores, so the changed clock records
// must have been written before it runs. The date decides whether anything is done; the walk
// itself starts at the week start whatever the date.
void TfrmClerk::RecalcClerkClockState(platform::LocalQuery& q, uint16_t clerkId, double date) {
    const QDate weekStart = ClockWeekStart(tillstore::today());
    if (date < platform::toDateValue(weekStart)) return;
    // These starting values are also the result when the clerk has no rows since the week start:
    // the update then sets the location, job, rate and both times to 0.
    int32_t location = 0, lastLocation = 0, job = 0;
    double lastOn = 0, lastOff = 0, rate = 0;
    components::ForEachBoundRow(
        q,
        {QStringLiteral("select * from tblClerkClockData"),
         QStringLiteral("where ClerkID = :clerk and DateTime >= :start order by DateTime, ID")},
        {{QStringLiteral("clerk"), int(clerkId)}, {QStringLiteral("start"), QDateTime(weekStart, QTime(0, 0))}},
        [&](platform::LocalQuery& row) {
            const QVariant v = row.field(QStringLiteral("DateTime"));
            // The timestamp may come back as a date and time or as text, and both are accepted.
            const QDateTime at =
                v.typeId() == QMetaType::QDateTime ? v.toDateTime() : platform::timestampFromText(v.toString());
            const double when = platform::toDateTimeValue(at);
            if (row.field(QStringLiteral("Type")).toInt() == 0) {
                // A clock-on counts when it is not earlier than the latest on and off seen so far.
                // Rows with the same time come in the order of their IDs, and with >= the later
                // one wins.
                if (when >= lastOn && when >= lastOff) {
                    location = lastLocation = row.field(QStringLiteral("LocationID")).toInt();
                    lastOn = when;
                    job = row.field(QStringLiteral("JobTypeID")).toInt();
                    rate = row.field(QStringLiteral("Rate")).toDouble();
                }
            } else {
                // Clocking off clears the current location but keeps the last location, job and
                // rate. On at 09:00 in location 3 and off at 17:00 ends with location 0, last
                // location 3 and both times set; a further clock-on at 18:00 would set the
                // location again.
                if (when >= lastOn) location = 0;
                if (when >= lastOff) lastOff = when;
            }
        });
    // Runs after the walk has ended and replaces all six state columns together, so the clerk's
    // row never mixes old and new values.
    components::ExecBound(q,
                          {QStringLiteral("update Clerks set ClockOnLocation = :loc, LastClockOnLocation = :last,"),
                           QStringLiteral("TALastClockOn = :on, LastJobCode = :job, TALastRate = :rate,"),
                           QStringLiteral("TALastClockOff = :off where ID = :id")},
                          {{QStringLiteral("loc"), location},
                           {QStringLiteral("last"), lastLocation},
                           {QStringLiteral("on"), lastOn},
                           {QStringLiteral("job"), job},
                           {QStringLiteral("rate"), rate},
                           {QStringLiteral("off"), lastOff},
                           {QStringLiteral("id"), int(clerkId)}});
}

} // namespace setup::tills
