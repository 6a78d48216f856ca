/*
 * Runs the tip and suite objects against real tables on the engines named by DB_ENGINES. A test
 * usually stores or changes data through the objects or the dispatch, then reads the tables with
 * raw SQL, so an error in the object layer cannot hide itself. Tills, locations, clerks and suites
 * have both a number that users see and a database ID, and the tests keep the two different to
 * catch a mix-up. The tip tests build on the rows made in SetUp, while the suite tests store their
 * own and compare answers from the shared reference with answers from the table.
 */
#include <algorithm>
#include <vector>

#include "dispatch/families.h"
#include "dispatch/tipstakings.h"
#include "objects/venue/location.h"
#include "objects/venue/suite.h"
#include "objects/venue/tip.h"
#include "platform/bytes.h"
#include "platform/datetime.h"
#include "tillstore/systemsettings.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

class TipTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        // The locations are saved before the till because the till row needs the ID that location
        // 2 was given.
        for (int n : {2, 4}) {
            TLocation l;
            l.LogicalID = n;
            l.Description = QStringLiteral("Bar %1").arg(n);
            l.Save();
            locations[n] = l.ID;
        }
        TTill t;
        t.LogicalID = 7;
        t.Description = QStringLiteral("Till 7");
        t.Location.ID = locations[2];
        t.Save();
        tillID = t.ID;
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (31, 5, 'Ann', 'Lee')"));
    }
    // Stores one card tip for till, location and clerk numbers, not IDs, and returns whether it
    // was accepted. Amounts are in hundredths, so the defaults are 50.00 tendered and a tip of
    // 5.00. Tests that store two tips vary just ref, which leaves the reference as the one thing
    // telling the rows apart.
    bool add(qint32 till, qint32 location, qint32 clerk, qint32 ref = 123, qint32 tendered = 5000, qint32 tip = 500) {
        return AddTipObject(day, 0, ref, till, location, clerk, "4111111111111111", "12/29", 998877, 6000, tendered, 600, tip, 0,
                            0, 14);
    }
    // Maps a location's number to its database ID. Indexing with a number SetUp did not store
    // would insert an ID of 0 instead of failing.
    std::map<int, qint32> locations;
    qint32 tillID = 0;
    // The date is the whole part and the time the fraction, so adding 0.5 gives noon. A half is
    // exact in binary, which lets the stored value be compared with this one after a round trip.
    platform::TDateTime day = [] {
        platform::TDateTime d = 0;
        platform::encodeDate(2026, 1, 5, d);
        return d + 0.5;
    }();
};

TEST_P(TipTest, CardTipNeedsTillLocationAndClerkAndTakesTheTillsLocationForZero) {
    struct Case {
        qint32 till, location, clerk;
        bool stored;
        int locationNumber;
    };
    // Till 7 belongs to location 2, so location 0 resolves to 2, while an explicit 4 wins over the
    // till's own. Clerk 6, till 8 and location 9 do not exist, and each alone is enough to refuse
    // the tip. An unknown location does not fall back to the till's.
    for (const Case& c : {Case{7, 0, 5, true, 2}, Case{7, 4, 5, true, 4}, Case{7, 0, 6, false, 0}, Case{8, 0, 5, false, 0},
                          Case{7, 9, 5, false, 0}}) {
        // Emptying the table lets the count be exactly 1 or 0 for this case and lets the selects
        // below do without a where clause.
        Exec(QStringLiteral("delete from tblTips"));
        EXPECT_EQ(add(c.till, c.location, c.clerk), c.stored) << c.till << "/" << c.location << "/" << c.clerk;
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTips")), c.stored ? 1 : 0);
        // Refused cases carry location number 0, which has no entry in the map, and there is no
        // row to compare.
        if (!c.stored)
            continue;
        EXPECT_EQ(Number(QStringLiteral("select LocationID from tblTips")), locations[c.locationNumber]);
        EXPECT_EQ(Number(QStringLiteral("select TillID from tblTips")), tillID);
        EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblTips")), 31);
        // The whole number, for the completion that sends it back.
        EXPECT_EQ(Text(QStringLiteral("select CardNumber from tblTips")), QStringLiteral("4111111111111111"));
    }
    // A refused tip leaves a line that shows the card only masked.
    const QStringList lines = logLines().filter(QStringLiteral("not stored"));
    // Without this check an empty log would satisfy the next one, which looks for the absence of
    // the full number.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("4111111111111111")));
    // The full number also contains these digits, so this proves masking only together with the
    // line before it.
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("1111")));

    EXPECT_EQ(IntegerAsTipType(2), ttCreditCard);
    EXPECT_EQ(IntegerAsTipType(1), ttCash);
    EXPECT_EQ(IntegerAsTipState(0), tsPending);
    EXPECT_EQ(TipTypeAsString(ttCash), QStringLiteral("Cash"));
    // A value outside the named types gives an empty string rather than a wrong name.
    EXPECT_EQ(TipTypeAsString(TTipType(7)), QString());
}

TEST_P(TipTest, StateChangesAndDeletesNameTheTillByNumber) {
    // Both tips share till, clerk and authorisation, so the update and the delete below must pick
    // their row by the reference.
    ASSERT_TRUE(add(7, 0, 5, 123));
    ASSERT_TRUE(add(7, 0, 5, 124));
    EXPECT_TRUE(UpdateTipObject(7, 123, 1));
    EXPECT_EQ(Number(QStringLiteral("select State from tblTips where RefID = 123")), 1);
    EXPECT_EQ(Number(QStringLiteral("select State from tblTips where RefID = 124")), 0);
    // The authorisation comes first here, then the till's number and the reference. Tip 123 has
    // the same authorisation and till and must survive.
    EXPECT_TRUE(DeleteTipObject(998877, 7, 124));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTips")), 1);

    TmgrTip pending;
    // Tip 123 is now in state 1 and tip 124 is gone, so nothing pending is left.
    pending.Filter.PendingOnly = true;
    pending.Load();
    EXPECT_EQ(pending.GetCount(), 0);
    TmgrTip byCard;
    // The card filter matches part of the number. The till filter takes the database ID, unlike
    // the update and delete calls above, which take the number 7.
    byCard.Filter.CardNumberLike = QStringLiteral("1111");
    byCard.Filter.TillID = tillID;
    byCard.Load();
    ASSERT_EQ(byCard.GetCount(), 1);
    // The tip row holds just IDs for its till and clerk. This call fills in the number and the
    // name that are compared next.
    byCard.GetItem(0)->LoadOwned();
    EXPECT_EQ(byCard.GetItem(0)->Till.LogicalID, 7);
    EXPECT_EQ(byCard.GetItem(0)->Clerk.FullName(), QStringLiteral("Ann Lee"));
}

// In SQL mode a card approval the dispatch stores goes through the tip
// objects: the row keeps the whole card number (the completion sends it
// back), takes the till's location, and the tip adjustment that names the
// till and reference in its reference text makes it final.
TEST_P(TipTest, ACardApprovalFromTheDispatchIsStoredAsATipAndItsAdjustmentMakesItFinal) {
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // The mode is read before it is changed, so that the guard below can put back what was there.
    const auto sqlMode = settings.sqlMode();
    settings.setSqlMode(1);
    dispatch::RegisterBackOffice(&TipOffice());
    // The settings and the registered back office outlive the test. A failed ASSERT returns from
    // the test at once, so they are put back in a destructor rather than in lines at the end.
    struct Restore {
        tillstore::SystemSettingsStruct& s;
        decltype(s.sqlMode()) mode;
        ~Restore() {
            dispatch::RegisterBackOffice(nullptr);
            s.setSqlMode(mode);
        }
    } restore{settings, sqlMode};

    // Builds a record of 72 zero bytes with the clerk at byte 4, the amounts from byte 8 and the
    // reference text from byte 52. The text goes in last because replace can lengthen the array
    // and move its storage: 24 characters from byte 52 end at byte 76. An empty reference leaves
    // the length at 72.
    const auto payload = [](uint16_t code, const QByteArray& reference) {
        QByteArray p(72, '\0');
        platform::ByteView v(p);
        v.setU16(0, code);
        v.setU16(4, 5);  // clerk number
        v.setU16(6, 12); // table
        v.setI32(8, 6000);
        v.setI32(12, 5000);
        v.setI32(16, 600);
        p.replace(52, reference.size(), reference);
        return p;
    };
    dispatch::CardApprovalRecord approval;
    approval.Reference = 123;
    // The two trailing blanks must be gone from the stored number, as the comparison below shows.
    approval.CardNumber = "4111111111111111  ";
    approval.Expiry = "12/29";
    approval.Authorisation = "998877";
    dispatch::StoreCardTip(payload(0xF008, QByteArray()), approval, 7);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblTips")), 1);
    EXPECT_EQ(Text(QStringLiteral("select CardNumber from tblTips")), QStringLiteral("4111111111111111"));
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblTips")), tillID);
    EXPECT_EQ(Number(QStringLiteral("select LocationID from tblTips")), locations[2]);
    // The payload carries clerk number 5, and the row must hold that clerk's ID.
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblTips")), 31);
    EXPECT_EQ(Number(QStringLiteral("select RefID from tblTips")), 123);
    EXPECT_EQ(Number(QStringLiteral("select Authorisation from tblTips")), 998877);
    EXPECT_EQ(Number(QStringLiteral("select Tendered from tblTips")), 5000);
    EXPECT_EQ(Number(QStringLiteral("select State from tblTips")), 0);

    // The adjustment's reference: authorisation, till 7 and reference 123.
    dispatch::StoreCardTip(payload(0xF009, QByteArrayLiteral("998877000070012300000000")), approval, 7);
    // The count is still 1 because the adjustment changes the row of reference 123 instead of
    // adding a second. Its text splits into 998877, 00007, 00123 and eight zeros, with till and
    // reference each padded to five digits.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTips")), 1);
    EXPECT_EQ(Number(QStringLiteral("select State from tblTips")), 1);

    // An approval of a clerk the back office does not know stores nothing,
    // and its line shows the card only masked.
    QByteArray unknownClerk = payload(0xF008, QByteArray());
    // Clerk number 5 at byte 4 becomes 6, for which SetUp stored no clerk. The rest of the payload
    // is as in the accepted approval, so the clerk is the reason for the refusal.
    platform::ByteView(unknownClerk).setU16(4, 6);
    // A new reference keeps this approval from being taken for the tip already stored under 123.
    approval.Reference = 124;
    dispatch::StoreCardTip(unknownClerk, approval, 7);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTips")), 1);
    const QString log = logLines().join('\n');
    EXPECT_FALSE(log.contains(QStringLiteral("4111111111111111"))) << log.toStdString();
}

// Till 7, RefID 123: key 0000700123 against characters 7 to 22 of the
// tip line (trailing blanks ignored); Tendered 5000 and tip 500 are
// matched against a card payment of 55.00.
TEST_P(TipTest, ReconcilingFindsTheTipLineAndMatchesTenderedPlusTipAgainstTheCardPayment) {
    ASSERT_TRUE(add(7, 0, 5, 123, 5000, 500));
    TmgrTip tips;
    tips.Load();
    ASSERT_EQ(tips.GetCount(), 1);
    TTip* tip = tips.GetItem(0);
    EXPECT_EQ(tip->TipLineKey(), QStringLiteral("0000700123"));
    EXPECT_EQ(tip->GetSaleNumber(), 0);
    // No sale exists yet, so there is no tip line to find and the tip must stay as it was.
    EXPECT_FALSE(tip->VerifyDownloaded());
    EXPECT_FALSE(tip->Downloaded);

    Exec(QStringLiteral("insert into tblStock (ID, PLU) values (50, 19502)"));
    Exec(QStringLiteral("insert into tblSale (ID, SaleNumber, SaleDate) values (900, 4711, '2026-01-05 09:00:00')"));
    // TIP and three blanks fill characters 1 to 6, the ten-digit key follows from 7 to 16, and six
    // blanks complete the range up to 22.
    Exec(QStringLiteral("insert into tblSaleItem (ID, SaleID, StockID, StringData) values (1, 900, 50, 'TIP   0000700123      ')"));
    Exec(QStringLiteral("insert into tblMedia (ID, LogicalID) values (60, 3)"));
    // Payments are in whole currency units while tips are in hundredths, so 5000 + 500 has to be
    // scaled to 55.00 before the two are compared.
    Exec(QStringLiteral("insert into tblSaleTransaction (ID, SaleID, MediaID, Amount) values (1, 900, 60, 55.00)"));
    ASSERT_TRUE(tip->VerifyDownloaded());
    EXPECT_EQ(tip->SaleID, 900);
    EXPECT_TRUE(tip->MediaMatch);
    EXPECT_EQ(tip->GetSaleNumber(), 4711);
    // The test has not called Save, so these values show that VerifyDownloaded writes its result
    // to the row itself.
    EXPECT_EQ(Text(QStringLiteral("select Downloaded from tblTips")), QStringLiteral("Y"));
    EXPECT_EQ(Text(QStringLiteral("select MediaMatch from tblTips")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select SaleID from tblTips")), 900);

    // 50.00 paid by card does not cover 55.00.
    Exec(QStringLiteral("update tblSaleTransaction set Amount = 50.00"));
    // The return value tells whether the tip line was found, not whether the payment agrees. It
    // stays true here while MediaMatch turns false.
    ASSERT_TRUE(tip->VerifyDownloaded());
    EXPECT_FALSE(tip->MediaMatch);
    TmgrTip unreconciled;
    // A tip with a tip line but no matching payment still counts as unreconciled.
    unreconciled.Filter.Unreconciled = true;
    unreconciled.Load();
    EXPECT_EQ(unreconciled.GetCount(), 1);

    // Reconciling read only the till; the location and the clerk still load
    // when asked for.
    tip->LoadOwned();
    EXPECT_EQ(tip->Clerk.FullName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(tip->Location.ID, locations[2]);
    EXPECT_EQ(tip->Till.LogicalID, 7);

    // A six-digit till keeps all its digits.
    TTip wide;
    // Five digits is the least width of the till part, not a limit: 7 becomes 00007, but 123456 is
    // kept whole and followed by 00007 for the reference.
    wide.Till.LogicalID = 123456;
    wide.RefID = 7;
    EXPECT_EQ(wide.TipLineKey(), QStringLiteral("12345600007"));
}

// Every column reads back into its own field, from a list's result and
// from results whose columns come in other orders, one after the other on
// one thread.
TEST_P(TipTest, EveryColumnReadsBackWhateverOrderTheResultGivesIt) {
    ASSERT_TRUE(add(7, 4, 5, 321, 5000, 500));
    // The number columns get the distinct values 11 to 18, so two fields read from each other's
    // column would show up. Downloaded is the single N among the flags.
    Exec(QStringLiteral("update tblTips set State = 1, Authorisation = 11, SaleTotal = 12, Tendered = 13, TaxTotal = 14, "
                        "TipAmount = 15, PriorAuthAmount = 16, TipType = 1, TableID = 17, TipEntered = 'Y', Downloaded = 'N', "
                        "MediaMatch = 'Y', SaleID = 18, Handled = 'Y', ExpiryString = '01/30'"));
    const auto check = [&](const TTip& t, const char* from) {
        SCOPED_TRACE(from);
        EXPECT_DOUBLE_EQ(t.DateTime, day);
        EXPECT_EQ(t.State, tsValidated);
        EXPECT_EQ(t.RefID, 321);
        EXPECT_EQ(t.Till.ID, tillID);
        EXPECT_EQ(t.Location.ID, locations[4]);
        EXPECT_EQ(t.Clerk.ID, 31);
        EXPECT_EQ(t.CardNumber, QStringLiteral("4111111111111111"));
        EXPECT_EQ(t.ExpiryString, QStringLiteral("01/30"));
        EXPECT_EQ((std::vector<qint32>{t.Authorisation, t.SaleTotal, t.Tendered, t.TaxTotal, t.TipAmount, t.PriorAuthAmount,
                                       t.TableID, t.SaleID}),
                  (std::vector<qint32>{11, 12, 13, 14, 15, 16, 17, 18}));
        EXPECT_EQ(t.TipType, ttCash);
        EXPECT_EQ((std::vector<bool>{t.TipEntered, t.Downloaded, t.MediaMatch, t.Handled}),
                  (std::vector<bool>{true, false, true, true}));
    };
    const QString forward = QStringLiteral(
        "ID, DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, ExpiryString, Authorisation, SaleTotal, "
        "Tendered, TaxTotal, TipAmount, PriorAuthAmount, TipType, TableID, TipEntered, Downloaded, MediaMatch, SaleID, Handled");
    QStringList backward = forward.split(QStringLiteral(", "));
    std::reverse(backward.begin(), backward.end());
    // Names in other letter cases.
    const QString mixed = QStringLiteral("handled, SALEID, MediaMatch, downloaded, TipEntered, tableid, TipType, "
                                         "PriorAuthAmount, TIPAMOUNT, TaxTotal, Tendered, SaleTotal, Authorisation, "
                                         "ExpiryString, cardnumber, ClerkID, LocationID, TILLID, RefID, State, datetime, ID");
    // The second round reads the list again after results in three other arrangements, so a column
    // position kept from an earlier result would put values in the wrong fields.
    for (int round = 0; round < 2; ++round) {
        TmgrTip list;
        list.Load();
        ASSERT_EQ(list.GetCount(), 1);
        check(*list.GetItem(0), "list");
        for (const QString& columns : {backward.join(QStringLiteral(", ")), mixed, forward}) {
            TTip t;
            TSQLStrings lines;
            lines.Add(QStringLiteral("select ") + columns + QStringLiteral(" from tblTips"));
            auto q = t.DB->ExecuteSQL(lines);
            // LoadObject reads the current row, so the result has to be present, successful and
            // not empty first.
            ASSERT_TRUE(q && q->IsSuccessful() && !q->IsEmpty());
            t.DB->LoadObject(*q);
            // The temporary that holds the label lives until the call ends, which is as long as
            // check uses the pointer.
            check(t, columns.left(20).toLatin1().constData());
        }
    }
    // A result without one of the columns raises as a read by name does.
    TTip t;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select ID, DateTime from tblTips"));
    auto q = t.DB->ExecuteSQL(lines);
    ASSERT_TRUE(q && q->IsSuccessful());
    EXPECT_THROW(t.DB->LoadObject(*q), std::exception);
}

INSTANTIATE_TEST_SUITE_P(Engines, TipTest, DB_ENGINES);

class SuiteTest : public VenueTest {
protected:
    // Saves a suite and returns the shared reference's object for that number, not the local one,
    // which is gone on return. The lookup also shows that the reference knows a suite once it is
    // saved.
    TSuite* store(qint32 number, const QString& code, const QString& description, qint32 family = 0) {
        TSuite s;
        s.LogicalID = number;
        s.Code = code;
        s.Description = description;
        s.SuiteFamily.ID = family;
        s.Save();
        EXPECT_FALSE(s.DB->IsSaveErr());
        return SuiteRef->ObjectByLogicalID(number);
    }
};

TEST_P(SuiteTest, ColumnNameAndListsAndSelectionsAgree) {
    TSuite s;
    // A blank becomes an underscore, letters, digits and underscores stay, and other characters
    // are dropped. "A&B-C_D" thus gives ABC_D. The braces in "Z{z}9" lie just past z in the
    // character table, where a careless range test would let them in.
    for (const auto& [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"Gold Box East", "Suite_Gold_Box_East"}, {"A&B-C_D", "Suite_ABC_D"}, {"", "Suite_"}, {"Z{z}9", "Suite_Zz9"}}) {
        s.Code = QString::fromUtf8(code);
        EXPECT_EQ(s.SuiteColumnName(), QString::fromUtf8(name)) << code;
    }

    store(3, QStringLiteral("G1"), QStringLiteral("GOLD box"), 8);
    store(9, QStringLiteral("S2"), QStringLiteral("Silver"), 8);
    // This code differs from suite 3's in case alone, which the lookup by code further down relies
    // on.
    store(12, QStringLiteral("g1"), QStringLiteral("Bronze gold"));
    // The link row refers to the suite by database ID, so the number 9 is translated first.
    Exec(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID) values (1, 44, %1)")
             .arg(SuiteRef->ObjectByLogicalID(9)->ID));
    struct Case {
        const char* list;
        const char* like;
        qint32 family, customer;
        const char* codes;
    };
    // In a number list, words are skipped: "3,x,12" selects 3 and 12. An empty list means no
    // filter, but "x" is a filter without a usable number and selects nothing. The description
    // filter ignores case and matches anywhere in the text.
    for (const Case& c : std::vector<Case>{{"", "", 0, 0, "G1, S2, g1"},
                                           {"3,x,12", "", 0, 0, "G1, g1"},
                                           {"", "gold", 0, 0, "G1, g1"},
                                           {"", "", 8, 0, "G1, S2"},
                                           {"", "", 0, 44, "S2"},
                                           {"x", "", 0, 0, ""}}) {
        for (bool fromReference : {true, false}) {
            TmgrSuite m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.LogicalIDList = QString::fromUtf8(c.list);
            m.Filter.DescriptionLike = QString::fromUtf8(c.like);
            m.Filter.SuiteFamilyID = c.family;
            m.Filter.CustomerID = c.customer;
            m.Load();
            // CodeList follows the order of the list, so sorting by number makes both sources
            // comparable with one expected string.
            m.Sort([](const TBASEObject* a, const TBASEObject* b) {
                return static_cast<const TSuite*>(a)->LogicalID - static_cast<const TSuite*>(b)->LogicalID;
            });
            EXPECT_EQ(m.CodeList(), QString::fromUtf8(c.codes)) << c.list << "|" << c.like << "|" << c.family << "|"
                                                                 << c.customer << (fromReference ? " reference" : " table");
        }
    }
    TmgrSuite all;
    // Codes are matched with case, so "g1" finds suite 12 and not suite 3 with "G1".
    EXPECT_EQ(all.ObjectByCode(QStringLiteral("g1"))->LogicalID, 12);
    EXPECT_EQ(SuiteCodeByLogicalID(9), QStringLiteral("S2"));
    EXPECT_EQ(SuiteCodeByLogicalID(10), QString());
    // The first argument is the ID of a suite to leave out of the search. With 0 the number 9
    // counts as taken, but not when suite 9 itself asks.
    EXPECT_TRUE(SuiteLogicalIDExists(0, 9));
    EXPECT_FALSE(SuiteLogicalIDExists(SuiteRef->ObjectByLogicalID(9)->ID, 9));
    // The name checked here is the code S2, since the suite's description is Silver.
    EXPECT_TRUE(SuiteNameExists(0, QStringLiteral("S2")));

    TSuite fresh;
    ASSERT_TRUE(fresh.GenerateLogicalID());
    EXPECT_TRUE(fresh.LogicalID >= 1 && fresh.LogicalID <= 255 && fresh.LogicalID != 3 && fresh.LogicalID != 9);
}

TEST_P(SuiteTest, CaptainClerkAloneIsWrittenOnlyForALoadedSuiteAndRemovedSuitesComeBack) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (31, 5, 'Ann', 'Lee')"));
    store(3, QStringLiteral("G1"), QStringLiteral("Gold"));
    TSuite loaded;
    loaded.LoadFromReferenceFlag = false;
    loaded.LogicalID = 3;
    // The suite has no ID yet, so this makes Load search by the number 3 instead.
    loaded.MatchByKey = true;
    loaded.Load();
    ASSERT_TRUE(loaded.DB->IsLoaded());
    loaded.CaptainClerk.ID = 31;
    // This change stays in memory. The table must still say Gold afterwards, which shows that the
    // call below writes the captain column alone.
    loaded.Description = QStringLiteral("not written");
    loaded.DB_SaveCaptainClerkOnly();
    EXPECT_EQ(Number(QStringLiteral("select CaptainClerkID from tblSuite")), 31);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblSuite")), QStringLiteral("Gold"));
    EXPECT_EQ(loaded.GetCaptainClerk().FullName(), QStringLiteral("Ann Lee"));
    TSuite unsaved;
    // The ID names a real row, but the object was not loaded, so its captain 99 must not reach the
    // table.
    unsaved.ID = loaded.ID;
    unsaved.CaptainClerk.ID = 99;
    unsaved.DB_SaveCaptainClerkOnly();
    EXPECT_EQ(Number(QStringLiteral("select CaptainClerkID from tblSuite")), 31);

    TmgrSuite mine, theirs, target;
    TSuite* a = mine.Add();
    a->ID = 1;
    a->Code = QStringLiteral("A");
    TSuite* b = theirs.Add();
    b->ID = 1;
    b->Code = QStringLiteral("A");
    TSuite* c = theirs.Add();
    c->ID = 2;
    c->Code = QStringLiteral("C");
    a->SetRemoved();
    // Suite A is in both lists and is marked removed in this one, so it is restored rather than
    // added twice. C is new and is appended.
    mine.AddUniqueSuites(&theirs);
    EXPECT_EQ(mine.CodeList(), QStringLiteral("A, C"));
    EXPECT_FALSE(a->IsRemoved());
    c->SetRemoved();
    // An entry marked removed in the other list does not count as being there. C is therefore
    // exclusive to this list, while A is in both and is left out.
    EXPECT_TRUE(mine.ExportExclusiveSuites(&theirs, &target));
    EXPECT_EQ(target.CodeList(), QStringLiteral("C"));
    EXPECT_FALSE(mine.ExportExclusiveSuites(nullptr, &target));
    TmgrSuite empty;
    EXPECT_EQ(empty.CodeList(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteTest, DB_ENGINES);

} // namespace
} // namespace venuetest
