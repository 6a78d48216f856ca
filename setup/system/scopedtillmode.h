#pragma once
// A page that sets one field of the tills of a tree node's scope (scope 1
// every till, 2 the tills of location Number, 3 till Number, 0 none) in the
// dialog's till copy: its list shows the tills' common value (0 with no till
// in scope, no selection when they differ), and the operator's choice goes
// into every till of the scope that differs, with its Till update flag.
// Main thread only.

#include <functional>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"

namespace setup::system {

void ForEachTillOfScope(tillstore::ListStruct& tills, const ListItem& node,
                        const std::function<void(const tillstore::TillStruct&)>& fn);

class ScopedTillModePage : public SystemPage {
public:
    struct Choice {
        const char* text;
        int32_t value;
    };
    ScopedTillModePage(TfrmSystem& d, uint16_t kind, const char* comboName, std::vector<Choice> choices,
                       std::function<int32_t(const tillstore::TillStruct&)> get,
                       std::function<void(const tillstore::TillStruct&, int32_t)> set)
        : d_(d), s_(d.state()), kind_(kind), name_(comboName), choices_(std::move(choices)), get_(std::move(get)),
          set_(std::move(set)) {}

    std::vector<uint16_t> Kinds() const override { return {kind_}; }

    void Build(QWidget* tab) override {
        auto* form = new QFormLayout(tab);
        box = new QComboBox(tab);
        box->setObjectName(QString::fromLatin1(name_));
        form->addRow(new QLabel(QStringLiteral("Mode"), tab), box);
        // Only the operator's own choice acts.
        QObject::connect(box, &QComboBox::activated, box, [this](int) { changed(); });
    }
    void FillAtCreation() override {
        ClearNumberedCombo(box);
        for (const Choice& c : choices_) tillstore::AddComboBoxItem(box, Tr(c.text), c.value);
    }
    void Show(const ListItem& node) override {
        bool found = false, mixed = false;
        int32_t common = 0;
        ForEachTillOfScope(s_.tills(), node, [&](const tillstore::TillStruct& t) {
            if (mixed) return;
            if (!found) {
                common = get_(t);
                found = true;
            } else if (get_(t) != common) {
                mixed = true;
            }
        });
        box->setCurrentIndex(mixed ? -1 : tillstore::ComboBoxIndexOfID(box, common));
    }
    void Close() override { ClearNumberedCombo(box); }

    QComboBox* box = nullptr;

private:
    void changed() {
        const ListItem node = d_.ActiveItem();
        if (node.Kind != kind_) return;
        const int32_t value = SelectedNumber(box, 0);
        ForEachTillOfScope(s_.tills(), node, [&](const tillstore::TillStruct& t) {
            if (get_(t) == value) return;
            set_(t, value);
            t.setUpdate(tillstore::ukTill, 1);
        });
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    uint16_t kind_;
    const char* name_;
    std::vector<Choice> choices_;
    std::function<int32_t(const tillstore::TillStruct&)> get_;
    std::function<void(const tillstore::TillStruct&, int32_t)> set_;
};

} // namespace setup::system
