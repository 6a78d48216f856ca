/*
 * Checks the splash window and the debug window of the link driver. Creating the first TKelvoNet
 * of the process shows the splash, which later links leave alone; its timer fills a progress bar
 * and then frees the window. The debug window gathers trace lines in a bounded buffer until they
 * are displayed. Timer steps are called by hand, and the process-wide totals are compared with
 * their value at the start of a test.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include "links/frmdebug.h"
#include "links/frmsplash.h"
#include "links/jkelvonet.h"
#include "tests/support/waitfor.h"

using namespace links;

namespace {
int splashWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFSplash*>(w)) ++n;
    return n;
}
} // namespace

TEST(DriverSplash, OnlyTheFirstLinkShowsIt) {
    const int before = TKelvoNet::GetTotal();
    TKelvoNet first;
    // Links alive before this test would have had the splash already, so its presence is checked
    // only when there were none.
    if (before == 0) {
        ASSERT_TRUE(FSplash);
        EXPECT_TRUE(FSplash->isVisible());
    }
    const int shown = splashWindows();
    EXPECT_LE(shown, 1);
    TKelvoNet second;
    EXPECT_EQ(splashWindows(), shown);
    EXPECT_EQ(TKelvoNet::GetTotal(), before + 2);
}

TEST(DriverSplash, AlternativePictureByProgramName) {
    // Only the file name counts, without its folder and in either case, but it must match to the
    // end: a further ".bak" fails.
    EXPECT_TRUE(TFSplash::UsesAlternativePicture(QStringLiteral("torlin32.exe")));
    EXPECT_TRUE(TFSplash::UsesAlternativePicture(QStringLiteral("/opt/pos/TORLIN32.EXE")));
    EXPECT_FALSE(TFSplash::UsesAlternativePicture(QStringLiteral("/opt/pos/corvix")));
    EXPECT_FALSE(TFSplash::UsesAlternativePicture(QStringLiteral("TORLIN32.EXE.bak")));
}

TEST(DriverSplash, FillsItsBarThenFreesItself) {
    // The guarded pointer turns null when the window deletes itself, which a plain pointer could
    // not show.
    QPointer<TFSplash> s = new TFSplash;
    s->show();
    EXPECT_EQ(s->lblVersion->text(), QStringLiteral("KelvoNet Driver Version: 2.00"));
    EXPECT_EQ(s->lblCreated->text(), QStringLiteral("Created: April 20th, 2004"));
    EXPECT_TRUE(s->lblVersion->font().bold());
    EXPECT_EQ(s->size(), QSize(154, 149));
    // Stopped so that only the calls below move the bar: ten fill it to 100, and the eleventh
    // frees the window.
    s->myTimer->stop();
    for (int i = 0; i < 10; ++i) s->myTimerTimer();
    EXPECT_EQ(s->myProgressBar->value(), 100);
    ASSERT_TRUE(s);
    s->myTimerTimer();
    EXPECT_TRUE(testsupport::waitFor([&] { return s.isNull(); }));
}

TEST(DriverDebug, TraceBufferKeepsAboutFiveThousandLines) {
    TFDebug d;
    for (int i = 1; i <= 5001; ++i) d.AddDebugString(QString::number(i));
    EXPECT_EQ(d.TraceBuffer().size(), 5001);
    EXPECT_EQ(d.TraceBuffer().first(), QStringLiteral("1"));
    // At 5001 lines the buffer is full: one more pushes out the oldest, so the size stays and the
    // first line becomes 2.
    d.AddDebugString(QStringLiteral("5002"));
    EXPECT_EQ(d.TraceBuffer().size(), 5001);
    EXPECT_EQ(d.TraceBuffer().first(), QStringLiteral("2"));
    d.DisplayDebug();
    EXPECT_TRUE(d.TraceBuffer().isEmpty());
    EXPECT_TRUE(d.myMemo->toPlainText().endsWith(QStringLiteral("5001\n5002")));
}

TEST(DriverDebug, CaptionAndPanels) {
    TFDebug d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("KelvoNet debugger v2.00 April 20th, 2004"));
    EXPECT_EQ(d.PanelText(0), QStringLiteral("closed"));
    d.Port(3);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("KelvoNet debugger comport=3"));
    d.State(QStringLiteral("sIdle"));
    EXPECT_EQ(d.PanelText(0), QStringLiteral("sIdle"));
    d.TimerStatus(1, 300, true);
    EXPECT_EQ(d.PanelText(1), QStringLiteral("300 heartbeat  ON"));
    d.TimerStatus(2, 100, false);
    EXPECT_EQ(d.PanelText(2), QStringLiteral("100 timeout  OFF"));
    const int before = TFDebug::ShownCount();
    d.myShow();
    d.myShow();
    EXPECT_TRUE(d.isVisible());
    // Showing a window that is already shown is not counted again.
    EXPECT_EQ(TFDebug::ShownCount(), before + 1);
}
