// Exactly once across crashes: twenty tills send fifty sales each while the
// program is killed at random moments and started again; a till sends its
// sale again until it sees the acknowledgement. Afterwards every sale is in
// the daily file and the local tables exactly once.
//
// The kill moments come from a fixed seed, so a failure can be run again;
// CORVIX_CRASH_SEED gives another one.

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "tests/program/salesite.h"

using namespace programtest;

namespace {

constexpr uint16_t FirstTill = 7;
constexpr int Tills = 20;
constexpr int SalesPerTill = 50;

struct SimTill {
    uint16_t id = 0;
    uint16_t sale = 1;   // the sale being sent, until acknowledged
    QByteArray block;
    qint64 sentAt = 0;
};

QByteArray stampNow() {
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(
        platform::ByteView(r),
        tillstore::TimeRecord{uint16_t(now.time().second()), uint16_t(now.time().minute()), uint16_t(now.time().hour())},
        tillstore::DateRecord{uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())});
    return r;
}

class ProgramCrash : public SaleSite {};

} // namespace

TEST_F(ProgramCrash, EveryAcknowledgedSaleIsStoredExactlyOnceAcrossKills) {
    const QByteArray seedText = qgetenv("CORVIX_CRASH_SEED");
    const unsigned seed = seedText.isEmpty() ? 20240307u : seedText.toUInt();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<SimTill> tills(Tills);
    for (int i = 0; i < Tills; ++i) tills[size_t(i)].id = uint16_t(FirstTill + i);
    auto makeBlock = [](SimTill& t) {
        t.block = saleBlock(t.sale, 0, {stampNow(), saleRecord(uint16_t(t.sale), 1, 100 + t.id)});
    };
    for (SimTill& t : tills) makeBlock(t);

    start();
    QElapsedTimer clock;
    clock.start();
    auto sendAll = [&] {
        for (SimTill& t : tills)
            if (t.sale <= SalesPerTill) {
                sendSale(t.id, t.block);
                t.sentAt = clock.elapsed();
            }
    };
    sendAll();
    // Each kill falls once the tills have a seeded number of sales
    // acknowledged, a seeded few milliseconds after the next round reached
    // the program, while it posts the previous sales.
    constexpr int Kills = 5;
    std::vector<int> killAfter(Kills);
    std::vector<int> killDelay(Kills);
    for (int k = 0; k < Kills; ++k) {
        killAfter[size_t(k)] = std::uniform_int_distribution<int>(50, Tills * SalesPerTill - 50)(random);
        killDelay[size_t(k)] = std::uniform_int_distribution<int>(0, 40)(random);
    }
    std::sort(killAfter.begin(), killAfter.end());
    int kills = 0;
    int acknowledged = 0;
    qint64 killAt = -1;
    const auto done = [&] {
        for (const SimTill& t : tills)
            if (t.sale <= SalesPerTill) return false;
        return true;
    };
    // A guard only: the run ends once no till has had a sale acknowledged
    // for the shared wait limit (a run that stands still, not a slow one).
    qint64 progressAt = 0;
    while (!done() && clock.elapsed() - progressAt < testsupport::WaitLimitMs) {
        testsupport::waitFor([&] { return false; }, 5);
        confirm();
        for (; taken < sim->records().size(); ++taken) {
            const auto& r = sim->records()[taken];
            if (r.kind != 9 || r.message.size() != 5 || r.message[0] != 'A') continue;
            const int i = int(r.tillId) - FirstTill;
            if (i < 0 || i >= Tills) continue;
            SimTill& t = tills[size_t(i)];
            if (platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(r.message.constData())), 5).u16(1) !=
                t.sale)
                continue;
            ++t.sale;
            ++acknowledged;
            progressAt = clock.elapsed();
            if (t.sale > SalesPerTill) continue;
            makeBlock(t);
            sendSale(t.id, t.block);
            t.sentAt = clock.elapsed();
        }
        if (kills < Kills && killAt < 0 && acknowledged >= killAfter[size_t(kills)])
            killAt = clock.elapsed() + killDelay[size_t(kills)];
        // A till that heard nothing sends its sale again.
        for (SimTill& t : tills)
            if (t.sale <= SalesPerTill && clock.elapsed() - t.sentAt > 5000) {
                sendSale(t.id, t.block);
                t.sentAt = clock.elapsed();
            }
        if (kills < Kills && killAt >= 0 && clock.elapsed() >= killAt) {
            std::cout << "kill at " << clock.elapsed() << " ms, " << acknowledged << " acknowledged" << std::endl;
            run->process().kill();
            ASSERT_TRUE(run->process().waitForFinished(testsupport::WaitLimitMs));
            ++kills;
            run = std::make_unique<ProgramRun>(programPath(), home.path(), runtime.path());
            ASSERT_TRUE(run->started());
            connectInterface();
            killAt = -1;
            progressAt = clock.elapsed();
            sendAll();
        }
    }
    ASSERT_TRUE(done()) << "the tills could not get every sale acknowledged";
    EXPECT_EQ(kills, Kills);
    std::cout << "sales offered again after a kill and answered from their posting: "
              << journal().count("Sale already posted") << "\n";
    // Each till's last sale is posted when the till says it holds no more.
    for (const SimTill& t : tills) sim->message(t.id, 0, QByteArray("h\x00", 2));
    for (const SimTill& t : tills)
        ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Cleared sale buffer, Till %1").arg(t.id))) << t.id;
    ASSERT_EQ(run->terminate(), 0);

    std::map<std::pair<int, int>, int> inDaily;
    for (const QString& name : dailyFiles()) {
        const QByteArray d = file(name);
        ASSERT_EQ(d.size() % 8, 0) << name.toStdString();
        for (int at = 0; at < d.size(); at += 8) {
            const platform::ByteView r(reinterpret_cast<uint8_t*>(const_cast<char*>(d.constData())) + at, 8);
            if (r.u16(0) == sales::salerecord::SaleHeader) ++inDaily[{int(r.u32(4) & 0xFFFF), r.u16(2)}];
        }
    }
    std::map<std::pair<int, int>, int> inTables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "crash-check");
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select TillID, SaleID, count(*) from tblSaleHeader group by TillID, SaleID"));
        while (q.next()) inTables[{q.value(0).toInt(), q.value(1).toInt()}] = q.value(2).toInt();
    }
    QSqlDatabase::removeDatabase("crash-check");
    int wrongDaily = 0, wrongTables = 0;
    for (const SimTill& t : tills)
        for (int n = 1; n <= SalesPerTill; ++n) {
            const std::pair<int, int> key{t.id, n};
            if (inDaily[key] != 1 && wrongDaily++ < 5)
                ADD_FAILURE() << "till " << t.id << " sale " << n << " in the daily file " << inDaily[key] << " times";
            if (inTables[key] != 1 && wrongTables++ < 5)
                ADD_FAILURE() << "till " << t.id << " sale " << n << " in the tables " << inTables[key] << " times";
        }
    EXPECT_EQ(wrongDaily, 0);
    EXPECT_EQ(wrongTables, 0);
    EXPECT_EQ(inDaily.size(), size_t(Tills * SalesPerTill));
}
