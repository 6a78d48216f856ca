/*
 * Runs the product setup dialog, in which PLUs, prices, categories, groups, families, ingredients
 * and recipes are edited on working copies until OK. The PLU list leads: its active row decides
 * which record the price grid, family rows and recipe lists show, and those are committed before
 * the row changes. Most pages are built when first needed, so code that only wants to commit or
 * refresh a grid asks built() or get() first. Changing tabs moves pending edits into their records
 * before another page reads them. Save commits the grids, gathers the table writes and the store
 * swap in one DialogCommit and runs it.
 */
#include "setup/tills/fPLU.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "localdb/writers.h"
#include "platform/cp1252.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"
#include "updates/plusources.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::ProdStruct;
using tillstore::TillStruct;

namespace {

QPointer<TfrmPLU>& instancePLU() {
    static QPointer<TfrmPLU> p;
    return p;
}

ComboWizard& comboWizard() {
    static ComboWizard w;
    return w;
}

// A view onto the record's own bytes, not a copy: the setters used on it below change the working
// store directly. The pointer must be non-null and lead to a whole record.
ProdStruct prodPLU(uint8_t* p) { return ProdStruct(platform::ByteView(p, ProdStruct::Size)); }

TOvcCustomTable1* newGridPLU(QWidget* parent, const char* name) {
    auto* g = new TOvcCustomTable1(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

void setLabelsPLU(TOvcCustomTable1* g) {
    g->AddLabel = QStringLiteral("Add");
    g->DeleteLabel = QStringLiteral("Delete");
    g->DefaultLabel = QStringLiteral("Default");
}

QPushButton* smallButtonPLU(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes a push button in a dialog auto-default, and Enter in an edit could then press it
    // instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Should run before the dialog is opened: the constructor enables the "Combo wizard" button by
// whether a wizard is set at that moment, and an open dialog does not look again.
void SetComboWizard(ComboWizard wizard) { comboWizard() = std::move(wizard); }

TfrmPLU* TfrmPLU::Instance() { return instancePLU().data(); }

ListStruct* TfrmPLU::TillCopy() const { return ws_.Tills(); }

// A null data falls back to the program's own local database. Save still allows for data_ being
// null and then leaves out the table writes.
TfrmPLU::TfrmPLU(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()),
      ws_(tillstore::RecordStores::instance()) {
    setObjectName(QStringLiteral("frmPLU"));
    setWindowTitle(QStringLiteral("Product Setup"));
    Tag = 519;
    instancePLU() = this;

    // The working copies are made before any grid loads (ws_); the PLU
    // copy, made while the form and the PLU list's columns are built, is
    // taken as the list loads its rows (nothing before changes the live PLU
    // store).
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // These opening values are kept as members because the Group page may never be built: its
    // check boxes start from them, and Save writes them back unchanged when the boxes do not
    // exist. corporate_ decides between 50 and 10 price levels in ShowPLU.
    autoInsert_ = settings.groupAutoInsert();
    autoSort_ = settings.groupAutoSort();
    corporate_ = settings.corporateLink() != 0;
    // Room for 40 characters and a closing zero, the same 41 the Level column and its callback
    // use.
    levelText_ = QByteArray(41, '\0');

    loadGroupRows();
    buildForm();
    LoadFamilies();

    // The price grid loads first, empty, and the PLU list then shows its
    // first PLU's prices in it as it loads: the PLU list's load takes the
    // PLU copy, which its worker makes meanwhile. Those of the pages built
    // on demand load with their page.
    for (TOvcCustomTable1* g : {ggPLVs, ggPLUList}) g->Loaded();

    // (The kernel's handler, connected first, has built a page shown first.)
    connect(pgeProducts, &QTabWidget::currentChanged, this, [this, last = 0](int to) mutable {
        // Qt's signal names only the new tab, so the lambda remembers the old one, starting with
        // tab 0, the PLU page. The page being left must commit and reload its data before the new
        // page reads it.
        pageChanging(last);
        last = to;
        pageChanged(to);
    });
    pgeProducts->setCurrentWidget(tabPLU);
    // Tab 0 is already current once the tabs are added, so setting it emits no signal; the first
    // page's work is therefore started by hand.
    pageChanged(0);

    // Removes the existing connections from OK to this dialog, so that it closes only through
    // cmbOKClick after a successful Save. It must come before the connect that follows.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmPLU::cmbOKClick);
    connect(btnUpgrade, &QPushButton::clicked, this, &TfrmPLU::btnUpgradeClick);
    btnUpgrade->setEnabled(bool(comboWizard()));
    resize(760, 540);
    Loaded();
}

// The working copies and line lists are members and are destroyed before the base class deletes
// the child widgets. Grids, pick lists and trees still holding entries would then point at freed
// memory, so each one that exists is emptied here first.
TfrmPLU::~TfrmPLU() {
    if (instancePLU() == this) instancePLU() = nullptr;
    // The grids point into the copies: they go first.
    // (Pages never built are not built now: get() looks without building.)
    for (TOvcCustomTable1* g : {ggPLUList, ggPLVs, ggPLUFamily.get(), ggCatList.get(), ggModList.get(),
                                ggGrpList.get(), ggFamily.get(), ggIngredients.get()})
        if (g) g->ClearList();
    for (PickList* l : {ggUnSelFamily.get(), ggSelFamily.get(), ggUnSelRecipe.get(), ggSelRecipe.get(),
                        ggPSelRecipe.get(), ggPUnSelRecipe.get()})
        if (l) l->list()->clear();
    for (QTreeWidget* t : {trvCatProd.get(), trvCatLink.get()})
        if (t) t->clear();
}

// ---------------------------------------------------------------- the form

void TfrmPLU::buildForm() {
    auto* lay = new QVBoxLayout(body());
    lay->setContentsMargins(6, 6, 6, 0);
    pgeProducts = new QTabWidget(body());
    pgeProducts->setObjectName(QStringLiteral("pgeProducts"));
    lay->addWidget(pgeProducts);
    // The empty tab widgets are all added now, even for pages whose contents come later, so the
    // tab bar is complete and the positions stay fixed. The widget is returned through the
    // reference, as the demand pages and page changes identify a page by its pointer.
    auto page = [this](QWidget*& tab, const char* name, const char* caption) {
        tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        pgeProducts->addTab(tab, QString::fromLatin1(caption));
    };
    page(tabPLU, "tabPLU", "&PLU");
    page(tabCategory, "tabCategory", "&Category");
    page(tabLinking, "tabLinking", "Category Linking");
    page(tabGroup, "tabGroup", "&Group");
    page(tabFamily, "tabFamily", "&Family");
    page(tabIngredients, "tabIngredients", "Ingredients");
    buildPLUPage();
    AddDemandPage(categoryPage, pgeProducts, tabCategory, [this] {
        buildCategoryPage();
        wireCategoryList();
        wireModifiers();
        // The category list last: a list made as its page is shown shows its
        // first category as it loads.
        ggModList->Loaded();
        lblLink1->setText(lblLink1->text() + QStringLiteral(" &1"));
        lblLink2->setText(lblLink2->text() + QStringLiteral(" &2"));
        LoadGroupCombo();
        ggCatList->Loaded();
    });
    AddDemandPage(linkingPage, pgeProducts, tabLinking, [this] { buildLinkingPage(); });
    AddDemandPage(groupPage, pgeProducts, tabGroup, [this] {
        buildGroupPage();
        wireGroups();
        ggGrpList->Loaded();
        chkAutoIns->setChecked(autoInsert_ != 0);
        chkAutoSort->setChecked(autoSort_ != 0);
    });
    AddDemandPage(familyPage, pgeProducts, tabFamily, [this] {
        buildFamilyPage();
        wireFamilies();
        ggFamily->Loaded();
    });
    AddDemandPage(ingredientsPage, pgeProducts, tabIngredients, [this] {
        buildIngredientsPage();
        wireIngredients();
        ggIngredients->Loaded();
    });

    btnUpgrade = new QPushButton(QStringLiteral("Combo wizard"), pnlBottom);
    btnUpgrade->setObjectName(QStringLiteral("btnUpgrade"));
    btnUpgrade->setAutoDefault(false);
    btnUpgrade->setGeometry(8, 11, 100, 25);

    // The handlers must be in place before the constructor calls Loaded() on the two grids, since
    // defining columns and loading rows happens through them.
    wirePLUList();
    wirePrices();
}

void TfrmPLU::buildPLUPage() {
    auto* lay = new QHBoxLayout(tabPLU);
    auto* split = new QSplitter(tabPLU);
    lay->addWidget(split);
    ggPLUList = newGridPLU(split, "ggPLUList");
    split->addWidget(ggPLUList);
    pgePLU = new QTabWidget(split);
    pgePLU->setObjectName(QStringLiteral("pgePLU"));
    split->addWidget(pgePLU);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    tabPrices = new QWidget;
    tabPrices->setObjectName(QStringLiteral("tabPrices"));
    pgePLU->addTab(tabPrices, QStringLiteral("P&rices"));
    auto* pl = new QVBoxLayout(tabPrices);
    ggPLVs = newGridPLU(tabPrices, "ggPLVs");
    pl->addWidget(ggPLVs);

    tabPLUFamily = new QWidget;
    tabPLUFamily->setObjectName(QStringLiteral("tabPLUFamily"));
    pgePLU->addTab(tabPLUFamily, QStringLiteral("Famil&y"));
    // The family tab's grid is made when the tab is first shown: it shows
    // the PLU current then and follows the PLU list after.
    AddDemandPage(pluFamilyPage, pgePLU, tabPLUFamily, [this] {
        auto* fl = new QVBoxLayout(tabPLUFamily);
        ggPLUFamily = newGridPLU(tabPLUFamily, "ggPLUFamily");
        fl->addWidget(ggPLUFamily);
        wirePLUFamily();
        ggPLUFamily->Loaded();
        fillPLUFamilyRows();
    });

    tabStockIngredients = new QWidget;
    tabStockIngredients->setObjectName(QStringLiteral("tabStockIngredients"));
    pgePLU->addTab(tabStockIngredients, QStringLiteral("Recipe"));
    // The recipe tab is made when first shown or asked for, with the lines
    // of the PLU current then.
    AddDemandPage(recipePage, pgePLU, tabStockIngredients, [this] {
        buildRecipeTab();
        wireRecipe();
        // The lists get bare pointers to lines that pluLines_ owns, each line going to exactly one
        // list by its InRecipe flag. Whoever replaces pluLines_ must give the lists new entries
        // too.
        std::vector<void*> in, out;
        for (const auto& l : pluLines_) (l->InRecipe ? in : out).push_back(l.get());
        ggPSelRecipe->list()->setEntries(std::move(in));
        ggPUnSelRecipe->list()->setEntries(std::move(out));
        ShowCost();
    });
}

void TfrmPLU::buildRecipeTab() {
    auto* rl = new QVBoxLayout(tabStockIngredients);
    Panel27 = new QWidget(tabStockIngredients);
    Panel27->setObjectName(QStringLiteral("Panel27"));
    auto* p27 = new QVBoxLayout(Panel27);
    p27->setContentsMargins(0, 0, 0, 0);
    lblRecipeItems = new QLabel(QStringLiteral("Recipe items"), Panel27);
    lblRecipeItems->setObjectName(QStringLiteral("lblRecipeItems"));
    p27->addWidget(lblRecipeItems);
    // The pick lists hand their entries back as void*, so nothing but RecipeItemsStruct pointers
    // may be put into either list; the cast cannot notice another type.
    auto lineName = [](void* e) { return static_cast<RecipeItemsStruct*>(e)->IngredientName; };
    auto lineQty = [](void* e) { return double(static_cast<RecipeItemsStruct*>(e)->Quantity); };
    // Only this upper list receives a quantity reader and a setter: a quantity typed here goes to
    // SetRecipeQuantity. The lower list, of ingredients not in the recipe, shows names alone.
    ggPSelRecipe = new PickList(Panel27, QStringLiteral("ggPSelRecipe"), lineName, lineQty,
                                [this](void* e, double q) { SetRecipeQuantity(e, q); });
    p27->addWidget(ggPSelRecipe);
    Panel30 = new QWidget(Panel27);
    Panel30->setObjectName(QStringLiteral("Panel30"));
    auto* p30 = new QHBoxLayout(Panel30);
    p30->setContentsMargins(0, 0, 0, 0);
    auto* costLabel = new QLabel(QStringLiteral("Cost"), Panel30);
    edtCost = new QLineEdit(Panel30);
    edtCost->setObjectName(QStringLiteral("edtCost"));
    p30->addWidget(costLabel);
    p30->addWidget(edtCost);
    p27->addWidget(Panel30);
    rl->addWidget(Panel27);
    auto* buttons = new QHBoxLayout;
    BitBtn9 = smallButtonPLU(tabStockIngredients, "BitBtn9", "v");
    BitBtn10 = smallButtonPLU(tabStockIngredients, "BitBtn10", "^");
    buttons->addWidget(BitBtn9);
    buttons->addWidget(BitBtn10);
    rl->addLayout(buttons);
    auto* ingLabel = new QLabel(QStringLiteral("Ingredients"), tabStockIngredients);
    rl->addWidget(ingLabel);
    ggPUnSelRecipe = new PickList(tabStockIngredients, QStringLiteral("ggPUnSelRecipe"), lineName);
    rl->addWidget(ggPUnSelRecipe, 1);
}

// ---------------------------------------------------------------- PLU list

uint8_t* TfrmPLU::currentPLU() const { return static_cast<uint8_t*>(ggPLUList->GetCurrentItem()); }

uint8_t* TfrmPLU::pluRecord(uint32_t plu) const { return ws_.PLU(plu); }

// Connects the PLU list to the working set. The number after a column's cell type is the field's
// place in the PLU record, so these figures must follow the record's layout. Adding, deleting and
// renumbering act on the working copies at once, but reach the live stores only through Save.
void TfrmPLU::wirePLUList() {
    TOvcCustomTable1* g = ggPLUList;
    g->OnInitData = [](TOvcCustomTable1* grid) { setLabelsPLU(grid); };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                               [this](uint32_t oldKey, uint32_t newKey, int& resetV) -> int {
                                   // A number the working set turns down answers 0 and leaves
                                   // resetV as it was. An accepted one answers 1, with resetV
                                   // passing on whether RenumberPLU set the wider flag.
                                   bool wider = false;
                                   if (!ws_.RenumberPLU(oldKey, newKey, wider)) return 0;
                                   resetV = wider ? 1 : 0;
                                   return 1;
                               });
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 6, 120, {}, {}, {}, {}, {}, true, {},
                               17);
        grid->AddCellComponent(
            TranslateText("Category"), components::wpWordCombobox, 26, 120,
            [this](components::TWideComboBox& combo, uint32_t, void*, int) {
                int32_t cursor;
                ws_.Categories()->First(cursor);
                while (uint8_t* p = ws_.Categories()->Next(cursor)) {
                    const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                    // The names come from the working copy, so categories edited in this dialog
                    // are offered before OK. Records with number 0 are empty or deleted, and 0 is
                    // also the value of the " <None>" entry added last.
                    if (c.number() != 0) components::AddComboItem(combo, c.name(), c.number(), 0, 0);
                }
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {},
            [this](TOvcCustomTable1*, uint32_t, void*, bool& update) {
                update = true;
                ggCatList->FlagActiveUpdate(0, false);
            });
        grid->AddCellComponent(TranslateText("Barcode"), components::wpString, 268, 120, {}, {}, {}, {}, {}, true, {},
                               300);
        grid->AddCellComponent(TranslateText("Base modifier"), components::wpCheckbox, 62, 80);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        if (!ws_.TakePLUs()) return;
        // Every PLU in store order, listed in one go (gathered as the copy
        // was made). The ID column's values are the numbers (the word at 0):
        // rising from each row to the next, as they do in a keyed store, the
        // load's sort by ID has nothing to do.
        bool ascending = true;
        // Numbers 1, 2, 5 leave ascending true, and the rows are handed over as ordered by column
        // 0; 1, 5, 2 make it false, and -1 claims no order.
        const std::vector<components::GridRowEntry> rows = ws_.ListPLUs(ascending);
        grid->AddTLists(rows.data(), rows.size(), ascending ? 0 : -1);
        loadLinks();
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        // The price and family grids still show the PLU that was current. Their pending edits have
        // to reach its record before the new row takes its place.
        ggPLVs->CommitChanges();
        if (ggPLUFamily.built()) ggPLUFamily->CommitChanges();
        // A full store gives no new row.
        if (const uint32_t n = ws_.AddPLU()) {
            id = n;
            item = ws_.PLUs()->FindRecord(n);
        }
    };
    g->OnDelete = [this](TOvcCustomTable1*, uint32_t id, void* item) {
        if (!item) return;
        // Every family link of the PLU goes with it.
        for (auto& link : links_)
            if (link->PLUID == id) {
                // The link is not taken out of links_ but kept with ID 0 and its changed flag, so
                // that saveLinks still meets it at OK.
                link->ID = 0;
                link->changed = 1;
                link->SetState(0);
            }
        // Number 0 is what marks a record as empty, and the changed flag keeps the deletion
        // visible as an edit. The record stays in its slot, so the pointers other code holds into
        // the store are not moved.
        const ProdStruct r = prodPLU(static_cast<uint8_t*>(item));
        r.setNumber(0);
        r.setChanged(1);
        // Recipe rows are likewise only marked as gone. Erasing them would leave saveRecipeRows
        // nothing to tell it that the row had existed.
        for (RecipeRow& row : recipeRows_)
            if (row.present && row.PLUID == int32_t(id)) row.present = false;
    };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) {
        ws_.PLUEdited(key, static_cast<uint8_t*>(item), value);
        return true;
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { ShowPLU(static_cast<uint8_t*>(item)); };
    // Runs while the price grid still points into the PLU being left. ShowPLU then clears those
    // rows, and a price typed but not committed by that time would be lost.
    g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*&) {
        if (ggPLUFamily.built()) ggPLUFamily->CommitChanges();
        ggPLVs->CommitChanges();
        ggPLVs->SaveActiveRow();
    };
    g->OnDisable = [this](TOvcCustomTable1*) { pgePLU->setEnabled(false); };
    g->OnEnable = [this](TOvcCustomTable1*) { pgePLU->setEnabled(true); };
}

// Column 2 is Category, counted from 0 after ID and Description. A category name still in its
// editor is committed first, or the column would show the old name.
void TfrmPLU::RefreshPLUCategoryColumn() {
    if (ggCatList.built()) ggCatList->CommitChanges();
    ggPLUList->Refresh_Col(2);
}

// The full qualification is needed: inside the class the plain name finds this member first, and
// the call would go round for ever.
int TfrmPLU::CountBarcodes(const QString& field) { return setup::tills::CountBarcodes(field); }

// ---------------------------------------------------------------- prices

void TfrmPLU::wirePrices() {
    TOvcCustomTable1* g = ggPLVs;
    // Keeps the rows in the order ShowPLU adds them, from level 1 upward.
    g->SupressSort = true;
    g->OnInitData = [](TOvcCustomTable1* grid) {
        setLabelsPLU(grid);
        grid->ZeroActiveRow();
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(
            TranslateText("Level"), components::wpString, 0, 100, {},
            [this](components::TGridData&, uint32_t level, uint8_t** field, void*, int) {
                QString name;
                // Levels 1 to 10 have names in the system settings. Higher ones, listed only with
                // a corporate link, get a made-up name such as "Price Level 11".
                if (level >= 1 && level <= 10)
                    name = tillstore::SystemSettings().priceLevelName(int(level));
                else
                    name = TranslateText("Price Level ") + QString::number(level);
                // One buffer serves every Level cell, so the pointer given out holds a level's
                // text only until the next call. Clearing it first keeps the tail of a longer name
                // from showing behind a shorter one.
                levelText_.fill('\0');
                platform::ByteView(levelText_).setText(0, 41, name.left(40));
                *field = reinterpret_cast<uint8_t*>(levelText_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 41);
        // Each row's item is the address of one four-byte price, hence offset 0. A change of price
        // redraws column 2, whose margin is worked out from it.
        const int price = grid->AddCellComponent(
            TranslateText("Price"), components::wpCurrCombobox, 0, 70, {}, {}, {}, {}, {}, true, {}, 17, false,
            [this](TOvcCustomTable1*, uint32_t, void*, uint32_t, uint32_t) { ggPLVs->Refresh_Col(2); });
        grid->AddOnToCellComponent(price, uint32_t(ProdStruct::PriceNotSet), TranslateText("Disabled"));
        grid->AddOnToCellComponent(price, 100000100u, TranslateText("Open"));
        grid->AddOnToCellComponent(price, uint32_t(-100000100), TranslateText("String"));
        // At least as wide as a margin's text ("-100.00"), so the cell shows
        // the figure its editor shows rather than a cut one.
        const int gmWidth = std::max(30, grid->fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + 12);
        grid->AddCellComponent(
            TranslateText("GM%"), components::wpDoublePerc, 0, gmWidth, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                // Kept in a member because the cell receives a pointer to the value, and a local
                // would be gone when the grid reads it. It starts at 0, which is what shows when
                // cost or price gives no margin.
                gmValue_ = 0;
                if (item) {
                    // The price as the cell holds it, committed or not.
                    int32_t p = platform::ByteView(static_cast<uint8_t*>(item), 4).i32(0);
                    // Finds the row by its item pointer, which differs for every level, to read
                    // what the cell holds now instead of the price last committed to the record.
                    for (const components::GridRow* r : ggPLVs->RowList)
                        if (r->Item == item && ggPLVs->ColCount() > 2) {
                            // An index of 0 or more means a list entry such as "Open" was picked,
                            // and its attached number is the price. Otherwise the cell's text is
                            // turned into hundredths.
                            const components::GridCell& cell = r->Cells[1];
                            const components::TGridData& col = *ggPLVs->ColumnList[1];
                            if (cell.index >= 0)
                                p = components::TCComboGetDataDef(col.Combo, uint32_t(cell.index));
                            else
                                p = components::TextToHundredths(platform::fromCp1252(cell.text), p);
                        }
                    bool ok = false;
                    const double cost = QLocale::c().toDouble(CostText().trimmed(), &ok) * 100.0;
                    // Cost and price are both in hundredths: cost 8.00 and price 12.00 give (1200
                    // - 800) / 800 * 100 = 50. A zero cost would divide by zero. The bounds shut
                    // out the numbers standing for "Open" and "String", which lie just beyond
                    // 100000000 either way and are not amounts.
                    if (ok && cost != 0 && p != 0 && p > -100000000 && p < 100000000)
                        gmValue_ = (double(p) - cost) / cost * 100.0;
                }
                *field = reinterpret_cast<uint8_t*>(&gmValue_);
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; });
    };
    // A price has no record of its own; it is part of the current PLU. The edit is therefore
    // passed to the PLU list's active row, which flags the PLU.
    g->OnFlagUpdate = [this](uint32_t, void*, int) {
        ggPLUList->FlagActiveUpdate(0, false);
        return true;
    };
    g->OnLoseFocus = [this](TOvcCustomTable1* grid) {
        // Committed first, so that the redrawn price cell shows the stored value. ActiveRow counts
        // from 1 with 0 for no row, while Refresh_Cell counts from 0.
        grid->CommitChanges();
        if (grid->ActiveRow() >= 1) grid->Refresh_Cell(uint32_t(grid->ActiveRow() - 1), 1);
    };
}

// Shows one PLU in everything that depends on the list's active row; null means no PLU and leaves
// the price grid empty. The blank record is local to this call, so no grid row may point into it,
// and rows are added only for a real record.
void TfrmPLU::ShowPLU(uint8_t* record) {
    tillstore::Record<ProdStruct> none;
    none.Construct();
    uint8_t* p = record ? record : none.data();
    // 1. the PLU's family rows
    if (record) holderOf(record, true);
    if (ggPLUFamily.built() && ggPLUFamily->RowList.size()) {
        ggPLUFamily->Refresh_Col(0);
        ggPLUFamily->Refresh_Col(1);
    }
    // 2, 3. the recipe
    ensureRecipeTable();
    LoadIngredients();
    LoadRecipe();
    // 4. the price levels, pointing straight into the record
    ggPLVs->ClearList();
    if (record) {
        const int levels = corporate_ ? 50 : 10;
        // Level n lies at byte 64 + 4 * (n - 1): level 1 at 64, level 10 at 100, level 50 at 260.
        // The level is the row's key, and edits in the grid go directly into the PLU's bytes.
        for (int n = 1; n <= levels; ++n) ggPLVs->AddTList(uint32_t(n), p + 64 + 4 * (n - 1));
    }
    ggPLVs->SetRows();
}

// ---------------------------------------------------------------- pages

void TfrmPLU::pageChanging(int from) {
    QWidget* left = pgeProducts->widget(from);
    if (left == tabFamily) {
        // No built() check is needed, since a page being left has been shown and so exists. The
        // commit comes first so that the reloaded families and the PLU's family rows include what
        // was just typed.
        ggFamily->CommitChanges();
        LoadFamilies();
        if (ggPLUFamily.built()) fillPLUFamilyRows();
    } else if (left == tabPLU) {
        if (ggPLUFamily.built()) ggPLUFamily->CommitChanges();
    }
}

// Brings the page now shown up to date with edits made on the others. Grids of other pages are
// committed before this page's lists are filled, and those on pages not yet built are passed over
// so that a tab change does not build them. The constructor also calls it once for the opening
// page.
void TfrmPLU::pageChanged(int to) {
    QWidget* page = pgeProducts->widget(to);
    if (page == tabPLU) {
        pgePLU->setCurrentWidget(tabPrices);
        if (ggIngredients.built()) ggIngredients->CommitChanges();
        RefreshPLUCategoryColumn();
        if (ggPLUFamily.built()) ggPLUFamily->CommitChanges();
        LoadFamilies();
        if (ggPLUFamily.built() && ggPLUFamily->RowList.empty()) fillPLUFamilyRows();
        LoadRecipe();
        // The margins are worked out from the cost text, so they are redrawn after the recipe has
        // been loaded again.
        if (currentPLU()) ggPLVs->Refresh_Col(2);
    } else if (page == tabCategory) {
        ggPLUList->CommitChanges();
        LoadGroupCombo();
        ShowCategory(currentCategory());
    } else if (page == tabLinking) {
        ggPLUList->CommitChanges();
        if (ggCatList.built()) ggCatList->CommitChanges();
        BuildLinkTrees();
    } else if (page == tabFamily) {
        if (ggCatList.built()) ggCatList->CommitChanges();
        refillFamilyFilter();
        // Rows already there are kept, with the user's place in them, and only the details are
        // shown again. An empty list is filled from the working families, leaving out records with
        // ID 0; the ingredients page below works the same way.
        if (!ggFamily->RowList.empty()) {
            showCurrentFamily();
        } else {
            ggFamily->ClearList();
            int32_t cursor;
            families_->First(cursor);
            while (uint8_t* f = families_->Next(cursor))
                if (tillstore::FamilyStruct(platform::ByteView(f, 40)).ID() != 0)
                    ggFamily->AddTList(tillstore::FamilyStruct(platform::ByteView(f, 40)).ID(), f);
            ggFamily->SetRows();
        }
    } else if (page == tabIngredients) {
        useLines_.clear();
        ensureRecipeTable();
        if (ggCatList.built()) ggCatList->CommitChanges();
        ggPLUList->CommitChanges();
        refillIngredientFilter();
        LoadIngredients();
        if (!ggIngredients->RowList.empty()) {
            LoadIngredientUse();
        } else {
            ggIngredients->ClearList();
            int32_t cursor;
            ingredients_->First(cursor);
            while (uint8_t* r = ingredients_->Next(cursor))
                if (IngredientStruct(platform::ByteView(r, IngredientStruct::Size)).ID() != 0)
                    ggIngredients->AddTList(IngredientStruct(platform::ByteView(r, IngredientStruct::Size)).ID(), r);
            ggIngredients->SetRows();
        }
    }
}

// ---------------------------------------------------------------- combo wizard

void TfrmPLU::btnUpgradeClick() {
    // Pending edits are committed before the wizard runs because it is given the working stores
    // themselves, not the grids, and would otherwise work from old values.
    if (!comboWizard() || !ws_.Stores()) return;
    ggPLUList->CommitChanges();
    if (ggCatList.built()) ggCatList->CommitChanges();
    if (!comboWizard()(this, *ws_.PLUs(), *ws_.Categories(), *ws_.Tills(), *ws_.Rules(), *ws_.Upsizes())) return;
    // The reload clears the changed flags; what was edited before or made by
    // the wizard keeps its flag, so OK writes it to the tables.
    auto changed = [](ListStruct& store, auto flag) {
        // Collects by the flag alone, whatever the record's number, so PLUs deleted earlier, with
        // number 0 and changed set, are kept as edits too.
        std::vector<uint8_t*> out;
        int32_t cursor;
        store.First(cursor);
        while (uint8_t* p = store.Next(cursor))
            if (flag(p)) out.push_back(p);
        return out;
    };
    // Both lists must be gathered before the first reload. They hold addresses, not numbers, so
    // this relies on the reload leaving the records where they are.
    const std::vector<uint8_t*> plus = changed(*ws_.PLUs(), [](uint8_t* p) { return prodPLU(p).changed() != 0; });
    const std::vector<uint8_t*> cats = changed(*ws_.Categories(), [](uint8_t* p) {
        return tillstore::CategoryStruct(platform::ByteView(p, tillstore::CategoryStruct::Size)).changed() != 0;
    });
    ggPLUList->ClearList();
    ggPLUList->LoadData();
    for (uint8_t* p : plus) prodPLU(p).setChanged(1);
    ggPLUList->SetRows();
    // A category list not made yet shows the wizard's categories when it is.
    if (ggCatList.built()) {
        ggCatList->ClearList();
        ggCatList->LoadData();
        for (uint8_t* p : cats)
            tillstore::CategoryStruct(platform::ByteView(p, tillstore::CategoryStruct::Size)).setChanged(1);
        ggCatList->SetRows();
    }
}

// ---------------------------------------------------------------- OK

void TfrmPLU::cmbOKClick() {
    // A failed save keeps the dialog and its working copies, so the user can press OK again or
    // cancel.
    if (Save()) accept();
}

bool TfrmPLU::Save() {
    if (!ws_.Stores() || !ws_.PLUs() || !ws_.Categories()) return false;
    // 1. every grid's edits into its records
    for (TOvcCustomTable1* g : {ggPLVs, ggPLUList, ggCatList.get(), ggGrpList.get(), ggPLUFamily.get(),
                                ggFamily.get(), ggIngredients.get()})
        if (g) g->CommitChanges();

    // Null when there is no local database. The recipe, link, ingredient and family writes are
    // then left out, while the rest of the commit still goes ahead.
    platform::LocalQuery* q = data_ ? &data_->qryGeneral : nullptr;
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    // The commit gets the lock of the update engine's PLU lists because its swap step drops those
    // lists while the stores behind them are exchanged.
    commit.setLock(&updates::PLUListLock());

    // 2. the recipe rows the dialog changed
    if (q && recipeTable_) commit.writeTables([this] { return saveRecipeRows(); });

    // 3 to 6. the groups, auto insert and auto sort (as they were, without
    // the group page), the PLUs and the categories
    const uint8_t ins = chkAutoIns.built() ? (chkAutoIns->isChecked() ? 1 : 0) : autoInsert_;
    const uint8_t sort = chkAutoSort.built() ? (chkAutoSort->isChecked() ? 1 : 0) : autoSort_;
    ws_.CommitEdits(commit, q, groupRows_, ins, sort);
    // 7 to 9. PLU-family links, ingredients, families
    auto changedFamilies = std::make_shared<std::vector<int>>();
    // The list of changed families is shared by three steps: the link and family writes add to it,
    // and the swap step reads it. The table writes must therefore stay ahead of the swap, and the
    // shared pointer keeps the list alive for all of them.
    if (q && linksLoaded_) commit.writeTables([this, changedFamilies] { return saveLinks(*changedFamilies); });
    if (q && ingredients_) commit.writeTables([this] { return saveIngredients(); });
    if (q && families_) commit.writeTables([this, changedFamilies] { return saveFamilies(*changedFamilies); });

    // 11. the update engine builds its PLU lists again from the new stores
    commit.whileSwapping([changedFamilies] {
        updates::DropAllPLUList();
        for (int f : *changedFamilies) updates::DropFamilyPLUList(f);
    });
    // 12 to 14. the copies become the live stores, their files rewritten
    // (the family and link writes flag the tills they concern as they run)
    ws_.MakeLive(commit, q && (linksLoaded_ || families_));

    if (!commit.Run()) {
        // The detailed reason goes to the activity list only; the user sees a general text.
        // Returning here also leaves holders_ untouched, so a second attempt starts with the same
        // edit state.
        services::PostActivityLine(QStringLiteral("Product Setup not saved: ") + commit.failure(), platform::Listed);
        const QString text = TranslateText(components::SaveFailedText);
        if (ShowSaveError) ShowSaveError(text);
        else QMessageBox::critical(this, windowTitle(), text);
        return false;
    }
    // 10. the family holders go with the edited records
    holders_.clear();
    return true;
}

} // namespace setup::tills
