/*
 * Drives two small dialogs through their widgets: an alert window that gathers texts while it is
 * open, and a status bar setup that edits a reset time held by the caller. The reset time travels
 * as one integer, with 0 for no automatic reset.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "shell/fMinorAlert.h"
#include "shell/fStatusBarConfig.h"

using namespace shell;

// Texts are joined without a separator, and the number 7 does not show. Closing by the button or
// the window empties the memo, but the same window object serves the next alert until it is freed.
TEST(MinorAlert, CollectsTextsUntilClosed) {
    ShowMinorError("a");
    ShowMinorError("b", 7);
    TfrmMinorError* w = MinorErrorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Memo1->toPlainText(), "ab");
    w->cmbOK->click();
    EXPECT_FALSE(w->isVisible());
    ShowMinorError("c");
    EXPECT_EQ(MinorErrorWindow(), w);
    EXPECT_EQ(w->Memo1->toPlainText(), "c");
    w->close();
    EXPECT_EQ(w->Memo1->toPlainText(), "");
    FreeMinorErrorWindow();
    EXPECT_EQ(MinorErrorWindow(), nullptr);
}

// The stored value is whole 24-second units plus one, which leaves 0 free for "off". 6:00 is 21600
// seconds, or 900 units, stored as 901. 23:59:59 gives 3599 full units, stored as 3600 and shown
// as 23:59:36.
TEST(StatusbarConfig, ResetTimeInUnitsOf24Seconds) {
    struct Case { QTime t; int32_t stored; QTime shown; };
    const Case cases[] = {
        {QTime(6, 0), 901, QTime(6, 0)},
        {QTime(0, 0), 1, QTime(0, 0)},
        {QTime(0, 0, 20), 1, QTime(0, 0)},
        {QTime(0, 0, 24), 2, QTime(0, 0, 24)},
        {QTime(23, 59, 59), 3600, QTime(23, 59, 36)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeStatusbarResetTime(c.t), c.stored) << c.t.toString().toStdString();
        EXPECT_EQ(DecodeStatusbarResetTime(c.stored), c.shown);
    }
    EXPECT_FALSE(DecodeStatusbarResetTime(0).isValid());
}

// The dialog writes to the caller's variable when OK is clicked, so resetTime must outlive it.
// Midnight stores 1, while a cleared check box stores 0, and the next dialog opens with the box
// clear.
TEST(StatusbarConfig, DialogSetsTheWindowsResetTime) {
    int32_t resetTime = 901;
    auto* d = new TfrmSBConfig(resetTime);
    EXPECT_EQ(d->windowTitle(), "Statusbar Configuration");
    EXPECT_TRUE(d->chkAutoReset->isChecked());
    EXPECT_TRUE(d->dteResetTime->isEnabled());
    EXPECT_EQ(d->dteResetTime->time(), QTime(6, 0));
    d->dteResetTime->setTime(QTime(0, 0));
    d->cmbOK->click();
    EXPECT_EQ(resetTime, 1);

    d = new TfrmSBConfig(resetTime);
    d->chkAutoReset->click();
    EXPECT_FALSE(d->dteResetTime->isEnabled());
    d->cmbOK->click();
    EXPECT_EQ(resetTime, 0);

    d = new TfrmSBConfig(resetTime);
    EXPECT_FALSE(d->chkAutoReset->isChecked());
    EXPECT_FALSE(d->dteResetTime->isEnabled());
    d->close();
}
