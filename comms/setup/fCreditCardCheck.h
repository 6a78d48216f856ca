#pragma once
// The card verification of a back-office card payment (the suite order's
// card payment) and the card expense check of the tag top-up.
//
// TddCreditCardCheck shows the card and the amount, flashes "Please Wait
// ..." until a verifier reports through CreditResult (after setting the
// unit's result texts: displayStr, expstr, authstr), then shows the result
// until OK: Direct() answers 1 for an approved card, 2 for a failed one, and
// the director's Message, ExpiryText and AuthText hold the result.
// Initialize copies the Mask, Path, Directory and ItemText of the back
// office's card configuration 1 for the verifier (empty without one). A
// verification that has not reported within VerificationTimeoutMs fails
// with "Card verification timed out", so the form never waits for ever.
//
// The result state is process-wide: a second director made while one
// waits resets it for both. PerformCreditCardExpense authorises nothing: it
// always answers not passed with an empty message, so no tag is ever
// credited through it. The tag top-up of a sale the back office posts
// reaches it through the data-access library's card expense procedure.
//
// Main thread only, but PerformCreditCardExpense: any thread may call it.

#include <cstdint>
#include <QDialog>
#include <QString>

#include "framework/bo/directors.h"
#include "objects/venue/cardconfig.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace comms::setup {

enum TCreditPassed { cpPassed = 0, cpWaiting = 1, cpFailed = 2 };

// The unit's shared result state.
struct CreditCheckState {
    TCreditPassed cdt = cpWaiting;
    QString displayStr, expstr, authstr;
};
CreditCheckState& CreditCheck();

class TfrmCreditCardCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreditCardCheck(QWidget* parent = nullptr);
    static TfrmCreditCardCheck* Instance();
    ~TfrmCreditCardCheck() override;

    QLabel *lblVerifying = nullptr, *lblPleaseWait = nullptr, *lblName = nullptr, *lblNameDisplay = nullptr,
           *lblAmount = nullptr, *lblAmountDisplay = nullptr;
    QPlainTextEdit* mmoError = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton *btnOK = nullptr, *btnPassed = nullptr, *btnFail = nullptr;
    QTimer* tmeFlash = nullptr;

protected:
    void reject() override {}   // no way out but OK once a result is shown
};

class TddCreditCardCheck : public framework::bo::TModifyDialogDirector {
public:
    // How long a verification may stay unreported (a test may shorten it).
    static inline int VerificationTimeoutMs = 120000;

    TddCreditCardCheck();
    ~TddCreditCardCheck() override;

    void Initialize(uint16_t terminal, uint16_t unused, uint32_t configValue, uint32_t reference, uint32_t clerk,
                    int32_t amountCents, int32_t secondAmount, int32_t third, const QString& cardNumber,
                    const QString& expiry, const QString& authorisation);
    int FormShowModal() override;
    void CopyObjectToGUI() override {}
    void CopyGUIToObject() override {}

    static void CreditResult(int32_t value);
    void OnTestPass() { CreditCheck().cdt = cpPassed; }
    void OnTestFail() { CreditCheck().cdt = cpFailed; }
    void OnFlash();
    void OnOK();

    TfrmCreditCardCheck* form() const { return form_; }

    // The request.
    uint16_t Terminal = 0;
    uint32_t ConfigValue = 0, Reference = 0, Clerk = 0;
    int32_t Amount = 0, Amount2 = 0, Third = 0;
    QString Mask, Path, Directory, ItemText;
    QString CardNumber, Expiry, RequestAuth;
    // The result.
    QString Message, ExpiryText, AuthText;

private:
    TfrmCreditCardCheck* form_ = nullptr;
    objects::venue::TCreditCardConfig config_;
    bool flash_ = false;
    int modalResult_ = 0;
    int waitedMs_ = 0;
};

// The tag top-up's check: never passed, empty message.
QString PerformCreditCardExpense(double amount, const QString& card, const QString& card2, bool& passed);

} // namespace comms::setup
