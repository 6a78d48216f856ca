// Till update queueing and the till status calls.
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <QFile>

#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Tills : public HostTest {
protected:
    qint64 Updates(const QString& where = QString()) {
        return Number(QStringLiteral("select count(*) from tblTillUpdate") + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    }
};

TEST_P(Tills, QueueingForAllTillsOneTillAndNone) {
    q().SetTillUpdate(0, 7, "x");
    EXPECT_EQ(Updates(QStringLiteral("UpdateTypeID = 7 and Data = 'x'")), 3) << "one row per till";
    q().SetTillUpdate(1, 0, "x");
    q().SetTillUpdate(0, -2, "x");
    EXPECT_EQ(Updates(), 3) << "type 0 or less queues nothing";
    q().SetTillUpdate2(2, 9, "it's", 100);
    EXPECT_EQ(Updates(QStringLiteral("TillID = 202 and UpdateTypeID = 9 and Priority = 100 and Data = 'it''s'")), 1);
    q().SetTillUpdate2(-1, 9, nullptr, 100);
    EXPECT_EQ(Updates(QStringLiteral("UpdateTypeID = 9 and Priority = 0")), 3) << "all tills: no priority";
    q().SetTillUpdate(55, 7, "x");
    EXPECT_EQ(Updates(), 7) << "an unknown till queues nothing";
}

// The table numbers every row: rows the library stores itself (a variance
// receipt) and rows of the queueing calls never meet on a key, so none of
// thousands queued after a receipt is lost, and every one is handed over.
TEST_P(Tills, ThousandsQueuedAfterAVarianceReceiptAreAllStoredAndHandedOver) {
    Exec(QStringLiteral("update tblSystemOption set Value = '10' where ID = 113"));
    Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (1, 201, 1, 2, 1)"));
    for (const auto& [type, count] : {std::pair{10, 50.0}, std::pair{11, 44.0}}) {
        q().MovementOpen3(1, type, 1, 0, 0, 0, Day(0.5), 1);
        q().MovementAddStock(200, count);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    }
    ASSERT_EQ(Updates(QStringLiteral("UpdateTypeID = 26")), 2) << "the receipt and its notice";
    constexpr int kQueued = 3000;
    for (int i = 0; i < kQueued; ++i) {
        q().SetTillUpdate2(1, 9, QByteArray::number(i).constData(), 100);
        ASSERT_EQ(Id(), 0) << i << ": " << Message().toStdString();
    }
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : SetTillUpdate2 OK."));
    EXPECT_EQ(Updates(QStringLiteral("UpdateTypeID = 9")), kQueued);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct Data) from tblTillUpdate where UpdateTypeID = 9")), kQueued);
    std::set<int32_t> seen;
    static std::set<int32_t>* handed;
    handed = &seen;
    q().SetUpdateProcedure3([](int32_t update, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                               const char*) -> uint8_t {
        handed->insert(update);
        return 1;
    });
    q().SetUpdateInformation(0);
    q().ProcessPriorityUpdates2();
    q().SetUpdateProcedure3(nullptr);
    EXPECT_EQ(seen.size(), size_t(kQueued + 2)) << "every row, the receipt's among them";
}

// A row the back office does not store is the call's failure, under the
// call's own name; the next call that stores answers OK again.
TEST_P(Tills, AQueueingCallWhoseRowIsNotStoredSaysSo) {
    Refuse(QStringLiteral("tblTillUpdate"), QStringLiteral("new.UpdateTypeID = 9"));
    q().SetTillUpdate2(2, 9, "1", 100);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : SetTillUpdate2 Failed - the till update was not stored (9)"));
    q().AddTillUpdate(2, 9, 100, "1", 0);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : AddTillUpdate Failed - the till update was not stored (9)"));
    q().SetTillUpdate(0, 9, "1");
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : SetTillUpdate Failed - the till update was not stored (9)"));
    EXPECT_EQ(Updates(), 0) << "all tills: none of the rows, the call is one transaction";
    q().SetTillUpdate2(2, 8, "1", 100);
    EXPECT_EQ(Id(), 0);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : SetTillUpdate2 OK."));
    q().SetTillUpdate2(55, 9, "1", 100);
    EXPECT_EQ(Id(), 0) << "an unknown till queues nothing and is no failure";
}

// A location's update goes to the tills standing there, by the location's
// logical ID; an unknown location queues nothing.
TEST_P(Tills, ALocationUpdateReachesTheTillsOfThatLocationOnly) {
    q().SetLocationUpdate(3, 7);
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(Updates(QStringLiteral("TillID = 203 and UpdateTypeID = 7")), 1) << "the kiosk's one till";
    q().SetLocationUpdate(1, 8);
    EXPECT_EQ(Updates(QStringLiteral("UpdateTypeID = 8")), 2);
    EXPECT_EQ(Updates(QStringLiteral("UpdateTypeID = 8 and TillID in (201, 202)")), 2);
    q().SetLocationUpdate(101, 9);
    q().SetLocationUpdate(0, 9);
    EXPECT_EQ(Updates(), 3) << "database IDs and unknown locations queue nothing";
}

TEST_P(Tills, RemoveAndResetForAnUnknownTillChangeNothing) {
    q().SetTillUpdate(0, 7, "x");
    Exec(QStringLiteral("update tblTillUpdate set Updating = 'Y'"));
    q().RemoveTillUpdate(55, 7);
    q().TillUpdateFlagReset(55);
    EXPECT_EQ(Updates(QStringLiteral("Updating = 'Y'")), 3);
    q().TillUpdateFlagReset(1);
    EXPECT_EQ(Updates(QStringLiteral("Updating = 'Y'")), 2);
    q().TillUpdateFlagReset(0);
    EXPECT_EQ(Updates(QStringLiteral("Updating = 'Y'")), 0);
    q().RemoveTillUpdate(1, 7);
    EXPECT_EQ(Updates(), 2);
}

TEST_P(Tills, InformationForEveryTillSetsOnlyTheItemsGiven) {
    q().TillInformationSet(0, "3,2,,5");
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where Version = '3' and TerminalTypeID = 2 and "
                                    "MemoryTotal = 100 and MemoryAvailable = 5")),
              3);
    q().TillInformationSet(0, "a'b,,,,,it's");
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where Version = '0' and RAMFile = 'it''s'")), 3)
        << "a version that is not a number is 0, as for one till; texts kept as typed";
    q().TillInformationSet(2, "a'b");
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select Version from tblTill where LogicalID = 2")), 0);
}

// Nothing given, nothing run: the statement for every till is sent only
// with at least one item. Here the engine refuses every change of a till,
// so a statement that ran would answer 1010.
TEST_P(Tills, InformationWithNoItemsForEveryTillRunsNoStatement) {
    Refuse(QStringLiteral("tblTill"), QStringLiteral("1 = 1"));
    for (const char* info : {"", ",", ",,,,,,", ",,,,,,,9"}) {
        SCOPED_TRACE(info);
        q().TillInformationSet(0, info);
        EXPECT_EQ(Id(), 0) << Message().toStdString();
    }
    q().TillInformationSet(0, nullptr);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    q().TillInformationSet(0, ",,,7");
    EXPECT_EQ(Id(), 1010) << "a statement that runs meets the refusal, and says so";
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : TillInformationSet Failed - the tills could not be updated."));
    q().TillInformationSet(1, ",,,7");
    EXPECT_EQ(Id(), 1010) << "one till likewise";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where MemoryAvailable = 50 and MemoryTotal = 100")), 3);
}

// A till the back office has not met is made, with its logical ID as its
// description, and logged; a terminal type it does not know is type 1.
TEST_P(Tills, InformationForAnUnknownTillCreatesItAndLogsIt) {
    QFile::remove(HostFolder() + QStringLiteral("/PQ_TILLCREATE.txt"));
    q().TillInformationSet(57, "12,99,400,300,Y,ram.bin,4");
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    QFile log(HostFolder() + QStringLiteral("/PQ_TILLCREATE.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(log.readAll()), QStringLiteral("Till LogicalID : 57\r\n"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where LogicalID = 57 and Description = '57' and "
                                    "Version = '12' and TerminalTypeID = 1 and MemoryTotal = 400 and "
                                    "MemoryAvailable = 300 and Snoopy = 'Y' and RAMFile = 'ram.bin' and RAMVersion = 4")),
              1)
        << "an unknown terminal type gives type 1";
    q().TillInformationSet(1, "x,2");
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where LogicalID = 1 and Version = '0' and TerminalTypeID = 2")), 1);
}

// The length a caller allocates for is the one its own thread was told:
// when another caller's prepare has grown the text since, the copy is
// refused with 1010 and the caller's buffer is left alone.
TEST_P(Tills, TillsOnlineThatGrewSinceThisCallerPreparedIsRefused) {
    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID, LastUpdate) values "
                        "(1, 3, 1, '2026-03-01 00:00:00')"));
    std::binary_semaphore prepared{0}, grown{0};
    std::string small;
    int32_t answer = -1, id = -1;
    QString message;
    std::thread other([&] {
        small.assign(size_t(q().GetTillsOnlinePrepare()) + 1, 'z');
        prepared.release();
        grown.acquire();
        char* p = small.data();
        answer = q().GetTillsOnline(&p);
        id = q().ResultID();
        message = Message();
    });
    prepared.acquire();
    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID, LastUpdate) values "
                        "(2, 12, 1, '2026-03-01 00:00:00')"));
    const int32_t length = q().GetTillsOnlinePrepare();
    grown.release();
    other.join();
    ASSERT_EQ(length, 4);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(id, 1010);
    EXPECT_EQ(message, QStringLiteral("DataAccessModule : GetTillsOnline Failed - the text changed since it was prepared."));
    EXPECT_EQ(small, std::string("zz")) << "nothing written past the caller's two bytes";
    // This thread prepared the grown text: its copy goes through.
    std::string mine(size_t(length) + 1, 'z');
    char* p = mine.data();
    EXPECT_EQ(q().GetTillsOnline(&p), 0);
    EXPECT_EQ(Id(), 0);
    EXPECT_STREQ(mine.c_str(), "3,12");
    char* none = nullptr;
    EXPECT_EQ(q().GetTillsOnline(&none), 0) << "no buffer: nothing written";
    EXPECT_EQ(q().GetTillsOnline(nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Tills, DB_ENGINES);

} // namespace
} // namespace hosttest
