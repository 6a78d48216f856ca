#pragma once
// TfrmMemberWizard, the member setup dialog's "Wizard": creates one customer
// for every member ID of a range that no customer of the store carries yet,
// all of one member type, name, loyalty and account setting and limit. It
// writes only into the customer store the member setup dialog hands it (that
// dialog's working copy); the member setup dialog makes the result live.
//
// OK refuses, with a message and the dialog left open, a range whose bounds
// lie outside 1 to 999999999 or that holds more than 20001 IDs; any other
// range is generated and the dialog closes with OK.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <QString>

#include "components/fDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tillstore {
class ListStruct;
}

namespace setup::tills {

// The most IDs one run creates.
constexpr uint32_t MemberWizardMaxRange = 20000;  // last - first
constexpr uint32_t MemberWizardMaxID = 999999999;

class TfrmMemberWizard : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmMemberWizard(QWidget* owner = nullptr);
    ~TfrmMemberWizard() override;
    static TfrmMemberWizard* Instance();

    // The customer store checked and filled; not owned.
    void SetMemberList(tillstore::ListStruct* customers) { customers_ = customers; }

    QLabel* Label9 = nullptr;
    QLineEdit *txtLoyNo = nullptr, *txtLoyNo2 = nullptr, *edtName = nullptr, *txtAccLimit = nullptr;
    QComboBox* cbxMemberType = nullptr;
    QCheckBox *chkMemLoy = nullptr, *chkMemAcc = nullptr;

    // False (with the message) for an ID above 999999999, below 1, or one a
    // customer of the store already carries.
    bool CheckMemberID(int64_t memberId);
    // OK's work: false (with the message) when the range is refused.
    bool Generate();
    // How many customers the last Generate created.
    int Created() const { return created_; }

    // The warning boxes' way out; a test may answer them.
    std::function<void(const QString& text)> ShowWarning;

private:
    void warn(const QString& text);
    tillstore::ListStruct* customers_ = nullptr;
    int created_ = 0;
};

} // namespace setup::tills
