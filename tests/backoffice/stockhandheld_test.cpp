/*
 * Runs handheld requests against a test database and checks the bytes that come back. A test
 * inserts rows, builds a request message and passes it to ask, which calls RunStockHandheldRequest
 * and collects the replies in a list; shapes then reduces them to short texts that are easy to
 * compare. Most replies are lists of locations, stock, barcodes or units (types 1 to 4), cut into
 * chunks whose flag is 1 while more follow and 2 on the last one. The final test reaches the same
 * code through the services of the update job.
 */
#include "backoffice/stockhandheld.h"
#include "tests/backoffice/fixture.h"

using namespace backoffice;

namespace backofficetest {
namespace {

class Handheld : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // A fatal assertion leaves just the function it is in, so a failed base SetUp still
        // returns here. Without this check the inserts below would run on a fixture that is not
        // ready.
        if (HasFatalFailure()) return;
        addLocation(1, QStringLiteral("Bar"));
        addLocation(2, QStringLiteral("Cellar"));
        // Stock rows refer to a unit by its row ID, while messages carry its LogicalID: Bottle is
        // row 1 but goes out as 3. The unit 'None' has LogicalID 0.
        Exec(QStringLiteral("insert into tblUnit (ID, LogicalID, Description) values (1, 3, 'Bottle'), (2, 4, 'Case'), "
                            "(3, 0, 'None')"));
    }
    // PLU falls back to the row ID when it is 0. Barcodes are one text, with a semicolon after
    // each code. The values are pasted into the SQL unescaped, so a quote in the description would
    // break the statement, and a percent sign followed by a digit would be taken as a placeholder
    // by the later arg calls; "50% Juice" is fine because a space follows.
    void item(int id, const QString& description, const QString& barcodes = QString(), int base = 1, int transfer = 2,
              int plu = 0) {
        Exec(QStringLiteral("insert into tblStock (ID, PLU, Code, Description, ShortDescription, StockType, Barcode, "
                            "BaseUnitID, TransferUnitID, StockUnitID, TransferUnitBaseQty, StockUnitBaseQty, "
                            "BaseUnitCurrentCost) values (%1, %2, 'C%1', '%3', '%3', 'S', '%4', %5, %6, 3, 24, 1, 1.255)")
                 .arg(id).arg(plu ? plu : id).arg(description, barcodes).arg(base).arg(transfer));
    }
    // A kind 8 search: mode, PLU, text (bytes 7 on), barcode (23 on), clerk, location.
    QByteArray search(uint8_t mode, uint32_t plu, const QByteArray& text, const QByteArray& barcode = {},
                      uint16_t clerk = 0, uint16_t location = 1) {
        // The message starts as 41 zero bytes, and each replace removes as many bytes as it
        // inserts, so the later offsets stay put. "Lager" overwrites bytes 7 to 11 and the zeros
        // after it end the text; a text of 16 bytes or more fills the field and has no zero.
        QByteArray m(41, '\0');
        m[0] = 7;
        m[1] = 8;
        m[2] = char(mode);
        // The PLU goes low byte first: 55 becomes 37 00 00 00 in bytes 3 to 6.
        for (int i = 0; i < 4; ++i) m[3 + i] = char((plu >> (8 * i)) & 0xFF);
        m.replace(7, std::min<int>(16, text.size()), text.left(16));
        m.replace(23, std::min<int>(14, barcode.size()), barcode.left(14));
        m[37] = char(clerk & 0xFF);
        m[38] = char(clerk >> 8);
        m[39] = char(location & 0xFF);
        m[40] = char(location >> 8);
        return m;
    }
    QList<QByteArray> ask(uint8_t kind, const QByteArray& message, uint16_t first = 0, uint16_t second = 0) {
        StockHandheldRequest r;
        r.Kind = kind;
        r.First = first;
        r.Second = second;
        // A null message stands for a request without a record, as the update job makes it. An
        // empty but non-null array would still go through HandheldRecord.
        r.Record = message.isNull() ? QByteArray() : HandheldRecord(9, reinterpret_cast<const uint8_t*>(message.constData()),
                                                                     int(message.size()));
        r.Endpoint.TillID = 9;
        QList<QByteArray> sent;
        RunStockHandheldRequest(r, [&](const tillstore::SRMStruct&, const QByteArray& m) {
            sent << m;
            return true;
        });
        return sent;
    }
    // "type/flag:entries" per message.
    static QStringList shapes(const QList<QByteArray>& sent) {
        // Bytes per entry, indexed by message type; slot 0 is a filler that the range check below
        // keeps from being used as a divisor. After the 3-byte header, a stock message of 237
        // bytes gives (237 - 3) / 39 = 6 entries. The division drops a partial entry, so shapes
        // does not reveal stray bytes at the end. Messages of other types appear as hex.
        static const int sizes[] = {0, 18, 39, 18, 17};
        QStringList out;
        for (const QByteArray& m : sent) {
            if (m.size() >= 3 && m[1] >= 1 && m[1] <= 4)
                out << QStringLiteral("%1/%2:%3").arg(int(m[1])).arg(int(m[2])).arg((m.size() - 3) / sizes[int(m[1])]);
            else
                out << QString::fromLatin1(m.toHex());
        }
        return out;
    }
};

TEST_P(Handheld, ListsGoOutInChunksAsTheyFillEachWithItsOwnFlag) {
    for (int i = 1; i <= 6; ++i) item(i, QStringLiteral("Lager %1").arg(i));
    // A stock chunk is sent as soon as it holds 6 entries, before it is known whether more will
    // come. Six items therefore give a full chunk with flag 1 and then an empty one with flag 2,
    // while a seventh item lands in that last chunk. The two units are listed once, however many
    // items share them.
    EXPECT_EQ(shapes(ask(8, search(1, 0, "Lager"))), (QStringList{"2/1:6", "2/2:0", "3/2:0", "4/2:2"}));
    item(7, QStringLiteral("Lager 7"));
    EXPECT_EQ(shapes(ask(8, search(1, 0, "Lager"))), (QStringList{"2/1:6", "2/2:1", "3/2:0", "4/2:2"}));
    // An item with 15 barcodes: 14 of them go before its stock entry.
    QStringList codes;
    for (int i = 0; i < 15; ++i) codes << QStringLiteral("5000%1").arg(i);
    item(20, QStringLiteral("Stout"), codes.join(';') + ';', 1, 1);
    const QList<QByteArray> sent = ask(8, search(1, 0, "Stout"));
    EXPECT_EQ(shapes(sent), (QStringList{"3/1:14", "2/2:1", "3/2:1", "4/2:1"}));
    // One unit entry for the unit both its base and transfer unit are.
    EXPECT_EQ(sent[3].mid(3, 1), QByteArray(1, 3));
    EXPECT_EQ(sent[3].mid(4, 6), QByteArray("Bottle"));
}

TEST_P(Handheld, StockEntriesCarryTheirFieldsAndQuantitiesOnlyForAClerkWithAccess) {
    item(5, QStringLiteral("Cider"), QStringLiteral("123456789012345678;"), 1, 2, 55);
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity) values (1, 301, 5, 17.9)"));
    const QList<QByteArray> sent = ask(8, search(0, 55, {}, {}, 0, 1));
    ASSERT_EQ(shapes(sent), (QStringList{"2/2:1", "3/2:1", "4/2:2"}));
    const QByteArray e = sent[0].mid(3, 39);
    const platform::ByteView v(reinterpret_cast<uint8_t*>(const_cast<char*>(e.constData())), 39);
    // The entry carries the row ID 5, not the PLU 55 that was searched for.
    EXPECT_EQ(v.u32(0), 5u);
    EXPECT_EQ(e.mid(4, 16), QByteArray("Cider           "));
    EXPECT_EQ(v.i32(20), 0) << "no clerk: no quantity";
    // 1.255 has no exact binary form, so multiplying the double by 100 and rounding can give 125;
    // the expected 126 guards against that.
    EXPECT_EQ(v.i32(24), 126) << "1.255 to cents, half away from zero";
    EXPECT_EQ(v.i32(28), 24);
    EXPECT_EQ(v.i32(32), 1);
    EXPECT_EQ((QList<int>{v.u8(36), v.u8(37), v.u8(38)}), (QList<int>{3, 4, 0}));
    // A barcode longer than its field is cut to 14 bytes.
    EXPECT_EQ(sent[1].mid(3 + 4, 14), QByteArray("12345678901234"));
}

TEST_P(Handheld, SearchTextsAreReadWithinTheirFieldsAndWildcardsAreLetters) {
    item(1, QStringLiteral("50% Juice"));
    item(2, QStringLiteral("500 Cola"));
    item(3, QStringLiteral("Juice_Box"), QStringLiteral("777;"));
    // As a wildcard, "50%" would also match "500 Cola" and give two entries. The second search
    // shows that an underscore is still found in the middle of a description.
    EXPECT_EQ(shapes(ask(8, search(1, 0, "50%"))).first(), QStringLiteral("2/2:1"));
    EXPECT_EQ(shapes(ask(8, search(1, 0, "e_B"))).first(), QStringLiteral("2/2:1"));
    // The text field ends at byte 22 even without a zero; byte 23 on is the barcode.
    QByteArray full = search(1, 0, QByteArray(16, 'x'), "777");
    // Item 3 has the barcode 777, yet mode 1 finds nothing, so the barcode field plays no part in
    // a text search. Mode 2 needs the whole code: "77" does not find 777.
    EXPECT_EQ(shapes(ask(8, full)).first(), QStringLiteral("2/2:0"));
    EXPECT_EQ(shapes(ask(8, search(2, 0, {}, "777"))).first(), QStringLiteral("2/2:1"));
    EXPECT_EQ(shapes(ask(8, search(2, 0, {}, "77"))).first(), QStringLiteral("2/2:0"));
    // PLU 0 in mode 0, and mode 3: nothing at all; PLU 2^32-1: no item.
    EXPECT_TRUE(ask(8, search(0, 0, {})).isEmpty());
    EXPECT_TRUE(ask(8, search(3, 0, "Juice")).isEmpty());
    // A search that runs but finds nothing still closes its three lists with empty final messages,
    // unlike the requests above, which get no reply.
    EXPECT_EQ(shapes(ask(8, search(0, 0xFFFFFFFFu, {}))), (QStringList{"2/2:0", "3/2:0", "4/2:0"}));
    // A 2-byte message is a search with nothing in it.
    EXPECT_TRUE(ask(8, QByteArray("\x07\x08", 2)).isEmpty());
}

TEST_P(Handheld, OrdersAndLocations) {
    // An unknown order, with a reference filling the record without a zero.
    QByteArray m(261, 'R');
    m[0] = 7;
    m[1] = 7;
    EXPECT_EQ(ask(7, m), (QList<QByteArray>{QByteArray::fromHex("070900000000")}));
    item(8, QStringLiteral("Gin"));
    Exec(QStringLiteral("insert into tblPurchaseOrder (ID, Ref) values (41, 'PO-1')"));
    Exec(QStringLiteral("insert into tblPurchaseOrderItem (ID, PurchaseOrderID, StockID, BaseUnitQuantity, "
                        "BaseUnitQuantityDelivered, BaseUnitPrice) values (1, 41, 8, 12, 5, 2.5)"));
    // The order ID leads the reply, low byte first: 41 is 29 00 00 00, where an unknown order
    // gives zeros. The stock entry then holds the open quantity, 12 - 5 = 7, and the price from
    // the order line, 2.5 or 250 cents, in place of the item's own cost of 126.
    const QList<QByteArray> sent = ask(7, QByteArray("\x07\x07PO-1\0", 7));
    ASSERT_EQ(shapes(sent), (QStringList{"0709" "29000000", "2/2:1", "3/2:0", "4/2:2"}));
    const platform::ByteView v(reinterpret_cast<uint8_t*>(const_cast<char*>(sent[1].constData())) + 3, 39);
    EXPECT_EQ(v.i32(20), 7) << "ordered less delivered";
    EXPECT_EQ(v.i32(24), 250);

    // Locations, from the update job too (no request record).
    EXPECT_EQ(shapes(ask(6, QByteArray())), (QStringList{"1/2:2"}));
    // Kind 5 of a 6-byte message: no second location.
    EXPECT_EQ(shapes(ask(5, QByteArray("\x07\x05\x01\x00\x00\x00", 6), 1, 0)).size(), 3);
}

TEST_P(Handheld, OnlyAClerkWithStockAccessSeesTheQuantityAtTheLocation) {
    item(5, QStringLiteral("Cider"), {}, 1, 2, 55);
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity) values (1, 301, 5, 17.9), "
                        "(2, 302, 5, 4)"));
    // Clerk 11 has the stock area 65559 through its type, clerk 12 another area.
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, ClerkTypeID) values (61, 11, 'Stock', 71), "
                        "(62, 12, 'Bar', 72)"));
    Exec(QStringLiteral("insert into tblClerkTypeAccessArea (ID, ClerkTypeID, AccessAreaID) values (1, 71, 65559), "
                        "(2, 72, 65558)"));
    // Returns -1 when no stock entry came back, so a missing reply cannot pass for the quantity 0
    // that a clerk without access gets. The view points into sent, which lives until the value has
    // been read.
    auto quantity = [&](uint16_t clerk, uint16_t location) {
        const QList<QByteArray> sent = ask(8, search(0, 55, {}, {}, clerk, location));
        if (sent.isEmpty() || sent[0].size() < 3 + 39) return -1;
        return platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(sent[0].constData())) + 3, 39).i32(20);
    };
    EXPECT_EQ(quantity(11, 1), 17) << "truncated toward zero";
    EXPECT_EQ(quantity(11, 2), 4);
    EXPECT_EQ(quantity(11, 0), 0) << "no location";
    EXPECT_EQ(quantity(12, 1), 0) << "no stock access";
    EXPECT_EQ(quantity(13, 1), 0) << "no such clerk";
    // Kind 5: the clerk number in bytes 6-7, quantities at the first
    // location, the items of its stock family.
    Exec(QStringLiteral("update tblLocation set StockFamilyID = 6 where ID = 301"));
    Exec(QStringLiteral("insert into tblStockFamilyStock (ID, StockFamilyID, StockID) values (1, 6, 5)"));
    // The last two bytes are clerk 11, low byte first (0b 00). Location 1 comes from the First
    // argument, and its row is 301, the one given a stock family above.
    const QList<QByteArray> sent = ask(5, QByteArray("\x07\x05\x01\x00\x00\x00\x0b\x00", 8), 1, 0);
    ASSERT_FALSE(sent.isEmpty());
    ASSERT_EQ(shapes(sent).first(), QStringLiteral("2/2:1"));
    EXPECT_EQ(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(sent[0].constData())) + 3, 39).i32(20), 17);
}

TEST_P(Handheld, ARequestThatFailsIsJournalledWithTheListsItLeftOpen) {
    for (int i = 1; i <= 7; ++i) item(i, QStringLiteral("Lager %1").arg(i), {}, 1, 2);
    // The units cannot be read: the stock list fails after its first chunk.
    Exec(QStringLiteral("drop table tblUnit"));
    // Empties the journal, so the lines taken after the request come from that request.
    takeLines();
    const QList<QByteArray> sent = ask(8, search(1, 0, "Lager"));
    EXPECT_TRUE(sent.isEmpty() || shapes(sent).last() != QStringLiteral("4/2:0"));
    const QString lines = takeLines().join('\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Handheld request of till 9 failed: kind 8, lists left open 2,3,4")))
        << lines.toStdString();
}

TEST_P(Handheld, ALocationUpdateForAHandheldStartsItsLocationList) {
    addTill(9, 16);
    QList<QByteArray> sent;
    TUpdateJobServices s = UpdateJobServices();
    s.startFerrulLocationList = [&](const tillstore::SRMStruct& ep) {
        StockHandheldRequest r;
        // Record stays empty, which kind 6 accepts: the location list needs nothing from a
        // handheld message.
        r.Kind = 6;
        r.Endpoint = ep;
        RunStockHandheldRequest(r, [&](const tillstore::SRMStruct&, const QByteArray& m) {
            sent << m;
            return true;
        });
    };
    InstallUpdateJobServices(std::move(s));
    // Types 5, 18 and 29 must start the location list, which holds the two locations from SetUp;
    // type 12 must not. Clearing sent on each pass keeps an earlier list from being counted again.
    for (int32_t type : {5, 18, 29, 12}) {
        sent.clear();
        run(type, QString(), 9, 16);
        EXPECT_EQ(shapes(sent), type == 12 ? QStringList() : QStringList{"1/2:2"}) << type;
    }
}

// TEST_P bodies run just for the parameters named here, so without this line none of the tests
// above would execute.
INSTANTIATE_TEST_SUITE_P(Engines, Handheld, DB_ENGINES);

} // namespace
} // namespace backofficetest
