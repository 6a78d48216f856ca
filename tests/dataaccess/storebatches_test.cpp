// The batch kinds on the objects folders' stores, through the library's
// exported calls: each kind's record byte for byte (fields at their
// offsets, the reserved bytes and gaps left as the caller had them), its
// identifier list by logical ID or row key, a refused list running nothing;
// the event's location batch and the seat-assignment ranges.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "dataaccess/iorecords.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

using namespace dataaccess::io;

using TAll = int32_t (*)(void);
using TIDs = int32_t (*)(const char*);
using TGet = int32_t (*)(int32_t, void*);
using TClose = uint8_t (*)(int32_t);

// Each TEST_P below runs once per value of the suite's parameter. The fixture adds just the two
// record readers and the lookup by name. The tests join a kind's name to an export's suffix, so
// "Tag" with "BatchGet" calls TagBatchGet, and a kind that breaks this naming needs its calls
// written out.
class StoreBatches : public HostTest {
protected:
    // F is tied to the export by a string alone, so the compiler can't tell whether the signature
    // fits. When an export's parameters change, the alias or function type given here must be
    // changed by hand.
    template <class F>
    F Fn(const std::string& name) const {
        return q().fn<F>(name.c_str());
    }
    // Every record of a batch, each in a buffer that starts as 0xAB bytes.
    std::vector<std::vector<uint8_t>> Drain(const std::string& kind, int32_t batch, int size) const {
        // Reading to the end leaves the batch spent but still open: closing it is up to the
        // caller, and a second Drain of the same number yields nothing.
        std::vector<std::vector<uint8_t>> all;
        auto get = Fn<TGet>(kind + "BatchGet");
        // The cap ends the loop even if the export keeps answering non-zero. It also means that a
        // batch of more than 50 records comes back as its first 50, so a test with bigger data
        // must raise it.
        for (int guard = 0; guard < 50; ++guard) {
            // A fresh buffer for each call keeps one record's bytes from showing through in the
            // next. The fill is not zero, so a byte the library zeroed can be told from one it
            // left alone.
            std::vector<uint8_t> r(size_t(size), 0xAB);
            // The call that answers 0 may still have written to the buffer, so that last buffer is
            // dropped and not counted as a record.
            if (!get(batch, r.data()))
                break;
            all.push_back(std::move(r));
        }
        return all;
    }
    // The int32 at the offset of every record of the batch.
    std::vector<int32_t> Keys(const std::string& kind, int32_t batch, int size) const {
        std::vector<int32_t> keys;
        // This reads the four bytes at offset 0, whatever the kind. It suits kinds whose record
        // begins with its identifier; whether that number is a row key or a logical ID depends on
        // the kind.
        for (auto& r : Drain(kind, batch, size))
            keys.push_back(TIOView(r.data(), size).Int(TIOStub2::ID));
        return keys;
    }
};

// One kind: rows of its table, the list that selects one of them, and
// what its record then carries at 0 and in its description.
struct TKindCase {
    // The prefix of the kind's exported names: "GLCode" gives GLCodeBatchRequestAll,
    // GLCodeBatchRequestIDs, GLCodeBatchGet and GLCodeBatchClose.
    const char* kind;
    int size;
    const char* rows;
    // Which number the list holds varies by kind. For DiscountType "9" is the logical ID of row
    // 42, for TagType "52" is the row key, and for ReportList "142" is the row key although the
    // record then carries logical ID 2.
    const char* list;    // an identifier list naming one row
    int32_t key;         // the identifier at 0 of that row's record
    // It differs from key in every case, so a request that ignored its list and began with the
    // first row would be noticed.
    int32_t firstKey;    // the identifier at 0 of the first record in the kind's order
    TIOField description;
    const char* text;    // the named row's description
};

// The expected first row is not simply the lowest key. Rotary (92) comes before Scouts (91), and
// Baker (8) before Brewer (3), while Football (111) comes before Concert (112). A new case needs
// two rows, with the list naming the one that does not come first.
const TKindCase kCases[] = {
    {"Department", TIODepartmentStub::Size,
     "insert into tblDepartment (ID, Description) values (11, 'Food'), (12, 'Drinks')", "12", 12, 11,
     TIODepartmentStub::Description, "Drinks"},
    {"GLCode", TIOGLCodeStub::Size,
     "insert into tblGLCode (ID, Code, Description) values (21, 'A', 'Sales'), (22, 'B', 'Tips')", "22", 22, 21,
     TIOGLCodeStub::Description, "Tips"},
    {"LocationType", TIOLocationType::Size,
     "insert into tblLocationType (ID, LogicalID, Description) values (31, 4, 'Bars'), (32, 7, 'Kiosks')", "7", 7, 4,
     TIOLocationType::Description, "Kiosks"},
    {"DiscountType", TIODiscountTypeStub::Size,
     "insert into tblDiscountType (ID, LogicalID, Description, PriceLevelID, Percentage) values "
     "(41, 2, 'Staff', 0, 10), (42, 9, 'Comp', 0, 100)",
     "9", 9, 2, TIODiscountTypeStub::Description, "Comp"},
    {"TagType", TIOTagType::Size,
     "insert into tblTagType (ID, Description, HasCredit) values (51, 'Staff', 'N'), (52, 'Credit', 'Y')", "52", 52,
     51, TIOTagType::Description, "Credit"},
    {"TagStatus", TIOTagStatus::Size,
     "insert into tblTagStatus (ID, Description, IsActive) values (61, 'Lost', 'N'), (62, 'Active', 'Y')", "62", 62,
     61, TIOTagStatus::Description, "Active"},
    {"TaxStyle", TIOTaxStyle::Size,
     "insert into tblTaxStyle (ID, Description) values (71, 'Inclusive'), (72, 'Exclusive')", "72", 72, 71,
     TIOTaxStyle::Description, "Exclusive"},
    {"TillPrompt", TIOTillPrompt::Size,
     "insert into tblTillPrompt (ID, LogicalID, Description, Definition) values "
     "(81, 1, 'Covers', 'How many?'), (82, 2, 'Table', 'Table no')",
     "2", 2, 1, TIOTillPrompt::Description, "Table"},
    {"VolunteerGroup", TIOVolunteerGroupStub::Size,
     "insert into tblVolunteerGroup (ID, Description) values (91, 'Scouts'), (92, 'Rotary')", "91", 91, 92,
     TIOVolunteerGroupStub::Description, "Scouts"},
    {"EventType", TIOEventTypeStub::Size,
     "insert into tblEventType (ID, Code, Description) values (111, 'F', 'Football'), (112, 'C', 'Concert')", "112",
     112, 111, TIOEventTypeStub::Description, "Concert"},
    {"Supplier", TIOSupplierStub::Size,
     "insert into tblSupplier (ID, LogicalID, Code, Description) values (121, 3, 'BR', 'Brewer'), (122, 8, 'BK', 'Baker')",
     "3", 3, 8, TIOSupplierStub::Description, "Brewer"},
    {"Customer", TIOCustomerStub::Size,
     "insert into tblCustomer (ID, LogicalID, Name) values (131, 5, 'Acme'), (132, 6, 'Globex')", "6", 6, 5,
     TIOCustomerStub::Description, "Globex"},
    {"ReportList", TIOReportList::Size,
     "insert into tblReportList (ID, LogicalID, Description) values (141, 1, 'Daily'), (142, 2, 'Weekly')", "142", 2,
     1, TIOReportList::Description, "Weekly"},
    {"Keypad", TIOKeypad::Size,
     "insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (151, 1, 'Bar pad', 1), "
     "(152, 4, 'Kiosk pad', 2)",
     "4", 4, 1, TIOKeypad::Description, "Kiosk pad"},
};

// The kinds run one after another on the same database, which works because each case fills a
// table of its own. An ASSERT that fails leaves the whole test, so the kinds after it in the array
// are not tried.
TEST_P(StoreBatches, EachKindHandsOutItsRowsAndHonoursItsList) {
    for (const TKindCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        Exec(QString::fromLatin1(c.rows));
        const std::string k = c.kind;
        // A request answers a batch number from 1 up, and 0 stands for a refusal, so the number is
        // checked before anything is read with it.
        const int32_t all = Fn<TAll>(k + "BatchRequestAll")();
        ASSERT_GE(all, 1) << Message().toStdString();
        const auto keys = Keys(k, all, c.size);
        // front() on an empty vector is undefined, so this has to stop the test rather than just
        // record a failure.
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), c.firstKey) << "row order";
        EXPECT_EQ(Fn<TClose>(k + "BatchClose")(all), 1);

        const int32_t one = Fn<TIDs>(k + "BatchRequestIDs")(c.list);
        ASSERT_GE(one, 1);
        // Two rows are in the table, so exactly one record shows that the list was applied. The
        // size check also guards the records[0] reads that follow.
        auto records = Drain(k, one, c.size);
        ASSERT_EQ(records.size(), 1u) << "the list " << c.list;
        TIOView v(records[0].data(), c.size);
        EXPECT_EQ(v.Int(TIOStub2::ID), c.key);
        EXPECT_EQ(v.Text(c.description), QString::fromLatin1(c.text));
        // The text is zero-filled to its width; bytes outside the record's
        // fields are the caller's.
        const auto* d = records[0].data() + c.description.offset;
        // For "Drinks" strlen is 6, so this looks at byte 6 of the field, the first one after the
        // text. The last byte of the field is checked next; had the library copied the text
        // without padding, that one would still be 0xAB.
        EXPECT_EQ(d[std::strlen(c.text)], 0);
        EXPECT_EQ(d[c.description.width - 1], 0);
        std::vector<uint8_t> blank(size_t(c.size), 0xAB);
        // Once the records are used up, the get answers 0 yet still writes to the buffer. The
        // identifier changes from the 0xAB fill to 0, so a host must go by the return value and
        // not by whether its buffer changed.
        EXPECT_EQ(Fn<TGet>(k + "BatchGet")(one, blank.data()), 0) << "the batch is spent";
        EXPECT_EQ(TIOView(blank.data(), c.size).Int(TIOStub2::ID), 0) << "a blank object's record";
        EXPECT_EQ(Fn<TClose>(k + "BatchClose")(one), 1);
        // Closing gives the number up: the first close answers 1, and the same number is unknown
        // the second time.
        EXPECT_EQ(Fn<TClose>(k + "BatchClose")(one), 0);
    }
}

TEST_P(StoreBatches, RecordsCarryTheirFieldsAtTheirOffsets) {
    // The option columns alternate Y, N, Y, N so that two neighbouring flags swapped in the record
    // would show up as a wrong byte.
    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID, Sticky, KeypadEntry, Voids, CS, "
                        "DefaultFinaliser) values (151, 4, 'Kiosk pad', 2, 'Y', 'N', 'Y', 'N', 7)"));
    auto keypads = Drain("Keypad", Fn<TAll>("KeypadBatchRequestAll")(), TIOKeypad::Size);
    ASSERT_EQ(keypads.size(), 1u);
    TIOView k(keypads[0].data(), TIOKeypad::Size);
    // The raw byte is read here, not a field through the view, because it belongs to no field. It
    // must still hold the fill from Drain.
    EXPECT_EQ(keypads[0][4], 0xAB) << "the reserved byte";
    EXPECT_EQ(k.Text(TIOKeypad::Description), QStringLiteral("Kiosk pad"));
    EXPECT_EQ(k.Int(TIOKeypad::TermTypeID), 2);
    EXPECT_EQ(k.Byte(TIOKeypad::Sticky), 1);
    EXPECT_EQ(k.Byte(TIOKeypad::KeypadEntry), 0);
    EXPECT_EQ(k.Byte(TIOKeypad::Voids), 1);
    EXPECT_EQ(keypads[0][279], 0xAB) << "the fifth option byte is not stored";
    EXPECT_EQ(k.Int(TIOKeypad::DefaultFinaliser), 7);

    Exec(QStringLiteral("insert into tblMemberType (ID, LogicalID, Description) values (21, 3, 'Gold')"));
    // The address holds the marker <C!R> where a line ends in the stored text. The record shows a
    // comma in its place, so "Unit 1<C!R>2 Park Rd" comes out as "Unit 1,2 Park Rd".
    Exec(QStringLiteral("insert into tblMember (ID, LogicalID, NameFirst, NameLast, MemberTypeID, HomeAddress, HomePhone, "
                        "WorkPhone) values (31, 12, 'Jo', 'Bloggs', 21, 'Unit 1<C!R>2 Park Rd', '555 1', '555 2')"));
    auto members = Drain("Member", Fn<TIDs>("MemberBatchRequestIDs")("12"), TIOMember::Size);
    ASSERT_EQ(members.size(), 1u);
    TIOView m(members[0].data(), TIOMember::Size);
    EXPECT_EQ(m.Int(TIOMember::LogicalID), 12);
    // The member row points to its type by row key 21, and the record hands out that type's
    // LogicalID, 3. Without the type row inserted first there would be nothing to translate to.
    EXPECT_EQ(m.Int(TIOMember::MemberTypeID), 3) << "the member type's logical ID";
    EXPECT_EQ(m.Int(TIOMember::Zero), 0);
    EXPECT_EQ(m.Text(TIOMember::HomeAddress), QStringLiteral("Unit 1,2 Park Rd"));
    EXPECT_EQ(m.Text(TIOMember::WorkPhone), QStringLiteral("555 2"));
    // No TillName is inserted: the text is made up of NameLast, a space and NameFirst.
    EXPECT_EQ(m.Text(TIOMember::TillName), QStringLiteral("Bloggs Jo"));

    // The tag refers to other rows by row key: member 31 from the insert above, and event 701 and
    // clerk 301 from the fixture's data. The record turns these into logical IDs 12, 1 and 5,
    // whereas TagTypeID 4 comes out as it was stored.
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, ClerkID, MemberID, "
                        "Balance, CreditLimit) values (41, 77, 'Ann', 4, 1, 701, 301, 31, 12.5, 100)"));
    auto tags = Drain("Tag", Fn<TIDs>("TagBatchRequestIDs")("77"), TIOTag::Size);
    ASSERT_EQ(tags.size(), 1u);
    TIOView t(tags[0].data(), TIOTag::Size);
    EXPECT_EQ(t.Int(TIOTag::TagTypeID), 4);
    EXPECT_EQ(t.Int(TIOTag::EventID), 1) << "the event's logical ID";
    EXPECT_EQ(t.Int(TIOTag::ClerkID), 5) << "the clerk's logical ID";
    EXPECT_EQ(t.Int(TIOTag::MemberID), 12);
    // The same ClerkID column feeds two fields: ClerkID as the logical ID 5 and HistoryClerkID as
    // the row key 301. Code that reads the record must not take one for the other.
    EXPECT_EQ(t.Int(TIOTag::HistoryClerkID), 301) << "the tag's own clerk by row key";
    EXPECT_DOUBLE_EQ(t.Double(TIOTag::Balance), 12.5);
    EXPECT_DOUBLE_EQ(t.Double(TIOTag::CreditLimit), 100);
    // The four bytes 284 to 287 bring the next field to 288, a multiple of 8, as a double's
    // alignment asks. The library has to skip them and not clear them.
    for (int gap = 284; gap < 288; ++gap)
        EXPECT_EQ(tags[0][size_t(gap)], 0xAB) << "the gap before the doubles at " << gap;

    // This test inserts no event, so the one record is the fixture's own. Event times travel as
    // doubles, compared here with the fixture's Day values.
    auto events = Drain("Event", Fn<TAll>("EventBatchRequestAll")(), TIOEventStub::Size);
    ASSERT_EQ(events.size(), 1u);
    TIOView e(events[0].data(), TIOEventStub::Size);
    EXPECT_EQ(e.Text(TIOEventStub::Description), QStringLiteral("Match Day"));
    EXPECT_EQ(e.Int(TIOEventStub::Progress), 1);
    EXPECT_DOUBLE_EQ(e.Double(TIOEventStub::TimeStart), Day(0));
    EXPECT_DOUBLE_EQ(e.Double(TIOEventStub::TimeEnd), Day(1));
}

// The price-level store reads every level (from the program's levels as
// they were when the library started); the list is still honoured.
TEST_P(StoreBatches, PriceLevelsHonourTheirList) {
    Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (1, 'Standard'), (2, 'Happy hour'), "
                        "(3, 'Members')"));
    // The levels are taken in when the library starts, so rows inserted while it runs are not seen
    // yet. Stopping and starting it again is what makes the three new levels appear.
    q().Finalize();
    ASSERT_TRUE(q().Initialize()) << Message().toStdString();
    EXPECT_EQ(Keys("PriceLevel", Fn<TAll>("PriceLevelBatchRequestAll")(), TIOPriceLevelStub::Size).size(), 3u);
    // The list is given as "3,2" but level 2 comes out first. The list chooses which levels are
    // handed out, and their order is the store's own.
    auto listed = Drain("PriceLevel", Fn<TIDs>("PriceLevelBatchRequestIDs")("3,2"), TIOPriceLevelStub::Size);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(TIOView(listed[0].data(), TIOPriceLevelStub::Size).Text(TIOPriceLevelStub::Description),
              QStringLiteral("Happy hour"));
    EXPECT_EQ(TIOView(listed[1].data(), TIOPriceLevelStub::Size).Int(TIOPriceLevelStub::ID), 3);
}

// The two columns differ where the error text names the request without "Batch":
// PriceLevelBatchRequestIDs reports itself as PriceLevelRequestIDs. These texts are expected
// letter for letter, so the second name must not be tidied to match the first.
TEST_P(StoreBatches, AListThatIsNotDigitsAndCommasRunsNothing) {
    struct {
        const char* request;
        const char* message;
    } const cases[] = {{"TagBatchRequestIDs", "TagBatchRequestIDs"},
                       {"DepartmentBatchRequestIDs", "DepartmentBatchRequestIDs"},
                       {"PriceLevelBatchRequestIDs", "PriceLevelRequestIDs"},
                       {"SeatAssignmentBatchRequestIDs", "SeatAssignmentRequestIDs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // The text starts with a digit but goes on with spaces, letters and an equals sign. The
        // whole list is refused with 0 and error 1010, not cut down to the leading 1.
        EXPECT_EQ(Fn<TIDs>(c.request)("1 or 1=1"), 0);
        EXPECT_EQ(Id(), 1010);
        EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Error occurred in ") + QLatin1String(c.message));
    }
    // Batch numbers start at 1, so getting 1 here shows that the four refused requests used up no
    // number.
    EXPECT_EQ(Fn<TAll>("TagBatchRequestAll")(), 1) << "no batch was taken";
}

TEST_P(StoreBatches, AnEventsLocationBatchHoldsItsStandsOnly) {
    auto request = q().fn<int32_t (*)(int32_t)>("LocationBatchRequestByEvent");
    // The argument 1 is the event's logical ID; its row key is 701. The keys that come back are
    // logical IDs of locations.
    const auto stands = Keys("Location", request(1), TIOLocation::Size);
    EXPECT_EQ(stands, (std::vector<int32_t>{1})) << "the bar is the event's one stand";
    Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID, TimeStart, TimeEnd) values "
                        "(702, 2, 'Empty', 0, '2026-03-05 00:00:00', '2026-03-06 00:00:00')"));
    // An event without stands is not an error: the request answers a real batch number and the
    // first get on it ends the reading. For the unknown event 99 the test asks just that no
    // location comes out, whatever number the request gave.
    const int32_t none = request(2);
    EXPECT_GE(none, 1);
    EXPECT_TRUE(Keys("Location", none, TIOLocation::Size).empty()) << "an event without stands: an empty batch";
    EXPECT_TRUE(Keys("Location", request(99), TIOLocation::Size).empty()) << "no such event";
}

// The stock lines of the rebuilds the library traced ("stock:amount" by
// stock ID), one map per rebuild of the event.
std::vector<std::map<int, double>> Rebuilds(const QStringList& lines, int eventID) {
    // The space after the event number is part of the match, so lines for event 7010 are not
    // counted for event 701. What follows StockLines= is the list itself, which is why the code
    // below cuts at the length of this text.
    const QString head = QStringLiteral("TDataAccessModuleInterface|ReconcileStockRecords : EventID=%1 StockLines=").arg(eventID);
    std::vector<std::map<int, double>> out;
    for (const QString& l : lines) {
        if (!l.startsWith(head))
            continue;
        std::map<int, double> stock;
        // An entry such as "401:0.25" is cut at the colon into key 401 and amount 0.25. Empty
        // parts are skipped, so a line with no entries still adds an empty map and counts as a
        // rebuild.
        for (const QString& entry : l.mid(head.size()).split(QLatin1Char(','), Qt::SkipEmptyParts))
            stock[entry.section(QLatin1Char(':'), 0, 0).toInt()] = entry.section(QLatin1Char(':'), 1).toDouble();
        out.push_back(stock);
    }
    return out;
}

// Reading an event with its stands rebuilds its forecast from its event
// type: the type's per-person rows, and a row of 0 for every other supplied
// item (the combo is a recipe and the service no stock). The sale road's
// look-up of the same event rebuilds nothing.
TEST_P(StoreBatches, AnEventsLocationBatchRebuildsItsForecastFromItsType) {
    // The type and its per-person rows go in before the event is pointed at them. The statements
    // are run one at a time, in this order.
    for (const char* sql : {"insert into tblEventType (ID, Code, Description, HistoricalEventGroupID, IsDefault) values "
                            "(1, 'HM', 'Home match', 0, 'Y')",
                            "insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values "
                            "(1, 1, 401, 0.25), (2, 1, 402, 0.5)",
                            "update tblEvent set EventTypeID = 1 where ID = 701"})
        Exec(QString::fromLatin1(sql));
    TraceViewer trace;
    // The viewer has to exist before the request so that it catches the trace. The lines up to the
    // mark "m0" are thrown away, and each later mark then gives just what was traced since the one
    // before.
    trace.Until(QStringLiteral("m0"));
    auto request = q().fn<int32_t (*)(int32_t)>("LocationBatchRequestByEvent");
    const int32_t batch = request(1);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Keys("Location", batch, TIOLocation::Size), (std::vector<int32_t>{1}));
    const auto rebuilt = Rebuilds(trace.Until(QStringLiteral("m1")), 701);
    ASSERT_EQ(rebuilt.size(), 1u) << "one rebuild for the one read";
    // Comparing the whole map checks the zeros as well as the amounts. Items 401 and 402 take
    // their type rows' 0.25 and 0.5, and 404, 405 and 407 must be listed with 0, not left out.
    EXPECT_EQ(rebuilt[0], (std::map<int, double>{{401, 0.25}, {402, 0.5}, {404, 0}, {405, 0}, {407, 0}}));

    // A type row removed since: the next read lists the item at 0, as every
    // other supplied item without a row.
    Exec(QStringLiteral("delete from tblEventTypeStock where ID = 2"));
    // The batch number is ignored because it is the rebuild traced by the read that matters here.
    request(1);
    const auto again = Rebuilds(trace.Until(QStringLiteral("m2")), 701);
    ASSERT_EQ(again.size(), 1u);
    // at() throws when the key is missing. With [] the map would quietly add 402 with 0, and an
    // item dropped from the list would pass as one listed at 0.
    EXPECT_EQ(again[0].at(402), 0);
    EXPECT_EQ(again[0].at(401), 0.25);

    // The sale is made at LocationID 1, the event's own stand, so the library has reason to look
    // the event up while it stores the sale.
    const QString sale = QStringLiteral(
        "<DATAPACKET><PARAMETERS></PARAMETERS><SALEDATA><SALE SaleID=\"51\" TillID=\"1\" LocationID=\"1\" "
        "SaleDate=\"46082.5\" ClerkID=\"5\"><SALEITEMDATA><SALEITEM StockID=\"100\" Price=\"700\" Quantity=\"2\"/>"
        "</SALEITEMDATA><SALETRANSACTIONDATA><SALETRANSACTION MediaID=\"1\" Amount=\"700\"/></SALETRANSACTIONDATA>"
        "</SALE></SALEDATA></DATAPACKET>");
    EXPECT_EQ(q().XMLSaleAdd(sale.toLatin1().constData()), 0) << Message().toStdString();
    // Finding the stored row shows that the sale really went through. Without it, the lack of
    // rebuilds below could just mean that the sale had been turned away.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 51")), 1);
    EXPECT_TRUE(Rebuilds(trace.Until(QStringLiteral("m3")), 701).empty()) << "a sale at the event's stand rebuilds no forecast";
}

// Initialize after Finalize starts the forecasting afresh: one rebuild per
// read, however often the host started the library.
TEST_P(StoreBatches, TheForecastingIsInstalledOnceForEachStart) {
    auto request = q().fn<int32_t (*)(int32_t)>("LocationBatchRequestByEvent");
    // Three rounds are needed to see a build-up: if each start added another forecasting hook
    // without removing the old one, the counts would rise from 1 to 2 and 3.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        // The fixture hands over a started library, so it must be stopped first. Initialize
        // answers false while the library is running, as the check two lines further on shows.
        q().Finalize();
        ASSERT_TRUE(q().Initialize()) << Message().toStdString();
        EXPECT_FALSE(q().Initialize()) << "a second Initialize installs nothing";
        // The viewer is made anew in each round, after the restart, so one round's lines are not
        // counted in the next.
        TraceViewer trace;
        trace.Until(QStringLiteral("m0"));
        request(1);
        EXPECT_EQ(Rebuilds(trace.Until(QStringLiteral("m1")), 701).size(), 1u);
    }
    // The function pointer fetched earlier is still callable after Finalize. The call then answers
    // 0 with error 1001, and the final Initialize leaves the library running, as the test found
    // it.
    q().Finalize();
    EXPECT_EQ(request(1), 0) << "a finalised library reads no event";
    EXPECT_EQ(Id(), 1001);
    ASSERT_TRUE(q().Initialize()) << Message().toStdString();
}

TEST_P(StoreBatches, ASeatAssignmentHandsOutItsRangesAfterItsGet) {
    // The section's length and description come from the assignment row, while its start and end
    // come from the range row below. One call to BatchGetSection puts the two together.
    Exec(QStringLiteral("insert into tblSeatAssignment (ID, Description, SeatEnabled, RowEnabled, SectionEnabled, "
                        "SectionLength, SectionDescription) values (61, 'Stand A', 'Y', 'N', 'Y', 3, 'Block')"));
    Exec(QStringLiteral("insert into tblSeatAssignmentRange (ID, SeatAssignmentID, RangeType, RangeStartQty, "
                        "RangeEndQty) values (1, 61, 'C', 'A', 'F'), (2, 61, 'S', '1', '20')"));
    // Location row 102 is the one that the lookup further down names by its logical ID, 2. A
    // location number without an assignment answers 0.
    Exec(QStringLiteral("update tblLocation set SeatAssignmentID = 61 where ID = 102"));
    auto section = q().fn<uint8_t (*)(int32_t, char*, char*, char*, int32_t*)>("SeatAssignmentBatchGetSection");
    const int32_t batch = Fn<TIDs>("SeatAssignmentBatchRequestIDs")("61");
    // The buffers and the length start with values the library would not hand out, so a refused
    // call can be seen to leave the length at -1.
    char start[256] = "x", end[256] = "x", description[256] = "x";
    int32_t length = -1;
    EXPECT_EQ(section(batch, start, end, description, &length), 0) << "no assignment handed out yet";
    EXPECT_EQ(length, -1);
    std::vector<uint8_t> r(TIOSeatAssignment::Size, 0xAB);
    // This get is what makes assignment 61 the batch's current one. The section call works on that
    // current assignment, which is why it answered 0 a moment ago and answers 1 after this.
    ASSERT_EQ(Fn<TGet>("SeatAssignmentBatchGet")(batch, r.data()), 1);
    TIOView v(r.data(), TIOSeatAssignment::Size);
    EXPECT_EQ(v.Int(TIOSeatAssignment::ID), 61);
    EXPECT_EQ(v.Text(TIOSeatAssignment::Description), QStringLiteral("Stand A"));
    // The three flags lie side by side in the order seat, row, section. The inserted Y, N, Y gives
    // 1, 0, 1, and the byte at 263 after them stays as it was.
    EXPECT_EQ(r[260], 1);
    EXPECT_EQ(r[261], 0);
    EXPECT_EQ(r[262], 1);
    EXPECT_EQ(r[263], 0xAB) << "the padding";
    ASSERT_EQ(section(batch, start, end, description, &length), 1);
    EXPECT_STREQ(start, "A");
    EXPECT_STREQ(end, "F");
    EXPECT_STREQ(description, "Block");
    EXPECT_EQ(length, 3);
    // Two range rows were inserted, but the section call hands out just the one of type C, A to F.
    // The S row, 1 to 20, is not taken for a second section, so the next call ends the reading.
    EXPECT_EQ(section(batch, start, end, description, &length), 0) << "one section range";
    EXPECT_EQ(q().fn<int32_t (*)(int32_t)>("SeatAssignmentIDByLocationID")(2), 61);
    EXPECT_EQ(q().fn<int32_t (*)(int32_t)>("SeatAssignmentIDByLocationID")(42), 0);
}

TEST_P(StoreBatches, TillPortsAndKeypadMenusComeByTheirOwnRequests) {
    // The four ports cover four situations: two on till row 201, one on till row 203, and one
    // whose TillID 299 matches no till. The port numbers 2, 5, 1 and 3 are all different, so the
    // map further down can use them as keys.
    Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID, PortType2ID, BaudRate, "
                        "CTS, ErrorDetection) values (1, 201, 1, 2, 9, 4, 9600, 'Y', 'Y'), "
                        "(2, 201, 2, 5, 9, 0, 1200, 'N', 'N'), (3, 203, 1, 1, 30, 0, 9600, 'N', 'N'), "
                        "(4, 299, 1, 3, 1, 0, 9600, 'N', 'N')"));
    // The request takes the till's logical ID, 1, although the port rows hold the row key 201. The
    // record gives the logical ID back.
    auto all = q().fn<int32_t (*)(int32_t)>("TillPortBatchRequestAll");
    auto ports = Drain("TillPort", all(1), TIOTillPort::Size);
    ASSERT_EQ(ports.size(), 2u) << "till 1's ports";
    TIOView p(ports[0].data(), TIOTillPort::Size);
    EXPECT_EQ(p.Int(TIOTillPort::ListPosition), 1);
    EXPECT_EQ(p.Int(TIOTillPort::TillID), 1) << "the till's logical ID";
    EXPECT_EQ(p.Int(TIOTillPort::PortNumber), 2);
    EXPECT_EQ(p.Int(TIOTillPort::PortTypeID), 9);
    EXPECT_EQ(p.Int(TIOTillPort::BaudRate), 9600);
    EXPECT_EQ(p.Byte(TIOTillPort::CTS), 1);
    EXPECT_EQ(p.Int(TIOTillPort::PortType2ID), 4);
    EXPECT_EQ(p.Byte(TIOTillPort::ErrorDetection), 1);
    for (int reserved = 4; reserved < 8; ++reserved)
        EXPECT_EQ(ports[0][size_t(reserved)], 0xAB);

    // The printer ports of every till, as stubs: a port whose till is gone
    // names till 0 and no description.
    const int32_t printers = q().fn<int32_t (*)(void)>("TillPortBatchRequestPrinters")();
    auto stub = q().fn<int32_t (*)(int32_t, void*)>("TillPortBatchGetStub");
    // Keying by port number makes the comparison independent of the order in which the stubs
    // arrive. Till number and description are joined into one text, so that a port paired with the
    // wrong till shows up.
    std::map<int32_t, QString> tills;
    for (;;) {
        std::vector<uint8_t> r(TIOTillPortStub::Size, 0xAB);
        if (!stub(printers, r.data()))
            break;
        TIOView v(r.data(), TIOTillPortStub::Size);
        tills[v.Int(TIOTillPortStub::PortNumber)] = QString::number(v.Int(TIOTillPortStub::TillID)) +
                                                     QLatin1Char(':') + v.Text(TIOTillPortStub::TillDescription);
    }
    // Ports 2 and 5 share PortTypeID 9 and differ in their second type. Port 2 has 4 there and is
    // listed, port 5 has 0 and is not, so a port can count as a printer by its second type alone.
    // Port 3 is kept although its till is missing.
    EXPECT_EQ(tills, (std::map<int32_t, QString>{{1, QStringLiteral("3:Kiosk Till")},
                                                 {2, QStringLiteral("1:Till One")},
                                                 {3, QStringLiteral("0:")}}))
        << "port 5 is no printer port";

    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (151, 4, 'Kiosk pad', 2)"));
    // Rows 1 and 2 form a small tree on keypad 151, with Lager under node 1. Row 3 belongs to
    // keypad 152 and also has NodeIndex 1, so a request that forgot to filter by keypad would
    // return it too.
    Exec(QStringLiteral("insert into tblKeypadMenu (ID, KeypadID, NodeIndex, RootNodeIndex, NodeType, ItemLogicalID, "
                        "Description, SortType, LinkType, MultiValues) values "
                        "(1, 151, 1, 0, 'M', 0, 'Drinks', '1', 'N', ''), (2, 151, 2, 1, 'P', 100, 'Lager', '0', 'N', '1,2'), "
                        "(3, 152, 1, 0, 'M', 0, 'Other pad', '0', 'N', '')"));
    auto menus = Drain("KeypadMenu", q().fn<int32_t (*)(int32_t)>("KeypadMenuBatchRequestAll")(4), TIOKeypadMenu::Size);
    ASSERT_EQ(menus.size(), 2u) << "keypad 4's nodes";
    // The arguments are the keypad's logical ID, 4, and the parent's node index, 1. Node 2 is the
    // match because its RootNodeIndex is 1; the parent itself is not part of the answer.
    auto children = Drain("KeypadMenu", q().fn<int32_t (*)(int32_t, int32_t)>("KeypadMenuBatchRequestChildren")(4, 1),
                          TIOKeypadMenu::Size);
    ASSERT_EQ(children.size(), 1u);
    TIOView m(children[0].data(), TIOKeypadMenu::Size);
    // The request is made by logical ID, but this field holds the keypad's row key, 151, unlike
    // TillID in the port record above.
    EXPECT_EQ(m.Int(TIOKeypadMenu::KeypadID), 151);
    EXPECT_EQ(m.Int(TIOKeypadMenu::NodeIndex), 2);
    EXPECT_EQ(m.Text(TIOKeypadMenu::NodeType), QStringLiteral("P"));
    EXPECT_EQ(children[0][13], 0) << "a char1 ends in a zero";
    EXPECT_EQ(m.Int(TIOKeypadMenu::ItemLogicalID), 100);
    EXPECT_EQ(m.Text(TIOKeypadMenu::Description), QStringLiteral("Lager"));
    EXPECT_EQ(m.Text(TIOKeypadMenu::MultiValues), QStringLiteral("1,2"));
    EXPECT_EQ(children[0][14], 0xAB) << "the gap after the node type";
}

// Keypad keys come by their keypad's logical number, all of them or the
// listed key numbers, each field at its offset and the gaps left as the
// caller had them; an unknown keypad gives an open batch without keys; a
// refused list runs nothing.
TEST_P(StoreBatches, KeypadKeysComeByTheirKeypadAndTheirList) {
    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (150, 1, 'Bar pad', 1), "
                        "(151, 4, 'Kiosk pad', 2)"));
    // Key number 7 is used on both keypads, by rows 61 and 63. A key's number means something just
    // within its keypad, so the requests must filter by both.
    Exec(QStringLiteral("insert into tblKeypadKey (ID, LogicalID, KeypadID, Description, TillDescription, KeyTypeID, "
                        "DiscountAmount, Spare, Data, HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, "
                        "KeypadGraphicID, KeySize) values "
                        "(61, 7, 151, 'Lager pint', 'LAGER', 30, 1.25, 3, 100, 'Y', '12', 10, 'Y', 2, 2, 0, 1), "
                        "(62, 8, 151, 'Cider', 'CIDER', 30, 0, 0, 101, 'N', '', 8, 'N', 0, 0, 0, 2), "
                        "(63, 7, 150, 'Bar lager', 'BAR', 30, 0, 0, 102, 'N', '', 8, 'N', 0, 0, 0, 1)"));
    auto all = q().fn<int32_t (*)(int32_t)>("KeypadKeyBatchRequestAll");
    auto listed = q().fn<int32_t (*)(int32_t, const char*)>("KeypadKeyBatchRequestIDs");

    const auto keys = Drain("KeypadKey", all(4), TIOKey::Size);
    ASSERT_EQ(keys.size(), 2u) << "keypad 4's keys";
    // The view takes a pointer to writable bytes, while these records are const, hence the cast.
    // It holds as long as the view is used for reading; none of its setters may be called here.
    TIOView k(const_cast<uint8_t*>(keys[0].data()), TIOKey::Size);
    EXPECT_EQ(k.Int(TIOKey::LogicalID), 7);
    EXPECT_EQ(keys[0][4], 0xAB) << "the reserved byte";
    EXPECT_EQ(k.Text(TIOKey::Description), QStringLiteral("Lager pint"));
    EXPECT_EQ(k.Text(TIOKey::TillDescription), QStringLiteral("LAGER"));
    EXPECT_EQ(k.Int(TIOKey::KeyTypeID), 30);
    EXPECT_DOUBLE_EQ(k.Double(TIOKey::DiscountAmount), 1.25);
    EXPECT_EQ(k.Int(TIOKey::Spare), 3);
    EXPECT_EQ(k.Int(TIOKey::Data), 100);
    EXPECT_EQ(k.Byte(TIOKey::HasPassword), 1);
    EXPECT_EQ(k.Text(TIOKey::PasswordText), QStringLiteral("12"));
    EXPECT_EQ(k.Int(TIOKey::FontSize), 10);
    EXPECT_EQ(k.Byte(TIOKey::FontBold), 1);
    EXPECT_EQ(k.Int(TIOKey::FontColour), 2) << "blue";
    EXPECT_EQ(k.Int(TIOKey::Security), 2);
    EXPECT_EQ(k.Int(TIOKey::ID), 61);
    EXPECT_EQ(k.Int(TIOKey::KeySize), 1);
    EXPECT_EQ(TIOView(const_cast<uint8_t*>(keys[1].data()), TIOKey::Size).Int(TIOKey::LogicalID), 8);

    const auto one = Drain("KeypadKey", listed(4, "8"), TIOKey::Size);
    ASSERT_EQ(one.size(), 1u);
    // Three numbers are in play: the request names keypad 4 and key 8 by their logical numbers,
    // and the record's ID field gives the row key, 62.
    EXPECT_EQ(TIOView(const_cast<uint8_t*>(one[0].data()), TIOKey::Size).Int(TIOKey::ID), 62);
    const auto bar = Drain("KeypadKey", all(1), TIOKey::Size);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(TIOView(const_cast<uint8_t*>(bar[0].data()), TIOKey::Size).Int(TIOKey::ID), 63);

    const int32_t none = all(99);
    EXPECT_NE(none, 0) << "an open batch";
    EXPECT_TRUE(Drain("KeypadKey", none, TIOKey::Size).empty());
    // One entry that is not a number spoils the whole list: key 8 is not handed out, and the
    // answer is 0. That is how a caller tells a refusal from the unknown keypad above, whose batch
    // number is not 0.
    EXPECT_EQ(listed(4, "8,x"), 0);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Error occurred in KeypadKeyBatchRequestIDs"));
}

// Stock: the IDs request lists PLUs, the DatabaseIDs request row keys;
// deleted and open items never come out; the saleable and supplied
// requests; a refused list.
TEST_P(StoreBatches, StockBatchesListPLUsOrRowKeysAndLeaveOutDeletedAndOpenItems) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (901, 12, 'Beer')"));
    Exec(QStringLiteral("update tblStock set Saleable = 'Y', Base = 'Y', StringPLU = 'N', Barcode = '5012;5013;', "
                        "CategoryID = 901, PriceLevel01 = 2.5, PriceLevel02 = 3 where ID = 401"));
    // Row 404 is made saleable here and then loses its PLU. It is the case that separates saleable
    // from saleable with a PLU in the checks below.
    Exec(QStringLiteral("update tblStock set Saleable = 'Y' where ID in (402, 404)"));
    Exec(QStringLiteral("update tblStock set PLU = 0 where ID = 404"));
    // Both rows are saleable and have a PLU, so just one thing keeps each out: 408 is marked
    // deleted, and 409 is of stock type G.
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, Saleable, IsDeleted) "
                        "values (408, 700, 'Gone', 'Gone', 'S', 'Y', 'Y'), (409, 800, 'Open item', 'Open', 'G', 'Y', 'N')"));
    // The PLUs are sorted before they are compared, so these checks say nothing about the order of
    // the stock batches.
    const auto plus = [&](int32_t batch) {
        std::vector<int32_t> out;
        for (auto& r : Drain("Stock", batch, TIOStockExtStub::Size))
            out.push_back(TIOView(r.data(), TIOStockExtStub::Size).Int(TIOStockExtStub::PLU));
        std::sort(out.begin(), out.end());
        return out;
    };

    auto two = Drain("Stock", Fn<TIDs>("StockBatchRequestIDs")("100,200"), TIOStockExtStub::Size);
    ASSERT_EQ(two.size(), 2u) << Message().toStdString();
    // The item is looked up by its PLU, since the batch's order is not settled by this test. The
    // check after it must stop the test, because a missing item would leave an iterator that can't
    // be read.
    const auto lager = std::find_if(two.begin(), two.end(), [](auto& r) { return TIOView(r.data(), TIOStockExtStub::Size).Int(TIOStockExtStub::PLU) == 100; });
    ASSERT_NE(lager, two.end());
    TIOView v(lager->data(), TIOStockExtStub::Size);
    EXPECT_EQ(v.Text(TIOStockExtStub::ShortDescription), QStringLiteral("Lager"));
    EXPECT_EQ(v.Text(TIOStockExtStub::Description), QStringLiteral("Lager"));
    EXPECT_EQ(v.Byte(TIOStockExtStub::StringPLU), 0);
    EXPECT_EQ(v.Byte(TIOStockExtStub::Base), 1);
    // The ten price levels are written with two decimals and joined by commas. 2.5 becomes 2.50, 3
    // becomes 3.00, and the eight levels without a price still appear as 0.00, so a level's place
    // in the text gives its number.
    EXPECT_EQ(v.Text(TIOStockExtStub::Prices), QStringLiteral("2.50,3.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
    EXPECT_EQ(v.Text(TIOStockExtStub::Barcodes), QStringLiteral("5012;5013;"));
    EXPECT_EQ(v.Int(TIOStockExtStub::CategoryID), 12) << "the category's logical ID";
    EXPECT_EQ(v.Int(TIOStockExtStub::ID), 401);
    // Ten prices of four characters and nine commas make 49, and the price text starts at 518.
    // This is therefore the first byte after the text.
    EXPECT_EQ((*lager)[518 + 49], 0) << "the price text is zero-filled";
    // The numbers are row keys here: 402 answers with PLU 200. Naming a deleted item outright, as
    // 408 does, doesn't bring it back.
    EXPECT_EQ(plus(Fn<TIDs>("StockBatchRequestDatabaseIDs")("402,408")), (std::vector<int32_t>{200}))
        << "row keys; a deleted item is not handed out";

    EXPECT_EQ(plus(Fn<TAll>("StockBatchRequestAll")()), (std::vector<int32_t>{0, 100, 200, 300, 302, 500, 600}))
        << "neither the deleted nor the open item";
    // Row 404 is saleable too, but its PLU is 0, so this request leaves it out. The request for
    // all items above and the one for supplied items below both still hand it out, as the 0 in
    // their results.
    EXPECT_EQ(plus(Fn<TAll>("StockBatchRequestBySaleable")()), (std::vector<int32_t>{100, 200}))
        << "saleable and with a PLU";
    EXPECT_EQ(plus(Fn<TAll>("StockBatchRequestBySupplied")()), (std::vector<int32_t>{0, 100, 200, 302, 600}));

    EXPECT_EQ(Fn<TIDs>("StockBatchRequestIDs")("100,x"), 0);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Error occurred in StockBatchRequestIDs"));
    // A reload mark counts for one request; the batches still load.
    q().fn<void (*)(void)>("StockBatchRequestReload")();
    EXPECT_EQ(plus(Fn<TIDs>("StockBatchRequestIDs")("600")), (std::vector<int32_t>{600}));
}

// Categories: the group's and the linked rows' numbers, the modifier list,
// no till constants. Groups in ascending logical ID. Families by row key.
TEST_P(StoreBatches, CategoriesGroupsAndFamiliesComeByTheirOwnKeys) {
    Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description, IsDeleted) values (21, 7, 'Drinks', 'N'), "
                        "(22, 3, 'Food', 'N'), (23, 5, 'Old', 'Y')"));
    // The links hold row keys and a letter that says which table they point into: S with 402 is a
    // stock item, C with 904 a category. Category 903 carries logical ID 254, which the request
    // for all categories must leave out.
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description, GroupID, Link1Type, Link1ID, Link2Type, "
                        "Link2ID, Fractional, AutoAdd, Instruction, NonSale, IsDeleted) values "
                        "(901, 12, 'Beer', 21, 'S', 402, 'C', 904, 'Y', 'N', 'N', 'Y', 'N'), "
                        "(902, 13, 'Mixers', 21, 'C', 904, '', 0, 'N', 'Y', 'Y', 'N', 'N'), "
                        "(903, 254, 'Constant', 0, '', 0, '', 0, 'N', 'Y', 'N', 'N', 'N'), "
                        "(904, 14, 'Spirits', 22, '', 0, '', 0, 'N', 'Y', 'N', 'N', 'N')"));
    // The modifiers are inserted out of order. For Beer they are sorted by Position into Small,
    // Large, Extra, and the default one gets an underscore in front, which gives
    // "Small,_Large,Extra". Ice belongs to category 902 and must not appear.
    Exec(QStringLiteral("insert into tblCategoryModifier (ID, CategoryID, Description, Position, DefaultMod) values "
                        "(1, 901, 'Extra', 3, 'N'), (2, 901, 'Small', 1, 'N'), (3, 901, 'Large', 2, 'Y'), "
                        "(4, 902, 'Ice', 1, 'N')"));

    std::vector<int32_t> numbers;
    for (auto& r : Drain("Category", Fn<TAll>("CategoryBatchRequestAll")(), TIOCategoryExtStub::Size))
        numbers.push_back(TIOView(r.data(), TIOCategoryExtStub::Size).Int(TIOCategoryExtStub::LogicalID));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int32_t>{12, 13, 14})) << "no till constant";

    auto beer = Drain("Category", Fn<TIDs>("CategoryBatchRequestIDs")("12"), TIOCategoryExtStub::Size);
    ASSERT_EQ(beer.size(), 1u);
    TIOView c(beer[0].data(), TIOCategoryExtStub::Size);
    EXPECT_EQ(c.Text(TIOCategoryExtStub::Description), QStringLiteral("Beer"));
    EXPECT_EQ(c.Int(TIOCategoryExtStub::GroupID), 7) << "the group's logical ID";
    // One field holds two sorts of number, and Link1IsProduct says which. For Beer it is 200, the
    // PLU of stock row 402, with the flag at 1; for Mixers it is 14, a category's logical ID, with
    // the flag at 0.
    EXPECT_EQ(c.Int(TIOCategoryExtStub::Link1Target), 200) << "a product link names the item's PLU";
    EXPECT_EQ(c.Byte(TIOCategoryExtStub::Link1IsProduct), 1);
    for (int gap = 269; gap < 272; ++gap)
        EXPECT_EQ(beer[0][size_t(gap)], 0xAB) << "the gap at " << gap;
    EXPECT_EQ(c.Int(TIOCategoryExtStub::Link2CategoryID), 14);
    EXPECT_EQ(c.Byte(TIOCategoryExtStub::Fractional), 1);
    EXPECT_EQ(c.Byte(TIOCategoryExtStub::AutoAdd), 0);
    EXPECT_EQ(c.Int(TIOCategoryExtStub::Zero), 0);
    EXPECT_EQ(c.Byte(TIOCategoryExtStub::NonSale), 1);
    EXPECT_EQ(c.Text(TIOCategoryExtStub::Modifiers), QStringLiteral("Small,_Large,Extra"));
    auto mixers = Drain("Category", Fn<TIDs>("CategoryBatchRequestIDs")("13"), TIOCategoryExtStub::Size);
    ASSERT_EQ(mixers.size(), 1u);
    TIOView m(mixers[0].data(), TIOCategoryExtStub::Size);
    EXPECT_EQ(m.Int(TIOCategoryExtStub::Link1Target), 14) << "a category link names the category's logical ID";
    EXPECT_EQ(m.Byte(TIOCategoryExtStub::Link1IsProduct), 0);
    EXPECT_EQ(m.Int(TIOCategoryExtStub::Link2CategoryID), 0);
    EXPECT_EQ(m.Byte(TIOCategoryExtStub::Instruction), 1);

    EXPECT_EQ(Keys("Group", Fn<TAll>("GroupBatchRequestAll")(), TIOGroupStub::Size), (std::vector<int32_t>{3, 7}))
        << "ascending logical IDs, no deleted group";
    // The list says 7,3,5 and the answer is 3,7. The order is the store's, and group 5 is left out
    // without an error because it is deleted.
    EXPECT_EQ(Keys("Group", Fn<TIDs>("GroupBatchRequestIDs")("7,3,5"), TIOGroupStub::Size), (std::vector<int32_t>{3, 7}));

    Exec(QStringLiteral("insert into tblStockFamily (ID, Description) values (31, 'Bar'), (32, 'Kiosk')"));
    auto kiosk = Drain("StockFamily", Fn<TIDs>("StockFamilyBatchRequestIDs")("32"), TIOStockFamilyStub::Size);
    ASSERT_EQ(kiosk.size(), 1u);
    EXPECT_EQ(TIOView(kiosk[0].data(), TIOStockFamilyStub::Size).Int(TIOStockFamilyStub::ID), 32);
    EXPECT_EQ(TIOView(kiosk[0].data(), TIOStockFamilyStub::Size).Text(TIOStockFamilyStub::Description), QStringLiteral("Kiosk"));
    auto families = Keys("StockFamily", Fn<TAll>("StockFamilyBatchRequestAll")(), TIOStockFamilyStub::Size);
    std::sort(families.begin(), families.end());
    EXPECT_EQ(families, (std::vector<int32_t>{31, 32}));
}

// Report-list edits: an add of the same list number twice keeps one row
// with the second values; entries by row key; a delete takes the entries.
TEST_P(StoreBatches, ReportListsAddedTwiceKeepOneRowAndDeleteWithTheirEntries) {
    // These exports take the whole record by value, not a pointer to it. The record type's size
    // must therefore match what the library expects, or the call itself goes wrong.
    auto addList = Fn<int32_t (*)(TIOReportListRecord)>("AddReportList");
    auto deleteList = Fn<int32_t (*)(TIOReportListRecord)>("DeleteReportList");
    auto addEntry = Fn<int32_t (*)(TIOReportListReportRecord)>("AddReportListReport");
    auto deleteEntry = Fn<int32_t (*)(int32_t)>("DeleteReportListReport");

    TIOReportListRecord list{};
    // The view writes straight into the record's bytes, so one record serves several calls: after
    // a setter, the next call passes the changed contents. The record starts as zeros, so fields
    // left unset go over as 0 or empty text.
    TIOView l(list.bytes, TIOReportList::Size);
    l.SetInt(TIOReportList::ID, 9);
    l.SetText(TIOReportList::Description, QStringLiteral("Daily"));
    // The record carries the list number 9, while the answer is the key the list's entries use as
    // their ReportListID. That is why first, and not 9, is put into the entry further down.
    const int32_t first = addList(list);
    ASSERT_GT(first, 0) << Message().toStdString();
    l.SetText(TIOReportList::Description, QStringLiteral("Nightly"));
    EXPECT_EQ(addList(list), first);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportList where LogicalID = 9")), 1);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblReportList where LogicalID = 9")), QStringLiteral("Nightly"));

    TIOReportListReportRecord entry{};
    TIOView e(entry.bytes, TIOReportListReport::Size);
    e.SetInt(TIOReportListReport::ReportListID, first);
    e.SetText(TIOReportListReport::Description, QStringLiteral("Sales"));
    e.SetInt(TIOReportListReport::Data, 4);
    e.SetInt(TIOReportListReport::NodeIndex, 1);
    const int32_t sales = addEntry(entry);
    ASSERT_GT(sales, 0) << Message().toStdString();
    // The entry's ID decides what the add does: with 0 it makes a new row, with an existing key it
    // changes that row. It has to be set back to 0 before the Stock entry, or Sales would be
    // overwritten.
    e.SetInt(TIOReportListReport::ID, sales);
    e.SetText(TIOReportListReport::Description, QStringLiteral("Sales by hour"));
    EXPECT_EQ(addEntry(entry), sales) << "the same row key updates its row";
    e.SetInt(TIOReportListReport::ID, 0);
    e.SetText(TIOReportListReport::Description, QStringLiteral("Stock"));
    e.SetInt(TIOReportListReport::NodeIndex, 2);
    const int32_t stock = addEntry(entry);
    EXPECT_NE(stock, sales);
    // Three calls to add leave two rows, since the second one changed the first one's row.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportListReport where ReportListID = %1").arg(first)), 2);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblReportListReport where ID = %1").arg(sales)),
              QStringLiteral("Sales by hour"));

    // A delete answers the key it removed, and 0 when there was nothing to remove, so calling it
    // again does no harm.
    EXPECT_EQ(deleteEntry(sales), sales);
    EXPECT_EQ(deleteEntry(sales), 0) << "nothing left to delete";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportListReport where ReportListID = %1").arg(first)), 1);

    EXPECT_EQ(deleteList(list), first);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportList where LogicalID = 9")), 0);
    // The count takes in the whole table. One entry was still there before the list was deleted,
    // so 0 means that the list's delete removed it.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportListReport")), 0) << "the list's entries went with it";
    EXPECT_EQ(deleteList(list), 0);
}

// A store whose load fails is tried six times, each failure shown; the
// caller still gets its batch number, with the batch open and empty, and
// the next batch takes the next number.
TEST_P(StoreBatches, ALoadThatFailsSixTimesAnswersAnOpenEmptyBatch) {
    // The viewer comes first so that none of the failed attempts, made inside the request below,
    // is missed.
    TraceViewer trace;
    Exec(QStringLiteral("drop table tblStock"));
    const int32_t batch = Fn<TAll>("StockBatchRequestAll")();
    // The request answers 1 although the load failed, so the batch number alone doesn't tell a
    // host that the store is empty because of an error.
    EXPECT_EQ(batch, 1);
    std::vector<uint8_t> r(TIOStockExtStub::Size, 0xAB);
    EXPECT_EQ(Fn<TGet>("StockBatchGet")(batch, r.data()), 0) << "empty";
    const QString failed = QStringLiteral("Error occurred while loading for ID:1  attempt:");
    // The records are read after the sixth attempt has shown up, so the list gathered below can't
    // be cut short by trace lines still on their way.
    trace.WaitFor([&](const TraceViewer::Record& rec) { return rec.text.endsWith(failed + QStringLiteral("6")); });
    std::vector<QString> attempts;
    for (const TraceViewer::Record& rec : trace.Records())
        if (rec.type == 1 && rec.text.contains(failed))
            attempts.push_back(rec.text.mid(rec.text.indexOf(failed) + failed.size()));
    EXPECT_EQ(attempts, (std::vector<QString>{"1", "2", "3", "4", "5", "6"})) << "one box per attempt";
    // The table is still gone, so this load fails as well. It comes after the attempts were
    // collected, and its trace lines are not mixed into them.
    EXPECT_EQ(Fn<TAll>("StockBatchRequestAll")(), 2) << "the first batch is still open";
    EXPECT_EQ(Fn<TClose>("StockBatchClose")(batch), 1);
    EXPECT_EQ(Fn<TClose>("StockBatchClose")(2), 1);
}

// Without this line GoogleTest has no parameter values for the suite, and none of the tests above
// would run. Each value in DB_ENGINES gives a full run of the suite, so the expectations have to
// hold on every engine listed there.
INSTANTIATE_TEST_SUITE_P(Engines, StoreBatches, DB_ENGINES);

} // namespace
} // namespace hosttest
