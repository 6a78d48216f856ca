#pragma once
// TfrmClerk, "Clerk Setup": the operator's editor of the clerks (rows of the
// local Clerks table), the job codes, job groups and their links, the
// clerks' job assignments with pay rates and job schedules, the clock-on and
// clock-off records of chosen days and the site's time-attendance settings.
//
// Every table is read into a memory store the grids edit; a clerk edit sets
// the clerk update of every till in a till copy. OK writes the
// time-attendance settings first (they stand on their own), then the job
// tables, the clock records, the clerks and the clerks' re-derived clock
// state in one local transaction, and makes the till copy live; a failure
// is reported and the dialog stays open with its edits. Cancel drops
// everything. The Clerks table is only touched under ClerkTableLock().
//
// Source: fClerk.cpp (frame, clerk list, OK), fClerkJobs.cpp (job pages),
// fClerkClock.cpp (settings and clock records).
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include "components/fDialog.h"
#include "components/ondemand.h"
#include "components/timeofdayedit.h"
#include "setup/tills/clerkworkingset.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QSplitter;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace platform {
class LocalQuery;
}
namespace tillstore {
class ListStruct;
class TillStruct;
}

namespace setup::tills {

// One row of the clock grid as the day's store holds it (236 bytes): key,
// changed word, time of day in seconds, the tblClerkClockData ID (0: not
// stored yet), the edited entry and the entry as loaded.
namespace clockitem {
constexpr size_t Key = 0, Changed = 2, Time = 4, RowID = 8, Entry = 12, Loaded = 124;
// Offsets inside an entry.
constexpr size_t ClerkID = 0, TillID = 4, LocationID = 8, Type = 12, Second = 16, Minute = 18, Hour = 20, Day = 22,
                 Month = 24, Year = 26, JobTypeID = 28, PreviousHours = 32, JobDescription = 40, Rate = 72,
                 OTHours1 = 80, OTRate1 = 88, OTHours2 = 96, OTRate2 = 104, EntrySize = 112;
constexpr int16_t Code = 48;
}

// The time-attendance settings as the Preferences page edits them.
struct TimeAttendanceSettings {
    QString email, smtp;
    int minorSchema = 0, overtimeSchema = 0, salesType = 0, autoClockOut = 0;
    double hours1 = 0, hours2 = 0, age1 = 0, age2 = 0, start1 = 0, start2 = 0, finish1 = 0, finish2 = 0;
    double otHours = 0, otRate = 0, otHours2 = 0, otRate2 = 0, cost = 0, duration = 0, warning = 0, interval = 0;
    static TimeAttendanceSettings Read();
};

// The first day of the clock-state walk: the given day minus its weekday
// number (Sunday 1 ... Saturday 7), the last Saturday before it.
QDate ClockWeekStart(const QDate& today);

class TfrmClerk : public components::TfrmDialog {
    Q_OBJECT
public:
    // The local database defaults to the program's.
    explicit TfrmClerk(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmClerk() override;

    static TfrmClerk* Instance();

    // ---- controls (names as the form gives them)
    QTabWidget* pgeClerk = nullptr;
    QWidget *tabClerk = nullptr, *tabJobGroup = nullptr, *tabPreferences = nullptr, *tabReports = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget *tabSettings = nullptr, *tabTimeAttendance = nullptr, *tabSchedule = nullptr;
    components::TOvcCustomTable1 *ggClerkList = nullptr, *ggClockIn = nullptr;
    QPlainTextEdit* memAddress = nullptr;
    QLineEdit *txtPhoneH = nullptr, *txtPhoneO = nullptr;
    QDateEdit* dpkDOB = nullptr;
    QCheckBox *chkSales = nullptr, *chkExceptions = nullptr;
    // The clerk's Job Assignment and Job Schedule pages are built when first
    // shown or asked for, and then show the current clerk's rows; until
    // then the assignments and schedules are not read for them.
    components::DemandPage jobAssignmentPage, jobSchedulePage;
    components::OnDemand<QComboBox> cbxDefaultJob{jobAssignmentPage};
    components::OnDemand<components::TOvcCustomTable1> ggJobCodeDataList{jobAssignmentPage},
        grdJobSchedule{jobSchedulePage};
    // The Job Setup and Preferences pages are built when first shown or
    // asked for (their controls below build them when used); OK builds a
    // Preferences page never shown, which then writes the settings as they
    // were read.
    components::DemandPage jobSetupPage, preferencesPage;
    // Job Setup.
    components::OnDemand<components::TOvcCustomTable1> grdJobGroup{jobSetupPage}, grpCodeSelection{jobSetupPage};
    // Preferences.
    components::OnDemand<QLineEdit> txtMEmail{preferencesPage}, txtMSMTP{preferencesPage};
    components::OnDemand<QComboBox> cbxMinorSchema{preferencesPage}, cbxSchema{preferencesPage};
    // The four time edits show hours and minutes; an empty one saves its
    // fallback.
    components::OnDemand<components::TimeOfDayEdit> txtMinorStart1{preferencesPage}, txtMinorStart2{preferencesPage},
        txtMinorFinish1{preferencesPage}, txtMinorFinish2{preferencesPage};
    components::OnDemand<QLineEdit> txtMinorHours1{preferencesPage}, txtMinorHours2{preferencesPage},
        txtMinorAge1{preferencesPage}, txtMinorAge2{preferencesPage}, txtHours{preferencesPage},
        txtHours2{preferencesPage}, txtRate{preferencesPage}, txtRate2{preferencesPage}, txtCost{preferencesPage},
        txtDuration{preferencesPage}, txtOTWarning{preferencesPage}, txtMInterval{preferencesPage};
    components::OnDemand<QGroupBox> rdgSales{preferencesPage};
    components::OnDemand<QButtonGroup> rdgSalesItems{preferencesPage};
    components::OnDemand<QCheckBox> chkMAutoClockOut{preferencesPage};
    QDateEdit* dedLoadedDate = nullptr;

    // ---- working state (read by tests)
    // The till copy, made at the first call (the first edit that flags a
    // till): a dialog closed by OK before that leaves the till store as it
    // is.
    tillstore::ListStruct* TillCopy() const;
    tillstore::ListStruct* ClerkStore() const { return ws_.Clerks(); }
    ClerkWorkingSet& WorkingSet() { return ws_; }
    tillstore::ListStruct* JobCodeStore() const { return jobCodes_.get(); }
    tillstore::ListStruct* JobGroupStore() const { return groups_.get(); }
    tillstore::ListStruct* LinkStore() const { return links_.get(); }
    tillstore::ListStruct* AssignmentStore() const { return assignments_.get(); }
    tillstore::ListStruct* ScheduleStore() const { return schedule_.get(); }
    // The store of a loaded day; null when the day was never shown.
    tillstore::ListStruct* ClockDayStore(const QDate& day) const;
    // The day the clock page shows (invalid until one is chosen).
    QDate LoadedDate() const { return loadedDate_; }
    void SetLoadedDate(const QDate& day);

    // ---- operations
    void ShowClerkDetails(uint8_t* record);
    void ShowClerkJobs(uint8_t* record);
    // The default job the Job Assignment page shows for a clerk (0: none),
    // worked out as its list would show it when the page is not built.
    int32_t DefaultJobShown(uint8_t* record);
    QString GetClockedInText(uint32_t key, const uint8_t* record);
    bool ClerkNumberChange(uint32_t oldNumber, uint32_t newNumber, int& resetV);
    bool ggClerkListFlagUpdate(uint32_t key, void* item, int value);
    void LoadJobCodes();
    void LoadClockDay();
    // Re-derives a clerk's clock state on its Clerks row from the week's
    // clock rows (nothing for a date before the week start, see
    // ClockWeekStart).
    void RecalcClerkClockState(platform::LocalQuery& q, uint16_t clerk, double date);

    // OK's save; false when it failed (reported, the dialog still open).
    bool Save();
    // The error box of a failed save and the refusals (a test may answer).
    std::function<void(const QString& text)> ShowSaveError;
    std::function<void(const QString& text)> ShowWarning;

private:
    void buildForm();
    void buildClerkPage();
    void buildJobPages();
    void buildJobAssignmentPage();
    void buildJobSchedulePage();
    void showAssignments(uint8_t* record);
    void showSchedule(uint8_t* record);
    void buildJobSetupPage();
    void buildPreferencesPage();
    void buildClockPage();
    void wireClerkList();
    void wireAssignmentGrid();
    void wireScheduleGrid();
    void wireJobSetupGrids();
    void wireClockGrid();
    void pageChanged(int to);
    void leaveClerk(uint8_t* record);
    void defaultJobLeaving();
    void fillDefaultJobs(uint8_t* record);
    std::vector<std::pair<QString, int32_t>> defaultJobChoices(uint8_t* record);
    void loadJobSetup();
    void activateGroup(uint8_t* group);
    uint32_t* holderOf(uint16_t group, bool make);
    uint8_t* linkOf(uint16_t group, uint16_t code, bool make);
    void loadAssignments();
    void loadPreferences();
    void savePreferences();
    bool saveJobTables(platform::LocalQuery& q);
    bool saveClockDays(platform::LocalQuery& q);
    bool saveClerks(platform::LocalQuery& q);
    uint8_t* currentClerk() const;
    void refuse(const QString& text);

    localdb::LocalData* data_ = nullptr;
    ClerkWorkingSet ws_;
    std::unique_ptr<tillstore::ListStruct> jobCodes_, groups_, links_, assignments_, schedule_;
    bool jobSetupLoaded_ = false;
    // Each job group's holder: link slot numbers by job code (0: none).
    std::map<uint16_t, std::unique_ptr<std::vector<uint32_t>>> holders_;
    struct ClockDay {
        QDate day;
        std::unique_ptr<tillstore::ListStruct> store;
    };
    std::vector<ClockDay> days_;
    QDate loadedDate_;
    // The days of edited clock records, by clerk (the earliest counts).
    std::map<uint16_t, double> recalc_;
    QByteArray textBuffer_;
    QByteArray passwordMask_;
    uint8_t* shownClerk_ = nullptr;
    bool showing_ = false;
    QSplitter* clerkSplit_ = nullptr;   // the clerk list beside the clerk's pages
};

// Opens the clerk dialog as the registry does (the open one, or any active
// modal window, to the front; else a new one, modal, freed when it closes).
void OpenClerkDialog(QWidget* owner);

} // namespace setup::tills
