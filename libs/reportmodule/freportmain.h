#pragma once
// The report form: the tree of reports on the left; on the right the filters
// of the chosen report (up to three combos, each with an "All" box or an
// edit field in its place, up to three list selectors, the reporting period
// with its presets and pickers) and Preview and Print, which run the report
// through the library's report engine.
//
// The form reads its pick lists and texts from the main program's local
// database (the active alias) through its own connection, "PTRdtbOrvane".
// Made, prepared, run modally and released by the library's entry points;
// user-interface thread only.

#include <initializer_list>
#include <utility>
#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>

#include "libs/reportmodule/reportlists.h"
#include "platform/datetime.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace reportmodule {

class TTfmeListSelector;

class TfrmReportMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportMain(QWidget* parent);
    ~TfrmReportMain() override;

    // ---- controls
    QFrame* pnlReports;
    QLabel* lblReports;
    QTreeWidget* trvReports;
    QSplitter* Splitter1;
    QFrame* pnlFilters;
    QFrame* pnlCombo[3];
    QLabel* lblComboSelection[3];
    QCheckBox* chbComboSelection[3];
    QComboBox* cbxComboSelection[3];
    QLineEdit* edtEditSelection[3];
    TTfmeListSelector* fmeListSelector[3];
    QFrame* pnlDateRange;
    QFrame* pnlDateRangePeriod;
    QComboBox* cbxDateRange;
    QFrame* pnlDateTimeSelection[2];
    QLabel* lblDateTimeSelection[2];
    QLabel* lblDTSDate[2];
    QDateTimeEdit* dtpDTSDate[2];
    QLabel* lblDTSTime[2];
    QDateTimeEdit* dtpDTSTime[2];
    QPushButton* btnPreview;
    QPushButton* btnPrint;
    QFrame* pnlBottom;
    QLabel* lblMessages;
    QPushButton* btnClose;

    // ---- fields
    QString ProgramFolder;
    int ReportNumber = 0;
    int counts[PickListCount] = {};
    QString ReportText;
    int32_t ReportListMode = 0;
    platform::TDateTime TradeDayStart = 0;
    int SelectionLimit = 0;

    // ---- operations
    void Prepare();
    void FillReportTree();
    // A top-level node whose data (Qt::UserRole) is the report number, with
    // the tree's pictures: image 0, selected 1 for a report number, 4 and 5
    // for 0, 2 and 3 for -1 (their indices in ReportNodeImageRole and
    // ReportNodeSelectedImageRole).
    void AddReportNode(int reportNumber, const QString& caption);
    static constexpr int ReportNodeImageRole = Qt::UserRole + 1;
    static constexpr int ReportNodeSelectedImageRole = Qt::UserRole + 2;
    // The tree's image list: 0 report, 1 report chosen, 2 and 3 a group,
    // 4 and 5 an entry without a report.
    static QPixmap ReportTreeImage(int index);
    void TranslateCaptions();
    void ShowFilters(bool visible);
    void SetupFilters();
    void LoadLists(bool locations, bool categories, bool clerks, bool stockFamilies, bool priceLevels, bool groups,
                   bool members, bool memberTypes, bool tills);
    void FillComboFromList(QComboBox* combo, const std::vector<ReportListItem>& list, int count);
    void SetupListCombo(QLabel* label, QComboBox* combo, bool withAll, QCheckBox* allBox, const QString& caption,
                        int count, const std::vector<ReportListItem>& list);
    void SetupEditBox(QLabel* label, QComboBox* combo, const QString& caption, QLineEdit* edit);
    void SetupChoiceCombo(QComboBox* combo, QLineEdit* edit, int itemIndex, const QString& choices,
                          const QString& caption, QLabel* label);
    void SetDateGroup(QLabel* title, QDateTimeEdit* datePicker, const QString& caption, bool timeEnabled,
                      QDateTimeEdit* timePicker, bool dateEnabled);
    void FillDatePresets();
    void ApplyDateRange(int preset);
    void OpenSelector(TTfmeListSelector* frame);

    // The report run (generatereport.cpp).
    void GenerateReport(int output);
    QString GetLanguageString(int id, const QString& defaultText);
    void SetFormula(const QString& name, const QString& text);
    void SetHeaderFormulas(int headerId, const QString& start, const QString& end);
    QString DateTimeFormula(QDateTimeEdit* datePicker, QDateTimeEdit* timePicker) const;
    void AppendIDList(QString& selection, QListWidget* list, QString* names) const;
    static QString MediaExclusionFilter();
    platform::TDateTime BackToWeekStart(QDateTimeEdit* datePicker);
    platform::TDateTime ForwardToWeekStart(QDateTimeEdit* datePicker);

    // ---- event handlers
    void trvReportsChange(QTreeWidgetItem* node);
    void btnPreviewClick();
    void btnPrintClick();
    void btnCloseClick();
    void chbComboSelectionClick(int n);
    void cbxComboSelection1Change();
    void cbxComboSelection3Change();
    void cbxDateRangeChange();
    void fmeListSelector1chbAllClick(QCheckBox* box);
    void dtpDTSDate1Change();
    void dtpDTSDate2Change();
    void dtpDTSTimeChange();

    QSqlDatabase& database() { return db_; }
    // The choice ID of a combo's selected item, as decimal text.
    QString ChoiceID(int combo) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void restoreState();
    void saveState();
    // Sets a picker without running its change rule.
    void setPicker(QDateTimeEdit* picker, const QDateTime& value);
    void setPickerDate(QDateTimeEdit* picker, const QDate& date);
    void setPickerTime(QDateTimeEdit* picker, const QTime& time);
    void selectPreset(int id, bool runHandler);
    QString text(int id, const char* defaultText);
    // Report branches (generatereport.cpp).
    struct Run;
    void listFilter(Run& r, int selector, const QString& clause, const QString& label, QString& selection);
    void reportFile(Run& r, const QString& name);
    void captions(std::initializer_list<std::pair<const char*, int>> list);
    void priceLevels(Run& r, int selector, int fields);
    void weekFromStart();
    void branch1(Run& r);
    void branch2(Run& r);
    void branch3(Run& r);
    void branch4(Run& r);
    void branch5(Run& r);
    void branch6(Run& r);
    void branch7(Run& r);
    void branch9(Run& r);
    void branch10(Run& r);
    void branch11(Run& r);
    void branch12(Run& r);
    void branch13(Run& r);
    void branch14(Run& r);
    void branch15(Run& r);
    void branch16(Run& r);
    void branch17(Run& r);
    void branch18(Run& r);
    void branch20(Run& r);
    void branch21(Run& r);
    void branch22(Run& r);
    void branch23(Run& r);
    void branch24(Run& r);
    void branch25(Run& r);
    void branch26(Run& r);
    void branch27(Run& r);
    void branch28(Run& r);
    void branch29(Run& r);

    QSqlDatabase db_;
    QString connection_;
    bool settingPickers_ = false;
    bool journalledLookupFailure_ = false;
};

} // namespace reportmodule
