#pragma once
// The location module's dialogs.
//
//   TddLocationModuleRvw   the modeless main dialog; its page control
//                          pgcPseudoForms holds the tabs of the variant:
//                          standard (application type other than 2):
//                          Locations, Location Types, Seat Assignment;
//                          corporate (2): Sites, Report Groups.
//   TddLocationRvwTab      locations: list, Code / Department filter,
//                          add and modify through the location-modify
//                          library, soft delete, copy, master location.
//   TddSiteDevExTab        sites under their templates, with the recycle
//                          bin, drag and drop and the last-sale colours.
//   TddLocationTypeDevExTab, TddLocationTypeMod   location types / report
//                          groups and their members (locationtype.h).
//   TddSeatAssignmentRvwTab, TddSeatAssignmentMod seat numbering schemes
//                          (seatassignment.h).
//   TddSiteMod             one site (sitemod.h).
// Per-user state under "Software\Kelvo POS\Palomir\LocationModule\".
// Back-office failures of a command are reported through the error handler
// and leave the list as it was reloaded. Main thread only.

#include <memory>
#include <QPointer>

#include "modules/framework/modulervw.h"
#include "modules/framework/tabs.h"
#include "modules/location/locationdata.h"
#include "objects/venue/department.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimer;

namespace modules::location {

class TddLocationTypeDevExTab;
class TddSeatAssignmentRvwTab;

class TfrmLocationModuleRvw : public modules::framework::TfrmBASEPageControlDialog {
    Q_OBJECT
public:
    explicit TfrmLocationModuleRvw(QWidget* owner = nullptr);
};

// ---- locations ----------------------------------------------------------------

class TfrmLocationRvwTab : public modules::framework::TfrmBASEOrpheusRvwTab {
    Q_OBJECT
public:
    explicit TfrmLocationRvwTab(QWidget* owner = nullptr);
    QFrame* pnlFilters;
    QLabel* lblCode;
    QLineEdit* edtCode;
    QLabel* lblDepartment;
    QComboBox* cmbDepartment;
    QFrame* pnlAreaData;
    QLineEdit* edtArea;
    QComboBox* cmbAreaCopy;
};

class TddLocationRvwTab : public modules::framework::TddBASERvwTab {
public:
    TddLocationRvwTab();
    ~TddLocationRvwTab() override;
    QString ClassName() const override { return QStringLiteral("TddLocationRvwTab"); }

    TfrmLocationRvwTab* TabFormOf() const { return form_; }
    LocationList Locations;
    LocationList MasterCandidates;
    // The departments the department filter offers, through their companion.
    std::unique_ptr<objects::venue::TmgrDepartment> Departments;
    int32_t ClerkDepartmentID = 0;

    void ExecuteReloadData() override;
    void ExecuteRefreshData() override;
    void ExecuteAddItem() override;
    void ExecuteModifyItem() override;
    void ExecuteDeleteItem() override;
    void ExecuteCopyItem() override;
    void ExecuteSelectItem() override;
    void ChangeSystemClerk() override;
    void SetupReportViewDefaults() override;
    void DefineAdditionalStateComponents() override;
    void RestoreAdditionalStateComponents() override;
    TLocation* SelectedData() const;
    void CopySelectedToDataPanel();
    void OnSelectCopyLocation();

private:
    void SetupReportView();
    void PopulateReportView();
    TfrmLocationRvwTab* form_ = nullptr;
    bool filling_ = false;
    qint32 keepSelected_ = 0;
};

// ---- sites --------------------------------------------------------------------

class TfrmSiteDevExTab : public modules::framework::TfrmBASEDevExTreeListRvwTab {
    Q_OBJECT
public:
    explicit TfrmSiteDevExTab(QWidget* owner = nullptr);
    QPushButton* btnAddGroup;
    QFrame* pnlRecyleHeader;
    QLabel* lblRecyleBin;
    QLabel* imgHide;
    QLabel* imgShow;
    QFrame* pnlRecyleBin;
    modules::framework::TdxTreeList* dxRecycleBin;
    QPushButton* btnRestore;
    QSplitter* splRecyle;
    std::function<void()> OnRecyleClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TddSiteDevExTab : public modules::framework::TddBASEDevExRvwTab {
public:
    TddSiteDevExTab();
    ~TddSiteDevExTab() override;
    QString ClassName() const override { return QStringLiteral("TddSiteDevExTab"); }

    TfrmSiteDevExTab* TabFormOf() const { return form_; }
    // The tree's rows; a command loads the location it edits (NodeLocation).
    std::vector<TSiteRow> Sites;
    LocationList RecycleBin;
    std::unique_ptr<modules::framework::TDevExTreeListDirector> BinDirector;
    QTimer* FlashTimer = nullptr;
    bool Flash = false;
    int WarningDays = 0, AlarmDays = 0;
    int RememberedFooterHeight = 150;
    int FooterHeight() const;
    int ClosedFooterHeight() const;
    // Runs the site dialog (the test puts its own in place).
    std::function<int(class TddSiteMod&)> RunSiteDialog;

    void ExecuteReloadData() override;
    void ExecuteRefreshData() override;
    void ExecuteAddItem() override;
    void ExecuteModifyItem() override;
    void ExecuteDeleteItem() override;
    void ExecuteCopyItem() override;
    void DefineAdditionalStateComponents() override;
    void RestoreAdditionalStateComponents() override;
    void SetupReportViewDefaults() override;

    void PopulateReportView();
    void SaveExpandedNodes();
    void ExternalSaveExpandedNode();
    void OnSelectAddTemplate();
    void OnSelectRestore();
    void ExecuteRestoreLocation(TLocation& location);
    void OnRecyleHide();
    // Drops: the rows of the source tree that are selected, on a row of the
    // sites tree (null: empty space), or on the recycle bin.
    void GridDragDrop(QStandardItem* target, modules::framework::TdxTreeList* source);
    void BinDragDrop(modules::framework::TdxTreeList* source);
    // The background of a site row's cells (none: not coloured).
    std::optional<QColor> SiteColour(const TLocation& site) const;
    std::optional<QColor> SiteColour(double lastSaleDate) const;
    const TSiteRow* NodeRow(QStandardItem* node) const;
    // The location of a row of the sites tree, loaded when first asked for
    // after a reload (null when it is gone).
    TLocation* NodeLocation(QStandardItem* node) const;
    QStandardItem* TemplateNode(qint32 locationID) const;

private:
    void SetupReportView();
    TLocation* selected() const;
    TLocation* findIn(LocationList& list, qint32 id);
    void clearRows();
    TfrmSiteDevExTab* form_ = nullptr;
    mutable std::map<qint32, std::unique_ptr<TLocation>> loaded_;
};

// ---- the dialog ---------------------------------------------------------------

class TddLocationModuleRvw : public modules::framework::TddBASEModuleRvw {
public:
    explicit TddLocationModuleRvw(QWidget* owner = nullptr);
    ~TddLocationModuleRvw() override;

    TfrmLocationModuleRvw* DialogForm = nullptr;
    std::unique_ptr<TddLocationRvwTab> LocationsTab;
    std::unique_ptr<TddSiteDevExTab> SitesTab;
    std::unique_ptr<TddLocationTypeDevExTab> TypesTab;
    std::unique_ptr<TddSeatAssignmentRvwTab> SeatsTab;
    // True while the page control is lent to a host's control.
    bool Embedded = false;

    void ExecuteFilter() override { OnTabChange(nullptr); }
    void OnTabChange(QObject* sender) override;
    void InitializeSystemClerk(int32_t clerkID);
    void SetTabEnabled(const QString& tabName, QWidget* sheet);
    void EmbedPages(QWidget* parent);
    void RestorePages();

private:
    bool changing_ = false;
};

} // namespace modules::location
