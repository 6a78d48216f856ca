// "Tax setup": the tax rates of the till side on a working copy of the tax
// store, a grid of the rates and a panel for the current one (categories,
// price levels and discount types, gross or net, percentage, threshold,
// style, VAT shown). OK makes the copy live; a change flags every till for
// a tax update (the frame's step).
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::StoreKind;
using tillstore::TaxStruct;

namespace {

// The result is a view on the bytes at p and not a copy, so its setters write straight into the
// stored record. edit() relies on this: nothing is copied back after a change.
TaxStruct taxOf(void* p) { return TaxStruct(platform::ByteView(static_cast<uint8_t*>(p), TaxStruct::Size)); }

// The price-level set is read LSB first, as the tax update and the RPL tax
// lines read it.
void setPriceLevelBit(const TaxStruct& t, unsigned n, bool on) {
    // Byte n / 8 holds the level and n % 8 is its bit, counted from the low end. Number 21 lands
    // in the third byte (21 / 8 = 2) under mask 0x20 (21 % 8 = 5). The caller checks that n is
    // below 48.
    const size_t at = TaxStruct::PriceLevelBits + n / 8;
    uint8_t b = t.bytes().u8(at);
    b = on ? uint8_t(b | (1u << (n % 8))) : uint8_t(b & ~(1u << (n % 8)));
    t.bytes().setU8(at, b);
}

// Each row of the grid stands for one tax record of the working copy, and the panel shows the
// current row. Panel signals go through edit(), which changes that record in place, while
// ShowTaxRecord() goes the other way and fills the panel from the record. loading_ keeps the
// second direction from setting off the first.
class TaxPage : public SystemPage {
public:
    explicit TaxPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    // 34 is the kind that the "Tax setup" node carries in the setup tree.
    std::vector<uint16_t> Kinds() const override { return {34}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        auto* left = new QVBoxLayout;
        auto* gridLabel = new QLabel(QStringLiteral("&Tax"), tab);
        ggTaxList = new TOvcCustomTable1(tab);
        ggTaxList->setObjectName(QStringLiteral("ggTaxList"));
        gridLabel->setBuddy(ggTaxList);
        left->addWidget(gridLabel);
        left->addWidget(ggTaxList);
        lay->addLayout(left, 2);

        auto* panel = new QFormLayout;
        clbTaxCategories = new QListWidget(tab);
        clbTaxCategories->setObjectName(QStringLiteral("clbTaxCategories"));
        clbTaxPLV = new QListWidget(tab);
        clbTaxPLV->setObjectName(QStringLiteral("clbTaxPLV"));
        grpTaxType = new QGroupBox(QStringLiteral("Calculated on"), tab);
        grpTaxType->setObjectName(QStringLiteral("grpTaxType"));
        auto* radios = new QHBoxLayout(grpTaxType);
        rdbGross = new QRadioButton(grpTaxType);
        rdbGross->setObjectName(QStringLiteral("rdbTaxGross"));
        rdbNet = new QRadioButton(grpTaxType);
        rdbNet->setObjectName(QStringLiteral("rdbTaxNet"));
        radios->addWidget(rdbGross);
        radios->addWidget(rdbNet);
        nedTaxPercentage = new QDoubleSpinBox(tab);
        nedTaxPercentage->setObjectName(QStringLiteral("nedTaxPercentage"));
        nedTaxPercentage->setDecimals(2);
        // The rate is stored as a 16-bit count of hundredths, so the largest value is 65535 / 100
        // = 655.35. A wider range would be cut off by the uint16_t cast in the change handler.
        nedTaxPercentage->setRange(0, 655.35);
        nedTaxPercentage->setSuffix(QStringLiteral("%"));
        nedTaxThreshold = new QDoubleSpinBox(tab);
        nedTaxThreshold->setObjectName(QStringLiteral("nedTaxThreshold"));
        nedTaxThreshold->setDecimals(2);
        // The threshold is 32 unsigned bits of hundredths: 4294967295 / 100 = 42949672.95.
        nedTaxThreshold->setRange(0, 42949672.95);
        cbxTaxStyle = new QComboBox(tab);
        cbxTaxStyle->setObjectName(QStringLiteral("cbxTaxStyle"));
        cbxTaxVAT = new QCheckBox(QStringLiteral("&Display VAT Tax"), tab);
        cbxTaxVAT->setObjectName(QStringLiteral("cbxTaxVAT"));
        // The buddy is what makes the & shortcut of a label move the focus to its field.
        auto labelled = [&](const char* text, QWidget* w) {
            auto* l = new QLabel(QString::fromLatin1(text), tab);
            l->setBuddy(w);
            panel->addRow(l, w);
        };
        labelled("&Categories", clbTaxCategories);
        labelled("P&rice levels", clbTaxPLV);
        panel->addRow(grpTaxType);
        labelled("&Percentage", nedTaxPercentage);
        labelled("&Minimum threshold", nedTaxThreshold);
        labelled("&Style", cbxTaxStyle);
        panel->addRow(cbxTaxVAT);
        lay->addLayout(panel, 3);
        // Comes last because the handlers and connections use the widgets created above.
        wire();
    }

    void Show(const ListItem&) override {
        ListStruct& taxes = s_.copy(StoreKind::Tax);
        // The categories are filled at the first Show only, from the live store. The price levels
        // and discount types below are built again on each Show, and the discount types come from
        // the working copy, so their unsaved changes appear here.
        if (!categoriesFilled_) {
            categoriesFilled_ = true;
            ClearNumberedList(clbTaxCategories);
            AddCheckItem(clbTaxCategories, Tr(" <All>"), 0);
            int32_t cursor;
            const ListStruct& categories = s_.live(StoreKind::Category);
            categories.First(cursor);
            while (uint8_t* p = categories.Next(cursor)) {
                const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                // Number 0 is taken by the <All> entry above, so a category record with that
                // number would appear as a second item for the same bit.
                if (c.number() != 0) AddCheckItem(clbTaxCategories, c.name(), c.number());
            }
        }
        ListStruct& discounts = s_.copy(StoreKind::DiscountType);
        ggTaxList->CommitChanges();
        // Adding check items to a list that is already connected can raise itemChanged. With the
        // guard set, edit() ignores it and the current tax record stays as it is.
        loading_ = true;
        ClearNumberedList(clbTaxPLV);
        auto& live = tillstore::SystemSettings();
        for (int level = 1; level <= 10; ++level) AddCheckItem(clbTaxPLV, live.priceLevelName(level), level);
        int32_t cursor;
        discounts.First(cursor);
        while (uint8_t* p = discounts.Next(cursor)) {
            const tillstore::DiscountTypeStruct t(platform::ByteView(p, tillstore::DiscountTypeStruct::Size));
            // Both sorts share one list and one bit set: price levels keep numbers 1 to 10 and
            // discount types 1 to 20 move up to 21 to 40. Discount type 5 is item 25, so it cannot
            // be mistaken for price level 5.
            if (t.number() >= 1 && t.number() <= 20) AddCheckItem(clbTaxPLV, t.name(), t.number() + 20);
        }
        loading_ = false;
        // With rows already present the grid keeps them and its current row. The panel still has
        // to be shown again, because the price-level list was just rebuilt and has lost its ticks.
        if (!ggTaxList->RowList.empty()) {
            ShowTaxRecord(ggTaxList->GetCurrentItem());
            return;
        }
        ggTaxList->ClearList();
        // Fifty taxes need both a corporate link and edition level 3; in the other cases the grid
        // has four rows.
        const int count = s_.settings.corporateLink() != 0 && s_.editionLevel == 3 ? 50 : 4;
        for (int n = 1; n <= count; ++n) {
            uint8_t* p = taxes.FindRecord(uint32_t(n));
            // A missing record and one numbered 0 are treated alike: a cleared record named "Tax
            // n" is put in its place, so each row has a record to edit. This happens in the
            // working copy and raises no tax flag.
            if (!p || taxOf(p).number() == 0) {
                tillstore::Record<TaxStruct> t;
                t.Clear();
                t.setName(QString::asprintf("Tax %i", n));
                t.setNumber(uint16_t(n));
                taxes.PutRecord(uint32_t(n), t.data(), 0, TaxStruct::Size);
                // Looked up again because p was null or pointed at the unnumbered record; the row
                // needs the address of the record as it now stands in the store.
                p = taxes.FindRecord(uint32_t(n));
            }
            ggTaxList->AddTList(uint32_t(n), p);
        }
        ggTaxList->SetRows();
        ShowTaxRecord(ggTaxList->GetCurrentItem());
    }

    // The grid's pending entry has to be committed at CommitGrids, before SwapTax hands the
    // working copy over as the live store.
    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) ggTaxList->CommitChanges();
        if (step == SaveStep::SwapTax) save.makeLive(StoreKind::Tax);
    }

    // The rows were built from record addresses in the copy, so the grid is emptied before the
    // copy is dropped. The next Show finds RowList empty and fills the grid again from a new copy.
    void AfterImport() override {
        ggTaxList->ClearList();
        ggTaxList->SetRows();
        s_.dropCopy(StoreKind::Tax);
    }

    void Close() override { ggTaxList->ClearList(); }

    TOvcCustomTable1* ggTaxList = nullptr;
    QListWidget *clbTaxCategories = nullptr, *clbTaxPLV = nullptr;
    QGroupBox* grpTaxType = nullptr;
    QRadioButton *rdbGross = nullptr, *rdbNet = nullptr;
    QDoubleSpinBox *nedTaxPercentage = nullptr, *nedTaxThreshold = nullptr;
    QComboBox* cbxTaxStyle = nullptr;
    QCheckBox* cbxTaxVAT = nullptr;

private:
    // The grid's handlers are all assigned before Loaded(), so they are in place for whatever it
    // triggers. The style items get the IDs 0 to 2, the values that are stored in the record's
    // type.
    void wire() {
        TOvcCustomTable1* g = ggTaxList;
        g->OnInitData = [this](TOvcCustomTable1*) {
            tillstore::AddComboBoxItem(cbxTaxStyle, Tr("USA"), 0);
            tillstore::AddComboBoxItem(cbxTaxStyle, Tr("VAT (conventional)"), 1);
            tillstore::AddComboBoxItem(cbxTaxStyle, Tr("VAT (alternative)"), 2);
            components::SetCaption(rdbGross, QStringLiteral("&Gross"));
            components::SetCaption(rdbNet, QStringLiteral("&Net"));
        };
        g->OnDefineColumns = [](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Active"), components::wpCheckbox, 66, 50);
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 30);
            grid->AddCellComponent(Tr("Description"), components::wpString, 16, 145, {}, {}, {}, {}, {}, true, {}, 17);
        };
        // The page raises the tax flag nowhere else. edit() does not touch the flag itself but
        // reports a panel change to the grid through FlagActiveUpdate.
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            s_.flags.tax = true;
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { ShowTaxRecord(item); };
        g->OnDisable = [this](TOvcCustomTable1*) { EnableTaxControls(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { EnableTaxControls(true); };
        g->Loaded();

        // Operators' edits only: filling the panel sets loading_.
        QObject::connect(nedTaxPercentage, &QDoubleSpinBox::valueChanged, nedTaxPercentage, [this](double v) {
            // Rounded to the nearest hundredth: 0.29 % stays 29.
            edit([&](const TaxStruct& t) {
                const long hundredths = std::lround(v * 100.0);
                // An unchanged value returns false, so the row is not flagged when the spin box
                // reports a number the record already holds.
                if (hundredths == t.rate()) return false;
                t.setRate(uint16_t(hundredths));
                return true;
            });
        });
        QObject::connect(nedTaxThreshold, &QDoubleSpinBox::valueChanged, nedTaxThreshold, [this](double v) {
            edit([&](const TaxStruct& t) {
                const long long hundredths = std::llround(v * 100.0);
                // The accessor is signed but the amount is unsigned, hence the casts both ways.
                // 30,000,000.00 is 3000000000 hundredths, which is stored as -1294967296 and reads
                // back as 3000000000 through uint32_t. The comparison is made in 64 bits so that
                // neither side turns negative.
                if (hundredths == int64_t(uint32_t(t.threshold()))) return false;
                t.setThreshold(int32_t(uint32_t(hundredths)));
                return true;
            });
        });
        QObject::connect(clbTaxCategories, &QListWidget::itemChanged, clbTaxCategories, [this](QListWidgetItem* item) {
            const int32_t n = ItemNumber(clbTaxCategories, clbTaxCategories->row(item));
            const bool on = item->checkState() == Qt::Checked;
            edit([&](const TaxStruct& t) {
                // The remainder keeps the bit index within 0 to 255. ShowTaxRecord reduces the
                // number in the same way, so the tick shown and the bit written belong together.
                t.setTaxesCategory(unsigned(n) % 256, on);
                return true;
            });
        });
        QObject::connect(clbTaxPLV, &QListWidget::itemChanged, clbTaxPLV, [this](QListWidgetItem* item) {
            const int32_t n = ItemNumber(clbTaxPLV, clbTaxPLV->row(item));
            const bool on = item->checkState() == Qt::Checked;
            edit([&](const TaxStruct& t) {
                // The set has 48 bits, in six bytes. A number outside it would change a byte
                // beyond the set, so it is refused without flagging the row; ShowTaxRecord applies
                // the same bounds.
                if (n < 0 || n >= 48) return false;
                setPriceLevelBit(t, unsigned(n), on);
                return true;
            });
        });
        QObject::connect(cbxTaxVAT, &QCheckBox::toggled, cbxTaxVAT, [this](bool on) {
            edit([&](const TaxStruct& t) {
                // Any non-zero value counts as on, so a stored value other than 1 is not rewritten
                // as long as the box stays ticked.
                if ((t.displayOnReceipt() != 0) == on) return false;
                t.setDisplayOnReceipt(on ? 1 : 0);
                return true;
            });
        });
        for (QRadioButton* r : {rdbGross, rdbNet})
            QObject::connect(r, &QRadioButton::toggled, r, [this, r](bool on) {
                // Switching from one button to the other makes both emit toggled. Only the button
                // going on stores its value, so one click leads to one edit.
                if (!on) return;
                // Gross or net is kept in the record's style (0 gross, 1 net), whereas the "Style"
                // combo box is kept in its type. Mixing up the two accessors would still compile.
                const uint16_t index = r == rdbNet ? 1 : 0;
                edit([&](const TaxStruct& t) {
                    if (t.style() == index) return false;
                    t.setStyle(index);
                    return true;
                });
            });
        QObject::connect(cbxTaxStyle, &QComboBox::currentIndexChanged, cbxTaxStyle, [this](int) {
            const int32_t style = SelectedNumber(cbxTaxStyle);
            edit([&](const TaxStruct& t) {
                t.setType(uint16_t(style));
                return true;
            });
        });
    }

    // An operator's change of the current record: stored, the row flagged.
    template <class F>
    void edit(F&& change) {
        // The change callback works directly on the record and returns whether it altered
        // something; the row is flagged only on true. While the panel is being filled, or when the
        // grid has no current item, the callback is not run at all.
        if (loading_) return;
        void* item = ggTaxList->GetCurrentItem();
        if (!item) return;
        if (change(taxOf(item))) ggTaxList->FlagActiveUpdate(1, false);
    }

    // Works on a cleared record into which the item is copied. A null item therefore shows zeros,
    // no ticks and gross instead of the values of the row shown before.
    void ShowTaxRecord(void* item) {
        tillstore::Record<TaxStruct> copy;
        copy.Clear();
        if (item) copy.bytes().copyIn(0, item, TaxStruct::Size);
        loading_ = true;
        nedTaxPercentage->setValue(copy.rate() * 0.01);
        nedTaxThreshold->setValue(uint32_t(copy.threshold()) * 0.01);
        SetChecks(clbTaxCategories, [&](int32_t n) { return copy.taxesCategory(unsigned(n) % 256); });
        SetChecks(clbTaxPLV, [&](int32_t n) { return n >= 0 && n < 48 && copy.taxesPriceLevel(unsigned(n)); });
        cbxTaxStyle->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTaxStyle, copy.type()));
        cbxTaxVAT->setChecked(copy.displayOnReceipt() != 0);
        (copy.style() == 1 ? rdbNet : rdbGross)->setChecked(true);
        // A style above 1 is neither gross nor net, so both buttons must be off. Qt does not let
        // the checked button of an exclusive group be unchecked, so exclusiveness is lifted from
        // rdbGross, which the line above has just checked, and then restored.
        if (copy.style() > 1) {
            rdbGross->setAutoExclusive(false);
            rdbGross->setChecked(false);
            rdbNet->setChecked(false);
            rdbGross->setAutoExclusive(true);
        }
        // The guard is set to false, not back to its earlier value. Do not call this method in the
        // middle of another guarded fill; Show() ends its own one first.
        loading_ = false;
    }

    void EnableTaxControls(bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{grpTaxType, nedTaxPercentage, nedTaxThreshold, clbTaxCategories,
                                                          clbTaxPLV, cbxTaxStyle, cbxTaxVAT})
            w->setEnabled(on);
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    bool loading_ = false;
    bool categoriesFilled_ = false;
};

} // namespace

// The caller owns the page. The page keeps references to the frame and its state, so both have to
// outlive it.
std::unique_ptr<SystemPage> MakeTaxPage(TfrmSystem& d) { return std::make_unique<TaxPage>(d); }

} // namespace setup::system
