// Ingredients (tblIngredients), recipes (tblRecipeItems) and PLU cost in the
// product dialog: the "Ingredients" page and the PLU page's "Recipe" tab.
//
// The recipe rows are read once into a cache that every edit changes; only
// OK writes the cache back, inside the dialog's one transaction, so Cancel
// leaves the table as it was.
#include "setup/tills/fPLU.h"

#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/stockrows.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::ProdStruct;

namespace {
// Keeps a PLU's cost equal to the sum of quantity times cost over its ingredients, whichever page
// changes them. ensureRecipeTable and LoadIngredients fill recipeRows_ and ingredients_, and both
// pages show lines built from these. saveRecipeLine carries a changed line back into recipeRows_,
// after which RecalcPLUCost works out the cost from the rows, so that order matters. The lists on
// screen hold bare pointers to lines owned by useLines_ and pluLines_, so a list is emptied before
// its lines are freed. saveRecipeRows and saveIngredients write the result to the database.
ProdStruct prodPLURecipe(uint8_t* p) { return ProdStruct(platform::ByteView(p, ProdStruct::Size)); }
IngredientStruct ing(uint8_t* p) { return IngredientStruct(platform::ByteView(p, IngredientStruct::Size)); }

QPushButton* smallButtonPLURecipe(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Rounds an amount to whole hundredths, halves upwards: 0.125 becomes 12.5, plus 0.5 is 13, so 13,
// while -0.125 gives -12.
int32_t hundredths(double v) { return int32_t(std::floor(v * 100.0 + 0.5)); }
} // namespace

// Writes through the view, so a const object still changes the record. The changed flag is set
// after the zero fill, which would otherwise wipe it, and it makes saveIngredients write the new
// record.
void IngredientStruct::Clear() const {
    v_.fill(0, Size, 0);
    setChanged(1);
    setUnitLabel(QStringLiteral("each"));
    setTransferUnits(1);
    setTransferLabel(QStringLiteral("box"));
}

void IngredientStruct::InitNew(const ListStruct& store) const {
    Clear();
    uint16_t id = 0;
    // Takes the lowest slot that can be reached but holds no record: with 1, 2 and 4 in use, the
    // new ID is 3. Slot 0 is passed over because ID 0 means none. A full list leaves the ID at 0,
    // which OnAdd treats as failure.
    for (uint32_t n = 1; n < store.Capacity(); ++n) {
        uint8_t* p = nullptr;
        if (store.GetRecordPointer(n, p) && !p) {
            id = uint16_t(n);
            break;
        }
    }
    setID(id);
    setName(QStringLiteral("Ingredient %1").arg(id));
}

void TfrmPLU::buildIngredientsPage() {
    auto* lay = new QHBoxLayout(tabIngredients);
    ggIngredients = new TOvcCustomTable1(tabIngredients);
    ggIngredients->setObjectName(QStringLiteral("ggIngredients"));
    lay->addWidget(ggIngredients, 3);
    auto* right = new QVBoxLayout;
    lay->addLayout(right, 2);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Category"), tabIngredients));
    cbxIngredientCat = new QComboBox(tabIngredients);
    cbxIngredientCat->setObjectName(QStringLiteral("cbxIngredientCat"));
    filter->addWidget(cbxIngredientCat, 1);
    right->addLayout(filter);
    lblInIngredients = new QLabel(tabIngredients);
    lblInIngredients->setObjectName(QStringLiteral("lblInIngredients"));
    lblNotInIngredients = new QLabel(tabIngredients);
    lblNotInIngredients->setObjectName(QStringLiteral("lblNotInIngredients"));
    auto pluName = [this](void* e) {
        auto* line = static_cast<RecipeItemsStruct*>(e);
        // Lines made by LoadIngredientUse carry no PLU name, so it is looked up in the PLU record
        // when the list asks for it.
        if (!line->PLUName.isEmpty()) return line->PLUName;
        uint8_t* p = pluRecord(uint32_t(line->PLUID));
        return p ? prodPLURecipe(p).description() : QString();
    };
    auto qty = [](void* e) { return double(static_cast<RecipeItemsStruct*>(e)->Quantity); };
    right->addWidget(lblInIngredients);
    ggSelRecipe = new PickList(tabIngredients, QStringLiteral("ggSelRecipe"), pluName, qty,
                               [this](void* e, double q) { SetUseQuantity(e, q); });
    ggSelRecipe->list()->setHeadings(TranslateText("PLU's"), TranslateText("Quantity"));
    right->addWidget(ggSelRecipe, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn5 = smallButtonPLURecipe(tabIngredients, "BitBtn5", "^");
    BitBtn7 = smallButtonPLURecipe(tabIngredients, "BitBtn7", "^^");
    BitBtn6 = smallButtonPLURecipe(tabIngredients, "BitBtn6", "v");
    BitBtn8 = smallButtonPLURecipe(tabIngredients, "BitBtn8", "vv");
    for (QPushButton* b : {BitBtn5.get(), BitBtn7.get(), BitBtn6.get(), BitBtn8.get()}) buttons->addWidget(b);
    right->addLayout(buttons);
    right->addWidget(lblNotInIngredients);
    ggUnSelRecipe = new PickList(tabIngredients, QStringLiteral("ggUnSelRecipe"), pluName);
    ggUnSelRecipe->list()->setHeadings(TranslateText("PLU's"), {});
    right->addWidget(ggUnSelRecipe, 1);
    // These two act on selected lines, so they stay hidden until selectedCountChanged reports a
    // selection. The buttons that move everything need none.
    BitBtn5->setVisible(false);
    BitBtn6->setVisible(false);

    connect(BitBtn5, &QPushButton::clicked, this, [this] { MoveIngredientUse(true, false); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { MoveIngredientUse(true, true); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { MoveIngredientUse(false, false); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { MoveIngredientUse(false, true); });
    connect(ggUnSelRecipe, &PickList::entryDoubleClicked, this, [this] { MoveIngredientUse(true, false); });
    connect(ggSelRecipe, &PickList::entryDoubleClicked, this, [this] { MoveIngredientUse(false, false); });
    connect(ggUnSelRecipe, &PickList::selectedCountChanged, this, [this](int n) { BitBtn5->setVisible(n > 0); });
    connect(ggSelRecipe, &PickList::selectedCountChanged, this, [this](int n) { BitBtn6->setVisible(n > 0); });
    connect(cbxIngredientCat, &QComboBox::currentIndexChanged, this, [this] { showIngredientUse(); });
}

// The PLU page's recipe: its lines, its buttons and the PLU's cost.
void TfrmPLU::wireRecipe() {
    BitBtn9->setVisible(false);
    BitBtn10->setVisible(false);
    connect(BitBtn10, &QPushButton::clicked, this, [this] { MoveRecipeLines(true, false); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { MoveRecipeLines(false, false); });
    connect(ggPUnSelRecipe, &PickList::entryDoubleClicked, this, [this] { MoveRecipeLines(true, false); });
    connect(ggPSelRecipe, &PickList::entryDoubleClicked, this, [this] { MoveRecipeLines(false, false); });
    connect(ggPUnSelRecipe, &PickList::selectedCountChanged, this, [this](int n) { BitBtn10->setVisible(n > 0); });
    connect(ggPSelRecipe, &PickList::selectedCountChanged, this, [this](int n) { BitBtn9->setVisible(n > 0); });
    // Typed by the operator only: showing a cost changes nothing.
    connect(edtCost, &QLineEdit::textEdited, this, [this](const QString& text) {
        uint8_t* p = currentPLU();
        // With a recipe the cost is computed and the field is read-only, so text must not replace
        // it.
        if (!p || edtCost->isReadOnly()) return;
        bool ok = false;
        // The text is read with a decimal point whatever the system's locale, matching what
        // ShowCost writes: 12.5 is stored as 1250. Text that is not a number yet leaves the stored
        // cost as it is.
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok) return;
        const int32_t cost = hundredths(v);
        if (prodPLURecipe(p).Cost() != cost) {
            prodPLURecipe(p).setCost(cost);
            prodPLURecipe(p).setChanged(1);
        }
    });
}

// ---------------------------------------------------------------- loading

void TfrmPLU::ensureRecipeTable() {
    if (recipeTableChecked_) return;
    // Set before the read, so the table is tried once and a failure is not repeated on later
    // calls.
    recipeTableChecked_ = true;
    recipeRows_.clear();
    if (!data_) return;
    // A database without the table fails the select, which leaves the
    // dialog without recipes, as it leaves one whose read fails: no lookup
    // of the table beforehand (a scan of the whole schema).
    try {
        components::ForEachBoundRow(data_->qryGeneral,
                                    {QStringLiteral("select ID, PLUID, IngredientID, Quantity from tblRecipeItems")},
                                    {}, [this](platform::LocalQuery& r) {
                                        RecipeRow row;
                                        row.ID = r.field(0).toInt();
                                        row.PLUID = r.field(1).toInt();
                                        row.IngredientID = r.field(2).toInt();
                                        row.Quantity = r.field(3).toDouble();
                                        recipeRows_.push_back(row);
                                    });
        // Reached only when the whole read succeeded. recipeTable_ guards the methods that edit
        // recipes or compute costs, so after a failed read the empty cache cannot turn costs into
        // 0.
        recipeTable_ = true;
    } catch (const platform::LocalTableError&) {
        recipeRows_.clear();
        recipeTable_ = false;
    }
}

void TfrmPLU::LoadIngredients() {
    if (ingredients_) return;
    // The list is made before the read, so later calls return at once even if the read fails, and
    // callers find at worst an empty list.
    ingredients_ = tillstore::MakeMemoryOnlyList(IngredientStruct::Code);
    if (!data_) return;
    try {
        components::ForEachBoundRow(
            data_->qryGeneral, {QStringLiteral("select *"), QStringLiteral("from tblIngredients")}, {},
            [this](platform::LocalQuery& r) {
                const int id = r.field(QStringLiteral("ID")).toInt();
                // The ID is also the slot in the list, so 0 and IDs the list has no slot for are
                // left out.
                if (id <= 0 || id >= ingredients_->Capacity()) return;
                tillstore::Record<IngredientStruct> g;
                g.setID(uint16_t(id));
                g.setName(r.field(QStringLiteral("Name")).toString().left(50));
                g.setUnitLabel(r.field(QStringLiteral("UnitLabel")).toString().left(50));
                g.setTransferLabel(r.field(QStringLiteral("TransferLabel")).toString().left(50));
                g.setCost(r.field(QStringLiteral("Cost")).toDouble());
                g.setTransferUnits(r.field(QStringLiteral("TransferUnits")).toInt());
                ingredients_->PutRecord(uint32_t(id), g.data(), 0, IngredientStruct::Size);
            });
    } catch (const platform::LocalTableError&) {
        // Without the table there are no ingredients; nothing is said.
    }
}

// ---------------------------------------------------------------- ingredient grid

void TfrmPLU::wireIngredients() {
    TOvcCustomTable1* g = ggIngredients;
    g->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 4, 85, {}, {}, {}, {}, {}, true, {},
                               17);
        grid->AddCellComponent(TranslateText("Cost"), components::wpDoubleExCurrency, 56, 60, {}, {},
                               [this](TOvcCustomTable1*, uint32_t, const components::GridCell& cell, void* item) {
                                   setIngredientCost(static_cast<uint8_t*>(item), cell.d);
                               });
        grid->AddCellComponent(TranslateText("Units Label"), components::wpString, 64, 60, {}, {}, {}, {}, {}, true, {},
                               17);
        grid->AddCellComponent(TranslateText("Transfer Units (Base units)"), components::wpDWORD, 116, 70, {}, {}, {},
                               {}, {}, true, {}, 17, false, {}, components::otaCenterLeft, 0, INT32_MAX);
        grid->AddCellComponent(TranslateText("Transfer Label"), components::wpString, 120, 80, {}, {}, {}, {}, {}, true,
                               {}, 17);
    };
    // The record is built in a local buffer and put into the slot of its ID. The grid is then
    // given the store's own record from FindRecord, as the local one ends with this call. An id of
    // 0 with a null item reports that nothing was added.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        LoadIngredients();
        tillstore::Record<IngredientStruct> r;
        r.InitNew(*ingredients_);
        if (r.ID() == 0 || !ingredients_->PutRecord(r.ID(), r.data(), 0, IngredientStruct::Size)) return;
        id = r.ID();
        item = ingredients_->FindRecord(id);
    };
    g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) { deleteIngredient(static_cast<uint8_t*>(item)); };
    g->OnFlagUpdate = [](uint32_t, void* item, int) {
        // The mark is what makes saveIngredients write the record; unmarked ones are skipped.
        if (item) ing(static_cast<uint8_t*>(item)).setChanged(1);
        return true;
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
        shownIngredient_ = static_cast<uint8_t*>(item);
        LoadIngredientUse();
    };
}

// A new cost reaches the PLUs that use the ingredient at once. The calculation need not be forced,
// since each PLU collected here has at least this ingredient's row.
void TfrmPLU::setIngredientCost(uint8_t* record, double cost) {
    if (!record) return;
    if (ing(record).Cost() == cost) return;
    ing(record).setCost(cost);
    if (!recipeTable_) return;
    const int id = ing(record).ID();
    std::vector<int32_t> plus;
    for (const RecipeRow& r : recipeRows_)
        if (r.present && r.IngredientID == id) plus.push_back(r.PLUID);
    for (int32_t plu : plus) RecalcPLUCost(uint16_t(plu), false);
}

// The record stays in the list with its deleted flag, so saveIngredients can still write the
// deletion. Its recipe rows are only marked as not present, which has saveRecipeRows delete them
// from the table.
void TfrmPLU::deleteIngredient(uint8_t* record) {
    if (!record) return;
    ing(record).setDeleted(1);
    ing(record).setChanged(1);
    if (!recipeTable_) return;
    std::vector<int32_t> plus;
    for (RecipeRow& r : recipeRows_)
        if (r.present && r.IngredientID == ing(record).ID()) {
            plus.push_back(r.PLUID);
            r.present = false;
        }
    // Recomputed from what is left, so a PLU whose last line went costs 0.
    for (int32_t plu : plus) RecalcPLUCost(uint16_t(plu), true);
    if (record == shownIngredient_) shownIngredient_ = nullptr;
}

void TfrmPLU::refillIngredientFilter() {
    const tillstore::TAttachedData* was = tillstore::AttachedDataOf(cbxIngredientCat, cbxIngredientCat->currentIndex());
    // The chosen category is remembered by its ID, copied out because the attached object is
    // deleted below.
    const int32_t keep = was ? was->ID : 0;
    // Without the block, clearing and refilling the box would raise currentIndexChanged and
    // rebuild the lists from a half-filled filter.
    const QSignalBlocker block(cbxIngredientCat);
    // Clearing the box does not free the attached objects, so they are deleted while its items
    // still lead to them.
    for (int i = 0; i < cbxIngredientCat->count(); ++i) delete tillstore::AttachedDataOf(cbxIngredientCat, i);
    cbxIngredientCat->clear();
    int32_t cursor;
    ws_.Categories()->First(cursor);
    while (uint8_t* p = ws_.Categories()->Next(cursor)) {
        const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
        if (c.number() != 0)
            tillstore::AddComboBoxItem(cbxIngredientCat,
                                       c.name() + QStringLiteral(" {") + QString::number(c.number()) + QLatin1Char('}'),
                                       c.number());
    }
    tillstore::AddComboBoxItem(cbxIngredientCat, QStringLiteral(" ") + TranslateText(" <None>"), 0);
    cbxIngredientCat->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxIngredientCat, keep));
}

// ---------------------------------------------------------------- ingredient use

void TfrmPLU::LoadIngredientUse() {
    // The lists are emptied first, as they point into useLines_.
    ggSelRecipe->list()->clear();
    ggUnSelRecipe->list()->clear();
    useLines_.clear();
    uint8_t* record = shownIngredient_;
    if (!record || ing(record).ID() == 0 || !ws_.PLUs()) return;
    const IngredientStruct g = ing(record);
    const QString name = QLatin1Char('"') + g.Name() + QLatin1Char('"');
    components::SetCaptionAsShown(lblNotInIngredients, name + TranslateText(" is not an ingredient of"));
    components::SetCaptionAsShown(lblInIngredients, name + TranslateText(" is an ingredient of"));
    int32_t cursor;
    ws_.PLUs()->First(cursor);
    // Makes one line per PLU, whether it uses the ingredient or not, and then lays the
    // ingredient's rows over them. Lines that no row touches become the candidates for the lower
    // list.
    while (uint8_t* p = ws_.PLUs()->Next(cursor)) {
        const ProdStruct r = prodPLURecipe(p);
        if (r.number() == 0) continue;
        auto line = std::make_unique<RecipeItemsStruct>();
        line->PLUID = r.number();
        line->IngredientID = g.ID();
        line->CategoryID = r.CategoryID();
        line->Cost = g.Cost();
        line->IngredientName = g.Name();
        useLines_.push_back(std::move(line));
    }
    // The store walk gives the lines in PLU order already; the search below
    // relies on it.
    for (RecipeRow& row : recipeRows_) {
        if (!row.present || row.IngredientID != g.ID()) continue;
        auto it = std::lower_bound(useLines_.begin(), useLines_.end(), row.PLUID,
                                   [](const std::unique_ptr<RecipeItemsStruct>& l, int32_t plu) { return l->PLUID < plu; });
        // The search gives the first PLU not below the wanted one. With PLUs 10, 20 and 30, a row
        // for 20 finds its line, while a row for 25 lands on 30, differs and is dropped, so that
        // saving deletes it from the table.
        if (it == useLines_.end() || (*it)->PLUID != row.PLUID) {
            row.present = false;   // its PLU is gone
            continue;
        }
        (*it)->ID = row.ID;
        (*it)->Quantity = float(row.Quantity);
        (*it)->InRecipe = 1;
    }
    showIngredientUse();
}

// The category filter thins out only the PLUs that do not use the ingredient; those that do are
// listed whatever their category. A new filter just hands out the existing lines again, without
// reading the stores.
void TfrmPLU::showIngredientUse() {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxIngredientCat, cbxIngredientCat->currentIndex());
    const int32_t filter = d ? d->ID : 0;
    std::vector<void*> in, out;
    for (auto& l : useLines_) {
        if (l->InRecipe) in.push_back(l.get());
        else if (filter == 0 || filter == l->CategoryID) out.push_back(l.get());
    }
    ggSelRecipe->list()->setEntries(std::move(in));
    ggUnSelRecipe->list()->setEntries(std::move(out));
}

// Finds the present row for this PLU and ingredient and updates or drops it. Dropped rows are
// passed over, so adding a removed pair again appends a new row, while the old one keeps its mark
// for deletion. Taking out a pair that has no row changes nothing.
void TfrmPLU::saveRecipeLine(const RecipeItemsStruct& line) {
    for (RecipeRow& row : recipeRows_) {
        if (!row.present || row.PLUID != line.PLUID || row.IngredientID != line.IngredientID) continue;
        if (line.InRecipe) {
            row.Quantity = line.Quantity;
            row.changed = true;
        } else {
            row.present = false;
        }
        return;
    }
    if (!line.InRecipe) return;
    RecipeRow row;
    row.PLUID = line.PLUID;
    row.IngredientID = line.IngredientID;
    row.Quantity = line.Quantity;
    row.changed = true;
    recipeRows_.push_back(row);
}

// Moves lines between the two lists and carries each move into the cache and the PLU's cost.
// Moving all takes what the list shows, so with a category filter only that category's PLUs are
// added.
void TfrmPLU::MoveIngredientUse(bool intoRecipe, bool all) {
    if (!recipeTable_) return;
    PickList* from = intoRecipe ? ggUnSelRecipe : ggSelRecipe;
    PickList* to = intoRecipe ? ggSelRecipe : ggUnSelRecipe;
    const std::vector<void*> moving = all ? from->list()->entries() : from->selectedEntries();
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxIngredientCat, cbxIngredientCat->currentIndex());
    const int32_t filter = d ? d->ID : 0;
    for (void* e : moving) {
        auto* line = static_cast<RecipeItemsStruct*>(e);
        line->InRecipe = intoRecipe ? 1 : 0;
        // A PLU of another category than the filter's is not shown in the lower list after it is
        // taken out, yet its row is still dropped and its cost worked out.
        if (intoRecipe || filter == 0 || filter == line->CategoryID) to->list()->append(e);
        saveRecipeLine(*line);
        // Taking out the last line leaves no rows, so the calculation must be forced to bring the
        // cost to 0. When adding, the row just saved is enough.
        RecalcPLUCost(uint16_t(line->PLUID), !intoRecipe);
    }
    from->list()->removeEntries(moving);
}

void TfrmPLU::SetUseQuantity(void* e, double quantity) {
    auto* line = static_cast<RecipeItemsStruct*>(e);
    line->Quantity = float(quantity);
    saveRecipeLine(*line);
    RecalcPLUCost(uint16_t(line->PLUID), false);
}

// ---------------------------------------------------------------- the PLU's recipe

void TfrmPLU::LoadRecipe() {
    // (The lists of a recipe tab not built yet are filled when it is.)
    const bool lists = ggPSelRecipe.built();
    if (lists) {
        ggPSelRecipe->list()->clear();
        ggPUnSelRecipe->list()->clear();
    }
    pluLines_.clear();
    uint8_t* p = currentPLU();
    if (!p || prodPLURecipe(p).number() == 0 || !ingredients_ || !recipeTable_) {
        ShowCost();
        return;
    }
    const ProdStruct r = prodPLURecipe(p);
    int32_t cursor;
    ingredients_->First(cursor);
    while (uint8_t* gp = ingredients_->Next(cursor)) {
        const IngredientStruct g = ing(gp);
        // A deleted ingredient gets no line, so a row still naming it is dropped further down.
        if (g.ID() == 0 || g.deleted()) continue;
        auto line = std::make_unique<RecipeItemsStruct>();
        line->PLUID = r.number();
        line->IngredientID = g.ID();
        line->CategoryID = r.CategoryID();
        line->Cost = g.Cost();
        line->IngredientName = g.Name();
        line->PLUName = r.description();
        pluLines_.push_back(std::move(line));
    }
    for (RecipeRow& row : recipeRows_) {
        if (!row.present || row.PLUID != r.number()) continue;
        // The search needs the lines in rising ID order. That holds because each ingredient sits
        // in the slot of its ID and the list is walked from its start.
        auto it = std::lower_bound(pluLines_.begin(), pluLines_.end(), row.IngredientID,
                                   [](const std::unique_ptr<RecipeItemsStruct>& l, int32_t id) { return l->IngredientID < id; });
        if (it == pluLines_.end() || (*it)->IngredientID != row.IngredientID) {
            row.present = false;   // its ingredient is gone
            continue;
        }
        (*it)->ID = row.ID;
        (*it)->Quantity = float(row.Quantity);
        (*it)->InRecipe = 1;
    }
    // The lines are made even when the lists are not built, since sumSelectedRecipe and ShowCost
    // then read them directly.
    if (lists) {
        std::vector<void*> in, out;
        for (auto& l : pluLines_) (l->InRecipe ? in : out).push_back(l.get());
        ggPSelRecipe->list()->setEntries(std::move(in));
        ggPUnSelRecipe->list()->setEntries(std::move(out));
    }
    // Showing a PLU can therefore change it: if today's ingredient costs no longer give the stored
    // cost, the new one is written and the PLU marked changed. A PLU without rows keeps its cost,
    // as force is false.
    RecalcPLUCost(r.number(), false);
    ShowCost();
}

double TfrmPLU::sumSelectedRecipe() const {
    double sum = 0;
    if (ggPSelRecipe.built()) {
        for (void* e : ggPSelRecipe->list()->entries()) {
            auto* l = static_cast<RecipeItemsStruct*>(e);
            sum += double(l->Quantity) * l->Cost;
        }
    } else {
        // The recipe's lines in the order its list would hold them.
        for (const auto& l : pluLines_)
            if (l->InRecipe) sum += double(l->Quantity) * l->Cost;
    }
    return sum;
}

// The lines belong to the current PLU, so one calculation after the loop covers them all. It is
// forced when lines leave, so an emptied recipe costs 0.
void TfrmPLU::MoveRecipeLines(bool intoRecipe, bool all) {
    uint8_t* p = currentPLU();
    if (!p || !recipeTable_) return;
    PickList* from = intoRecipe ? ggPUnSelRecipe : ggPSelRecipe;
    PickList* to = intoRecipe ? ggPSelRecipe : ggPUnSelRecipe;
    const std::vector<void*> moving = all ? from->list()->entries() : from->selectedEntries();
    for (void* e : moving) {
        auto* line = static_cast<RecipeItemsStruct*>(e);
        line->InRecipe = intoRecipe ? 1 : 0;
        to->list()->append(e);
        saveRecipeLine(*line);
    }
    from->list()->removeEntries(moving);
    RecalcPLUCost(prodPLURecipe(p).number(), !intoRecipe);
    ShowCost();
}

void TfrmPLU::SetRecipeQuantity(void* e, double quantity) {
    auto* line = static_cast<RecipeItemsStruct*>(e);
    line->Quantity = float(quantity);
    // This has to come before the calculation, which reads the cached row and not the line.
    saveRecipeLine(*line);
    RecalcPLUCost(uint16_t(line->PLUID), false);
    ShowCost();
}

// Works for any PLU, since it reads the cached rows and not the lists. With 0.25 at 4.00 and 2 at
// 0.50 the total is 1.00 + 1.00 = 2.00. A row whose ingredient is missing or deleted adds nothing
// but still sets hasRows. ingredients_ must be loaded, which RecalcPLUCost sees to.
double TfrmPLU::recipeTotal(uint16_t plu, bool& hasRows) const {
    double total = 0;
    hasRows = false;
    for (const RecipeRow& row : recipeRows_) {
        if (!row.present || row.PLUID != plu) continue;
        hasRows = true;
        uint8_t* g = row.IngredientID > 0 && row.IngredientID < ingredients_->Capacity()
                         ? ingredients_->FindRecord(uint32_t(row.IngredientID))
                         : nullptr;
        if (g && ing(g).ID() != 0 && !ing(g).deleted()) total += row.Quantity * ing(g).Cost();
    }
    return total;
}

// hasRows tells a PLU with a recipe from one whose cost was typed in: the typed cost is left alone
// unless force is set. A total of 2.00 is stored as 200, and the changed flag is set only if that
// differs from the cost before.
void TfrmPLU::RecalcPLUCost(uint16_t plu, bool force) {
    LoadIngredients();
    uint8_t* p = pluRecord(plu);
    if (!ingredients_ || !recipeTable_ || !p) return;
    bool hasRows = false;
    const double total = recipeTotal(plu, hasRows);
    if (force || hasRows) {
        const int32_t cost = hundredths(total);
        if (prodPLURecipe(p).Cost() != cost) {
            prodPLURecipe(p).setCost(cost);
            prodPLURecipe(p).setChanged(1);
        }
    }
    if (p == currentPLU()) ShowCost();
}

void TfrmPLU::ShowCost() {
    uint8_t* p = currentPLU();
    if (p) {
        // With at least one recipe line the cost is the sum of the lines and read-only. Otherwise
        // it is the stored hundredths, 1234 shown as 12.34, and can be typed.
        const bool inRecipe = ggPSelRecipe.built()
                                  ? !ggPSelRecipe->list()->entries().empty()
                                  : std::any_of(pluLines_.begin(), pluLines_.end(),
                                                [](const std::unique_ptr<RecipeItemsStruct>& l) { return l->InRecipe; });
        costReadOnly_ = inRecipe;
        costText_ = QString::number(inRecipe ? sumSelectedRecipe() : prodPLURecipe(p).Cost() / 100.0, 'f', 2);
    }
    // Text and flag are worked out before this point, so CostText can answer while the field does
    // not exist yet.
    if (!edtCost.built()) return;
    if (panel27Height_ < 0) panel27Height_ = Panel27->height();
    if (!p) return;
    const QSignalBlocker block(edtCost.get());
    edtCost->setReadOnly(costReadOnly_);
    lblRecipeItems->setVisible(costReadOnly_);
    ggPSelRecipe->setVisible(costReadOnly_);
    edtCost->setText(costText_);
}

QString TfrmPLU::CostText() const { return edtCost.built() ? edtCost->text() : costText_; }

// ---------------------------------------------------------------- saving

bool TfrmPLU::saveRecipeRows() {
    platform::LocalQuery& q = data_->qryGeneral;
    // ID and flags choose the statement: a dropped row with an ID is deleted, a present one
    // without an ID inserted, a changed one with an ID updated, and an untouched one skipped. The
    // cache is not updated afterwards, so one load of the rows serves one call.
    for (RecipeRow& row : recipeRows_) {
        const QVariantMap v{{QStringLiteral("id"), row.ID},
                            {QStringLiteral("plu"), row.PLUID},
                            {QStringLiteral("ing"), row.IngredientID},
                            {QStringLiteral("qty"), row.Quantity}};
        if (!row.present) {
            // A dropped row with ID 0 never reached the table, so there is nothing to delete.
            if (row.ID != 0) components::ExecBound(q, {QStringLiteral("delete from tblRecipeItems where ID = :id")}, v);
        } else if (row.ID == 0) {
            components::ExecBound(q,
                                  {QStringLiteral("insert into tblRecipeItems (PLUID, IngredientID, Quantity)"),
                                   QStringLiteral("values (:plu, :ing, :qty)")},
                                  v);
        } else if (row.changed) {
            components::ExecBound(q,
                                  {QStringLiteral("update tblRecipeItems set PLUID = :plu, IngredientID = :ing,"),
                                   QStringLiteral("Quantity = :qty where ID = :id")},
                                  v);
        }
    }
    return true;
}

// Writes only the records marked changed and returns false at the first that cannot be saved; rows
// already written are not undone here. A deleted ingredient is passed on with its Deleted value
// and not skipped. Both ingredients_ and data_ must be set.
bool TfrmPLU::saveIngredients() {
    platform::LocalQuery& q = data_->qryGeneral;
    int32_t cursor;
    ingredients_->First(cursor);
    while (uint8_t* p = ingredients_->Next(cursor)) {
        const IngredientStruct g = ing(p);
        if (!g.changed()) continue;
        // Not the IngredientStruct of this namespace, which is a view on record bytes: the fields
        // are copied from one into the other.
        localdb::IngredientStruct row;
        // After Next, cursor is the number of the record it returned, and an ingredient's slot
        // number is its ID.
        row.ID = uint16_t(cursor);
        row.Name = g.Name();
        row.Cost = g.Cost();
        row.UnitLabel = g.UnitLabel();
        row.TransferUnits = g.TransferUnits();
        row.TransferLabel = g.TransferLabel();
        row.Deleted = g.deleted();
        if (!localdb::SaveIngredientToDB(q, row, cursor)) return false;
    }
    return true;
}

} // namespace setup::tills
