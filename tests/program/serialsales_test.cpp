// Sales from a till on a KelvoNet serial line through the real program: COM1
// is a direct line on a pseudo-terminal, a communication module with the
// tills behind it answers the program's polls, and the tills' sale frames
// go through the link's framing, the port slot and the dispatch to the sale
// intake. The replies come back as host frames on the same line.

#include <gtest/gtest.h>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/serialport.h"
#include "tests/program/salesite.h"
#include "tests/support/hex.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tillstore/systemsettings.h"

using namespace programtest;
using testsupport::hex;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

class ProgramSerialSales : public SaleSite {
protected:
    void SetUp() override {
        SaleSite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // COM1: a direct line with its record's default timings.
        QByteArray sys = file("Corvix.sys");
        ASSERT_EQ(size_t(sys.size()), tillstore::SystemSettingsStruct::Size);
        tillstore::CommPortStruct com1(
            platform::ByteView(sys).sub(tillstore::SystemSettingsStruct::PortSlots, tillstore::CommPortStruct::Size));
        com1.setPortType(1);
        home.write("Corvix.sys", sys);
        platform::SettingsStore::reset();
        platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM1",
                                                       line.slaveName());
        // The sales figures are kept over a restart only with an automatic
        // reset set; this one is due at 23:59:36.
        platform::SettingsStore::machine().writeInteger(SystemKey, "SystemStatusbarResetTime", 3600);
        platform::SettingsStore::reset();
        till.setDevices({7, 8});
    }

    void startSerial() {
        run = std::make_unique<ProgramRun>(programPath(), home.path(), runtime.path());
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Corvix Startup")));
        ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Port Online 0"))) << journal().toStdString();
    }

    // The sale intake's answers to that till, in the order they came.
    QList<QByteArray> answers(uint16_t id) const {
        QList<QByteArray> out;
        for (const QByteArray& p : till.framePayloadsFor(id))
            if ((p.size() == 1 && p[0] == 'Q') || (p.size() == 5 && p[0] == 'A')) out << p;
        return out;
    }
    QByteArray nextAnswer(uint16_t id, int timeoutMs = testsupport::WaitLimitMs) {
        QByteArray got;
        testsupport::waitFor(
            [&] {
                const QList<QByteArray> a = answers(id);
                if (a.size() <= taken_[id]) return false;
                got = a[taken_[id]++];
                return true;
            },
            timeoutMs);
        return got;
    }
    void sendSale(uint16_t id, const QByteArray& block) { till.queueFrame(id, QByteArray(1, 'S') + block); }

    testsupport::PtyPair line;
    testsupport::TillSimulator till{line};
    QMap<uint16_t, int> taken_;
};

} // namespace

TEST_F(ProgramSerialSales, SalesOnASerialLineAreBufferedAnsweredAndPosted) {
    startSerial();

    // One block of two records: 'A' with the sale number and the count, and
    // the block in the till's buffer behind its ID.
    const QByteArray s100 = itemSale(100, 0, 2);
    sendSale(7, s100);
    EXPECT_EQ(nextAnswer(7), hex("41 64 00 02 00"));
    EXPECT_EQ(file("7.sls").left(5), bufferHeader(1, 1));
    EXPECT_EQ(file("7.sls").mid(5, 255), hex("07 00") + s100);
    EXPECT_TRUE(dailyFiles().isEmpty()) << "posted when the till's next sale starts";

    // A sale in three blocks from the other till behind the module.
    sendSale(8, itemSale(200, 1, 31));
    EXPECT_EQ(nextAnswer(8), "Q");
    sendSale(8, itemSale(200, 2, 31));
    EXPECT_EQ(nextAnswer(8), "Q");
    sendSale(8, itemSale(200, 0, 5));
    EXPECT_EQ(nextAnswer(8), hex("41 C8 00 43 00"));
    EXPECT_EQ(file("8.sls").left(5), bufferHeader(3, 1));

    // Till 7's next sale posts sale 100: the daily file, the sale tables and
    // the status bar's sales figures have it.
    sendSale(7, itemSale(101, 0, 1));
    EXPECT_EQ(nextAnswer(7), hex("41 65 00 01 00"));
    ASSERT_TRUE(testsupport::waitFor([&] { return dailyFiles().size() == 1; }));
    ASSERT_TRUE(testsupport::waitFor([&] { return file(dailyFiles()[0]).size() > 0; }));
    EXPECT_EQ(file(dailyFiles()[0]).mid(0, 4), hex("F3 FF 64 00")) << "sale 100 heads the day's file";
    EXPECT_TRUE(journalHas(home.path(), "W_Sales 7 100 | 1 Bar")) << journal().toStdString();
    ASSERT_EQ(run->terminate(), 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "serial-sales");
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select count(*) from tblSalePostings where TillID = 7 and SaleNumber = 100"))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(q.exec("select count(*) from tblSaleHeader where TillID = 7 and SaleID = 100"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase("serial-sales");
    platform::SettingsStore::reset();
    EXPECT_EQ(platform::SettingsStore::machine().readInteger(SystemKey, "SystemSaleStatsSales"), 1);
    EXPECT_EQ(platform::SettingsStore::machine().readDouble(SystemKey, "SystemSaleStatsSaleTotal"), 2.0);

    // Every frame of the tills was taken at once, and the line kept its rules.
    EXPECT_TRUE(till.violations().isEmpty()) << till.violations().join('\n').toStdString();
    for (const QByteArray& a : till.hostAnswers()) EXPECT_EQ(a, QByteArray(1, 0x06));
}
