// Four small pages under "Till settings": the highest table number, the
// maximum tender with dollar or cent entry, the kitchen-monitor mode of the
// tills of a scope (all, a location, a till), and the drinking age limit.
// The values go into the settings copy (the tills get the settings update,
// except for the age limit, which flags the tills of locations with a drink
// mode) or into the till copy (the kitchen-monitor mode, with the till
// update of each till it changes).
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QButtonGroup>
#include <QGroupBox>

#include "setup/system/fSystem.h"
#include "setup/system/scopedtillmode.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"

namespace setup::system {

using tillstore::ListStruct;
using tillstore::TillStruct;

// The tills of a tree node's scope in the till copy: 1 every till, 2 the
// tills of location Number, 3 till Number; none for scope 0.
void ForEachTillOfScope(ListStruct& tills, const ListItem& node, const std::function<void(const TillStruct&)>& fn) {
    // A scope other than 0, 2 and 3 meets neither test below, so every till is passed on.
    if (node.Scope == 0) return;
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        // t is a view on the record in the store and not a copy of it, so a setter called by fn
        // changes the till copy itself.
        const TillStruct t(platform::ByteView(p, TillStruct::Size));
        if (node.Scope == 2 && t.areaNumber() != int32_t(node.Number)) continue;
        if (node.Scope == 3 && t.tillId() != node.Number) continue;
        fn(t);
    }
}

namespace {

class MaxTablePage : public SystemPage {
public:
    explicit MaxTablePage(TfrmSystem& d) : s_(d.state()) {}
    void Build(QWidget* tab) override {
        auto* form = new QFormLayout(tab);
        txtMaxTable = new QSpinBox(tab);
        txtMaxTable->setObjectName(QStringLiteral("txtMaxTable"));
        // The range is that of the 16-bit setting, so the casts below lose nothing.
        txtMaxTable->setRange(0, 65535);
        txtMaxTable->setGroupSeparatorShown(true);
        form->addRow(new QLabel(QStringLiteral("Table number"), tab), txtMaxTable);
        QObject::connect(txtMaxTable, &QSpinBox::valueChanged, txtMaxTable, [this](int v) {
            // valueChanged comes for the page's own fill as well as for the user, and filling_
            // holds the handler back then. The comparison is with the settings copy, which each
            // change updates: going from 99 to 120 and back to 99 stores twice and leaves the flag
            // set.
            if (filling_ || uint16_t(v) == s_.settings.maximumTableNumber()) return;
            s_.settings.setMaximumTableNumber(uint16_t(v));
            s_.flags.settings = true;
        });
    }
    void FillAtCreation() override {
        filling_ = true;
        txtMaxTable->setValue(s_.settings.maximumTableNumber());
        filling_ = false;
    }
    QSpinBox* txtMaxTable = nullptr;

private:
    SystemSetupState& s_;
    bool filling_ = false;
};

class MaxTenderPage : public SystemPage {
public:
    explicit MaxTenderPage(TfrmSystem& d) : d_(d), s_(d.state()) {}
    void Build(QWidget* tab) override {
        auto* form = new QFormLayout(tab);
        txtMaxTender = new QSpinBox(tab);
        txtMaxTender->setObjectName(QStringLiteral("txtMaxTender"));
        // The field is in whole dollars while the setting counts hundreds, so the top of 1000000
        // is stored as 10000.
        txtMaxTender->setRange(0, 1000000);
        txtMaxTender->setPrefix(QStringLiteral("$"));
        txtMaxTender->setGroupSeparatorShown(true);
        form->addRow(new QLabel(QStringLiteral("Maximum dollar amount"), tab), txtMaxTender);
        form->addRow(new QLabel(QStringLiteral("must be in multiples of 100"), tab));
        rgbDollarEntry = new QGroupBox(QStringLiteral("Dollar Entry"), tab);
        rgbDollarEntry->setObjectName(QStringLiteral("rgbDollarEntry"));
        auto* row = new QHBoxLayout(rgbDollarEntry);
        entry_ = new QButtonGroup(rgbDollarEntry);
        const char* items[] = {"Dollars", "Cents"};
        for (int i = 0; i < 2; ++i) {
            auto* b = new QRadioButton(QString::fromLatin1(items[i]), rgbDollarEntry);
            b->setObjectName(QStringLiteral("rgbDollarEntry%1").arg(i));
            row->addWidget(b);
            entry_->addButton(b, i);
        }
        form->addRow(rgbDollarEntry);
        // editingFinished, unlike valueChanged, waits for Return or the loss of focus. While 500
        // is being typed the field passes through 5 and 50, which would each bring the warning.
        QObject::connect(txtMaxTender, &QSpinBox::editingFinished, txtMaxTender, [this] { txtMaxTenderChange(); });
        // Stored from the buttons' state however it was changed; the page's
        // own setting of the stored mode changes nothing.
        QObject::connect(entry_, &QButtonGroup::idToggled, rgbDollarEntry, [this](int id, bool on) {
            // A switch in the group toggles two buttons, the old one off and the new one on; only
            // the latter tells the mode.
            if (!on) return;
            // Button 0, Dollars, is stored as 1 and button 1, Cents, as 0; FillAtCreation maps the
            // other way.
            const uint8_t mode = id == 0 ? 1 : 0;
            if (mode == s_.settings.dollarEntryMode()) return;
            s_.settings.setDollarEntryMode(mode);
            s_.flags.settings = true;
        });
    }
    void FillAtCreation() override {
        // The product is taken in 64 bits and capped at the top of the field: a stored 30000000
        // would give 3000000000, past the range of a 32-bit int. setValue does not emit
        // editingFinished, so this line stores nothing.
        txtMaxTender->setValue(int(std::min<int64_t>(int64_t(s_.settings.maximumTender()) * 100, 1000000)));
        entry_->button(s_.settings.dollarEntryMode() == 0 ? 1 : 0)->setChecked(true);
    }
    void txtMaxTenderChange() {
        const uint32_t value = uint32_t(txtMaxTender->value());
        if (value % 100 != 0) {
            d_.Warn(Tr("Note: The maximum tender amount must be in multiples of $100."), Tr("Warning"));
            // An entry of 250 becomes 200 here. The field is read again below, so the number
            // stored is 2, from the corrected amount.
            txtMaxTender->setValue(int(value - value % 100));
        }
        const int32_t hundreds = txtMaxTender->value() / 100;
        // Leaving the field without a change gets this far too and must not flag the settings.
        if (hundreds == s_.settings.maximumTender()) return;
        s_.settings.setMaximumTender(hundreds);
        s_.flags.settings = true;
    }
    QSpinBox* txtMaxTender = nullptr;
    QGroupBox* rgbDollarEntry = nullptr;

private:
    TfrmSystem& d_;
    SystemSetupState& s_;
    QButtonGroup* entry_ = nullptr;
};

class AgeLimitPage : public SystemPage {
public:
    explicit AgeLimitPage(TfrmSystem& d) : s_(d.state()) {}
    void Build(QWidget* tab) override {
        auto* form = new QFormLayout(tab);
        numAgeLimit = new QSpinBox(tab);
        numAgeLimit->setObjectName(QStringLiteral("numAgeLimit"));
        numAgeLimit->setRange(0, 255);
        numDrinkDefault = new QSpinBox(tab);
        numDrinkDefault->setObjectName(QStringLiteral("numDrinkDefault"));
        numDrinkDefault->setRange(0, 255);
        auto* drinksLabel = new QLabel(QStringLiteral("Default drinks"), tab);
        form->addRow(new QLabel(QStringLiteral("Age limit"), tab), numAgeLimit);
        form->addRow(drinksLabel, numDrinkDefault);
        // The drinks field is filled and connected like the age limit but hidden together with its
        // label, so the user cannot change it here.
        drinksLabel->hide();
        numDrinkDefault->hide();
        QObject::connect(numAgeLimit, &QSpinBox::valueChanged, numAgeLimit, [this](int v) {
            // Both fields run from 0 to 255, the range of the 8-bit settings, so the casts lose
            // nothing. As on the table page, the fill itself must not count as a change.
            if (filling_ || uint8_t(v) == s_.settings.drinkingAgeLimit()) return;
            s_.settings.setDrinkingAgeLimit(uint8_t(v));
            s_.flags.drinkLimits = true;
        });
        QObject::connect(numDrinkDefault, &QSpinBox::valueChanged, numDrinkDefault, [this](int v) {
            if (filling_ || uint8_t(v) == s_.settings.drinkDefault()) return;
            s_.settings.setDrinkDefault(uint8_t(v));
            s_.flags.drinkLimits = true;
        });
    }
    void FillAtCreation() override {
        filling_ = true;
        numAgeLimit->setValue(s_.settings.drinkingAgeLimit());
        numDrinkDefault->setValue(s_.settings.drinkDefault());
        filling_ = false;
    }
    QSpinBox* numAgeLimit = nullptr;
    QSpinBox* numDrinkDefault = nullptr;

private:
    SystemSetupState& s_;
    bool filling_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeMaxTablePage(TfrmSystem& d) { return std::make_unique<MaxTablePage>(d); }
std::unique_ptr<SystemPage> MakeMaxTenderPage(TfrmSystem& d) { return std::make_unique<MaxTenderPage>(d); }
// The shared page is given the choices and two functions that read and write the mode of one till.
// The numbers beside the names are the stored values: Auto is 3, and 2 is not offered. The setter
// narrows to 16 bits, which all three choices fit, and it can write through t although t is const,
// because t is only a view on the record.
std::unique_ptr<SystemPage> MakeKitchenModePage(TfrmSystem& d) {
    return std::make_unique<ScopedTillModePage>(
        d, 72, "cboKMCMode", std::vector<ScopedTillModePage::Choice>{{"Off", 0}, {"On", 1}, {"Auto", 3}},
        [](const TillStruct& t) { return int32_t(t.kitchenMode()); },
        [](const TillStruct& t, int32_t v) { t.setKitchenMode(uint16_t(v)); });
}
std::unique_ptr<SystemPage> MakeAgeLimitPage(TfrmSystem& d) { return std::make_unique<AgeLimitPage>(d); }

} // namespace setup::system
