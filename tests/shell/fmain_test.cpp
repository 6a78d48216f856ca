#include <gtest/gtest.h>
#include <thread>
#include <QFile>
#include <QTimer>

#include "corvixversion.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "shell/fmain.h"
#include "services/programhooks.h"
#include "services/workers.h"
#include "tests/shell/programstate.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

using namespace shell;
using namespace services;

namespace {

// A program folder with record stores, the activity queue and empty hooks.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        mainwindowtest::startProgramState();
    }
    void TearDown() override {
        mainwindowtest::endProgramState();
    }
    QByteArray tillRecord(uint16_t id) {
        QByteArray r(int(tillstore::TillStruct::Size), '\0');
        platform::ByteView v(r);
        v.setU16(0, id);
        return r;
    }
    void addTill(const QByteArray& r) {
        ASSERT_TRUE(tillstore::RecordStores::instance()->tills().AddRecord(r.constData(), r.constData(), true));
    }
    platform::ByteView stored(uint16_t id) {
        return platform::ByteView(tillstore::RecordStores::instance()->tills().FindRecord(id),
                                  tillstore::TillStruct::Size);
    }
    testsupport::TempProgramFolder home;
};

} // namespace

// Update words above 1 become 1, set kind-19 words become 1, the field at
// 2119 becomes -1 and the one at 5628 no more than 0; only changed records
// are written back.
TEST_F(MainWindow, StartServerNormalisesTheTillRecords) {
    QByteArray one = tillRecord(1);
    platform::ByteView a(one);
    a.setU32(20, 5);
    a.setU32(24, 0);
    a.setU32(28, 1);
    a.setU32(96, 3);
    a.setI32(5628, 12);
    addTill(one);
    QByteArray two = tillRecord(2);
    platform::ByteView b(two);
    b.setI32(2119, -1);
    b.setU32(20, 1);
    addTill(two);
    // Changed in memory only: a write-back of till 2 would carry it to the file.
    stored(2).setU8(100, 'm');

    TfrmMain w;
    w.StartServer();
    platform::ByteView s1 = stored(1);
    EXPECT_EQ(s1.u32(20), 1u);
    EXPECT_EQ(s1.u32(24), 0u);
    EXPECT_EQ(s1.u32(28), 1u);
    EXPECT_EQ(s1.u32(96), 1u);
    EXPECT_EQ(s1.i32(2119), -1);
    EXPECT_EQ(s1.i32(5628), 0);

    tillstore::RecordStores::install(nullptr);
    auto reread = tillstore::RecordStores::Create();
    platform::ByteView f1(reread->tills().FindRecord(1), tillstore::TillStruct::Size);
    platform::ByteView f2(reread->tills().FindRecord(2), tillstore::TillStruct::Size);
    EXPECT_EQ(f1.u32(20), 1u);
    EXPECT_EQ(f1.i32(2119), -1);
    EXPECT_EQ(f2.u8(100), 0) << "a record that needed no change was written";
}

// Each changed record goes back to its own slot: a later record of the same
// till number does not overwrite the first one.
TEST_F(MainWindow, StartServerWritesEachTillRecordAtItsOwnPlace) {
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    QByteArray first = tillRecord(7);
    platform::ByteView a(first);
    a.setI32(2119, -1);
    a.setU8(100, 'a');
    QByteArray second = tillRecord(7);
    platform::ByteView b(second);
    b.setU8(100, 'b');
    ASSERT_TRUE(tills.PutRecord(0, first.constData()));
    ASSERT_TRUE(tills.PutRecord(1, second.constData()));

    TfrmMain w;
    w.StartServer();
    QByteArray slot0(int(tillstore::TillStruct::Size), '\0'), slot1(int(tillstore::TillStruct::Size), '\0');
    ASSERT_TRUE(tills.ReadRecord(0, slot0.data()));
    ASSERT_TRUE(tills.ReadRecord(1, slot1.data()));
    EXPECT_EQ(platform::ByteView(slot0).u8(100), 'a');
    EXPECT_EQ(platform::ByteView(slot1).u8(100), 'b');
    EXPECT_EQ(platform::ByteView(slot1).i32(2119), -1);
}

TEST_F(MainWindow, UpdateMenuChecksFollowTheSelectiveUpdateBits) {
    struct Case {
        uint16_t word;
        std::array<bool, 5> checks;
    } cases[] = {
        {0x1E, {true, true, true, true, true}},
        {0x16, {false, true, true, false, true}},
        {0x00, {false, false, false, false, false}},
        {0xFF, {true, true, true, true, true}},
    };
    TfrmMain w;
    for (const Case& c : cases) {
        tillstore::SystemSettings().setUpdateOptions(c.word);
        w.ShowUpdateMenuChecks();
        EXPECT_EQ(w.updateChecks, c.checks) << c.word;
    }
}

TEST_F(MainWindow, CloseRules) {
    TfrmMain w;
    QStringList asked, warned;
    bool answer = false;
    bool dialogsOpen = true;
    int logons = 0;
    w.confirm = [&](const QString& t) {
        asked << t;
        return answer;
    };
    w.warn = [&](const QString& t, const QString& caption) { warned << caption + ": " + t; };
    services::Hooks().modifyDialogsOpen = [&] { return dialogsOpen; };
    Hooks().showLogon = [&] { ++logons; };

    EXPECT_FALSE(w.FormCloseQuery());
    EXPECT_EQ(warned, QStringList{"Warning: Close all Modify dialods before exiting!"});
    EXPECT_TRUE(asked.isEmpty());

    dialogsOpen = false;
    EXPECT_FALSE(w.FormCloseQuery());
    EXPECT_EQ(asked, QStringList{"Are you sure you wish to Quit?"});
    EXPECT_EQ(logons, 1);

    answer = true;
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(logons, 1);
}

// Destruction stops the timer, the servers, the processing thread, the ports
// and every worker before the shutdown line, the offline reports and the
// closing of the local database.
TEST_F(MainWindow, DestructionStopsEveryWorkerBeforeTheStoresGo) {
    QStringList order;
    services::ProgramHooks& h = services::Hooks();
    h.startCommunications = [&](int what) {
        order << QString("start %1").arg(what);
        return 0;
    };
    h.closeServers = [&] { order << "servers"; };
    h.terminateProcessingThread = [&] { order << "processing"; };
    h.closePorts = [&] { order << "ports"; };
    h.lorvetFinit = [&] { order << "finit"; };
    h.closeLocalDatabase = [&] { order << "database"; };

    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // A worker waiting on the main thread is let go at shutdown.
        while (!stop) platform::runOnMain([] {});
    });
    services::RegisterWorker(services::WorkerEntry{"worker", [&] { stop = true; }, [&](std::chrono::milliseconds) {
                                   worker.join();
                                   order << "worker joined";
                                   return true;
                               }});
    {
        TfrmMain w;
        w.FormCreate();
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(w.trayHint, "Corvix v" CORVIX_VERSION_TEXT);
        EXPECT_TRUE(QFile::exists(home.file("Corvix.sys")));
    }
    EXPECT_EQ(ShuttingDown.load(), 1);
    EXPECT_EQ(order, QStringList({"start 3", "servers", "processing", "ports", "worker joined", "finit", "database"}));
    EXPECT_EQ(services::RegisteredWorkerCount(), 0);
    EXPECT_EQ(services::ActivityQueue(), nullptr);
    services::PostActivityLine("after shutdown", platform::MainListed); // dropped without harm
    services::CreateActivityQueue();
}

// SQL mode: the back-office stores become memory-only, the data-access side
// is set up, the settings are saved and the card options copied in; file
// mode does none of it and shows "PLU Notes".
TEST_F(MainWindow, SqlEditionStepRunsOnlyInSqlMode) {
    int setups = 0;
    services::Hooks().sqlEditionSetup = [&] { ++setups; };
    Hooks().systemOption = [](int option) -> std::optional<QString> {
        if (option == 172) return QString("45");
        return std::nullopt;
    };
    tillstore::SystemSettings().setCardApprovalDelay(0);

    TfrmMain file;
    ApplySQLEditionSettings(&file);
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(file.pluNotesVisible);
    EXPECT_FALSE(file.tableRestoreVisible);
    EXPECT_EQ(tillstore::SystemSettings().cardApprovalDelay(), 0);
    EXPECT_FALSE(tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU).IsMemoryOnly());

    tillstore::SystemSettings().setSqlMode(1);
    TfrmMain sql;
    ApplySQLEditionSettings(&sql);
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(sql.pluNotesVisible);
    EXPECT_TRUE(sql.tableRestoreVisible);
    EXPECT_TRUE(sql.requestUpdatesVisible);
    EXPECT_EQ(tillstore::SystemSettings().cardApprovalDelay(), 45);
    EXPECT_TRUE(tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU).IsMemoryOnly());
    EXPECT_FALSE(tillstore::RecordStores::instance()->tills().IsMemoryOnly());
    EXPECT_TRUE(QFile::exists(home.file("Corvix.sys")));
    tillstore::SystemSettings().setSqlMode(0);
}

// A failure while the local tables are built is one activity line; the
// creation goes on to the settings save, communications and the timer.
TEST_F(MainWindow, LocalTableFailureIsReportedAndCreationGoesOn) {
    services::Hooks().buildLocalTables = [](bool) { throw std::runtime_error("disk full"); };
    bool started = false;
    Hooks().startCommunications = [&](int) {
        started = true;
        return 1;
    };
    TfrmMain w;
    w.FormCreate();
    EXPECT_TRUE(started);
    EXPECT_EQ(w.communicationsResult, 1);
    EXPECT_TRUE(w.Timer1->isActive());
    bool found = false;
    for (const services::ActivityLine& l : ActivityQueue()->TakeAll())
        if (l.Text == "Exception in FormCreate disk full") {
            found = true;
            EXPECT_FALSE(l.Transient);
            EXPECT_TRUE(l.ReplacePrevious);
            EXPECT_TRUE(l.Show);
            EXPECT_FALSE(l.MainList);
        }
    EXPECT_TRUE(found);
}
