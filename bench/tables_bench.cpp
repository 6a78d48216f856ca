// Restaurant tables in the back office beside plain Qt SQL in the same run,
// on SQLite and on the PostgreSQL server of scripts/services (CORVIX_PG_*):
//   - a 300-line table submitted in packets of 28 and recalled packet by
//     packet with each acknowledgement (the till's whole round trip), in
//     turns with the same rows written and read by prepared statements
//     (target: ours within 1.5 of the anchor);
//   - one 28-entry packet of a parked table stored: the p99 is the number to
//     read (its tail is the table's reload before the packet).
//   bin/corvix_bench --benchmark_filter=Table
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "backoffice/tablemessages.h"
#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "dispatch/processstruct.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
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
        for (const char* t : {"tblTable", "tblTableItem", "rawTable", "rawTableItem"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("tables.sqlite")), QStringLiteral("tables_raw"));
        // The anchor commits as ours does: WAL (the file's), synchronous NORMAL.
        ok = ok && raw.open() && (b != TBackend::SQLite || QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL")));
        // The anchor's tables have the columns and indexes of ours.
        const QString time = b == TBackend::SQLite ? QStringLiteral("text") : QStringLiteral("timestamp");
        for (const QString& sql :
             {QStringLiteral("create table rawTable (ID integer primary key, LogicalID integer, TotalValue integer, "
                             "LastPacket integer, TillLogicalID integer, ClerkLogicalID integer)"),
              QStringLiteral("create index ix_rawTable on rawTable (LogicalID, TillLogicalID)"),
              QStringLiteral("create table rawTableItem (ID integer primary key, TableID integer, PLU integer, "
                             "Quantity integer, Price integer, State integer, TimeOut %1, PacketNumber integer, "
                             "SortOrder integer, TillLogicalID integer, TillPacketNumber integer)")
                  .arg(time),
              QStringLiteral("create index ix_rawTableItem on rawTableItem (TableID)")})
            ok = ok && QSqlQuery(raw).exec(sql);
        backend = b;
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
    // A time as the engine's column takes it.
    QVariant timeValue(double at) const {
        const QDateTime t = platform::fromDateTimeValue(at);
        return backend == TBackend::SQLite ? QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : QVariant(t);
    }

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
    // Recalls the table and acknowledges each packet holding entries, until
    // no packet or an empty one comes; answers the number of such packets.
    int recall(uint16_t table) {
        const QByteArray t = QByteArray(1, char(table & 0xFF)) + QByteArray(1, char(table >> 8));
        replies.last.clear();
        tables.Handle('o', message('o', t), ep);
        int packets = 0;
        while (replies.last.size() > 8 && packets < 100) {
            ++packets;
            const QByteArray ack = replies.last.mid(4, 4);
            replies.last.clear();
            tables.Handle('>', message('>', ack), ep);
        }
        return packets;
    }

    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    TBackend backend = TBackend::SQLite;
    bool ok = false;
    Replies replies;
    backoffice::TableMessages tables;
    tillstore::SRMStruct ep;
};

// The anchor: the same rows by prepared statements. Each packet of 28 finds
// the table's row by number and till, and in one transaction writes it (its
// last packet number and total) with the packet's rows. The recall then
// goes round by round as the till acknowledges: the table's row found, its
// rows read in order and the first 29 not yet sent (a recall packet's
// entries) marked sent with the table's row written, in one transaction,
// then on the acknowledgement deleted with the table's row written, in
// another.
struct RawTables {
    explicit RawTables(TableSite& s) : site(s), find(s.raw), addTable(s.raw), saveTable(s.raw), insert(s.raw),
                                       select(s.raw), mark(s.raw), remove(s.raw) {
        find.prepare(QStringLiteral("select ID, LastPacket from rawTable where LogicalID = ? and TillLogicalID = ?"));
        addTable.prepare(QStringLiteral("insert into rawTable (ID, LogicalID, TotalValue, LastPacket, TillLogicalID, "
                                        "ClerkLogicalID) values (?, ?, ?, ?, ?, 0)"));
        saveTable.prepare(QStringLiteral("update rawTable set TotalValue = ?, LastPacket = ? where ID = ?"));
        insert.prepare(QStringLiteral("insert into rawTableItem (ID, TableID, PLU, Quantity, Price, State, TimeOut, "
                                      "PacketNumber, SortOrder, TillLogicalID, TillPacketNumber) "
                                      "values (?, ?, ?, 1, 300, 0, ?, 0, 0, 0, 0)"));
        select.prepare(QStringLiteral("select ID, PLU, Quantity, Price, State from rawTableItem where TableID = ? order by ID"));
        mark.prepare(QStringLiteral("update rawTableItem set State = 5, TimeOut = ?, PacketNumber = ? where ID = ?"));
        remove.prepare(QStringLiteral("delete from rawTableItem where ID = ?"));
    }
    // The table's ID (0 when it has no row).
    int tableID(int number) {
        find.addBindValue(number);
        find.addBindValue(5);
        find.exec();
        const int id = find.next() ? find.value(0).toInt() : 0;
        find.finish();
        return id;
    }
    void writeTable(int id, int total, int lastPacket) {
        saveTable.addBindValue(total);
        saveTable.addBindValue(lastPacket);
        saveTable.addBindValue(id);
        saveTable.exec();
    }
    void submit(int number, int lines) {
        const QVariant never = site.timeValue(0);
        int packet = 1;
        for (int done = 0; done < lines; done += 28, ++packet) {
            int id = tableID(number);
            site.raw.transaction();
            if (id == 0) {
                id = ++tableIDs;
                addTable.addBindValue(id);
                addTable.addBindValue(number);
                addTable.addBindValue(300 * std::min(lines, done + 28));
                addTable.addBindValue(packet);
                addTable.addBindValue(5);
                addTable.exec();
            } else {
                writeTable(id, 300 * std::min(lines, done + 28), packet);
            }
            for (int i = done; i < std::min(lines, done + 28); ++i) {
                insert.addBindValue(++itemIDs);
                insert.addBindValue(id);
                insert.addBindValue(100 + i % 900);
                insert.addBindValue(never);
                insert.exec();
            }
            site.raw.commit();
        }
    }
    int recall(int number) {
        int rounds = 0;
        for (;;) {
            const int id = tableID(number);
            select.addBindValue(id);
            select.exec();
            std::vector<int> ids;
            while (select.next() && int(ids.size()) < 29)
                if (select.value(4).toInt() == 0) ids.push_back(select.value(0).toInt());
            select.finish();
            if (ids.empty()) break;
            ++rounds;
            const QVariant timeOut = site.timeValue(platform::toDateTimeValue(QDateTime::currentDateTime()) + 1.0 / 1440.0);
            site.raw.transaction();
            for (int i : ids) {
                mark.addBindValue(timeOut);
                mark.addBindValue(rounds);
                mark.addBindValue(i);
                mark.exec();
            }
            writeTable(id, 0, 0);
            site.raw.commit();
            site.raw.transaction();
            for (int i : ids) {
                remove.addBindValue(i);
                remove.exec();
            }
            writeTable(id, 0, 0);
            site.raw.commit();
        }
        return rounds;
    }
    TableSite& site;
    QSqlQuery find, addTable, saveTable, insert, select, mark, remove;
    int tableIDs = 0, itemIDs = 0;
};

// Ours and the anchor in turns, each on a table of its own number.
void BM_TableSubmitAndRecall300(benchmark::State& state) {
    std::unique_ptr<TableSite> site;
    if (!bench::PrepareSite(state, site)) return;
    RawTables anchor(*site);
    bench::Paired paired;
    uint16_t table = 1;
    int packets = 0, rounds = 0;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            site->submit(table, 300);
            packets = site->recall(table);
        }));
        paired.anchor(bench::Paired::seconds([&] {
            anchor.submit(table, 300);
            rounds = anchor.recall(table);
        }));
        ++table;
    }
    // Both recall the table in 11 packets.
    state.counters["packets"] = packets;
    state.counters["anchor_packets"] = rounds;
    if (packets != rounds) state.SkipWithError("ours and the anchor recalled in different packets");
    paired.report(state);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_TableSubmitAndRecall300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
