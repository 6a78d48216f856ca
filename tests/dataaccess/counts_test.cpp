// Cash counts, log-on and log-off, clocking.
#include "platform/datetime.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Counts : public HostTest {};

TEST_P(Counts, NoEventForTheTillLeavesTheCountClosed) {
    q().CashCountOpen(3, Day(0.5));
    EXPECT_EQ(Id(), 1016);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : CashCountOpen Failed - No Event found for Till  (3)"));
    q().CashCountAddMedia(1, 5);
    EXPECT_EQ(Id(), 1008);
    q().CashCountOpen(9, Day(0.5));
    EXPECT_EQ(Id(), 1005);
}

TEST_P(Counts, CloseStoresTheCountAtCloseTimeWithItsMediaRows) {
    q().CashCountOpen(1, Day(0.5));
    ASSERT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(q().CashCountClose(), 1011) << "nothing counted yet";
    q().CashCountAddMedia(1, 7);  // a denomination
    q().CashCountAddMedia(2, 3);  // cheques: a till media
    q().CashCountAddMedia(99, 1);
    EXPECT_EQ(Id(), 1007);
    q().CashCountAddClerk(5);
    const double before = platform::toDateTimeValue(QDateTime::currentDateTime());
    EXPECT_EQ(q().CashCountClose(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroom where EventID = 701 and TillID = 201 and "
                                    "LocationID = 101 and ClerkID = 301 and CashierID = 301")),
              1);
    const double created = platform::toDateTimeValue(
        QDateTime::fromString(Text(QStringLiteral("select Created from tblCashroom")).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs));
    EXPECT_GT(created, before - 1.0 / 86400) << "the close time, not the open time";
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select LooseQuantity from tblCashroomMedia where CashMediaID = 601")), 7.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select RollQuantity from tblCashroomMedia where CashMediaID = 601")), 0.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblCashroomTillMedia where CashMediaID = 602")), 3.0);
    ASSERT_FALSE(Received().empty());
    EXPECT_EQ(Received().back(),
              QStringList{QStringLiteral("[CASH COUNT] Event:Match Day Till:Till One Locn:Bar Clerk:Ann Lee Cashier:Ann Lee")});
    EXPECT_EQ(q().CashCountClose(), 1008) << "closed after the save";
}

// A host that takes output gets one line naming the stored count's event,
// till and location by description and its clerk and cashier by name, in the
// host's code page.
TEST_P(Counts, CloseTellsTheHostTheCountsNames) {
    Exec(QString::fromUtf8("update tblLocation set Description = 'Caf\u00e9 \u20ac' where ID = 101"));
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, PayLocationID) values "
                        "(300, 0, 'No Clerk', 0, 101)"));
    const struct {
        int32_t clerk; // 0: none added, so clerk 0
        const char* expected;
    } cases[] = {
        {0, "[CASH COUNT] Event:Match Day Till:Till One Locn:Caf\xe9 \x80 Clerk:No Clerk Cashier:No Clerk"},
        {5, "[CASH COUNT] Event:Match Day Till:Till One Locn:Caf\xe9 \x80 Clerk:Ann Lee Cashier:Ann Lee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clerk);
        Received().clear();
        q().CashCountOpen(1, Day(0.5));
        ASSERT_EQ(Id(), 0) << Message().toStdString();
        q().CashCountAddMedia(1, 5);
        if (c.clerk != 0)
            q().CashCountAddClerk(c.clerk);
        ASSERT_EQ(q().CashCountClose(), 0) << Message().toStdString();
        ASSERT_EQ(Received().size(), 1u);
        ASSERT_EQ(Received().back().size(), 1);
        EXPECT_EQ(Received().back().value(0).toLatin1(), QByteArray(c.expected));
    }
}

TEST_P(Counts, LogonWithoutAClerkIsRefusedAndKeepsNothing) {
    q().MovementOpen(1, 1, Day(0.5));
    q().ClerkLogon();
    EXPECT_EQ(Id(), 1009);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : ClerkLogon Failed - Invalid Clerk ID (0)"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkMovement")), 0);
}

TEST_P(Counts, LogonAndClockingAreStoredAtTheCall) {
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddClerk(5);
    q().ClerkLogon();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkMovement where ClerkID = 301 and MoveTypeID = 1 "
                                    "and TillID = 201 and LocationID = 101")),
              1);
    q().ClerkClockOn();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    q().ClerkClockOn(); // a second clock-on is dropped
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ClerkID = 301")), 1);
    // Later in the day the clerk clocks off at the till.
    q().MovementOpen(1, 1, Day(0.75));
    q().MovementAddClerk(5);
    q().ClerkClockOff();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ClerkID = 301 and ClockOff > ClockOn")), 1);
}

TEST_P(Counts, AfterLogoffTheNextClerkCallUsesClerkZero) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, PayLocationID) values "
                        "(300, 0, 'No Clerk', 0, 101)"));
    Exec(QStringLiteral("insert into tblClerkClock (ID, ClerkID, LocationID, ClockOn, ClockOff) values "
                        "(900, 300, 101, '2026-03-01 08:00:00', '1899-12-30 00:00:00')"));
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddClerk(5);
    q().ClerkLogoff();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    q().ClerkClockOff();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ID = 900 and ClockOff > ClockOn")), 1);
}

// A count without a clerk is stored under clerk 0 as the clerk table holds
// it at the close: while there is none, each close looks again and finds the
// row once it is there; the clerk found is kept until the log-off, after
// which the next close looks again; a look-up that fails stores nothing.
TEST_P(Counts, ACountWithoutAClerkTakesClerkZeroAsItStandsAtEachClose) {
    const struct {
        const char* before; // a change to the clerk table before the count
        bool logoff;        // the clerk logs off before the count
        int closed;
        qint64 clerk;
    } counts[] = {
        {nullptr, false, 0, 0},
        {nullptr, false, 0, 0},
        {"insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, PayLocationID) values (300, 0, 'No Clerk', 0, 101)",
         false, 0, 300},
        {"delete from tblClerk where ID = 300", false, 0, 300},
        {nullptr, true, 0, 0},
        {"drop table tblClerk", false, 1010, -1},
    };
    int stored = 0;
    for (const auto& c : counts) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(QLatin1String(c.before ? c.before : "unchanged"), c.logoff ? ", log-off" : "")
                         .toStdString());
        if (c.before)
            Exec(QLatin1String(c.before));
        q().CashCountOpen(1, Day(0.5));
        ASSERT_EQ(Id(), 0) << Message().toStdString();
        if (c.logoff)
            q().ClerkLogoff();
        q().CashCountAddMedia(1, 5);
        EXPECT_EQ(q().CashCountClose(), c.closed) << Message().toStdString();
        if (c.closed != 0) {
            EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroom")), stored) << "nothing stored";
            continue;
        }
        ++stored;
        EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblCashroom where ID = (select max(ID) from tblCashroom)")),
                  c.clerk);
        EXPECT_EQ(Number(QStringLiteral("select CashierID from tblCashroom where ID = (select max(ID) from tblCashroom)")),
                  c.clerk);
    }
}

// The count and its rows are stored together or not at all.
TEST_P(Counts, ACountWhoseRowIsRefusedStoresNothing) {
    Refuse(QStringLiteral("tblCashroomTillMedia"), QStringLiteral("new.Quantity = 7"));
    q().CashCountOpen(1, Day(0.5));
    q().CashCountAddMedia(1, 5); // a denomination: stored with the count first
    q().CashCountAddMedia(2, 7); // refused
    EXPECT_EQ(q().CashCountClose(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : CashCountClose Failed - event/till/clerk save operation failed."));
    for (const char* table : {"tblCashroom", "tblCashroomMedia", "tblCashroomTillMedia"})
        EXPECT_EQ(Number(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_TRUE(AllOutput().filter(QStringLiteral("[CASH COUNT]")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Counts, DB_ENGINES);

} // namespace
} // namespace hosttest
