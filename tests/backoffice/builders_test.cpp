// The SQL-mode builders' bytes: clerks, tax, PLUs from the stock cache.

#include <gtest/gtest.h>

#include "backoffice/builders.h"
#include "backoffice/source.h"
#include "framework/app/appmgr.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/seatassignment.h"
#include "tests/backoffice/fixture.h"
#include "tests/support/hex.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

// The bytes as the protocol tables print them.
static std::string hx(const QByteArray& b) { return b.toHex(' ').toUpper().toStdString(); }

namespace backofficetest {
namespace {

// Each test runs once per database engine. It starts with location 1, whose row ID is 301 in the
// statements below, and with till 7 at that location. Row IDs and logical numbers are different in
// most of the data, so a builder that takes one for the other is caught.
class Builders : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // A fatal assertion in the base class leaves only the base's own function, so without this
        // check rows would be added to a setup that failed.
        if (HasFatalFailure()) return;
        addLocation(1);
        addTill(7, 1, 1);
    }
    // Clerk types 1 (levels 1 and 3) and 2 (linked to the location), and
    // three clerks: one of each type and one without.
    void clerks() {
        Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (41, 1)"));
        Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (42, 2)"));
        // Access levels 1 and 3 become bits 0 and 2 of the mask, 1 + 4 = 5, which Ann's entry
        // expects.
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (1, 41, 1)"));
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (2, 41, 3)"));
        // The link names row 42, Bob's type. The clerk messages below leave Bob out and carry Ann,
        // whose type has no link, and Cid, who has no type.
        Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (1, 301, 42)"));
        // Ann as the clerk objects write her (FullName), the others as
        // rows written before it.
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, Password) "
                            "values (61, 1, 'Ann Lee', 41, '1234')"));
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) "
                            "values (62, 2, 'Bob', 'Ray', 42, '77')"));
        // The password 'ab' is no number and is expected as 0, and clerk type 0 gives an empty
        // access mask.
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) "
                            "values (63, 3, 'Cid', '', 0, 'ab')"));
    }
};

// One clerk entry of 28 bytes: the number at 0, the name in 16 blank-padded bytes at 4, the access
// mask at 20 and the password as a number at 24. leftJustified does not cut a longer name; the
// length given to copyIn does.
QByteArray entry(uint32_t number, const char* name, int32_t mask, uint32_t password) {
    QByteArray e(28, '\0');
    platform::ByteView v(e);
    v.setU32(0, number);
    v.copyIn(4, QByteArray(name).leftJustified(16, ' ').constData(), 16);
    v.setI32(20, mask);
    v.setU32(24, password);
    return e;
}

// Update type 12 takes a list of clerk numbers, with 0 for all of them. The entries stand one
// after the other in a single message behind 'a' and the byte 3, and a separate 'J' ends the
// update.
TEST_P(Builders, ClerksAllowedAtTheLocationWithTheirAccessMask) {
    clerks();
    run(12, QStringLiteral("0"));
    ASSERT_EQ(queue.messages.size(), 2u) << takeLines().join(QLatin1Char('|')).toStdString() << takeCalls().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(queue.messages[0].payload,
              QByteArray("a\x03", 2) + entry(1, "Ann Lee", 5, 1234) + entry(3, "Cid", 0, 0));
    EXPECT_EQ(queue.messages[0].kind, 12);
    // Content messages are numbered from 1 in tag1, while the closing 'J' carries 0; tag2 is the
    // update ID.
    EXPECT_EQ(queue.messages[0].tag1, 1);
    EXPECT_EQ(queue.messages[0].tag2, 55);
    EXPECT_EQ(hx(queue.messages[1].payload), "4A");
    EXPECT_EQ(queue.messages[1].tag1, 0);
    EXPECT_TRUE(takeCalls().isEmpty());
    queue.messages.clear();

    // The x is no number, and clerk 1, listed after it, is not expected although the full list
    // sends Ann.
    run(12, QStringLiteral("3,x,1"));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].payload, QByteArray("a\x03", 2) + entry(3, "Cid", 0, 0));
    queue.messages.clear();

    // Nothing to send: closed at once, no 'J'.
    run(12, QStringLiteral("2"));
    EXPECT_TRUE(queue.messages.empty());
    // With nothing queued there is no 'J' to be confirmed, so the update is closed directly.
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

// The byte after 'a' is 3 for a plain list and 103, 100 more, for a full one with the reset mark;
// noTillResets takes the 100 away. Terminal type 15 gets one more message, numbered 2, between the
// entries and the 'J'.
TEST_P(Builders, FullClerkListMarksTheResetUnlessNoTillResetsAndRovaneGetsItsEnd) {
    clerks();
    run(25);
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(uint8_t(queue.messages[0].payload[1]), 103);
    queue.messages.clear();
    noTillResets = true;
    run(25, QString(), 7, 15);
    ASSERT_EQ(queue.messages.size(), 3u);
    EXPECT_EQ(uint8_t(queue.messages[0].payload[1]), 3);
    EXPECT_EQ(hx(queue.messages[1].payload), "06 7F 01");
    EXPECT_EQ(queue.messages[1].tag1, 2);
    EXPECT_EQ(hx(queue.messages[2].payload), "4A");
}

// Each tax entry takes 55 bytes after the leading 'j': the style at 0, the rate at 1, the
// threshold at 3, the name at 7 and the category set at 23. The second entry thus starts at byte
// 56 and the third at 111. Rates and thresholds are sent in hundredths. The price-level table is a
// message of its own, which version 581 gets and 580 does not.
TEST_P(Builders, TaxEntriesAndThePriceLevelTableFromVersion581) {
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'Inclusive', 'Y')"));
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (1, 1, 'GST', 1, 10, 2.5, 'N', 'Y', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (2, 2, 'Off', 2, 5, 0, 'Y', 'N', 'N')"));
    // The 2 % is 200 in hundredths; times (10 + 10000) / 10000 that is 200.2, cut to 200 by the
    // integer division. The 10 is GST's rate alone, as the level between them is inactive.
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (3, 3, 'Levy', 2, 2, 0, 'Y', 'Y', 'Y')"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    // Row 71 is category 5. The set counts its bits from the high end of each byte, so taking bit
    // 0 (0x80) and bit 5 (0x04) from FF leaves 7B in the first byte.
    Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 1, 71)"));
    // This excludes GST from price level 2, the till's second level, and gives the 0 that opens
    // the table's second group of four.
    Exec(QStringLiteral("insert into tblTaxLevelPriceLevelEx (ID, TaxLevelID, PriceLevelID) values (1, 1, 2)"));

    run(2, QString(), 7, 1, 580, 0, 55, QStringLiteral("1,2"));
    ASSERT_EQ(queue.messages.size(), 2u) << "version 580: the tax message and its 'J'";
    const QByteArray tax = queue.messages[0].payload;
    ASSERT_EQ(tax.size(), 1 + 55 * 3);
    EXPECT_EQ(tax[0], 'j');
    const platform::ByteView v(const_cast<QByteArray&>(tax));
    EXPECT_EQ(v.u8(1), 0);             // style 1 - 1
    EXPECT_EQ(v.u16(2), 1000);         // 10 %
    EXPECT_EQ(v.u32(4), 250u);         // threshold
    EXPECT_EQ(tax.mid(8, 16), QByteArray(" GST").leftJustified(16, ' '));
    // Bit 0 clear, 1 to 7 set but category 5, which the level excludes.
    EXPECT_EQ(hx(tax.mid(24, 2)), "7B FF");
    // The inactive level: a blank entry that keeps its name.
    EXPECT_EQ(v.u8(56), 0);
    EXPECT_EQ(v.u16(57), 0);
    EXPECT_EQ(tax.mid(63, 16), QByteArray("Off").leftJustified(16, ' '));
    // The gross level: 2 % scaled by the sum of the earlier whole rates.
    EXPECT_EQ(v.u16(112), uint16_t(200 * (10 + 10000) / 10000));
    queue.messages.clear();

    run(2, QString(), 7, 1, 581, 0, 55, QStringLiteral("1,2"));
    ASSERT_EQ(queue.messages.size(), 3u);
    const QByteArray table = queue.messages[1].payload;
    // The ':' is followed by 16 bytes: four price levels, each with one byte for each of the four
    // tax entries.
    ASSERT_EQ(table.size(), 17);
    EXPECT_EQ(table[0], ':');
    // Level 1 of the till applies to tax 1, level 2 is excluded from it;
    // the blank tax 2 and the missing places are 0.
    EXPECT_EQ(hx(table.mid(1)), "01 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(queue.messages[1].tag1, 2);
}

// Four entries make 1 + 4 * 55 = 221 bytes and a fifth would make 276, past the 256 of the
// message. The active level left out is named in the journal; the inactive sixth is not.
TEST_P(Builders, TaxLevelsPastTheMessagesRoomAreJournalledAndLeftOut) {
    // The corporate variant keeps more than four tax levels.
    framework::AppMgr->ApplicationType = framework::atOrvaneCorporate;
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')"));
    // The first arg fills every %1, so ID, number, name and rate are all n, and only level 6 is
    // inactive.
    for (int n = 1; n <= 6; ++n)
        Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                            "Active, IsGross) values (%1, %1, 'Tax%1', 2, %1, 0, 'N', '%2', 'N')")
                 .arg(n).arg(n == 6 ? QStringLiteral("N") : QStringLiteral("Y")));
    // Empties the journal lines gathered so far, so that those read below come from this run.
    takeLines();
    run(2, QString(), 7, 1, 580);
    ASSERT_EQ(queue.messages.size(), 2u);
    const QByteArray tax = queue.messages[0].payload;
    ASSERT_EQ(tax.size(), 1 + 55 * 4) << "within 256 bytes";
    EXPECT_EQ(tax.mid(8 + 3 * 55, 16), QByteArray("Tax4").leftJustified(16, ' '));
    const QStringList lines = takeLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Tax level 5 (Tax5) not sent to till 7: no room in the tax message")))
        << lines.join(QLatin1Char('|')).toStdString();
    for (const QString& l : lines) EXPECT_FALSE(l.contains(QStringLiteral("Tax6"))) << "inactive: nothing lost";
}

// Four entries go out though only one level is defined, and even the active GST has its rate,
// threshold and category set at 0. Its name stays, padded with blanks, while the undefined places
// are zero bytes throughout. The price-level table is still sent, all zero.
TEST_P(Builders, ASuiteCateringLocationGetsFourBlankTaxEntriesAndAZeroTable) {
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (1, 1, 'GST', 2, 10, 2.5, 'N', 'Y', 'N')"));
    Exec(QStringLiteral("update tblLocation set IsSuiteCatering = 'Y' where ID = 301"));
    run(2, QString(), 7, 1, 581, 0, 55, QStringLiteral("1,2"));
    ASSERT_EQ(queue.messages.size(), 3u);
    QByteArray blank(1 + 55 * 4, '\0');
    blank[0] = 'j';
    blank.replace(8, 16, QByteArray("GST").leftJustified(16, ' '));
    EXPECT_EQ(hx(queue.messages[0].payload), hx(blank));
    EXPECT_EQ(hx(queue.messages[1].payload), hx(QByteArray(":") + QByteArray(16, '\0')));
    EXPECT_EQ(hx(queue.messages[2].payload), "4A");
}

// The area's three "not allowed here" sets come from the location's links,
// by the linked rows' logical numbers: bits 0-254 set, each linked number
// cleared, bit 255 left as the cleared record had it.
TEST_P(Builders, TheAreaSetsAllowOnlyTheMemberTypesCategoriesAndClerkTypesLinkedToTheLocation) {
    addLocation(2, QStringLiteral("Lounge"));
    // Till 8 stands at the Lounge, whose row is 302, and till 9 at no location.
    addTill(8, 1, 2);
    addTill(9, 1, 0);
    Exec(QStringLiteral("insert into tblMemberType (ID, LogicalID, Description) values (21, 3, 'Door'), (22, 4, 'Bar'), "
                        "(23, 300, 'Beyond')"));
    // 254 is the last number a link can clear; 255 is clear with or without links.
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food'), (72, 254, 'Last')"));
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (41, 1), (42, 2)"));
    // Member type 300 has no bit: it leaves the set as it is.
    Exec(QStringLiteral("insert into tblLocationMemberType (ID, LocationID, MemberTypeID) values (1, 301, 21), (2, 301, 22), "
                        "(3, 301, 23)"));
    Exec(QStringLiteral("insert into tblLocationCategory (ID, LocationID, CategoryID) values (1, 301, 71), (2, 301, 72)"));
    Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (1, 301, 42)"));
    // Another location's links stay there.
    Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (2, 302, 41)"));

    // Calls the area loader directly, without queueing an update. The slot is taken before the job
    // is made and, being declared first, outlives it. EXPECT is used because the ASSERT macros
    // need a function that returns nothing.
    const auto load = [&](uint16_t till, tillstore::Record<tillstore::AreaStruct>& area) {
        updates::SQLTillUpdateRequest r;
        r.updateId = 55;
        r.tillId = till;
        r.tillVersion = 600;
        r.terminalType = 1;
        r.updateType = 5;
        updates::TillUpdateThreadSlot slot;
        EXPECT_TRUE(slot.TryTake());
        backoffice::TThreadSQLTillUpdate job(slot, r);
        job.OpenDirector();
        return backoffice::LoadTillAreaFromSQL(job, area);
    };
    // The numbers whose bit is clear among 0-255.
    const auto allowed = [](const tillstore::AreaStruct& area, size_t set) {
        std::vector<unsigned> out;
        for (unsigned n = 0; n < 256; ++n)
            if (!area.inSet(set, n)) out.push_back(n);
        return out;
    };
    using tillstore::AreaStruct;
    using V = std::vector<unsigned>;

    tillstore::Record<AreaStruct> area;
    ASSERT_TRUE(load(7, area));
    EXPECT_EQ(area.number(), 1);
    EXPECT_EQ(allowed(area, AreaStruct::MemberTypeSet), (V{3, 4, 255}));
    EXPECT_EQ(allowed(area, AreaStruct::CategorySet), (V{5, 254, 255}));
    EXPECT_EQ(allowed(area, AreaStruct::ClerkTypeSet), (V{2, 255}));

    // Read again, the sets follow a linked row's new number and a link whose
    // row is gone allows number 0; a removed link allows nothing more.
    Exec(QStringLiteral("update tblMemberType set LogicalID = 6 where ID = 22"));
    Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (3, 301, 49)"));
    // Link 2 was category row 72, number 254, which is gone from the next answer.
    Exec(QStringLiteral("delete from tblLocationCategory where ID = 2"));
    // A second record, so nothing of the first load can remain in the sets compared.
    tillstore::Record<AreaStruct> again;
    ASSERT_TRUE(load(7, again));
    EXPECT_EQ(allowed(again, AreaStruct::MemberTypeSet), (V{3, 6, 255}));
    EXPECT_EQ(allowed(again, AreaStruct::CategorySet), (V{5, 255}));
    EXPECT_EQ(allowed(again, AreaStruct::ClerkTypeSet), (V{0, 2, 255}));

    tillstore::Record<AreaStruct> lounge;
    ASSERT_TRUE(load(8, lounge));
    EXPECT_EQ(lounge.number(), 2);
    EXPECT_EQ(allowed(lounge, AreaStruct::MemberTypeSet), V{255}) << "no links: nothing allowed";
    EXPECT_EQ(allowed(lounge, AreaStruct::CategorySet), V{255});
    EXPECT_EQ(allowed(lounge, AreaStruct::ClerkTypeSet), (V{1, 255}));

    tillstore::Record<AreaStruct> none;
    EXPECT_FALSE(load(9, none)) << "a till without a location has no area";
    EXPECT_EQ(allowed(none, AreaStruct::MemberTypeSet).size(), 256u) << "the record stays cleared";
}

// A seated till's location update carries the ranges stored for its
// location's seat assignment. The area record holds the assignment's ID at
// 2720 (32-bit, little-endian); after the seat clear message each level that
// is on and has ranges follows in the order sections, rows, seats: type,
// 10, code, the caption in 16 zero-filled bytes, the width w, then each
// range as start and end in w + 1 zero-filled bytes each. Rovane seat
// messages are type 6; Vedevaz ones type 5, closed by 05 00.
TEST_P(Builders, ASeatedTillsLocationUpdateCarriesTheStoredRanges) {
    // The guard takes the source out again on every way out of the test, including the early
    // return of a failed ASSERT.
    struct ScopedSource {
        ScopedSource() { updates::InstallBackOfficeUpdateSource(&backoffice::BackOfficeSource()); }
        ~ScopedSource() { updates::InstallBackOfficeUpdateSource(nullptr); }
    } source;
    using testsupport::hex;
    objects::venue::TSeatAssignment seats;
    seats.Description = QStringLiteral("Stand");
    // Sections are switched off but still get a range below; the count after the loop shows that
    // saving drops it.
    seats.SectionEnabled = false;
    seats.SectionLength = 1;
    seats.RowLength = 1;
    seats.SeatLength = 3;
    seats.ActivateSubjects(true, false);
    // Rows get two ranges, A to K and M to P, which are expected together in one message.
    for (const auto& [list, start, end] :
         std::vector<std::tuple<objects::venue::TmgrSeatAssignmentRange*, const char*, const char*>>{
             {seats.SectionRanges.get(), "N", "N"}, {seats.RowRanges.get(), "A", "K"},
             {seats.RowRanges.get(), "M", "P"}, {seats.SeatRanges.get(), "001", "040"}}) {
        objects::venue::TSeatAssignmentRange* r = list->Add();
        r->RangeStartQty = QLatin1String(start);
        r->RangeEndQty = QLatin1String(end);
        list->SetChanged();
    }
    seats.Save();
    ASSERT_GT(seats.ID, 0);
    Exec(QStringLiteral("update tblLocation set SeatAssignmentID = %1 where ID = 301").arg(seats.ID));

    {
        updates::SQLTillUpdateRequest r;
        r.updateId = 55;
        r.tillId = 7;
        r.terminalType = 15;
        r.updateType = 5;
        updates::TillUpdateThreadSlot slot;
        ASSERT_TRUE(slot.TryTake());
        backoffice::TThreadSQLTillUpdate job(slot, r);
        job.OpenDirector();
        tillstore::Record<tillstore::AreaStruct> area;
        ASSERT_TRUE(backoffice::LoadTillAreaFromSQL(job, area));
        QByteArray id(4, '\0');
        platform::ByteView(id).setI32(0, seats.ID);
        // The four bytes on each side must be zero, so a wrong offset or width of the ID shows as
        // well.
        EXPECT_EQ(hx(QByteArray(reinterpret_cast<const char*>(area.data()) + 2716, 12)),
                  hx(QByteArray(4, '\0') + id + QByteArray(4, '\0')));
    }

    // Width 1 gives 2 bytes per bound: 41 00 is A and 4B 00 is K, and the second range, M to P,
    // follows without a separator.
    const QByteArray rows = hex("0A 02") + QByteArray("Row").leftJustified(16, '\0') + hex("01 41 00 4B 00 4D 00 50 00");
    // Width 3 gives 4 bytes per bound. The literal is in two parts because \0 followed directly by
    // 040 would be read as the octal escape \004 and a 0.
    const QByteArray seatRanges = hex("0A 03") + QByteArray("Seat").leftJustified(16, '\0') + hex("03") +
                                  QByteArray("001\0" "040\0", 8);
    const struct {
        uint16_t terminalType;
        char type;
        bool closed;
    } cases[] = {{15, '\x06', false}, {9, '\x05', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminalType);
        queue.messages.clear();
        run(5, QString(), 7, c.terminalType);
        const QList<QByteArray> p = payloads();
        // Stops here rather than reading p[4] from a shorter list; the journal lines help to find
        // the cause.
        ASSERT_GE(p.size(), 5) << takeLines().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(hx(p[1]), hx(QByteArray(1, c.type) + hex("0A 00")));
        EXPECT_EQ(hx(p[2]), hx(QByteArray(1, c.type) + rows));
        EXPECT_EQ(hx(p[3]), hx(QByteArray(1, c.type) + seatRanges));
        EXPECT_EQ(hx(p[4].left(2)), c.closed ? "05 00" : "70 60") << "then the tip flag";
    }
    // The section range went with its level at the save.
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSeatAssignmentRange where SeatAssignmentID = %1 and RangeType = 'C'")
                      .arg(seats.ID))
                  .toInt(),
              0);

    // A location without an assignment: the clear message only.
    Exec(QStringLiteral("update tblLocation set SeatAssignmentID = 0 where ID = 301"));
    queue.messages.clear();
    // The seat clear message goes out even without an assignment, and the 'p' right after it shows
    // that no level follows.
    run(5, QString(), 7, 15);
    const QList<QByteArray> p = payloads();
    ASSERT_GE(p.size(), 3);
    EXPECT_EQ(hx(p[1]), "06 0A 00");
    EXPECT_EQ(p[2][0], 'p');
}

// The list 0 selects every PLU, yet the till's record must show no PLU reset, and its first
// pending-PLU entry must be -1.
TEST_P(Builders, PLUUpdateWithTheListZeroSendsEveryPLUWithoutTheResetFlag) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    for (int plu : {10, 20})
        storeItem(QStringLiteral("S%1").arg(plu), plu, 71);
    storeTill(7);
    run(9, QStringLiteral("0"));
    int names = 0;
    for (const auto& m : queue.messages)
        if (m.payload.startsWith('N')) ++names;
    // This counts messages, not PLUs, so two PLUs do not demand two of them.
    EXPECT_GE(names, 1) << takeLines().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(queue.messages.empty());
    EXPECT_EQ(hx(queue.messages.back().payload), "4A");
    auto& plus = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU);
    EXPECT_NE(plus.FindRecord(10), nullptr);
    EXPECT_NE(plus.FindRecord(20), nullptr);
    uint8_t* rec = nullptr;
    rec = tillstore::RecordStores::instance()->tills().FindRecord(7);
    ASSERT_NE(rec, nullptr);
    // A view on the store's own bytes, so it shows what the run left in the till's record.
    tillstore::TillStruct till(platform::ByteView(rec, tillstore::TillStruct::Size));
    EXPECT_EQ(till.update(tillstore::ukPLUReset), 0);
    EXPECT_EQ(till.pending(tillstore::TillStruct::PendingPLUs, 0), -1);
}

// The first run fills the store. With the stock table renamed away, the reload that the stamp -1
// asks for fails, and neither the records nor the stamp may change. A stamp renewed after a
// failure would stop the next use from asking for the reload again.
TEST_P(Builders, AFailedStockReloadKeepsTheStoreAndItsStampAndTriesAgain) {
    for (int plu : {10, 20})
        storeItem(QStringLiteral("S%1").arg(plu), plu, 0);
    storeTill(7);
    run(9, QStringLiteral("10"));
    auto& plus = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU);
    ASSERT_NE(plus.FindRecord(10), nullptr);
    // As after a start: the store asks for a reload.
    plus.CacheStamp = -1;
    const double stamp = plus.CacheStamp;
    Exec(QStringLiteral("alter table tblStock rename to tblStockAway"));
    queue.messages.clear();
    run(9, QStringLiteral("10"));
    EXPECT_NE(plus.FindRecord(10), nullptr) << "the records stay";
    EXPECT_EQ(plus.CacheStamp, stamp) << "and the stamp, so the next use retries";
    // Put back so that whatever uses the table after this finds it.
    Exec(QStringLiteral("alter table tblStockAway rename to tblStock"));
}

TEST_P(Builders, APLURecordCarriesItsCategorysNumberNotItsRowID) {
    // A category row whose ID is beyond any category number.
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (300, 5, 'Beer')"));
    // The short description has 20 characters, one more than the record is expected to keep. The
    // barcodes are one text with a semicolon after each.
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, Base, "
                        "Barcode, PriceLevel01, PriceLevel02) values (401, 'L1', 'Lager', 'Lager draught pint g', 100, "
                        "300, 'Y', 'Y', '9300;12;', 4.5, 2.125)"));
    storeTill(7);
    run(9, QStringLiteral("0"), 7, 1, 600, 0, 55, QStringLiteral("1,2"));

    // The whole record is compared, so a byte not written here must be zero.
    QByteArray want(tillstore::ProdStruct::Size, '\0');
    platform::ByteView v(want);
    v.setU16(0, 100);
    v.copyIn(6, "Lager draught pint ", 19);
    // This is the category's LogicalID; its row ID 300 would read 2C 01 here.
    v.setU16(26, 5);
    v.setU8(62, 1);
    v.setI32(64, 450);
    // 2.125 is 212.5 hundredths and is expected rounded up to 213.
    v.setI32(68, 213);
    v.copyIn(268, "9300;12;", 8);
    uint8_t* rec = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU).FindRecord(100);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rec), int(tillstore::ProdStruct::Size)).toHex(' ').toStdString(),
              want.toHex(' ').toStdString());

    // The PLU update of every PLU filters by the category's number: the PLU
    // goes, with its name (marked as its own base PLU), both prices and
    // both barcodes.
    QByteArray name("N", 1);
    // 64 00 is PLU 100, low byte first. The name is cut to 16 characters, and the last, the i of
    // pint, has its top bit set as the base mark: 0x69 + 0x80 = 0xE9.
    name += QByteArray("\x64\x00", 2) + QByteArray("Lager draught p\xE9");
    QByteArray price1("P\x01\x64\x00", 4), price2("P\x02\x64\x00", 4);
    // C2 01 is 194 + 256 = 450, and D5 in the next line is 213. The lengths are given because the
    // literals contain zero bytes, at which the text would otherwise end.
    price1 += QByteArray("\xC2\x01\x00\x00", 4);
    price2 += QByteArray("\xD5\x00\x00\x00", 4);
    QList<QByteArray> got = payloads();
    ASSERT_GE(got.size(), 5) << takeLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(got.contains(name)) << hx(got.value(0));
    EXPECT_TRUE(got.contains(price1));
    EXPECT_TRUE(got.contains(price2));
    // The stored text is split at its semicolons: each barcode gets a message of its own, numbered
    // from 0 and padded with blanks to 14 characters.
    EXPECT_TRUE(got.contains(QByteArray("_\x00\x64\x00", 4) + QByteArray("9300").leftJustified(14, ' ')));
    EXPECT_TRUE(got.contains(QByteArray("_\x01\x64\x00", 4) + QByteArray("12").leftJustified(14, ' ')));
    EXPECT_EQ(hx(got.last()), "4A");
}

// Types 36 and 35 send only price messages: 'P', the till's level, then number and price of each
// PLU. The level is the place in the till's own list: with 1,3 the till's level 2 takes the
// stock's price level 3.
TEST_P(Builders, EnableAndDisablePLUSendTheListedPricesOrTheNotSetPrice) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Beer')"));
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, "
                        "PriceLevel01, PriceLevel03) values (401, 'L1', 'Lager', 'Lager', 100, 71, 'Y', 4.5, 3)"));
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, "
                        "PriceLevel01) values (402, 'L2', 'Stout', 'Stout', 101, 71, 'Y', 5)"));
    storeTill(7);
    // 36 enables: the listed PLUs' prices at the till's two levels; a PLU
    // the store lacks is left out.
    run(36, QStringLiteral("100,999,101"), 7, 1, 600, 0, 55, QStringLiteral("1,3"));
    QList<QByteArray> got = payloads();
    ASSERT_EQ(got.size(), 3) << takeLines().join(QLatin1Char('|')).toStdString();
    // 64 00 is PLU 100 at 450 and 65 00 is PLU 101 at 500; the unknown 999 leaves no gap between
    // them.
    EXPECT_EQ(hx(got[0]), "50 01 64 00 C2 01 00 00 65 00 F4 01 00 00");
    // 2C 01 is 300, Lager's third price. Stout has none and is sent as 0, not as the not-set
    // price.
    EXPECT_EQ(hx(got[1]), "50 02 64 00 2C 01 00 00 65 00 00 00 00 00");
    EXPECT_EQ(hx(got[2]), "4A");
    // The messages go out under kind 9, the number of the PLU update, not under 36.
    EXPECT_EQ(queue.messages[0].kind, 9);
    EXPECT_EQ(queue.messages[0].tag1, 1);
    EXPECT_EQ(queue.messages[1].tag1, 2);
    EXPECT_EQ(queue.messages[0].tag2, 55);
    EXPECT_EQ(queue.messages[2].tag1, 0);
    EXPECT_TRUE(takeCalls().isEmpty()) << "the 'J' confirmation closes the row";
    queue.messages.clear();

    // 35 disables: the not-set price at every level.
    run(35, QStringLiteral("101"), 7, 1, 600, 0, 55, QStringLiteral("1,3"));
    got = payloads();
    ASSERT_EQ(got.size(), 3);
    // 00 E1 F5 05, low byte first, is 0x05F5E100 or 100,000,000, the not-set price.
    EXPECT_EQ(hx(got[0]), "50 01 65 00 00 E1 F5 05");
    EXPECT_EQ(hx(got[1]), "50 02 65 00 00 E1 F5 05");
    queue.messages.clear();

    // Nothing the store has: closed at once, no 'J'.
    run(35, QStringLiteral("999"));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

// With the suite and order tables.
class TableNameBuilders : public Builders {
protected:
    // The suite kinds are installed before the base's setup runs, so they are in place while it
    // does its work. Removing them first gives the same start whatever an earlier test left
    // behind.
    void SetUp() override {
        objects::suites::RemoveSuiteKinds();
        objects::suites::InstallSuiteKinds();
        Builders::SetUp();
    }
    // The base finishes while the kinds are still installed; only then are they removed, so tests
    // of other classes start without them.
    void TearDown() override {
        Builders::TearDown();
        objects::suites::RemoveSuiteKinds();
    }
};

TEST_P(TableNameBuilders, TableNamesLabelOrdersOfTheOpenEventAndMarkOlderOnes) {
    // A label has exactly 16 characters: the trimmed suite code, a blank and the customer, filled
    // with blanks.
    EXPECT_EQ(backoffice::TableNameLabel(QStringLiteral(" S12 "), QStringLiteral("ACME"), true), QStringLiteral("S12 ACME        "));
    // OLD and its blank take 4 of the 16 and the code with its blank another 4, so 8 are left for
    // the customer, cut after HOL.
    EXPECT_EQ(backoffice::TableNameLabel(QStringLiteral("S12"), QStringLiteral("ACME HOLDINGS LTD"), false),
              QStringLiteral("OLD S12 ACME HOL"));
    Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (90, 1, 'Gala', 1), "
                        "(91, 2, 'Earlier', 2)"));
    // Event 90 is the one linked to the location, so order 1 gets a plain label, while order 2
    // belongs to event 91 and is marked OLD.
    Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (1, 90, 301)"));
    Exec(QStringLiteral("insert into tblSuite (ID, Code) values (21, 'S12'), (22, 'BOX9')"));
    Exec(QStringLiteral("insert into tblCustomer (ID, Code) values (31, 'ACME'), (32, 'ZENITH INDUSTRIES')"));
    // Event-day orders from tills with a table, one of another event; an
    // order without a table and an advance order are not named.
    Exec(QStringLiteral("insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, "
                        "OrderState) values (1, 'E', 'T', 90, 21, 31, 12, 'P'), (2, 'E', 'T', 91, 22, 32, 40, 'P'), "
                        "(3, 'E', 'T', 90, 22, 31, 0, 'P'), (4, 'A', 'T', 90, 21, 31, 13, 'P')"));
    run(38);
    QList<QByteArray> got = payloads();
    ASSERT_EQ(got.size(), 2) << takeLines().join(QLatin1Char('|')).toStdString();
    // After the '2' each table takes 18 bytes, its number with the low byte first and its label.
    // 0C 00 is table 12 and 28 00 is table 40. The second label ends in the blank after ZENITH: 4
    // + 5 + 7 = 16.
    QByteArray want("2");
    want += QByteArray("\x0C\x00", 2) + "S12 ACME        ";
    want += QByteArray("\x28\x00", 2) + "OLD BOX9 ZENITH ";
    EXPECT_EQ(hx(got[0]), hx(want));
    EXPECT_EQ(queue.messages[0].kind, 17);
    EXPECT_EQ(queue.messages[0].tag1, 1);
    EXPECT_EQ(hx(got[1]), "4A");
    queue.messages.clear();

    // No table to name: closed at once.
    Exec(QStringLiteral("delete from tblSuiteOrder"));
    run(38);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

// The derived suite is not covered by the base's line: each needs its own, or its tests would run
// with no engine.
INSTANTIATE_TEST_SUITE_P(Engines, Builders, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, TableNameBuilders, DB_ENGINES);

} // namespace
} // namespace backofficetest
