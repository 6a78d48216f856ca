// Till exceptions through the real program: an exception inside a sale and
// one asked for by a function request, their display line on the till, the
// activity line, the Exceptions row and a page on a serial port.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "tests/program/salesite.h"
#include "tests/program/databaserows.h"
#include "tests/support/hex.h"
#include "tests/support/pty.h"

using namespace programtest;
using testsupport::hex;

namespace {

constexpr size_t PasswordProtectionOffset = 1872;
constexpr int PagerCom = 4;

// Tills 7 to 30 in area 1 "Bar" and clerk 12 "Sam" (the site), with three
// exception types, password protection on and COM4 a pseudo-terminal.
class ProgramExceptions : public SaleSite {
protected:
    void SetUp() override {
        SaleSite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QByteArray sys = file("Corvix.sys");
        sys[int(PasswordProtectionOffset)] = 1;
        QFile out(home.file("Corvix.sys"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(sys);
        out.close();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "exception-types");
            db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare("insert into ExceptionTypes (ID, Name, Path, Msg, Type, PagerPort, Pager, "
                                  "PrinterTill, PrinterPort) values (?, ?, '', ?, ?, ?, ?, 0, 0)"));
            const QVariantList rows[] = {
                {7, "Help needed at the bar, now please!!", "Help", 5, 0, ""},
                {8, "Page", "M", 3, PagerCom, "1234"},
                {9, "Show", "Spill on aisle 2", 5, 0, ""},
            };
            for (const QVariantList& r : rows) {
                for (const QVariant& v : r) q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase("exception-types");
        platform::SettingsStore::reset();
        platform::SettingsStore::machine().writeString("Software\\Kelvo POS\\Corvix\\Comm Devices",
                                                       QStringLiteral("COM%1").arg(PagerCom), pty.slaveName());
        platform::SettingsStore::reset();
    }

    QList<QStringList> rows(const QString& sql) {
        return testsupport::DatabaseRows(home.file("Corvix32DB/CorvixDB.db"), sql);
    }

    QByteArray stampNow() const {
        const QDateTime now = QDateTime::currentDateTime();
        QByteArray stamp(8, '\0');
        sales::SaleRecord::encodeTimeStamp(
            platform::ByteView(stamp),
            tillstore::TimeRecord{uint16_t(now.time().second()), uint16_t(now.time().minute()),
                                  uint16_t(now.time().hour())},
            tillstore::DateRecord{uint16_t(now.date().day()), uint16_t(now.date().month()),
                                  uint16_t(now.date().year())});
        return stamp;
    }

    // The bytes the program writes to the pager line, each with the time it
    // was read on `clock`, until `count` arrived or the time ran out.
    struct Arrival {
        char byte;
        qint64 ms;
    };
    std::vector<Arrival> readPager(const QElapsedTimer& clock, int count, int timeoutMs) {
        std::vector<Arrival> got;
        testsupport::waitFor(
            [&] {
                confirm();
                const QByteArray chunk = pty.readAvailable();
                for (char c : chunk) got.push_back({c, clock.elapsed()});
                return int(got.size()) >= count;
            },
            timeoutMs);
        return got;
    }

    testsupport::PtyPair pty;
};

} // namespace

// An exception inside a sale is carried out once the sale is stored: its
// name on the till's display (a blank and the first 31 characters), the
// message in the activity window and a row of the Exceptions table.
TEST_F(ProgramExceptions, AnExceptionInASaleShowsItsNameAndMessageAndIsLogged) {
    start();
    sendSale(7, saleBlock(5, 0, {stampNow(), saleRecord(sales::salerecord::Event, 7, 0)}));
    ASSERT_EQ(nextReply(7).left(1), "A");
    sendSale(7, itemSale(6, 0, 1));
    QByteArray display;
    for (int i = 0; i < 3 && display.left(1) != "D"; ++i) display = nextReply(7);
    EXPECT_EQ(display, QByteArray("D\x01", 2) + " Help needed at the bar, now ple");
    ASSERT_TRUE(journalHas(home.path(), "Priority Message(#7): Help")) << journal().toStdString();
    run->terminate();
    const QList<QStringList> logged = rows("select Type, LoggedTill, Handled, LoggedClerk from Exceptions");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].mid(0, 3), (QStringList{"7", "7", "0"}));
    EXPECT_TRUE(logged[0][3].isEmpty()) << "the clerk column stays empty";
}

// A function request whose code is an exception number carries it out too;
// a number without a definition does nothing beyond the request's own 'Q'.
TEST_F(ProgramExceptions, AFunctionRequestCarriesOutTheExceptionOfItsCode) {
    start();
    sim->message(8, 0, hex("46 09 00"));
    ASSERT_TRUE(journalHas(home.path(), "Priority Message(#9): Spill on aisle 2")) << journal().toStdString();
    sim->message(8, 0, hex("46 21 00"));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QStringList ajl = QDir(home.path()).entryList({"*.ajl"}, QDir::Files);
            return !ajl.isEmpty() && file(ajl.first()).contains("K, 33,");
        }));
    run->terminate();
    EXPECT_FALSE(journal().contains("Priority Message(#33)"));
    EXPECT_EQ(rows("select Type, LoggedTill from Exceptions order by ID"), (QList<QStringList>{{"9", "8"}}));
}

// A page of a sale's exception names the sale's clerk and area, and goes out
// on its serial port one character at a time, 20 ms apart.
TEST_F(ProgramExceptions, APageNamesTheClerkAndAreaAndIsPacedOnTheSerialLine) {
    start();
    sendSale(9, saleBlock(11, 0,
                          {stampNow(), saleRecord(sales::salerecord::ClerkMember, 12, 0),
                           saleRecord(sales::salerecord::Event, 8, 0)}));
    ASSERT_EQ(nextReply(9).left(1), "A");
    // The page cannot start before the sale is sent.
    QElapsedTimer sent;
    sent.start();
    sendSale(9, itemSale(12, 0, 1));
    const QByteArray expected = "\r1234\rM from " + QByteArray(13, ' ') + "Sam in Bar\r";
    const auto got = readPager(sent, int(expected.size()), testsupport::WaitLimitMs);
    QByteArray bytes;
    for (const auto& a : got) bytes += a.byte;
    ASSERT_EQ(bytes, expected);
    // Paced by the writer: the k-th byte cannot arrive before k pauses
    // after the sale. A late read on a loaded machine only bunches bytes,
    // never makes one early.
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_GE(got[k].ms, qint64(20 * k) - 1) << "byte " << k << " came early: the page was not paced";
    run->terminate();
}
