#pragma once
// Seat assignments: the review tab, the add/modify dialog over a working
// copy, and its three range tabs (sections, rows, seats). Range texts are
// fitted to their level's length as they are shown (FitRangeText); the
// working copy reaches the list only after an accepted OK, and the tab then
// stores it. Adding a range writes the tab's ranges back into the working
// copy, so a range added and not edited survives a page change.
// Main thread.

#include <memory>

#include "modules/framework/modbase.h"
#include "modules/framework/tabs.h"
#include "modules/location/locationdata.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace modules::location {

class TddSeatAssignmentRvwTab : public modules::framework::TddBASERvwTab {
public:
    TddSeatAssignmentRvwTab();
    ~TddSeatAssignmentRvwTab() override;
    QString ClassName() const override { return QStringLiteral("TddSeatAssignmentRvwTab"); }
    modules::framework::TfrmBASEOrpheusRvwTab* TabFormOf() const { return form_; }

    std::vector<std::unique_ptr<TSeatAssignment>> SeatAssignments;
    std::function<int(class TddSeatAssignmentMod&)> RunDialog;

    void ExecuteReloadData() override;
    void ExecuteRefreshData() override;
    void ExecuteAddItem() override;
    void ExecuteModifyItem() override;
    void ExecuteDeleteItem() override;
    void SetupReportViewDefaults() override;
    TSeatAssignment* SelectedData() const;

private:
    modules::framework::TfrmBASEOrpheusRvwTab* form_ = nullptr;
};

class TfrmSeatAssignmentRangeDevExTab : public modules::framework::TfrmBASETab {
    Q_OBJECT
public:
    explicit TfrmSeatAssignmentRangeDevExTab(QWidget* owner = nullptr);
    modules::framework::TdxTreeList* dxReview;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
};

class TddSeatAssignmentRangeDevExTab : public modules::framework::TReviewTabDirector {
public:
    explicit TddSeatAssignmentRangeDevExTab(QTabWidget* pages, const QString& caption);
    ~TddSeatAssignmentRangeDevExTab() override;
    void InitializePC(QWidget*) override {}

    TfrmSeatAssignmentRangeDevExTab* Form = nullptr;
    TSeatAssignment* SeatAssignment = nullptr;
    std::vector<std::unique_ptr<TSeatAssignmentRange>> Ranges;
    std::unique_ptr<modules::framework::TDevExTreeListDirector> ListDirector;
    int Level = saSeat;
    int RangeLength = 0;

    void InitializeRangeType(int level) { Level = level; }
    void InitializeSeatAssignment(TSeatAssignment* sa);
    void FinalizeSeatAssignment();
    void SetRangeLength(int length, bool refresh);
    void SetTabEnabled(bool on);
    void ExecuteRefreshData() override;
    void ExecuteAddItem() override;
    void ExecuteDeleteItem() override;
    void ChangeGridNode(QStandardItem* node);
    TSeatAssignmentRange* SelectedData() const;
    void DoOnTabChange() {
        if (OnTabChanged)
            OnTabChanged(nullptr);
    }

private:
    QTabWidget* pages_;
    bool refreshing_ = false;
};

class TfrmSeatAssignmentMod : public modules::framework::TfrmBASEDialog {
    Q_OBJECT
public:
    explicit TfrmSeatAssignmentMod(QWidget* owner = nullptr);
    QLineEdit* edtDescription;
    QCheckBox* chk[3];       // seat, row, section
    QLineEdit* edtDesc[3];   // edtSeat, edtRow, edtSection
    QLabel* lblLength[3];
    QLineEdit* edtLength[3]; // edtSeatLength ...
    QTabWidget* pgcDetails;
};

class TddSeatAssignmentMod : public modules::framework::TddBASEMod {
public:
    explicit TddSeatAssignmentMod(::framework::bo::TTabDirector* parentTab = nullptr);
    ~TddSeatAssignmentMod() override;
    QString ClassName() const override { return QStringLiteral("TddSeatAssignmentMod"); }

    TfrmSeatAssignmentMod* SeatForm = nullptr;
    TSeatAssignment SeatAssignment;
    TSeatAssignment* Original = nullptr;
    // Indexed by level (saSeat, saRow, saSection); pages stand sections, rows, seats.
    std::unique_ptr<TddSeatAssignmentRangeDevExTab> Tabs[3];

    void InitializeModify(TSeatAssignment* sa);
    void SetTabsEnabled();
    void OnChangeLength(int level);
    void CopyGUIToObject_Qtys();

    void ValidateGUI() override;
    void CopyObjectToGUI() override;
    void CopyGUIToObject() override;
    int Direct() override;
};

} // namespace modules::location
