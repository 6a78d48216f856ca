// What an RPL file dropped into the running program's folder does to the
// main window's own parts: a U line ticks the Update menu's selective items
// from the word it sets, the run shows the word in force again and puts the
// new word in force at its end; "#ResetTotals" asks an open credit setup
// dialog to drop its card transactions.
#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QPushButton>
#include <QTimer>

#include "comms/setup/fCredit.h"
#include "platform/settings.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/programvalues.h"

using testsupport::waitFor;

namespace {

class ProgramRplRunSteps : public ::testing::Test {
protected:
    void SetUp() override {
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        tillstore::SystemSettings().SetDefaults();
    }
    void TearDown() override {
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    void start(uint16_t updateWord) {
        programtest::startInProcess(window);
        tillstore::SystemSettings().setUpdateOptions(updateWord);
        window->ShowUpdateMenuChecks();
    }
    QString dropName() const { return tillstore::BaseName() + QStringLiteral(".rpl"); }
    // Drops the file and waits for the program's timer to take and delete it.
    bool drop(const QByteArray& text) {
        home.write(dropName(), text);
        return waitFor([&] { return !home.exists(dropName()); });
    }
    QAction* item(const char* name) const { return shell::MainUi()->item(QLatin1String(name)); }

    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
    QString baseName;
};

} // namespace

// The ticks the U line sets from its word are overwritten at once by the
// refresh from the word the run holds (0); the word shows once the run ends.
TEST_F(ProgramRplRunSteps, UpdateLineTicksItsWordThenTheRunShowsTheWordInForce) {
    start(0);
    std::vector<bool> keypad, other;
    QObject::connect(item("smuKeypad"), &QAction::toggled, [&](bool on) { keypad.push_back(on); });
    QObject::connect(item("smuOther"), &QAction::toggled, [&](bool on) { other.push_back(on); });
    ASSERT_TRUE(drop("eU, on\r\n"));
    EXPECT_EQ(keypad, (std::vector<bool>{true, false, true})) << "ticked from the line, cleared, ticked at the end";
    EXPECT_EQ(other, keypad);
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 255);
    for (const char* n : {"Update1", "smuKeypad", "smuPLU", "smuMember", "smuOther"}) EXPECT_TRUE(item(n)->isChecked()) << n;
    EXPECT_TRUE(window->updateChecks[0] && window->updateChecks[4]);

    keypad.clear();
    ASSERT_TRUE(drop("eU, OFF\r\n"));
    EXPECT_EQ(keypad, (std::vector<bool>{false})) << "cleared as the run starts, and so it stays";
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0);
    for (const char* n : {"Update1", "smuKeypad", "smuPLU", "smuMember", "smuOther"}) EXPECT_FALSE(item(n)->isChecked()) << n;
}

TEST_F(ProgramRplRunSteps, ResetTotalsAsksTheOpenCreditDialogToDropItsTransactions) {
    start(255);
    ASSERT_TRUE(drop("#ResetTotals\r\n")) << "no credit dialog open: nothing to ask";

    int removed = 0;
    bool driven = false, stillOpen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        comms::setup::TfrmCredit* d = comms::setup::TfrmCredit::Instance();
        if (!d || !d->isVisible()) return;
        poll.stop();
        QObject::connect(d, &comms::setup::TfrmCredit::TransactionsRemoved, [&] { ++removed; });
        driven = drop("; totals\r\n#ResetTotals\r\n");
        stillOpen = d->isVisible();
        d->cmbCancel->click();
    });
    poll.start();
    item("CreditData")->trigger();
    ASSERT_TRUE(waitFor([&] { return driven && !comms::setup::TfrmCredit::Instance(); }));
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(stillOpen);
}
