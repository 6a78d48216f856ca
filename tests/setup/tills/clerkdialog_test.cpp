// The clerk dialog in this process, driven through its grids and edits and
// saved by its OK button into the real Clerks, job and clock tables, the
// till store and its file, and the machine settings.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "dispatch/maintimer.h"
#include "platform/datetime.h"
#include "services/registry.h"
#include "setup/tills/fClerk.h"
#include "tests/setup/tills/productsite.h"
#include "tests/support/accessibility.h"
#include "tillstore/daterecords.h"

using namespace tillstest;
using setup::tills::TfrmClerk;

namespace {

// Adds clerks 5 and 9 to the product site. The passwords follow from the numbers, 5555 and 9999,
// and mode -1 has every bit set. Neither clerk is clocked on or has a default job.
struct ClerkSite : ProductSite {
    ClerkSite() {
        for (int id : {5, 9})
            exec(QStringLiteral("insert into Clerks (ID, Name, Address, PhoneH, PhoneW, Type, Password, Mode, "
                                "ClockOnLocation, DefaultJobType, DOB) values (%1, 'Clerk %1', 'Street', '1', '2', 0, "
                                "%2, -1, 0, 0, '1990-05-01 00:00:00')")
                     .arg(id)
                     .arg(id * 1111));
    }
};

// Opens the clerk dialog on a site and collects its messages instead of showing them, so no test
// waits on a message box. The callbacks hold this object's address, so it must stay where it was
// built. The site has to outlive it.
struct Dialog {
    explicit Dialog(ClerkSite& site) : dlg(nullptr, site.data.get()) {
        dlg.ShowSaveError = [this](const QString& text) { errors << text; };
        dlg.ShowWarning = [this](const QString& text) { warnings << text; };
        // (The job setup, job assignment and job schedule grids are left
        // unbuilt until a test shows or uses them.)
        for (auto* g : {dlg.ggClerkList, dlg.ggClockIn})
            g->ConfirmDelete = [](const QString&) { return true; };
        dlg.show();
    }
    // Goes through the button, so a test saves the same way a user does.
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    TfrmClerk dlg;
    QStringList errors, warnings;
};

// True when a pending list asks for everything: -1 in the first place and zeros in the rest. A
// list naming single records, such as 9 followed by zeros, gives false.
bool listIsAll(const tillstore::TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

// Uses the program's own idea of today, in the form the clock table's dates begin with, so seeded
// rows fall on the day the dialog loads.
QString today() { return tillstore::today().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TEST(ClerkDialog, RenumberingAStoredClerkMovesItsRowAndResetsEveryTill) {
    ClerkSite site;
    // Kept to show later that the save wrote the till file and not just the store in memory.
    const QByteArray tillFileBefore = site.folder.read(site.tills().FileName());
    {
        Dialog d(site);
        ASSERT_EQ(d.dlg.ggClerkList->RowList.size(), 2u);
        const int row = rowOfKey(d.dlg.ggClerkList, 5);
        selectRow(d.dlg.ggClerkList, 5);
        // Refused: 0, a number in use, one past the store.
        for (const char* refused : {"0", "9", "60000"}) {
            // A refused edit must leave the row under its old key. Otherwise the next lookup by
            // number would find the wrong clerk.
            EXPECT_FALSE(editCell(d.dlg.ggClerkList, row, 0, QString::fromLatin1(refused))) << refused;
            EXPECT_EQ(d.dlg.ggClerkList->RowList[size_t(row - 1)]->Key, 5u);
        }
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, row, 0, QStringLiteral("7")));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    // Name and password move with the number. The row for 5 is gone, not left beside a copy under
    // 7.
    EXPECT_EQ(site.rows("select ID, Name, Password from Clerks order by ID", 3),
              (QStringList{"7|Clerk 5|5555", "9|Clerk 9|9999"}));
    EXPECT_NE(site.folder.read(site.tills().FileName()), tillFileBefore);
    // The till file, as a fresh load reads it, holds the full re-send set.
    const tillstore::StoreSpec& s = tillstore::SpecOf(tillstore::StoreKind::Till);
    // Loads the file into a separate store under its own working name, so the checks see what is
    // on disk and the site's open store is left alone.
    ListStruct fresh(QStringLiteral("TP_check.tmp"), s.capacity, s.recordSize, s.code, site.tills().FileName(), s.keyed,
                     s.keyOffset, s.keyLength, nullptr, s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
    std::vector<tillstore::TillStruct> stored;
    int32_t cursor;
    fresh.First(cursor);
    // Next walks the records until it returns null. Records with till number 0 are unused and are
    // skipped.
    while (uint8_t* p = fresh.Next(cursor))
        if (tillView(p).tillId() != 0) stored.push_back(tillView(p));
    ASSERT_EQ(stored.size(), 3u);
    for (const tillstore::TillStruct& t : stored) {
        SCOPED_TRACE(t.tillId());
        // These are byte offsets of 32-bit fields in the till record. An ordinary clerk edit
        // leaves the one at 104 at 0, as the next test shows, so a renumbering asks the tills for
        // more than an edit does.
        for (int offset : {32, 36, 44, 56, 60, 64, 68, 104}) EXPECT_EQ(t.bytes().i32(size_t(offset)), 1) << offset;
        for (size_t list : {tillstore::TillStruct::PendingPLUs, tillstore::TillStruct::PendingMembers,
                            tillstore::TillStruct::PendingClerks})
            EXPECT_TRUE(listIsAll(t, list)) << list;
    }
}

TEST(ClerkDialog, AddressEditAndPasswordTypedOverTheMaskAreWrittenOnOK) {
    ClerkSite site;
    {
        Dialog d(site);
        // The address box and the date of birth belong to the selected clerk, so the selection
        // comes before any of them is read or changed.
        selectRow(d.dlg.ggClerkList, 9);
        const int row = rowOfKey(d.dlg.ggClerkList, 9);
        // Empty clock columns do not stop the row being read to its end.
        EXPECT_EQ(d.dlg.dpkDOB->date(), QDate(1990, 5, 1));
        // The password cell shows one mask character per digit, never the digits.
        EXPECT_EQ(d.dlg.ggClerkList->model()->data(d.dlg.ggClerkList->model()->index(row - 1, 3), Qt::DisplayRole),
                  QStringLiteral("****"));
        EXPECT_EQ(d.dlg.ggClerkList->model()->data(d.dlg.ggClerkList->model()->index(row - 1, 3), Qt::EditRole),
                  QStringLiteral("****"));
        // Typing over the mask replaces the whole password. The asterisks themselves must not be
        // stored.
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, row, 3, QStringLiteral("4321")));
        // The clerk is not left after this edit, so OK itself has to take what the panel shows.
        d.dlg.memAddress->setPlainText(QStringLiteral("2 Lane"));
        d.ok();
    }
    EXPECT_EQ(site.rows("select Address, Password from Clerks where ID = 9", 2), QStringList{"2 Lane|4321"});
    // Clerk 5 was not touched and must keep both values, so an edit does not spill over to its
    // neighbour.
    EXPECT_EQ(site.rows("select Address, Password from Clerks where ID = 5", 2), QStringList{"Street|5555"});
    // The clerk pending list names the edited clerk only.
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        EXPECT_EQ(t.bytes().i32(68), 1);
        // The list names clerk 9 by number, where a renumbering would put -1 here for all clerks.
        EXPECT_EQ(t.pending(tillstore::TillStruct::PendingClerks, 0), 9);
        // This field is 1 after a renumbering. At 0 it shows that a plain edit does not ask for
        // the full set.
        EXPECT_EQ(t.bytes().i32(104), 0);
    }
}

// The remote-viewing boxes store what they show however they were changed:
// toggled through the accessibility interface (no click, no focus) as by a
// click, and showing another clerk's mode changes no clerk.
TEST(ClerkDialog, ARemoteViewingBoxToggledThroughAccessibilityIsStored) {
    ClerkSite site;
    {
        Dialog d(site);
        selectRow(d.dlg.ggClerkList, 9);
        // The mode is -1, every bit set, so both boxes start ticked.
        ASSERT_TRUE(d.dlg.chkSales->isChecked());
        ASSERT_TRUE(d.dlg.chkExceptions->isChecked());
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.dlg.chkSales));
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.dlg.chkExceptions));
        EXPECT_FALSE(d.dlg.chkSales->isChecked());
        // Going to clerk 5 and back sets the boxes from code. That must neither carry the unticked
        // state over to clerk 5 nor lose it for clerk 9.
        selectRow(d.dlg.ggClerkList, 5);
        EXPECT_TRUE(d.dlg.chkSales->isChecked());
        selectRow(d.dlg.ggClerkList, 9);
        EXPECT_FALSE(d.dlg.chkSales->isChecked());
        EXPECT_FALSE(d.dlg.chkExceptions->isChecked());
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    // The two boxes clear the bits worth 1 and 2: -1 less 3 is -4. Clerk 5 was shown but not
    // changed and keeps -1.
    EXPECT_EQ(site.rows("select ID, Mode from Clerks order by ID", 2), (QStringList{"5|-1", "9|-4"}));
}

// The dialog opens wide enough that the clerk list shows its columns whole
// (no sideways scrolling) beside the clerk's pages with their tabs whole, or
// as wide as the screen allows, and keeps that size on every page.
TEST(ClerkDialog, TheClerkListShowsItsColumnsWholeAndTheSizeStaysOnEveryPage) {
    ClerkSite site;
    Dialog d(site);
    // Lets the pending layout work finish, since sizes and scroll bars are not settled right after
    // the window is shown.
    QApplication::processEvents();
    const QSize size = d.dlg.size();
    // The width left on the screen beside panels and docks, which is the most the dialog can take.
    const int room = d.dlg.screen()->availableGeometry().width();
    QTableView* list = d.dlg.ggClerkList->view();
    QTabBar* tabs = d.dlg.PageControl2->tabBar();
    // On a screen with room to spare nothing may be cut off. On a narrow one the dialog has to use
    // the full width instead, so the test holds on either.
    if (size.width() < room) {
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->width() << " wide in " << size.width();
        EXPECT_LE(tabs->sizeHint().width(), tabs->width()) << "tabs cut or scrolled";
    } else {
        EXPECT_EQ(size.width(), room) << "all the room there is";
    }
    for (QTabWidget* pages : {d.dlg.pgeClerk, d.dlg.PageControl2})
        for (int i = 0; i < pages->count(); ++i) {
            SCOPED_TRACE(pages->tabText(i).toStdString());
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            // Some pages are built when first shown, and their contents must not push the dialog
            // to another size.
            EXPECT_EQ(d.dlg.size(), size);
        }
}

TEST(ClerkDialog, AddedThenDeletedClerkIsWrittenNowhereAndCancelKeepsEverything) {
    ClerkSite site;
    // Gives the job and clock pages something to change, so that Cancel is tried against existing
    // rows as well as new ones.
    site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
    site.exec("insert into JobGroup (ID, Name) values (1, 'Front')");
    site.exec("insert into JobGroupData (ID, JobGroupID, JobCodeID) values (1, 1, 1)");
    site.exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (1, 1, 9, 10)");
    site.exec(QStringLiteral("insert into tblClerkClockData (ID, ClerkID, TillID, LocationID, Type, DateTime, JobTypeID, "
                             "Rate) values (1, 5, 1, 1, 0, '%1 08:00:00', 0, 0)")
                  .arg(today()));
    // Reads the tables whole, each under its name, so a row that was added, changed or removed
    // anywhere shows up in one comparison. The number beside a name is how many columns to read.
    const auto tables = [&] {
        QStringList all;
        for (auto [t, columns] : {std::pair{"Clerks", 19}, {"JobCode", 2}, {"JobGroup", 2}, {"JobGroupData", 3},
                                  {"JobCodeData", 5}, {"JobScheduleData", 5}, {"tblClerkClockData", 15}})
            all << QString::fromLatin1(t)
                << site.rows(QStringLiteral("select * from %1 order by ID").arg(QString::fromLatin1(t)), columns);
        return all;
    };
    // Both pictures are taken after the seeding, so they hold the exact state that Cancel must
    // leave.
    const QMap<QString, QByteArray> files = site.files();
    const QStringList before = tables();
    {
        Dialog d(site);
        QTest::mouseClick(d.dlg.ggClerkList->btnAdd, Qt::LeftButton);
        // The new clerk takes the free number 1. rowOfKey gives 0 for a key without a row, unlike
        // row numbers, which start at 1.
        ASSERT_NE(rowOfKey(d.dlg.ggClerkList, 1), 0);
        selectRow(d.dlg.ggClerkList, 1);
        QTest::mouseClick(d.dlg.ggClerkList->btnDelete, Qt::LeftButton);
        selectRow(d.dlg.ggClerkList, 5);
        // The renumbering of a stored clerk is what would move a table row if Cancel let it
        // through.
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, rowOfKey(d.dlg.ggClerkList, 5), 0, QStringLiteral("8")));
        d.dlg.txtMInterval->setText(QStringLiteral("44"));
        // Edits on the job and clock pages too.
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabJobGroup);
        selectRow(d.dlg.grdJobGroup, 1);
        // Unticks the one link there is, which an OK would delete from JobGroupData.
        ASSERT_TRUE(editCell(d.dlg.grpCodeSelection, rowOfKey(d.dlg.grpCodeSelection, 1), 0, 0));
        QTest::mouseClick(d.dlg.grdJobGroup->btnAdd, Qt::LeftButton);
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabReports);
        ASSERT_EQ(d.dlg.ggClockIn->RowList.size(), 1u);
        // Time cells take a time value directly, here moving the record from 08:00 to 09:15.
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, 1, 0, QTime(9, 15)));
        QTest::mouseClick(d.dlg.ggClockIn->btnAdd, Qt::LeftButton);
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(site.files(), files);
    // The interval was typed as 44. The setting reads 0.0, so Cancel kept it from being stored.
    EXPECT_EQ(services::ReadRegFloat(QStringLiteral("M_Interval"), services::regsection::TimeAttendance,
                                     services::HKEY_LOCAL_MACHINE),
              0.0);
    {
        // A second dialog does the same add and delete but confirms. The clerk exists only between
        // the two clicks, so OK must neither insert it nor fail on deleting a row that was never
        // there.
        Dialog d(site);
        QTest::mouseClick(d.dlg.ggClerkList->btnAdd, Qt::LeftButton);
        selectRow(d.dlg.ggClerkList, 1);
        QTest::mouseClick(d.dlg.ggClerkList->btnDelete, Qt::LeftButton);
        d.ok();
    }
    EXPECT_EQ(site.rows("select ID from Clerks order by ID"), (QStringList{"5", "9"}));
}

TEST(ClerkDialog, TimeAttendanceValuesThatDoNotReadTakeTheirFallbacks) {
    ClerkSite site;
    {
        Dialog d(site);
        // The page is shown first so that the key presses below reach visible edits.
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabPreferences);
        d.dlg.txtMInterval->setText(QStringLiteral("15"));
        // Emptied time edits hold no time: each saves its fallback.
        QTest::keyClick(d.dlg.txtMinorStart1, Qt::Key_Delete);
        QTest::keyClick(d.dlg.txtMinorStart2, Qt::Key_Delete);
        // An emptied edit shows dashes, which keeps "no time" apart from midnight, 00:00.
        EXPECT_EQ(d.dlg.txtMinorStart2->text(), QStringLiteral("--:--"));
        d.dlg.txtMinorFinish2->setTimeOfDay(QTime(22, 30));
        EXPECT_EQ(d.dlg.txtMinorFinish2->text(), QStringLiteral("22:30"));
        // A time typed into an emptied edit, hours then minutes.
        QTest::keyClick(d.dlg.txtMinorFinish1, Qt::Key_Delete);
        QTest::keyClicks(d.dlg.txtMinorFinish1, QStringLiteral("19:45"));
        EXPECT_EQ(d.dlg.txtMinorFinish1->text(), QStringLiteral("19:45"));
        // Text that is not a number is stored as 0 and does not stop the save.
        d.dlg.txtMinorHours1->setText(QStringLiteral("x"));
        d.dlg.txtMEmail->setText(QStringLiteral("boss@example.test"));
        d.ok();
    }
    auto f = [](const char* name) {
        return services::ReadRegFloat(QString::fromLatin1(name), services::regsection::TimeAttendance,
                                      services::HKEY_LOCAL_MACHINE);
    };
    EXPECT_EQ(f("M_Interval"), 15.0);
    // The two starts fall back differently when empty: the first to 0.0, the beginning of the day,
    // and the second to 24.0.
    EXPECT_EQ(f("M_Start1"), 0.0);
    EXPECT_EQ(f("M_Start2"), 24.0);
    // Times are stored as fractions of a day: 22:30 is 22.5 / 24, or 0.9375. The interval and the
    // hours are stored as plain numbers.
    EXPECT_DOUBLE_EQ(f("M_Finish2"), 22.5 / 24);
    EXPECT_DOUBLE_EQ(f("M_Finish1"), 19.75 / 24);
    EXPECT_EQ(f("M_Hours1"), 0.0);
    EXPECT_EQ(services::ReadRegString(QStringLiteral("M_Email"), services::regsection::TimeAttendance,
                                      services::HKEY_LOCAL_MACHINE),
              QStringLiteral("boss@example.test"));
    // OK also hands the interval to the running timer, so it takes effect without a restart.
    EXPECT_EQ(dispatch::ProgramMainTimer().timeAttendanceInterval(), 15);
    // The stored value is the 8-byte double itself.
    const auto raw = platform::SettingsStore::of(platform::SettingsRoot::Machine)
                         .readDouble(services::RegSectionKey(services::regsection::TimeAttendance),
                                     QStringLiteral("M_Interval"));
    // Stops the test here when the value is absent, because the next line reads it without asking.
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, 15.0);
    // Opened again, the stored 24.0 is no time of day: the edit is empty and
    // an OK without touching it keeps 24.0; the finish shows its 22:30. No
    // edit flagged a till: the till store and its file stay as they are.
    const ListStruct* tillsBefore = &site.tills();
    const QByteArray tillBytes = site.files().value(site.tills().FileName());
    {
        Dialog d(site);
        EXPECT_TRUE(d.dlg.txtMinorStart2->isEmpty());
        EXPECT_EQ(d.dlg.txtMinorFinish2->timeOfDay(), QTime(22, 30));
        d.ok();
    }
    EXPECT_EQ(f("M_Start2"), 24.0);
    EXPECT_DOUBLE_EQ(f("M_Finish2"), 22.5 / 24);
    EXPECT_EQ(&site.tills(), tillsBefore);
    EXPECT_EQ(site.files().value(site.tills().FileName()), tillBytes);
}

TEST(ClerkDialog, ClockRecordsOfADayAreEditedAddedDeletedAndTheClerkStateFollows) {
    ClerkSite site;
    const QString day = today();
    // The parameters take the type before the location, while the statement wants the location
    // first. The arg calls therefore fill them in the table's order, and the last one fills both
    // the day and the time.
    auto clock = [&](int id, int clerk, int type, const char* time, int location) {
        site.exec(QStringLiteral("insert into tblClerkClockData (ID, ClerkID, TillID, LocationID, Type, DateTime, "
                                 "JobTypeID, Rate) values (%1, %2, 1, %3, %4, '%5 %6', 0, 0)")
                      .arg(id).arg(clerk).arg(location).arg(type).arg(day, QString::fromLatin1(time)));
    };
    clock(1, 5, 0, "08:00:00", 1);   // clerk 5 clocks on at area 1
    clock(2, 5, 1, "12:00:00", 1);   // and off
    clock(3, 0, 0, "13:00:00", 1);   // a row of no clerk: not shown
    clock(4, 9, 0, "14:00:00", 2);
    {
        Dialog d(site);
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabReports);
        ASSERT_EQ(d.dlg.LoadedDate(), tillstore::today());
        // Four rows were stored for the day and three are listed, since the one with clerk 0 is
        // left out.
        ASSERT_EQ(d.dlg.ggClockIn->RowList.size(), 3u);
        // Delete the clock-off of clerk 5 (key 2): clerk 5 is on again.
        selectRow(d.dlg.ggClockIn, 2);
        QTest::mouseClick(d.dlg.ggClockIn->btnDelete, Qt::LeftButton);
        // A new record keys above every key read, the skipped row's included.
        QTest::mouseClick(d.dlg.ggClockIn->btnAdd, Qt::LeftButton);
        // The keys read were 1 to 4, so the new record gets 5. Counting only the visible rows
        // could hand out a key that the table already uses.
        EXPECT_NE(rowOfKey(d.dlg.ggClockIn, 5), 0);
        // Another day and back shows the edits, not a fresh read.
        d.dlg.SetLoadedDate(tillstore::today().addDays(-1));
        EXPECT_TRUE(d.dlg.ggClockIn->RowList.empty());
        d.dlg.SetLoadedDate(tillstore::today());
        // Row 2 is still in the table at this point, so a fresh read would bring it back.
        EXPECT_EQ(rowOfKey(d.dlg.ggClockIn, 2), 0);
        EXPECT_NE(rowOfKey(d.dlg.ggClockIn, 5), 0);
        // The new row: clerk 9 clocks off at 15:00.
        const int r = rowOfKey(d.dlg.ggClockIn, 5);
        // A time that does not read is refused in its cell.
        for (const char* bad : {"25:99", "soon"}) EXPECT_FALSE(editCell(d.dlg.ggClockIn, r, 0, QString::fromLatin1(bad)));
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 0, QTime(15, 0)));
        // Drop-down cells are set by position in the list, not by ID, so the positions of clerk 9
        // and of clocking off are looked up first.
        auto& clerkCombo = d.dlg.ggClockIn->ColumnList[3]->Combo;
        auto& opCombo = d.dlg.ggClockIn->ColumnList[1]->Combo;
        selectRow(d.dlg.ggClockIn, 5);
        // The items belong to the column and are filled for one row at a time. They have to be
        // built for this row before being searched.
        d.dlg.ggClockIn->RebuildComboList(*d.dlg.ggClockIn->ColumnList[3], *d.dlg.ggClockIn->RowList[size_t(r - 1)], 1);
        int nine = -1, out = -1;
        for (int i = 0; i < clerkCombo.count(); ++i)
            if (clerkCombo.items()[size_t(i)].data.ID == 9) nine = i;
        for (int i = 0; i < opCombo.count(); ++i)
            if (opCombo.items()[size_t(i)].data.ID == 1) out = i;
        // Stops before an item that was not found is used as a position.
        ASSERT_GE(nine, 0);
        ASSERT_GE(out, 0);
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 3, nine));
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 1, out));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    // The deleted clock-off of clerk 5 is gone and the new record comes last. The row without a
    // clerk stays as it was, although the page did not show it.
    EXPECT_EQ(site.rows("select ClerkID, Type, DateTime from tblClerkClockData order by ID", 3),
              (QStringList{"5|0|" + day + " 08:00:00", "0|0|" + day + " 13:00:00", "9|0|" + day + " 14:00:00",
                           "9|1|" + day + " 15:00:00"}));
    // With its clock-off deleted, clerk 5's latest record is the clock-on at area 1, so the clerk
    // counts as on there.
    EXPECT_EQ(site.rows("select ClockOnLocation, LastClockOnLocation from Clerks where ID = 5", 2), QStringList{"1|1"});
    // Clerk 9 is off, so the current location is 0, while the last one stays at area 2 from the
    // clock-on at 14:00.
    EXPECT_EQ(site.rows("select ClockOnLocation, LastClockOnLocation from Clerks where ID = 9", 2), QStringList{"0|2"});
}

TEST(ClerkClockState, TheWeekStartsOnTheLastSaturdayBeforeToday) {
    // The week of Saturday 12 to Friday 18 December 2026, and its Saturday
    // after: a Saturday's week starts a week earlier.
    const QDate saturday(2026, 12, 12);
    // The distance back runs from one day, for a Sunday, to seven, for a Saturday. The last case
    // checks that the count crosses into the old year.
    const std::vector<std::pair<QDate, QDate>> cases = {
        {QDate(2026, 12, 13), saturday},                     // Sunday
        {QDate(2026, 12, 14), saturday},                     // Monday
        {QDate(2026, 12, 18), saturday},                     // Friday
        {QDate(2026, 12, 19), saturday},                     // Saturday: not itself
        {QDate(2026, 12, 20), QDate(2026, 12, 19)},          // the next Sunday
        {QDate(2027, 1, 1), QDate(2026, 12, 26)},            // across the year
    };
    for (const auto& [today, start] : cases)
        EXPECT_EQ(setup::tills::ClockWeekStart(today), start) << today.toString(Qt::ISODate).toStdString();
}

// A correction may change the clerk's present state only from the start of the current week
// onwards. The two cases stand on neighbouring days, one on each side of that limit.
TEST(ClerkClockState, ARecordCorrectedBeforeTheWeekStartLeavesTheClerksStateAsItWas) {
    // The last Saturday before today, counted back day by day.
    QDate weekStart = tillstore::today().addDays(-1);
    while (weekStart.dayOfWeek() != Qt::Saturday) weekStart = weekStart.addDays(-1);
    struct Case {
        const char* name;
        QDate day;
        QStringList state;   // ClockOnLocation | LastClockOnLocation of clerk 5 after OK
    };
    const std::vector<Case> cases = {
        {"the day before the week start", weekStart.addDays(-1), {"1|1"}},
        {"the week start itself", weekStart, {"2|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new site, so the state written by one case cannot pass for the result
        // of the next.
        ClerkSite site;
        // Clerk 5 was last clocked on at location 1; the corrected record
        // clocks it on at location 2.
        site.exec("update Clerks set ClockOnLocation = 1, LastClockOnLocation = 1 where ID = 5");
        const QString day = c.day.toString(QStringLiteral("yyyy-MM-dd"));
        site.exec(QStringLiteral("insert into tblClerkClockData (ID, ClerkID, TillID, LocationID, Type, DateTime, "
                                 "JobTypeID, Rate) values (1, 5, 1, 2, 0, '%1 09:00:00', 0, 0)")
                      .arg(day));
        {
            Dialog d(site);
            d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabReports);
            // The page opens on today, so the day of the old record has to be loaded before its
            // row is there to edit.
            d.dlg.SetLoadedDate(c.day);
            ASSERT_EQ(d.dlg.ggClockIn->RowList.size(), 1u);
            // Only the time changes. Location 2 and the clock-on type stay, so the expected state
            // depends on the day alone.
            ASSERT_TRUE(editCell(d.dlg.ggClockIn, 1, 0, QTime(9, 30)));
            d.ok();
            EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
        }
        EXPECT_EQ(site.rows("select DateTime from tblClerkClockData"), QStringList{day + " 09:30:00"})
            << "the correction is written either way";
        // Before the week start the clerk stays at location 1. On the week start the corrected
        // record moves the clerk to location 2.
        EXPECT_EQ(site.rows("select ClockOnLocation, LastClockOnLocation from Clerks where ID = 5", 2), c.state);
    }
}

TEST(ClerkDialog, JobCodesGroupsAndAssignmentsReachTheirTablesAndAnUntickedLinkGoes) {
    ClerkSite site;
    site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
    site.exec("insert into JobCode (ID, Name) values (2, 'Floor')");
    site.exec("insert into JobGroup (ID, Name) values (1, 'Front')");
    site.exec("insert into JobGroupData (ID, JobGroupID, JobCodeID) values (1, 1, 1)");
    {
        Dialog d(site);
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabJobGroup);
        ASSERT_EQ(d.dlg.grdJobGroup->RowList.size(), 1u);
        // This grid lists every job code, and the ticks show which of them belong to the selected
        // group. Both codes appear although only one is linked.
        ASSERT_EQ(d.dlg.grpCodeSelection->RowList.size(), 2u);
        selectRow(d.dlg.grdJobGroup, 1);
        // Bar is in the group; untick it and tick Floor.
        const int bar = rowOfKey(d.dlg.grpCodeSelection, 1), floor = rowOfKey(d.dlg.grpCodeSelection, 2);
        // The model counts its rows from 0 and the grid from 1, hence the subtraction.
        EXPECT_EQ(d.dlg.grpCodeSelection->model()->data(d.dlg.grpCodeSelection->model()->index(bar - 1, 0),
                                                         Qt::CheckStateRole),
                  Qt::Checked);
        // Tick cells take 0 or 1. This one removes the stored link and the next line creates a new
        // one.
        ASSERT_TRUE(editCell(d.dlg.grpCodeSelection, bar, 0, 0));
        ASSERT_TRUE(editCell(d.dlg.grpCodeSelection, floor, 0, 1));
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabClerk);
        // A new assignment belongs to the clerk selected at the time, so clerk 9 is chosen before
        // the row is added.
        selectRow(d.dlg.ggClerkList, 9);
        d.dlg.PageControl2->setCurrentWidget(d.dlg.tabTimeAttendance);
        QTest::mouseClick(d.dlg.ggJobCodeDataList->btnAdd, Qt::LeftButton);
        ASSERT_EQ(d.dlg.ggJobCodeDataList->RowList.size(), 1u);
        ASSERT_TRUE(editCell(d.dlg.ggJobCodeDataList, 1, 1, QStringLiteral("12.50")));
        auto& combo = d.dlg.ggJobCodeDataList->ColumnList[0]->Combo;
        // Fills the code column's item list for this row, so the position of Floor can be looked
        // up in it.
        d.dlg.ggJobCodeDataList->RebuildComboList(*d.dlg.ggJobCodeDataList->ColumnList[0],
                                                  *d.dlg.ggJobCodeDataList->RowList[0], 0);
        int floorItem = -1;
        for (int i = 0; i < combo.count(); ++i)
            if (combo.items()[size_t(i)].data.ID == 2) floorItem = i;
        ASSERT_GE(floorItem, 0);
        // Passes the position in the list, not code 2 itself. The two can differ because the list
        // also holds " <None>".
        ASSERT_TRUE(editCell(d.dlg.ggJobCodeDataList, 1, 0, floorItem));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    // The link to Bar is deleted and not left beside the new one to Floor.
    EXPECT_EQ(site.rows("select JobGroupID, JobCodeID from JobGroupData order by ID", 2), QStringList{"1|2"});
    // The clerk number comes from the selection and the rate from the typed "12.50", which is
    // stored as a number and so reads back as 12.5.
    EXPECT_EQ(site.rows("select JobCodeID, ClerkID, Rate from JobCodeData", 3), QStringList{"2|9|12.5"});
}

TEST(ClerkDialog, AnAssignmentOrScheduleEntryWhoseCodeWasNeverChosenIsNotWritten) {
    // A new row's code cell is opened and left again without a choice; the
    // row offers " <None>" and OK writes nothing for it. Choosing a code in
    // the same editor writes the row.
    struct Case {
        const char* name;
        bool schedule;
        bool choose;
        QStringList rows;
    };
    // Both grids are tried with and without a choice. The cases without one expect an empty table,
    // so a row with no code must not be written with 0 in its place.
    const std::vector<Case> cases = {
        {"assignment left without a code", false, false, {}},
        {"assignment given Floor", false, true, {"2|9"}},
        {"schedule entry left without a code", true, false, {}},
        {"schedule entry given Floor", true, true, {"2|9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClerkSite site;
        site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
        site.exec("insert into JobCode (ID, Name) values (2, 'Floor')");
        // Clerk 9 is assigned Floor already when the schedule is tested, so
        // that the schedule offers it.
        if (c.schedule) site.exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (1, 2, 9, 10)");
        const char* table = c.schedule ? "JobScheduleData" : "JobCodeData";
        {
            Dialog d(site);
            selectRow(d.dlg.ggClerkList, 9);
            components::TOvcCustomTable1* grid = c.schedule ? d.dlg.grdJobSchedule : d.dlg.ggJobCodeDataList;
            d.dlg.PageControl2->setCurrentWidget(c.schedule ? d.dlg.tabSchedule : d.dlg.tabTimeAttendance);
            QApplication::processEvents();
            QTest::mouseClick(grid->btnAdd, Qt::LeftButton);
            ASSERT_EQ(grid->RowList.size(), 1u);
            // The code stands in the second column of the schedule and in the first of the
            // assignments.
            const int codeColumn = c.schedule ? 1 : 0;
            const QModelIndex at = grid->model()->index(int(grid->RowList.size()) - 1, codeColumn);
            grid->view()->setCurrentIndex(at);
            // Opens the cell's own editor instead of setting the value through the grid, because
            // the fault to rule out is a choice made up by opening and leaving the box.
            grid->view()->edit(at);
            auto* box = qobject_cast<QComboBox*>(grid->view()->indexWidget(at));
            ASSERT_NE(box, nullptr) << "the code cell opens its drop-down";
            EXPECT_EQ(box->currentText(), QStringLiteral(" <None>"));
            // Without this line the box keeps " <None>", and leaving it must count as no choice.
            if (c.choose) box->setCurrentIndex(box->findText(QStringLiteral("Floor")));
            // Leaving the cell ends the edit with what the box shows.
            QTest::keyClick(box, Qt::Key_Return);
            d.ok();
            EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
        }
        EXPECT_EQ(site.rows(QStringLiteral("select JobCodeID, ClerkID from %1").arg(table), 2), c.rows);
    }
}

TEST(ClerkDialog, AFailedTableWriteIsReportedKeepsTheDialogOpenAndWritesNothing) {
    ClerkSite site;
    const QMap<QString, QByteArray> files = site.files();
    // The returned text makes a statement fail, and an empty one lets it run. Only statements that
    // update Clerks are hit, whatever their case, so the rest of the save could still go through.
    site.data->Database1.setFaultHook([](const QString& sql) {
        return sql.contains(QLatin1String("update Clerks"), Qt::CaseInsensitive) ? QStringLiteral("disk full")
                                                                                 : QString();
    });
    Dialog d(site);
    // Two clerks are changed, so a save that stopped halfway could leave one of them written.
    selectRow(d.dlg.ggClerkList, 5);
    d.dlg.memAddress->setPlainText(QStringLiteral("Elsewhere"));
    selectRow(d.dlg.ggClerkList, 9);
    d.dlg.memAddress->setPlainText(QStringLiteral("Other"));
    d.ok();
    EXPECT_TRUE(d.dlg.isVisible());
    // The whole list is compared, so two clerks that cannot be saved still give a single message.
    EXPECT_EQ(d.errors, QStringList{QStringLiteral("Error has occurred in saving a system file, check disk space")});
    site.data->Database1.setFaultHook({});
    // Neither address may have changed, which also rules out one clerk being saved without the
    // other.
    EXPECT_EQ(site.rows("select Address from Clerks order by ID"), (QStringList{"Street", "Street"}));
    // The till file must not announce clerk changes that the table does not hold.
    EXPECT_EQ(site.files(), files);
}

TEST(ClerkDialog, AFullClerkStoreRefusesAddWithAMessage) {
    ClerkSite site;
    // Every clerk number the store holds, 1 to 59,999, is taken.
    site.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 59999) "
              "insert into Clerks (ID, Name, Address, PhoneH, PhoneW, Type, Password, Mode, ClockOnLocation, "
              "DefaultJobType, DOB) select i, 'Clerk ' || i, '', '', '', 0, 0, -1, 0, 0, '1990-05-01 00:00:00' "
              "from n where i not in (5, 9)");
    Dialog d(site);
    const size_t rows = d.dlg.ggClerkList->RowList.size();
    // Clerks 5 and 9 come from the site and were left out of the insert, so the total is the full
    // 59,999. Without that the click below would simply add a clerk.
    ASSERT_EQ(rows, 59999u);
    QTest::mouseClick(d.dlg.ggClerkList->btnAdd, Qt::LeftButton);
    EXPECT_EQ(d.warnings, QStringList{"No more clerks can be added"});
    // The refusal must not leave a row without a clerk behind it in the grid.
    EXPECT_EQ(d.dlg.ggClerkList->RowList.size(), rows);
}

namespace {

// Writes a value straight to the machine settings, past the edits and their rounding.
void writeTimeAttendance(const char* name, double v) {
    services::WriteRegFloat(QString::fromLatin1(name), v, services::regsection::TimeAttendance,
                            services::HKEY_LOCAL_MACHINE);
}

// Every time-attendance setting, exactly as stored.
QStringList storedTimeAttendance() {
    // Puts all the settings into one list of text for comparing two saves. Seventeen significant
    // digits tell any two doubles apart, so even a small rounding difference shows.
    const setup::tills::TimeAttendanceSettings s = setup::tills::TimeAttendanceSettings::Read();
    QStringList out{s.email, s.smtp};
    for (int v : {s.minorSchema, s.overtimeSchema, s.salesType, s.autoClockOut}) out << QString::number(v);
    for (double v : {s.hours1, s.hours2, s.age1, s.age2, s.start1, s.start2, s.finish1, s.finish2, s.otHours, s.otRate,
                     s.otHours2, s.otRate2, s.cost, s.duration, s.warning, s.interval})
        out << QString::number(v, 'g', 17);
    return out;
}

// Settings the edits show rounded (hours to 2 places, the interval whole,
// times to the minute) and a level-2 start of 24.0, which no time edit shows.
void storeAwkwardTimeAttendance() {
    // The edit shows this as 4.57, so writing back what it shows changes the stored value.
    writeTimeAttendance("M_Hours1", 4.567);
    writeTimeAttendance("M_Age2", 15.999);
    writeTimeAttendance("M_Interval", 15.4);
    // This is 436.997 minutes into the day. Rounded to the minute it shows as 07:17, while cutting
    // it off would give 07:16.
    writeTimeAttendance("M_Start1", 0.30347);
    writeTimeAttendance("M_Start2", 24.0);
    writeTimeAttendance("OT_Rate", 1.5);
    services::WriteRegInteger(QStringLiteral("OT_Schema"), 1, services::regsection::TimeAttendance,
                              services::HKEY_LOCAL_MACHINE);
    services::WriteRegInteger(QStringLiteral("SalesType"), 1, services::regsection::TimeAttendance,
                              services::HKEY_LOCAL_MACHINE);
    services::WriteRegString(QStringLiteral("M_Email"), QStringLiteral("roster@example.test"),
                             services::regsection::TimeAttendance, services::HKEY_LOCAL_MACHINE);
}

} // namespace

TEST(ClerkDialog, TheJobSetupAndPreferencesPagesAreBuiltWhenFirstShownWithTheStoredData) {
    ClerkSite site;
    site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
    site.exec("insert into JobCode (ID, Name) values (2, 'Floor')");
    site.exec("insert into JobGroup (ID, Name) values (1, 'Front')");
    site.exec("insert into JobGroupData (ID, JobGroupID, JobCodeID) values (1, 1, 2)");
    storeAwkwardTimeAttendance();
    Dialog d(site);
    EXPECT_FALSE(d.dlg.jobSetupPage.built());
    EXPECT_FALSE(d.dlg.preferencesPage.built());
    // get() looks at the pointer without building the page, so the check does not cause what it is
    // testing for.
    EXPECT_EQ(d.dlg.grdJobGroup.get(), nullptr);
    EXPECT_EQ(d.dlg.txtMInterval.get(), nullptr);
    // Moving between clerks builds neither page.
    selectRow(d.dlg.ggClerkList, 9);
    // Changing clerks refreshes the clerk's own pages, and that must not reach into pages that
    // have not been opened.
    selectRow(d.dlg.ggClerkList, 5);
    EXPECT_FALSE(d.dlg.jobSetupPage.built());
    EXPECT_FALSE(d.dlg.preferencesPage.built());

    d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabPreferences);
    ASSERT_TRUE(d.dlg.preferencesPage.built());
    ASSERT_NE(d.dlg.txtMInterval.get(), nullptr);
    EXPECT_TRUE(d.dlg.txtMInterval.get()->isVisible());
    // The values come from the settings, rounded for show: 4.567 as 4.57, 15.999 as 16.00 and 15.4
    // as 15.
    EXPECT_EQ(d.dlg.txtMinorHours1->text(), QStringLiteral("4.57"));
    EXPECT_EQ(d.dlg.txtMinorAge2->text(), QStringLiteral("16.00"));
    EXPECT_EQ(d.dlg.txtMInterval->text(), QStringLiteral("15"));
    EXPECT_EQ(d.dlg.txtRate->text(), QStringLiteral("1.50"));
    EXPECT_EQ(d.dlg.txtMinorStart1->text(), QStringLiteral("07:17"));
    // The stored 24.0 is the end of the day and not a time of day, so the edit stays empty.
    EXPECT_TRUE(d.dlg.txtMinorStart2->isEmpty());
    EXPECT_EQ(d.dlg.cbxSchema->currentIndex(), 1);
    EXPECT_EQ(d.dlg.rdgSalesItems->checkedId(), 1);
    EXPECT_EQ(d.dlg.txtMEmail->text(), QStringLiteral("roster@example.test"));
    // The pages are built one at a time. Opening the preferences must leave the job setup alone.
    EXPECT_FALSE(d.dlg.jobSetupPage.built());

    d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabJobGroup);
    ASSERT_TRUE(d.dlg.jobSetupPage.built());
    EXPECT_TRUE(d.dlg.grdJobGroup.get()->isVisible());
    ASSERT_EQ(d.dlg.grdJobGroup->RowList.size(), 1u);
    ASSERT_EQ(d.dlg.grpCodeSelection->RowList.size(), 2u);
    // The ticks are those of the selected group, so a group has to be selected before they are
    // read.
    selectRow(d.dlg.grdJobGroup, 1);
    // Finds the row by job code, so the check does not depend on the order in which the codes are
    // listed.
    const auto ticked = [&](uint32_t code) {
        QAbstractItemModel* m = d.dlg.grpCodeSelection->model();
        return m->data(m->index(rowOfKey(d.dlg.grpCodeSelection, code) - 1, 0), Qt::CheckStateRole);
    };
    EXPECT_EQ(ticked(1), Qt::Unchecked);
    EXPECT_EQ(ticked(2), Qt::Checked);
    // Back on the clerk page, the clerk chosen before is still the one shown.
    d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabClerk);
    // Compares the record itself and not just its number: the list must point at clerk 5 in the
    // dialog's own store.
    EXPECT_EQ(d.dlg.ggClerkList->GetCurrentItem(), d.dlg.ClerkStore()->FindRecord(5));
}

TEST(ClerkDialog, AnOKWithThePagesNeverShownWritesWhatAnOKAfterShowingThemWrites) {
    ClerkSite site;
    site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
    site.exec("insert into JobGroup (ID, Name) values (1, 'Front')");
    site.exec("insert into JobGroupData (ID, JobGroupID, JobCodeID) values (1, 1, 1)");
    // The leading word in each query marks which table a row came from, so equal-looking rows of
    // two tables cannot be mixed up.
    const auto tables = [&] {
        return site.rows("select 'code', ID, Name from JobCode", 3) +
               site.rows("select 'group', ID, Name from JobGroup", 3) +
               site.rows("select 'link', ID, JobGroupID, JobCodeID from JobGroupData", 4) +
               site.rows("select 'clerk', ID, Name, Address from Clerks order by ID", 4);
    };
    const QStringList tablesBefore = tables();

    // Both pages shown, nothing edited: as every OK wrote when the pages
    // were built with the form.
    storeAwkwardTimeAttendance();
    // The settings before any save, rounded by nothing yet. They serve to show that the first OK
    // did rewrite them.
    const QStringList awkward = storedTimeAttendance();
    {
        Dialog d(site);
        // Both pages are opened and left again without an edit, which builds them and fills their
        // fields.
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabPreferences);
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabJobGroup);
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabClerk);
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    const QStringList shown = storedTimeAttendance();
    const int shownInterval = dispatch::ProgramMainTimer().timeAttendanceInterval();
    // The round trip through the edits is visible in what was written.
    EXPECT_NE(shown, awkward);
    EXPECT_EQ(tables(), tablesBefore);

    // The first OK replaced the awkward values with rounded ones, so they are stored again to give
    // both runs the same start.
    storeAwkwardTimeAttendance();
    // The timer still holds the first run's interval. At 0 it can match below only if the second
    // OK sets it again.
    dispatch::ProgramMainTimer().setTimeAttendanceInterval(0);
    {
        Dialog d(site);
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_FALSE(d.dlg.jobSetupPage.built());
    }
    // An OK that skipped the unseen preferences would leave 4.567 here where the first run wrote
    // 4.57.
    EXPECT_EQ(storedTimeAttendance(), shown);
    EXPECT_EQ(dispatch::ProgramMainTimer().timeAttendanceInterval(), shownInterval);
    // 15.4 passes through the edit as a whole number. The check also makes sure the two intervals
    // were not equal at 0.
    EXPECT_EQ(shownInterval, 15);
    EXPECT_EQ(tables(), tablesBefore);
}

TEST(ClerkDialog, TheJobAssignmentAndSchedulePagesAreBuiltWhenFirstShownWithTheCurrentClerksRows) {
    ClerkSite site;
    site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
    site.exec("insert into JobCode (ID, Name) values (2, 'Floor')");
    site.exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (1, 2, 9, 10)");
    site.exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (2, 1, 5, 11)");
    site.exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (3, 1, 9, 12)");
    site.exec("insert into JobScheduleData (ID, ClerkID, JobCodeID, DateTime) values (1, 9, 2, '2026-03-02 00:00:00')");
    site.exec("update Clerks set DefaultJobType = 2 where ID = 9");
    Dialog d(site);
    EXPECT_FALSE(d.dlg.jobAssignmentPage.built());
    EXPECT_FALSE(d.dlg.jobSchedulePage.built());
    EXPECT_EQ(d.dlg.AssignmentStore(), nullptr) << "no clerk's jobs are read before a page needs them";
    // Goes to clerk 9, away and back, because reading a clerk's jobs on selection would be the
    // likely way to build a page too early.
    selectRow(d.dlg.ggClerkList, 9);
    selectRow(d.dlg.ggClerkList, 5);
    selectRow(d.dlg.ggClerkList, 9);
    EXPECT_FALSE(d.dlg.jobAssignmentPage.built());
    EXPECT_FALSE(d.dlg.jobSchedulePage.built());

    // Sorted, so the checks concern which rows are shown and not the order the grid puts them in.
    const auto keys = [](components::TOvcCustomTable1* g) {
        std::vector<uint32_t> out;
        for (const components::GridRow* r : g->RowList) out.push_back(r->Key);
        std::sort(out.begin(), out.end());
        return out;
    };
    d.dlg.PageControl2->setCurrentWidget(d.dlg.tabTimeAttendance);
    ASSERT_TRUE(d.dlg.jobAssignmentPage.built());
    EXPECT_FALSE(d.dlg.jobSchedulePage.built());
    EXPECT_TRUE(d.dlg.ggJobCodeDataList.get()->isVisible());
    // Assignments 1 and 3 are clerk 9's. Assignment 2 belongs to clerk 5 and must not appear.
    EXPECT_EQ(keys(d.dlg.ggJobCodeDataList), (std::vector<uint32_t>{1, 3}));
    // The stored default job 2 is Floor, and the list below offers the two jobs this clerk has.
    EXPECT_EQ(d.dlg.cbxDefaultJob->currentText(), QStringLiteral("Floor"));
    EXPECT_EQ(d.dlg.cbxDefaultJob->count(), 2);
    selectRow(d.dlg.ggClerkList, 5);
    // Once built, the page follows the selected clerk.
    EXPECT_EQ(keys(d.dlg.ggJobCodeDataList), (std::vector<uint32_t>{2}));
    EXPECT_FALSE(d.dlg.jobSchedulePage.built());

    d.dlg.PageControl2->setCurrentWidget(d.dlg.tabSchedule);
    ASSERT_TRUE(d.dlg.jobSchedulePage.built());
    EXPECT_TRUE(d.dlg.grdJobSchedule.get()->isVisible());
    // Clerk 5 is selected when the page is built and has no schedule, so clerk 9's entry must not
    // show.
    EXPECT_TRUE(d.dlg.grdJobSchedule->RowList.empty());
    selectRow(d.dlg.ggClerkList, 9);
    EXPECT_EQ(keys(d.dlg.grdJobSchedule), (std::vector<uint32_t>{1}));
    // The assignment page is hidden now and still has to change along with the selected clerk.
    EXPECT_EQ(keys(d.dlg.ggJobCodeDataList), (std::vector<uint32_t>{1, 3}));
}

TEST(ClerkDialog, TheDefaultJobsAnOKWritesAreTheSameWhetherTheJobPagesWereShownOrNot) {
    // Leaving a clerk, and OK, take the default job the Job Assignment page
    // shows: the stored one when the clerk has that job, else the first of
    // the clerk's jobs, else none. A page never shown must give the same.
    struct Case {
        const char* name;
        int defaultJob5, defaultJob9;
        std::vector<QString> assignments;   // "code,clerk"
        QStringList written;                // Clerks ID|DefaultJobType
    };
    // In the second case clerk 5 has 2 stored but only job 1, so 1 is written. In the last, job
    // code 3 does not exist, so its assignment is passed over and clerk 5 gets 2, while clerk 9,
    // without any job, gets 0.
    const std::vector<Case> cases = {
        {"default jobs the clerks have stay", 1, 2, {"1,5", "2,9"}, {"5|1", "9|2"}},
        {"a default job the clerk lacks gives way to the clerk's job", 2, 1, {"1,5", "2,9"}, {"5|1", "9|2"}},
        {"a clerk without jobs has no default job", 1, 2, {"2,9"}, {"5|0", "9|2"}},
        {"an assignment to a job code that is gone is no choice", 3, 0, {"3,5", "2,5"}, {"5|2", "9|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs are held to the same expected rows, so the rule for unseen pages cannot drift
        // away from the one the page follows.
        for (bool shown : {true, false}) {
            SCOPED_TRACE(shown ? "pages shown" : "pages never shown");
            ClerkSite site;
            site.exec("insert into JobCode (ID, Name) values (1, 'Bar')");
            site.exec("insert into JobCode (ID, Name) values (2, 'Floor')");
            int id = 0;
            // Each text such as "1,5" fills two columns at once, the job code and the clerk.
            for (const QString& a : c.assignments)
                site.exec(QStringLiteral("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (%1, %2, 1)")
                              .arg(++id)
                              .arg(a));
            site.exec(QStringLiteral("update Clerks set DefaultJobType = %1 where ID = 5").arg(c.defaultJob5));
            site.exec(QStringLiteral("update Clerks set DefaultJobType = %1 where ID = 9").arg(c.defaultJob9));
            {
                Dialog d(site);
                if (shown) {
                    d.dlg.PageControl2->setCurrentWidget(d.dlg.tabTimeAttendance);
                    d.dlg.PageControl2->setCurrentWidget(d.dlg.tabSchedule);
                    // Ends on another page, so the job pages are built but not the ones in view
                    // when OK is pressed.
                    d.dlg.PageControl2->setCurrentWidget(d.dlg.tabSettings);
                }
                // Each clerk is left once, 5 on the way to 9 and 9 on the way back, and OK then
                // takes clerk 5 again. Both ways of taking the default job are covered.
                selectRow(d.dlg.ggClerkList, 5);
                selectRow(d.dlg.ggClerkList, 9);
                selectRow(d.dlg.ggClerkList, 5);
                d.ok();
                EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
                // Confirms that the run without the page really did without it, since OK could
                // otherwise have built it to get the answer.
                EXPECT_EQ(d.dlg.jobAssignmentPage.built(), shown);
            }
            EXPECT_EQ(site.rows("select ID, DefaultJobType from Clerks order by ID", 2), c.written);
        }
    }
}
