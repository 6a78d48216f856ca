// Batch requests as a host makes them: numbers per store, records filled
// one object at a time, identifier lists by logical ID or row key, a list
// that is not digits and commas refused before anything runs.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dataaccess/iorecords.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

using namespace dataaccess::io;

class Batches : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID, Description, Allowance, CreditLimit) values (31, 3, 'Bar staff', 0, 0)"));
        Exec(QStringLiteral("insert into tblAccessLevel (ID, LogicalID, Description) values (11, 1, 'Sales'), (13, 3, 'Voids')"));
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (1, 31, 11), (2, 31, 13)"));
        Exec(QStringLiteral("update tblClerk set ClerkTypeID = 31, Password = 'ab12', Address = 'Flat 2\n1 High St' where ID = 301"));
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, PayLocationID, Password) values "
                            "(5, 99, 'Row Five', 0, 0, '42'), (302, 6, 'Bo Ng', 0, 0, '')"));
    }
    template <class F>
    std::vector<uint8_t> Get(F get, int32_t batch, int size, int32_t& ok) {
        std::vector<uint8_t> r(size_t(size), 0xAB);
        ok = get(batch, r.data());
        return r;
    }
    std::vector<int32_t> ClerkIDs(int32_t batch) {
        std::vector<int32_t> ids;
        for (;;) {
            int32_t ok = 0;
            auto r = Get(q().ClerkBatchGet, batch, TIOClerk::Size, ok);
            if (!ok)
                break;
            ids.push_back(TIOView(r.data(), TIOClerk::Size).Int(TIOClerk::LogicalID));
        }
        return ids;
    }
};

TEST_P(Batches, NumbersArePerStoreAndTheLowestFree) {
    EXPECT_EQ(q().ClerkBatchRequestAll(), 1);
    EXPECT_EQ(q().TillBatchRequestAll(), 1) << "a clerk and a till batch both get 1";
    EXPECT_EQ(q().ClerkBatchRequestAll(), 2);
    EXPECT_EQ(q().ClerkBatchClose(1), 1);
    EXPECT_EQ(q().ClerkBatchClose(1), 0) << "closed twice";
    EXPECT_EQ(q().ClerkBatchClose(77), 0) << "never given out";
    EXPECT_EQ(q().ClerkBatchRequestAll(), 1) << "a closed batch's number is given out again";
}

TEST_P(Batches, EachGetMovesTheNextObjectIntoTheRecord) {
    const int32_t batch = q().ClerkBatchRequestAll();
    int32_t ok = 0;
    auto first = Get(q().ClerkBatchGet, batch, TIOClerk::Size, ok);
    ASSERT_EQ(ok, 1);
    TIOView v(first.data(), TIOClerk::Size);
    EXPECT_EQ(v.Int(TIOClerk::LogicalID), 99) << "row order";
    EXPECT_EQ(v.Int(TIOClerk::Password), 42);
    auto second = Get(q().ClerkBatchGet, batch, TIOClerk::Size, ok);
    TIOView c(second.data(), TIOClerk::Size);
    EXPECT_EQ(c.Int(TIOClerk::LogicalID), 5);
    EXPECT_EQ(c.Text(TIOClerk::FullName), QStringLiteral("Ann Lee"));
    EXPECT_EQ(c.Int(TIOClerk::ClerkTypeID), 3) << "the clerk type's logical ID";
    EXPECT_EQ(c.Int(TIOClerk::Password), 0) << "a password with letters";
    EXPECT_EQ(c.Text(TIOClerk::Address), QStringLiteral("Flat 2,1 High St"));
    EXPECT_EQ(second[4], 0xAB) << "the reserved byte is not written";
    Get(q().ClerkBatchGet, batch, TIOClerk::Size, ok);
    EXPECT_EQ(ok, 1);
    auto blank = Get(q().ClerkBatchGet, batch, TIOClerk::Size, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(TIOView(blank.data(), TIOClerk::Size).Int(TIOClerk::LogicalID), 0) << "a blank object's record";
    EXPECT_EQ(TIOView(blank.data(), TIOClerk::Size).Text(TIOClerk::FullName), QString());
    Get(q().ClerkBatchGet, 55, TIOClerk::Size, ok);
    EXPECT_EQ(ok, 0) << "an unknown batch";

    const int32_t types = q().ClerkTypeBatchRequestAll();
    auto type = Get(q().ClerkTypeBatchGet, types, TIOClerkType::Size, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TIOView(type.data(), TIOClerkType::Size).Int(TIOClerkType::AccessMask), 5)
        << "the levels numbered 1 and 3 (rows 11 and 13)";

    Exec(QStringLiteral("update tblTill set JournalModeID = 2, DoorDelay = 7 where ID = 201"));
    const int32_t tills = q().TillBatchRequestIDs("1");
    auto till = Get(q().TillBatchGet, tills, TIOTill::Size, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Text(TIOTill::Description), QStringLiteral("Till One"));
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::LocationID), 1) << "the location's logical ID";
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::MemoryTotal), 100);
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::JournalMode), 2);
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::DoorDelay), 7);

    const int32_t locations = q().LocationBatchRequestIDs("1");
    auto bar = Get(q().LocationBatchGet, locations, TIOLocation::Size, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TIOView(bar.data(), TIOLocation::Size).Text(TIOLocation::TrailerText), QStringLiteral("Thank you"));
    EXPECT_EQ(TIOView(bar.data(), TIOLocation::Size).Int(TIOLocation::TransferFromLocationID), 2);
}

// A location's record carries its link lists as each list gives them, its
// master till by logical ID, its master workstation and the description of
// the location it copies; a location with none of them leaves them empty.
TEST_P(Batches, ALocationRecordCarriesItsListsMasterTillWorkstationAndCopiedDescription) {
    for (const char* sql :
         {"insert into tblPriceLevel (ID, Description) values (2, 'Two'), (7, 'Seven')",
          "insert into tblMemberType (ID, LogicalID, Description) values (13, 3, 'Gold'), (14, 4, 'Silver')",
          "insert into tblCategory (ID, LogicalID, Description) values (21, 8, 'Beer')",
          "insert into tblLocationType (ID, LogicalID, Description) values (51, 5, 'Bars')",
          "insert into tblKeypad (ID, LogicalID, Description) values (61, 6, 'Pad')",
          "insert into tblLocationPriceLevel (LocationID, PriceLevelID) values (101, 2), (101, 7)",
          "insert into tblLocationMemberType (LocationID, MemberTypeID) values (101, 13)",
          "insert into tblLocationMemberTypePriceLevel (LocationID, MemberTypeID, PriceLevelType, PriceLevelID) values "
          "(101, 13, 'D', 0), (101, 14, 'P', 7)",
          "insert into tblLocationCategory (LocationID, CategoryID) values (101, 21)",
          "insert into tblLocationClerkType (LocationID, ClerkTypeID) values (101, 31)",
          "insert into tblLocationLocationType (LocationID, LocationTypeID) values (101, 51)",
          "insert into tblLocationKeypad (LocationID, KeypadID) values (101, 61)",
          "update tblLocation set MasterTillID = 202, MasterWorkstationID = 9, MasterWorkstationName = 'POS-9', "
          "CopiedLogicalID = 3 where ID = 101"})
        Exec(QString::fromLatin1(sql));
    int32_t ok = 0;
    auto bar = Get(q().LocationBatchGet, q().LocationBatchRequestIDs("1"), TIOLocation::Size, ok);
    ASSERT_EQ(ok, 1);
    const TIOView v(bar.data(), TIOLocation::Size);
    const struct {
        TIOField field;
        const char* text;
    } lists[] = {
        {TIOLocation::PriceLevels, "2,7"},       {TIOLocation::MemberTypes, "3"},   {TIOLocation::MemberTypePriceLevels, "3:D,4:7"},
        {TIOLocation::Categories, "8"},          {TIOLocation::ClerkTypes, "3"},    {TIOLocation::LocationTypes, "5"},
        {TIOLocation::Keypads, "6"},             {TIOLocation::CopiedDescription, "Kiosk"},
        {TIOLocation::MasterWorkstationName, "POS-9"},
    };
    for (const auto& l : lists)
        EXPECT_EQ(v.Text(l.field), QLatin1String(l.text)) << l.text;
    EXPECT_EQ(v.Int(TIOLocation::MasterTillID), 2) << "the master till's logical ID";
    EXPECT_EQ(v.Int(TIOLocation::MasterWorkstationID), 9);

    auto store = Get(q().LocationBatchGet, q().LocationBatchRequestIDs("2"), TIOLocation::Size, ok);
    ASSERT_EQ(ok, 1);
    const TIOView bare(store.data(), TIOLocation::Size);
    for (const auto& l : lists)
        EXPECT_EQ(bare.Text(l.field), QString()) << l.text;
    EXPECT_EQ(bare.Int(TIOLocation::MasterTillID), 0);
}

TEST_P(Batches, ListsNameLogicalIDsOrRowKeys) {
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestIDs("5")), (std::vector<int32_t>{5}));
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestDatabaseIDs("5")), (std::vector<int32_t>{99})) << "row key 5";
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestIDs("")), (std::vector<int32_t>{99, 5, 6})) << "an empty list is every clerk";
    // A media list names row keys; the records carry logical IDs.
    const auto media = [&](const char* list) {
        int32_t ok = 0;
        const int32_t batch = q().MediaBatchRequestIDs(list);
        std::vector<int32_t> listed;
        for (;;) {
            auto r = Get(q().MediaBatchGet, batch, TIOMediaStub::Size, ok);
            if (!ok)
                break;
            listed.push_back(TIOView(r.data(), TIOMediaStub::Size).Int(TIOMediaStub::ID));
        }
        return listed;
    };
    EXPECT_EQ(media("501,502"), (std::vector<int32_t>{1, 3})) << "the media of the list, not every media";
    EXPECT_TRUE(media("1,3").empty()) << "no media has row key 1 or 3";
}

TEST_P(Batches, AListThatIsNotDigitsAndCommasRunsNothing) {
    EXPECT_EQ(q().ClerkBatchRequestIDs("5,x"), 0);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Error occurred in ClerkBatchRequestIDs"));
    EXPECT_EQ(q().ClerkBatchRequestIDs("5); delete from tblClerk; --"), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerk")), 3);
    EXPECT_EQ(q().ClerkBatchRequestAll(), 1) << "no batch was taken";
}

TEST_P(Batches, AccountsAndTillsOnlineAndStamps) {
    EXPECT_EQ(q().AccountBatchRequestAll(), 0);
    std::vector<uint8_t> r(16, 0xAB);
    EXPECT_EQ(q().AccountBatchGet(1, r.data()), 0);
    EXPECT_EQ(r[0], 0xAB) << "the record is not written";

    // Online tills are tills with a row: a row naming no till lists nothing.
    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID, LastUpdate) values "
                        "(1, 3, 0, '2026-03-01 00:00:00'), (2, 1, 0, '2026-03-01 00:00:00'), "
                        "(3, 12, 0, '2026-03-01 00:00:00')"));
    const int32_t online = q().TillOnlineBatchRequestAll();
    std::vector<int32_t> tills;
    for (int32_t till = -1; q().TillOnlineBatchGet(online, &till);)
        tills.push_back(till);
    std::sort(tills.begin(), tills.end());
    EXPECT_EQ(tills, (std::vector<int32_t>{1, 3}));
    int32_t till = -1;
    EXPECT_EQ(q().TillOnlineBatchGet(online, &till), 0);
    EXPECT_EQ(till, 0) << "an empty batch gives a blank till's number";
    const int32_t listed = q().fn<int32_t (*)(const char*)>("TillOnlineBatchRequestIDs")("3,12,2");
    tills.clear();
    for (int32_t t = -1; q().TillOnlineBatchGet(listed, &t);)
        tills.push_back(t);
    EXPECT_EQ(tills, (std::vector<int32_t>{3})) << "listed and online";

    // A whole till batch whose rows cannot be read answers 0 and keeps no
    // number; a set request keeps its (empty) batch.
    Exec(QStringLiteral("drop table tblTill"));
    EXPECT_EQ(q().TillBatchRequestAll(), 0);
    EXPECT_EQ(q().TillBatchRequestIDs("1"), 1) << "the failed whole batch left no open batch behind";

    double stamp = -1;
    EXPECT_EQ(q().ClerkLastChanged(&stamp), &stamp);
    EXPECT_EQ(stamp, 0) << "no row";
    Exec(QStringLiteral("insert into tblTABLESTATES (TableName, KeyValue, LastUpdate) values ('tblClerk', 1, '2026-03-01 12:00:00')"));
    q().ClerkLastChanged(&stamp);
    EXPECT_DOUBLE_EQ(stamp, Day(0.5));
}

// Clerk types, locations and media are copies of the process's shared lists
// of those kinds: a change another process made (its table's change stamp
// moved on) is read when the list's change check is due, at most once in
// five seconds, and a reload request makes the next request check at once.
TEST_P(Batches, ClerkTypesLocationsAndMediaComeFromTheSharedListsAndAReloadForcesTheirCheck) {
    struct TCase {
        const char* kind;
        const char* table;
        qint32 id;
        int size;
        TIOField description;
        const char* before;
    };
    const TCase cases[] = {
        {"ClerkType", "tblClerkType", 31, TIOClerkType::Size, TIOClerkType::Description, "Bar staff"},
        {"Location", "tblLocation", 101, TIOLocation::Size, TIOLocation::Description, "Bar"},
        {"Media", "tblMedia", 501, TIOMediaStub::Size, TIOMediaStub::Description, "Cash"},
    };
    const auto descriptions = [&](const TCase& c) {
        const std::string k = c.kind;
        const int32_t batch = q().fn<int32_t (*)(void)>((k + "BatchRequestAll").c_str())();
        auto get = q().fn<int32_t (*)(int32_t, void*)>((k + "BatchGet").c_str());
        QStringList all;
        for (;;) {
            std::vector<uint8_t> r(size_t(c.size), 0);
            if (!get(batch, r.data()))
                break;
            all << TIOView(r.data(), c.size).Text(c.description);
        }
        EXPECT_EQ(q().fn<uint8_t (*)(int32_t)>((k + "BatchClose").c_str())(batch), 1);
        return all;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString before = QString::fromLatin1(c.before);
        ASSERT_TRUE(descriptions(c).contains(before));
        // The second request makes the list's first change check.
        ASSERT_TRUE(descriptions(c).contains(before));
        Exec(QStringLiteral("update %1 set Description = 'Changed' where ID = %2").arg(QLatin1String(c.table)).arg(c.id));
        Exec(QStringLiteral("delete from tblTABLESTATES where TableName = '%1'").arg(QLatin1String(c.table)));
        Exec(QStringLiteral("insert into tblTABLESTATES (TableName, KeyValue, LastUpdate) values ('%1', 1, "
                            "'2099-01-01 00:00:00')")
                 .arg(QLatin1String(c.table)));
        const QStringList copied = descriptions(c);
        EXPECT_TRUE(copied.contains(before)) << "the check is not due yet: the shared list's copy";
        EXPECT_FALSE(copied.contains(QStringLiteral("Changed")));
        q().fn<void (*)(void)>((std::string(c.kind) + "BatchRequestReload").c_str())();
        const QStringList reloaded = descriptions(c);
        EXPECT_TRUE(reloaded.contains(QStringLiteral("Changed"))) << reloaded.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(reloaded.contains(before));
    }
}

// A clerk-type list that cannot be read: six attempts, each reported with
// its number, then the batch number of an open, empty batch.
TEST_P(Batches, AClerkTypeBatchWhoseLoadsAllFailIsOpenAndEmpty) {
    TraceViewer trace;
    Exec(QStringLiteral("drop table tblClerkTypeAccessLevel"));
    Exec(QStringLiteral("drop table tblClerkType"));
    const int32_t batch = q().ClerkTypeBatchRequestAll();
    EXPECT_EQ(batch, 1);
    std::vector<uint8_t> r(TIOClerkType::Size, 0xAB);
    EXPECT_EQ(q().ClerkTypeBatchGet(batch, r.data()), 0) << "empty";
    const QString failed = QStringLiteral("TClerkTypeStakkum.CreateStak ; Error occurred while loading for ID:1  attempt:");
    trace.WaitFor([&](const TraceViewer::Record& rec) { return rec.text.endsWith(failed + QStringLiteral("6")); });
    std::vector<QString> attempts;
    for (const TraceViewer::Record& rec : trace.Records())
        if (rec.type == 1 && rec.text.contains(failed))
            attempts.push_back(rec.text.mid(rec.text.indexOf(failed) + failed.size()));
    EXPECT_EQ(attempts, (std::vector<QString>{"1", "2", "3", "4", "5", "6"})) << "one box per attempt";
    EXPECT_EQ(q().ClerkTypeBatchRequestAll(), 2) << "the first batch is still open";
    EXPECT_EQ(q().fn<uint8_t (*)(int32_t)>("ClerkTypeBatchClose")(batch), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Batches, DB_ENGINES);

} // namespace
} // namespace hosttest
