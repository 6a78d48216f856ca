// The system setup dialog's frame in this process: its tree and value
// nodes, the pages of the frame, OK committing the copies with their files,
// Cancel leaving everything as it was, and a failed save keeping the dialog
// open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "tests/setup/system/systemsite.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using setup::system::TfrmSystem;

namespace {

// Gives a path under the site's folder the form that the snapshots use as keys. Any other path
// comes back unchanged.
QString relative(const SystemSite& site, const QString& path) {
    return path.startsWith(site.folder.path()) ? path.mid(site.folder.path().size()) : path;
}

// Rename fails for files whose name ends with the suffix.
struct FailingRename : platform::FileLayer {
    explicit FailingRename(QString suffix) : suffix_(std::move(suffix)) {}
    bool rename(const QString& from, const QString& to) override {
        // Refuses without calling the real rename, so the target file keeps its old content.
        if (to.endsWith(suffix_)) return false;
        return platform::FileLayer::rename(from, to);
    }
    // Both sync calls succeed without doing anything, so a refused rename is the only failure this
    // layer brings in.
    bool sync(int) override { return true; }
    bool syncFolder(const QString&) override { return true; }
    QString suffix_;
};

} // namespace

// Nodes 65 and 66 are a radio pair, so ticking one has to untick the other. Comparing the list of
// changed files as a whole also proves that no other file was rewritten with new content.
TEST(SystemDialog, TwentyFourHourTickedAndConfirmedChangesItsByteFlagsEveryTillAndLeavesOtherFilesAlone) {
    SystemSite site;
    const Files before = site.Snapshot();
    const QString sys = relative(site, tillstore::SystemSettingsPath());
    const QString tillFile = site.store(StoreKind::Till).FileName();
    {
        Dialog d(site);
        EXPECT_EQ(d.dlg.windowTitle(), QStringLiteral("System Setup"));
        ASSERT_TRUE(d.node(65) && d.node(66));
        EXPECT_FALSE(TfrmSystem::IsChecked(d.node(65)));
        EXPECT_TRUE(TfrmSystem::IsChecked(d.node(66)));
        d.click(65);
        EXPECT_FALSE(TfrmSystem::IsChecked(d.node(66))) << "radio siblings untick";
        d.ok();
        EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    }
    const Files after = site.Snapshot();
    EXPECT_EQ(SystemSite::Changed(before, after), (QStringList{sys, tillFile}));
    // One byte is changed in the old content and the whole file compared, so a stray write
    // anywhere else in the settings fails too.
    QByteArray expected = before.at(sys);
    expected[4136] = 1;
    EXPECT_EQ(after.at(sys), expected);
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 1);
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_NE(t.bytes().i32(48), 0) << "System update of till " << t.tillId();
        // Kinds 8 and 2 must stay clear: this setting asks for the System update alone, not for
        // every update a till knows.
        EXPECT_EQ(t.update(8), 0);
        EXPECT_EQ(t.update(2), 0);
    }
}

// Opening and confirming must be neutral: a control that showed a default wrongly would store a
// changed value on OK.
TEST(SystemDialog, NewSettingsShowTheirDefaultsAndConfirmingUnchangedFlagsNothing) {
    SystemSite site;
    const Files before = site.Snapshot();
    {
        Dialog d(site);
        struct Expect { uint16_t kind; bool checked; };
        for (Expect e : {Expect{74, true}, {52, true}, {26, true}, {9, true}, {60, false}, {50, false}, {25, false},
                         {48, false}, {56, false}, {57, false}, {22, true}, {21, false}, {23, false}, {12, true},
                         {15, true}, {66, true}, {77, true}})
            EXPECT_EQ(TfrmSystem::IsChecked(d.node(e.kind)), e.checked) << e.kind;
        EXPECT_DOUBLE_EQ(d.find<QDoubleSpinBox>("nedRounding")->value(), 0.05);
        EXPECT_NE(d.node(76), nullptr) << "drivers licence setup is listed at edition 3";
        d.ok();
    }
    // The settings and trading-date files are rewritten with their own bytes;
    // the till file only gets a new header date.
    QStringList changed = SystemSite::Changed(before, site.Snapshot());
    changed.removeAll(site.store(StoreKind::Till).FileName());
    EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char(' ')).toStdString();
    // All 24 kinds are checked, so an update asked for without a change cannot hide in one the
    // other tests do not look at.
    for (const tillstore::TillStruct& t : site.tills())
        for (int k = 0; k < 24; ++k) EXPECT_EQ(t.update(k), 0) << "kind " << k;
}

// The stored 2 is turned into 3 by OK without a click. It therefore counts as a change and flags
// the tills.
TEST(SystemDialog, AutoSortOfTwoShowsExcludeMasterTillAndIsStoredAsThree) {
    SystemSite site;
    tillstore::SystemSettings().setGroupAutoSort(2);
    Dialog d(site);
    EXPECT_TRUE(TfrmSystem::IsChecked(d.node(79)));
    d.ok();
    EXPECT_EQ(tillstore::SystemSettings().groupAutoSort(), 3);
    EXPECT_NE(site.tills()[0].update(7), 0);
}

// Mode 3 matches none of the three radio nodes. With none ticked, OK has no choice to store, so it
// keeps the mode and asks for no update.
TEST(SystemDialog, RoundingModeAboveTwoShowsNoChoiceAndStaysAsItWas) {
    SystemSite site;
    tillstore::SystemSettings().setRoundingMode(3);
    Dialog d(site);
    for (uint16_t k : {21, 22, 23}) EXPECT_FALSE(TfrmSystem::IsChecked(d.node(k)));
    d.ok();
    EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 3);
    EXPECT_EQ(site.tills()[0].update(8), 0);
}

TEST(SystemDialog, RoundingAmountIsStoredInHundredthsAndFlagsTheTillsWhileRoundingIsOn) {
    struct Case { double shown; int16_t stored; bool tillUpdate; };
    // The first amount equals the default, so it is stored as 5 but flags nothing; 0.53 becomes 53
    // and 0.1 becomes 10, and both flag the tills. Each case gets a fresh site, so the default is
    // in place again.
    for (Case c : {Case{0.05, 5, false}, {0.53, 53, true}, {0.1, 10, true}}) {
        SystemSite site;
        Dialog d(site);
        d.show(22);
        EXPECT_EQ(d.dlg.pgeSystem->currentIndex(), setup::system::tabRounding);
        d.find<QDoubleSpinBox>("nedRounding")->setValue(c.shown);
        d.ok();
        // Reads the 16-bit field at offset 100 directly, so the scaling is checked as stored and
        // not through an accessor.
        EXPECT_EQ(tillstore::SystemSettings().view().i16(100), c.stored) << c.shown;
        EXPECT_EQ(site.tills()[0].update(8) != 0, c.tillUpdate) << c.shown;
    }
}

TEST(SystemDialog, SleepModeAllLocationsOffSetsEveryLocationFlagsItsTillsAndJournalsOnce) {
    SystemSite site;
    // Both locations start at 0, so the 1 expected after OK can only come from the dialog.
    for (uint16_t n : {1, 2}) {
        uint8_t* a = site.store(StoreKind::Area).FindRecord(n);
        tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).setSleepMode(0);
    }
    Dialog d(site);
    // Location nodes are numbered 10000 plus the location's number. Their tick is the inverse of
    // the byte: 0 shows checked and 1 unchecked.
    QTreeWidgetItem* bar = d.node(10001);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(TfrmSystem::IsChecked(bar)) << "sleep byte 0 shows checked";
    d.click(30);
    EXPECT_FALSE(TfrmSystem::IsChecked(bar)) << "ticking all locations unticks each";
    d.click(32);
    // Empties the activity collected so far, so the count below covers only what OK writes.
    platform::takeUnsunkActivity();
    d.ok();
    for (uint16_t n : {1, 2}) {
        uint8_t* a = site.store(StoreKind::Area).FindRecord(n);
        EXPECT_EQ(tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).sleepMode(), 1) << n;
    }
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(5), 0) << t.tillId();
    int journalled = 0;
    for (const QString& line : platform::takeUnsunkActivity())
        if (line.contains(QLatin1String("In All Areas Sleep mode"))) ++journalled;
    // Two locations change, but the choice for all of them is journalled as one line, not one per
    // location.
    EXPECT_EQ(journalled, 1);
}

// Only location 1 is set to 0, so the two differ. Unticking the all-locations node must bring back
// each one's own state, not tick or untick both alike.
TEST(SystemDialog, UntickingAllLocationsRestoresTheStoredSleepStates) {
    SystemSite site;
    uint8_t* a = site.store(StoreKind::Area).FindRecord(1);
    tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).setSleepMode(0);
    Dialog d(site);
    d.click(30);
    EXPECT_FALSE(TfrmSystem::IsChecked(d.node(10001)));
    d.click(30);
    EXPECT_TRUE(TfrmSystem::IsChecked(d.node(10001)));
    EXPECT_FALSE(TfrmSystem::IsChecked(d.node(10002)));
    d.click(10002);
    // The node was already unticked. Changing a single location must not tick it again.
    EXPECT_FALSE(TfrmSystem::IsChecked(d.node(30)));
}

TEST(SystemDialog, ForceKeypadUpdatesWarnsOnEveryActivationAndGroupNodesShowTheBlankPage) {
    SystemSite site;
    Dialog d(site);
    d.show(48);
    // Going to another node in between makes the second visit to 48 a new activation, hence two
    // warnings. Node 54 is a group without a page of its own and shows page 0.
    d.show(54);
    EXPECT_EQ(d.dlg.pgeSystem->currentIndex(), 0);
    d.show(48);
    ASSERT_EQ(d.warnings.size(), 2);
    EXPECT_TRUE(d.warnings[0].startsWith(QStringLiteral("Warning: Note: enabling this option")));
}

TEST(SystemDialog, DisabledPagesAreEnabledOnFirstShowing) {
    SystemSite site;
    Dialog d(site);
    // The page is fetched before it is shown, so the same widget is seen first disabled and then
    // enabled.
    QWidget* times = d.dlg.page(setup::system::tabTradingTimes);
    EXPECT_FALSE(times->isEnabled());
    d.show(36);
    EXPECT_TRUE(times->isEnabled());
    // This page was never shown, so it is enabled by design and not by the first showing.
    EXPECT_TRUE(d.dlg.page(setup::system::tabGraphics)->isEnabled()) << "designed enabled";
}

TEST(SystemDialog, TradingTimesAreWrittenToTheTradingDateFile) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(36);
        auto* week = d.find<QComboBox>("cboTradingWeek");
        week->setCurrentIndex(3);
        d.find<QTimeEdit>("txtTradingDay")->setTime(QTime(4, 30));
        d.ok();
    }
    const QByteArray file = site.folder.read(tillstore::TradingDateFileName());
    // The size is checked first because the view below is laid over exactly 20 bytes.
    ASSERT_EQ(file.size(), 20);
    const tillstore::TradingDateStruct t(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(file.data())), 20));
    EXPECT_EQ(t.firstWeekDay(), 3);
    EXPECT_EQ(t.startHour(), 4);
    EXPECT_EQ(t.startMinute(), 30);
    // OK must update the trading date held in memory as well as the file.
    EXPECT_EQ(setup::rpl::RplServices().tradingDate().startHour(), 4);
}

TEST(SystemDialog, TypedWeekDayThatNamesNoDayKeepsTheStoredOne) {
    SystemSite site;
    // Stored before the dialog opens, so 5 is the value it loads and has to fall back on.
    setup::rpl::RplServices().tradingDate().setFirstWeekDay(5);
    {
        Dialog d(site);
        auto* week = d.find<QComboBox>("cboTradingWeek");
        // setEditText changes the text without choosing an entry. The text matches no day, so OK
        // must not store an index made from it.
        week->setEditText(QStringLiteral("Someday"));
        d.ok();
    }
    EXPECT_EQ(setup::rpl::RplServices().tradingDate().firstWeekDay(), 5);
}

// A failure in one file must undo the whole save: files, settings in memory and till flags all
// have to be as they were, and the click on node 65 must still wait in the open dialog.
TEST(SystemDialog, AFailedWriteIsReportedChangesNothingAndKeepsTheDialogOpen) {
    SystemSite site;
    const Files before = site.Snapshot();
    Dialog d(site);
    d.click(65);
    {
        FailingRename failing(QStringLiteral(".trd"));
        // The layer is declared before the guard, so the guard is destroyed first and never refers
        // to a dead layer. Leaving the block brings the normal file layer back for the second OK.
        platform::ScopedFileLayer scoped(&failing);
        d.ok();
    }
    EXPECT_NE(d.dlg.result(), QDialog::Accepted);
    ASSERT_EQ(d.warnings.size(), 1);
    EXPECT_TRUE(d.warnings[0].contains(QLatin1String("Error has occurred in saving a system file")));
    EXPECT_TRUE(SystemSite::Changed(before, site.Snapshot()).isEmpty());
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 0);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(7), 0);
    // Once the disk takes it, the same OK goes through.
    d.ok();
    EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 1);
}

TEST(SystemDialog, ImportsWaitWhileTheDialogIsOpen) {
    SystemSite site;
    {
        Dialog d(site);
        EXPECT_TRUE(setup::rpl::RPLImportsHeld());
        // The imports are released by closing, not by destroying the dialog, so this is checked
        // while the object still exists.
        d.cancel();
        EXPECT_FALSE(setup::rpl::RPLImportsHeld());
    }
}

TEST(SystemDialog, InSqlModeChangedTillSettingsGoToTheBackOfficeNotTheTillRecords) {
    SystemSite site;
    // Set before the dialog is built, so it works in SQL mode from the start.
    tillstore::SystemSettings().setSqlMode(1);
    {
        Dialog d(site);
        d.click(21);
        d.ok();
        EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    }
    // The changed setting is still stored. Only the tills' flags differ from file mode: they stay
    // at 0.
    EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 1);
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_EQ(t.update(8), 0) << t.tillId();
        EXPECT_EQ(t.update(7), 0) << t.tillId();
    }
    tillstore::SystemSettings().setSqlMode(0);
}

TEST(SystemDialog, DrawerAndKitchenSubtreesHangTillsUnderTheirLocationsAndExpandEmptyLocations) {
    SystemSite site;
    // A third location is added without any till, since the expansion rule depends on a location
    // being empty.
    tillstore::Record<tillstore::AreaStruct> patio;
    patio.Clear();
    patio.setNumber(3);
    patio.setName(QStringLiteral("Patio"));
    site.store(StoreKind::Area).PutRecord(3, patio.data(), 0, tillstore::AreaStruct::Size);
    Dialog d(site);
    for (uint16_t kind : {46, 72}) {
        // Under each subtree's node stands one node for all locations with Scope 1, then the
        // locations, then their tills with Scope 3.
        QTreeWidgetItem* all = d.node(kind)->child(0);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(TfrmSystem::ItemOf(all).Scope, 1);
        EXPECT_TRUE(all->isExpanded());
        ASSERT_EQ(all->childCount(), 3) << kind;
        QTreeWidgetItem* bar = all->child(0);
        EXPECT_EQ(bar->text(0), QStringLiteral("Bar"));
        EXPECT_EQ(bar->childCount(), 2);
        EXPECT_EQ(TfrmSystem::ItemOf(bar->child(0)).Scope, 3);
        // A location with tills starts collapsed, whereas Patio, with nothing to show below it,
        // starts expanded.
        EXPECT_FALSE(bar->isExpanded());
        QTreeWidgetItem* empty = all->child(2);
        EXPECT_EQ(empty->text(0), QStringLiteral("Patio"));
        EXPECT_TRUE(empty->isExpanded()) << "a location without tills";
    }
}

// The dialog opens with every node of its tree whole, however deep
// ("Allow unknown clock..." and "File format (SLS, ATW & ..." were cut), and
// with the size it keeps on every page.
TEST(SystemDialog, EveryTreeNodeReadsWholeAndTheSizeStaysOnEveryPage) {
    SystemSite site;
    Dialog d(site);
    d.dlg.show();
    // Layout happens in posted events, so they are processed before the size is taken as the
    // reference.
    QApplication::processEvents();
    const QSize size = d.dlg.size();
    QTreeWidget* tree = d.dlg.otlSystem;
    // Collapsed nodes do not count towards the column's width, so the tree is opened fully before
    // it is measured.
    tree->expandAll();
    QApplication::processEvents();
    // (The room the view itself measures for its widest shown node.)
    struct Measured : QTreeWidget {
        using QTreeWidget::sizeHintForColumn;
    };
    EXPECT_LE(static_cast<Measured*>(tree)->sizeHintForColumn(0), tree->viewport()->width());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Making a node current brings up its page. The events are then processed so that any
        // resize the page causes has happened before the sizes are compared.
        tree->setCurrentItem(*it);
        QApplication::processEvents();
        ASSERT_EQ(d.dlg.size(), size) << (*it)->text(0).toStdString();
    }
}
