// The SQL update job on its own thread, as the program runs it, with this
// (the main) thread serving its main-thread calls one at a time: a back
// office that goes away in the middle of a job, the locks the job holds
// while it waits, and the director its till loads name.

#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "framework/bo/managerthread.h"
#include "objects/venue/till.h"
#include "platform/mainthread.h"
#include "tests/backoffice/fixture.h"
#include "tillstore/bitsets.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "updates/plusources.h"

namespace backofficetest {
namespace {

using tillstore::StoreKind;

// A till queue that runs a step of the test after its first message.
struct HookedQueue : tillfakes::RecordingQueue {
    std::function<void()> afterFirst;
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* ep, int priority, int deviceType) override {
        const bool ok = RecordingQueue::QueueTillMessage(kind, tag1, tag2, tillId, length, data, ep, priority, deviceType);
        if (messages.size() == 1 && afterFirst) afterFirst();
        return ok;
    }
};

class WorkerJob : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (HasFatalFailure()) return;
        addLocation(1);
        addTill(7, 1, 1);
        storeTill(7);
    }
    void TearDown() override {
        if (!saved_.isEmpty()) backOfficeBack();
        JobTest::TearDown();
    }

    // Starts the job for till 7 on its own thread (as the update procedure
    // does) and serves its main-thread calls one by one; `atCall` runs
    // before each, while the job waits. True once the job has freed its
    // slot and asked for more updates.
    bool runOnWorker(int32_t type, const QString& idList, const std::function<void()>& atCall = {}) {
        updates::SQLTillUpdateRequest r;
        r.updateId = 55;
        r.tillId = 7;
        r.tillVersion = 600;
        r.terminalType = 1;
        r.updateType = type;
        r.idList = idList;
        r.endpoint.TillID = 7;
        r.endpoint.Online = 1;
        updates::TillUpdateThreadSlot slot;
        if (!slot.TryTake()) return false;
        const int asked = updateRequests;
        if (!backoffice::TThreadSQLTillUpdate::Start(slot, r)) return false;
        QDeadlineTimer deadline(60000);
        while (slot.busy() || updateRequests == asked) {
            if (deadline.hasExpired()) return false;
            if (platform::runOnMainWaiters() > 0) {
                ++calls;
                if (atCall) atCall();
                QCoreApplication::processEvents();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    // The back office goes away under the job: on PostgreSQL the server
    // takes no new session and ends this test's other sessions (the job's
    // among them; the main thread's GLOBAL session is spared for the
    // fixture's own steps), on SQLite the database file no longer reads as
    // one.
    void backOfficeGone() {
        if (backend() == framework::db::TBackend::PostgreSQL) {
            database_ = this->global()->Run(QStringLiteral("select current_database()"))->Field(0).AsString();
            ASSERT_NO_FATAL_FAILURE(allowConnections(false));
            const qint64 global = this->global()->Run(QStringLiteral("select pg_backend_pid()"))->Field(0).AsInteger();
            const qint64 ended = Number(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                       "where datname = current_database() and pid <> pg_backend_pid() "
                                                       "and pid <> %1 and backend_type = 'client backend' "
                                                       "and usename = current_user").arg(global));
            EXPECT_GE(ended, 1) << "the job's session";
            saved_ = QByteArrayLiteral("server");
            return;
        }
        // Every change into the file first, so no connection reads a page
        // of the log instead; then the file's first page is overwritten.
        Raw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile f(sqliteFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        saved_ = f.read(4096);
        ASSERT_EQ(saved_.size(), 4096);
        f.seek(0);
        f.write(QByteArray(4096, '\xA5'));
        f.close();
    }
    // Asked of the server on a session of another database: a database
    // cannot shut its own door.
    void allowConnections(bool on) {
        const QString name = QStringLiteral("worker.admin");
        {
            QSqlDatabase admin = QSqlDatabase::cloneDatabase(this->global()->ThreadConnection(), name);
            admin.setDatabaseName(QStringLiteral("postgres"));
            ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery q(admin);
            EXPECT_TRUE(q.exec(QStringLiteral("alter database \"%1\" allow_connections %2").arg(database_, on ? "true" : "false")))
                << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void backOfficeBack() {
        if (!database_.isEmpty()) {
            allowConnections(true);
            database_.clear();
        }
        if (backend() == framework::db::TBackend::SQLite && saved_.size() == 4096) {
            QFile f(sqliteFile());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(saved_);
            f.close();
        }
        saved_.clear();
    }
    bool closed55() {
        for (const QString& c : takeCalls())
            if (c.startsWith(QStringLiteral("UpdateClose(55,"))) return true;
        return false;
    }
    // The protocol's end of row 55: 'J' with first tag 0 and the row's ID.
    bool ended55(const tillfakes::RecordingQueue& q) const {
        for (const auto& m : q.messages)
            if (m.tag1 == 0 && m.tag2 == 55 && m.payload == QByteArray("J")) return true;
        return false;
    }
    tillstore::ListStruct& store(StoreKind kind) { return tillstore::RecordStores::instance()->store(kind); }
    size_t plusStored() {
        size_t n = 0;
        for (uint32_t plu = 1; plu <= 200; ++plu) n += store(StoreKind::PLU).FindRecord(plu) ? 1 : 0;
        return n;
    }

    int calls = 0;
    QByteArray saved_;
    QString database_;
};

// A full PLU reload whose stock list cannot be read because the back
// office went away after the category cache came in: nothing is sent, the
// row stays open for the module to deliver again, the PLU store is left as
// it was; the thread ends as always, and the row delivered again once the
// back office is back sends every PLU and ends with its 'J'.
TEST_P(WorkerJob, ABackOfficeGoneDuringAFullPLUReloadLeavesTheRowOpenAndTheStoreAsItWas) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    QStringList items;
    for (int plu = 1; plu <= 200; ++plu)
        items << QStringLiteral("(%1, 'S%2', 'Item %2', 'Item %2', %2, 71, 'Y', 'Y')").arg(1000 + plu).arg(plu);
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, Base) "
                        "values ") + items.join(QLatin1Char(',')));
    takeCalls();
    bool gone = false;
    ASSERT_TRUE(runOnWorker(24, QString(), [&] {
        // The category store filled: the job reads the stock next.
        if (!gone && store(StoreKind::Category).CacheStamp >= 0) {
            backOfficeGone();
            gone = true;
        }
    }));
    ASSERT_TRUE(gone) << "the job reached the stock reload";
    EXPECT_TRUE(queue.messages.empty()) << "nothing reaches the till";
    EXPECT_FALSE(closed55()) << "the row stays open";
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Exception in SQL Update procedure")));
    EXPECT_EQ(plusStored(), 0u);
    EXPECT_EQ(store(StoreKind::PLU).CacheStamp, -1) << "so the next job reloads";

    backOfficeBack();
    ASSERT_TRUE(runOnWorker(24, QString()));
    EXPECT_EQ(plusStored(), 200u);
    ASSERT_FALSE(queue.messages.empty());
    EXPECT_EQ(queue.messages.back().payload, QByteArray("J"));
    EXPECT_TRUE(ended55(queue));
    EXPECT_FALSE(closed55()) << "the 'J''s confirmation closes it";
}

// The cash media share the PLU store: a full PLU reload whose stock came
// in but whose cash media cannot be read sends nothing and leaves the row
// open, and the store is reloaded whole once the media can be read again.
TEST_P(WorkerJob, AFullPLUReloadWhoseCashMediaCannotBeReadSendsNothingAndLeavesTheRowOpen) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, Base) "
                        "values (1001, 'S1', 'Item 1', 'Item 1', 1, 71, 'Y', 'Y')"));
    Exec(QStringLiteral("alter table tblCashMedia rename to tblCashMediaAway"));
    takeCalls();
    ASSERT_TRUE(runOnWorker(24, QString()));
    EXPECT_TRUE(queue.messages.empty()) << "nothing reaches the till";
    EXPECT_FALSE(closed55()) << "the row stays open";
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Exception in SQL Update procedure")));

    Exec(QStringLiteral("alter table tblCashMediaAway rename to tblCashMedia"));
    ASSERT_TRUE(runOnWorker(24, QString()));
    EXPECT_EQ(plusStored(), 1u);
    ASSERT_FALSE(queue.messages.empty());
    EXPECT_EQ(queue.messages.back().payload, QByteArray("J"));
    EXPECT_TRUE(ended55(queue));
}

// A clerk update that has queued its first message when the back office
// goes away: the next clerk type cannot be read, so no 'J' follows and the
// row stays open; the row delivered again sends the whole list.
TEST_P(WorkerJob, ABackOfficeGoneAfterTheFirstClerkMessageSendsNoEndAndLeavesTheRowOpen) {
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (41, 1)"));
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (42, 2)"));
    QStringList clerks;
    for (int n = 1; n <= 21; ++n)
        clerks << QStringLiteral("(%1, %2, 'Clerk %2', %3, '1')").arg(600 + n).arg(n).arg(n < 21 ? 41 : 42);
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, Password) values ") +
         clerks.join(QLatin1Char(',')));
    takeCalls();
    HookedQueue hooked;
    hooked.afterFirst = [&] { backOfficeGone(); };
    ASSERT_TRUE(runOnWorker(25, QString()));
    ASSERT_FALSE(hooked.messages.empty());
    EXPECT_EQ(hooked.messages.front().payload.at(0), 'a');
    EXPECT_FALSE(ended55(hooked)) << "what was queued is never confirmed as the whole list";
    EXPECT_FALSE(closed55());
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Exception in SQL Update procedure")));

    backOfficeBack();
    hooked.afterFirst = nullptr;
    hooked.messages.clear();
    ASSERT_TRUE(runOnWorker(25, QString()));
    int entries = 0;
    for (const auto& m : hooked.messages)
        if (m.payload.startsWith('a')) entries += (int(m.payload.size()) - 2) / 28;
    EXPECT_EQ(entries, 21);
    EXPECT_TRUE(ended55(hooked));
}

// While the job waits for the main thread it holds neither the PLU-list
// lock nor the clerk table's, so the main thread never waits on the job
// that waits on it: checked at every main-thread call of a full PLU
// reload, a category update and a clerk update.
TEST_P(WorkerJob, NoLockIsHeldWhileTheJobWaitsForTheMainThread) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    for (int plu : {10, 20, 30})
        storeItem(QStringLiteral("S%1").arg(plu), plu, 71);
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, Password) values (61, 1, 'Ann', 0, '1')"));
    for (int type : {24, 10, 25}) {
        calls = 0;
        int held = 0;
        ASSERT_TRUE(runOnWorker(type, QString(), [&] {
            for (std::recursive_mutex* m : {&updates::PLUListLock(), &tillstore::ClerkTableLock()}) {
                if (m->try_lock()) m->unlock();
                else ++held;
            }
        })) << type;
        EXPECT_GT(calls, 3) << type;
        EXPECT_EQ(held, 0) << "update type " << type;
        ASSERT_FALSE(queue.messages.empty()) << type;
        EXPECT_EQ(queue.messages.back().payload, QByteArray("J")) << type;
        queue.messages.clear();
    }
}

// The till loads read on the director they name, on the calling thread's
// own connection: the program's till list is neither renamed nor loaded
// from the job's thread, so a till added since that list loaded is found
// by the job and the list still holds what it read.
TEST_P(WorkerJob, TillLoadsReadTheirOwnDirectorAndLeaveTheProgramsTillListAlone) {
    using objects::venue::TillRef;
    ASSERT_NE(TillRef, nullptr);
    ASSERT_NE(TillRef->ObjectByLogicalID(7), nullptr);
    const QString code = TillRef->DB->DirectorCode;
    const int count = TillRef->GetCount();
    Exec(QStringLiteral("update tblTill set Description = 'Back Bar' where LogicalID = 7"));
    addTill(8, 1, 1, 0, 0, QStringLiteral("Terrace"));
    Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (1, 108, 1, 3, 30)"));
    Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (1, 301, 42)"));
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (42, 9)"));

    QString seven, eight;
    bool port30 = false, location = false;
    uint8_t set[32] = {};
    std::thread worker([&] {
        framework::bo::InitializeNewDB(backoffice::SQLUpdateContext);
        tillstore::Record<tillstore::TillStruct> a, b;
        if (backoffice::LoadTillRecordFromSQL(backoffice::SQLUpdateContext, 7, a, false)) seven = QString::fromLatin1(reinterpret_cast<const char*>(a.data()) + 2);
        if (backoffice::LoadTillRecordFromSQL(backoffice::SQLUpdateContext, 8, b, true)) eight = QString::fromLatin1(reinterpret_cast<const char*>(b.data()) + 2);
        port30 = backoffice::TillHasPortType30(backoffice::SQLUpdateContext, 8);
        location = backoffice::TillLocationID(backoffice::SQLUpdateContext, 8) == 301;
        backoffice::FillLocationLinkSet(backoffice::SQLUpdateContext, 8, backoffice::lkClerkType, set);
    });
    worker.join();
    EXPECT_EQ(seven, QStringLiteral("Back Bar"));
    EXPECT_EQ(eight, QStringLiteral("Terrace"));
    EXPECT_TRUE(port30);
    EXPECT_TRUE(location);
    EXPECT_FALSE(tillstore::TestBit(9, set)) << "the location's clerk type";
    EXPECT_TRUE(tillstore::TestBit(8, set));

    EXPECT_EQ(TillRef->DB->DirectorCode, code);
    EXPECT_EQ(TillRef->GetCount(), count);
    ASSERT_NE(TillRef->ObjectByLogicalID(7), nullptr);
    EXPECT_EQ(TillRef->ObjectByLogicalID(7)->Description, QStringLiteral("Front Bar")) << "not loaded again";
    EXPECT_EQ(TillRef->ObjectByLogicalID(8), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkerJob, DB_ENGINES);

} // namespace
} // namespace backofficetest
