// The SQL-mode sale export over a till's buffered sale: the kind, the
// MOVEMENT document, the sale record handed to the data-access library,
// cash counts, event-day orders and till events, against libraries that
// record what they were given.
#include <gtest/gtest.h>
#include <clocale>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <fcntl.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "backoffice/keptposts.h"
#include "backoffice/salebindings.h"
#include "backoffice/salesubmission.h"
#include "backoffice/sqlsaleexport.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "tests/sales/salefixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/daterecords.h"
#include "tillstore/datedfiles.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"

namespace {

using salestest::block;
using salestest::media;
using salestest::rec;
namespace sr = sales::salerecord;

// A sale record as the export handed it over, copied out.
struct Sale {
    // The scalar fields are read from here. Lists and texts are read from the copies below,
    // because what the record refers to belongs to the export and need not outlive the call.
    KelvoSaleRecord head{};
    QByteArray card;
    std::vector<KLSSaleItemRecord> items;
    std::vector<QByteArray> itemTexts;
    std::vector<KLSTaxLineRecord> taxes;
    std::vector<KLSTenderRecord> tenders;
    explicit Sale(const KelvoSaleRecord& s) : head(s), card(s.CreditCard) {
        // Fills items and itemTexts in step, so index i means the same line in both. StringData is
        // copied up to its terminating zero.
        for (int i = 0; i < s.SaleItemCount; ++i) {
            items.push_back(s.SaleItems[i]);
            itemTexts.push_back(s.SaleItems[i].StringData);
        }
        // The counts bound the ranges, so a sale with no taxes or tenders gives empty lists.
        taxes.assign(s.TaxItems, s.TaxItems + s.TaxItemCount);
        tenders.assign(s.Tenders, s.Tenders + s.TenderCount);
    }
    // Tenders as pairs of number and cents, in the order they were handed over. A test comparing
    // this list therefore fixes the order as well as the amounts.
    std::vector<std::pair<uint32_t, int64_t>> tenderList() const {
        std::vector<std::pair<uint32_t, int64_t>> out;
        for (const auto& t : tenders) out.push_back({t.ID, t.Amount});
        return out;
    }
    // Gives the line total rather than the unit price: two of PLU 100 at 900 come out as {100,
    // 1800}.
    std::vector<std::pair<uint32_t, int64_t>> itemList() const {
        std::vector<std::pair<uint32_t, int64_t>> out;
        for (const auto& t : items) out.push_back({t.ID, t.LineTotal});
        return out;
    }
};

// Both library interfaces in one recorder. A call is recorded before its flag decides the answer,
// so a sale answered with false still counts in submitted, and a test can tell a retry from a
// first try by the size of the list.
struct Libraries : backoffice::SaleLibraries {
    std::vector<QByteArray> documents;
    std::vector<Sale> submitted, webSubmitted;
    std::vector<int32_t> webValues;
    QStringList calls;
    // One answer for each kind of call. A false here together with refusing false stands for a
    // library that was not reached, and the sale stays buffered; with refusing true the same false
    // gets the sale kept aside.
    bool accept = true, acceptSale = true, acceptOpen = true, acceptClerk = true, acceptClose = true, acceptMedia = true;
    // A false answer is the back office's refusal, not an unreached library.
    bool refusing = false;
    // 0 means the submission was accepted. Another value is a refusal and appears in the journal
    // as its code.
    int32_t webResult = 0;
    bool Refused() const override { return refusing; }
    // Adds an empty key with the document so that documents and documentKeys stay parallel.
    // KeptMovementXMLAdd relies on this when it replaces the last key.
    bool MovementXMLAdd(const QByteArray& d) override {
        documents.push_back(d);
        documentKeys << QString();
        return accept;
    }
    bool SubmitKLSSale(const KelvoSaleRecord& s) override {
        submitted.emplace_back(s);
        return acceptSale;
    }
    // Called on the submission worker; webGate, when set, holds it there.
    int32_t SubmitSQLSale(const KelvoSaleRecord& s, int32_t value) override {
        // The gate comes before the recording, so a sale held here is not yet in webSubmitted. The
        // two lists written below have no lock: tests that send to this library read them after
        // WaitForSaleSubmissions or StopSaleSubmissions has returned.
        if (webGate) webGate();
        webSubmitted.emplace_back(s);
        webValues.push_back(value);
        return webResult;
    }
    // Set before the export that wakes the worker and cleared after the worker has finished, since
    // the worker reads it without a lock.
    std::function<void()> webGate;
    bool CashCountOpen(int32_t till, double) override {
        calls << QStringLiteral("open %1").arg(till);
        return acceptOpen;
    }
    bool CashCountAddMedia(int32_t m, double q) override {
        // The default number form drops needless decimals, so a count of 3 reads "media 1 3" and
        // one of 12.5 reads "media 2 12.5".
        calls << QStringLiteral("media %1 %2").arg(m).arg(q);
        return acceptMedia;
    }
    bool CashCountAddClerk(int32_t c) override {
        calls << QStringLiteral("clerk %1").arg(c);
        return acceptClerk;
    }
    bool CashCountClose() override {
        calls << QStringLiteral("close");
        return acceptClose;
    }
    void ConsolidatedTillReport(int32_t requesting, double, int32_t clerk, int32_t till, int32_t kind) override {
        // The order in the text is requesting clerk, reported clerk, till and kind, so "report 8 4
        // 7 1" is clerk 8 asking about clerk 4 on till 7. The date is not recorded.
        calls << QStringLiteral("report %1 %2 %3 %4").arg(requesting).arg(clerk).arg(till).arg(kind);
    }
    // What the back office holds of kept sales, and what it was asked.
    std::set<uint16_t> heldMovements;  // by sale number
    // Number of the one cash count the back office holds; 0 means it holds none.
    int64_t heldCount = 0;
    std::set<int32_t> heldOrders;  // by suite
    QStringList asked;
    // Answers by sale number alone, while the till, type and date go into asked for the test to
    // compare. Six decimals of a day are steps of about 0.09 seconds, fine enough to tell one
    // second from the next.
    std::optional<bool> HoldsStockMovement(uint16_t till, int32_t type, uint16_t sale, double dateTime) override {
        asked << QStringLiteral("movement %1 %2 %3 %4").arg(till).arg(type).arg(sale).arg(dateTime, 0, 'f', 6);
        return heldMovements.count(sale) != 0;
    }
    // Gives the held count until its number is in taken, then 0. With heldCount 91, the first kept
    // count is asked with nothing taken and finds 91; the second, of the same media, is asked with
    // 91 taken and finds none.
    std::optional<int64_t> HeldCashCount(uint16_t till, const std::vector<CountedMedia>& media, double from, double until,
                                         const std::set<int64_t>& taken) override {
        QString m;
        // The leading space separates one media from the next and from the till: three of media 1
        // on till 7 read "count 7 1x3".
        for (const CountedMedia& c : media) m += QStringLiteral(" %1x%2").arg(c.media).arg(c.quantity);
        asked << QStringLiteral("count %1%2 from %3 taken %4").arg(till).arg(m).arg(from, 0, 'f', 6).arg(taken.size());
        (void)until;
        return taken.count(heldCount) ? 0 : heldCount;
    }
    std::vector<int64_t> heldTransfers;
    // Hands out all held transfers at once to the first request. As soon as any is taken the
    // answer is an empty list, which still is an answer and not an absent one.
    std::optional<std::vector<int64_t>> HeldTransferRequest(uint16_t till, double from, double, const std::set<int64_t>& taken) override {
        asked << QStringLiteral("transfer %1 from %2 taken %3").arg(till).arg(from, 0, 'f', 6).arg(taken.size());
        return taken.empty() ? heldTransfers : std::vector<int64_t>{};
    }
    std::optional<bool> HoldsEventDayOrder(int32_t suite, double dateTime) override {
        asked << QStringLiteral("order %1 %2").arg(suite).arg(dateTime, 0, 'f', 6);
        return heldOrders.count(suite) != 0;
    }
    // Kept sales' keys: held ones, the ones documents were posted with
    // (parallel to documents; empty for a plain post) and the dropped ones.
    std::set<QString> heldKeys;
    QStringList documentKeys, droppedKeys;
    // Posts through the plain call so that the document, its key slot and the answer are handled
    // in one place, then puts the kept sale's key over the empty one just added.
    bool KeptMovementXMLAdd(const QByteArray& d, const QString& key) override {
        const bool ok = MovementXMLAdd(d);
        documentKeys.back() = key;
        return ok;
    }
    std::optional<bool> HoldsKeptSalePost(const QString& key) override {
        asked << QStringLiteral("key ") + key;
        return heldKeys.count(key) != 0;
    }
    // Adds to the keys of earlier calls, so the size of droppedKeys covers a whole run of
    // PostKeptSales.
    bool DropKeptSalePosts(const QStringList& keys) override {
        droppedKeys << keys;
        return true;
    }
    std::vector<double> droppedBefore;
    bool DropKeptSalePostsBefore(double dateTime) override {
        droppedBefore.push_back(dateTime);
        return true;
    }
};

// Each test gets its own program folder, recorder and services. The record stores, system
// settings, activity lines and the memory of submitted sales belong to the process, however, so
// they are set up before a test and reset after it where they could reach the next one.
class SaleExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Throws away activity lines left from earlier work, so that lines a test counts are its
        // own.
        platform::takeUnsunkActivity();
        // The stores have to be installed before the next line, which reaches the till store
        // through the installed instance.
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillfakes::addTill(tillstore::RecordStores::instance()->tills(), 7, 1, 1);
        // The defaults go in first so that the SQL mode set after them is the one in force during
        // the test.
        tillstore::SystemSettings().SetDefaults();
        tillstore::SystemSettings().setSqlMode(1);
        // Sale numbers such as 21 are used by many tests. Without this a sale sent in one test
        // could count as already sent in another and would not reach the submission library.
        backoffice::ForgetSubmittedSales();
        services.findOnlineTill = [this](uint16_t till, tillstore::SRMStruct& e) {
            // The till number is filled in even when the answer is offline, because an event-day
            // order from an offline till is still handed on with its endpoint.
            e.TillID = till;
            return online;
        };
        // Goes into the same list as the cash count calls, so a test sees at which point of a
        // count an event was reported.
        services.priorityMessage = [this](uint16_t code, uint16_t till, const tillstore::TimeRecord&,
                                          const tillstore::DateRecord&) {
            libs.calls << QStringLiteral("exception %1 %2").arg(code).arg(till);
        };
        services.eventDayOrder = [this](const backoffice::EventDayOrderHandOver& o) {
            orders.push_back(o);
            return true;
        };
        services.tillModes = [](uint16_t, int&, int&) { return false; };
        // An option no test has set reads as an empty string, which leaves the sales-submission
        // library out of the export.
        services.systemOption = [this](int option) { return options.value(option); };
    }
    void TearDown() override {
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(nullptr);
        backoffice::ForgetSubmittedSales();
    }
    // Exports the blocks (the last one the sale's last) as till 7's sale.
    bool exportSale(const std::vector<QByteArray>& blocks) {
        QByteArray bytes;
        for (const QByteArray& b : blocks) bytes += sales::MakeBufferedSaleBlock(7, b);
        const QString path = platform::programPath(QStringLiteral("7.sls"));
        QFile f(path);
        // Truncating matters for a retry or a shorter sale, which would otherwise be followed by
        // blocks of the sale written before it.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        // A fresh descriptor starts at the first block. It belongs to this helper, which closes it
        // once the export has answered.
        const int fd = platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone);
        sales::SaleToPost post;
        post.tillId = 7;
        post.blockCount = uint32_t(blocks.size());
        post.bufferHandle = fd;
        uint16_t clerk = 0;
        // A new export object for each call, so whatever a retry still knows about the first try
        // must be held outside the object.
        backoffice::SqlSaleExport e(libs, services);
        const bool ok = e.ExportSQLSale({post, &clerk});
        platform::files().close(fd);
        return ok;
    }
    // A sale of one block. The 0 says that no further block follows; a sale of three blocks counts
    // 2, 1, 0. The -1 states no record count of its own, unlike the 32 given in the test of an
    // overfull block.
    bool exportRecords(const std::vector<QByteArray>& records, uint16_t sale = 21, uint8_t area = 1) {
        return exportSale({block(sale, 0, records, -1, area)});
    }
    // The latest document, or an empty text when none was posted, so a failed export shows up as a
    // failed comparison and not as a read past the list.
    QString document() const { return libs.documents.empty() ? QString() : QString::fromLatin1(libs.documents.back()); }
    // The file goes by today's date and not by the sale's stamp, so a sale stamped 5 March 2026 is
    // looked for under the day the test runs.
    QByteArray dailyFile() const {
        tillstore::DateRecord today;
        tillstore::GetCurrentDateRecord(today);
        return folder.read(tillstore::FormatDailySalesFileName(today));
    }
    // The pattern must match the whole name, so a notes file ending in ".sls.posting" is not
    // returned. Without a match the answer is an empty name.
    QString unpostedFile() const {
        for (const QString& f : QDir(folder.path()).entryList({QStringLiteral("Unposted*.sls")})) return f;
        return {};
    }

    // Declared first, so it is made before the other members and destroyed after them.
    testsupport::TempProgramFolder folder;
    Libraries libs;
    backoffice::SqlSaleExportServices services;
    std::vector<backoffice::EventDayOrderHandOver> orders;
    QMap<int, QString> options;
    // Read through the captured fixture at each lookup, so a test can take the till offline
    // between two exports.
    bool online = true;
};

// Builds the eight bytes of a time stamp: the code in two bytes, then second, minute, hour, day,
// month and year in one byte each. The year has two digits, and 26 arrives in the sale record as
// 2026.
QByteArray stamp(int day = 5, int month = 3, int year = 26, int hour = 14, int minute = 30, int second = 15) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, sr::TimeStamp);
    v.setU8(2, uint8_t(second));
    v.setU8(3, uint8_t(minute));
    v.setU8(4, uint8_t(hour));
    v.setU8(5, uint8_t(day));
    v.setU8(6, uint8_t(month));
    v.setU8(7, uint8_t(year));
    return r;
}
// An item: PLU, whole quantity, unit price in cents.
QByteArray item(uint16_t plu, uint16_t quantity, int32_t price) { return rec(plu, quantity, price); }
// A record with 65535 in the PLU place. As the last record of a sale its value decides the kind:
// 65025 makes a stock take of type 8, 65033 a cash count.
QByteArray marker(uint16_t value) { return rec(65535, value, 0); }
// The clerk takes the 16-bit quantity place and the member the 32-bit amount place, so a member
// such as 70001 fits.
QByteArray clerkMember(uint16_t clerk, int32_t member) { return rec(sr::ClerkMember, clerk, member); }
// A handheld's stock line has no code: the stock number fills the first four bytes and the signed
// quantity the last four. A record of another kind read this way yields an odd number, as the
// marker in the transfer case below shows.
QByteArray stockLine(int32_t stock, int32_t quantity) {
    QByteArray r(8, '\0');
    platform::ByteView(r).setI32(0, stock);
    platform::ByteView(r).setI32(4, quantity);
    return r;
}
// Eight raw characters, padded with zero bytes when shorter and cut when longer. Longer texts are
// spread over several records, and the text item record before them carries the length.
QByteArray textRecord(const char* eight) {
    QByteArray r(8, '\0');
    memcpy(r.data(), eight, std::min<size_t>(8, strlen(eight)));
    return r;
}
// 5 March 2026 14:30:15 as the document prints it.
const QString StampText = QStringLiteral("46086.6043402778");

TEST_F(SaleExport, StockTakeOfTwoItemsIsOneMovementDocument) {
    ASSERT_TRUE(exportRecords({stamp(), clerkMember(5, 0), item(100, 2, 450), item(200, 10001, 300), item(300, 0, 99),
                               marker(65025)}));
    // Amounts stay in cents and just gain two decimals: 2 at 450 is 900.00. The quantity 10001 is
    // an encoded 0.1, so 300 becomes 30.00 and the quantity 0.10. PLU 300 has quantity 0 and gets
    // no line at all.
    EXPECT_EQ(document(),
              QStringLiteral("<MOVEMENT><HEADER><TYPE>8</TYPE><SALENUMBER>21</SALENUMBER><TILLID>7</TILLID>"
                             "<LOCATIONID>1</LOCATIONID><DATETIME>") +
                  StampText +
                  QStringLiteral("</DATETIME><OVERWRITE>1</OVERWRITE><CLERKID>5</CLERKID><MEMBERID>0</MEMBERID></HEADER>"
                                 "<STOCKITEMS><STOCK><PLU>100</PLU><PLID>1</PLID><TOTPRICE>900.00</TOTPRICE><QTY>2.00</QTY>"
                                 "<CLERKID>5</CLERKID></STOCK><STOCK><PLU>200</PLU><PLID>1</PLID><TOTPRICE>30.00</TOTPRICE>"
                                 "<QTY>0.10</QTY><CLERKID>5</CLERKID></STOCK></STOCKITEMS><MEDIAITEMS></MEDIAITEMS></MOVEMENT>"));
    EXPECT_TRUE(libs.submitted.empty());
    EXPECT_TRUE(dailyFile().isEmpty()) << "a movement has no daily-file copy";
}

// A counted line's price and quantity go in the document with two
// decimals, as the till amounts' fixed form writes them: whole, fractional,
// negative, rounded and large amounts and encoded quantities alike, and
// quantities of halves, quarters and eighths, the last rounded.
TEST_F(SaleExport, StockLinesWriteTheirPriceAndQuantityInTheFixedForm) {
    // Quantities above 10000 carry their decimals in the code: 10015 is 1.5, 20175 would be 1.75
    // and 30125 is 0.125. The prices reach both ends of the 32-bit range to show that totals are
    // not cut to 32 bits or written with an exponent.
    const struct {
        uint16_t quantity;
        int32_t price;
    } lines[] = {{2, 450},      {10001, 300}, {1, -125},     {3, 2147483000}, {10015, 333},     {20003, -1},
                 {7, 1},        {65535, 999999}, {10025, 100}, {20025, 7},    {20075, -9},      {30125, 11},
                 {30375, -3},   {1, 0},       {9999, -2147483647}, {20050, 1}, {10005, -2},      {5, -2147483648}};
    std::vector<QByteArray> records{stamp(), clerkMember(5, 0)};
    QString expected;
    uint16_t plu = 100;
    for (const auto& l : lines) {
        records.push_back(item(plu, l.quantity, l.price));
        // The expected text is built with the till's own conversion functions, so this test fixes
        // how the export uses them. The negative sign for a negative price is part of that: one
        // piece at -125 is decoded with sign -1.
        const double total = tillstore::ScaleByEncodedQuantity(l.quantity, l.price);
        const double quantity = tillstore::DecodeScaledNumber(l.quantity, l.price < 0 ? -1 : 1);
        // A line without quantity is left out of the document, as in the stock take above.
        if (quantity != 0.0)
            expected += QStringLiteral("<STOCK><PLU>%1</PLU><PLID>1</PLID><TOTPRICE>%2</TOTPRICE><QTY>%3</QTY>"
                                       "<CLERKID>5</CLERKID></STOCK>")
                            .arg(plu)
                            .arg(tillstore::FormatFixed(total, 2), tillstore::FormatFixed(quantity, 2));
        // Counts on for a left-out line too, since its record already carries this PLU.
        ++plu;
    }
    records.push_back(marker(65025));
    ASSERT_TRUE(exportRecords(records));
    const QString d = document();
    const qsizetype from = d.indexOf(QStringLiteral("<STOCKITEMS>")), to = d.indexOf(QStringLiteral("</STOCKITEMS>"));
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // The 12 is the length of the opening STOCKITEMS tag, so the comparison covers exactly the
    // lines between the tags.
    EXPECT_EQ(d.mid(from + 12, to - from - 12), expected);
    // Keeps the comparison from passing on two empty texts, should the decoding ever give 0 for
    // all lines.
    EXPECT_GE(expected.count(QStringLiteral("<STOCK>")), 7);
}

// Handheld headers: the header record decides the kind and the variant.
TEST_F(SaleExport, HandheldHeadersBuildTheirVariant) {
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        QString header;
        QString stock;
    };
    // Two locations packed into one amount, 3 in the low half and 5 in the high half. A transfer
    // uses both, to location 3 from location 5, while the order and the stock take name location
    // 5.
    const int32_t locations = 3 | (5 << 16);
    const QString tail = QStringLiteral("<DATETIME>") + StampText + QStringLiteral("</DATETIME>");
    // The quantity of the 65023 record picks the variant: 2 gives type 21, 1 gives type 9 and 0
    // gives type 8. In the transfer case the closing marker is read as a stock line as well: the
    // bytes of 65535 and 65027 taken as one signed number are -33292289, with quantity 0.
    const std::vector<Case> cases = {
        {"order header before any order record", {stamp(), rec(65023, 2, locations), rec(65022, 0, 77)},
         QStringLiteral("<HEADER><TYPE>21</TYPE><DATAINPUTTYPE>B</DATAINPUTTYPE><ORDERID>0</ORDERID><SALENUMBER>21</SALENUMBER>"
                        "<TILLID>7</TILLID><LOCATIONID>5</LOCATIONID>") + tail + QStringLiteral("<OVERWRITE>1</OVERWRITE>"),
         // After the header every record is a stock line, an order record too.
         QStringLiteral("<STOCK><STOCKID>65022</STOCKID><QTY>77.00</QTY><CLERKID>0</CLERKID></STOCK>")},
        {"marker 14 and a transfer header", {stamp(), rec(65023, 1, locations), stockLine(401, -3), marker(65027)},
         QStringLiteral("<HEADER><TYPE>9</TYPE><DATAINPUTTYPE>B</DATAINPUTTYPE><SALENUMBER>21</SALENUMBER><TILLID>7</TILLID>"
                        "<LOCATIONID>3</LOCATIONID><FROMLOCATIONID>5</FROMLOCATIONID>") + tail + QStringLiteral("<OVERWRITE>1</OVERWRITE>"),
         QStringLiteral("<STOCK><STOCKID>401</STOCKID><QTY>-3.00</QTY><CLERKID>0</CLERKID></STOCK>"
                        "<STOCK><STOCKID>-33292289</STOCKID><QTY>0.00</QTY><CLERKID>0</CLERKID></STOCK>")},
        {"stock take of a handheld", {stamp(), rec(65022, 0, 9), rec(65023, 0, locations), stockLine(402, 12)},
         QStringLiteral("<HEADER><TYPE>8</TYPE><DATAINPUTTYPE>B</DATAINPUTTYPE><SALENUMBER>21</SALENUMBER><TILLID>7</TILLID>"
                        "<LOCATIONID>5</LOCATIONID>") + tail + QStringLiteral("<OVERWRITE>1</OVERWRITE>"),
         QStringLiteral("<STOCK><STOCKID>402</STOCKID><QTY>12.00</QTY><CLERKID>0</CLERKID></STOCK>")},
    };
    for (const Case& c : cases) {
        // Emptied so that document() cannot return the document of the case before.
        libs.documents.clear();
        ASSERT_TRUE(exportRecords(c.records)) << c.name;
        EXPECT_EQ(document().toStdString(),
                  (QStringLiteral("<MOVEMENT>") + c.header +
                   QStringLiteral("<CLERKID>0</CLERKID><MEMBERID>0</MEMBERID></HEADER><STOCKITEMS>") + c.stock +
                   QStringLiteral("</STOCKITEMS><MEDIAITEMS></MEDIAITEMS></MOVEMENT>"))
                      .toStdString())
            << c.name;
    }
}

TEST_F(SaleExport, StaffSaleIsOneKind18MovementWithItsMediaAndEventsOnce) {
    // The remainder is 64, an event number that fits the record's 16 bits. The event is there to
    // be counted: walking the records twice would report it twice.
    const std::vector<QByteArray> records = {stamp(), rec(sr::Event, 65600 % 65536, 0), item(100, 1, 1200),
                                             clerkMember(4, 1500), media(1, 500), media(65535, 0)};
    ASSERT_TRUE(exportRecords(records));
    ASSERT_EQ(libs.documents.size(), 1u);
    EXPECT_TRUE(document().startsWith(QStringLiteral("<MOVEMENT><HEADER><TYPE>18</TYPE>")));
    EXPECT_TRUE(document().contains(QStringLiteral("<CLERKID>4</CLERKID><MEMBERID>1500</MEMBERID></HEADER>")));
    // The account record carries amount 0 but the document shows 1200. That is the item total, not
    // the 700 left after the 500 paid with media 1.
    EXPECT_TRUE(document().endsWith(QStringLiteral("<MEDIAITEMS><MEDIA><LOGID>1</LOGID><AMOUNT>500</AMOUNT></MEDIA>"
                                                   "<MEDIA><LOGID>65535</LOGID><AMOUNT>1200</AMOUNT></MEDIA></MEDIAITEMS></MOVEMENT>")));
    EXPECT_TRUE(libs.submitted.empty());
    EXPECT_EQ(libs.calls.filter(QStringLiteral("exception")).size(), 1) << "the walk runs once";

    // A cash count of a staff member opens no cash count.
    libs.calls.clear();
    // The closing marker alone would make this a cash count, but the staff member decides first
    // and the sale becomes a type 18 movement.
    ASSERT_TRUE(exportRecords({stamp(), clerkMember(4, 1500), item(1, 3, 100), marker(65033)}));
    EXPECT_TRUE(libs.calls.filter(QStringLiteral("open")).isEmpty());
    EXPECT_TRUE(QString::fromLatin1(libs.documents.back()).startsWith(QStringLiteral("<MOVEMENT><HEADER><TYPE>18</TYPE>")));
}

TEST_F(SaleExport, KindComesFromTheLastRecordAndTheMember) {
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        bool sale;
    };
    // The kind shows in where the sale ends up: an ordinary sale goes to submitted and leaves no
    // document, a movement does the reverse. Member 1500 makes a staff movement, member 60000 does
    // not, and the last marker 65031 changes nothing.
    const std::vector<Case> cases = {
        {"65031 is an ordinary sale", {stamp(), item(1, 1, 100), media(1, 100), marker(65031)}, true},
        {"member 1500 is a staff movement", {stamp(), clerkMember(3, 1500), item(1, 1, 100)}, false},
        {"member 60000 stays a sale", {stamp(), clerkMember(3, 60000), item(1, 1, 100), media(1, 100)}, true},
    };
    for (const Case& c : cases) {
        libs.documents.clear();
        libs.submitted.clear();
        ASSERT_TRUE(exportRecords(c.records)) << c.name;
        EXPECT_EQ(libs.submitted.size(), c.sale ? 1u : 0u) << c.name;
        EXPECT_EQ(libs.documents.size(), c.sale ? 0u : 1u) << c.name;
    }
    EXPECT_EQ(libs.submitted.back().head.MemberID, 60000u) << "member numbers keep their 32 bits";
}

TEST_F(SaleExport, ThirdBlockGivesKindAndNumbersAndA32RecordBlockFailsTheSale) {
    // The blocks count down to 0 and differ on purpose: the first two say sale 40 in area 1, the
    // last says sale 41 in area 2. The header takes its numbers and its kind from the last block,
    // while the items of all three go into the document.
    ASSERT_TRUE(exportSale({block(40, 2, {stamp(), item(1, 1, 100)}, -1, 1), block(40, 1, {item(2, 1, 100)}, -1, 1),
                            block(41, 0, {item(3, 1, 100), marker(65025)}, -1, 2)}));
    EXPECT_TRUE(document().contains(QStringLiteral("<SALENUMBER>41</SALENUMBER><TILLID>7</TILLID><LOCATIONID>2</LOCATIONID>")));
    EXPECT_EQ(document().count(QStringLiteral("<STOCK>")), 3);

    libs.documents.clear();
    platform::takeUnsunkActivity();
    // No try takes it: kept aside, so the till's later sales are not held
    // behind it.
    EXPECT_TRUE(exportSale({block(42, 1, std::vector<QByteArray>(31, item(1, 1, 100)), 32, 1),
                            block(42, 0, {item(1, 1, 100), media(1, 100)}, -1, 1)}));
    // The good second block is not posted by itself either; a sale goes out whole or not at all.
    EXPECT_TRUE(libs.documents.empty());
    EXPECT_TRUE(libs.submitted.empty());
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_TRUE(lines.contains(QStringLiteral("To many items 32"))) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Sale not posted, a block holds more than 31 records: Till ID 7, Sale ID 42 kept in Unposted")).size(), 1)
        << lines.join('\n').toStdString();
    // Both blocks are kept, the overfull one included, so the sale can still be read in full from
    // the file.
    EXPECT_EQ(folder.read(unpostedFile()).size(), 2 * int(sales::bufferedblock::Size));
}

// A sale, movement or counted media the back office refuses is kept in the
// dated unposted-sale file and answered true; one the back office was not
// reached for stays buffered (false) to be tried again.
TEST_F(SaleExport, ARefusedSaleIsKeptAsideAndAnUnreachedOneStaysBuffered) {
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        // Points at the one answer this case turns to false, so a single loop can fail any step of
        // the export, from the cash count's opening to the posting of a sale.
        bool Libraries::*accepts;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"an ordinary sale", {item(100, 1, 450), media(1, 450)}, &Libraries::acceptSale, "the back office refused it"},
        {"a stocktake", {item(100, 3, 450), marker(65025)}, &Libraries::accept, "the back office refused its movement"},
        {"a cash count", {clerkMember(4, 0), item(1, 3, 100), marker(65033)}, &Libraries::acceptMedia,
         "the back office refused a counted media"},
        {"a cash count not opened", {clerkMember(4, 0), item(1, 3, 100), marker(65033)}, &Libraries::acceptOpen,
         "the cash count was refused"},
        {"a cash count's clerk", {clerkMember(4, 0), item(1, 3, 100), marker(65033)}, &Libraries::acceptClerk,
         "the cash count's clerk was refused"},
    };
    uint16_t sale = 60;
    for (const Case& c : cases) {
        // The same call fails in both halves of the loop. What Refused() says is the one thing
        // that differs, and it decides between staying buffered and being kept aside.
        libs.*c.accepts = false;
        libs.refusing = false;
        // Cleared so that the size checked below is that of a single sale. Kept sales of one day
        // share a file.
        if (!unpostedFile().isEmpty()) QFile::remove(folder.file(unpostedFile()));
        platform::takeUnsunkActivity();
        // Each try has its own sale number, 61 and 62 in the first case, so the second is a new
        // sale and not a retry.
        EXPECT_FALSE(exportRecords(c.records, ++sale)) << c.name << ": not reached";
        EXPECT_TRUE(unpostedFile().isEmpty()) << c.name;
        libs.refusing = true;
        EXPECT_TRUE(exportRecords(c.records, ++sale)) << c.name << ": refused";
        EXPECT_EQ(platform::takeUnsunkActivity()
                      .filter(QStringLiteral("Sale not posted, %1: Till ID 7, Sale ID %2 kept in Unposted").arg(QLatin1String(c.why)).arg(sale))
                      .size(),
                  1)
            << c.name;
        EXPECT_EQ(folder.read(unpostedFile()).size(), int(sales::bufferedblock::Size)) << c.name;
        // The daily copy is for posted sales, so neither try may leave one.
        EXPECT_TRUE(dailyFile().isEmpty()) << c.name;
        libs.*c.accepts = true;
    }
}

TEST_F(SaleExport, OrdinarySaleLinesAndTenders) {
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        // Both lists are compared in order and in cents. For an account charge the amount of media
        // 65535 is the account number, which comes out as loyalty, and the amount charged is
        // worked out from the sale.
        std::vector<std::pair<uint32_t, int64_t>> items, tenders;
        uint32_t loyalty = 0;
    };
    const std::vector<Case> cases = {
        {"two items by cash", {stamp(), item(100, 1, 1000), item(200, 1, 250), media(1, 1250)},
         {{100, 1000}, {200, 250}}, {{1, 1250}}},
        {"charged to an account", {stamp(), item(100, 2, 900), media(65535, 12345)}, {{100, 1800}}, {{65535, 1800}}, 12345},
        {"account first, then cash", {stamp(), media(65535, 12345), item(100, 1, 500), media(1, 500)},
         {{100, 500}}, {{1, 500}, {65535, -500}}, 12345},
        {"rounding", {stamp(), item(100, 1, 1002), media(65533, 2), media(1, 1000)}, {{100, 1002}, {19496, -2}}, {{1, 1000}}},
        {"tips", {stamp(), item(300, 1, 300), media(1, 300)}, {}, {{65503, 300}, {65523, -300}, {1, 300}}},
        {"a tax in braces leaves the balance", {stamp(), item(100, 1, 1000), media(65497, 100), media(65535, 8)},
         {{100, 1000}}, {{65535, 1000}}, 8},
        {"a counted tax lowers it", {stamp(), item(100, 1, 1000), media(65490, 100), media(65535, 8)},
         {{100, 1000}}, {{65535, 900}}, 8},
    };
    // Makes PLU 300 the tip item for all the cases. The others do not sell it, so they are not
    // affected.
    tillstore::SystemSettings().setCardTipsChoice(300);
    for (const Case& c : cases) {
        libs.submitted.clear();
        ASSERT_TRUE(exportRecords(c.records)) << c.name;
        ASSERT_EQ(libs.submitted.size(), 1u) << c.name;
        const Sale& s = libs.submitted[0];
        EXPECT_EQ(s.itemList(), c.items) << c.name;
        EXPECT_EQ(s.tenderList(), c.tenders) << c.name;
        EXPECT_EQ(s.head.LoyaltyID, c.loyalty) << c.name;
        EXPECT_EQ(s.head.LCSSaleSent, 0) << c.name;
    }
    // Taxes are lines of their own.
    ASSERT_EQ(libs.submitted[0].taxes.size(), 1u);
    EXPECT_EQ(libs.submitted[0].taxes[0].ID, 65490u);
    EXPECT_TRUE(libs.webSubmitted.empty()) << "without option 191 \"D\" the submission library is not called";
}

TEST_F(SaleExport, SaleRecordCarriesTheWholeNumbers) {
    // 1.75 of PLU 100 at 400 (encoded 20175), redemption of 2500 by media 65529, a
    // member number above 16 bits.
    ASSERT_TRUE(exportRecords({stamp(9, 7, 26, 23, 59, 58), clerkMember(4, 70001), rec(100, 20175, 400),
                               media(65529, 2500), media(1, -1800)}, 65000));
    ASSERT_EQ(libs.submitted.size(), 1u);
    const Sale& s = libs.submitted[0];
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_DOUBLE_EQ(s.items[0].Qty, 1.75);
    // 1.75 at 400 is 700. The sale is paid by redeeming 2500, and media 1 at -1800 gives back the
    // difference.
    EXPECT_EQ(s.items[0].LineTotal, 700);
    // 70001 lies above 65535, so a cut to 16 bits would show here as 4465. With no account charge
    // in the sale the loyalty number follows the member.
    EXPECT_EQ(s.head.MemberID, 70001u);
    EXPECT_EQ(s.head.LoyaltyID, 70001u);
    EXPECT_EQ(s.head.Redemption, 2500);
    EXPECT_EQ(s.head.ID, 65000u);
    EXPECT_EQ(s.head.ClerkID, 4u);
    EXPECT_EQ(std::make_tuple(s.head.Day, s.head.Month, s.head.Year, s.head.Hour, s.head.Minute, s.head.Second),
              std::make_tuple(uint16_t(9), uint16_t(7), uint16_t(2026), uint16_t(23), uint16_t(59), uint16_t(58)));
}

TEST_F(SaleExport, CardNumbersGoOnOnlyMasked) {
    // Makes the text of PLU 900 the card number. The text item states 16 characters, which is why
    // two text records follow it.
    tillstore::SystemSettings().setCardTypeChoice(900);
    ASSERT_TRUE(exportRecords({stamp(), rec(sr::TextItem, 900, 16), textRecord("41111111"), textRecord("11111234"),
                               item(100, 1, 500), media(1, 500)}));
    ASSERT_EQ(libs.submitted.size(), 1u);
    // Twelve stars and the last four digits, both in the card field and in the text of the item
    // line. Masking just one of them would still let the number out through the other.
    EXPECT_EQ(libs.submitted[0].card, QByteArray("************1234"));
    ASSERT_EQ(libs.submitted[0].items.size(), 2u);
    EXPECT_EQ(libs.submitted[0].items[0].ID, 900u);
    EXPECT_EQ(libs.submitted[0].itemTexts[0], QByteArray("************1234"));
}

TEST_F(SaleExport, SubmissionLibraryOnceAndTheAdjustmentTendersOnlyForIt) {
    // Option 191 set to "D" switches the submission library on. Option 186 is passed to it as the
    // number beside the sale.
    options[191] = QStringLiteral("D");
    options[186] = QStringLiteral("17");
    const std::vector<QByteArray> sale = {stamp(), item(100, 1, 1002), media(65533, 2), media(1, 1000)};
    // The submission happens on another thread, so the lambda waits for it before any test reads
    // what the library received.
    auto exportAndSend = [&](uint16_t number) {
        const bool ok = exportRecords(sale, number);
        EXPECT_TRUE(backoffice::WaitForSaleSubmissions(10000));
        return ok;
    };
    libs.acceptSale = false;
    EXPECT_FALSE(exportAndSend(21)) << "a refused back-office submission keeps the sale buffered";
    ASSERT_EQ(libs.webSubmitted.size(), 1u);
    EXPECT_EQ(libs.webValues[0], 17);
    // The two libraries get different views of one sale. Here the rounding of 2 is a tender of its
    // own, 1000 + 2 against an item of 1002. The back office has just the 1000 in its tenders.
    EXPECT_EQ(libs.webSubmitted[0].tenderList(), (std::vector<std::pair<uint32_t, int64_t>>{{1, 1000}, {65533, 2}}));
    EXPECT_EQ(libs.webSubmitted[0].itemList(), (std::vector<std::pair<uint32_t, int64_t>>{{100, 1002}}));
    EXPECT_EQ(libs.submitted.back().tenderList(), (std::vector<std::pair<uint32_t, int64_t>>{{1, 1000}}));
    // Tells the back office that the sale also goes to the submission library. The retry below
    // must carry the same mark although nothing is sent again.
    EXPECT_EQ(libs.submitted.back().head.LCSSaleSent, 1);
    EXPECT_TRUE(dailyFile().isEmpty());

    // The retry: the submission library has had it.
    libs.acceptSale = true;
    // The back office gets the sale a second time and the submission library does not, because the
    // first submission was accepted.
    EXPECT_TRUE(exportAndSend(21));
    EXPECT_EQ(libs.webSubmitted.size(), 1u);
    EXPECT_EQ(libs.submitted.size(), 2u);
    EXPECT_EQ(libs.submitted.back().head.LCSSaleSent, 1);
    // Kept across a restart of the program.
    backoffice::ForgetSubmittedSales();
    EXPECT_TRUE(exportAndSend(21));
    EXPECT_EQ(libs.webSubmitted.size(), 1u);

    // A refusal of the library is one line, and the sale still goes on.
    libs.webResult = 3;
    platform::takeUnsunkActivity();
    // The answer depends on the back office alone. Keeping the sale buffered for the submission
    // library's refusal would post it twice to the back office.
    EXPECT_TRUE(exportAndSend(22));
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(
        QStringLiteral("WebServiceDll SubmitSQLSaleError: Sale failed, Till 7, Sale 22, Code 3")));
    EXPECT_EQ(libs.webSubmitted.size(), 2u);
    // Three exports of sale 21 and one of sale 22.
    EXPECT_EQ(libs.submitted.size(), 4u);
    // A refused one is sent again by the sale's retry.
    libs.webResult = 0;
    EXPECT_TRUE(exportAndSend(22));
    EXPECT_EQ(libs.webSubmitted.size(), 3u);
}

// The export answers while the sales-submission library is still at work
// on the sale; a retry of the sale meanwhile does not send it twice, and
// what the library is handed is the export's record copied whole.
TEST_F(SaleExport, TheSubmissionIsSentOnItsWorkerAndTheAnswerDoesNotWaitForIt) {
    options[191] = QStringLiteral("D");
    std::mutex gateMu;
    std::condition_variable gateCv;
    bool open = false, entered = false;
    // Runs on the worker. It first reports that the worker has the sale, then holds it until the
    // test opens the gate. The captured variables live in the test, so the worker must be past the
    // gate before the test returns.
    libs.webGate = [&] {
        std::unique_lock lk(gateMu);
        entered = true;
        gateCv.notify_all();
        gateCv.wait(lk, [&] { return open; });
    };
    const std::vector<QByteArray> sale = {stamp(), item(100, 2, 450), media(65533, 1), media(1, 901)};
    // The first try has to fail at the back office, since otherwise there would be no reason for a
    // retry while the submission is still running.
    libs.acceptSale = false;
    EXPECT_FALSE(exportRecords(sale, 30));
    {
        std::unique_lock lk(gateMu);
        // Waits until the worker really holds the sale. Without this the retry could come while
        // the sale is still queued and the test would check another case.
        ASSERT_TRUE(gateCv.wait_for(lk, std::chrono::milliseconds(testsupport::WaitLimitMs), [&] { return entered; }));
    }
    // A limit of 0 asks without waiting, and false means that work is left.
    EXPECT_FALSE(backoffice::WaitForSaleSubmissions(0)) << "still being sent";
    EXPECT_EQ(libs.submitted.size(), 1u) << "the back office was given the sale without waiting";
    libs.acceptSale = true;
    EXPECT_TRUE(exportRecords(sale, 30)) << "the retry while it is being sent";
    // The back office has had both tries, while the worker is still held with the one submission.
    EXPECT_EQ(libs.submitted.size(), 2u);
    {
        // Changed under the mutex, so the worker cannot miss it between testing the condition and
        // going to sleep.
        std::lock_guard lk(gateMu);
        open = true;
    }
    gateCv.notify_all();
    ASSERT_TRUE(backoffice::WaitForSaleSubmissions(10000));
    ASSERT_EQ(libs.webSubmitted.size(), 1u) << "once per sale";
    EXPECT_EQ(libs.webSubmitted[0].head.ID, 30u);
    EXPECT_EQ(libs.webSubmitted[0].itemList(), (std::vector<std::pair<uint32_t, int64_t>>{{100, 900}}));
    EXPECT_EQ(libs.webSubmitted[0].tenderList(), (std::vector<std::pair<uint32_t, int64_t>>{{1, 901}, {65533, 1}}));
    // A submitted sale is looked up by till, number and day. The day is taken from the record
    // handed over, so it is the sale's own date and not today's.
    tillstore::DateRecord day;
    day.day = libs.submitted.back().head.Day;
    day.month = libs.submitted.back().head.Month;
    day.year = libs.submitted.back().head.Year;
    EXPECT_TRUE(backoffice::SqlSaleSubmitted(7, 30, day)) << "kept as accepted";
    libs.webGate = nullptr;
}

// Closing: the sale being sent finishes, one still waiting is named in the
// journal and not sent; the next program start's sales go out again.
TEST_F(SaleExport, ASubmissionStillWaitingAtCloseIsJournalledAndTheNextStartSendsAgain) {
    options[191] = QStringLiteral("D");
    std::mutex gateMu;
    std::condition_variable gateCv;
    bool open = false, entered = false;
    libs.webGate = [&] {
        std::unique_lock lk(gateMu);
        entered = true;
        gateCv.notify_all();
        gateCv.wait(lk, [&] { return open; });
    };
    const std::vector<QByteArray> sale = {stamp(), item(100, 1, 450), media(1, 450)};
    // Sale 40 comes first and is the one the worker holds at the gate. Sale 41 then waits behind
    // it.
    EXPECT_TRUE(exportRecords(sale, 40));
    EXPECT_TRUE(exportRecords(sale, 41));
    {
        std::unique_lock lk(gateMu);
        ASSERT_TRUE(gateCv.wait_for(lk, std::chrono::milliseconds(testsupport::WaitLimitMs), [&] { return entered; }));
    }
    // Emptied before the stop, so the line found below was written by it.
    platform::takeUnsunkActivity();
    // Stopping waits for the sale being sent, and that one waits for the gate this test opens.
    // Called on the test's own thread it would sit there until its time ran out.
    std::thread closing([] { EXPECT_TRUE(backoffice::StopSaleSubmissions(10000)); });
    // Opened only once the worker was told to stop.
    while (!backoffice::SaleSubmissionsStopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::lock_guard lk(gateMu);
        open = true;
    }
    gateCv.notify_all();
    // After the join the worker is done, so the gate can be cleared and webSubmitted read.
    closing.join();
    libs.webGate = nullptr;
    ASSERT_EQ(libs.webSubmitted.size(), 1u);
    EXPECT_EQ(libs.webSubmitted[0].head.ID, 40u);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral(
        "Sale not sent to the sales-submission library, the program is closing: Till 7, Sale 41")));
    // The export starts the sending again after a stop. Sale 41 was journalled but not noted as
    // sent, so it goes out now.
    EXPECT_TRUE(exportRecords(sale, 41)) << "a retry after the start";
    ASSERT_TRUE(backoffice::WaitForSaleSubmissions(10000));
    ASSERT_EQ(libs.webSubmitted.size(), 2u);
    EXPECT_EQ(libs.webSubmitted[1].head.ID, 41u);
}

TEST_F(SaleExport, AccountChargeStartsOneMemberNodeRequestForAnOnlineTill) {
    tillstore::SystemSettingsStruct& sys = tillstore::SystemSettings();
    // The settings that let an account charge be passed on: member data, link 0 switched on, and
    // its adjustments. The path set here must come back in the request.
    sys.setMemberData(1);
    sys.setMemberLink0On(1);
    sys.setMemberLink0SendAdjustments(1);
    sys.setMemberLink0Path(QStringLiteral("/opt/accounts"));
    struct Request {
        int code;
        uint32_t member;
        QString path;
        int64_t amount;
    };
    std::vector<Request> requests;
    // The hooks belong to the process. They are saved, copied and changed in one place, so the
    // others keep working during the test.
    tillstore::SaleAmountHooks before = tillstore::SaleAmountHooksInForce();
    tillstore::SaleAmountHooks h = before;
    h.startMemberRequest = [&](int code, uint32_t member, const QString& path, int64_t amount, platform::ByteView) {
        requests.push_back({code, member, path, amount});
    };
    tillstore::SetSaleAmountHooks(h);
    ASSERT_TRUE(exportRecords({stamp(), item(100, 2, 900), media(65535, 12345)}));
    online = false;
    ASSERT_TRUE(exportRecords({stamp(), item(100, 2, 900), media(65535, 12345)}, 22));
    // Put back before requests goes out of scope, as the replaced hook writes to it by reference.
    tillstore::SetSaleAmountHooks(before);
    ASSERT_EQ(requests.size(), 1u) << "an offline till gets no adjustment";
    EXPECT_EQ(requests[0].code, 4);
    EXPECT_EQ(requests[0].member, 12345u);
    EXPECT_EQ(requests[0].path, QStringLiteral("/opt/accounts"));
    // The charge of 2 at 900 as a change to the account, hence negative.
    EXPECT_EQ(requests[0].amount, -1800);
}

TEST_F(SaleExport, DailyCopyHoldsTheStoredTableAndAFailedWriteStillAnswersTrue) {
    ASSERT_TRUE(exportRecords({stamp(), rec(sr::Table, 12, 0), item(100, 1, 500), media(1, 500)}));
    QByteArray daily = dailyFile();
    // The four records of the sale with a header record before them, eight bytes each.
    ASSERT_EQ(daily.size(), 5 * 8);
    const sales::SaleRecord header{platform::ByteView(daily).sub(0, 8)};
    EXPECT_EQ(header.code(), sr::SaleHeader);
    EXPECT_EQ(header.value(), 21);
    // The till is in the low half of the amount and the area in the high half.
    EXPECT_EQ(header.amount(), 7 | (1 << 16));
    // Byte 16 starts the third record, after the header and the stamp. The table record keeps its
    // place there but changes its code to the stored one.
    EXPECT_EQ(platform::ByteView(daily).u16(16), sr::StoredTable);
    EXPECT_EQ(libs.submitted.back().head.TableNumber, 12u);

    // The day's file cannot be written: the back office has the sale all the same.
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    const QString name = tillstore::FormatDailySalesFileName(today);
    QFile::remove(folder.file(name));
    // A folder under the file's name makes opening it for writing fail, whatever rights the test
    // runs with.
    QDir().mkpath(folder.file(name));
    platform::takeUnsunkActivity();
    // By then the back office has the sale, and answering false would have it posted again. The
    // failure is left to the journal.
    EXPECT_TRUE(exportRecords({stamp(), item(100, 1, 500), media(1, 500)}, 23));
    EXPECT_TRUE(platform::takeUnsunkActivity().join('\n').contains(QStringLiteral("not written: Till ID 7, Sale ID 23")));
}

TEST_F(SaleExport, TimeStampOnlyInTheFirstTwoRecords) {
    // The stamp is the third record here and is not used, so the sale gets today's date. In the
    // second export it is the second record and counts.
    ASSERT_TRUE(exportRecords({item(100, 1, 500), rec(1, 1, 0), stamp(1, 1, 20), media(1, 500)}));
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    const Sale& s = libs.submitted.back();
    EXPECT_EQ(std::make_tuple(s.head.Day, s.head.Month, s.head.Year), std::make_tuple(today.day, today.month, today.year));
    ASSERT_TRUE(exportRecords({item(100, 1, 500), stamp(1, 1, 20), media(1, 500)}));
    // Read from the list again, because adding the second sale may have moved the records that s
    // refers to.
    EXPECT_EQ(libs.submitted.back().head.Year, 2020);
}

TEST_F(SaleExport, CashCounts) {
    // Counted media and a text count, closed, copied to the day's file.
    ASSERT_TRUE(exportRecords({stamp(), clerkMember(6, 0), item(1, 3, 100), rec(sr::TextItem, 2, 16), textRecord("  12.5"),
                               textRecord(""), marker(65033)}));
    // For a count the PLU of an item is the media number and its quantity the number counted. The
    // text item gives media 2 as typed text, and "  12.5" is read without its leading blanks. The
    // clerk has to come before the media and the close after them.
    EXPECT_EQ(libs.calls, (QStringList{"open 7", "clerk 6", "media 1 3", "media 2 12.5", "close"}));
    EXPECT_FALSE(dailyFile().isEmpty());

    // A refused clerk ends it as taken, unclosed, kept aside.
    libs.calls.clear();
    libs.acceptClerk = false;
    libs.refusing = true;
    platform::takeUnsunkActivity();
    EXPECT_TRUE(exportRecords({stamp(), clerkMember(6, 0), item(1, 3, 100), marker(65033)}, 30));
    // The count ends at the refusal: no media is added and nothing is closed, so a half-made count
    // is not completed.
    EXPECT_EQ(libs.calls, (QStringList{"open 7", "clerk 6"}));
    ASSERT_FALSE(unpostedFile().isEmpty());
    EXPECT_EQ(folder.read(unpostedFile()).size(), int(sales::bufferedblock::Size));
    EXPECT_TRUE(platform::takeUnsunkActivity().join('\n').contains(QStringLiteral("Sale not posted")));
}

TEST_F(SaleExport, TillEventsInASale) {
    ASSERT_TRUE(exportRecords({stamp(), rec(sr::Event, 65530, 60009), rec(sr::Event, 65529, 11),
                               rec(sr::Event, 65509, 60005), rec(sr::Event, 65510, 3), rec(sr::Event, 65531, 1),
                               rec(sr::Event, 65493, 2), item(100, 1, 500), media(1, 500)}));
    // Values above 60000 stand for a clerk plus 60001: 60009 is clerk 8 and 60005 is clerk 4,
    // while 11 and 3 are taken as they are. Both reports are asked for by clerk 8. Event 65531
    // leads to no call, and 65493 goes on as a priority message.
    EXPECT_EQ(libs.calls, (QStringList{"report 8 4 7 1", "report 8 3 7 2", "exception 65493 7"}));
    const Sale& s = libs.submitted.back();
    EXPECT_EQ(s.head.ClerkID, 8u) << "the clerk of the first clock event";
    EXPECT_EQ(s.head.ClerkClockOffID, 8u);
    EXPECT_EQ(s.head.ClerkClockOnID, 11u);
}

TEST_F(SaleExport, EventDayOrders) {
    // Kind 22 from an offline till is handed on, with its values.
    online = false;
    ASSERT_TRUE(exportRecords({stamp(), clerkMember(3, 0), item(18497, 1, 0), item(18990, 1, 0), marker(9993)}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].requestKind, 3);
    // The value comes from the item's PLU counted down from 19000: 18990 gives 10. The tests
    // further down use 18997 for 3 and 18989 for 11.
    EXPECT_EQ(orders[0].valueA, 10);
    EXPECT_EQ(orders[0].valueB, 3);
    EXPECT_EQ(orders[0].endpoint.TillID, 7);
    EXPECT_EQ(orders[0].clerk, 3);
    EXPECT_EQ(orders[0].tableRecord.size(), 264);
    EXPECT_EQ(platform::ByteView(orders[0].tableRecord).u16(8), 2);
    // Kind 20 needs the till online: otherwise kept aside and taken.
    EXPECT_TRUE(exportRecords({stamp(), item(18990, 1, 0), marker(9994)}));
    // No order was handed on while the till was offline, yet the answer was true. The sale is in
    // the unposted file and does not hold up the ones behind it.
    EXPECT_EQ(orders.size(), 1u);
    EXPECT_FALSE(unpostedFile().isEmpty());
    online = true;
    EXPECT_TRUE(exportRecords({stamp(), item(18990, 1, 0), marker(9994)}));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1].requestKind, 0);
    EXPECT_TRUE(libs.submitted.empty());
}

// Kept sales posted before a stop, found in the back office by the next
// start: each leaves its file with no call of the libraries, no till event
// (a priority message here) and no daily-file copy; the ones not found are
// posted as ever. Each is looked for by what its post leaves: a movement by
// till, type, sale number and date; a cash count, tried at the noted time,
// by its media from a second before that try on; a transfer request from
// then on; an event-day order by its suite and date. The second count of
// the same media is not taken for the first one's count, nor the second
// request for the first one's transfers.
TEST_F(SaleExport, KeptSalesTheBackOfficeHoldsAreNotPostedAgain) {
    // An event in each sale, so the calls recorded show which sales were walked for posting and
    // which were merely recognised.
    const QByteArray event = rec(sr::Event, 65493, 2);
    const std::vector<std::pair<uint16_t, std::vector<QByteArray>>> sales = {
        {40, {stamp(), clerkMember(4, 0), event, item(100, 2, 450), marker(65030)}},      // adjustment, held
        {41, {stamp(), clerkMember(4, 0), event, item(100, 2, 450), marker(65030)}},      // adjustment
        {42, {clerkMember(4, 0), event, item(1, 3, 100), marker(65033)}},                 // cash count, held
        {43, {clerkMember(4, 0), event, item(1, 3, 100), marker(65033)}},                 // cash count
        {44, {stamp(), event, item(18997, 1, 0), item(18488, 1, 0), marker(9994)}},       // order of suite 3, held
        {45, {stamp(), event, item(18996, 1, 0), item(18488, 1, 0), marker(9994)}},       // order of suite 4
        {46, {clerkMember(4, 0), event, item(100, 2, 450), marker(65032)}},               // transfer request, held
        {47, {clerkMember(4, 0), event, item(100, 2, 450), marker(65032)}},               // transfer request
    };
    // One of each pair is held. The second sale of a pair has the same content where it can, to
    // show that one find does not answer for two sales.
    libs.heldMovements = {40};
    libs.heldCount = 91;
    libs.heldOrders = {3};
    libs.heldTransfers = {81, 82};  // the request's two transfers
    const double tried = 46086.5;  // noon, 5 March 2026
    QByteArray file, notes;
    for (const auto& [number, records] : sales) {
        const QByteArray saleBlocks = sales::MakeBufferedSaleBlock(7, block(number, 0, records, -1, 1));
        file += saleBlocks;
        // A note is 12 bytes followed by the sale's blocks: the length of the blocks in four
        // bytes, then the time of the try as a double in eight.
        QByteArray n(12, '\0');
        platform::ByteView(n).setU32(0, uint32_t(saleBlocks.size()));
        // Copied byte by byte, because offset 4 need not be aligned for a double.
        std::memcpy(n.data() + 4, &tried, sizeof tried);
        notes += n + saleBlocks;
    }
    folder.write(QStringLiteral("Unposted20260305.sls"), file);
    folder.write(QStringLiteral("Unposted20260305.sls.posting"), notes);
    backoffice::SqlSaleExport e(libs, services);
    // Counts the sales posted now: 41, 43, 45 and 47. The four found in the back office leave the
    // file without being counted.
    EXPECT_EQ(e.PostKeptSales(), 4);
    EXPECT_FALSE(folder.exists(QStringLiteral("Unposted20260305.sls")));
    EXPECT_FALSE(folder.exists(QStringLiteral("Unposted20260305.sls.posting")));
    // 14:30:15, and a second before noon, as six decimals of a day.
    const QString at = QStringLiteral("46086.604340"), fromNoon = QStringLiteral("46086.499988");
    // The second count is asked with 1 taken and the second request with 2, the two transfers 81
    // and 82. One second is about 0.0000116 of a day, so noon less a second prints as
    // 46086.499988.
    EXPECT_EQ(libs.asked, (QStringList{"movement 7 13 40 " + at, "movement 7 13 41 " + at, "count 7 1x3 from " + fromNoon + " taken 0",
                                       "count 7 1x3 from " + fromNoon + " taken 1", "order 3 " + at, "order 4 " + at,
                                       "transfer 7 from " + fromNoon + " taken 0", "transfer 7 from " + fromNoon + " taken 2"}));
    ASSERT_EQ(libs.documents.size(), 2u);
    EXPECT_TRUE(QString::fromLatin1(libs.documents[0]).contains(QStringLiteral("<SALENUMBER>41</SALENUMBER>")));
    EXPECT_TRUE(QString::fromLatin1(libs.documents[1]).contains(QStringLiteral("<TYPE>9</TYPE><SALENUMBER>47</SALENUMBER>")))
        << document().toStdString();
    // Sale 43 shows that events are reported in record order inside a count: after the clerk and
    // before the media.
    EXPECT_EQ(libs.calls, (QStringList{"exception 65493 7", "open 7", "clerk 4", "exception 65493 7", "media 1 3", "close",
                                       "exception 65493 7", "exception 65493 7"}))
        << "the events of the posted sales only: 41, 43, 45 and 47";
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].valueA, 4);
    EXPECT_EQ(QString::number(orders[0].dateTime, 'f', 6), at) << "stamped: the stamp's date";
    // Only the cash count that was posted is copied to the day's file.
    QByteArray daily = dailyFile();
    int copies = 0;
    // The daily file is a plain run of eight-byte records, so the sales in it are found by their
    // header records, which carry the sale number at byte 2.
    for (qsizetype at8 = 0; at8 + 8 <= daily.size(); at8 += 8)
        if (platform::ByteView(reinterpret_cast<uint8_t*>(daily.data() + at8), 8).u16(0) == sr::SaleHeader) {
            ++copies;
            EXPECT_EQ(platform::ByteView(reinterpret_cast<uint8_t*>(daily.data() + at8), 8).u16(2), 43);
        }
    EXPECT_EQ(copies, 1);
}

// Stocktakes, stand counts and summary requests leave nothing in the back
// office to be found by but the key their post stores with them: a noted
// try is looked for by its key (file, noted date and slots), a held one
// leaves the file unposted with no till event, one not held is posted with
// its key, and so is one tried for the first time (under the key of its
// new note, not looked for). Other kinds post no key. Once the file is
// rewritten every key of its tries goes.
TEST_F(SaleExport, KeptStocktakesAndSummariesAreFoundByTheKeyOfTheirTry) {
    const QByteArray event = rec(sr::Event, 65493, 2);
    struct Kept {
        uint16_t number;
        std::vector<QByteArray> records;
        // noted means that a try was written down before the stop, held that the back office has
        // what this try posted. A sale can be held here only if it is noted, since its key needs
        // the time of the try.
        bool noted, held;
    };
    const std::vector<Kept> kept = {
        {60, {stamp(), clerkMember(4, 0), event, item(100, 2, 450), marker(65035)}, true, true},    // adding stocktake
        {61, {stamp(), clerkMember(4, 0), event, item(100, 2, 450), marker(65028)}, true, false},   // start count
        {62, {clerkMember(4, 0), event, item(100, 2, 450), marker(65039)}, false, false},           // adding end count
        {63, {clerkMember(3, 0), event, item(18497, 1, 0), item(18990, 1, 0), marker(9993)}, true, true},  // summary
        {64, {clerkMember(3, 0), event, item(18497, 1, 0), item(18989, 1, 0), marker(9993)}, true, false},
        {65, {stamp(), clerkMember(4, 0), event, item(100, 2, 450), marker(65034)}, false, false},  // adjustment
    };
    const QString name = QStringLiteral("Unposted20260305.sls");
    const double tried = 46086.5;
    QByteArray file, notes;
    std::map<uint16_t, QString> keyOf;
    for (const Kept& k : kept) {
        const QByteArray saleBlocks = sales::MakeBufferedSaleBlock(7, block(k.number, 0, k.records, -1, 1));
        file += saleBlocks;
        // Such a sale gets neither a note nor a key, so the export meets it as one not tried
        // before.
        if (!k.noted) continue;
        QByteArray n(12, '\0');
        platform::ByteView(n).setU32(0, uint32_t(saleBlocks.size()));
        std::memcpy(n.data() + 4, &tried, sizeof tried);
        notes += n + saleBlocks;
        // Made from the same file name, time and blocks as the notes hold. If one of them
        // differed, the export would look for another key and post the sale a second time.
        keyOf[k.number] = backoffice::KeptSalePostKey(name, tried, saleBlocks);
        if (k.held) libs.heldKeys.insert(keyOf[k.number]);
    }
    // The two held sales must have keys of their own; equal keys would fall together in the set
    // and leave one.
    ASSERT_EQ(std::set<QString>(libs.heldKeys).size(), 2u);
    folder.write(name, file);
    folder.write(name + QStringLiteral(".posting"), notes);
    backoffice::SqlSaleExport e(libs, services);
    // Taken on both sides of the run, because the export reads the clock somewhere between and the
    // cut-off checked at the end depends on it.
    const double before = platform::toDateTimeValue(platform::clock().now());
    EXPECT_EQ(e.PostKeptSales(), 4);
    const double after = platform::toDateTimeValue(platform::clock().now());
    EXPECT_FALSE(folder.exists(name));
    EXPECT_FALSE(folder.exists(name + QStringLiteral(".posting")));
    // Sale 62 is not asked for, as it has no earlier try and so no key. The adjustment 65 has no
    // note either but is still looked for, by its type, number and stamp.
    EXPECT_EQ(libs.asked, (QStringList{"key " + keyOf[60], "key " + keyOf[61], "key " + keyOf[63], "key " + keyOf[64],
                                       "movement 7 12 65 " + QStringLiteral("46086.604340")}));
    // 61 and 62 with their keys, 65 without.
    ASSERT_EQ(libs.documents.size(), 3u);
    EXPECT_TRUE(QString::fromLatin1(libs.documents[0]).contains(QStringLiteral("<TYPE>10</TYPE><SALENUMBER>61</SALENUMBER>")));
    EXPECT_EQ(libs.documentKeys[0], keyOf[61]);
    EXPECT_TRUE(QString::fromLatin1(libs.documents[1]).contains(QStringLiteral("<TYPE>11</TYPE><SALENUMBER>62</SALENUMBER>")));
    // The test cannot work out this key, because the time in the new note is the export's own. It
    // checks the length and, further down, that the same key was dropped.
    EXPECT_EQ(libs.documentKeys[1].size(), 40) << "a first try posts under the key of its new note";
    EXPECT_FALSE(keyOf.count(62));
    EXPECT_TRUE(libs.documentKeys[2].isEmpty());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].valueA, 11) << "64's suite";
    EXPECT_EQ(orders[0].keptKey, keyOf[64]);
    EXPECT_EQ(libs.calls, (QStringList{"exception 65493 7", "exception 65493 7", "exception 65493 7", "exception 65493 7"}))
        << "the events of the posted sales only: 61, 62, 64 and 65";
    EXPECT_EQ(libs.droppedKeys.size(), 6) << "the four noted tries and the two first ones";
    // Five of the six keys. The sixth belongs to sale 65, whose post carries no key for the test
    // to compare with.
    for (const QString& k : {keyOf[60], keyOf[61], keyOf[63], keyOf[64], libs.documentKeys[1]})
        EXPECT_TRUE(libs.droppedKeys.contains(k)) << k.toStdString();
    // Keys no rewrite dropped go when they are 30 days old.
    ASSERT_EQ(libs.droppedBefore.size(), 1u);
    // The cut-off is the export's time less 30 days, so it lies between the two readings less 30.
    EXPECT_GE(libs.droppedBefore[0], before - 30);
    EXPECT_LE(libs.droppedBefore[0], after - 30);
}

// Numbers in the document keep "." whatever the C library's locale says.
TEST_F(SaleExport, DocumentNumbersIgnoreTheLocale) {
    QTemporaryDir locales;
    // The locale is compiled into a folder of the test, so the machine does not need to have a
    // German one installed.
    ASSERT_EQ(QProcess::execute(QStringLiteral("localedef"),
                                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                 locales.filePath(QStringLiteral("de_DE.UTF-8"))}),
              0);
    // Points the C library at that folder, which must happen before the locale is set below.
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    // Copied into a string, since the text setlocale returns may be overwritten by the next call.
    const std::string before = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // The result is kept and checked after the locale is back, so a failed export does not leave a
    // decimal comma to the tests that follow.
    const bool ok = exportRecords({stamp(), item(100, 10015, 333), rec(sr::TextItem, 5, 16), textRecord("2.5"), textRecord(""),
                                   marker(65025)});
    setlocale(LC_ALL, before.c_str());
    qunsetenv("LOCPATH");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(document().contains(QStringLiteral("<DATETIME>") + StampText + QStringLiteral("</DATETIME>")));
    // 1.5 at 333 is 499.5, which is rounded to a whole cent before it is written, hence 500.00 and
    // not 499.50.
    EXPECT_TRUE(document().contains(QStringLiteral("<TOTPRICE>500.00</TOTPRICE><QTY>1.50</QTY>")));
    // A count given as text goes into the document as typed, with a plain 0 as its price and no
    // added decimals.
    EXPECT_TRUE(document().contains(QStringLiteral("<PLU>5</PLU><PLID>1</PLID><TOTPRICE>0</TOTPRICE><QTY>2.5</QTY>")));
}

TEST(SaleTexts, ParseTillAmountReadsTheWholeText) {
    // Blanks, tabs and line ends around the number are skipped and text after it is ignored. Where
    // there is no number the answer is 0, and a number too large for a double also gives 0 instead
    // of infinity.
    const std::vector<std::pair<QByteArray, double>> cases = {
        {"   12.5  ", 12.5}, {"12345678901234.50", 12345678901234.5}, {"letters", 0}, {"", 0},
        {"\t-3\r\n", -3}, {"7 apples", 7}, {".5", 0.5}, {"1e999", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(backoffice::ParseTillAmount(text), value) << text.constData();
    // The highest 16-bit clerk number has to print as 65535 and not as -1.
    EXPECT_EQ(backoffice::ClerkElement(65535), QStringLiteral("<CLERKID>65535</CLERKID>"));
    EXPECT_EQ(backoffice::MemberElement(0), QStringLiteral("<MEMBERID>0</MEMBERID>"));
}

// The program's bindings against a data-access library that lacks the
// movement export and the result calls.
TEST(SaleBindings, MissingExportsAnswerFalseAndAreReportedOnce) {
    testsupport::TempProgramFolder folder;
    // The library is copied under its Linux name while the path below keeps the Windows one, so
    // the test also goes through the step from one name to the other.
    QFile::copy(QStringLiteral(QUENBY_STANDIN), folder.file(QStringLiteral("libQuenby.so")));
    const QString before = updates::DataAccessLibraryPath();
    updates::SetDataAccessLibraryPath(QStringLiteral("Quenby.dll"));
    // Both resets are needed for the library to be looked up afresh, as an earlier test may have
    // left one loaded and its functions resolved.
    updates::SQLDataAccessCore::ResetForTests();
    backoffice::ResetSaleBindings();
    platform::takeUnsunkActivity();
    backoffice::SaleLibraries& libs = backoffice::ProgramSaleLibraries();
    EXPECT_FALSE(libs.MovementXMLAdd("<MOVEMENT/>"));
    EXPECT_FALSE(libs.MovementXMLAdd("<MOVEMENT/>"));
    // Two calls failed but there is one line: the failed lookup is remembered, so a till sending
    // many sales does not fill the journal.
    EXPECT_EQ(platform::takeUnsunkActivity().filter(QStringLiteral("Unable to load function MovementXMLAdd")).size(), 1);
    // A failure stays one when the library cannot say why.
    EXPECT_FALSE(backoffice::ReportDataAccessResult(1016));
    // 0 is the result code for success, the one case in which the answer is true here.
    EXPECT_TRUE(backoffice::ReportDataAccessResult(0));
    EXPECT_FALSE(libs.CashCountClose());
    KelvoSaleRecord sale{};
    sale.Size = sizeof sale;
    // An unavailable library gives a code other than 0, the same as a refusal, so the sale does
    // not count as accepted.
    EXPECT_EQ(libs.SubmitSQLSale(sale, 0), 1) << "no sales-submission library";
    EXPECT_EQ(platform::takeUnsunkActivity().filter(QStringLiteral("SubmitSQLSale")).size(), 1);
    // Drops what was bound to the test's library before its folder goes, so that later tests start
    // from the earlier path.
    backoffice::ResetSaleBindings();
    updates::SQLDataAccessCore::ResetForTests();
    updates::SetDataAccessLibraryPath(before);
}

} // namespace
