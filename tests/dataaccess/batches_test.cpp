// Batch requests as a host makes them: numbers per store, records filled
// one object at a time, identifier lists by logical ID or row key, a list
// that is not digits and commas refused before anything runs.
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
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (1, 31, 1), (2, 31, 3)"));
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
    EXPECT_EQ(TIOView(type.data(), TIOClerkType::Size).Int(TIOClerkType::AccessMask), 5) << "levels 1 and 3";

    const int32_t tills = q().TillBatchRequestIDs("1");
    auto till = Get(q().TillBatchGet, tills, TIOTill::Size, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Text(TIOTill::Description), QStringLiteral("Till One"));
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::LocationID), 1) << "the location's logical ID";
    EXPECT_EQ(TIOView(till.data(), TIOTill::Size).Int(TIOTill::MemoryTotal), 100);

    const int32_t locations = q().LocationBatchRequestIDs("1");
    auto bar = Get(q().LocationBatchGet, locations, TIOLocation::Size, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TIOView(bar.data(), TIOLocation::Size).Text(TIOLocation::TrailerText), QStringLiteral("Thank you"));
    EXPECT_EQ(TIOView(bar.data(), TIOLocation::Size).Int(TIOLocation::TransferFromLocationID), 2);
}

TEST_P(Batches, ListsNameLogicalIDsOrRowKeys) {
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestIDs("5")), (std::vector<int32_t>{5}));
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestDatabaseIDs("5")), (std::vector<int32_t>{99})) << "row key 5";
    EXPECT_EQ(ClerkIDs(q().ClerkBatchRequestIDs("")), (std::vector<int32_t>{99, 5, 6})) << "an empty list is every clerk";
    // Media honour their list of logical IDs like every other kind.
    int32_t ok = 0;
    const int32_t media = q().MediaBatchRequestIDs("1,3");
    std::vector<int32_t> listed;
    for (;;) {
        auto r = Get(q().MediaBatchGet, media, TIOMediaStub::Size, ok);
        if (!ok)
            break;
        listed.push_back(TIOView(r.data(), TIOMediaStub::Size).Int(TIOMediaStub::ID));
    }
    EXPECT_EQ(listed, (std::vector<int32_t>{1, 3})) << "the media of the list, not every media";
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

    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID, LastUpdate) values "
                        "(1, 3, 0, '2026-03-01 00:00:00'), (2, 1, 0, '2026-03-01 00:00:00')"));
    const int32_t online = q().TillOnlineBatchRequestAll();
    int32_t till = -1;
    EXPECT_EQ(q().TillOnlineBatchGet(online, &till), 1);
    EXPECT_EQ(till, 3);
    EXPECT_EQ(q().TillOnlineBatchGet(online, &till), 1);
    EXPECT_EQ(till, 1);
    EXPECT_EQ(q().TillOnlineBatchGet(online, &till), 0);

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

INSTANTIATE_TEST_SUITE_P(Engines, Batches, DB_ENGINES);

} // namespace
} // namespace hosttest
