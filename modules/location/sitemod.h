#pragma once
// The site dialog of the corporate variant: a site's description and
// template, its report groups (those its template gives by default and those
// chosen for it) and the values of the parameters its template's receipt
// header, trailer and idle text name ("->" name "<-"), kept in the site's
// TextParameters as
//   <HEADER><name>value</name>...</HEADER><TRAILER>...</TRAILER><IDLE>...</IDLE>
// A value holding "<" or ">" is refused, so no value can break the format.
//
// OK validates first; only an accepted OK saves, once: the site, its links,
// its parameters, then its template (whose save hands the template's data
// and texts to its sites). A refused OK or Cancel stores nothing.
// Main thread.

#include <memory>
#include <optional>
#include <set>

#include "modules/framework/modbase.h"
#include "modules/framework/tabs.h"
#include "modules/location/locationdata.h"

class QComboBox;
class QListWidget;

namespace modules::location {

class TfrmSiteMod : public modules::framework::TfrmBASEDialog {
    Q_OBJECT
public:
    explicit TfrmSiteMod(QWidget* owner = nullptr);
    QComboBox* cmbSiteTemplate;
    QLineEdit* edtLogicalID;
    QLineEdit* edtDescription;
    QLineEdit* edtLastSaleDate;
    QTabWidget* pgcDetails;
};

// Report groups: Available / Selected / Default list boxes.
class TfrmSiteLocationTypeSelTab : public modules::framework::TfrmBASETab {
    Q_OBJECT
public:
    explicit TfrmSiteLocationTypeSelTab(QWidget* owner = nullptr);
    QListWidget* lbAvailable;
    QListWidget* lbSelected;
    QListWidget* lbDefault;
    QPushButton* btnSelectSingle;
    QPushButton* btnUnselectSingle;
    QPushButton* btnSelectAll;
    QPushButton* btnUnselectAll;
};

class TfrmSiteParametersTab : public modules::framework::TfrmBASETab {
    Q_OBJECT
public:
    explicit TfrmSiteParametersTab(QWidget* owner = nullptr);
    modules::framework::TdxTreeList* dxReview;
};

class TddSiteMod : public modules::framework::TddBASEMod {
public:
    explicit TddSiteMod(::framework::bo::TTabDirector* parentTab = nullptr);
    ~TddSiteMod() override;
    QString ClassName() const override { return QStringLiteral("TddSiteMod"); }

    TfrmSiteMod* SiteForm = nullptr;
    TLocation Site;
    TLocation* Original = nullptr;
    LocationList Templates;
    std::vector<std::unique_ptr<TLocationType>> AllTypes;
    // Report groups tab.
    TfrmSiteLocationTypeSelTab* GroupsForm = nullptr;
    std::set<qint32> DefaultTypes; // of the applied template
    // Parameters tab.
    TfrmSiteParametersTab* ParamsForm = nullptr;
    std::unique_ptr<modules::framework::TDevExTreeListDirector> ParamsDirector;
    std::unique_ptr<TLocation> Template;
    bool Populating = false;
    int Saves = 0;

    void InitializeModify(TLocation* site);
    void DefaultTemplate(qint32 logicalID);
    void OnChangeMasterLocation();
    void SetMasterLocation(qint32 logicalID);
    void MoveEntries(QListWidget* from, QListWidget* to, bool all);
    std::vector<TParameterRow> ParameterRows() const;

    void ValidateGUI() override;
    void CopyObjectToGUI() override;
    void CopyGUIToObject() override {}
    int Direct() override;
    // The one save of an accepted OK.
    void SaveSite();

private:
    qint32 preselected_ = 0;
    std::optional<TLocation> previous_;
};

} // namespace modules::location
