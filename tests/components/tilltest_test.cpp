// The till test window as it opens and as its statistics change.
#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>

#include "components/fTillTest.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"
#include "tillstore/systemsettings.h"

using namespace components;

namespace {

// A bar that shows a position, not the busy stripe of a run of unknown length.
bool showsAPosition(const QProgressBar* bar) { return bar->maximum() > bar->minimum(); }

struct TillTestWindow {
    testsupport::TempProgramFolder folder;
    TfrmTillTest* window = nullptr;
    explicit TillTestWindow(bool withData) {
        platform::SettingsStore::reset();
        tillstore::SystemSettings().SetDefaults();
        if (withData) CreateTillTestData();
        window = new TfrmTillTest;
    }
    ~TillTestWindow() {
        delete window;
        FreeTillTestData();
    }
};

} // namespace

// Nothing queued, with or without the statistics made: an empty bar. Once
// messages are queued the bar counts them, and it empties again, never
// turning busy, when the counts are dropped.
TEST(TillTestWindow, TheBarIsEmptyNotBusyWhileNothingIsQueued) {
    for (const bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "statistics made" : "no statistics");
        TillTestWindow w(withData);
        QProgressBar* bar = w.window->pbTest;
        EXPECT_TRUE(showsAPosition(bar));
        EXPECT_LE(bar->value(), bar->minimum());
        if (!withData) continue;
        TTestData* d = TillTestData();
        d->NoteQueued();
        d->NoteQueued();
        d->NoteFinished();
        EXPECT_EQ(bar->maximum(), 2);
        EXPECT_EQ(bar->value(), 1);
        d->Reset();
        EXPECT_TRUE(showsAPosition(bar));
        EXPECT_EQ(bar->value(), 0);
    }
}

// "&Size increments" marks its key for the increment field; the '&' is not
// shown as text.
TEST(TillTestWindow, TheIncrementLabelMarksItsKey) {
    TillTestWindow w(false);
    const QLabel* label = nullptr;
    for (const QLabel* l : w.window->findChildren<QLabel*>())
        if (l->text() == QLatin1String("&Size increments")) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), w.window->numIncrement);
}
