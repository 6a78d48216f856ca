// The "&Category" page (categories, their group, links, rule, flags and
// modifiers) and the "&Group" page of the product dialog.
#include "setup/tills/fPLU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "platform/translate.h"
#include "setup/tills/choicemodel.h"
#include "setup/tills/fTills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::CategoryStruct;
using tillstore::ProdStruct;
using tillstore::TillStruct;

namespace {

// A view over the record's bytes, not a copy, so a setter called on this temporary writes straight
// into the record. It covers the fixed part only; the modifiers follow behind it.
CategoryStruct cat(uint8_t* p) { return CategoryStruct(platform::ByteView(p, CategoryStruct::Size)); }

// Link ids share one number range: 0 is no link, 1 to 19999 is a PLU's own number, and a category
// is its number plus this base. PLU 7 is held as 7, category 7 as 20007.
constexpr uint16_t kLinkBase = 20000;
constexpr int kMaxModifiers = 50;

// The picture of the default modifier's row.
const uint8_t defaultPicture = 1;

// Frees the data objects of a combo box's items, then empties it.
void clearCombo(QComboBox* box) {
    // The items refer to their data objects by pointer, so clearing the box alone would leak them.
    // Only for boxes filled through AddComboBoxItem; the two link boxes use a ChoiceModel instead.
    for (int i = 0; i < box->count(); ++i) delete tillstore::AttachedDataOf(box, i);
    box->clear();
}

// Reads the id of the chosen entry from either kind of box: the link boxes ask their model, the
// others the data object attached to the item. An item without data counts as 0, the same id as "
// <None>".
int32_t selectedIdPLUCategory(QComboBox* box) {
    if (auto* m = qobject_cast<ChoiceModel*>(box->model())) return m->idAt(box->currentIndex());
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// Selects with signals blocked, so that showing a record does not run comboChanged and mark the
// record as edited.
void selectId(QComboBox* box, int32_t id) {
    const QSignalBlocker block(box);
    if (auto* m = qobject_cast<ChoiceModel*>(box->model())) box->setCurrentIndex(m->indexOfId(id));
    else box->setCurrentIndex(tillstore::ComboBoxIndexOfID(box, id));
}

QComboBox* newCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Long lists are measured by a fixed width, not by reading every text.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    // With uniform sizes the drop-down view need not measure each row, which matters for lists
    // that offer every PLU.
    if (auto* v = qobject_cast<QListView*>(box->view())) v->setUniformItemSizes(true);
    return box;
}

QCheckBox* newCheck(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

void TfrmPLU::buildCategoryPage() {
    auto* lay = new QHBoxLayout(tabCategory);
    ggCatList = new TOvcCustomTable1(tabCategory);
    ggCatList->setObjectName(QStringLiteral("ggCatList"));
    lay->addWidget(ggCatList, 2);
    auto* right = new QVBoxLayout;
    lay->addLayout(right, 3);
    auto* form = new QGridLayout;
    right->addLayout(form);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), tabCategory);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    cbxGroup = newCombo(tabCategory, "cbxGroup");
    cbxLink1 = newCombo(tabCategory, "cbxLink1");
    cbxLink2 = newCombo(tabCategory, "cbxLink2");
    cbxRules = newCombo(tabCategory, "cbxRules");
    // The link boxes get their own model because they list whole stores; it is owned by its box.
    // selectedIdPLUCategory and selectId recognise these boxes by that model type.
    cbxLink1->setModel(new ChoiceModel(cbxLink1));
    cbxLink2->setModel(new ChoiceModel(cbxLink2));
    lblLink1 = label("lblLink1", "Link");
    lblLink2 = label("lblLink2", "Link");
    QLabel* lblGroup = label("lblGroup", "Gr&oup");
    QLabel* lblRules = label("lblRules", "&Rule");
    lblGroup->setBuddy(cbxGroup);
    lblLink1->setBuddy(cbxLink1);
    lblLink2->setBuddy(cbxLink2);
    lblRules->setBuddy(cbxRules);
    form->addWidget(lblGroup, 0, 0);
    form->addWidget(cbxGroup, 0, 1);
    form->addWidget(lblLink1, 1, 0);
    form->addWidget(cbxLink1, 1, 1);
    form->addWidget(lblLink2, 2, 0);
    form->addWidget(cbxLink2, 2, 1);
    form->addWidget(lblRules, 3, 0);
    form->addWidget(cbxRules, 3, 1);
    chkFractional = newCheck(tabCategory, "chkFractional", "&Fractional");
    chkInstruction = newCheck(tabCategory, "chkInstruction", "&Instruction");
    chkAutoAdd = newCheck(tabCategory, "chkAutoAdd", "A&uto add");
    chkNonSale = newCheck(tabCategory, "chkNonSale", "&Non sale");
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {chkFractional.get(), chkInstruction.get(), chkAutoAdd.get(), chkNonSale.get()})
        checks->addWidget(c);
    right->addLayout(checks);
    ggModList = new TOvcCustomTable1(tabCategory);
    ggModList->setObjectName(QStringLiteral("ggModList"));
    right->addWidget(ggModList, 1);

    // The check boxes store what they show however it was changed (a click,
    // a key, an accessibility action); showing a category sets them with
    // their signals blocked, marking nothing.
    connect(chkFractional, &QCheckBox::toggled, this, [this](bool on) { flagCategoryControl(chkFractional, 20, 0, on); });
    // The first number is the byte offset of the flag in the category record, the second the value
    // handed to the grid's FlagActiveUpdate. Both must stay in step with the record layout and
    // with what CategoryEdited expects.
    connect(chkAutoAdd, &QCheckBox::toggled, this, [this](bool on) { flagCategoryControl(chkAutoAdd, 22, 0, on); });
    connect(chkInstruction, &QCheckBox::toggled, this,
            [this](bool on) { flagCategoryControl(chkInstruction, 21, 2, on); });
    connect(chkNonSale, &QCheckBox::toggled, this, [this](bool on) { flagCategoryControl(chkNonSale, 26, 2, on); });
    connect(cbxGroup, &QComboBox::currentIndexChanged, this, [this] { comboChanged(cbxGroup, 32, 2, false); });
    // Only the first link passes true: its choice decides what the second link may offer and
    // whether it can be used at all.
    connect(cbxLink1, &QComboBox::currentIndexChanged, this, [this] { comboChanged(cbxLink1, 28, 2, true); });
    connect(cbxLink2, &QComboBox::currentIndexChanged, this, [this] { comboChanged(cbxLink2, 30, 2, false); });
    connect(cbxRules, &QComboBox::currentIndexChanged, this, [this] { comboChanged(cbxRules, 40, 2, false); });
}

void TfrmPLU::buildGroupPage() {
    auto* lay = new QVBoxLayout(tabGroup);
    ggGrpList = new TOvcCustomTable1(tabGroup);
    ggGrpList->setObjectName(QStringLiteral("ggGrpList"));
    lay->addWidget(ggGrpList, 1);
    chkAutoIns = newCheck(tabGroup, "chkAutoIns", "&Auto insert");
    chkAutoSort = newCheck(tabGroup, "chkAutoSort", "Auto &sort");
    lay->addWidget(chkAutoIns);
    lay->addWidget(chkAutoSort);
}

// The grid's rows carry pointers to the records in the category copy, so writing through this
// pointer edits the copy directly. The handlers here test it for null before they write.
uint8_t* TfrmPLU::currentCategory() const { return static_cast<uint8_t*>(ggCatList->GetCurrentItem()); }

// ---------------------------------------------------------------- category list

void TfrmPLU::wireCategoryList() {
    TOvcCustomTable1* g = ggCatList;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        modifiers_.clear();
        clearCombo(cbxRules);
        tillstore::AddComboBoxItem(cbxRules, TranslateText(" <None>"), 0);
        // A fixed choice stored as rule number 20. It and " <None>" are offered even when there
        // are no stores to read rules from.
        tillstore::AddComboBoxItem(cbxRules, TranslateText("Alcohol"), 20);
        if (ws_.Stores()) {
            const ListStruct& rules = ws_.Stores()->store(tillstore::StoreKind::Rule);
            int32_t cursor;
            rules.First(cursor);
            while (uint8_t* p = rules.Next(cursor)) {
                const tillstore::RuleStruct r(platform::ByteView(p, tillstore::RuleStruct::Size));
                // Records without a number and rules of type 1 are not offered.
                if (r.number() != 0 && r.ruleType() != 1) tillstore::AddComboBoxItem(cbxRules, r.name(), r.number());
            }
        }
        selectId(cbxRules, 0);
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                               [this](uint32_t oldKey, uint32_t newKey, int&) -> int {
                                   // Renumbering a category. Every check that can refuse comes
                                   // before the first lasting change and answers 0; 0 itself and
                                   // numbers at or above the store's capacity are refused.
                                   if (!ws_.Categories() || newKey == 0 || newKey >= ws_.Categories()->Capacity()) return 0;
                                   // A number is taken only if its record still carries a number.
                                   // The slot of a deleted category, whose number was set to 0,
                                   // may be used again.
                                   if (uint8_t* at = ws_.Categories()->FindRecord(newKey); at && cat(at).number() != 0) return 0;
                                   if (!ws_.Categories()->FindRecord(oldKey) || !ws_.Categories()->SwapRecords(oldKey, newKey)) return 0;
                                   // After the swap the old slot gets a fresh record with its
                                   // changed mark set, so the number given up also counts as an
                                   // edit. Renumbering 4 to 9 leaves the category in slot 9 and
                                   // this marked record in slot 4.
                                   tillstore::Record<CategoryStruct> empty;
                                   empty.setChanged(1);
                                   if (ws_.Categories()->FindRecord(oldKey)) {
                                       const uint16_t k = uint16_t(oldKey);
                                       // DeleteRecord takes the key as two bytes, low byte first:
                                       // 300 becomes 44, 1.
                                       uint8_t kb[2] = {uint8_t(k), uint8_t(k >> 8)};
                                       ws_.Categories()->DeleteRecord(kb);
                                   }
                                   ws_.Categories()->PutRecord(oldKey, empty.data(), 0, CategoryStruct::Size);
                                   return 1;
                               });
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 3, 120, {}, {}, {}, {}, {}, true, {},
                               17);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        if (!ws_.Categories()) return;
        int32_t cursor;
        ws_.Categories()->First(cursor);
        // The rows point into the category copy itself. Whatever replaces a record must therefore
        // give the grid the new address, as categoryLeaving does.
        while (uint8_t* p = ws_.Categories()->Next(cursor))
            if (cat(p).number() != 0) grid->AddTList(cat(p).number(), p);
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        // The id of 0 and the null item stand until the record is in the store, so each early
        // return below reports that nothing was added.
        id = 0;
        item = nullptr;
        // An edit still open in the modifier grid belongs to the category on show, so it is
        // committed before the new one takes its place.
        ggModList->CommitChanges();
        if (!ws_.Categories()) return;
        tillstore::Record<CategoryStruct> r;
        r.Construct();
        r.InitNew(*ws_.Categories());
        if (r.number() == 0 || r.number() >= ws_.Categories()->Capacity()) return;
        // The proposed number is checked once more against the store, so that a category in use is
        // not overwritten.
        if (uint8_t* at = ws_.Categories()->FindRecord(r.number()); at && cat(at).number() != 0) return;
        if (!ws_.Categories()->PutRecord(r.number(), r.data(), 0, CategoryStruct::Size)) return;
        id = r.number();
        // The row must point at the store's record, not at the local one, which ends with this
        // function.
        item = ws_.Categories()->FindRecord(id);
    };
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        // Deleting only clears the number and marks the record changed. The record stays in the
        // copy as the trace of the deletion, and the loops over the categories here skip number 0.
        cat(static_cast<uint8_t*>(item)).setNumber(0);
        cat(static_cast<uint8_t*>(item)).setChanged(1);
    };
    g->OnFlagUpdate = [this](uint32_t, void* item, int value) {
        ws_.CategoryEdited(static_cast<uint8_t*>(item), value);
        return true;
    };
    // The category's details (its link lists offer every PLU) are shown when
    // its page is; a row change while the page is hidden waits for it.
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
        if (pgeProducts->currentWidget() == tabCategory) ShowCategory(static_cast<uint8_t*>(item));
    };
    g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t& key, void*& item) { categoryLeaving(key, item); };
    auto enable = [this](bool on) {
        ggModList->setEnabled(on);
        // These controls write into the current category's record, so they are switched together
        // with its row.
        for (QWidget* w : std::initializer_list<QWidget*>{chkFractional, chkInstruction, chkAutoAdd, chkNonSale,
                                                          cbxGroup, cbxLink1, cbxLink2})
            w->setEnabled(on);
        // The second link must not simply be enabled with the rest: when the first link is a PLU
        // it has to stay disabled, which UpdateLink2State decides.
        if (on) UpdateLink2State();
    };
    g->OnDisable = [enable](TOvcCustomTable1*) { enable(false); };
    g->OnEnable = [enable](TOvcCustomTable1*) { enable(true); };
}

// Writes the modifiers on show back into their category before the grid moves to another row.
// Until then modifier edits live only in the buffers of modifiers_. The grid's item pointer comes
// in by reference because the record is replaced and may move.
void TfrmPLU::categoryLeaving(uint32_t key, void*& item) {
    ggModList->CommitChanges();
    auto* record = static_cast<uint8_t*>(item);
    // The modifier grid holds the modifiers of shownCategory_ alone. For any other record, for
    // instance one whose details were never shown because the page was hidden, writing them back
    // would give it another category's modifiers.
    if (!ws_.Categories() || !record || record != shownCategory_) return;
    // The fixed part is copied out first, because deleting the record below makes its pointer
    // useless.
    QByteArray fixed(reinterpret_cast<const char*>(record), int(CategoryStruct::Size));
    const int count = int(std::min<size_t>(modifiers_.size(), kMaxModifiers));
    QByteArray texts;
    // The texts are taken in the grid's row order, not from modifiers_, since the default modifier
    // is stored as a row position.
    for (int r = 0; r < count && size_t(r) < ggModList->RowList.size(); ++r) {
        const uint8_t* buf = ggModList->RowList[size_t(r)]->Item;
        texts.append(reinterpret_cast<const char*>(buf), int(CategoryStruct::ElementSize));
    }
    const int stored = texts.size() / int(CategoryStruct::ElementSize);
    // The count goes into the copy, so the record put back agrees with the bytes that follow it.
    // With three modifiers it is 3 and texts holds three elements.
    platform::ByteView(fixed).setU16(CategoryStruct::CountOffset, uint16_t(stored));
    const uint16_t number = cat(record).number();
    // A category just deleted has number 0 and must not be put back; a row whose key no longer
    // matches its record is left alone as well.
    if (number == 0 || number != key) return;
    // The record's size follows its modifier count: it is put again whole.
    uint8_t kb[2] = {uint8_t(number), uint8_t(number >> 8)};
    ws_.Categories()->DeleteRecord(kb);
    ws_.Categories()->PutRecord(number, fixed.constData(), 0, CategoryStruct::Size);
    if (stored) ws_.Categories()->PutRecord(number, texts.constData(), CategoryStruct::Size, uint32_t(texts.size()));
    // Both pointers to the old record are renewed. Leaving either as it was would let the next
    // edit write into memory the store has given up.
    item = ws_.Categories()->FindRecord(number);
    shownCategory_ = static_cast<uint8_t*>(item);
}

void TfrmPLU::ShowCategory(uint8_t* record) {
    if (!record) return;
    // Set before the link lists are filled: fillLink1 reads it to leave out the category's own
    // PLUs.
    shownCategory_ = record;
    const CategoryStruct c = cat(record);
    const QSignalBlocker b1(chkFractional), b2(chkAutoAdd), b3(chkInstruction), b4(chkNonSale);
    chkFractional->setChecked(c.fractional() != 0);
    chkAutoAdd->setChecked(c.autoAdd() != 0);
    chkInstruction->setChecked(c.instruction() != 0);
    chkNonSale->setChecked(c.nonSale() != 0);
    selectId(cbxGroup, c.groupNumber());
    fillLink1(c.firstLink());
    selectId(cbxRules, c.ruleNumber());
    // Must follow fillLink1, because the second list leaves out whatever the first box has
    // selected. UpdateLink2State comes last, as it may clear the second link again.
    fillLink2(c.secondLink());
    UpdateLink2State();
    // The modifiers, at most 50.
    modifiers_.clear();
    if (c.modifierCount() > kMaxModifiers) c.setModifierCount(kMaxModifiers);
    // The stated count is not relied on alone; it is held to what the record has room for. A count
    // of 5 in a record with bytes for only 3 elements shows 3.
    const int count = std::min<int>(c.modifierCount(), int((ws_.Categories()->RecordSize(c.number()) - CategoryStruct::Size) /
                                                           CategoryStruct::ElementSize));
    ggModList->ClearList();
    for (int i = 0; i < count; ++i) {
        // Each modifier is copied into a buffer of its own that the grid edits. Moving the
        // unique_ptr into modifiers_ leaves the buffer where it is, so the address given to the
        // grid stays valid.
        auto buf = std::make_unique<QByteArray>(reinterpret_cast<const char*>(record) + CategoryStruct::Size +
                                                    CategoryStruct::ElementSize * size_t(i),
                                                int(CategoryStruct::ElementSize));
        ggModList->AddTList(uint32_t(i + 1), buf->data());
        modifiers_.push_back(std::move(buf));
    }
    ggModList->SetRows();
    redrawDefaultColumn();
}

// Offers no link, every numbered category and every PLU outside the category on show. Signals are
// blocked while the list is replaced, so the record's link is not overwritten by a passing
// selection.
void TfrmPLU::fillLink1(int32_t keep) {
    auto* m = static_cast<ChoiceModel*>(cbxLink1->model());
    const QSignalBlocker block(cbxLink1);
    std::vector<ChoiceModel::Choice> choices;
    choices.push_back({0, nullptr, TranslateText(" <None>"), false});
    const uint8_t* shown = shownCategory_;
    const uint16_t current = shown ? cat(const_cast<uint8_t*>(shown)).number() : 0;
    int32_t cursor;
    ws_.Categories()->First(cursor);
    while (uint8_t* p = ws_.Categories()->Next(cursor))
        if (cat(p).number() != 0) choices.push_back({int32_t(cat(p).number()) + kLinkBase, p, {}, true});
    ws_.PLUs()->First(cursor);
    while (uint8_t* p = ws_.PLUs()->Next(cursor)) {
        const ProdStruct r(platform::ByteView(p, ProdStruct::Size));
        if (r.number() != 0 && r.CategoryID() != current) choices.push_back({int32_t(r.number()), p, {}, false});
    }
    m->setChoices(std::move(choices));
    cbxLink1->setCurrentIndex(m->indexOfId(keep));
}

// Offers categories only, without the one chosen as first link: with 20005 in the first box,
// category 5 is missing here. A PLU as first link removes nothing.
void TfrmPLU::fillLink2(int32_t keep) {
    auto* m = static_cast<ChoiceModel*>(cbxLink2->model());
    const QSignalBlocker block(cbxLink2);
    const int32_t first = selectedIdPLUCategory(cbxLink1);
    std::vector<ChoiceModel::Choice> choices;
    choices.push_back({0, nullptr, TranslateText(" <None>"), false});
    int32_t cursor;
    ws_.Categories()->First(cursor);
    while (uint8_t* p = ws_.Categories()->Next(cursor))
        if (cat(p).number() != 0 && int32_t(cat(p).number()) + kLinkBase != first)
            choices.push_back({int32_t(cat(p).number()) + kLinkBase, p, {}, true});
    m->setChoices(std::move(choices));
    cbxLink2->setCurrentIndex(m->indexOfId(keep));
}

void TfrmPLU::UpdateLink2State() {
    const int32_t first = selectedIdPLUCategory(cbxLink1);
    // A first link to a PLU rules out a second one, so it is cleared in the record as well as in
    // the box. A first link of 150 disables the box; 20003 or 0 leaves it usable as long as the
    // category grid has a highlighted row.
    if (first >= 1 && first < kLinkBase) {
        cbxLink2->setEnabled(false);
        if (shownCategory_) cat(shownCategory_).setSecondLink(0);
        selectId(cbxLink2, 0);
    } else {
        cbxLink2->setEnabled(ggCatList->RowHighlight());
    }
}

void TfrmPLU::LoadGroupCombo() {
    // Refilling keeps the current choice. A box that is still empty has none, so the group then
    // comes from the category on show, or is 0 without one.
    const int32_t keep = cbxGroup->count() ? selectedIdPLUCategory(cbxGroup) : (shownCategory_ ? cat(shownCategory_).groupNumber() : 0);
    // Without the block, emptying the box would reach comboChanged and write group 0 into the
    // current category.
    const QSignalBlocker block(cbxGroup);
    clearCombo(cbxGroup);
    for (const auto& row : groupRows_) {
        const tillstore::GroupStruct gr{platform::ByteView(*row)};
        tillstore::AddComboBoxItem(cbxGroup, gr.name(), gr.number());
    }
    tillstore::AddComboBoxItem(cbxGroup, QStringLiteral(" ") + TranslateText(" <None>"), 0);
    selectId(cbxGroup, keep);
}

void TfrmPLU::flagCategoryControl(QWidget*, size_t offset, int value, bool on) {
    uint8_t* record = currentCategory();
    if (!record) return;
    const platform::ByteView v(record, CategoryStruct::Size);
    // Nothing is written or flagged when the record already agrees, so a toggle that changes no
    // data causes no update.
    if ((v.u8(offset) != 0) == on) return;
    v.setU8(offset, on ? 1 : 0);
    ggCatList->FlagActiveUpdate(value, true);
}

void TfrmPLU::comboChanged(QComboBox* box, size_t offset, int, bool link1) {
    uint8_t* record = currentCategory();
    if (record) {
        const platform::ByteView v(record, CategoryStruct::Size);
        const int32_t id = selectedIdPLUCategory(box);
        // Compared as 16 bits, the width of the field. Category link ids fit in it too, such as
        // 20007.
        if (uint16_t(id) != v.u16(offset)) {
            v.setU16(offset, uint16_t(id));
            ggCatList->FlagActiveUpdate(0, true);
        }
    }
    if (link1) {
        // The category just chosen as first link must disappear from the second list, so that list
        // is rebuilt before its state is decided.
        if (record) fillLink2(cat(record).secondLink());
        UpdateLink2State();
    }
}

// ---------------------------------------------------------------- modifiers

int TfrmPLU::defaultModifierRow() const {
    // The default is stored as a row position and is only fitted to the rows here, not corrected
    // in the record: a stored 4 with three rows gives row 2, a negative value row 0. The answer is
    // -1 when there is nothing to mark.
    if (!shownCategory_ || ggModList->RowList.empty()) return -1;
    int32_t at = cat(shownCategory_).defaultModifier();
    if (at < 0) at = 0;
    if (size_t(at) >= ggModList->RowList.size()) at = int32_t(ggModList->RowList.size()) - 1;
    return at;
}

void TfrmPLU::redrawDefaultColumn() {
    // The whole column is redrawn because moving the mark changes two rows, the one that loses it
    // and the one that gains it.
    if (ggModList->ColCount() > 2) ggModList->Refresh_Col(1);
}

void TfrmPLU::wireModifiers() {
    TOvcCustomTable1* g = ggModList;
    // Sorting would change the row positions, and with them both the saved order of the modifiers
    // and which one is the default.
    g->SupressSort = true;
    g->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Modifier"), components::wpString, 0, 130, {}, {}, {}, {}, {}, true, {},
                               17);
        const int mark = grid->AddCellComponent(
            TranslateText("Default"), components::wpBitmap, 0, 50, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                *field = nullptr;
                // The cell has no data of its own: its field points to the picture number in the
                // default row and stays null in the others.
                const int at = defaultModifierRow();
                if (at >= 0 && ggModList->RowList[size_t(at)]->Key == key)
                    *field = const_cast<uint8_t*>(&defaultPicture);
            },
            {}, {}, {}, false);
        if (mark >= 0) grid->ColumnList[size_t(mark)]->OnPicture = [](const uint8_t*) { return ActivePicture(0); };
    };
    g->OnAdd = [this](TOvcCustomTable1* grid, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        if (!shownCategory_ || modifiers_.size() >= size_t(kMaxModifiers)) return;
        // Finds the lowest free row key by starting over after each hit: keys 1, 2 and 4 give 3.
        // The key serves the grid and the proposed name; it is not stored with the category.
        uint32_t key = 1;
        for (size_t i = 0; i < grid->RowList.size();) {
            if (grid->RowList[i]->Key == key) {
                ++key;
                i = 0;
            } else {
                ++i;
            }
        }
        auto buf = std::make_unique<QByteArray>(int(CategoryStruct::ElementSize), '\0');
        platform::ByteView(*buf).setText(0, CategoryStruct::ElementSize, tillstore::FormatModifierName(key).left(16));
        id = key;
        item = buf->data();
        modifiers_.push_back(std::move(buf));
    };
    g->OnDelete = [this](TOvcCustomTable1* grid, uint32_t, void* item) {
        if (!shownCategory_) return;
        // An open editor is committed while its buffer still exists, since the buffer is freed
        // just below.
        grid->InternalCommit();
        for (auto it = modifiers_.begin(); it != modifiers_.end(); ++it)
            if ((*it)->data() == item) {
                // The grid drops the row without reading its item again.
                modifiers_.erase(it);
                break;
            }
        // Queued, so that the default row is worked out after the grid has dropped this one from
        // its list.
        QMetaObject::invokeMethod(this, [this] { redrawDefaultColumn(); }, Qt::QueuedConnection);
    };
    g->OnDefault = [this](TOvcCustomTable1* grid, uint32_t key, void*) {
        if (!shownCategory_) return;
        grid->InternalCommit();
        int32_t at = 0;
        // Turns the row's key into its position, which is what the record stores. With rows keyed
        // 1, 4, 2, choosing key 4 stores 1.
        for (size_t i = 0; i < grid->RowList.size(); ++i)
            if (grid->RowList[i]->Key == key) at = int32_t(i);
        if (cat(shownCategory_).defaultModifier() != at) {
            cat(shownCategory_).setDefaultModifier(at);
            ggCatList->FlagActiveUpdate(0, true);
        }
        redrawDefaultColumn();
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) { redrawDefaultColumn(); };
    g->OnFlagUpdate = [this](uint32_t, void*, int) {
        ws_.ModifiersEdited();
        return true;
    };
}

// ---------------------------------------------------------------- groups

void TfrmPLU::loadGroupRows() {
    // Reads the groups from the live store into rows of the dialog's own. They are expected
    // without gaps from slot 0: the first missing or numberless record ends the list.
    groupRows_.clear();
    if (!ws_.Stores()) return;
    ListStruct& live = ws_.Stores()->store(tillstore::StoreKind::Group);
    for (uint32_t slot = 0; slot < live.Capacity(); ++slot) {
        uint8_t* p = nullptr;
        if (!live.GetRecordPointer(slot, p) || !p) break;
        if (tillstore::GroupStruct(platform::ByteView(p, tillstore::GroupStruct::Size)).number() == 0) break;
        // The dialog's own row starts unchanged; the live record is left as
        // it is until OK swaps the rows in.
        auto row = std::make_unique<QByteArray>(reinterpret_cast<const char*>(p), int(tillstore::GroupStruct::Size));
        tillstore::GroupStruct(platform::ByteView(*row)).setChanged(0);
        groupRows_.push_back(std::move(row));
    }
}

void TfrmPLU::wireGroups() {
    TOvcCustomTable1* g = ggGrpList;
    // Keeps the grid in the order of groupRows_.
    g->SupressSort = true;
    g->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Name"), components::wpString, 3, 120, {}, {}, {}, {}, {}, true, {}, 17);
    };
    // The rows as the dialog holds them: read at open, edited since by
    // nothing but this grid.
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        for (const auto& row : groupRows_)
            grid->AddTList(tillstore::GroupStruct(platform::ByteView(*row)).number(), row->data());
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        // A sixteenth group is refused, without a word.
        if (groupRows_.size() >= 15) return;
        // Views of the existing rows, gathered before the new one joins them, so InitNew sees only
        // the groups already there. The new row's number is read after that call.
        std::vector<tillstore::GroupStruct> rows;
        for (const auto& r : groupRows_) rows.emplace_back(platform::ByteView(*r));
        auto row = std::make_unique<QByteArray>(int(tillstore::GroupStruct::Size), '\0');
        const tillstore::GroupStruct gr{platform::ByteView(*row)};
        gr.InitNew(rows);
        id = gr.number();
        item = row->data();
        groupRows_.push_back(std::move(row));
    };
    g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
        // The row is found by the address of its buffer, which is the item the grid was given;
        // erasing it frees that buffer.
        for (auto it = groupRows_.begin(); it != groupRows_.end(); ++it)
            if ((*it)->data() == item) {
                groupRows_.erase(it);
                break;
            }
    };
    g->OnFlagUpdate = [this](uint32_t, void* item, int) {
        if (item) tillstore::GroupStruct(platform::ByteView(static_cast<uint8_t*>(item), 24)).setChanged(1);
        // A group edit also flags the current row of the category grid. Asking for that grid
        // builds the category page if it has not been shown yet.
        ggCatList->FlagActiveUpdate(0, true);
        return true;
    };
}

} // namespace setup::tills
