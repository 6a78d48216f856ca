// What a posted sale leaves behind, through the real program: the sale
// table rows, the audit journal's lines, the account charge file, and a
// full disk that holds the sale in its buffer until there is room again.

#include <gtest/gtest.h>
#include <map>
#include <QDir>
#include <QTemporaryDir>

#include "sales/accountcharge.h"
#include "tests/program/databaserows.h"
#include "tests/program/salesite.h"

using namespace programtest;
using sales::salerecord::ClerkMember;
using sales::salerecord::Media;

namespace {

constexpr size_t AccountFileOffOffset = 5;
constexpr uint16_t Sam = 12;  // the site's clerk

// 7 March 2024, 14:05:09.
QByteArray stamp() {
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), tillstore::TimeRecord{9, 5, 14},
                                       tillstore::DateRecord{7, 3, 2024});
    return r;
}

class ProgramSaleStore : public SaleSite {
protected:
    QList<QStringList> rows(const QString& sql) {
        return testsupport::DatabaseRows(home.file("Corvix32DB/CorvixDB.db"), sql);
    }
    // The audit journals' text, every day's file in turn.
    QString journalText() const {
        QString out;
        for (const QString& f : QDir(home.path()).entryList({"*.ajl"}, QDir::Files, QDir::Name))
            out += QString::fromLatin1(file(f));
        return out;
    }
    // The till's buffered sale is posted: it says it holds no further one.
    void post(uint16_t till) {
        sim->message(till, 0, QByteArray("h\x00", 2));
        ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Cleared sale buffer, Till %1").arg(till))) << till;
    }
    void setSystemByte(size_t offset, char value) {
        QByteArray sys = file("Corvix.sys");
        sys[int(offset)] = value;
        home.write("Corvix.sys", sys);
    }
    // Sale headers (till, sale number) in the daily files, with their count.
    std::map<std::pair<int, int>, int> dailySales() const {
        std::map<std::pair<int, int>, int> out;
        for (const QString& name : dailyFiles()) {
            QByteArray d = file(name);
            for (int at = 0; at + 8 <= d.size(); at += 8) {
                const platform::ByteView r(reinterpret_cast<uint8_t*>(d.data()) + at, 8);
                if (r.u16(0) == sales::salerecord::SaleHeader) ++out[{int(r.u32(4) & 0xFFFF), r.u16(2)}];
            }
        }
        return out;
    }
};

} // namespace

// Each till sends one sale; once posted, its item and media rows carry the
// walk's values and the journal has the sale line by line.
TEST_F(ProgramSaleStore, APostedSaleLeavesItsRowsAndItsJournalLines) {
    struct Case {
        const char* name;
        uint16_t till;
        std::vector<QByteArray> records;
        // PLU, quantity, line price, clerk, level (the till's level 0 through the
        // area's default set: 4), loyalty multiplier, text PLU
        QList<QStringList> items;
        QList<QStringList> media;  // media, amount
        QStringList journal;       // after the "H" line
    } cases[] = {
        {"a measured item",
         7,
         {saleRecord(ClerkMember, Sam, 0), saleRecord(12, 20150, 200), saleRecord(Media, 1, 300)},
         {{"12", "1.5", "300", "12", "4", "100", ""}},
         {{"1", "300"}, {"9996", "0"}},
         {"C, 12", "I, 12, 1.5, 3.00", "T, 1, 3.00"}},
        {"the same item refunded",
         8,
         {saleRecord(12, 20150, -200), saleRecord(Media, 1, -300)},
         {{"12", "-1.5", "-300", "0", "4", "100", ""}},
         {{"1", "-300"}, {"9996", "0"}},
         {"I, 12, -1.5, 3.00", "T, 1, -3.00"}},
        {"cash with change",
         9,
         {saleRecord(13, 1, 1000), saleRecord(Media, 1, 1500)},
         {{"13", "1", "1000", "0", "4", "100", ""}},
         {{"1", "1500"}, {"9996", "-500"}},
         {"I, 13, 1, 10.00", "T, 1, 15.00"}},
        {"exact cash",
         10,
         {saleRecord(13, 1, 1000), saleRecord(Media, 1, 1000)},
         {{"13", "1", "1000", "0", "4", "100", ""}},
         {{"1", "1000"}, {"9996", "0"}},
         {"I, 13, 1, 10.00", "T, 1, 10.00"}},
        {"an account charge",
         11,
         {saleRecord(13, 1, 1000), saleRecord(Media, 65535, 55)},
         {{"13", "1", "1000", "0", "4", "100", ""}},
         {{"65535", "1000"}, {"9996", "0"}},
         {"I, 13, 1, 10.00", "A, 55, 10.00"}},
    };
    start();
    for (const Case& c : cases) {
        std::vector<QByteArray> records{stamp()};
        records.insert(records.end(), c.records.begin(), c.records.end());
        sendSale(c.till, saleBlock(1, 0, records));
        ASSERT_EQ(nextReply(c.till).left(1), "A") << c.name;
    }
    for (const Case& c : cases) post(c.till);
    ASSERT_EQ(run->terminate(), 0);

    // The journal's sales, each from its "H" line to the next.
    std::map<int, QStringList> journalled;
    int at = -1;
    for (const QString& line : journalText().split("\r\n", Qt::SkipEmptyParts)) {
        if (line.startsWith("H, ")) at = line.section(", ", 1, 1).toInt();
        journalled[at] << line;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sale = [&](const char* table) {
            return QStringLiteral(" from tblSaleHeader h join %1 r on r.SaleID = h.ID where h.TillID = %2 and "
                                  "h.SaleID = 1 order by r.ID")
                .arg(QLatin1String(table))
                .arg(c.till);
        };
        EXPECT_EQ(rows(QStringLiteral("select r.PLU, r.Quantity, r.LinePrice, r.ClerkID, r.PriceLevel, "
                                      "r.LoyaltyMultiplier, r.StringPLU") +
                       sale("tblSaleItems")),
                  c.items);
        EXPECT_EQ(rows(QStringLiteral("select r.MediaID, r.Amount") + sale("tblSaleMedia")), c.media);
        EXPECT_EQ(journalled[c.till],
                  QStringList{QStringLiteral("H, %1, 1, 14,  5, 07, 03, 2024, 1").arg(c.till)} + c.journal);
    }
    EXPECT_EQ(rows("select count(*) from tblSaleHeader"), (QList<QStringList>{{"5"}}));
}

// Items of 25.00 charged to account 5005: the account charge file is made
// with its header and the charge line, unless the settings block switches
// it off (byte 5), when no file is made and the sale is stored all the same.
TEST_F(ProgramSaleStore, AnAccountChargeReachesTheAccountChargeFileUnlessItIsOff) {
    const auto sale = [&](uint16_t till) {
        sendSale(till, saleBlock(117, 0,
                                 {stamp(), saleRecord(ClerkMember, Sam, 0), saleRecord(12, 1, 2500),
                                  saleRecord(Media, 65535, 5005)}));
        ASSERT_EQ(nextReply(till).left(1), "A");
        post(till);
    };
    setSystemByte(AccountFileOffOffset, 1);
    start();
    sale(7);
    ASSERT_EQ(run->terminate(), 0);
    EXPECT_FALSE(QFile::exists(home.file(sales::accountcharge::FileName)));
    EXPECT_EQ(rows("select TillID, SaleID from tblSaleHeader"), (QList<QStringList>{{"7", "117"}}));

    setSystemByte(AccountFileOffOffset, 0);
    start();
    sale(8);
    ASSERT_EQ(run->terminate(), 0);
    const QByteArray line = QString::asprintf(
                                "%16u,%16u,%16u,%16u,%16u,%16u,%16lu,\"%16s\",%16lu,\"%16s\",%16u,%16lu,%16.2f\r\n", 7u,
                                3u, 2024u, 14u, 5u, 9u, 1ul, "Bar", 12ul, "Sam", 117u, 5005ul, 25.0)
                                .toLatin1();
    EXPECT_EQ(file(sales::accountcharge::FileName), sales::accountcharge::Header + line);
    EXPECT_TRUE(journalText().contains("\r\nA, 5005, 25.00\r\n")) << journalText().toStdString();
    EXPECT_EQ(rows("select r.MediaID, r.Amount from tblSaleMedia r join tblSaleHeader h on r.SaleID = h.ID "
                   "where h.TillID = 8 order by r.ID"),
              (QList<QStringList>{{"65535", "2500"}, {"9996", "0"}}));
}

// With less room than the sale needs, nothing of it is written and it stays
// in the till's buffer; the till's next sale is not answered until there is
// room, and then the held sale is posted once.
TEST_F(ProgramSaleStore, AFullDiskHoldsTheSaleInItsBufferUntilThereIsRoom) {
    QTemporaryDir disk;
    const QString free = disk.filePath("free");
    const auto setFree = [&](const char* bytes) {
        QFile f(free);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    setFree("1000");  // less than one block's 1275 bytes
    run = std::make_unique<ProgramRun>(
        programPath(), home.path(), runtime.path(), QStringList{},
        QStringList{QStringLiteral("LD_PRELOAD=") + PROGRAM_FREESPACE_LIBRARY, "CORVIX_FREE_SPACE_FILE=" + free});
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Corvix Startup")));
    connectInterface();

    const QByteArray first = saleBlock(1, 0, {stamp(), saleRecord(12, 20150, 200), saleRecord(Media, 1, 300)});
    sendSale(7, first);
    ASSERT_EQ(nextReply(7).left(1), "A");
    const QByteArray buffered = file("7.sls");
    const QByteArray second = saleBlock(2, 0, {stamp(), saleRecord(13, 1, 1000), saleRecord(Media, 1, 1000)});
    const int heldFrom = taken;
    sendSale(7, second);
    ASSERT_TRUE(journalHas(home.path(), "DISK FULL ERROR"));
    EXPECT_TRUE(dailyFiles().isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList({"*.ajl"}, QDir::Files).isEmpty());
    EXPECT_EQ(file("7.sls"), buffered) << "the held sale stays in its buffer as it was";

    setFree("1000000000");
    sendSale(7, second);
    ASSERT_EQ(nextReply(7).left(1), "A");
    post(7);
    ASSERT_EQ(run->terminate(), 0);
    // Read to the end of the server's stream: only the sale sent again once
    // there was room was answered.
    ASSERT_TRUE(testsupport::waitFor([&] { return sim->disconnected(); }));
    EXPECT_EQ(answersFrom(7, heldFrom), 1) << "the next sale is not taken while the held one cannot be posted";
    EXPECT_EQ(dailySales(), (std::map<std::pair<int, int>, int>{{{7, 1}, 1}, {{7, 2}, 1}}));
    EXPECT_EQ(rows("select TillID, SaleID from tblSaleHeader order by ID"),
              (QList<QStringList>{{"7", "1"}, {"7", "2"}}));
}

// A card number belongs only in the day's sales file: after a last card
// sale and a clean stop, no other file of the program folder holds its
// digits (the local database's work rows and log, the till's buffer), at
// the lightest trading: the sale is followed by one more sale, or is the
// till's last and is posted by the flush.
TEST_F(ProgramSaleStore, ACardNumberIsInNoFileButTheDaysSalesFileAfterACleanStop) {
    constexpr size_t CardNumberPluOffset = 2564;
    constexpr uint16_t CardPlu = 9;
    const QByteArray halves[] = {"45321234", "56789012"};
    struct Case {
        const char* name;
        bool anotherSale;
    } cases[] = {{"one more sale follows", true}, {"the till's last sale", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSystemByte(CardNumberPluOffset, char(CardPlu));
        start();
        sendSale(7, saleBlock(40, 0,
                              {stamp(), saleRecord(ClerkMember, Sam, 0), saleRecord(12, 1, 2500),
                               saleRecord(sales::salerecord::TextItem, CardPlu, 16), halves[0], halves[1],
                               saleRecord(Media, 3, 2500)}));
        ASSERT_EQ(nextReply(7).left(1), "A");
        const auto holding = [&] {
            QStringList out;
            QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QByteArray bytes = fileOf(path);
                if (bytes.contains(halves[0]) || bytes.contains(halves[1]))
                    out << QDir(home.path()).relativeFilePath(path);
            }
            return out;
        };
        if (c.anotherSale) {
            sendSale(7, saleBlock(41, 0, {stamp(), saleRecord(12, 1, 100), saleRecord(Media, 1, 100)}));
            ASSERT_EQ(nextReply(7).left(1), "A");
            // The running program lets go of it too, once no sale follows
            // (the local database's log among the files).
            EXPECT_TRUE(testsupport::waitFor([&] { return holding() == dailyFiles(); }))
                << qPrintable(holding().join(' '));
        }
        post(7);
        ASSERT_EQ(run->terminate(), 0);

        ASSERT_EQ(dailyFiles().size(), 1);
        EXPECT_EQ(holding(), QStringList{dailyFiles()[0]});
        EXPECT_TRUE(file(dailyFiles()[0]).contains(halves[0] + halves[1])) << "the day's file has the number whole";
        EXPECT_EQ(rows("select count(*) from tblSalePostingWork"), (QList<QStringList>{{"0"}}))
            << "a clean stop leaves no work";
        EXPECT_TRUE(journalText().contains("S, 9, ************9012\r\n"));
        // The next case starts from a folder of its own.
        for (const QString& f : QDir(home.path()).entryList({"*"}, QDir::Files | QDir::Hidden)) QFile::remove(home.file(f));
        QDir(home.file("Corvix32DB")).removeRecursively();
        copyFolder(preparedSite(), home.path());
    }
}
