// Restaurant tables in the back office beside plain Qt SQL in the same run,
// on SQLite and on the PostgreSQL server of scripts/services (CORVIX_PG_*):
//   - a 300-line table submitted in packets of 28 and recalled packet by
//     packet with each acknowledgement (the till's whole round trip) against
//     the same rows inserted and then read and deleted by prepared
//     statements (target: ours within 1.5 of the anchor);
//   - one 28-entry packet of a parked table stored: the p99 is the number to
//     read (its tail is the table's reload before the packet).
//   bin/corvix_bench --benchmark_filter=Table
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "backoffice/tablemessages.h"
#include "bench/backofficesite.h"
#include "dispatch/processstruct.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

using namespace framework::db;

namespace {

// Takes every reply; the recall's next packet waits for its acknowledgement.
struct Replies : tillstore::TillMessageQueue {
    Replies() { tillstore::InstallTillMessageQueue(this); }
    ~Replies() override { tillstore::InstallTillMessageQueue(nullptr); }
    bool QueueTillMessage(int, int, int, uint16_t, int length, const uint8_t* data, const tillstore::SRMStruct*, int,
                          int) override {
        last = QByteArray(reinterpret_cast<const char*>(data), length);
        return true;
    }
    QByteArray last;
};

struct TableSite {
    explicit TableSite(TBackend b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("tables.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        for (const char* t : {"tblTable", "tblTableItem", "rawTableItem"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("tables.sqlite")), QStringLiteral("tables_raw"));
        ok = ok && raw.open();
        ok = ok && QSqlQuery(raw).exec(QStringLiteral("create table rawTableItem (ID integer primary key, TableID integer, "
                                                      "PLU integer, Quantity integer, Price integer, State integer)"));
        tillstore::SystemSettings().setSqlMode(1);
        ep.TillID = 5;
    }
    ~TableSite() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tables_raw"));
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
        tillstore::SystemSettings().SetDefaults();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }

    static dispatch::Process_Struct message(char sub, const QByteArray& rest) {
        const QByteArray d = QByteArray("\0\5\0", 3) + QByteArray(1, sub) + rest;
        return dispatch::Process_Struct(5, reinterpret_cast<const uint8_t*>(d.constData()), int(d.size()), 0, 0, QString());
    }
    static QByteArray packet(uint16_t table, int entries, uint8_t number, int first) {
        QByteArray b;
        b.append(char(table & 0xFF)).append(char(table >> 8)).append(char(entries)).append(char(number));
        for (int i = 0; i < entries; ++i) {
            const uint16_t plu = uint16_t(100 + (first + i) % 900);
            b.append(char(plu & 0xFF)).append(char(plu >> 8)).append('\1').append('\0');
            b.append(char(0x2C)).append('\1').append('\0').append('\0');
        }
        return b;
    }
    void submit(uint16_t table, int lines) {
        uint8_t number = 1;
        for (int done = 0; done < lines; done += 28, ++number) {
            const int n = std::min(28, lines - done);
            const dispatch::Process_Struct m = message('n', packet(table, n, number, done));
            tables.Handle('n', m, ep);
        }
    }
    // Recalls the table and acknowledges each packet until the empty one.
    int recall(uint16_t table) {
        const QByteArray t = QByteArray(1, char(table & 0xFF)) + QByteArray(1, char(table >> 8));
        tables.Handle('o', message('o', t), ep);
        int packets = 0;
        while (replies.last.size() > 8 && packets < 100) {
            ++packets;
            tables.Handle('>', message('>', replies.last.mid(4, 4)), ep);
        }
        return packets;
    }

    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
    Replies replies;
    backoffice::TableMessages tables;
    tillstore::SRMStruct ep;
};

void BM_TableSubmitAndRecall300(benchmark::State& state) {
    std::unique_ptr<TableSite> site;
    if (!bench::PrepareSite(state, site)) return;
    uint16_t table = 1;
    for (auto _ : state) {
        site->submit(table, 300);
        benchmark::DoNotOptimize(site->recall(table));
        ++table;
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_TableSubmitAndRecall300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The anchor: the same rows by prepared statements, 28 to a transaction as
// the packets come, then read back, marked sent and deleted 28 at a time.
void BM_TableSubmitAndRecall300Raw(benchmark::State& state) {
    std::unique_ptr<TableSite> site;
    if (!bench::PrepareSite(state, site)) return;
    QSqlQuery insert(site->raw), select(site->raw), mark(site->raw), remove(site->raw);
    insert.prepare(QStringLiteral("insert into rawTableItem (ID, TableID, PLU, Quantity, Price, State) values (?, ?, ?, 1, 300, 0)"));
    select.prepare(QStringLiteral("select ID, PLU, Quantity, Price from rawTableItem where TableID = ? order by ID"));
    mark.prepare(QStringLiteral("update rawTableItem set State = 5 where ID = ?"));
    remove.prepare(QStringLiteral("delete from rawTableItem where ID = ?"));
    int id = 1, table = 1;
    for (auto _ : state) {
        for (int done = 0; done < 300; done += 28) {
            site->raw.transaction();
            for (int i = done; i < std::min(300, done + 28); ++i) {
                insert.addBindValue(id++);
                insert.addBindValue(table);
                insert.addBindValue(100 + i % 900);
                insert.exec();
            }
            site->raw.commit();
        }
        for (int left = 300; left > 0; left -= 28) {
            select.addBindValue(table);
            select.exec();
            std::vector<int> ids;
            while (select.next() && int(ids.size()) < 28) ids.push_back(select.value(0).toInt());
            select.finish();
            site->raw.transaction();
            for (int i : ids) {
                mark.addBindValue(i);
                mark.exec();
            }
            site->raw.commit();
            site->raw.transaction();
            for (int i : ids) {
                remove.addBindValue(i);
                remove.exec();
            }
            site->raw.commit();
        }
        ++table;
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_TableSubmitAndRecall300Raw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One 28-entry packet added to a parked table of 28 lines, with its p99.
void BM_TablePost28EntryPacket(benchmark::State& state) {
    std::unique_ptr<TableSite> site;
    if (!bench::PrepareSite(state, site)) return;
    std::vector<double> ms;
    uint16_t table = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        site->submit(table, 28);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const dispatch::Process_Struct m = TableSite::message('n', TableSite::packet(table, 28, 2, 28));
        site->tables.Handle('n', m, site->ep);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++table;
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}
BENCHMARK(BM_TablePost28EntryPacket)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
