#pragma once
// TfrmMember, "Member Setup": the operator's editor of the customer records
// the tills use for members and accounts. Edits go to a copy of the
// customer store and a till copy (MemberWorkingSet: the copies, the edits'
// till flags and OK's commit; the form binds its widgets to it); the points
// and balances the tills change all day are read-only here and taken from
// the live store at OK, so a till's posting while the dialog is open is
// never lost. OK writes
// tblCustomer in one transaction, then the till and customer files, makes
// both copies live and rebuilds the member index; a failure is reported
// and the dialog stays open. Cancel drops every edit. Main thread only.

#include <functional>
#include <QByteArray>

#include "components/fDialog.h"
#include "components/ondemand.h"
#include "setup/tills/memberworkingset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
}

namespace setup::tills {

class TfrmMemberWizard;

class TfrmMember : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmMember(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmMember() override;
    static TfrmMember* Instance();

    components::TOvcCustomTable1* tblMember = nullptr;
    QLabel *numLoyaltyPoints = nullptr, *numLoyaltyWorth = nullptr, *numAccountWorth = nullptr;
    QTabWidget* pgeMemType = nullptr;
    QWidget *TabSheet1 = nullptr, *tabLoy = nullptr;
    // The Details page (address and phones) is built when first shown or
    // asked for, and then shows the current member.
    components::DemandPage detailsPage;
    components::OnDemand<QPlainTextEdit> memAddress{detailsPage};
    components::OnDemand<QLineEdit> txtPhoneH{detailsPage}, txtPhoneO{detailsPage};
    QLineEdit *txtLoyNo = nullptr, *txtLoyPoints = nullptr, *txtAccBal = nullptr, *txtAccLimit = nullptr;
    QComboBox* cbxMemberType = nullptr;
    QCheckBox *chkMemLoy = nullptr, *chkMemAcc = nullptr;
    QPushButton* btnWizard = nullptr;

    // The till copy, made at the first call (the first edit that flags a
    // till): a dialog closed by OK before that leaves the till store as it
    // is.
    tillstore::ListStruct* TillCopy() const { return ws_.Tills(); }
    tillstore::ListStruct* MemberCopy() const { return ws_.Members(); }
    // The copies, their edits and flag rules.
    MemberWorkingSet& WorkingSet() { return ws_; }

    void ShowMemberDetails(uint8_t* record);
    // The member-number check; the refusal text, or empty when valid.
    QString IDValid(int64_t number, uint8_t* record) const;
    bool tblMemberFlagUpdate(uint32_t key, void* item, int value);
    void txtLoyNoExit();
    void txtAccLimitExit();
    void RecalcTotals();
    // "Wizard": runs the member wizard on the working copy and reloads the
    // grid and totals when it ends with OK.
    void btnWizardClick();
    // Runs the wizard modally; a test may drive it instead.
    std::function<int(TfrmMemberWizard& wizard)> RunWizard;

    bool Save();
    std::function<void(const QString& text)> ShowSaveError;
    std::function<void(const QString& text)> ShowWarning;

private:
    void buildForm();
    void buildDetailsPage();
    void showTotals(double points, int64_t balance);
    void wireGrid();
    void activeClick(QCheckBox* box, bool loyalty);
    void textEdited(int field);
    uint8_t* current() const;
    void refuse(const QString& text);
    // The list's part of an edit of the current member's boxes.
    void edited(const MemberWorkingSet::Change& change);

    localdb::LocalData* data_ = nullptr;
    MemberWorkingSet ws_;
    QByteArray numberText_;
    // Until the member list has first loaded; the pages' state it asked for
    // meanwhile.
    bool opening_ = true, pagesOn_ = true;
    bool showingMember_ = false;   // a member's details are being shown
};

void OpenMemberDialog(QWidget* owner);

} // namespace setup::tills
