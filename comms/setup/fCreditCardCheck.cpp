/*
 * Runs the wait for a card verification as a modal form: a one-second timer polls a process-wide
 * result state, and the form then holds the approval or the failure until OK closes it.
 * CreditResult writes that state and the next OnFlash tick picks it up, so the verifier needs no
 * pointer to the director or the form. The constructor resets the state and starts the timer,
 * Initialize fills in the request, and FormShowModal runs the event loop and returns 1 or 2. The
 * result texts have to be in place before CreditResult is called, because the tick copies them
 * once.
 */
#include "comms/setup/fCreditCardCheck.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/common/common.h"
#include "platform/translate.h"

namespace comms::setup {

using platform::TranslateText;

namespace {
QPointer<TfrmCreditCardCheck>& instance() {
    static QPointer<TfrmCreditCardCheck> p;
    return p;
}
// The width is 16 in both directions: a four-character text gets twelve spaces after it, and a
// twenty-character one loses its last four.
QString padCut16(const QString& text) { return text.leftJustified(16, QLatin1Char(' '), true); }
} // namespace

CreditCheckState& CreditCheck() {
    static CreditCheckState state;
    return state;
}

TfrmCreditCardCheck* TfrmCreditCardCheck::Instance() { return instance().data(); }

TfrmCreditCardCheck::TfrmCreditCardCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCreditCardCheck"));
    setWindowTitle(TranslateText(QStringLiteral("Credit Card Verification")));
    // Asks for a title bar without a close button. Together with the empty reject() this keeps the
    // user from leaving before there is a result.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    instance() = this;
    auto* lay = new QVBoxLayout(this);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblVerifying = label("lblVerifying", TranslateText(QStringLiteral("Verifying credit card details")));
    lay->addWidget(lblVerifying);
    lblPleaseWait = label("lblPleaseWait", TranslateText(QStringLiteral("Please Wait ...")));
    QFont bold = lblPleaseWait->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    lblPleaseWait->setFont(bold);
    lay->addWidget(lblPleaseWait);
    auto* card = new QHBoxLayout();
    lblName = label("lblName", TranslateText(QStringLiteral("Card #:")));
    lblNameDisplay = label("lblNameDisplay", QString());
    card->addWidget(lblName);
    card->addWidget(lblNameDisplay, 1);
    lay->addLayout(card);
    auto* amount = new QHBoxLayout();
    lblAmount = label("lblAmount", TranslateText(QStringLiteral("Amount:")));
    lblAmountDisplay = label("lblAmountDisplay", QString());
    amount->addWidget(lblAmount);
    amount->addWidget(lblAmountDisplay, 1);
    lay->addLayout(amount);
    mmoError = new QPlainTextEdit(this);
    mmoError->setObjectName(QStringLiteral("mmoError"));
    mmoError->setReadOnly(true);
    mmoError->setFrameShape(QFrame::NoFrame);
    lay->addWidget(mmoError);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch(1);
    btnOK = new QPushButton(TranslateText(QStringLiteral("OK")), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    bottom->addWidget(btnOK);
    lay->addWidget(pnlBottom);
    btnPassed = new QPushButton(QStringLiteral("pass"), this);
    btnPassed->setObjectName(QStringLiteral("btnPassed"));
    btnFail = new QPushButton(QStringLiteral("fail"), this);
    btnFail->setObjectName(QStringLiteral("btnFail"));
    btnPassed->hide();
    btnFail->hide();
    tmeFlash = new QTimer(this);
    tmeFlash->setObjectName(QStringLiteral("tmeFlash"));
    tmeFlash->setInterval(1000);
    setFixedSize(320, 220);
}

TfrmCreditCardCheck::~TfrmCreditCardCheck() {
    // The comparison keeps a newer form registered when an older one is destroyed after it.
    if (instance() == this) instance() = nullptr;
}

TddCreditCardCheck::TddCreditCardCheck() {
    CreateForm(form_);
    // The form is the context of these connections, so they end with it. The lambdas hold a bare
    // pointer to the director, which has to outlive the ticks.
    QObject::connect(form_->tmeFlash, &QTimer::timeout, form_, [this] { OnFlash(); });
    QObject::connect(form_->btnOK, &QPushButton::clicked, form_, [this] { OnOK(); });
    QObject::connect(form_->btnPassed, &QPushButton::clicked, form_, [this] { OnTestPass(); });
    QObject::connect(form_->btnFail, &QPushButton::clicked, form_, [this] { OnTestFail(); });
    flash_ = false;
    // The shared state may still hold the previous card's outcome. Without this reset the first
    // tick would show it as the answer for the new card.
    CreditCheck().cdt = cpWaiting;
    CreditCheck().displayStr.clear();
    form_->mmoError->hide();
    // OK stays out of reach until OnFlash shows this panel, so modalResult_ is already 1 or 2 when
    // the user can press it.
    form_->pnlBottom->hide();
    // The flashing starts with the form, before it is shown.
    form_->tmeFlash->start();
}

TddCreditCardCheck::~TddCreditCardCheck() {
    // Stopped first, so that no tick runs OnFlash on a director that is being taken apart.
    if (form_) form_->tmeFlash->stop();
    DestroyForm(form_);
}

// Call it before the form is shown, or the card and amount labels are blank. The second parameter
// is ignored. The configuration texts are cleared before the load, so a failed load cannot leave
// those of an earlier call.
void TddCreditCardCheck::Initialize(uint16_t terminal, uint16_t, uint32_t configValue, uint32_t reference,
                                    uint32_t clerk, int32_t amountCents, int32_t secondAmount, int32_t third,
                                    const QString& cardNumber, const QString& expiry, const QString& authorisation) {
    Terminal = terminal;
    ConfigValue = configValue;
    Reference = reference;
    Clerk = clerk;
    Amount = amountCents;
    Amount2 = secondAmount;
    Third = third;
    CardNumber = cardNumber;
    Expiry = expiry;
    RequestAuth = authorisation;
    // Configuration 1 of the back office gives the mask, path, directory
    // and item text; without it (no such row, no back office) they are empty.
    Mask.clear();
    Path.clear();
    Directory.clear();
    ItemText.clear();
    try {
        config_.Clear();
        config_.ID = 1;
        config_.Load();
        if (config_.DB && config_.DB->IsLoaded() && config_.ID == 1) {
            Mask = config_.Mask;
            Path = config_.Path;
            Directory = config_.Directory;
            ItemText = config_.ItemText;
        }
    } catch (...) {
        // Loaded without a check: a configuration that cannot be read is none.
    }
    form_->lblNameDisplay->setText(cardNumber);
    // Dividing by 100.0 keeps the cents: 1250 is formatted as 12.5, not 12.
    form_->lblAmountDisplay->setText(framework::Common().FloatToCurrencyString(amountCents / 100.0));
}

int TddCreditCardCheck::FormShowModal() { return form_->exec(); }

// Zero alone means approved; 1 and -1 both fail, so the argument is not a TCreditPassed value,
// where 1 means waiting.
void TddCreditCardCheck::CreditResult(int32_t value) { CreditCheck().cdt = value == 0 ? cpPassed : cpFailed; }

void TddCreditCardCheck::OnFlash() {
    CreditCheckState& s = CreditCheck();
    form_->lblPleaseWait->setVisible(flash_);
    flash_ = !flash_;
    if (s.cdt == cpWaiting) {
        // Time is counted in ticks: at 1000 ms each, the 120th reaches the default limit of
        // 120000. A result reported before that tick wins, since this branch needs cpWaiting. On a
        // time-out the code falls through to the failed branch, which shows displayStr like a
        // verifier's own text.
        waitedMs_ += form_->tmeFlash->interval();
        if (waitedMs_ < VerificationTimeoutMs) return;
        s.displayStr = TranslateText(QStringLiteral("Card verification timed out"));
        s.cdt = cpFailed;
    }
    if (s.cdt == cpPassed) {
        modalResult_ = 1;
        form_->lblPleaseWait->setText(TranslateText(QStringLiteral("  Approved")));
        form_->mmoError->setPlainText(s.displayStr);
        Message = s.displayStr;
        ExpiryText = padCut16(s.expstr);
        AuthText = padCut16(s.authstr);
        form_->mmoError->show();
    } else {
        modalResult_ = 2;
        form_->lblPleaseWait->setText(TranslateText(QStringLiteral("   Failed")));
        form_->mmoError->setPlainText(s.displayStr);
        Message = s.displayStr;
        form_->mmoError->show();
    }
    // Without the stop the next tick would blink the result and handle it again. A later
    // CreditResult no longer changes what is shown.
    form_->tmeFlash->stop();
    form_->pnlBottom->show();
    // This same tick may have hidden the label at its start.
    form_->lblPleaseWait->show();
}

void TddCreditCardCheck::OnOK() { form_->done(modalResult_); }

QString PerformCreditCardExpense(double, const QString&, const QString&, bool& passed) {
    // No verification library stands behind it: nothing is authorised.
    passed = false;
    return QString();
}

} // namespace comms::setup
