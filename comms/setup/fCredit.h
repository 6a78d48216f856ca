#pragma once
// TfrmCredit, "Credit setup": the product-list items that carry a card
// sale's card number, authorisation, expiry and tip, the approval delay and
// card mask of the tills and the card requests, and the outside approval
// software: its type, program file, batch folder, item code and text
// (Protobase) or merchant index and input folder (input-folder software).
// "Configure CFG" builds the approval software's terminal configuration.
//
// Everything the operator chooses, the files and folders of the "..."
// buttons included, is held by the dialog until OK; Cancel changes nothing.
// OK stores the changed settings in the settings block (in SQL mode also in
// the back-office options and the "CC_CreditFile" / "CC_CreditBatch"
// machine values), rewrites the settings file, and flags the till updates:
// a changed item marks every till's Area update (SQL mode: update type 5
// for all tills), a changed software type or approval delay every till's
// System update (type 7); in SQL mode either also queues type 27 for till 1
// at priority so the update thread reads the options back.
//
// One dialog at a time (Instance()); it frees itself when it closes. Main
// thread only.

#include <functional>
#include <utility>
#include <vector>
#include <QString>

#include "components/fDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace comms::setup {

class TfrmCredit : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmCredit(QWidget* owner = nullptr);
    ~TfrmCredit() override;
    static TfrmCredit* Instance();
    // Where SQL mode's four item lists come from: the back office's saleable
    // items of the stock types Supplied and Other, as (text, PLU). Tests put
    // their own; an empty function restores the back office.
    using ItemSource = std::function<std::vector<std::pair<QString, int32_t>>()>;
    static ItemSource& SqlItemSource();

    // The file and folder pickers; tests answer them themselves (empty: not
    // confirmed).
    std::function<QString(const QString& start)> ChooseProgramFile, ChooseBatchFolder, ChooseInputFolder;

    QTabWidget* pgeCredit = nullptr;
    QComboBox *cbxCard = nullptr, *cbxAuth = nullptr, *cbxExpiry = nullptr, *cbxTips = nullptr;
    QLineEdit* txtADelay = nullptr;
    QLineEdit* smpMask = nullptr;
    QComboBox* cbxCreditSW = nullptr;
    QStackedWidget* pgCreditType = nullptr;
    QLineEdit *txtCodeVers = nullptr, *txtBatch = nullptr, *txtTPInput = nullptr;
    QToolButton *btnFWUpdate = nullptr, *btnBatch = nullptr, *Button2 = nullptr;
    QLineEdit* nedItemCode = nullptr;
    QLineEdit* txtItemText = nullptr;
    QLineEdit* numMerchant = nullptr;
    QPushButton* Button1 = nullptr;

    void cbxCreditSWChange();
    void btnFWUpdateClick();
    void btnPBBatchClick();
    void Button2Click();
    void Button1Click();
    void cmbOKClick();
    // The RPL import's "#ResetTotals": the dialog keeps no card transactions,
    // so there is nothing to drop; TransactionsRemoved says it was asked.
    void RemoveAllTransactions();

signals:
    void TransactionsRemoved();

private:
    QString programFile_, inputFolder_;
};

void OpenCreditDialog(QWidget* owner);

} // namespace comms::setup
