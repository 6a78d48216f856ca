// The card verification dialog driven by a verifier that reports through
// CreditResult, and the card expense check.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "comms/setup/fCreditCardCheck.h"
#include "tests/support/waitfor.h"

using namespace comms::setup;

namespace {

// Reports once the form is up, then presses OK when it is offered; what the
// form showed meanwhile is kept.
struct Verifier {
    explicit Verifier(TddCreditCardCheck& d) : director(d) {}
    std::function<void()> report;
    QString shownResult, shownMessage;
    bool okWasHiddenWhileWaiting = false;
    int run() {
        // run() blocks in Direct(), so this timer is what lets the test act meanwhile: its ticks
        // arrive through the event loop that Direct() keeps running.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmCreditCardCheck* f = director.form();
            if (!f->isVisible()) return;
            if (report) {
                // Read before report() is called, because the report is what brings up the panel
                // with the OK button.
                okWasHiddenWhileWaiting = !f->pnlBottom->isVisible();
                report();
                // Clearing the callback moves the poll to its second phase. Later ticks skip this
                // block and wait for the panel, so the result is reported once per run.
                report = nullptr;
                return;
            }
            if (!f->pnlBottom->isVisible()) return;
            shownResult = f->lblPleaseWait->text();
            shownMessage = f->mmoError->toPlainText();
            // Stopped before the click, so that no further tick can press OK again while the form
            // is closing.
            poll.stop();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        poll.start();
        return director.Direct();
    }
    TddCreditCardCheck& director;
};

} // namespace

TEST(CardVerification, AnApprovalShowsApprovedAndGivesTheAuthorisationAndExpiryPaddedToSixteen) {
    TddCreditCardCheck d;
    // The sixth argument is the amount in hundredths: 12345 has to appear as 123.45 on the form.
    d.Initialize(3, 0, 1, 77, 12, 12345, 0, 0, "4111111111111111", "0526", "");
    EXPECT_EQ(d.form()->lblNameDisplay->text(), "4111111111111111");
    EXPECT_TRUE(d.form()->lblAmountDisplay->text().contains("123.45")) << d.form()->lblAmountDisplay->text().toStdString();
    Verifier v(d);
    v.report = [] {
        CreditCheck().displayStr = "Approved 123456";
        CreditCheck().authstr = "123456";
        CreditCheck().expstr = "0526";
        TddCreditCardCheck::CreditResult(0);
    };
    EXPECT_EQ(v.run(), 1);
    EXPECT_TRUE(v.okWasHiddenWhileWaiting);
    EXPECT_EQ(v.shownResult, "  Approved");
    EXPECT_EQ(v.shownMessage, "Approved 123456");
    // Six characters and ten blanks make sixteen; the four of the expiry below get twelve. Callers
    // therefore receive fixed-width text and not the bare code.
    EXPECT_EQ(d.AuthText, "123456          ");
    EXPECT_EQ(d.ExpiryText, "0526            ");
    EXPECT_EQ(d.Message, "Approved 123456");
}

TEST(CardVerification, AnyOtherResultShowsFailedAndDirectAnswersTwo) {
    TddCreditCardCheck d;
    d.Initialize(3, 0, 1, 77, 12, 500, 0, 0, "5500000000000004", "0127", "");
    Verifier v(d);
    v.report = [] {
        // Only the display text is filled in, so the test sees a message come through on a failure
        // while the authorisation stays empty.
        CreditCheck().displayStr = "Declined";
        TddCreditCardCheck::CreditResult(7);
    };
    EXPECT_EQ(v.run(), 2);
    EXPECT_EQ(v.shownResult, "   Failed");
    EXPECT_EQ(d.Message, "Declined");
    EXPECT_TRUE(d.AuthText.isEmpty());
}

TEST(CardVerification, AVerificationThatNeverReportsFailsAfterTheTimeOut) {
    // The time-out is a static shared by all directors, so the old value is put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early.
    const int before = TddCreditCardCheck::VerificationTimeoutMs;
    TddCreditCardCheck::VerificationTimeoutMs = 1000;
    TddCreditCardCheck d;
    d.Initialize(3, 0, 1, 77, 12, 500, 0, 0, "5500000000000004", "0127", "");
    Verifier v(d);
    // An empty lambda still counts as a set callback. The verifier goes through its first phase
    // without reporting, and then waits until the time-out brings up the panel.
    v.report = [] {};
    EXPECT_EQ(v.run(), 2);
    EXPECT_EQ(v.shownMessage, "Card verification timed out");
    TddCreditCardCheck::VerificationTimeoutMs = before;
}

TEST(CardVerification, ANewDirectorResetsTheSharedResultToWaiting) {
    // Leftovers of an earlier verification are planted first; constructing the director alone has
    // to clear them, before Initialize is called.
    CreditCheck().cdt = cpPassed;
    CreditCheck().displayStr = "old";
    TddCreditCardCheck d;
    EXPECT_EQ(CreditCheck().cdt, cpWaiting);
    EXPECT_TRUE(CreditCheck().displayStr.isEmpty());
    EXPECT_FALSE(d.form()->btnPassed->isVisible());
    EXPECT_FALSE(d.form()->btnFail->isVisible());
}

TEST(CardExpenseCheck, NeverPassesAndAnswersAnEmptyMessage) {
    for (double amount : {0.0, 12.5, 1e6}) {
        bool passed = true;
        EXPECT_TRUE(PerformCreditCardExpense(amount, "4111", "9999", passed).isEmpty());
        EXPECT_FALSE(passed);
    }
}
