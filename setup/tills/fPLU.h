#pragma once
// TfrmPLU, "Product Setup": the operator's editor of PLUs and their prices,
// categories with groups, links and modifiers, the category link trees,
// families and PLU family membership, ingredients and recipes.
//
// The dialog edits working copies only (see components/workingstores.h):
// copies of the till, PLU and category stores, the rules and upsize stores
// when the combo wizard runs, the families and PLU-family links read from
// their local tables, the ingredients, and a cache of the recipe rows. Every
// edit sets the pending-update flags of the tills it concerns in the till
// copy. OK writes the local tables, the record files and the settings file
// and makes the copies live, all or nothing; a failure is reported and the
// dialog stays open with its edits. Cancel, or closing the window, drops
// every edit.
//
// The form's source is split by page: fPLU.cpp (frame, PLU list, prices,
// save), fPLUCategory.cpp (categories, modifiers, groups), fPLULinks.cpp
// (link trees), fPLUFamily.cpp (families), fPLURecipe.cpp (ingredients,
// recipes, PLU cost).
//
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>
#include <QAbstractTableModel>
#include <QByteArray>
#include <QPointer>

#include "components/fDialog.h"
#include "components/ondemand.h"
#include "components/workingstores.h"
#include "setup/tills/picklist.h"
#include "setup/tills/productworkingset.h"
#include "tillstore/prodrecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
class RecordStores;
class TillStruct;
}

namespace setup::tills {

using tillstore::ListStruct;

// One ingredient as the dialog's ingredient store holds it (a tblIngredients
// row), 176 bytes.
class IngredientStruct : public tillstore::RecordView {
public:
    static constexpr size_t Size = 176;
    static constexpr int16_t Code = 53;
    using RecordView::RecordView;
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(Name, setName, 4, 51)
    double Cost() const { return v_.f64(56); }
    void setCost(double c) const { v_.setF64(56, c); }
    TS_TEXT(UnitLabel, setUnitLabel, 64, 51)
    TS_I32(TransferUnits, setTransferUnits, 116)
    TS_TEXT(TransferLabel, setTransferLabel, 120, 51)
    TS_U8(deleted, setDeleted, 171)
    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

// A tblRecipeItems row as the dialog caches it until OK.
struct RecipeRow {
    int32_t ID = 0;   // 0: not in the table yet
    int32_t PLUID = 0;
    int32_t IngredientID = 0;
    double Quantity = 1.0;
    bool present = true;   // false: deleted in the cache
    bool changed = false;
};

// One recipe line as a selection list shows it.
struct RecipeItemsStruct {
    int32_t ID = 0;
    int32_t PLUID = 0;
    int32_t IngredientID = 0;
    uint16_t CategoryID = 0;
    float Quantity = 1.0f;
    double Cost = 0;
    QString PLUName;
    QString IngredientName;
    uint8_t InRecipe = 0;
};

// The combo wizard's way into the dialog: given the five working copies
// (PLU, category, till, rules, upsize), it extends them in place and
// answers true when it changed them. The wizard's folder installs it;
// without one "Combo wizard" is disabled.
using ComboWizard = std::function<bool(QWidget* owner, ListStruct& plus, ListStruct& categories, ListStruct& tills,
                                       ListStruct& rules, ListStruct& upsizes)>;
void SetComboWizard(ComboWizard wizard);

// The product dialog's pages and controls, by the names the form gives them.
// Only the form reaches them; tests and benches that drive the form as the
// operator would take them through tests/support/productform.h.
struct PLUFormControls {
    // Every page but the PLU page is built when first shown or when a
    // control of its own is first asked for.
    components::DemandPage categoryPage, linkingPage, groupPage, familyPage, ingredientsPage;
    // So are the PLU page's family and recipe tabs.
    components::DemandPage pluFamilyPage, recipePage;
    QTabWidget* pgeProducts = nullptr;
    QWidget *tabPLU = nullptr, *tabCategory = nullptr, *tabLinking = nullptr, *tabGroup = nullptr,
            *tabFamily = nullptr, *tabIngredients = nullptr;
    QTabWidget* pgePLU = nullptr;
    QWidget *tabPrices = nullptr, *tabPLUFamily = nullptr, *tabStockIngredients = nullptr;
    components::TOvcCustomTable1 *ggPLUList = nullptr, *ggPLVs = nullptr;
    components::OnDemand<components::TOvcCustomTable1> ggPLUFamily{pluFamilyPage}, ggCatList{categoryPage}, ggModList{categoryPage},
        ggGrpList{groupPage}, ggFamily{familyPage}, ggIngredients{ingredientsPage};
    components::OnDemand<QComboBox> cbxGroup{categoryPage}, cbxLink1{categoryPage}, cbxLink2{categoryPage},
        cbxRules{categoryPage}, cbxFamilyCat{familyPage}, cbxIngredientCat{ingredientsPage};
    components::OnDemand<QLabel> lblRecipeItems{recipePage}, lblLink1{categoryPage}, lblLink2{categoryPage},
        lblNotInIngredients{ingredientsPage}, lblInIngredients{ingredientsPage};
    components::OnDemand<QCheckBox> chkFractional{categoryPage}, chkInstruction{categoryPage},
        chkAutoAdd{categoryPage}, chkNonSale{categoryPage}, chkAutoIns{groupPage}, chkAutoSort{groupPage};
    components::OnDemand<QTreeWidget> trvCatProd{linkingPage}, trvCatLink{linkingPage};
    components::OnDemand<QMenu> pmuCatLink{linkingPage};
    components::OnDemand<QWidget> Panel5{familyPage};
    components::OnDemand<QWidget> Panel27{recipePage}, Panel30{recipePage};
    components::OnDemand<PickList> ggUnSelFamily{familyPage}, ggSelFamily{familyPage},
        ggUnSelRecipe{ingredientsPage}, ggSelRecipe{ingredientsPage};
    components::OnDemand<PickList> ggPSelRecipe{recipePage}, ggPUnSelRecipe{recipePage};
    components::OnDemand<QPushButton> BitBtn1{familyPage}, BitBtn2{familyPage}, BitBtn3{familyPage},
        BitBtn4{familyPage}, BitBtn5{ingredientsPage}, BitBtn6{ingredientsPage}, BitBtn7{ingredientsPage},
        BitBtn8{ingredientsPage};
    components::OnDemand<QPushButton> BitBtn9{recipePage}, BitBtn10{recipePage};
    components::OnDemand<QLineEdit> edtCost{recipePage};
    QPushButton* btnUpgrade = nullptr;
};

class TfrmPLU : public components::TfrmDialog, private PLUFormControls {
    Q_OBJECT
public:
    // The local database defaults to the program's.
    explicit TfrmPLU(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmPLU() override;

    // The one open instance (null while none is).
    static TfrmPLU* Instance();

    // ---- working state (read by tests and the other pages)
    // The copies of the stores, their edits and flag rules.
    ProductWorkingSet& WorkingSet() { return ws_; }
    ListStruct* TillCopy() const;
    ListStruct* PLUCopy() const { return ws_.PLUs(); }
    ListStruct* CategoryCopy() const { return ws_.Categories(); }
    ListStruct* FamilyStore() const { return families_.get(); }
    ListStruct* IngredientStore() const { return ingredients_.get(); }
    const std::vector<RecipeRow>& RecipeRows() const { return recipeRows_; }
    bool HasRecipeTable() const { return recipeTable_; }

    // ---- operations the pages share
    void ShowPLU(uint8_t* record);
    void RefreshPLUCategoryColumn();
    void ShowCategory(uint8_t* record);
    void LoadGroupCombo();
    void UpdateLink2State();
    void BuildLinkTrees();
    void RefreshLinkTree();
    void LoadFamilies();
    tillstore::PLUFamilyStruct* GetPLUFamilyLink(uint16_t plu, uint32_t family, uint8_t state, bool setState);
    tillstore::PLUFamilyStruct* MakePLUFamilyLink(uint16_t plu, uint32_t family);
    void ShowFamily(uint8_t* record);
    void LoadIngredients();
    void LoadRecipe();
    void LoadIngredientUse();
    void RecalcPLUCost(uint16_t plu, bool force);
    // The cost box of the current PLU: its recipe's sum (read only) when it
    // has recipe lines, else its stored cost. Kept while the recipe tab is
    // not built; the price grid's margin reads it.
    void ShowCost();
    QString CostText() const;
    // Barcodes of a Barcode field: the first up to a blank, ";", apostrophe
    // or line feed (at most 14 characters), then one per further ";" until
    // an empty one.
    static int CountBarcodes(const QString& barcodeField);

    // The link-tree node kinds.
    struct CatLinkItems {
        uint8_t kind = 0;   // 1 category, 0 PLU
        uint8_t* category = nullptr;
        uint8_t* plu = nullptr;
    };
    // The picture index a tree node shows.
    static int NodePicture(const QTreeWidgetItem* node);
    static CatLinkItems* NodeData(const QTreeWidgetItem* node);
    // Drops as the trees' drag and drop makes them (also for tests and the
    // keyboard): onto a link-tree node (null: an empty part of the tree).
    void DropOnLinkTree(QTreeWidgetItem* source, bool fromProductTree, QTreeWidgetItem* target);
    void DropOnProductTree(QTreeWidgetItem* linkNode);
    void DeleteSelectedLink();
    // The message box of the link refusals (a test may answer it).
    std::function<void(const QString& title, const QString& text)> ShowWarning;

    // The buttons' actions on the selection lists.
    void MoveFamilySelection(bool toSelected, bool all);
    void MoveIngredientUse(bool intoRecipe, bool all);
    void MoveRecipeLines(bool intoRecipe, bool all);
    void SetUseQuantity(void* line, double quantity);
    void SetRecipeQuantity(void* line, double quantity);

    // OK's save; false when it failed (reported, the dialog still open).
    bool Save();
    // The error box of a failed save (a test may answer it).
    std::function<void(const QString& text)> ShowSaveError;

private:
    friend struct PLUFormAccess;

    void buildForm();
    void buildPLUPage();
    void buildCategoryPage();
    void buildLinkingPage();
    void buildGroupPage();
    void buildFamilyPage();
    void buildIngredientsPage();
    void buildRecipeTab();
    void wireRecipe();
    void wirePLUList();
    void wirePrices();
    void wireCategoryList();
    void wireModifiers();
    void wireGroups();
    void wireFamilies();
    void wirePLUFamily();
    void wireIngredients();
    void loadGroupRows();
    void pageChanging(int from);
    void pageChanged(int to);
    void cmbOKClick();
    void btnUpgradeClick();

    void flagCategoryControl(QWidget* control, size_t offset, int value, bool on);
    void comboChanged(QComboBox* box, size_t offset, int width, bool link1);
    uint8_t* currentCategory() const;
    uint8_t* currentPLU() const;
    void fillCategoryChoices(QComboBox* box, bool withNone, int32_t keep);
    void fillLink1(int32_t keep);
    void fillLink2(int32_t keep);
    void categoryLeaving(uint32_t key, void*& item);
    int defaultModifierRow() const;
    void redrawDefaultColumn();

    // Link trees.
    QTreeWidgetItem* productNodeOfCategory(int category);
    QTreeWidgetItem* productNodeOfPLU(int plu);
    void fillProductCategoryNode(QTreeWidgetItem* node);
    void setProductPicture(QTreeWidgetItem* node, int picture);
    void markProductNode(bool category, int number);
    void expandLinkNode(QTreeWidgetItem* node);
    bool addLink(QTreeWidgetItem* source, QTreeWidgetItem* target);
    void addLinkRoot(QTreeWidgetItem* source);
    void deleteLinkNode(QTreeWidgetItem* node, bool subtree);
    void moveLink(QTreeWidgetItem* source, QTreeWidgetItem* target);
    QTreeWidgetItem* newLinkNode(QTreeWidgetItem* parent, const QString& text, CatLinkItems* data, int picture);
    void refuse(const QString& text);
    void linkTreeMenu(const QPoint& at);

    // Families.
    void loadLinks();
    // A PLU's links, one per family it has met (made on first use).
    using FamilyHolder = std::vector<tillstore::PLUFamilyStruct*>;
    FamilyHolder* holderOf(const uint8_t* record, bool make);
    static tillstore::PLUFamilyStruct* linkOf(const FamilyHolder& holder, uint32_t family);
    std::vector<tillstore::PLUFamilyStruct*>* memberList(uint32_t family, bool make);
    uint8_t* pluRecord(uint32_t plu) const;
    void fillPLUFamilyRows();
    void refillFamilyFilter();
    void showCurrentFamily();
    bool saveLinks(std::vector<int>& changedFamilies);
    bool saveFamilies(std::vector<int>& changedFamilies);

    // Ingredients and recipes.
    void ensureRecipeTable();
    void refillIngredientFilter();
    void showIngredientUse();
    void saveRecipeLine(const RecipeItemsStruct& line);
    double recipeTotal(uint16_t plu, bool& hasRows) const;
    double sumSelectedRecipe() const;
    void setIngredientCost(uint8_t* record, double cost);
    void deleteIngredient(uint8_t* record);
    bool saveRecipeRows();
    bool saveIngredients();

    localdb::LocalData* data_ = nullptr;
    ProductWorkingSet ws_;
    uint8_t autoInsert_ = 0, autoSort_ = 0;
    bool corporate_ = false;

    // Price grid.
    QByteArray levelText_;
    double gmValue_ = 0;
    // Modifiers of the category on show.
    std::vector<std::unique_ptr<QByteArray>> modifiers_;
    uint8_t* shownCategory_ = nullptr;
    // Group rows (24-byte copies), in grid order.
    std::vector<std::unique_ptr<QByteArray>> groupRows_;

    // Link trees.
    std::vector<std::unique_ptr<CatLinkItems>> nodeData_;
    std::array<QTreeWidgetItem*, 255> catNodes_{};
    std::array<QTreeWidgetItem*, 255> linkRoots_{};
    std::vector<QTreeWidgetItem*> pluNodes_;
    std::vector<int8_t> pluPicture_;
    std::array<int8_t, 255> catPicture_{};
    bool productTreeBuilt_ = false;

    // Families.
    std::unique_ptr<ListStruct> families_;
    std::vector<std::unique_ptr<tillstore::PLUFamilyStruct>> links_;
    bool linksLoaded_ = false;
    std::unordered_map<const uint8_t*, FamilyHolder> holders_;
    std::map<uint32_t, std::vector<tillstore::PLUFamilyStruct*>> members_;
    uint8_t* shownFamily_ = nullptr;
    uint8_t familyCheck_ = 0;

    // Ingredients and recipes.
    std::unique_ptr<ListStruct> ingredients_;
    bool recipeTableChecked_ = false;
    bool recipeTable_ = false;
    std::vector<RecipeRow> recipeRows_;
    std::vector<std::unique_ptr<RecipeItemsStruct>> useLines_, pluLines_;
    uint8_t* shownIngredient_ = nullptr;
    int panel27Height_ = -1;
    QString costText_;
    bool costReadOnly_ = false;
    bool showingCost_ = false;
};

} // namespace setup::tills
