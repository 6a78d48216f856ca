#pragma once
// Location types (report groups in the corporate variant): the review tab
// and the add/modify dialog with its member selection. A report group whose
// from-location exists is a template's system report group: in the
// corporate variant it opens read-only and cannot be deleted. In the
// corporate variant selecting a template moves its sites into Default;
// members are saved as ordinary members (DefaultAdded false), those that
// stay keep theirs. Main thread.

#include <memory>
#include <set>

#include "modules/framework/modbase.h"
#include "modules/framework/tabs.h"
#include "modules/location/locationdata.h"
#include "objects/venue/department.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace modules::location {

class TfrmLocationTypeDevExTab : public modules::framework::TfrmBASEDevExTreeListRvwTab {
    Q_OBJECT
public:
    explicit TfrmLocationTypeDevExTab(QWidget* owner = nullptr);
    QLabel* lblDepartment;
    QComboBox* cmbDepartment;
    QLabel* lblCode;
    QLineEdit* edtCode;
};

class TddLocationTypeDevExTab : public modules::framework::TddBASEDevExRvwTab {
public:
    TddLocationTypeDevExTab();
    ~TddLocationTypeDevExTab() override;
    QString ClassName() const override { return QStringLiteral("TddLocationTypeDevExTab"); }
    TfrmLocationTypeDevExTab* TabFormOf() const { return form_; }

    std::vector<std::unique_ptr<TLocationType>> Types;
    // The departments the department filter offers, through their companion.
    std::unique_ptr<objects::venue::TmgrDepartment> Departments;
    // Runs the modify dialog (a test puts its own in place).
    std::function<int(class TddLocationTypeMod&)> RunDialog;

    void ExecuteReloadData() override;
    void ExecuteRefreshData() override;
    void ExecuteAddItem() override;
    void ExecuteModifyItem() override;
    void ExecuteDeleteItem() override;
    void ChangeSystemClerk() override;
    void DefineAdditionalStateComponents() override;
    void RestoreAdditionalStateComponents() override;
    TLocationType* SelectedData() const;

private:
    TfrmLocationTypeDevExTab* form_ = nullptr;
    bool filling_ = false;
};

class TfrmLocationTypeMod : public modules::framework::TfrmBASEDialog {
    Q_OBJECT
public:
    explicit TfrmLocationTypeMod(QWidget* owner = nullptr);
    QLineEdit* edtLogicalID;
    QLineEdit* edtDescription;
    QComboBox* cmbStockFamily;
    QComboBox* cmbTransferFromLocation;
    QTabWidget* pgcDetails;
    QWidget* tabLocations;
    QListWidget* lbAvailable;
    QListWidget* lbSelected;
    QListWidget* lbDefault;
    QPushButton* btnSelectSingle;
    QPushButton* btnUnselectSingle;
    QPushButton* btnSelectAll;
    QPushButton* btnUnselectAll;
};

class TddLocationTypeMod : public modules::framework::TddBASEMod {
public:
    explicit TddLocationTypeMod(::framework::bo::TTabDirector* parentTab = nullptr);
    ~TddLocationTypeMod() override;
    QString ClassName() const override { return QStringLiteral("TddLocationTypeMod"); }

    TfrmLocationTypeMod* TypeForm = nullptr;
    TLocationType Type;
    TLocationType* Original = nullptr;
    LocationList AllLocations;
    bool ReadOnly = false;

    void InitializeModify(TLocationType* type);
    void InitializeReadOnly();
    void MoveEntries(QListWidget* from, QListWidget* to, bool all);
    void RecomputeDefaults();

    void ValidateGUI() override;
    void CopyObjectToGUI() override;
    void CopyGUIToObject() override;
    int Direct() override;
    // The one save of an accepted OK: the row, then its members.
    void SaveType();

private:
    const TLocation* locationOf(qint32 id) const;
    void addEntry(QListWidget* box, const TLocation& l);
};

} // namespace modules::location
