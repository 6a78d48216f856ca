/*
 * Checks the log of failed card payments, the signature limits by card type and the print buffer
 * against a real table on each engine. The log is driven through functions that take till,
 * location and clerk numbers, and the rows are then checked for the IDs those numbers stand for.
 * Filters are tried both as SQL and on objects in memory, since the two have to select alike. Card
 * types are created by looking them up, which also has to hold when several threads do it at once.
 */
#include <thread>
#include <QLocale>

#include "framework/db/dialect.h"
#include "objects/venue/cardlog.h"
#include "objects/venue/location.h"
#include "platform/datetime.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

class CardLogTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        // Locations and tills are kept by logical number, because the log functions take numbers
        // while the table stores IDs. Both tills belong to location 2.
        for (int n : {2, 4}) {
            TLocation l;
            l.LogicalID = n;
            l.Description = QStringLiteral("Bar %1").arg(n);
            l.Save();
            locations[n] = l.ID;
        }
        for (int n : {7, 8}) {
            TTill t;
            t.LogicalID = n;
            t.Description = QStringLiteral("Till %1").arg(n);
            t.Location.ID = locations[2];
            t.Save();
            tills[n] = t.ID;
        }
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (31, 5, 'Ann', 'Lee')"));
    }
    // Adds a failure with fixed card and address data. A time of 0 stands for day, since a default
    // argument cannot name a member of the object.
    bool add(qint32 till, qint32 location, qint32 clerk, qint32 auth = 998877, qint32 ref = 123,
             const QString& error = QStringLiteral("Declined"), platform::TDateTime when = 0) {
        return AddCreditCardFailureLogObject(when ? when : day, ref, till, location, clerk,
                                             QStringLiteral("4111111111111111"), QStringLiteral("12/29"), auth, 6000,
                                             5000, 600, 0, 0, 14, error, QStringLiteral("O'Neil"), QStringLiteral("Lee"),
                                             QStringLiteral("90210"), QStringLiteral("1 Main St -- rear"),
                                             QStringLiteral("Springfield"), QStringLiteral("CA"), QStringLiteral("555"));
    }
    // Limit is a reserved word in some SQL dialects, so the engine's own dialect has to quote it.
    QString limitColumn() const { return framework::db::DialectOf(backend()).Identifier(QStringLiteral("Limit")); }
    std::map<int, qint32> locations, tills;
    // Half a day is added, so the time is noon.
    platform::TDateTime day = [] {
        platform::TDateTime d = 0;
        platform::encodeDate(2026, 1, 5, d);
        return d + 0.5;
    }();
};

TEST_P(CardLogTest, AFailureIsStoredOnlyWithItsTillLocationAndClerkAndTheCardOnlyMasked) {
    struct Case {
        qint32 till, location, clerk;
        bool stored;
        int locationNumber;
    };
    // Location 0 falls back to the till's own, so till 7 gives location 2, while an explicit 4
    // wins over it. Clerk 6, till 9 and location 9 do not exist, and each of them alone keeps the
    // row from being stored.
    for (const Case& c : {Case{7, 0, 5, true, 2}, Case{7, 4, 5, true, 4}, Case{7, 0, 6, false, 0},
                          Case{9, 0, 5, false, 0}, Case{7, 9, 5, false, 0}}) {
        // Emptied for each case, so the count is exactly 0 or 1 and the single-value selects below
        // read the right row.
        Exec(QStringLiteral("delete from tblCreditcardFailureLog"));
        EXPECT_EQ(add(c.till, c.location, c.clerk), c.stored) << c.till << "/" << c.location << "/" << c.clerk;
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardFailureLog")), c.stored ? 1 : 0);
        if (!c.stored) continue;
        EXPECT_EQ(Number(QStringLiteral("select LocationID from tblCreditcardFailureLog")), locations[c.locationNumber]);
        EXPECT_EQ(Number(QStringLiteral("select TillID from tblCreditcardFailureLog")), tills[7]);
        EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblCreditcardFailureLog")), 31);
    }
    // The last case stored nothing, so this is the only row when the card number is read.
    ASSERT_TRUE(add(7, 0, 5));
    const QString card = Text(QStringLiteral("select CardNumber from tblCreditcardFailureLog"));
    EXPECT_FALSE(card.contains(QStringLiteral("41111111"))) << card.toStdString();
    EXPECT_TRUE(card.endsWith(QStringLiteral("1111"))) << card.toStdString();
    // Quotes and comment marks are values, stored as given.
    EXPECT_EQ(Text(QStringLiteral("select FirstName from tblCreditcardFailureLog")), QStringLiteral("O'Neil"));
    EXPECT_EQ(Text(QStringLiteral("select BillingAddress from tblCreditcardFailureLog")), QStringLiteral("1 Main St -- rear"));
    // The quote in this error text would end an SQL literal if it were pasted in as it stands;
    // both tills still being there shows it was handled as a value.
    ASSERT_TRUE(add(7, 0, 5, 1, 1, QStringLiteral("x'); delete from tblTill; --")));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill")), 2);

    TmgrCreditCardFailureLog list;
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    // The log row stores only the till's ID; its number 7 is there once the owned objects are
    // loaded.
    list.GetItem(0)->LoadOwned();
    EXPECT_EQ(list.GetItem(0)->Till.LogicalID, 7);
}

TEST_P(CardLogTest, FailureLogFiltersInSqlAndInMemorySelectAlike) {
    ASSERT_TRUE(add(7, 0, 5, 123));
    ASSERT_TRUE(add(7, 0, 5, 4125));
    ASSERT_TRUE(add(8, 0, 5, 999, 123, QStringLiteral("x"), day - 10));
    TmgrCreditCardFailureLog list;
    // The filter finds the digits anywhere in the number: 123 and 4125 contain 12, 999 does not.
    list.Filter.Authorisation = QStringLiteral("12");
    list.Load();
    EXPECT_EQ(list.GetCount(), 2);

    TCreditCardFailureLog a, b;
    a.Authorisation = 123;
    b.Authorisation = 4125;
    TmgrCreditCardFailureLog mem;
    mem.Filter.Authorisation = QStringLiteral("12");
    mem.LoadFromReferenceObject(&a);
    mem.LoadFromReferenceObject(&b);
    // 4152 has the same digits as 4125 but no 12 side by side, so the list must turn it away and
    // stay at two.
    b.Authorisation = 4152;
    mem.LoadFromReferenceObject(&b);
    EXPECT_EQ(mem.GetCount(), 2);

    TmgrCreditCardFailureLog dated;
    // From a day before, the two rows at day pass and the one ten days older drops out. The other
    // filters are unset and must add no condition of their own.
    dated.Filter.DateFrom = day - 1;
    TSQLStrings where;
    dated.DB->GetWhereFilterSQL(where);
    EXPECT_EQ(where.Count(), 1) << where.Text().toStdString();
    dated.Load();
    EXPECT_EQ(dated.GetCount(), 2);

    TTill till8;
    till8.ID = tills[8];
    TmgrCreditCardFailureLog byTill;
    // The filter keeps a pointer, so till8 has to live until the list has loaded; its ID is all
    // that is set.
    byTill.Filter.Till = &till8;
    byTill.Load();
    EXPECT_EQ(byTill.GetCount(), 1);
}

TEST_P(CardLogTest, DeleteRemovesOnlyTheRowsOfThatTillAuthorisationAndReference) {
    // Two rows match in full, and each of the other three differs from them in just one of
    // reference, authorisation and till. Deleting takes both duplicates and leaves 5 - 2 = 3.
    ASSERT_TRUE(add(7, 0, 5, 100, 1));
    ASSERT_TRUE(add(7, 0, 5, 100, 1));
    ASSERT_TRUE(add(7, 0, 5, 100, 2));
    ASSERT_TRUE(add(7, 0, 5, 101, 1));
    ASSERT_TRUE(add(8, 0, 5, 100, 1));
    EXPECT_TRUE(DeleteCreditCardFailureLogObject(100, 7, 1));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardFailureLog")), 3);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardFailureLog where TillID = %1 and Authorisation = 100 "
                                    "and RefID = 1").arg(tills[7])),
              0);
}

TEST_P(CardLogTest, ACardTypeIsAddedOnceAndLetterCaseMakesAnother) {
    // The reference list reads the table again once it has changed, so an
    // entry is told by its row, not by where it was held.
    TCreditcardTypeLimit* visa = ObjectByProtobaseDescription(QStringLiteral("VISA"));
    // Looking up an unknown card type creates its row, with limit 0 and no warning, so this first
    // call already writes to the table.
    ASSERT_NE(visa, nullptr);
    const auto visaID = visa->ID;
    EXPECT_NE(visaID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit")), 1);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblCreditcardTypeLimit")), QStringLiteral("VISA"));
    EXPECT_EQ(Text(QStringLiteral("select ProtobaseDescription from tblCreditcardTypeLimit")), QStringLiteral("VISA"));
    EXPECT_EQ(Number(QStringLiteral("select %1 from tblCreditcardTypeLimit").arg(limitColumn())), 0);
    EXPECT_EQ(Text(QStringLiteral("select DisplayWarning from tblCreditcardTypeLimit")), QStringLiteral("N"));
    EXPECT_EQ(ObjectByProtobaseDescription(QStringLiteral("VISA"))->ID, visaID);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit")), 1);
    EXPECT_NE(ObjectByProtobaseDescription(QStringLiteral("visa"))->ID, visaID);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit")), 2);

    // A limit saved under a decimal-comma locale reads back as the number.
    const QLocale before;
    // A German locale writes 25.5 as 25,5, which SQL would take for two values. The default locale
    // is shared by the whole process, so it is put back before anything else is checked.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    visa = ObjectByProtobaseDescription(QStringLiteral("VISA"));
    visa->Limit = 25.5;
    visa->SetChanged();
    visa->Save();
    QLocale::setDefault(before);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select %1 from tblCreditcardTypeLimit where ProtobaseDescription = 'VISA'")
                             .arg(limitColumn()))
                         .toDouble(),
                     25.5);
    EXPECT_DOUBLE_EQ(SignatureLimitByProtobaseDescription(QStringLiteral("VISA")), 25.5);
}

TEST_P(CardLogTest, TwoThreadsMeetingOneNewCardTypeMakeOneRow) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            // Four threads make twelve lookups of two new types. Finding a type missing and adding
            // it has to act as one step, or two threads could each insert AMEX.
            for (const char* t : {"AMEX", "DINERS", "AMEX"}) SignatureLimitByProtobaseDescription(QLatin1String(t));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit where ProtobaseDescription = 'AMEX'")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit")), 2);
}

TEST_P(CardLogTest, PrintBufferFilterLinesAndTheDeleteStatement) {
    TmgrPrintBuffer list;
    list.Filter.DestTillID = 7;
    TSQLStrings where;
    list.DB->GetWhereFilterSQL(where);
    EXPECT_EQ(where.Lines, QStringList{QStringLiteral("  DestTillID =  7 ")});
    // Destination 8 is there to be filtered out, which leaves two of the three lines.
    for (int dest : {7, 8, 7}) {
        TPrintBuffer p;
        p.DestTillID = dest;
        p.SourceTillID = 3;
        p.PrintString = QStringLiteral("Line for %1").arg(dest);
        p.DateTime = day;
        p.Save();
    }
    list.Load();
    EXPECT_EQ(list.GetCount(), 2);
    TPrintBuffer one;
    // Never saved: the statement is built from the ID alone and only compared as text. It marks
    // the row through its Code instead of deleting it.
    one.ID = 5;
    TSQLStrings audit;
    one.DB->GetAuditDeleteSQL(audit);
    EXPECT_EQ(audit.LiteralText(),
              QStringLiteral("update tblPrintBuffer set \n Code = 'DELETED' \nWHERE \n  ID = 5"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CardLogTest, DB_ENGINES);

} // namespace
} // namespace venuetest
