// A till's MOVEMENT document through MovementXMLAdd and a till's sale record
// through SubmitKLSSale: each posted whole in one transaction or refused
// with nothing of it kept.
#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <optional>

#include "dataaccess/movementxml.h"
#include "framework/db/registrydirector.h"
#include "platform/settings.h"
#include "tests/support/delayproxy.h"
#include "tests/support/waitfor.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

// A document of till 1 at location 1; the parts between header and media.
QString Document(int type, const QString& stock, const QString& media = {}, const QString& clerk = QStringLiteral("5"),
                 const QString& more = {}) {
    return QStringLiteral("<MOVEMENT><HEADER><TYPE>%1</TYPE>%5<SALENUMBER>12</SALENUMBER><TILLID>1</TILLID><LOCATIONID>1"
                          "</LOCATIONID><DATETIME>46082.5</DATETIME><OVERWRITE>1</OVERWRITE><CLERKID>%4</CLERKID>"
                          "<MEMBERID>0</MEMBERID></HEADER><STOCKITEMS>%2</STOCKITEMS><MEDIAITEMS>%3</MEDIAITEMS></MOVEMENT>")
        .arg(type)
        .arg(stock, media, clerk, more);
}
QString Plu(int plu, const char* total, const char* qty) {
    return QStringLiteral("<STOCK><PLU>%1</PLU><PLID>1</PLID><TOTPRICE>%2</TOTPRICE><QTY>%3</QTY><CLERKID>5</CLERKID></STOCK>")
        .arg(plu)
        .arg(QLatin1String(total), QLatin1String(qty));
}

class MovementDocuments : public HostTest {
protected:
    int32_t Add(const QString& d) { return q().MovementXMLAdd(d.toLatin1().constData()); }
    qint64 Rows() { return Number(QStringLiteral("select count(*) from tblLocationStockMovement")); }
};

TEST_P(MovementDocuments, ADocumentIsPostedThroughTheMovementCalls) {
    ASSERT_EQ(Add(Document(12, Plu(100, "900.00", "2.00") + Plu(200, "250.00", "1.50"))), 0) << Message().toStdString();
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementXMLAdd OK."));
    EXPECT_EQ(Rows(), 2);
    // An inventory-in adjustment: the stand moves by the counted 1.5.
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement where StockID = 402")), -1.5);
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblLocationStockMovement where StockID = 401")), 301);
    EXPECT_EQ(Number(QStringLiteral("select SaleNumber from tblLocationStockMovement where StockID = 401")), 12);
}

// Texts that are no such document, and documents refused part-way: no row.
TEST_P(MovementDocuments, ABadOrRefusedDocumentLeavesNoRow) {
    const QString good = Plu(100, "900.00", "2.00");
    const std::vector<std::pair<const char*, QString>> cases = {
        {"refused mid-way: an unknown PLU after a good line", Document(12, good + Plu(999, "1.00", "1.00"))},
        {"an unknown media after good lines", Document(18, good, QStringLiteral("<MEDIA><LOGID>77</LOGID><AMOUNT>5</AMOUNT></MEDIA>"))},
        {"an unknown till", QString(Document(12, good)).replace(QStringLiteral("<TILLID>1<"), QStringLiteral("<TILLID>9<"))},
        {"an extra tag", QString(Document(12, good)).replace(QStringLiteral("</QTY>"), QStringLiteral("</QTY><X>1</X>"))},
        {"a missing tag", QString(Document(12, good)).remove(QStringLiteral("<OVERWRITE>1</OVERWRITE>"))},
        {"white space", QString(Document(12, good)).replace(QStringLiteral("<STOCKITEMS>"), QStringLiteral("<STOCKITEMS> "))},
        {"a decimal comma", Document(12, Plu(100, "900,00", "2.00"))},
        {"a bare header", QStringLiteral("<MOVEMENT><HEADER></HEADER></MOVEMENT>")},
        {"no movement type", Document(50, good)},
        {"a number beyond 32 bits", Document(12, Plu(100, "900.00", "2.00")).replace(QStringLiteral("<SALENUMBER>12<"),
                                                                                    QStringLiteral("<SALENUMBER>99999999999<"))},
        {"text after the end", Document(12, good) + QStringLiteral("<MOVEMENT>")},
        {"random text", QStringLiteral("Bar <STOCK> 12 & ]]>")},
        {"empty", QString()},
    };
    for (const auto& [name, doc] : cases) {
        EXPECT_EQ(Add(doc), 1010) << name;
        EXPECT_TRUE(Message().startsWith(QStringLiteral("DataAccessModule : MovementXMLAdd Failed - "))) << name;
        EXPECT_EQ(Rows(), 0) << name;
    }
    // The module is left with nothing open: the next document posts alone.
    ASSERT_EQ(Add(Document(12, good)), 0) << Message().toStdString();
    EXPECT_EQ(Rows(), 1);
}

TEST_P(MovementDocuments, ReasonNamesTheRefusal) {
    EXPECT_EQ(Add(Document(12, Plu(999, "1.00", "1.00"))), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementXMLAdd Failed - MovementAddStock2 Failed - Invalid Stock ID (999)"));
    EXPECT_EQ(Add(QStringLiteral("<MOVEMENT><HEADER><TYPE>8</TYPE><SALE>")), 1010);
    EXPECT_TRUE(Message().contains(QStringLiteral("expected <SALENUMBER>"))) << Message().toStdString();
}

// A number is read in its plain forms only: digits with a sign in front, a
// fraction and an exponent for a quantity; anything else refuses the whole
// document and names the value.
TEST(MovementReader, NumbersAreTakenInTheirPlainFormsOnly) {
    struct Case {
        const char* qty;
        const char* saleNumber;
        bool read;
        double quantity;
    };
    const Case cases[] = {
        {"2", "12", true, 2},
        {"-2.50", "12", true, -2.5},
        {"1.5e2", "12", true, 150},
        {"1E-1", "12", true, 0.1},
        {"12345678901234567890.5", "12", true, 12345678901234567890.5},
        {"2\n", "12\n", true, 2}, // one closing line feed, as before
        {"2\n\n", "12", false, 0},
        {"2", "12\n\n", false, 0},
        {"123456789012345678901", "12", false, 0}, // 21 digits
        {"1.", "12", false, 0},
        {".5", "12", false, 0},
        {"1e", "12", false, 0},
        {"1e1234", "12", false, 0},
        {"+1", "12", false, 0},
        {" 1", "12", false, 0},
        {"1,5", "12", false, 0},
        {"0x10", "12", false, 0},
        {"\u0661", "12", false, 0}, // an Arabic-Indic one
        {"2", "-1", false, 0},       // below the range
        {"2", "1.0", false, 0},
        {"2", "", false, 0},
        {"", "12", false, 0},
    };
    for (const Case& c : cases) {
        const QString text = Document(12, QStringLiteral("<STOCK><PLU>100</PLU><PLID>1</PLID><TOTPRICE>900</TOTPRICE><QTY>") +
                                              QString::fromUtf8(c.qty) +
                                              QStringLiteral("</QTY><CLERKID>5</CLERKID></STOCK>"))
                                 .replace(QStringLiteral("<SALENUMBER>12<"),
                                          QStringLiteral("<SALENUMBER>") + QString::fromUtf8(c.saleNumber) + QLatin1Char('<'));
        QString why;
        const auto d = dataaccess::ReadMovementDocument(text, why);
        ASSERT_EQ(d.has_value(), c.read) << c.qty << " / " << c.saleNumber << ": " << why.toStdString();
        if (!d) {
            EXPECT_TRUE(why.contains(QStringLiteral("is not a"))) << why.toStdString();
            continue;
        }
        ASSERT_EQ(d->stock.size(), 1u);
        EXPECT_DOUBLE_EQ(d->stock[0].quantity, c.quantity) << c.qty;
        EXPECT_EQ(d->saleNumber, 12);
    }
    // A mismatched tag is named with the place it was looked for.
    QString why;
    EXPECT_FALSE(dataaccess::ReadMovementDocument(QString(Document(12, Plu(100, "9", "1"))).replace(QStringLiteral("</QTY>"), QStringLiteral("</QTX>")), why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("expected </QTY> at character "))) << why.toStdString();
}

// A document's numbers are the values the C locale's general reading gives
// their texts, bit for bit: short decimals and whole numbers (which the
// reader takes digit by digit), and the longer ones, exponents and signed
// zeros beside them. A whole number out of its range refuses the document
// by the same reason, however many digits it has.
TEST(MovementReader, NumbersAreTheGeneralReadingsOfTheirTexts) {
    using TMovementStock = dataaccess::TMovementDocument::Stock;
    std::vector<QByteArray> reals = {"0", "-0", "0.0", "-0.00", "0.1", "0.3", "-0.7", "2.675", "1.005", "46082.5",
                                     "999999999999999", "-999999999999999", "9999999999999999", "99999999999999.9",
                                     "0.00000000000001", "0.000000000000001", "0.0000000000000001", "9007199254740993",
                                     "123456789012345.5", "12345678901234567890.12345678901234567890", "000000000000000001",
                                     "0.123456789012345", "1.23456789012345", "5e-324", "1.7976931348623157e308", "1e22",
                                     "2.5E+3", "0.1e1", "007.50", "00000000000000000000"};
    std::vector<QByteArray> wholes = {"0", "-0", "7", "0007", "2147483647", "-2147483648", "2147483648", "-2147483649",
                                      "999999999999999999", "-999999999999999999", "1000000000000000000", "9223372036854775807",
                                      "9223372036854775808", "-9223372036854775809", "0000000000000000000"};
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed](uint64_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % n;
    };
    auto digits = [&](int n) {
        QByteArray d;
        for (int i = 0; i < n; ++i) d += char('0' + next(10));
        return d;
    };
    for (int k = 0; k < 20000; ++k) {
        QByteArray r = next(4) == 0 ? "-" : "";
        r += digits(1 + int(next(k % 3 == 0 ? 20 : 9)));
        if (next(3) != 0) r += "." + digits(1 + int(next(k % 5 == 0 ? 20 : 7)));
        if (next(50) == 0) r += "e" + QByteArray::number(int(next(40)) - 20);
        reals.push_back(r);
        wholes.push_back((next(4) == 0 ? "-" : "") + digits(1 + int(next(k % 50 == 0 ? 19 : 9))));
    }
    const auto line = [](const QByteArray& plid, const QByteArray& qty) {
        return QStringLiteral("<STOCK><PLU>1</PLU><PLID>%1</PLID><TOTPRICE>%2</TOTPRICE><QTY>%2</QTY><CLERKID>5</CLERKID></STOCK>")
            .arg(QLatin1String(plid), QLatin1String(qty));
    };
    // A whole number out of its range refuses the document, named.
    std::vector<QByteArray> inRange;
    for (const QByteArray& w : wholes) {
        bool ok = false;
        const qlonglong n = w.toLongLong(&ok);
        if (ok && n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
            inRange.push_back(w);
            continue;
        }
        QString why;
        EXPECT_FALSE(dataaccess::ReadMovementDocument(Document(12, line(w, "1")), why).has_value()) << w.constData();
        EXPECT_TRUE(why.startsWith(QStringLiteral("PLID is not a whole number in range: \"") + QLatin1String(w) +
                                   QStringLiteral("\" at character ")))
            << why.toStdString();
    }
    ASSERT_GT(inRange.size(), 15000u);
    constexpr size_t kLines = 2000;
    for (size_t from = 0; from < reals.size(); from += kLines) {
        QString stock;
        const size_t to = std::min(reals.size(), from + kLines);
        for (size_t i = from; i < to; ++i)
            stock += line(inRange[i % inRange.size()], reals[i]);
        QString why;
        const auto d = dataaccess::ReadMovementDocument(Document(12, stock), why);
        ASSERT_TRUE(d.has_value()) << why.toStdString();
        ASSERT_EQ(d->stock.size(), to - from);
        for (size_t i = from; i < to; ++i) {
            const TMovementStock& s = d->stock[i - from];
            bool ok = false;
            const double expected = reals[i].toDouble(&ok);
            ASSERT_TRUE(ok) << reals[i].constData();
            EXPECT_EQ(std::bit_cast<uint64_t>(s.quantity), std::bit_cast<uint64_t>(expected)) << reals[i].constData();
            EXPECT_EQ(std::bit_cast<uint64_t>(s.totalPrice), std::bit_cast<uint64_t>(expected)) << reals[i].constData();
            EXPECT_EQ(s.priceLevel, inRange[i % inRange.size()].toLongLong()) << inRange[i % inRange.size()].constData();
        }
    }
}

class KLSSales : public HostTest {
protected:
    int32_t Submit(const KelvoSaleRecord& s) {
        static auto fn = q().fn<decltype(&::SubmitKLSSale)>("SubmitKLSSale");
        return fn(&s);
    }
    qint64 Sales_() { return Number(QStringLiteral("select count(*) from tblCapturedSaleNew")); }
    KelvoSaleRecord Sale(uint32_t number) {
        KelvoSaleRecord s{};
        s.Size = sizeof s;
        s.ID = number;
        s.TerminalID = 1;
        s.RevenueCenterID = 1;
        s.Day = 1;
        s.Month = 3;
        s.Year = 2026;
        s.Hour = 12;
        s.ClerkID = 5;
        s.CreditCard = "************1234";
        s.SaleItems = items;
        s.SaleItemCount = 2;
        s.Tenders = tenders;
        s.TenderCount = 1;
        s.TaxItems = taxes;
        s.TaxItemCount = 1;
        return s;
    }
    KLSSaleItemRecord items[2] = {{100, 1.75, 700, "Lager", 0, 1, 0}, {19496, 1, -2, nullptr, 0, 1, 0}};
    KLSTenderRecord tenders[1] = {{1, 698, nullptr, 0, 0}};
    KLSTaxLineRecord taxes[1] = {{65490, 64}};
};

TEST_P(KLSSales, ASaleRecordIsStoredOnceWithItsWholeNumbers) {
    KelvoSaleRecord s = Sale(31);
    s.MemberID = 70001;
    s.Redemption = -2500;
    ASSERT_EQ(Submit(s), 0) << Message().toStdString();
    EXPECT_EQ(Sales_(), 1);
    EXPECT_EQ(Number(QStringLiteral("select TillLogicalID from tblCapturedSaleNew")), 1);
    EXPECT_EQ(Text(QStringLiteral("select CreditCard from tblCapturedSaleNew")), QStringLiteral("************1234"));
    EXPECT_EQ(Number(QStringLiteral("select MemberID from tblCapturedSaleNew")), 70001);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblCapturedSaleNewItem where StockID = 100")), 1.75);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Price from tblCapturedSaleNewItem where StockID = 100")), 7.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Price from tblCapturedSaleNewItem where StockID = 19496")), -0.02);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewTransaction")), 2) << "the tender and the tax";
    // The same till, sale and date again: answered as stored, stored once.
    ASSERT_EQ(Submit(s), 0);
    EXPECT_EQ(Sales_(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 2);
}

TEST_P(KLSSales, ABrokenRecordIsRefusedAndNothingStored) {
    struct Case {
        const char* name;
        std::function<void(KelvoSaleRecord&)> change;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"another size", [](KelvoSaleRecord& s) { s.Size = 12; }, 1010},
        {"a count beyond any sale", [](KelvoSaleRecord& s) { s.SaleItemCount = 1 << 30; }, 1010},
        {"a negative count", [](KelvoSaleRecord& s) { s.TenderCount = -1; }, 1010},
        {"lines without their array", [](KelvoSaleRecord& s) { s.TaxItems = nullptr; }, 1010},
        {"no such day", [](KelvoSaleRecord& s) { s.Month = 13; }, 1010},
        {"sale number 0", [](KelvoSaleRecord& s) { s.ID = 0; }, 1017},
    };
    for (const Case& c : cases) {
        KelvoSaleRecord s = Sale(40);
        c.change(s);
        EXPECT_EQ(Submit(s), c.result) << c.name;
        EXPECT_EQ(Sales_(), 0) << c.name;
    }
    items[0].Qty = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Submit(Sale(41)), 1010);
    static auto fn = q().fn<decltype(&::SubmitKLSSale)>("SubmitKLSSale");
    EXPECT_EQ(fn(nullptr), 1010);
    EXPECT_EQ(Sales_(), 0);
}

// The back office's own sale refused at its header, at its second line or
// at its second payment (each the second row of an insert of two): the
// call fails, nothing of the record stays (the captured sale and its rows
// go back with the sale) and the failure is counted; with the refusal gone
// the same record stores whole.
TEST_P(KLSSales, ARefusedBackOfficeSaleStoresNothingOfTheRecord) {
    const struct {
        const char* table;
        const char* refused;
    } cases[] = {
        {"tblSale", "1 = 1"},
        {"tblSaleItem", "new.TotalPrice < 0"},
        {"tblSaleTransaction", "new.Amount > 1"},
    };
    const QStringList tables{QStringLiteral("tblCapturedSaleNew"), QStringLiteral("tblCapturedSaleNewItem"),
                             QStringLiteral("tblCapturedSaleNewTransaction"), QStringLiteral("tblSale"),
                             QStringLiteral("tblSaleItem"), QStringLiteral("tblSaleTransaction")};
    uint32_t number = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        const qint64 failed = Number(QStringLiteral("select COALESCE(max(Failed), 0) from tblCapturedSaleState"));
        Refuse(table, QLatin1String(c.refused));
        const KelvoSaleRecord s = Sale(++number);
        EXPECT_EQ(Submit(s), 1010);
        EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : SubmitKLSSale Failed - Captured sale could not be saved."));
        for (const QString& t : tables)
            EXPECT_EQ(Number(QStringLiteral("select count(*) from ") + t), 0) << t.toStdString();
        EXPECT_EQ(Number(QStringLiteral("select Failed from tblCapturedSaleState")), failed + 1);
        if (backend() == framework::db::TBackend::PostgreSQL) {
            Exec(QStringLiteral("drop trigger refuse_%1 on %1").arg(table));
        } else {
            Exec(QStringLiteral("drop trigger refuse_%1_insert").arg(table));
            Exec(QStringLiteral("drop trigger refuse_%1_update").arg(table));
        }
        ASSERT_EQ(Submit(s), 0) << Message().toStdString();
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 2);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where SaleNumber = '%1'").arg(number)), 1);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 2);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction")), 2);
        for (const QString& t : tables)
            Exec(QStringLiteral("delete from ") + t);
    }
}

// After a failed call the host asks whether the back office still
// answers: yes after a refused record, no once the server is lost (the
// PostgreSQL server takes no connection to the database and has dropped the
// library's), yes again when it is back; the failure's result stays.
TEST_P(KLSSales, AfterAFailureTheLibraryTellsARefusalFromALostBackOffice) {
    static auto connected = q().fn<decltype(&::BackOfficeConnected)>("BackOfficeConnected");
    KelvoSaleRecord bad = Sale(50);
    bad.Month = 13;
    ASSERT_EQ(Submit(bad), 1010);
    const QString why = Message();
    EXPECT_EQ(connected(), 1) << "a refusal: the back office answers";
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), why);
    if (backend() != framework::db::TBackend::PostgreSQL) return;  // no server to lose

    std::optional<LostServer> server(std::in_place, *this);
    ASSERT_EQ(Submit(Sale(51)), 1010) << "not stored while the server is lost";
    const QString lost = Message();
    EXPECT_EQ(connected(), 0) << "an outage";
    EXPECT_EQ(connected(), 0) << "still";
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), lost);
    server.reset();
    // The main thread's login is a worker's, tried again by itself.
    EXPECT_TRUE(testsupport::waitFor([&] { return connected() == 1; })) << "the server is back";
    ASSERT_EQ(Submit(Sale(51)), 0) << Message().toStdString();
    EXPECT_EQ(Sales_(), 1);
}

// A call the back office itself failed is no refusal, though the back
// office answers the host's question afterwards: a column missing, and on
// the server a session it ended while it takes no new one (the call fails
// whether its statement meets the end or the connection is opened again
// first; once the server takes sessions again the question opens a new
// one). Told once; the same record stores whole once mended.
TEST_P(KLSSales, AFailureOfTheBackOfficeItselfIsNoRefusal) {
    static auto connected = q().fn<decltype(&::BackOfficeConnected)>("BackOfficeConnected");
    struct Fault {
        const char* name;
        bool serverOnly;
        std::function<void()> make, mend;
    };
    std::optional<LostServer> lost;
    const std::vector<Fault> faults{
        {"a column missing", false,
         [&] { Exec(QStringLiteral("alter table tblCapturedSaleNewItem rename column PriceLevelID to PriceLevelGone")); },
         [&] { Exec(QStringLiteral("alter table tblCapturedSaleNewItem rename column PriceLevelGone to PriceLevelID")); }},
        {"a session the server ended", true, [&] { lost.emplace(*this); }, [&] { lost.reset(); }},
    };
    uint32_t number = 70;
    for (const Fault& f : faults) {
        if (f.serverOnly && backend() != framework::db::TBackend::PostgreSQL) continue;
        SCOPED_TRACE(f.name);
        const KelvoSaleRecord s = Sale(++number);
        ASSERT_EQ(Submit(s), 0) << Message().toStdString();  // the library's session is open
        const KelvoSaleRecord next = Sale(++number);
        f.make();
        EXPECT_EQ(Submit(next), 1010);
        EXPECT_EQ(connected(), 0) << "an outage";
        f.mend();
        // The main thread's new login is a worker's, tried again by itself.
        EXPECT_TRUE(testsupport::waitFor([&] { return connected() == 1; })) << "asked again: the back office answers";
        ASSERT_EQ(Submit(next), 0) << Message().toStdString();
    }
    EXPECT_EQ(Sales_(), backend() == framework::db::TBackend::PostgreSQL ? 4 : 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MovementDocuments, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, KLSSales, DB_ENGINES);

// The library's back office reached through a proxy that counts the round
// trips: a server a network hop away costs a posting its round trips, each
// the distance twice.
class KLSSalesAtADistance : public KLSSales {
protected:
    void SetUp() override {
        KLSSales::SetUp();
        if (HasFatalFailure()) return;
        const auto pg = dbtest::Pg();
        ASSERT_TRUE(pg);
        testsupport::DelayProxy::Options o;
        o.targetHost = pg->host.toStdString();
        o.targetPort = uint16_t(pg->port);
        proxy = std::make_unique<testsupport::DelayProxy>(o);
        std::string why;
        ASSERT_TRUE(proxy->start(&why)) << why;
        q().Finalize();
        platform::SettingsStore::machine().writeString(framework::db::kPalomirKey, QStringLiteral("ServerName"),
                                                       QStringLiteral("127.0.0.1:%1").arg(proxy->port()));
        ASSERT_TRUE(q().Initialize()) << Message().toStdString();
    }
    std::unique_ptr<testsupport::DelayProxy> proxy;
};

// An ordinary sale once the connection is warm (the first postings
// prepare the statements a posting keeps, and read the options and the
// stock references): from the till's check to the commit in a fixed
// handful of round trips, and every row of it stored.
TEST_P(KLSSalesAtADistance, APostingTakesAFewRoundTrips) {
    for (uint32_t sale : {70, 71})
        ASSERT_EQ(Submit(Sale(sale)), 0) << Message().toStdString();
    const int64_t before = proxy->clientTurns();
    ASSERT_EQ(Submit(Sale(72)), 0) << Message().toStdString();
    const int64_t trips = proxy->clientTurns() - before;
    RecordProperty("posting_round_trips", int(trips));
    EXPECT_LE(trips, 10);
    EXPECT_EQ(Sales_(), 3);
    for (const char* table : {"tblCapturedSaleNewItem", "tblCapturedSaleNewTransaction", "tblSaleItem", "tblSaleTransaction"})
        EXPECT_EQ(Number(QStringLiteral("select count(*) from ") + QLatin1String(table)), 6) << table;
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where EventID = 701 and LocationID = 101 and TillID = 201 "
                                    "and ClerkID = 301")),
              3);
    EXPECT_EQ(Number(QStringLiteral("select Posted from tblCapturedSaleState")), 3);
}
INSTANTIATE_TEST_SUITE_P(Server, KLSSalesAtADistance, ::testing::Values(framework::db::TBackend::PostgreSQL),
                         dbtest::ParamName);

} // namespace
} // namespace hosttest
