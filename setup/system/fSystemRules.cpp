// "Rules": the discount rules the tills apply (volume discounts, combos,
// category discounts by percentage or by amount) on a working copy of the
// rule store. A rule's parameter block is read by its type: four pairs of
// longs for volume and combo rules, a table of 24 words for category
// discounts (quantity, discount PLU, special PLU, rate in hundredths of a
// percent, twenty exception PLUs). The tills hold room for twenty rule
// entries (a rule, or an exception of a non-special category rule); the
// gauge shows what is used. Every change gives the tills the category
// update.
#include <memory>
#include <QScopedValueRollback>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/updateflags.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::RuleStruct;
using tillstore::StoreKind;

// Rule type <-> index of the "Rule type" radio group.
int RuleTypeToRadioIndex(int32_t type) {
    // Types 0 to 3 map one to one: volume 0 to button 2, combo 1 to button 3, percentage 2 to
    // button 0, amount 3 to button 1. A type outside that range also takes button 2, and showing
    // such a rule turns it into type 0 with reset parameters, because radRuleTypeClick() finds
    // that type and button differ.
    switch (type) {
    case 1: return 3;
    case 2: return 0;
    case 3: return 1;
    default: return 2;
    }
}
// Undoes RuleTypeToRadioIndex() for indexes 0 to 3. Index 2 and values outside the group give type
// 0.
int32_t RadioIndexToRuleType(int index) {
    switch (index) {
    case 0: return 2;
    case 1: return 3;
    case 3: return 1;
    default: return 0;
    }
}

namespace {

// Also the top of the gauge's range. RuleLimitReached() refuses an add once the count is there: at
// 19 one more goes in, at 20 none.
constexpr int RuleLimit = 20;
constexpr size_t Params = RuleStruct::Parameters;
// Words of the category-discount table.
constexpr int wQuantity = 0, wDiscountPLU = 1, wSpecialPLU = 2, wRate = 3, wFirstException = 4, ExceptionCount = 20;

// A null record gives a view of size 0. Otherwise the view writes through to the record, so
// setting a value changes the working copy at once.
platform::ByteView ruleBytes(void* p) { return platform::ByteView(static_cast<uint8_t*>(p), p ? RuleStruct::Size : 0); }
RuleStruct ruleOf(void* p) { return RuleStruct(ruleBytes(p)); }
// Word i of the category table sits at byte Params + 2 * i: the rate, word 3, is 6 bytes into the
// block and the first exception, word 4, is 8 bytes in.
uint16_t word(void* rule, int i) { return ruleBytes(rule).u16(Params + 2 * size_t(i)); }
void setWord(void* rule, int i, uint16_t v) { ruleBytes(rule).setU16(Params + 2 * size_t(i), v); }

using Pair = std::array<uint8_t, 8>;

// The controls of one category-discount page (percentage or amount).
struct CategoryControls {
    QSpinBox* quantity = nullptr;
    QDoubleSpinBox* rate = nullptr;   // percentage page only
    QComboBox* plu = nullptr;
    QCheckBox* special = nullptr;
    QStackedWidget* pages = nullptr;
    TOvcCustomTable1* exceptions = nullptr;
    QComboBox* specialPlu = nullptr;
};

// The rule grid picks a record and the controls beside it edit that record. leaveRule() stores the
// details of the row being left, showRule() loads those of the new one. Exception rows point
// straight at words of the record, while volume and combo rows point at copies in pairs_, which
// reach the record in leaveRule().
class RulePage : public SystemPage {
public:
    explicit RulePage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {47}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        auto* left = new QVBoxLayout;
        ggDiscountRules = new TOvcCustomTable1(tab);
        ggDiscountRules->setObjectName(QStringLiteral("ggDiscountRules"));
        pgbDiscountRule = new QProgressBar(tab);
        pgbDiscountRule->setObjectName(QStringLiteral("pgbDiscountRule"));
        pgbDiscountRule->setRange(0, RuleLimit);
        pgbDiscountRule->setValue(0);
        pgbDiscountRule->setToolTip(QStringLiteral("Memory remaining for rules definitions."));
        left->addWidget(ggDiscountRules, 1);
        left->addWidget(pgbDiscountRule);
        lay->addLayout(left, 1);

        auto* right = new QVBoxLayout;
        radRuleType = new QGroupBox(QStringLiteral("Rule type"), tab);
        radRuleType->setObjectName(QStringLiteral("radRuleType"));
        auto* radios = new QVBoxLayout(radRuleType);
        ruleTypes_ = new QButtonGroup(radRuleType);
        // The ids 0 to 3 given to these buttons are the indexes of RuleTypeToRadioIndex() and also
        // the page numbers of pgeRules, so captions, mapping and pages have to keep one order.
        const char* items[] = {"Category Discount %", "Category Discount amount", "Volume discount", "Combo"};
        for (int i = 0; i < 4; ++i) {
            auto* b = new QRadioButton(QString::fromLatin1(items[i]), radRuleType);
            b->setObjectName(QStringLiteral("radRuleType%1").arg(i));
            radios->addWidget(b);
            ruleTypes_->addButton(b, i);
        }
        right->addWidget(radRuleType);
        pgeRules = new QStackedWidget(tab);
        pgeRules->setObjectName(QStringLiteral("pgeRules"));
        // Pages go in by radio index: percentage 0, amount 1, volume 2, combo 3.
        pgeRules->addWidget(buildCategoryPage(tab, perc_, true));
        pgeRules->addWidget(buildCategoryPage(tab, amount_, false));
        ggRules = new TOvcCustomTable1(tab);
        ggRules->setObjectName(QStringLiteral("ggRules"));
        pgeRules->addWidget(ggRules);
        ggCombos = new TOvcCustomTable1(tab);
        ggCombos->setObjectName(QStringLiteral("ggCombos"));
        pgeRules->addWidget(ggCombos);
        right->addWidget(pgeRules, 1);
        lay->addLayout(right, 1);

        // The builders assign the callbacks of the grids, so they come before the Loaded() calls.
        buildRuleGrid();
        buildPairGrids();
        buildExceptionGrid(perc_);
        buildExceptionGrid(amount_);
        ggDiscountRules->Loaded();
        ggRules->Loaded();
        ggCombos->Loaded();
        perc_.exceptions->Loaded();
        amount_.exceptions->Loaded();
        // Stored from the buttons' state however it was changed; what the
        // page sets while it shows a rule is the rule's.
        QObject::connect(ruleTypes_, &QButtonGroup::idToggled, radRuleType, [this](int, bool on) {
            // Moving the choice toggles two buttons, the old one off and the new one on; the
            // second is the one that counts.
            if (on && !showing_) radRuleTypeClick();
        });
        for (CategoryControls* c : {&perc_, &amount_})
            QObject::connect(c->special, &QCheckBox::toggled, c->special, [this, c](bool) {
                if (!showing_) specialClick(*c);
            });
    }

    void Show(const ListItem&) override {
        ListStruct& rules = s_.copy(StoreKind::Rule);
        if (!ggDiscountRules->RowList.empty()) return;
        ggDiscountRules->ClearList();
        // Slots are walked by number from 1, and a record numbered 0 is an unused or deleted slot.
        // The rows keep pointers into the working copy, so a description edited in the grid needs
        // no writing back.
        for (uint32_t n = 1; n < rules.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!rules.GetRecordPointer(n, p) || !p) continue;
            if (ruleOf(p).number() != 0) ggDiscountRules->AddTList(ruleOf(p).number(), p);
        }
        ggDiscountRules->SetRows();
        // Without a row none can become active, so the details are blanked here.
        if (ggDiscountRules->RowList.empty()) showRule(nullptr);
    }

    void Save(SaveStep step, SystemSave& save) override {
        // An open edit has to reach the working copy before SwapRules makes that copy live.
        // Without a copy there is nothing to swap.
        if (step == SaveStep::CommitGrids) ggDiscountRules->CommitChanges();
        if (step == SaveStep::SwapRules && s_.hasCopy(StoreKind::Rule)) save.makeLive(StoreKind::Rule);
    }

    void AfterImport() override {
        // Dropped before the grids are emptied, so that a callback running meanwhile finds no
        // current rule and leaves the records alone.
        current_ = nullptr;
        clearDetails();
        ggDiscountRules->ClearList();
        ggDiscountRules->SetRows();
    }

    void Close() override {
        current_ = nullptr;
        clearDetails();
        ggDiscountRules->ClearList();
    }

    // The number of rule entries the tills would hold.
    int RefreshRuleGauge() {
        // An exception still being edited has to be in the record before the words are counted.
        perc_.exceptions->CommitChanges();
        amount_.exceptions->CommitChanges();
        // For example, a combo counts 1, a percentage rule with three exceptions 4, and a special
        // rule with two stored exceptions 1, which makes 6.
        int used = 0;
        for (auto* row : ggDiscountRules->RowList) {
            void* r = row->Item;
            if (!r || ruleOf(r).number() == 0) continue;
            ++used;
            const int32_t type = ruleOf(r).ruleType();
            // Types 0 and 1 keep pairs of longs where the category table would be, so the type is
            // tested before any word is read.
            if (type == 0 || type == 1 || word(r, wSpecialPLU) != 0) continue;
            for (int i = 0; i < ExceptionCount; ++i)
                if (word(r, wFirstException + i) != 0) ++used;
        }
        // The bar stops at 20, but the returned count can be higher, as when clearing "Special"
        // brings a rule's stored exceptions back into the count.
        pgbDiscountRule->setValue(std::min(used, RuleLimit));
        return used;
    }

    TOvcCustomTable1* ggDiscountRules = nullptr;
    QProgressBar* pgbDiscountRule = nullptr;
    QGroupBox* radRuleType = nullptr;
    QStackedWidget* pgeRules = nullptr;
    TOvcCustomTable1* ggRules = nullptr;
    TOvcCustomTable1* ggCombos = nullptr;

private:
    // Fills one set of category controls. The amount page gets no rate box, so c.rate stays null
    // there and has to be tested before use.
    QWidget* buildCategoryPage(QWidget* tab, CategoryControls& c, bool percent) {
        const QString tag = percent ? QStringLiteral("Perc") : QStringLiteral("Amount");
        auto* page = new QWidget(tab);
        page->setObjectName(percent ? QStringLiteral("tabDiscPerc") : QStringLiteral("tabDiscAmount"));
        auto* form = new QFormLayout(page);
        c.quantity = new QSpinBox(page);
        c.quantity->setObjectName(QStringLiteral("edtCatDiscQuantity") + tag);
        // The range of the 16-bit word that stores the quantity.
        c.quantity->setRange(0, 65535);
        form->addRow(new QLabel(QStringLiteral("Quantity"), page), c.quantity);
        if (percent) {
            c.rate = new QDoubleSpinBox(page);
            c.rate->setObjectName(QStringLiteral("edtCatDiscPerc"));
            // The rate is stored as hundredths in a signed 16-bit word, -32768 to 32767, which
            // gives these limits.
            c.rate->setRange(-327.68, 327.67);
            c.rate->setDecimals(2);
            c.rate->setSuffix(QStringLiteral("%"));
            form->addRow(new QLabel(QStringLiteral("Rate"), page), c.rate);
        }
        c.plu = new QComboBox(page);
        c.plu->setObjectName(QStringLiteral("cbxDisc") + tag + QStringLiteral("PLU"));
        if (!percent) c.plu->setToolTip(QStringLiteral("The discount amounts are defined as the prices for the selected PLU."));
        form->addRow(new QLabel(QStringLiteral("Discount PLU"), page), c.plu);
        c.special = new QCheckBox(QStringLiteral("Special"), page);
        c.special->setObjectName(QStringLiteral("chkCatDisc") + tag);
        form->addRow(c.special);
        // Page 0 holds the exceptions and page 1 the special PLU. The index is set from the
        // "Special" box, so the order of the two addWidget() calls below matters.
        c.pages = new QStackedWidget(page);
        c.pages->setObjectName(QStringLiteral("pgeCatDisc") + tag);
        auto* group = new QGroupBox(QStringLiteral("Exceptions"), c.pages);
        auto* gl = new QVBoxLayout(group);
        c.exceptions = new TOvcCustomTable1(group);
        c.exceptions->setObjectName(QStringLiteral("ggDisc") + tag + QStringLiteral("Exceptions"));
        gl->addWidget(c.exceptions);
        c.pages->addWidget(group);
        auto* specialPage = new QWidget(c.pages);
        auto* sl = new QFormLayout(specialPage);
        c.specialPlu = new QComboBox(specialPage);
        c.specialPlu->setObjectName(QStringLiteral("cbxDisc") + tag + QStringLiteral("Special"));
        sl->addRow(new QLabel(QStringLiteral("PLU"), specialPage), c.specialPlu);
        c.pages->addWidget(specialPage);
        form->addRow(c.pages);
        return page;
    }

    void buildRuleGrid() {
        TOvcCustomTable1* g = ggDiscountRules;
        g->OnInitData = labels;
        g->OnDefineColumns = [](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 170, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            // A refused add returns with id 0 and a null item.
            id = 0;
            item = nullptr;
            if (RuleLimitReached()) return;
            ListStruct& rules = s_.copy(StoreKind::Rule);
            tillstore::Record<RuleStruct> r;
            r.InitNew(rules);
            // InitNew() gives the record its number. With 0, or a number at or beyond the
            // capacity, nothing is stored and the add is refused.
            if (r.number() == 0 || r.number() >= rules.Capacity()) return;
            r.setChanged(1);
            rules.PutRecord(r.number(), r.data(), 0, RuleStruct::Size);
            id = r.number();
            // The row needs the record in the store: the local r ends with this call.
            item = rules.FindRecord(id);
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            // Deleting clears the number and leaves the slot in place; Show() and the gauge pass
            // over number 0. The changed mark is set so that the deletion itself counts as a
            // change.
            ruleOf(item).setNumber(0);
            ruleOf(item).setChanged(1);
            // Otherwise flagRule() or a later commit would go on writing to the deleted record.
            if (item == current_) current_ = nullptr;
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (item) ruleOf(item).setChanged(1);
            tillstore::SetTerminalsCategoryFlag(s_.tills());
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { showRule(item); };
        // Has to run while current_ is still the row being left; leaveRule() does nothing for any
        // other record.
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) { leaveRule(item); };
        g->OnDisable = [this](TOvcCustomTable1*) { enableDetails(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { enableDetails(true); };
        // Answers yes without asking the operator.
        g->ConfirmDelete = [](const QString&) { return true; };
    }

    static void labels(TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    }

    void buildPairGrids() {
        ggRules->OnInitData = labels;
        ggCombos->OnInitData = labels;
        ggRules->SupressSort = true;
        ggRules->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Quantity"), components::wpNumerical, 0, 60);
            const int level = grid->AddCellComponent(Tr("Price level"), components::wpCombobox, 4, 150);
            // One column holds two kinds of choice in one number: price levels are 1 to 10 and a
            // discount type is its number plus 20. So 3 means price level 3 and 23 means discount
            // type 3.
            for (int n = 1; n <= 10; ++n) grid->AddOnToCellComponent(level, uint32_t(n), s_.settings.priceLevelName(n));
            // The discount types as they stand when the dialog opens.
            const ListStruct& types = s_.copy(StoreKind::DiscountType);
            for (uint32_t n = 1; n < types.Capacity(); ++n) {
                uint8_t* p = nullptr;
                if (!types.GetRecordPointer(n, p) || !p) continue;
                const tillstore::DiscountTypeStruct t(platform::ByteView(p, tillstore::DiscountTypeStruct::Size));
                if (t.number() != 0) grid->AddOnToCellComponent(level, 20u + t.number(), t.name());
            }
        };
        ggCombos->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            const int cat = grid->AddCellComponent(
                Tr("Categories"), components::wpCombobox, 0, 120,
                [this](components::TWideComboBox& list, uint32_t, void* pair, int fillAll) {
                    FillComboCategoryChoices(list, fillAll != 0, pair);
                });
            for (const auto& [number, name] : categories()) grid->AddOnToCellComponent(cat, number, name);
            grid->AddOnToCellComponent(cat, 0, Tr(" <None>"));
            grid->AddCellComponent(Tr("Offset"), components::wpNumerical, 4, 60);
        };
        for (TOvcCustomTable1* g : {ggRules, ggCombos}) {
            // Both grids share one add handler. It is told which grid was clicked, because the
            // rule's type decides which of the two may grow.
            g->OnAdd = [this, g](TOvcCustomTable1*, uint32_t& id, void*& item) { ggRulesAdd(g, id, item); };
            g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
                if (!current_) return;
                ruleOf(current_).setChanged(1);
                // Frees the row's pair, so item must not be used afterwards. The record keeps the
                // old values until leaveRule() rewrites the block from the rows that remain.
                std::erase_if(pairs_, [item](const std::unique_ptr<Pair>& p) { return p.get() == item; });
            };
            g->OnFlagUpdate = [this](uint32_t, void*, int) {
                flagRule();
                return true;
            };
            g->ConfirmDelete = [](const QString&) { return true; };
        }
    }

    // Unlike the pair grids, these rows edit the record directly: a row's item is the address of
    // one exception word. The callbacks hold c by reference, so it has to be a member of the page.
    void buildExceptionGrid(CategoryControls& c) {
        TOvcCustomTable1* g = c.exceptions;
        g->OnInitData = labels;
        g->OnDefineColumns = [this, &c](TOvcCustomTable1* grid) {
            const int plu = grid->AddCellComponent(Tr("PLU"), components::wpWordCombobox, 0, 200);
            for (const auto& [number, name] : plus()) {
                grid->AddOnToCellComponent(plu, number, name);
            }
        };
        g->OnAdd = [this, &c](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            if (!current_ || RuleLimitReached()) return;
            for (int i = 0; i < ExceptionCount; ++i) {
                if (word(current_, wFirstException + i) != 0) continue;
                // The claimed word gets 1 as a placeholder. Left at 0 it would still read as free:
                // the gauge would miss it and the next add would hand it out again.
                setWord(current_, wFirstException + i, 1);
                // With the first two exception words taken, i is 2 and the row key is 3. When all
                // twenty are taken, the loop ends and nothing is added.
                id = uint32_t(i + 1);
                item = ruleBytes(current_).data() + Params + 2 * size_t(wFirstException + i);
                flagRule();
                return;
            }
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item || !current_) return;
            // Zero frees the word in place. The other exceptions do not move, so the gap stays
            // until the next add takes the first free word.
            platform::ByteView(static_cast<uint8_t*>(item), 2).setU16(0, 0);
            flagRule();
        };
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            flagRule();
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) { RefreshRuleGauge(); };
        g->ConfirmDelete = [](const QString&) { return true; };
    }

    // The PLUs as the dialog opened, read once for every chooser of the page.
    const std::vector<std::pair<uint32_t, QString>>& plus() {
        // The flag decides, not the emptiness of the list, so a store without PLUs is not read
        // again either.
        if (plusRead_) return plus_;
        const ListStruct& store = s_.live(StoreKind::PLU);
        int32_t cursor;
        store.First(cursor);
        while (uint8_t* p = store.Next(cursor)) {
            const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
            if (r.number() != 0) plus_.push_back({r.number(), r.description()});
        }
        plusRead_ = true;
        return plus_;
    }

    // The category pages' PLU choosers (the discount PLU sorted by name, the
    // special PLU in store order) are filled when a rule first needs them:
    // a full PLU store makes them the page's dearest controls.
    void ensurePluChoices() {
        if (choicesFilled_) return;
        choicesFilled_ = true;
        // A copy, because plus_ itself has to stay in store order for the special PLU.
        auto sorted = plus();
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (CategoryControls* c : {&perc_, &amount_}) {
            c->plu->clear();
            c->specialPlu->clear();
            for (const auto& [number, name] : sorted) tillstore::AddComboBoxItem(c->plu, name, int32_t(number));
            for (const auto& [number, name] : plus()) tillstore::AddComboBoxItem(c->specialPlu, name, int32_t(number));
        }
    }

    // Reads the live store anew at each call, unlike plus(), and leaves out records numbered 0.
    std::vector<std::pair<uint32_t, QString>> categories() const {
        std::vector<std::pair<uint32_t, QString>> out;
        const ListStruct& store = s_.live(StoreKind::Category);
        int32_t cursor;
        store.First(cursor);
        while (uint8_t* p = store.Next(cursor)) {
            const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
            if (c.number() != 0) out.push_back({c.number(), c.name()});
        }
        return out;
    }

    // The category choices of a combo row: without the fill-all flag only
    // the categories no other row of the rule uses; " <None>" always.
    void FillComboCategoryChoices(components::TWideComboBox& list, bool fillAll, void* pair) {
        // With the fill-all flag the choices do not depend on the row, so a list that already has
        // entries is kept.
        if (fillAll && list.count() != 0) return;
        if (!current_) return;
        for (const auto& [number, name] : categories())
            if (fillAll || ComboCategoryIsFree(number, pair)) components::AddComboItem(list, name, int32_t(number), 0, 0);
        components::AddComboItem(list, Tr(" <None>"), 0, 0, 0);
    }

    bool ComboCategoryIsFree(uint32_t category, void* pair) const {
        // The first long of a pair is its category. The row's own pair is skipped, so that its
        // present category stays on offer.
        for (auto* row : ggCombos->RowList)
            if (row->Item && row->Item != pair && platform::ByteView(row->Item, 8).i32(0) == int32_t(category))
                return false;
        return true;
    }

    bool RuleLimitReached() {
        // Refreshing the gauge also commits open exception edits, and at the limit the operator
        // gets a warning. So this belongs at the moment of an add and not in a silent test.
        if (RefreshRuleGauge() < RuleLimit) return false;
        d_.Warn(Tr("Rule limit reached, no more rules can be added."), Tr("Warning"));
        return true;
    }

    void flagRule() {
        if (!current_) return;
        ruleOf(current_).setChanged(1);
        // The change is reported through the rule grid's own row, found by its record pointer, so
        // an edit in the details is handled like one in the rule's description.
        for (auto* row : ggDiscountRules->RowList)
            if (row->Item == current_) ggDiscountRules->FlagUpdate(row->Changed, row->Key, row->Item, 1, true);
    }

    // Offers an empty pair to the grid that fits the rule's type. The add is refused, with id 0
    // and a null item, when no rule is current, the other grid was clicked, four rows exist, or a
    // row still has 0 in its first long.
    void ggRulesAdd(TOvcCustomTable1* clicked, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        if (!current_) return;
        TOvcCustomTable1* g = ruleOf(current_).ruleType() == 0 ? ggRules : ggCombos;
        // Brings an open edit into its pair first; a row just filled in could otherwise still read
        // as 0 and block the add.
        g->InternalCommit();
        if (g != clicked || g->RowList.size() >= 4) return;
        // A first long of 0 means no pair when the rule is loaded again, so an unfinished row has
        // to be filled before another is added.
        for (auto* row : g->RowList)
            if (!row->Item || platform::ByteView(row->Item, 8).i32(0) == 0) return;
        // The lowest unused key: with rows 1 and 3 present, the new row gets 2.
        uint32_t key = 1;
        while (RowOfKey(g, key)) ++key;
        // Each pair is allocated on its own, so that growth of the vector does not move the bytes
        // the rows point at.
        pairs_.push_back(std::make_unique<Pair>());
        pairs_.back()->fill(0);
        id = key;
        item = pairs_.back()->data();
    }

    void clearDetails() {
        for (TOvcCustomTable1* g : {ggRules, ggCombos, perc_.exceptions, amount_.exceptions}) {
            g->ClearList();
            g->SetRows();
        }
        // Freed after the grids are emptied, since their rows point into these pairs.
        pairs_.clear();
    }

    void showRule(void* item) {
        // Committed while current_ is still the former rule, so that flagRule() marks that one and
        // not the new one.
        ggRules->CommitChanges();
        ggCombos->CommitChanges();
        current_ = item;
        if (!item) {
            // Without a rule, the type shown in the radio group is that of a cleared record.
            blank_.Clear();
        }
        const int32_t type = item ? ruleOf(item).ruleType() : blank_.ruleType();
        {
            // Keeps the toggle handler quiet while the button is set. radRuleTypeClick() is called
            // below in any case, since a button that was already checked sends no toggle.
            const QScopedValueRollback<bool> showing(showing_, true);
            if (QAbstractButton* b = ruleTypes_->button(RuleTypeToRadioIndex(type))) b->setChecked(true);
        }
        radRuleTypeClick();
        RefreshRuleGauge();
    }

    // Serves the operator's click as well as showRule(). After a click the type differs from the
    // record's, so the rule is changed; when a rule of type 0 to 3 is shown, the two agree and the
    // page is just loaded.
    void radRuleTypeClick() {
        const int index = ruleTypes_->checkedId() < 0 ? 2 : ruleTypes_->checkedId();
        if (current_ && RadioIndexToRuleType(index) != ruleOf(current_).ruleType()) {
            ruleOf(current_).setRuleType(RadioIndexToRuleType(index));
            // The block is read by type: left as it was, the words of a category table would be
            // taken for pairs of longs, or the reverse.
            ruleOf(current_).ResetParameters();
            flagRule();
        }
        LoadRuleParameters(current_);
        pgeRules->setCurrentIndex(index);
    }

    void LoadRuleParameters(void* item) {
        // Checking the "Special" box below would otherwise call specialClick(), which would write
        // the special PLU chooser's previous selection into this record before the chooser is set.
        const QScopedValueRollback<bool> showing(showing_, true);
        pgeRules->setCurrentIndex(ruleTypes_->checkedId() < 0 ? 2 : ruleTypes_->checkedId());
        clearDetails();
        if (!item) return;
        const int32_t type = ruleOf(item).ruleType();
        if (type == 0 || type == 1) {
            TOvcCustomTable1* g = type == 0 ? ggRules : ggCombos;
            for (int i = 0; i < 4; ++i) {
                // A first value of 0 marks an unused pair. The key is the slot plus one, so used
                // slots 0 and 2 give rows 1 and 3.
                if (ruleOf(item).pairValue(i, 0) == 0) continue;
                pairs_.push_back(std::make_unique<Pair>());
                std::memcpy(pairs_.back()->data(), ruleBytes(item).data() + Params + 8 * size_t(i), 8);
                g->AddTList(uint32_t(i + 1), pairs_.back()->data());
            }
            ggRules->SetRows();
            ggCombos->SetRows();
            return;
        }
        // The PLU indexes are looked up in the choosers, so these have to be filled first.
        ensurePluChoices();
        CategoryControls& c = type == 2 ? perc_ : amount_;
        // The amount page has no rate box; the word is put to 0 here, as leaveRule() also stores
        // it.
        if (type == 3) setWord(item, wRate, 0);
        c.quantity->setValue(word(item, wQuantity));
        c.plu->setCurrentIndex(tillstore::OvcComboBoxIndexOfID(c.plu, word(item, wDiscountPLU)));
        // The word is read as signed: 64536 becomes -1000 and shows as -10.00%.
        if (c.rate) c.rate->setValue(int16_t(word(item, wRate)) / 100.0);
        c.special->setChecked(word(item, wSpecialPLU) != 0);
        c.pages->setCurrentIndex(c.special->isChecked() ? 1 : 0);
        c.specialPlu->setCurrentIndex(tillstore::OvcComboBoxIndexOfID(c.specialPlu, word(item, wSpecialPLU)));
        // Loaded for a special rule too, on the hidden page, so that the exceptions are there when
        // "Special" is cleared.
        for (int i = 0; i < ExceptionCount; ++i)
            if (word(item, wFirstException + i) != 0)
                c.exceptions->AddTList(uint32_t(i + 1),
                                       ruleBytes(item).data() + Params + 2 * size_t(wFirstException + i));
        c.exceptions->SetRows();
    }

    // Stores the details of the rule being left. The controls show current_, so for any other
    // record the call returns; otherwise one rule's details would land in another.
    void leaveRule(void* item) {
        if (!item || item != current_) return;
        // Taken before the commits, which may write to the record, and compared at the end to find
        // out whether anything changed.
        QByteArray before(reinterpret_cast<const char*>(ruleBytes(item).data()), int(RuleStruct::Size));
        ggRules->InternalCommit();
        ggCombos->InternalCommit();
        perc_.exceptions->CommitChanges();
        amount_.exceptions->CommitChanges();
        const int32_t type = ruleOf(item).ruleType();
        if (type == 0 || type == 1) {
            TOvcCustomTable1* g = type == 0 ? ggRules : ggCombos;
            size_t at = 0;
            // Pairs are packed to the front in row order: rows 1 and 3 go to slots 0 and 1, and
            // slots 2 and 3 are cleared below. At the next load they are rows 1 and 2.
            for (auto* row : g->RowList) {
                if (at >= 4 || !row->Item) continue;
                std::memcpy(ruleBytes(item).data() + Params + 8 * at, row->Item, 8);
                ++at;
            }
            for (; at < 4; ++at) tillstore::ClearRulePair(ruleBytes(item).sub(Params + 8 * at, 8));
        } else {
            ensurePluChoices();
            CategoryControls& c = type == 2 ? perc_ : amount_;
            // The controls go back into their words. A rate of 12.50 is stored as 1250 and one of
            // -10.00 as 64536; the amount page stores 0.
            setWord(item, wQuantity, uint16_t(c.quantity->value()));
            // The rate in hundredths, to the nearest hundredth.
            setWord(item, wRate, c.rate ? uint16_t(int16_t(std::lround(c.rate->value() * 100.0))) : 0);
            setWord(item, wDiscountPLU, uint16_t(SelectedNumber(c.plu)));
            // A nonzero word here is what makes a rule special. With the box checked but no PLU
            // selected it stays 0, and the box is clear when the rule is shown again.
            setWord(item, wSpecialPLU,
                    c.special->isChecked() && c.specialPlu->currentIndex() >= 0 ? uint16_t(SelectedNumber(c.specialPlu))
                                                                                 : 0);
        }
        // An unchanged record is not flagged, so that walking through the list is not taken for an
        // edit.
        if (std::memcmp(before.constData(), ruleBytes(item).data(), RuleStruct::Size) != 0) flagRule();
    }

    // Runs for the operator's click, not while a rule is being loaded. It switches between the
    // exceptions and the special PLU, and the exception words themselves stay in the record.
    void specialClick(CategoryControls& c) {
        ensurePluChoices();
        c.pages->setCurrentIndex(c.special->isChecked() ? 1 : 0);
        // The gauge counts from the record: the box decides at once whether
        // the exceptions count.
        if (current_ && ruleOf(current_).ruleType() >= 2) {
            // The same condition as in leaveRule(): a checked box without a selected PLU gives 0,
            // so the exceptions go on counting.
            const uint16_t special = c.special->isChecked() && c.specialPlu->currentIndex() >= 0
                                         ? uint16_t(SelectedNumber(c.specialPlu))
                                         : 0;
            if (special != word(current_, wSpecialPLU)) {
                setWord(current_, wSpecialPLU, special);
                flagRule();
            }
        }
        RefreshRuleGauge();
    }

    void enableDetails(bool on) {
        radRuleType->setEnabled(on);
        ggRules->setEnabled(on);
        ggCombos->setEnabled(on);
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    QButtonGroup* ruleTypes_ = nullptr;
    bool showing_ = false;   // the page is showing a rule
    // Handlers hold references to these two, so they have to stay in place for as long as the
    // page's controls exist.
    CategoryControls perc_, amount_;
    std::vector<std::pair<uint32_t, QString>> plus_;
    bool plusRead_ = false;
    bool choicesFilled_ = false;
    // The rule on show, a pointer into the working copy, or null. It must not outlive the record
    // it points at, which is why AfterImport(), Close() and the deletion of the row reset it.
    void* current_ = nullptr;
    tillstore::Record<RuleStruct> blank_;
    // Owns the bytes behind the rows of ggRules and ggCombos. Entries go when a row is deleted or
    // when clearDetails() has emptied the grids.
    std::vector<std::unique_ptr<Pair>> pairs_;
};

} // namespace

std::unique_ptr<SystemPage> MakeRulePage(TfrmSystem& d) { return std::make_unique<RulePage>(d); }

} // namespace setup::system
