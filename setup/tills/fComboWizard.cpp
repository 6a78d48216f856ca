/*
 * Leads the user through pages of item, size and option names and turns them into combo data for
 * the tills: PLUs, categories, rules and upsizes. Typed rows live in the form's own vectors, and
 * the grids hold bare pointers to them. Entering the last page expands the rows into three summary
 * lists, marks what the stores already hold and shows the result in trees. finish() then works
 * from those same lists. The stores are borrowed through SetLists before the form runs, and the
 * form writes to them only in finish().
 */
#include "setup/tills/fComboWizard.h"

#include <cmath>
#include <set>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/treelistwrapper.h"
#include "components/workingstores.h"
#include "platform/bytes.h"
#include "platform/translate.h"
#include "setup/tills/fPLU.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::ListStruct;

namespace {

// The QPointer turns null by itself when the form is destroyed, so Instance() cannot hand out the
// address of a form that is gone.
QPointer<TfrmComboWizard>& instanceComboWizard() {
    static QPointer<TfrmComboWizard> p;
    return p;
}
// The grids hand rows back as void*. The cast holds because each item the wizard gives a grid is a
// ComboWData.
ComboWData* rowOf(void* p) { return static_cast<ComboWData*>(p); }

// Numbers from 253 on are never stored: they are the tills' own categories.
constexpr uint16_t FirstUnstoredNumber = 253;
// Rule and upsize records begin alike: a 16-bit number at byte 0, the name at byte 4 in 32 bytes.
// EnterNamedRecord and RuleNameExists can serve both kinds only because of that.
constexpr size_t NameAt = 4, NameWidth = 32;

// Stops at the first zero byte or at the field's width, so a field filled to its last byte is not
// read past its end.
QString fixedText(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n]) ++n;
    return QString::fromLatin1(field, int(n));
}
void setFixedText(char* field, size_t width, const QString& text) {
    // The field is zeroed first so that no tail of a longer old text survives: "Lrg" written over
    // "Option4" would otherwise read "Lrgion4". Cutting the new text at width - 1 leaves room for
    // a closing zero.
    std::fill(field, field + width, '\0');
    const QByteArray t = text.toLatin1().left(int(width) - 1);
    std::copy(t.begin(), t.end(), field);
}

// A tree list's object list that the wizard keeps: the wrapper only reads it.
struct SummaryView : components::TreeObjectList {
    // Keeps a reference, not a copy, so the vector must outlive the view. The wizard passes its
    // own member lists, which are refilled in place.
    explicit SummaryView(const std::vector<std::unique_ptr<CWData>>& l) : list(l) {}
    int count() const override { return int(list.size()); }
    void* at(int i) const override { return list[size_t(i)].get(); }
    const std::vector<std::unique_ptr<CWData>>& list;
};

int columnNamed(const components::TdxTreeList* tree, const QString& name) {
    const auto& cols = tree->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name == name) return i;
    return -1;
}
void setCell(components::TdxTreeListNode* node, components::TdxTreeList* tree, const QString& column,
             const QString& text, const CWData::CellCheck* check = nullptr) {
    const int c = columnNamed(tree, column);
    // A name without a column is passed over silently. A column renamed in buildForm must
    // therefore be renamed in buildSummary too, or its cells stay empty.
    if (c < 0) return;
    node->setText(c, text);
    // markExisting leaves an invalid colour for data that is new, and such a cell keeps the tree's
    // own text colour.
    if (check && check->checked && check->colour.isValid()) node->setForeground(c, check->colour);
}

// Walks the store until the first match. The caller says at which byte the name starts and how
// wide its field is, so one loop serves categories, rules and upsizes.
bool nameExists(const QString& name, const ListStruct& store, size_t at, size_t width) {
    int32_t cursor;
    store.First(cursor);
    while (uint8_t* p = store.Next(cursor)) {
        const platform::ByteView v(p, at + width);
        // Number 0 marks a deleted record. Its old name may still be in the bytes but must not
        // count as existing.
        if (v.u16(0) != 0 && v.text(at, width) == name) return true;
    }
    return false;
}
// A category's name field starts at byte 3 and is 17 bytes wide, which is 16 characters and a
// closing zero.
bool CategoryNameExists(const QString& name, const ListStruct& store) { return nameExists(name, store, 3, 17); }
bool RuleNameExists(const QString& name, const ListStruct& store) { return nameExists(name, store, NameAt, NameWidth); }

} // namespace

// ---------------------------------------------------------------- records

void ComboWData::SetDefaultNames(int kind) {
    // Number must be set before this is called. Row 3 becomes "Item3" with the same prefix for
    // kind 0, and "Option3" with the prefix "Option3(C)" for other kinds. The "(C)" keeps the PLU
    // sold inside a combo apart by name from the plain one: "SmlOption3(C)" against "SmlOption3".
    const QString n = QString::number(Number);
    if (kind == 0) {
        setName(QStringLiteral("Item") + n);
        setFixedText(Prefix, sizeof Prefix, QStringLiteral("Item") + n);
    } else {
        setName(QStringLiteral("Option") + n);
        setFixedText(Prefix, sizeof Prefix, QStringLiteral("Option") + n + QStringLiteral("(C)"));
    }
}
QString ComboWData::name() const { return fixedText(Name, sizeof Name); }
QString ComboWData::prefix() const { return fixedText(Prefix, sizeof Prefix); }
void ComboWData::setName(const QString& text) { setFixedText(Name, sizeof Name, text); }

// Finds the stored record of the same name, or else the lowest free number, in one walk. On a
// match the whole stored record, number included, replaces the caller's bytes, so callers must set
// their other fields after this call. Without a match the given record is put into the store here.
// A number still 0 on return means that no slot was free.
void EnterNamedRecord(uint8_t* record, size_t size, ListStruct& store) {
    const platform::ByteView given(record, size);
    const QString wanted = given.text(NameAt, NameWidth);
    int32_t cursor;
    store.First(cursor);
    uint32_t previous = 0;
    while (uint8_t* p = store.Next(cursor)) {
        const uint32_t slot = uint32_t(cursor);
        const platform::ByteView stored(p, size);
        if (stored.u16(0) == 0) continue;  // a deleted record's slot is free
        // A gap before this slot is the free number. With slots 1, 2 and 4 in use, slot 4 arrives
        // while previous is 2, so 3 is taken. The walk still goes on, because a later record may
        // have the wanted name, and its number then replaces this one.
        if (given.u16(0) == 0 && previous + 1 != slot) given.setU16(0, uint16_t(previous + 1));
        previous = slot;
        if (stored.text(NameAt, NameWidth) == wanted) {
            given.copyIn(0, p, size);
            return;
        }
    }
    // No gap was met, so the slot after the last used one is taken if the store has it. An empty
    // store gives 1.
    if (given.u16(0) == 0 && previous + 1 < store.Capacity()) given.setU16(0, uint16_t(previous + 1));
    const uint16_t number = given.u16(0);
    if (number != 0 && number < FirstUnstoredNumber) store.PutRecord(number, record, 0, uint32_t(size));
}

// Returns the number of the category with this name and adds the category if there is none. With
// optionInCombo the category, found or new, ends up with instruction 1.
uint16_t EnterComboCategory(const QString& description, ListStruct& categories, bool optionInCombo) {
    using tillstore::CategoryStruct;
    // Names are matched and stored at 16 characters; "SmlOption 1Combo" just fits. Longer names
    // that agree in their first 16 characters share one category.
    const QString wanted = description.left(16);
    uint16_t last = 0, free = 0;
    for (uint32_t n = 1; n < categories.Capacity(); ++n) {
        uint8_t* stored = nullptr;
        categories.GetRecordPointer(n, stored);
        if (!stored) continue;
        const CategoryStruct c(platform::ByteView(stored, CategoryStruct::Size));
        if (c.number() == 0) continue;
        if (c.name() == wanted) {
            if (optionInCombo && c.instruction() != 1) {
                // The view lies over the store's own bytes, so these setters change the record in
                // place and no PutRecord follows. A category that already has instruction 1 is
                // left alone and not flagged as changed.
                c.setInstruction(1);
                c.setChanged(1);
            }
            return c.number();
        }
        // Remembers only the first gap. With numbers 1, 2 and 5, last is 2 when 5 is reached, so
        // free becomes 3. The name may still turn up further on, so the search does not stop here.
        if (free == 0 && c.number() > last + 1) free = uint16_t(last + 1);
        last = c.number();
    }
    if (free == 0) free = uint16_t(last + 1);
    // The number is returned although nothing was stored. finish() looks for exactly this result
    // on a scratch copy before it touches the real categories.
    if (free >= FirstUnstoredNumber) return free;
    tillstore::Record<CategoryStruct> c;
    c.Construct();
    c.Clear();
    c.setModifierCount(0);
    c.setNumber(free);
    c.setName(wanted);
    c.setChanged(1);
    if (optionInCombo) c.setInstruction(1);
    categories.PutRecord(free, c.data(), 0, CategoryStruct::Size);
    return free;
}

// ---------------------------------------------------------------- form

TfrmComboWizard* TfrmComboWizard::Instance() { return instanceComboWizard().data(); }

TfrmComboWizard::TfrmComboWizard(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmComboWizard"));
    setWindowTitle(QStringLiteral("Combo Wizard"));
    instanceComboWizard() = this;
    // The widgets must exist before the wiring, because the handlers copy the grid pointers. The
    // grids' Loaded() follows only when the column, load and row handlers are set.
    buildForm();
    wireItems(ggPLU, itemList_, 0, ggPLUSize);
    // The combo size grid makes its own rows as an item grid does, but has no size grid beneath
    // it, hence the null. The two option size grids get no such call: their rows come from
    // copySizes.
    wireItems(ggPLUSize, sizeList_, 1, nullptr);
    wireItems(ggOption1, option1List_, 1, ggOption1Size);
    wireItems(ggOption2, option2List_, 2, ggOption2Size);
    wireSizes(ggPLUSize, &sizeList_, ggPLU);
    wireSizes(ggOption1Size, &option1SizeList_, ggOption1);
    wireSizes(ggOption2Size, &option2SizeList_, ggOption2);
    for (TOvcCustomTable1* g : {ggPLU, ggPLUSize, ggOption1, ggOption1Size, ggOption2, ggOption2Size}) g->Loaded();
    pnlBottom->hide();
    // FormCreate
    txtItemCategory->setText(QStringLiteral("Item"));
    txtComboCategory->setText(QStringLiteral("Combo"));
    txtOption1Category->setText(QStringLiteral("Option 1"));
    txtOption2Category->setText(QStringLiteral("Option 2"));
    pgeComboWizard->setCurrentWidget(tabPrimary);
    resize(760, 520);
    Loaded();
}

TfrmComboWizard::~TfrmComboWizard() {
    // The grids are child widgets and outlive the row vectors, which go as soon as this body ends.
    // Clearing the grids now keeps them from holding pointers to freed rows.
    for (TOvcCustomTable1* g : {ggPLU, ggPLUSize, ggOption1, ggOption1Size, ggOption2, ggOption2Size}) g->ClearList();
    // A wizard created later may have taken the place, and its entry must stay.
    if (instanceComboWizard() == this) instanceComboWizard() = nullptr;
}

// The pointers are borrowed, so the stores must outlive the form. A null is allowed: markExisting
// then counts its records as new, and finish() returns false.
void TfrmComboWizard::SetLists(ListStruct* plus, ListStruct* categories, ListStruct* tills, ListStruct* rules,
                               ListStruct* upsizes) {
    plus_ = plus;
    categories_ = categories;
    tills_ = tills;
    rules_ = rules;
    upsizes_ = upsizes;
}

void TfrmComboWizard::buildForm() {
    auto* lay = new QVBoxLayout(body());
    pgeComboWizard = new QTabWidget(body());
    pgeComboWizard->setObjectName(QStringLiteral("pgeComboWizard"));
    // With the tabs hidden, the buttons lead through the pages. The order of the page() calls
    // below is therefore the order of the steps, since Next goes to the index after the current
    // one.
    pgeComboWizard->tabBar()->hide();
    lay->addWidget(pgeComboWizard, 1);
    auto page = [&](const char* name, const char* heading) {
        // Needs no parent here, because addTab makes the tab widget its owner.
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        pgeComboWizard->addTab(w, QLatin1String(heading));
        return w;
    };
    auto edit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto grid = [](QWidget* parent, const char* name) {
        auto* g = new TOvcCustomTable1(parent);
        g->setObjectName(QLatin1String(name));
        g->LockedCol = true;
        return g;
    };
    tabPrimary = page("tabPrimary", "Combo Items");
    {
        auto* l = new QVBoxLayout(tabPrimary);
        l->addWidget(new QLabel(QStringLiteral("Category"), tabPrimary));
        txtItemCategory = edit(tabPrimary, "txtItemCategory");
        l->addWidget(txtItemCategory);
        l->addWidget(new QLabel(QStringLiteral("Combo item(s)"), tabPrimary));
        ggPLU = grid(tabPrimary, "ggPLU");
        l->addWidget(ggPLU, 1);
        l->addWidget(new QLabel(QStringLiteral("Combo details: Category"), tabPrimary));
        txtComboCategory = edit(tabPrimary, "txtComboCategory");
        l->addWidget(txtComboCategory);
        l->addWidget(new QLabel(QStringLiteral("Size(s)"), tabPrimary));
        ggPLUSize = grid(tabPrimary, "ggPLUSize");
        l->addWidget(ggPLUSize, 1);
    }
    // Takes the form's own pointers by reference, so one body fills the fields of both option
    // pages.
    auto optionPage = [&](QWidget*& tab, const char* name, const char* heading, QLineEdit*& category,
                          const char* categoryName, TOvcCustomTable1*& items, const char* itemsName,
                          TOvcCustomTable1*& sizes, const char* sizesName) {
        tab = page(name, heading);
        auto* l = new QVBoxLayout(tab);
        l->addWidget(new QLabel(QStringLiteral("Category"), tab));
        category = edit(tab, categoryName);
        l->addWidget(category);
        l->addWidget(new QLabel(QStringLiteral("Item(s)"), tab));
        items = grid(tab, itemsName);
        l->addWidget(items, 1);
        l->addWidget(new QLabel(QStringLiteral("Size descriptions"), tab));
        sizes = grid(tab, sizesName);
        l->addWidget(sizes, 1);
    };
    optionPage(tabOption1, "tabOption1", "Option 1", txtOption1Category, "txtOption1Category", ggOption1, "ggOption1",
               ggOption1Size, "ggOption1Size");
    optionPage(tabOption2, "tabOption2", "Option 2", txtOption2Category, "txtOption2Category", ggOption2, "ggOption2",
               ggOption2Size, "ggOption2Size");
    tabPLUOptions = page("tabPLUOptions", "PLU Options");
    {
        auto* l = new QVBoxLayout(tabPLUOptions);
        l->addWidget(new QLabel(QStringLiteral("Starting PLU#"), tabPLUOptions));
        edtStartPLU = new QSpinBox(tabPLUOptions);
        edtStartPLU->setObjectName(QStringLiteral("edtStartPLU"));
        edtStartPLU->setRange(1, 20000);
        edtStartPLU->setValue(1);
        l->addWidget(edtStartPLU);
        l->addWidget(new QLabel(QStringLiteral("PLU Offset"), tabPLUOptions));
        edtPLUOffset = new QSpinBox(tabPLUOptions);
        edtPLUOffset->setObjectName(QStringLiteral("edtPLUOffset"));
        // Only the starting range. CheckPage sets the real minimum from the number of sizes once
        // the page is shown.
        edtPLUOffset->setRange(1, 5000);
        edtPLUOffset->setValue(10);
        l->addWidget(edtPLUOffset);
        lblOffsetLimit = new QLabel(QStringLiteral("must be greater than "), tabPLUOptions);
        lblOffsetLimit->setObjectName(QStringLiteral("lblOffsetLimit"));
        l->addWidget(lblOffsetLimit);
        l->addStretch(1);
    }
    tabSummary = page("tabSummary", "Summary");
    {
        auto* l = new QVBoxLayout(tabSummary);
        using C = components::TdxTreeList::Column;
        using K = components::TreeColumnClass;
        ggCW = new components::TdxTreeList(tabSummary);
        ggCW->setObjectName(QStringLiteral("ggCW"));
        // Whole-number columns sort as numbers (the list's currency class).
        QList<C> cols{{"ggCW_ID", K::Currency, "PLU#", 50}, {"ggCW_PLUName", K::Text, "PLU Name", 140},
                      {"ggCW_Category", K::Text, "Category", 120}};
        // buildSummary looks these columns up by name and builds "ggCW_PLV1" to "ggCW_PLV10" in
        // the same way.
        for (int level = 1; level <= 10; ++level)
            cols.append({QStringLiteral("ggCW_PLV%1").arg(level), K::Currency, QStringLiteral("PLV%1").arg(level), 50});
        ggCW->setColumns(cols);
        l->addWidget(ggCW, 2);
        l->addWidget(new QLabel(QStringLiteral("Rules"), tabSummary));
        ggCWRules = new components::TdxTreeList(tabSummary);
        ggCWRules->setObjectName(QStringLiteral("ggCWRules"));
        ggCWRules->setColumns({{"ggCWRules_ID", K::Text, "ID", 0},
                               {"ggCWRules_Name", K::Text, "Name", 120},
                               {"ggCWRules_Category1", K::Text, "Category", 100},
                               {"ggCWRules_Offset1", K::Text, "Offset", 50},
                               {"ggCWRules_Category2", K::Text, "Category", 100},
                               {"ggCWRules_Offset2", K::Text, "Offset", 50},
                               {"ggCWRules_Category3", K::Text, "Category", 100},
                               {"ggCWRules_Offset3", K::Text, "Offset", 50}});
        ggCWRules->setColumnHidden(0, true);
        l->addWidget(ggCWRules, 1);
        l->addWidget(new QLabel(QStringLiteral("Upsize"), tabSummary));
        ggCWUpsize = new components::TdxTreeList(tabSummary);
        ggCWUpsize->setObjectName(QStringLiteral("ggCWUpsize"));
        ggCWUpsize->setColumns({{"ggCWSize_ID", K::Currency, "PLU#", 0},
                                {"ggCWSize_Name", K::Text, "Name", 140},
                                {"ggCWSize_Category", K::Text, "Category", 120},
                                {"ggCWSize_Offset", K::Text, "Offset", 60}});
        // The hidden column carries the running number from buildSummary. The list is sorted by
        // it, which keeps the upsizes in the order they were made.
        ggCWUpsize->setColumnHidden(0, true);
        l->addWidget(ggCWUpsize, 1);
        // The three lists keep their layouts under one key.
        for (components::TdxTreeList* tree : {ggCW, ggCWRules, ggCWUpsize}) tree->KeepLayout(QStringLiteral("ggUM_Till"));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("<< Back"), body());
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >>"), body());
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), body());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    StatusBar1 = new QStatusBar(body());
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAutoFillBackground(true);
    lay->addWidget(StatusBar1);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

QString TfrmComboWizard::StatusText() const { return StatusBar1->currentMessage(); }
bool TfrmComboWizard::StatusIsRed() const { return statusRed_; }

void TfrmComboWizard::status(const QString& text) {
    if (text.isEmpty()) StatusBar1->clearMessage();
    else StatusBar1->showMessage(text);
}

// Connects a grid whose rows the user adds and deletes to the vector that owns them. The handlers
// keep a reference to that vector, so it must be a member of the form. kind picks the default
// names, and sizes is the grid that shows the active row's prices per size.
void TfrmComboWizard::wireItems(TOvcCustomTable1* grid, std::vector<std::unique_ptr<ComboWData>>& list, int kind,
                                TOvcCustomTable1* sizes) {
    const bool isSizes = grid == ggPLUSize;
    auto create = [&list, kind]() {
        auto row = std::make_unique<ComboWData>();
        // Deleted rows stay in the vector, so a number is not given out twice: after three rows
        // with the second deleted, the next is 4. Because each row is allocated on its own, the
        // grid's pointers stay valid when the vector grows.
        row->Number = int32_t(list.size() + 1);
        row->SetDefaultNames(kind);
        list.push_back(std::move(row));
        return list.back().get();
    };
    grid->OnAdd = [this, create, &list, isSizes](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        // A size's number indexes the items' size prices: rows 1 to 49.
        if (isSizes && list.size() >= size_t(ComboWData::MaxSizes)) {
            // The id stays 0 and the item null, so the grid is given no row. Deleted sizes count
            // towards the limit too, since their numbers are not reused.
            status(TranslateText(QStringLiteral("No more than 49 sizes can be created")));
            return;
        }
        ComboWData* row = create();
        id = uint32_t(row->Number);
        item = row;
    };
    // Only marks the row and frees nothing. Number 0 is what shown() and copySizes test to leave
    // it out.
    grid->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (ComboWData* r = rowOf(item)) {
            r->Number = 0;
            r->Deleted = 1;
        }
    };
    // The size grid starts with Sml, Med and Lrg as numbers 1 to 3; the other grids start with one
    // row under its default name.
    grid->OnLoadData = [create, isSizes](TOvcCustomTable1* g) {
        if (isSizes) {
            for (const char* name : {"Sml", "Med", "Lrg"}) {
                ComboWData* r = create();
                r->setName(QLatin1String(name));
                g->AddTList(uint32_t(r->Number), r);
            }
            return;
        }
        ComboWData* r = create();
        g->AddTList(uint32_t(r->Number), r);
    };
    if (isSizes) return;  // the size grid's columns are those of the size grids
    const bool translate = grid != ggPLU;
    grid->OnDefineColumns = [translate, grid](TOvcCustomTable1* g) {
        // A sample record used only to measure where its fields lie. The columns keep the offsets,
        // not the address, so it may go when the handler returns.
        ComboWData p;
        auto at = [&](const void* f) { return uint32_t(components::FieldOffset(&p, f)); };
        auto heading = [translate](const char* h) {
            return translate ? TranslateText(QLatin1String(h)) : QString::fromLatin1(h);
        };
        const bool combo = !translate;
        g->AddCellComponent(heading(combo ? "Combo prefix" : "Combo name"), components::wpString, at(p.Prefix), 70);
        g->AddCellComponent(heading(combo ? "PLU name" : "Name"), components::wpString, at(p.Name), 100);
        // Only combo items have prices of their own. An option is priced per size alone, through
        // the size grid below it.
        if (combo)
            for (int level = 0; level < 10; ++level)
                g->AddCellComponent(QStringLiteral("PLV%1").arg(level + 1), components::wpDoubleCurrency,
                                    at(&p.Prices[level]), 40);
        (void)grid;
    };
    // The size grid's price cells show the prices of the item active here, so they are stale as
    // soon as another row becomes active.
    grid->OnActiveRowChange = [sizes](TOvcCustomTable1*, uint32_t, void*) { sizes->Refresh_All(); };
    // An open price edit must be committed while this row is still active. The size grid writes to
    // whatever item is current at that moment, so a later commit would put the price on the wrong
    // item.
    grid->OnLeavingRowChange = [sizes](TOvcCustomTable1*, uint32_t&, void*&) { sizes->CommitChanges(); };
}

void TfrmComboWizard::wireSizes(TOvcCustomTable1* grid, std::vector<std::unique_ptr<ComboWData>>*,
                                TOvcCustomTable1* owner) {
    // The prices belong to the item, not to the size row, so their columns have no field offset
    // and go through a pair of functions instead. Only the name is an ordinary field of the row.
    grid->OnDefineColumns = [owner](TOvcCustomTable1* g) {
        ComboWData p;
        g->AddCellComponent(TranslateText(QStringLiteral("Name")), components::wpString,
                            uint32_t(components::FieldOffset(&p, p.Name)), 100);
        for (int level = 0; level < 10; ++level) {
            // Every price cell of a size row is that size's price in the item
            // active in the owning grid.
            auto priceOf = [owner, level](void* sizeRow) -> double* {
                auto* size = rowOf(sizeRow);
                auto* item = rowOf(owner->GetCurrentItem());
                // The size's number is the row index into SizePrices and must lie from 1 to 49.
                // The level counts from 0, so column PLV3 of size 2 is SizePrices[2][2].
                if (!size || !item || size->Number < 1 || size->Number > ComboWData::MaxSizes) return nullptr;
                return &item->SizePrices[size->Number][level];
            };
            g->AddCellComponent(
                QStringLiteral("PLV%1").arg(level + 1), components::wpDoubleCurrency, 0, 40, {},
                [priceOf](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                    static double none = 0;
                    // Cells without an item or a valid size point at this shared spare value. It
                    // is reset each time, so that anything written to it does not show up in the
                    // next such cell.
                    none = 0;
                    double* at = priceOf(item);
                    *field = reinterpret_cast<uint8_t*>(at ? at : &none);
                },
                [priceOf](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void* item) {
                    if (key == 0) return;
                    if (double* at = priceOf(item)) *at = cell.d;
                });
        }
    };
}

// A full copy of every shown combo size, when the counts differ.
void TfrmComboWizard::copySizes(TOvcCustomTable1* target, std::vector<std::unique_ptr<ComboWData>>& list) {
    // With equal counts the option page keeps its rows and whatever size names were typed there.
    // With different counts everything is copied anew from the combo sizes.
    if (ggPLUSize->RowList.size() == target->RowList.size()) return;
    // The grid lets go of its rows before the vector frees them.
    target->ClearList();
    list.clear();
    for (const components::GridRow* r : ggPLUSize->RowList) {
        const ComboWData* size = rowOf(r->Item);
        if (!size || size->Number == 0) continue;
        // The copy keeps the size's number, so the same SizePrices row is used for options as for
        // combo items, while its name can be edited apart from the original.
        list.push_back(std::make_unique<ComboWData>(*size));
        target->AddTList(uint32_t(size->Number), list.back().get());
    }
    target->SetRows();
}

// ---------------------------------------------------------------- pages

bool TfrmComboWizard::CheckPage() {
    // Runs at two moments: when Next leaves a page, where false keeps the user on it, and when a
    // page is entered, where only the texts matter. The button caption is reset first because the
    // summary page changes it to Finish.
    btnNext->setText(QStringLiteral("Next >>"));
    status(QString());
    QWidget* page = pgeComboWizard->currentWidget();
    auto fail = [this](const char* text) {
        status(TranslateText(QLatin1String(text)));
        return false;
    };
    if (page == tabPrimary) {
        // An edit still open in the size grid is stored before the page is judged.
        ggPLUSize->CommitChanges();
        if (txtItemCategory->text().isEmpty()) return fail("Enter category name...");
        if (ggPLU->RowList.empty()) return fail("Add items...");
        if (ggPLUSize->RowList.empty()) return fail("Add sizes...");
        return true;
    }
    if (page == tabOption1) {
        if (txtOption1Category->text().isEmpty()) return fail("Enter category name...");
        if (ggOption1->RowList.empty()) return fail("Add items...");
        if (ggOption1Size->RowList.empty()) return fail("Add sizes...");
        return true;
    }
    if (page == tabOption2) {
        if (txtOption2Category->text().isEmpty()) {
            status(TranslateText(QStringLiteral("Enter category name...")));
            // Option 2 may be left out. An empty category is accepted as long as there are no
            // items, and a category without items passes with a hint only. Option 1 has no such
            // way through.
            return ggOption2->RowList.empty();
        }
        if (ggOption2->RowList.empty()) {
            status(TranslateText(QStringLiteral("Add items...")));
            return true;
        }
        if (ggOption2Size->RowList.empty()) return fail("Add sizes...");
        return true;
    }
    if (page == tabPLUOptions) {
        status(TranslateText(QStringLiteral("Modify PLU options...")));
        // An item's block of numbers holds its own PLU and one per size, so three sizes need 4
        // numbers. A smaller offset would let the next block start inside this one.
        const int n = int(ggPLUSize->RowList.size()) + 1;
        lblOffsetLimit->setText(QStringLiteral("(must be greater than ") + QString::number(n) + QStringLiteral(")"));
        if (edtPLUOffset->value() < n) edtPLUOffset->setValue(n);
        edtPLUOffset->setMinimum(n);
        return true;
    }
    btnNext->setText(QStringLiteral("Finish"));
    status(TranslateText(QStringLiteral("Review data to be created, then press Finish button.")));
    return true;
}

void TfrmComboWizard::btnNextClick() {
    if (pgeComboWizard->currentWidget() == tabSummary) {
        // finish() may return false, for instance when the user declines to overwrite. The wizard
        // then stays open on the summary.
        if (CheckPage() && finish()) accept();
        return;
    }
    const bool ok = CheckPage();
    statusRed_ = !ok;
    QPalette pal = StatusBar1->palette();
    pal.setColor(QPalette::Window, ok ? palette().color(QPalette::Button) : QColor(Qt::red));
    StatusBar1->setPalette(pal);
    if (!ok) return;
    pgeComboWizard->setCurrentIndex(std::max(pgeComboWizard->currentIndex() + 1, 0));
    // Called by hand after each move, since no signal of the tab widget is connected to it.
    pgeComboWizardChange();
}

void TfrmComboWizard::btnBackClick() {
    if (pgeComboWizard->currentIndex() <= 0) return;
    pgeComboWizard->setCurrentIndex(std::max(pgeComboWizard->currentIndex() - 1, 0));
    pgeComboWizardChange();
}

void TfrmComboWizard::pgeComboWizardChange() {
    QWidget* page = pgeComboWizard->currentWidget();
    // Built anew on each entry, so changes made after going back are included. The option pages
    // fetch their sizes here as well, before CheckPage looks at the page.
    if (page == tabSummary) buildSummary();
    else if (page == tabOption1) copySizes(ggOption1Size, option1SizeList_);
    else if (page == tabOption2) copySizes(ggOption2Size, option2SizeList_);
    CheckPage();
}

// ---------------------------------------------------------------- summary

namespace {
// Collects the grid's rows in grid order, without deleted ones. The pointers belong to the form's
// vectors and are meant for use within one buildSummary call.
std::vector<const ComboWData*> shown(TOvcCustomTable1* g) {
    std::vector<const ComboWData*> out;
    for (const components::GridRow* r : g->RowList)
        if (const ComboWData* d = rowOf(r->Item); d && d->Number != 0) out.push_back(d);
    return out;
}
} // namespace

void TfrmComboWizard::buildSummary() {
    pluList_.clear();
    // Open edits must reach the rows before anything is read from them.
    for (TOvcCustomTable1* g : {ggPLU, ggPLUSize, ggOption1, ggOption1Size, ggOption2, ggOption2Size}) g->CommitChanges();
    const int32_t start = edtStartPLU->value(), offset = edtPLUOffset->value();
    const auto items = shown(ggPLU), sizes = shown(ggPLUSize), options1 = shown(ggOption1),
               sizes1 = shown(ggOption1Size), options2 = shown(ggOption2), sizes2 = shown(ggOption2Size);
    const QString itemCat = txtItemCategory->text(), comboCat = txtComboCategory->text();
    // Numbers are given in blocks that start offset apart. With start 1, offset 10 and three
    // sizes, the first item takes 1 and its sizes 2 to 4. With that single item, the first option
    // then takes 11 to 13 as sold alone and 21 to 23 inside the combo.
    int32_t block = start, next = start;
    auto closeBlock = [&] {
        block += offset;
        next = block;
    };
    // Takes the next number in the current block, so the order of the calls decides the numbering
    // that the rule and upsize offsets below rely on.
    auto plu = [&](const QString& name, const QString& category, const double* prices, uint8_t inCombo) {
        auto r = std::make_unique<CWData>();
        r->Number = next++;
        r->Name = name;
        r->Category = category;
        if (prices) std::copy(prices, prices + 10, r->Prices.begin());
        r->OptionInCombo = inCombo;
        pluList_.push_back(std::move(r));
    };
    for (const ComboWData* item : items) {
        // The item itself comes first in its block and is followed by its combo sizes. Size "Sml"
        // of "Item1" with category text "Combo" gives the PLU "SmlItem1Combo" in category
        // "SmlCombo".
        plu(item->name(), itemCat, item->Prices, 0);
        for (const ComboWData* s : sizes)
            plu(s->name() + item->prefix() + comboCat, s->name() + comboCat, item->SizePrices[s->Number], 0);
        closeBlock();
    }
    // Each option fills two blocks with its sizes in the same order, first the PLUs sold alone and
    // then those for use in a combo. The second set is given no prices and is marked
    // OptionInCombo, which finish() passes on to the category.
    auto options = [&](const std::vector<const ComboWData*>& opts, const std::vector<const ComboWData*>& optSizes,
                       const QString& optCat) {
        for (const ComboWData* o : opts) {
            for (const ComboWData* s : optSizes)
                plu(s->name() + o->name(), s->name() + optCat, o->SizePrices[s->Number], 0);
            closeBlock();
            for (const ComboWData* s : sizes) plu(s->name() + o->prefix(), s->name() + optCat + comboCat, nullptr, 1);
            closeBlock();
        }
    };
    options(options1, sizes1, txtOption1Category->text());
    options(options2, sizes2, txtOption2Category->text());

    ruleList_.clear();
    // One rule per combo size. Its three categories are spelled exactly as for the PLUs above,
    // because finish() turns names into numbers and a different spelling would create another
    // category.
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto r = std::make_unique<CWData>();
        r->Number = sizes[i]->Number;
        r->Name = sizes[i]->name() + comboCat;
        r->Category1 = itemCat;
        // The option page may have fewer sizes than the combo. The size part of the name is then
        // left empty instead of reading past the list.
        r->Category2 = (i < sizes1.size() ? sizes1[i]->name() : QString()) + txtOption1Category->text();
        r->Category3 = (i < sizes2.size() ? sizes2[i]->name() : QString()) + txtOption2Category->text();
        // The distance from an item's PLU to its combo PLU in this size: from 1 to 2 for the first
        // size, from 1 to 4 for the third.
        r->Offset1 = int32_t(i + 1);
        // The distance from an option's PLU to its in-combo PLU is a full block: 11 and 21 with an
        // offset of 10.
        r->Offset2 = r->Offset3 = offset;
        ruleList_.push_back(std::move(r));
    }
    upsizeList_.clear();
    int32_t sequence = 1;
    // Each size is paired with every later one, so three sizes give Sml->Med, Sml->Lrg and
    // Med->Lrg.
    for (size_t i = 0; i < sizes.size(); ++i)
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            auto r = std::make_unique<CWData>();
            r->Number = sequence++;
            r->Name = comboCat + sizes[i]->name() + QStringLiteral("->") + sizes[j]->name();
            r->Category = sizes[i]->name() + comboCat;
            // The sizes of an item have consecutive PLUs, so the step in number equals the step in
            // position: Sml->Lrg is 2.
            r->Offset1 = int32_t(j - i);
            upsizeList_.push_back(std::move(r));
        }
    // Must come after all three lists are filled and before the trees are set up, since the cells
    // take their colours from the results.
    markExisting();

    auto money = [](double v) { return QString::number(v, 'f', 2); };
    // The wrapper is made once and set up again on each visit. The nodes' Data points at the
    // records themselves, so a refilled list needs a new Setup.
    if (!pluWrapper_) pluWrapper_ = std::make_unique<components::TreeListWrapper>();
    pluWrapper_->Setup(
        [money](components::TdxTreeListNode* node, components::TdxTreeList* tree) {
            const auto* d = static_cast<const CWData*>(node->Data);
            // The index into States must agree with markExisting: for a PLU, 0 is the number and 1
            // the category. Rules and upsizes use 0 for the name and the higher ones for their
            // categories.
            setCell(node, tree, QStringLiteral("ggCW_ID"), QString::number(d->Number), &d->States[0]);
            setCell(node, tree, QStringLiteral("ggCW_PLUName"), d->Name);
            setCell(node, tree, QStringLiteral("ggCW_Category"), d->Category, &d->States[1]);
            for (int level = 1; level <= 10; ++level)
                setCell(node, tree, QStringLiteral("%1%2").arg(QStringLiteral("ggCW_PLV")).arg(level),
                        money(d->Prices[size_t(level - 1)]));
        },
        std::make_unique<SummaryView>(pluList_), ggCW, nullptr, nullptr);
    ggCW->SortByColumn(0, components::csDown);
    if (!ruleWrapper_) ruleWrapper_ = std::make_unique<components::TreeListWrapper>();
    ruleWrapper_->Setup(
        [](components::TdxTreeListNode* node, components::TdxTreeList* tree) {
            const auto* d = static_cast<const CWData*>(node->Data);
            setCell(node, tree, QStringLiteral("ggCWRules_ID"), QString::number(d->Number));
            setCell(node, tree, QStringLiteral("ggCWRules_Name"), d->Name, &d->States[0]);
            setCell(node, tree, QStringLiteral("ggCWRules_Category1"), d->Category1, &d->States[1]);
            setCell(node, tree, QStringLiteral("ggCWRules_Offset1"), QString::number(d->Offset1));
            setCell(node, tree, QStringLiteral("ggCWRules_Category2"), d->Category2, &d->States[2]);
            setCell(node, tree, QStringLiteral("ggCWRules_Offset2"), QString::number(d->Offset2));
            setCell(node, tree, QStringLiteral("ggCWRules_Category3"), d->Category3, &d->States[3]);
            setCell(node, tree, QStringLiteral("ggCWRules_Offset3"), QString::number(d->Offset3));
        },
        std::make_unique<SummaryView>(ruleList_), ggCWRules, nullptr, nullptr);
    ggCWRules->SortByColumn(1, components::csUp);
    if (!upsizeWrapper_) upsizeWrapper_ = std::make_unique<components::TreeListWrapper>();
    upsizeWrapper_->Setup(
        [](components::TdxTreeListNode* node, components::TdxTreeList* tree) {
            const auto* d = static_cast<const CWData*>(node->Data);
            setCell(node, tree, QStringLiteral("ggCWSize_ID"), QString::number(d->Number));
            setCell(node, tree, QStringLiteral("ggCWSize_Name"), d->Name, &d->States[0]);
            setCell(node, tree, QStringLiteral("ggCWSize_Category"), d->Category, &d->States[1]);
            setCell(node, tree, QStringLiteral("ggCWSize_Offset"), QLocale().toString(d->Offset1));
        },
        std::make_unique<SummaryView>(upsizeList_), ggCWUpsize, nullptr, nullptr);
    ggCWUpsize->SortByColumn(0, components::csUp);
}

// Every summary record is looked up when the summary is built, whether its
// cells are ever drawn or not, so the warning before Finish sees them all.
void TfrmComboWizard::markExisting() {
    // Reset on each build, or a clash that has since been removed would still raise the question
    // in finish().
    foundExisting_ = false;
    const QColor red(255, 0, 0);
    auto mark = [&](CWData::CellCheck& c, bool exists) {
        c.checked = true;
        c.colour = exists ? red : QColor();
        // Any match sets this, a category name included. The question before writing therefore
        // also appears when all PLU numbers are free.
        if (exists) foundExisting_ = true;
    };
    const ListStruct* cats = categories_;
    auto category = [&](const QString& name) { return cats && CategoryNameExists(name, *cats); };
    for (auto& d : pluList_) {
        uint8_t* p = nullptr;
        // The pointer is tested before it is read, and a slot whose number is 0 is deleted and
        // counts as free.
        const bool pluExists = plus_ && d->Number > 0 && plus_->GetRecordPointer(uint32_t(d->Number), p) && p &&
                               platform::ByteView(p, 2).u16(0) != 0;
        mark(d->States[0], pluExists);
        mark(d->States[1], category(d->Category));
    }
    for (auto& d : ruleList_) {
        mark(d->States[0], rules_ && RuleNameExists(d->Name, *rules_));
        mark(d->States[1], category(d->Category1));
        mark(d->States[2], category(d->Category2));
        mark(d->States[3], category(d->Category3));
    }
    for (auto& d : upsizeList_) {
        mark(d->States[0], upsizes_ && RuleNameExists(d->Name, *upsizes_));
        mark(d->States[1], category(d->Category));
    }
}

// ---------------------------------------------------------------- Finish

bool TfrmComboWizard::finish() {
    // All five stores are needed. Refusing here keeps a combo from being written in part.
    if (!plus_ || !categories_ || !tills_ || !rules_ || !upsizes_) return false;
    // The new categories are numbered on a scratch copy first: a family that
    // would need a number from 253 on is refused before anything is written.
    {
        std::unique_ptr<ListStruct> scratch = components::WorkingCopy(*categories_);
        // Each name is really entered in the scratch copy, so later names see the numbers taken by
        // earlier ones. Once one fails, the remaining names are no longer tried.
        auto fits = [&](const QString& name) { return EnterComboCategory(name, *scratch) < FirstUnstoredNumber; };
        bool ok = true;
        for (const auto& d : pluList_) ok = ok && fits(d->Category);
        for (const auto& d : ruleList_) ok = ok && fits(d->Category1) && fits(d->Category2) && fits(d->Category3);
        for (const auto& d : upsizeList_) ok = ok && fits(d->Category);
        if (!ok) {
            const QString text = TranslateText(QStringLiteral("There are not enough free category numbers for this "
                                                              "combo: categories end at 252. Nothing was created."));
            // ShowMessage, like Confirm below, takes the place of the message box when it is set.
            if (ShowMessage) ShowMessage(text);
            else QMessageBox::warning(this, TranslateText(QStringLiteral("Error")), text);
            return false;
        }
    }
    // The flag comes from the last buildSummary, which runs each time the buttons lead to the
    // summary page.
    if (foundExisting_) {
        const QString q =
            TranslateText(QStringLiteral("All items highlighted in red already exist, continuing will overwrite the "
                                         "existing data. Do you wish to continue ?"));
        // A question before overwriting, not an error: titled as one.
        const bool yes = Confirm ? Confirm(q)
                                 : QMessageBox::warning(this, TranslateText(QStringLiteral("Warning")), q,
                                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return false;
    }
    // One record serves the whole loop. Number, description, category and all ten prices are set
    // anew on each pass, so nothing of the previous PLU is left in them.
    tillstore::Record<tillstore::ProdStruct> prod;
    prod.Construct();
    prod.Clear();
    prod.setChanged(1);
    for (const auto& d : pluList_) {
        if (d->Number < 1 || uint32_t(d->Number) >= plus_->Capacity()) continue;
        prod.setNumber(uint16_t(d->Number));
        // The store takes at most 19 characters here, so a longer name is cut although the summary
        // shows it in full.
        prod.setDescription(d->Name.left(19));
        // Resolves the name in the real store, adding the category on first use. Further PLUs with
        // the same category text find that entry again.
        prod.setCategoryID(EnterComboCategory(d->Category, *categories_, d->OptionInCombo == 1));
        for (int level = 1; level <= 10; ++level)
            prod.setPLV(level, int32_t(std::trunc(d->Prices[size_t(level - 1)] * 100.0)));
        plus_->PutRecord(uint32_t(d->Number), prod.data(), 0, tillstore::ProdStruct::Size);
        tillstore::SetTerminalsPLUFlag(uint16_t(d->Number), *tills_);
    }
    tillstore::SetTerminalsCategoryFlag(*tills_);
    for (const auto& d : ruleList_) {
        tillstore::Record<tillstore::RuleStruct> r;
        // Clearing leaves number 0, which asks EnterNamedRecord to find a number.
        r.Clear();
        // 31 characters leave room for the closing zero in the 32-byte name field, and this cut
        // name is the one compared with the stored rules.
        r.setName(d->Name.left(31));
        EnterNamedRecord(r.data(), tillstore::RuleStruct::Size, *rules_);
        if (r.number() == 0) continue;
        // These fields are set only now because EnterNamedRecord may have replaced the whole
        // record with a stored one of the same name. Fields not set here keep that record's
        // values.
        r.setChanged(1);
        r.setRuleType(1);
        const std::array<std::pair<QString, int32_t>, 3> pairs{
            {{d->Category1, d->Offset1}, {d->Category2, d->Offset2}, {d->Category3, d->Offset3}}};
        // Each pair takes 8 bytes, a 32-bit category number followed by its 32-bit offset. The
        // second pair thus lies at Parameters + 8 and + 12.
        for (size_t k = 0; k < pairs.size(); ++k) {
            r.bytes().setI32(tillstore::RuleStruct::Parameters + 8 * k, EnterComboCategory(pairs[k].first, *categories_));
            r.bytes().setI32(tillstore::RuleStruct::Parameters + 8 * k + 4, pairs[k].second);
        }
        // For a new rule, EnterNamedRecord has stored little more than number and name. This
        // second write brings in the parameters.
        rules_->PutRecord(r.number(), r.data(), 0, tillstore::RuleStruct::Size);
    }
    for (const auto& d : upsizeList_) {
        tillstore::Record<tillstore::UpsizeStruct> u;
        u.Clear();
        u.setName(d->Name.left(31));
        // Works as for the rules: the name finds or reserves the record first, and the remaining
        // fields follow.
        EnterNamedRecord(u.data(), tillstore::UpsizeStruct::Size, *upsizes_);
        if (u.number() == 0) continue;
        u.setChanged(1);
        u.setCategory(EnterComboCategory(d->Category, *categories_));
        u.setOffset(d->Offset1);
        upsizes_->PutRecord(u.number(), u.data(), 0, tillstore::UpsizeStruct::Size);
    }
    return true;
}

void InstallComboWizard() {
    // Registers a function that runs the wizard modally, so that the rest of the program can open
    // it without knowing the form's class. It returns true only if Finish went through.
    SetComboWizard([](QWidget* owner, ListStruct& plus, ListStruct& categories, ListStruct& tills, ListStruct& rules,
                      ListStruct& upsizes) {
        // The form lives on the stack until exec() returns, so the store references passed in
        // outlast the pointers it keeps.
        TfrmComboWizard wizard(owner);
        wizard.SetLists(&plus, &categories, &tills, &rules, &upsizes);
        return wizard.exec() == QDialog::Accepted;
    });
}

} // namespace setup::tills
