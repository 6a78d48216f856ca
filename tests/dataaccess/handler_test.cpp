// The till-online datapacket and the till update handler: online tills per
// workstation, rows handed to the host's update procedure by priority, a
// refused row kept for the next pass, price-level periods turned into
// price-level changes.
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QTimer>

#include "platform/datetime.h"
#include "tests/dataaccess/hostfixture.h"
#include "tests/support/waitfor.h"

namespace hosttest {
namespace {

struct Delivery {
    int32_t update, till, type, priority;
    QString ids;
    QByteArray bytes, levels;
};
// The handler's timer calls the procedure on a thread of its own.
std::mutex deliveredMu;
std::vector<Delivery> delivered;
std::function<bool(const Delivery&)> answer;

void setAnswer(std::function<bool(const Delivery&)> a) {
    std::lock_guard lk(deliveredMu);
    answer = std::move(a);
}

uint8_t procedure(int32_t update, int32_t till, int32_t, int32_t, int32_t type, int32_t priority, const char* ids,
                  const char* levels, const char*) {
    const Delivery d{update, till, type, priority, QString::fromLatin1(ids), QByteArray(ids), QByteArray(levels)};
    std::function<bool(const Delivery&)> a;
    {
        std::lock_guard lk(deliveredMu);
        delivered.push_back(d);
        a = answer;
    }
    return a ? uint8_t(a(d)) : 1;
}

class Handler : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        delivered.clear();
        answer = nullptr;
        q().SetUpdateProcedure3(procedure);
        q().SetUpdateInformation(0);
    }
    void TearDown() override {
        q().UpdateTimer(0);
        q().SetUpdateProcedure3(nullptr);
        setAnswer(nullptr);
        HostTest::TearDown();
    }
    std::vector<int32_t> Ids() const {
        std::lock_guard lk(deliveredMu);
        std::vector<int32_t> out;
        for (const Delivery& d : delivered)
            out.push_back(d.update);
        return out;
    }
    QString Updating(int id) { return Text(QStringLiteral("select Updating from tblTillUpdate where ID = %1").arg(id)); }
    int32_t Online(const QString& elements) {
        const QByteArray p = (QStringLiteral("<DATAPACKET><TILLONLINEDATA>") + elements + QStringLiteral("</TILLONLINEDATA></DATAPACKET>")).toLatin1();
        return q().XMLTillOnline(p.constData());
    }
    QString Host() { return Text(QStringLiteral("select ComputerName from tblWorkstation order by ID")); }
    qint64 OnlineRows(int till) { return Number(QStringLiteral("select count(*) from tblTillOnline where TillLogicalID = %1").arg(till)); }
};

TEST_P(Handler, TillsOnlineApplyInTheOrderTheyStand) {
    const QString host = Host();
    ASSERT_FALSE(host.isEmpty());
    const QString on = QStringLiteral("<TILLONLINE TillID=\"2\" Host=\"%1\" />").arg(host);
    EXPECT_EQ(Online(on + on), 0) << Message().toStdString();
    EXPECT_EQ(OnlineRows(2), 1) << "an identical repeat applies once";
    EXPECT_EQ(Online(QStringLiteral("<TILLOFFLINE TillID=\"2\"/>") + on), 0);
    EXPECT_EQ(OnlineRows(2), 1) << "offline then online leaves the till online";
    EXPECT_EQ(Online(on + QStringLiteral("<TILLOFFLINE TillID=\"2\"/>")), 0);
    EXPECT_EQ(OnlineRows(2), 0);
    EXPECT_EQ(Online(QStringLiteral("<TILLONLINE Host=\"%1\"/>").arg(host)), 0);
    EXPECT_EQ(OnlineRows(0), 0) << "an online till without a till number is skipped";
    EXPECT_EQ(Online(on + QStringLiteral("<TILLONLINE TillID=\"3\" Host=\"%1\"/>").arg(host)), 0);
    EXPECT_EQ(q().GetTillsOnlinePrepare(), 3);
    EXPECT_EQ(Online(QStringLiteral("<HOSTOFFLINE Host=\"%1\"/>").arg(host)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillOnline")), 0) << "the host's tills all go";
    EXPECT_EQ(Online(QStringLiteral("<TILLONLINE TillID=\"2\" Host=\"x")), 1010) << "cut short";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillOnline")), 0);
}

TEST_P(Handler, LimitZeroHandsOverEveryHighPriorityRowAndNoneBelow) {
    Queue(11, 201, 9, 50);
    Queue(12, 201, 9, 100);
    Queue(13, 201, 9, 120);
    Queue(14, 203, 9, 120); // a till not online here
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{13, 12}));
    EXPECT_EQ(delivered[0].till, 1);
    EXPECT_EQ(delivered[0].priority, 120);
    EXPECT_EQ(delivered[0].ids, QStringLiteral("13"));
    EXPECT_EQ(Updating(13), QStringLiteral("Y"));
    EXPECT_EQ(Updating(11), QStringLiteral("N"));
    EXPECT_EQ(q().UpdateClose(13, 1), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where ID = 13")), 0) << "passed rows go";
    EXPECT_EQ(q().UpdateClose(12, 0), 1);
    EXPECT_EQ(Updating(12), QStringLiteral("N")) << "failed rows wait again";
}

TEST_P(Handler, ALimitLoadsHighPriorityFirstThenLowUpToTheLimit) {
    Queue(21, 201, 9, 120);
    Queue(22, 201, 9, 120);
    for (int i = 0; i < 6; ++i)
        Queue(30 + i, 201, 9, 50);
    q().SetUpdateInformation(5);
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{21, 22})) << "the priority pass takes the high rows only";
    delivered.clear();
    q().RequestTillUpdates2();
    EXPECT_TRUE(delivered.empty()) << "the full pass runs only while the timer is on";
    q().UpdateTimer(1);
    ASSERT_EQ(q().UpdateTimerActive(), 1);
    Exec(QStringLiteral("update tblTillUpdate set Updating = 'N'"));
    Exec(QStringLiteral("delete from tblTillUpdate where ID in (21, 22)"));
    Queue(23, 201, 9, 120);
    Queue(24, 201, 9, 120);
    q().RequestTillUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{23, 24, 30, 31, 32}));
}

TEST_P(Handler, ARefusedRowStaysAndIsTheFirstOfTheNextPass) {
    Queue(41, 201, 9, 100);
    Queue(42, 201, 9, 100);
    Queue(43, 201, 9, 100);
    // Refusing is closing the row as failed and answering false.
    answer = [this](const Delivery& d) {
        if (d.update != 42)
            return true;
        q().UpdateClose(d.update, 0);
        return false;
    };
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{41, 42}));
    EXPECT_EQ(Updating(41), QStringLiteral("Y"));
    EXPECT_EQ(Updating(42), QStringLiteral("N")) << "refused: waiting again";
    EXPECT_EQ(Updating(43), QStringLiteral("N"));
    answer = nullptr;
    delivered.clear();
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{42, 43})) << "retried first, without a reload";
}

TEST_P(Handler, ARowTakenWithFalseStopsThePassAndIsNotOfferedAgain) {
    Queue(44, 201, 9, 100);
    Queue(45, 201, 9, 100);
    answer = [](const Delivery&) { return false; }; // took it, no more now
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{44}));
    EXPECT_EQ(Updating(44), QStringLiteral("Y"));
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{44, 45}));
}

TEST_P(Handler, APassDuringAPassAndAPassWithoutAProcedureHandOverNothing) {
    Queue(51, 201, 9, 100);
    Queue(52, 201, 9, 100);
    answer = [this](const Delivery&) {
        q().ProcessPriorityUpdates2(); // returns at once
        return true;
    };
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{51, 52}));

    Queue(53, 201, 9, 100);
    q().SetUpdateProcedure3(nullptr);
    delivered.clear();
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Updating(53), QStringLiteral("N")) << "no procedure: the row waits";
    q().SetUpdateProcedure3(procedure);
    answer = nullptr;
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{53}));
}

// A pass that meets an error logs it and shows it in a box; a till-online
// element without a till number is skipped with a line naming it.
TEST_P(Handler, APassThatFailsLogsAndShowsItsErrorAndAnOnlineTillWithoutANumberIsLogged) {
    TraceViewer trace;
    const QString host = Host();
    ASSERT_FALSE(host.isEmpty());
    EXPECT_EQ(Online(QStringLiteral("<TILLONLINE Host=\"%1\" Extra=\"1\"/>").arg(host)), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillOnline")), 0);
    const QString skipped = QStringLiteral("XMLTillOnline : element without a till skipped: ");
    trace.WaitFor([&](const TraceViewer::Record& r) { return r.text.startsWith(skipped); });
    EXPECT_EQ(trace.Count(3, skipped), 1);
    for (const TraceViewer::Record& r : trace.Records())
        if (r.text.startsWith(skipped)) {
            EXPECT_TRUE(r.text.contains(QStringLiteral("Extra=\"1\""))) << "the line names the element: " << r.text.toStdString();
        }

    // Without its workstation row the handler cannot tell which tills are its own.
    Exec(QStringLiteral("delete from tblWorkstation"));
    Queue(61, 201, 9, 120);
    q().ProcessPriorityUpdates2();
    EXPECT_TRUE(delivered.empty());
    const QString error = QStringLiteral("Error (1)  Could not determine the machine name.");
    trace.WaitFor([&](const TraceViewer::Record& r) { return r.type == 1 && r.text == error; });
    trace.WaitFor([&](const TraceViewer::Record& r) { return r.type == 3 && r.text == error; });
    EXPECT_EQ(trace.Count(1, error), 1) << "one box";
    EXPECT_EQ(trace.Count(3, error), 1) << "one log line";
    EXPECT_EQ(Updating(61), QStringLiteral("N"));
}

TEST_P(Handler, APeriodThatEndedQueuesTheDefaultPriceLevel) {
    Exec(QStringLiteral("update tblLocation set DefaultPriceLevelID = 2 where ID = 101"));
    // A period of today that ended a minute ago (yesterday's, just after midnight).
    const double ended = platform::toDateTimeValue(QDateTime::currentDateTime().addSecs(-60));
    const int day = platform::fromDateTimeValue(ended).date().dayOfWeek() - 1;
    const QString endTime = platform::fromDateTimeValue(ended).time().toString(QStringLiteral("HH:mm:ss"));
    Exec(QStringLiteral("insert into tblLocationPriceLevelPeriod (ID, LocationID, PriceLevelID, StartDayOfWeek, EndDayOfWeek, "
                        "StartTime, EndTime, IsPermanent, IsActive) values (1, 101, 3, %1, %1, '1899-12-30 00:00:00', "
                        "'1899-12-30 %2', 'N', 'Y')")
             .arg(day)
             .arg(endTime));
    q().SetUpdateInformation(5);
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 13 and Data = '2' and Priority = 100")), 2)
        << "both tills of the bar";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationPriceLevelPeriod")), 0) << "not permanent: removed";
    std::vector<int32_t> types;
    for (const Delivery& d : delivered)
        types.push_back(d.type);
    EXPECT_EQ(types, (std::vector<int32_t>{13})) << "till 1's change handed over in the same pass";
}

// The procedure is handed the price levels enabled at the till's location
// (none listed for a location without any), and the payload wherever the
// row keeps it: a number list in Data, a text in IDList.
TEST_P(Handler, APayloadAndTheLocationsPriceLevelsReachTheProcedure) {
    Exec(QStringLiteral("insert into tblLocationPriceLevel (ID, LocationID, PriceLevelID) values (1, 101, 2), (2, 101, 1), "
                        "(3, 103, 4)"));
    q().SetTillUpdate2(1, 37, "Hello till", 100);
    q().SetTillUpdate2(1, 9, "100,200", 100);
    // A receipt row of the queue objects keeps its printer's digit and text
    // as bytes in IDList (a zero byte would end the text the procedure is
    // handed).
    Exec(QStringLiteral("update tblSystemOption set Value = '10' where ID = 113"));
    for (const auto& [type, count] : {std::pair{10, 50.0}, std::pair{11, 44.0}}) {
        q().MovementOpen3(1, type, 1, 0, 0, 0, Day(0.5), 1);
        q().MovementAddStock(200, count);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26")), 1)
        << "the notice; the till has no printer port for the receipt";
    q().ProcessPriorityUpdates2();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].bytes, QByteArray("1End Count error. Check receipt")) << "priority 150 first";
    EXPECT_EQ(delivered[1].bytes, QByteArray("Hello till"));
    EXPECT_EQ(delivered[2].bytes, QByteArray("100,200"));
    for (const Delivery& d : delivered)
        EXPECT_EQ(d.levels, QByteArray("1,2")) << d.type;
    Exec(QStringLiteral("delete from tblLocationPriceLevel where LocationID = 101"));
    Exec(QStringLiteral("delete from tblTillUpdate"));
    delivered.clear();
    q().SetTillUpdate2(1, 9, "100", 100);
    q().ProcessPriorityUpdates2();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].levels, QByteArray()) << "a location without price levels lists none";
}

// A row the host took and later closed as failed (it could not serve it)
// is not handed over at the passes the host asks for; the next tick of the
// handler's timer lets it go again.
TEST_P(Handler, ARowFailedAfterItWasTakenWaitsForTheTimedPass) {
    Queue(71, 201, 9, 100);
    answer = [](const Delivery&) { return false; }; // took it, no more now
    q().ProcessPriorityUpdates2();
    ASSERT_EQ(Ids(), (std::vector<int32_t>{71}));
    EXPECT_EQ(q().UpdateClose(71, 0), 1);
    EXPECT_EQ(Updating(71), QStringLiteral("N"));
    for (int i = 0; i < 3; ++i)
        q().ProcessPriorityUpdates2();
    Queue(72, 201, 9, 100);
    q().ProcessPriorityUpdates2();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{71, 72})) << "the failed row is held back, a new row goes";
    EXPECT_EQ(q().UpdateClose(72, 1), 1);
    setAnswer(nullptr);
    q().UpdateState(0, 1); // a tick a second, every row at the tick's pass
    q().UpdateTimer(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return Ids().size() == 3; }));
    EXPECT_EQ(Ids().back(), 71);
}

// Another thread inside a long call (a posting waiting on a slow back
// office) holds the module: the timer's tick leaves its pass to a later
// tick instead of waiting, the main thread goes on meanwhile, and that
// later tick delivers the row.
TEST_P(Handler, ATickWhileAnotherThreadHoldsTheModuleReturnsAndALaterTickDelivers) {
    q().UpdateState(0, 1); // a tick a second
    q().UpdateTimer(1);
    Queue(81, 201, 9, 100);
    std::promise<void> entered, release;
    std::atomic<bool> releasedByTest{false};
    setAnswer([&](const Delivery&) {
        entered.set_value();
        // Its own limit only ends a test that has already failed.
        releasedByTest = release.get_future().wait_for(std::chrono::milliseconds(2 * testsupport::WaitLimitMs)) ==
                         std::future_status::ready;
        return false; // took it, no more now
    });
    std::thread holder([this] { q().ProcessPriorityUpdates2(); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::milliseconds(testsupport::WaitLimitMs)), std::future_status::ready);
    Queue(82, 201, 9, 100);
    // Started after the handler's timer with twice its interval: it comes
    // after a tick, and never while a tick blocks the main thread.
    bool afterATick = false;
    QTimer::singleShot(2000, Qt::PreciseTimer, [&] { afterATick = true; });
    const bool answered = testsupport::waitFor([&] { return afterATick; });
    release.set_value();
    holder.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(releasedByTest) << "the main thread waited for the other thread's call";
    ASSERT_EQ(Ids(), (std::vector<int32_t>{81}));
    setAnswer(nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return Ids().size() == 2; }));
    EXPECT_EQ(Ids().back(), 82) << "the row the held tick left goes at a later tick";
}

INSTANTIATE_TEST_SUITE_P(Engines, Handler, DB_ENGINES);

} // namespace
} // namespace hosttest
