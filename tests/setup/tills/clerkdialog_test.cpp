// The clerk dialog in this process, driven through its grids and edits and
// saved by its OK button into the real Clerks, job and clock tables, the
// till store and its file, and the machine settings.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "dispatch/maintimer.h"
#include "platform/datetime.h"
#include "services/registry.h"
#include "setup/tills/fClerk.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/daterecords.h"

using namespace tillstest;
using setup::tills::TfrmClerk;

namespace {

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

struct Dialog {
    explicit Dialog(ClerkSite& site) : dlg(nullptr, site.data.get()) {
        dlg.ShowSaveError = [this](const QString& text) { errors << text; };
        dlg.ShowWarning = [this](const QString& text) { warnings << text; };
        for (auto* g : {dlg.ggClerkList, dlg.ggClockIn, dlg.grdJobGroup, dlg.grpCodeSelection, dlg.ggJobCodeDataList})
            g->ConfirmDelete = [](const QString&) { return true; };
        dlg.show();
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    TfrmClerk dlg;
    QStringList errors, warnings;
};

bool listIsAll(const tillstore::TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

QString today() { return tillstore::today().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TEST(ClerkDialog, RenumberingAStoredClerkMovesItsRowAndResetsEveryTill) {
    ClerkSite site;
    const QByteArray tillFileBefore = site.folder.read(site.tills().FileName());
    {
        Dialog d(site);
        ASSERT_EQ(d.dlg.ggClerkList->RowList.size(), 2u);
        const int row = rowOfKey(d.dlg.ggClerkList, 5);
        selectRow(d.dlg.ggClerkList, 5);
        // Refused: 0, a number in use, one past the store.
        for (const char* refused : {"0", "9", "60000"}) {
            EXPECT_FALSE(editCell(d.dlg.ggClerkList, row, 0, QString::fromLatin1(refused))) << refused;
            EXPECT_EQ(d.dlg.ggClerkList->RowList[size_t(row - 1)]->Key, 5u);
        }
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, row, 0, QStringLiteral("7")));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    EXPECT_EQ(site.rows("select ID, Name, Password from Clerks order by ID", 3),
              (QStringList{"7|Clerk 5|5555", "9|Clerk 9|9999"}));
    EXPECT_NE(site.folder.read(site.tills().FileName()), tillFileBefore);
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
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
        selectRow(d.dlg.ggClerkList, 9);
        const int row = rowOfKey(d.dlg.ggClerkList, 9);
        // Empty clock columns do not stop the row being read to its end.
        EXPECT_EQ(d.dlg.dpkDOB->date(), QDate(1990, 5, 1));
        // The password cell shows one mask character per digit, never the digits.
        EXPECT_EQ(d.dlg.ggClerkList->model()->data(d.dlg.ggClerkList->model()->index(row - 1, 3), Qt::DisplayRole),
                  QStringLiteral("****"));
        EXPECT_EQ(d.dlg.ggClerkList->model()->data(d.dlg.ggClerkList->model()->index(row - 1, 3), Qt::EditRole),
                  QStringLiteral("****"));
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, row, 3, QStringLiteral("4321")));
        d.dlg.memAddress->setPlainText(QStringLiteral("2 Lane"));
        d.ok();
    }
    EXPECT_EQ(site.rows("select Address, Password from Clerks where ID = 9", 2), QStringList{"2 Lane|4321"});
    EXPECT_EQ(site.rows("select Address, Password from Clerks where ID = 5", 2), QStringList{"Street|5555"});
    // The clerk pending list names the edited clerk only.
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        EXPECT_EQ(t.bytes().i32(68), 1);
        EXPECT_EQ(t.pending(tillstore::TillStruct::PendingClerks, 0), 9);
        EXPECT_EQ(t.bytes().i32(104), 0);
    }
}

TEST(ClerkDialog, AddedThenDeletedClerkIsWrittenNowhereAndCancelKeepsEverything) {
    ClerkSite site;
    const QMap<QString, QByteArray> files = site.files();
    const QStringList clerks = site.rows("select ID, Name, Address from Clerks order by ID", 3);
    {
        Dialog d(site);
        QTest::mouseClick(d.dlg.ggClerkList->btnAdd, Qt::LeftButton);
        ASSERT_NE(rowOfKey(d.dlg.ggClerkList, 1), 0);
        selectRow(d.dlg.ggClerkList, 1);
        QTest::mouseClick(d.dlg.ggClerkList->btnDelete, Qt::LeftButton);
        selectRow(d.dlg.ggClerkList, 5);
        ASSERT_TRUE(editCell(d.dlg.ggClerkList, rowOfKey(d.dlg.ggClerkList, 5), 0, QStringLiteral("8")));
        d.dlg.txtMInterval->setText(QStringLiteral("44"));
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(site.rows("select ID, Name, Address from Clerks order by ID", 3), clerks);
    EXPECT_EQ(site.files(), files);
    EXPECT_EQ(services::ReadRegFloat(QStringLiteral("M_Interval"), services::regsection::TimeAttendance,
                                     services::HKEY_LOCAL_MACHINE),
              0.0);
    {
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
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabPreferences);
        d.dlg.txtMInterval->setText(QStringLiteral("15"));
        d.dlg.txtMinorStart1->setText(QStringLiteral("soon"));
        d.dlg.txtMinorStart2->setText(QStringLiteral("later"));
        d.dlg.txtMinorFinish2->setText(QStringLiteral("22:30"));
        d.dlg.txtMinorHours1->setText(QStringLiteral("x"));
        d.dlg.txtMEmail->setText(QStringLiteral("boss@example.test"));
        d.ok();
    }
    auto f = [](const char* name) {
        return services::ReadRegFloat(QString::fromLatin1(name), services::regsection::TimeAttendance,
                                      services::HKEY_LOCAL_MACHINE);
    };
    EXPECT_EQ(f("M_Interval"), 15.0);
    EXPECT_EQ(f("M_Start1"), 0.0);
    EXPECT_EQ(f("M_Start2"), 24.0);
    EXPECT_DOUBLE_EQ(f("M_Finish2"), 22.5 / 24);
    EXPECT_EQ(f("M_Hours1"), 0.0);
    EXPECT_EQ(services::ReadRegString(QStringLiteral("M_Email"), services::regsection::TimeAttendance,
                                      services::HKEY_LOCAL_MACHINE),
              QStringLiteral("boss@example.test"));
    EXPECT_EQ(dispatch::ProgramMainTimer().timeAttendanceInterval(), 15);
    // The stored value is the 8-byte double itself.
    const auto raw = platform::SettingsStore::of(platform::SettingsRoot::Machine)
                         .readDouble(services::RegSectionKey(services::regsection::TimeAttendance),
                                     QStringLiteral("M_Interval"));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, 15.0);
}

TEST(ClerkDialog, ClockRecordsOfADayAreEditedAddedDeletedAndTheClerkStateFollows) {
    ClerkSite site;
    const QString day = today();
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
        ASSERT_EQ(d.dlg.ggClockIn->RowList.size(), 3u);
        // Delete the clock-off of clerk 5 (key 2): clerk 5 is on again.
        selectRow(d.dlg.ggClockIn, 2);
        QTest::mouseClick(d.dlg.ggClockIn->btnDelete, Qt::LeftButton);
        // A new record keys above every key read, the skipped row's included.
        QTest::mouseClick(d.dlg.ggClockIn->btnAdd, Qt::LeftButton);
        EXPECT_NE(rowOfKey(d.dlg.ggClockIn, 5), 0);
        // Another day and back shows the edits, not a fresh read.
        d.dlg.SetLoadedDate(tillstore::today().addDays(-1));
        EXPECT_TRUE(d.dlg.ggClockIn->RowList.empty());
        d.dlg.SetLoadedDate(tillstore::today());
        EXPECT_EQ(rowOfKey(d.dlg.ggClockIn, 2), 0);
        EXPECT_NE(rowOfKey(d.dlg.ggClockIn, 5), 0);
        // The new row: clerk 9 clocks off at 15:00.
        const int r = rowOfKey(d.dlg.ggClockIn, 5);
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 0, QTime(15, 0)));
        auto& clerkCombo = d.dlg.ggClockIn->ColumnList[3]->Combo;
        auto& opCombo = d.dlg.ggClockIn->ColumnList[1]->Combo;
        selectRow(d.dlg.ggClockIn, 5);
        d.dlg.ggClockIn->RebuildComboList(*d.dlg.ggClockIn->ColumnList[3], *d.dlg.ggClockIn->RowList[size_t(r - 1)], 1);
        int nine = -1, out = -1;
        for (int i = 0; i < clerkCombo.count(); ++i)
            if (clerkCombo.items()[size_t(i)].data.ID == 9) nine = i;
        for (int i = 0; i < opCombo.count(); ++i)
            if (opCombo.items()[size_t(i)].data.ID == 1) out = i;
        ASSERT_GE(nine, 0);
        ASSERT_GE(out, 0);
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 3, nine));
        ASSERT_TRUE(editCell(d.dlg.ggClockIn, r, 1, out));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    EXPECT_EQ(site.rows("select ClerkID, Type, DateTime from tblClerkClockData order by ID", 3),
              (QStringList{"5|0|" + day + " 08:00:00", "0|0|" + day + " 13:00:00", "9|0|" + day + " 14:00:00",
                           "9|1|" + day + " 15:00:00"}));
    EXPECT_EQ(site.rows("select ClockOnLocation, LastClockOnLocation from Clerks where ID = 5", 2), QStringList{"1|1"});
    EXPECT_EQ(site.rows("select ClockOnLocation, LastClockOnLocation from Clerks where ID = 9", 2), QStringList{"0|2"});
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
        ASSERT_EQ(d.dlg.grpCodeSelection->RowList.size(), 2u);
        selectRow(d.dlg.grdJobGroup, 1);
        // Bar is in the group; untick it and tick Floor.
        const int bar = rowOfKey(d.dlg.grpCodeSelection, 1), floor = rowOfKey(d.dlg.grpCodeSelection, 2);
        EXPECT_EQ(d.dlg.grpCodeSelection->model()->data(d.dlg.grpCodeSelection->model()->index(bar - 1, 0),
                                                         Qt::CheckStateRole),
                  Qt::Checked);
        ASSERT_TRUE(editCell(d.dlg.grpCodeSelection, bar, 0, 0));
        ASSERT_TRUE(editCell(d.dlg.grpCodeSelection, floor, 0, 1));
        d.dlg.pgeClerk->setCurrentWidget(d.dlg.tabClerk);
        selectRow(d.dlg.ggClerkList, 9);
        d.dlg.PageControl2->setCurrentWidget(d.dlg.tabTimeAttendance);
        QTest::mouseClick(d.dlg.ggJobCodeDataList->btnAdd, Qt::LeftButton);
        ASSERT_EQ(d.dlg.ggJobCodeDataList->RowList.size(), 1u);
        ASSERT_TRUE(editCell(d.dlg.ggJobCodeDataList, 1, 1, QStringLiteral("12.50")));
        auto& combo = d.dlg.ggJobCodeDataList->ColumnList[0]->Combo;
        d.dlg.ggJobCodeDataList->RebuildComboList(*d.dlg.ggJobCodeDataList->ColumnList[0],
                                                  *d.dlg.ggJobCodeDataList->RowList[0], 0);
        int floorItem = -1;
        for (int i = 0; i < combo.count(); ++i)
            if (combo.items()[size_t(i)].data.ID == 2) floorItem = i;
        ASSERT_GE(floorItem, 0);
        ASSERT_TRUE(editCell(d.dlg.ggJobCodeDataList, 1, 0, floorItem));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    EXPECT_EQ(site.rows("select JobGroupID, JobCodeID from JobGroupData order by ID", 2), QStringList{"1|2"});
    EXPECT_EQ(site.rows("select JobCodeID, ClerkID, Rate from JobCodeData", 3), QStringList{"2|9|12.5"});
}

TEST(ClerkDialog, AFailedTableWriteIsReportedKeepsTheDialogOpenAndWritesNothing) {
    ClerkSite site;
    const QMap<QString, QByteArray> files = site.files();
    site.data->Database1.setFaultHook([](const QString& sql) {
        return sql.contains(QLatin1String("update Clerks"), Qt::CaseInsensitive) ? QStringLiteral("disk full")
                                                                                 : QString();
    });
    Dialog d(site);
    selectRow(d.dlg.ggClerkList, 5);
    d.dlg.memAddress->setPlainText(QStringLiteral("Elsewhere"));
    selectRow(d.dlg.ggClerkList, 9);
    d.dlg.memAddress->setPlainText(QStringLiteral("Other"));
    d.ok();
    EXPECT_TRUE(d.dlg.isVisible());
    EXPECT_EQ(d.errors, QStringList{QStringLiteral("Error has occurred in saving a system file, check disk space")});
    site.data->Database1.setFaultHook({});
    EXPECT_EQ(site.rows("select Address from Clerks order by ID"), (QStringList{"Street", "Street"}));
    EXPECT_EQ(site.files(), files);
}
