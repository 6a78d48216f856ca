// The sale path over a real socket, run by hand against the release build
// (bin/corvix_salepath), never by CI. It starts the real program in file
// mode with the sales intake and the Ethernet tills on, its till interface
// server (8885) on a loopback port, and beside it, in this process and on a
// thread of its own, a raw server that does the same storage work with the
// same 500 ms send pump and nothing else: per sale one write of the till's
// buffer with its sync, the sale's daily-file bytes appended, and one synced
// SQLite transaction with the same rows (header, three items, two media).
//
// Interfaces on loopback (25 tills each) run 1, 20, 200 and 500 tills in a
// closed loop: each till sends a one-block sale (time stamp, three items, a
// tender), waits for its 'A' and sends the next at once. Per run: sales/s
// over the measured seconds and the 'A' latency p50/p99 from the sale's send
// to its 'A' at the interface. Both servers answer only from their send
// pump, every 500 ms, so half a pump (about 250 ms) is the floor of the
// median and 500 ms the floor of the tail; a till that waits for its 'A'
// sends at most two sales a second, so below about 300 tills the pump, not
// the server, sets the pace.
//
// The program's main-thread CPU per sale is read from /proc/<pid>/task/<pid>/
// stat, the raw server's thread from its own clock.
//
// Options: --tills 1,20,200,500   --seconds N (10, measured after a 2 s warm-up)
//          --only corvix|raw   --hold-ms N (before each run the program's
//          pid, or the raw server thread's id, is printed and the run waits
//          N ms, so a tracer can attach: strace -c -f -p <pid>, or
//          strace -c -p <tid> for the raw server's thread alone)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/bytes.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "sales/salerecords.h"
#include "services/ethernetrecord.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/tillrecords.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TillsPerInterface = 25;
constexpr uint16_t FirstTill = 7;
constexpr int PumpMs = 500;  // the program's send timer
constexpr size_t SalesIntakeOffset = 630, EthernetTillsOffset = 1873, UpdateOptionsOffset = 252;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

QByteArray record(uint16_t code, uint16_t value, int32_t amount) {
    QByteArray r(8, '\0');
    const platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, value);
    v.setI32(4, amount);
    return r;
}

// 'S' and a one-block sale: the till's time stamp, three items, a tender.
QByteArray saleMessage(uint16_t sale) {
    QByteArray b(int(sales::saleblock::Size), '\0');
    const sales::SaleBlock v{platform::ByteView(b)};
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray stamp(8, '\0');
    sales::SaleRecord::encodeTimeStamp(
        platform::ByteView(stamp),
        {uint16_t(now.time().second()), uint16_t(now.time().minute()), uint16_t(now.time().hour())},
        {uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())});
    const QByteArray records[] = {stamp, record(12, 20150, 200), record(13, 1, 450), record(14, 2, 125),
                                  record(sales::salerecord::Media, 1, 1000)};
    v.setSaleNumber(sale);
    v.setPartNumber(0);
    v.setRecordCount(uint8_t(std::size(records)));
    for (int i = 0; i < int(std::size(records)); ++i) v.record(i).bytes().copyIn(0, records[i].constData(), 8);
    return QByteArray(1, 'S') + b;
}

double cpuSecondsOfThread(qint64 pid, qint64 tid) {
    FILE* f = std::fopen(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid).toLocal8Bit().constData(), "r");
    if (!f) return -1;
    char buf[2048];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long utime = 0, stime = 0;
    int field = 2;
    for (const char* q = p + 1; *q && field < 15; ++q) {
        if (*q != ' ') continue;
        ++field;
        if (field == 14) utime = std::strtoull(q + 1, nullptr, 10);
        if (field == 15) stime = std::strtoull(q + 1, nullptr, 10);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

double threadCpuNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ---- the raw server ----
// The current dialect's records read off each connection; a sale message
// ('S') is stored and its 'A' queued; the pump writes each connection's
// queued records every 500 ms. Everything else is read and dropped.
class RawServer : public QObject {
public:
    explicit RawServer(const QString& folder) : folder_(folder) {}
    ~RawServer() override {
        for (auto& [till, fd] : buffers_) ::close(fd);
        if (daily_ >= 0) ::close(daily_);
        for (sqlite3_stmt* st : {begin_, commit_, header_, item_, medium_}) sqlite3_finalize(st);
        if (db_) sqlite3_close(db_);
    }
    quint16 start(const QHostAddress& address) {
        tid = qint64(::gettid());
        daily_ = ::open((folder_ + "raw-daily.sls").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        sqlite3_open((folder_ + "raw.db").toLocal8Bit().constData(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "create table h (ID integer primary key, SaleID, TillID, LocationID, DateTime);"
                     "create table i (ID integer primary key, SaleID, PLU, Quantity, LinePrice);"
                     "create table m (ID integer primary key, SaleID, MediaID, Amount);",
                     nullptr, nullptr, nullptr);
        auto prepare = [this](const char* sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
            return st;
        };
        begin_ = prepare("begin");
        commit_ = prepare("commit");
        header_ = prepare("insert into h (SaleID, TillID, LocationID, DateTime) values (?, ?, 1, ?)");
        item_ = prepare("insert into i (SaleID, PLU, Quantity, LinePrice) values (?, ?, ?, ?)");
        medium_ = prepare("insert into m (SaleID, MediaID, Amount) values (?, ?, ?)");
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_->nextPendingConnection()) {
                clients_.push_back({s, {}, {}});
                const size_t at = clients_.size() - 1;
                connect(s, &QTcpSocket::readyRead, this, [this, at] { read(clients_[at]); });
            }
        });
        pump_ = new QTimer(this);
        pump_->setTimerType(Qt::PreciseTimer);
        pump_->setInterval(PumpMs);
        connect(pump_, &QTimer::timeout, this, [this] {
            pump_->stop();
            for (Client& c : clients_) {
                if (c.out.isEmpty() || c.socket->bytesToWrite() > 0) continue;
                c.socket->write(c.out);
                c.out.clear();
            }
            pump_->start();
        });
        pump_->start();
        return server_->listen(address, 0) ? server_->serverPort() : 0;
    }
    std::atomic<int64_t> stored{0};
    qint64 tid = 0;
    std::atomic<double> cpu{0};

private:
    struct Client {
        QTcpSocket* socket;
        QByteArray in, out;
    };
    void read(Client& c) {
        c.in += c.socket->readAll();
        using namespace services;
        for (;;) {
            if (c.in.isEmpty()) break;
            const uint8_t kind = uint8_t(c.in[0]);
            int size = 0;
            if (InHasLengthField(Dialect::Current, kind)) {
                const int lb = InLengthBytes(Dialect::Current);
                if (c.in.size() < 1 + lb) break;
                const int field = platform::ByteView(c.in).u16(1);
                size = 1 + lb + InCountedPayload(Dialect::Current, kind, field);
            } else {
                size = 1 + InPayloadSize(Dialect::Current, kind, 0);
            }
            if (c.in.size() < size) break;
            const EthernetInRecord r = DecodeInRecord(Dialect::Current, 0, c.in.left(size));
            c.in.remove(0, size);
            if (r.kind == inrecord::Message && r.message.startsWith('S')) store(c, r);
        }
        cpu = threadCpuNow();
    }
    void store(Client& c, const services::EthernetInRecord& r) {
        // The till's buffer: header and the block, synced.
        int& fd = buffers_[r.tillId];
        if (fd <= 0)
            fd = ::open((folder_ + QString::number(r.tillId) + ".sls").toLocal8Bit().constData(), O_RDWR | O_CREAT,
                        0600);
        QByteArray buffer(5, '\0');
        buffer[0] = 1;
        buffer[4] = 1;
        buffer += QByteArray(2, '\0') + r.message.mid(1);
        (void)!::pwrite(fd, buffer.constData(), size_t(buffer.size()), 0);
        ::fsync(fd);
        // The daily file's bytes of the sale.
        const QByteArray daily(8 * 8, 'x');
        (void)!::write(daily_, daily.constData(), size_t(daily.size()));
        auto run = [](sqlite3_stmt* st) {
            sqlite3_step(st);
            sqlite3_reset(st);
        };
        QByteArray block = r.message.mid(1, int(sales::saleblock::Size));
        block.resize(int(sales::saleblock::Size));
        const uint16_t sale = sales::SaleBlock{platform::ByteView(block)}.saleNumber();
        run(begin_);
        sqlite3_bind_int(header_, 1, sale);
        sqlite3_bind_int(header_, 2, r.tillId);
        sqlite3_bind_text(header_, 3, "2026-12-16 21:00:00.000", -1, SQLITE_STATIC);
        run(header_);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
        const struct { int plu; double quantity; int price; } items[] = {{12, 1.5, 300}, {13, 1, 450}, {14, 2, 250}};
        for (const auto& i : items) {
            sqlite3_bind_int64(item_, 1, id);
            sqlite3_bind_int(item_, 2, i.plu);
            sqlite3_bind_double(item_, 3, i.quantity);
            sqlite3_bind_int(item_, 4, i.price);
            run(item_);
        }
        const struct { int id; int amount; } media[] = {{1, 1000}, {9996, 0}};
        for (const auto& m : media) {
            sqlite3_bind_int64(medium_, 1, id);
            sqlite3_bind_int(medium_, 2, m.id);
            sqlite3_bind_int(medium_, 3, m.amount);
            run(medium_);
        }
        run(commit_);
        QByteArray reply(5, '\0');
        const platform::ByteView v(reply);
        v.setU8(0, 'A');
        v.setU16(1, sale);
        v.setU16(3, 5);
        c.out += services::MakeNewTillMessage(++count_, 0, 1, r.tillId, false, reply);
        ++stored;
    }

    QString folder_;
    QTcpServer* server_ = nullptr;
    QTimer* pump_ = nullptr;
    std::vector<Client> clients_;
    std::map<uint16_t, int> buffers_;
    int daily_ = -1;
    uint32_t count_ = 0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt *begin_ = nullptr, *commit_ = nullptr, *header_ = nullptr, *item_ = nullptr, *medium_ = nullptr;
};

// ---- the tills ----
struct Result {
    double salesPerSecond = 0, p50Ms = 0, p99Ms = 0;
    int64_t sales = 0;
};

// Runs `tills` tills in a closed loop against one server for warm-up plus
// `seconds`; the tills' sale numbers go on from run to run.
Result runTills(const QHostAddress& server, quint16 port, int tills, int seconds, std::vector<uint16_t>& saleNumbers,
                const std::function<void()>& measuredStart = {}, const std::function<void()>& measuredEnd = {}) {
    std::vector<std::unique_ptr<testsupport::InterfaceSimulator>> sims;
    std::vector<int> taken;
    for (int first = 0; first < tills; first += TillsPerInterface) {
        auto sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        if (!programtest::connectWhileStarting(*sim, server, port, 20000)) {
            std::fprintf(stderr, "an interface could not connect\n");
            return {};
        }
        for (int t = first; t < std::min(tills, first + TillsPerInterface); ++t)
            sim->deviceUp(uint16_t(FirstTill + t), 0);
        sims.push_back(std::move(sim));
    }
    testsupport::waitFor([] { return false; }, 1500);
    for (auto& s : sims) s->clearRecords();
    std::vector<int64_t> sentAt(size_t(tills), 0);
    std::vector<double> latencies;
    int64_t answered = 0;
    auto send = [&](int t) {
        auto& sim = *sims[size_t(t / TillsPerInterface)];
        const uint16_t till = uint16_t(FirstTill + t);
        uint16_t& n = saleNumbers[size_t(t)];
        n = n >= 65535 ? 1 : uint16_t(n + 1);
        sim.message(till, 0, saleMessage(n));
        sentAt[size_t(t)] = nowNs();
    };
    for (int t = 0; t < tills; ++t) send(t);
    const auto start = Clock::now();
    const auto warm = start + std::chrono::seconds(2);
    const auto end = warm + std::chrono::seconds(seconds);
    bool measuring = false;
    while (Clock::now() < end) {
        if (!measuring && Clock::now() >= warm) {
            measuring = true;
            answered = 0;
            latencies.clear();
            if (measuredStart) measuredStart();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        for (size_t i = 0; i < sims.size(); ++i) {
            auto& sim = *sims[i];
            for (const auto& r : sim.records()) {
                if (r.kind != services::kTillMessageRecord) continue;
                sim.sent(r.count, r.dbTag, r.type, uint16_t(r.tillId), 0, 1, 1);
                if (r.message.size() != 5 || r.message[0] != 'A') continue;
                const int t = int(r.tillId) - FirstTill;
                if (t < 0 || t >= tills) continue;
                if (measuring) {
                    latencies.push_back(double(r.atNs - sentAt[size_t(t)]) / 1e6);
                    ++answered;
                }
                send(t);
            }
            sim.clearRecords();
        }
    }
    if (measuredEnd) measuredEnd();
    // Let the last answers come before the interfaces go.
    testsupport::waitFor([] { return false; }, 1200);
    Result r;
    r.sales = answered;
    r.salesPerSecond = double(answered) / double(seconds);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        r.p50Ms = latencies[latencies.size() / 2];
        r.p99Ms = latencies[size_t(double(latencies.size() - 1) * 0.99)];
    }
    return r;
}

// The program folder: a first start makes the local tables, then the
// settings block gets the sales intake and the Ethernet tills (updates off),
// the stores area 1 "Bar" and `tills` tills in it, and the clerk table
// clerk 12.
bool prepareSite(const QString& exe, const QString& home, const QString& runtime, int tills) {
    {
        programtest::ProgramRun first(exe, home, runtime);
        if (!first.started() || !programtest::journalHas(home, QStringLiteral("Corvix Startup")) ||
            first.terminate() != 0)
            return false;
    }
    QByteArray sys = programtest::fileOf(home + "Corvix.sys");
    if (sys.size() <= int(EthernetTillsOffset)) return false;
    sys[int(SalesIntakeOffset)] = 1;
    sys[int(EthernetTillsOffset)] = 1;
    sys[int(UpdateOptionsOffset)] = 0;
    sys[int(UpdateOptionsOffset) + 1] = 0;
    QFile out(home + "Corvix.sys");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(sys) != sys.size()) return false;
    out.close();
    const QString previous = platform::programFolder();
    platform::setProgramFolder(home);
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::AreaStruct> area;
        area.setNumber(1);
        area.setName(QStringLiteral("Bar"));
        stores->store(tillstore::StoreKind::Area).AddRecord(area.data(), area.data(), true);
        for (int t = 0; t < tills; ++t) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(uint16_t(FirstTill + t));
            r.setName(QStringLiteral("Till %1").arg(FirstTill + t));
            r.setDeviceTypeByte(1);
            r.setAreaNumber(1);
            r.setDate(QDate::currentDate());
            stores->tills().AddRecord(r.data(), r.data(), true);
        }
    }
    platform::setProgramFolder(previous);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sale-path-site");
        db.setDatabaseName(home + "Corvix32DB/CorvixDB.db");
        QSqlQuery q(db);
        if (db.open()) q.exec("insert into Clerks (ID, Name) values (12, 'Sam')");
    }
    QSqlDatabase::removeDatabase("sale-path-site");
    return true;
}

QString option(const QStringList& args, const QString& name, const QString& fallback) {
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::vector<int> tillCounts;
    for (const QString& n : option(args, "--tills", "1,20,200,500").split(',')) tillCounts.push_back(n.toInt());
    const int seconds = option(args, "--seconds", "10").toInt();
    const QString only = option(args, "--only", QString());
    const int holdMs = option(args, "--hold-ms", "0").toInt();
    const int maxTills = *std::max_element(tillCounts.begin(), tillCounts.end());

    const QString exe = programtest::programPath();
    if (!programtest::programFound(exe)) {
        std::fprintf(stderr, "the program %s is missing\n", qPrintable(exe));
        return 2;
    }
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    QTemporaryDir rawHome;
    if (!prepareSite(exe, home.path(), runtime.path(), maxTills)) {
        std::fprintf(stderr, "the site could not be prepared\n");
        return 2;
    }
    const QHostAddress server = testsupport::nextLoopbackAddress();
    const quint16 port = testsupport::freeTcpPort();
    platform::SettingsStore::reset();
    {
        // The settings store reads the program folder the tests' fixture names.
        auto& m = platform::SettingsStore::machine();
        const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
        m.writeString(key, QStringLiteral("EthernetInterfaceAddress"), server.toString());
        m.writeInteger(key, QStringLiteral("EthernetInterfacePort"), port);
    }
    platform::SettingsStore::reset();
    programtest::ProgramRun run(exe, home.path(), runtime.path());
    if (!run.started() || !programtest::journalHas(home.path(), QStringLiteral("Corvix Startup"))) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    const qint64 pid = run.process().processId();

    QThread rawThread;
    auto* raw = new RawServer(rawHome.path() + "/");
    raw->moveToThread(&rawThread);
    rawThread.start();
    const QHostAddress rawAddress = testsupport::nextLoopbackAddress();
    quint16 rawPort = 0;
    QMetaObject::invokeMethod(raw, [&] { rawPort = raw->start(rawAddress); }, Qt::BlockingQueuedConnection);

    std::printf("program %s (pid %lld), %d s measured per run after 2 s, %d tills per interface, "
                "both servers answer from a %d ms send pump\n\n",
                qPrintable(exe), pid, seconds, TillsPerInterface, PumpMs);
    std::printf("%-6s %-7s %10s %10s %10s %14s\n", "tills", "server", "sales/s", "A p50 ms", "A p99 ms",
                "CPU ms/sale");
    std::vector<uint16_t> corvixSales(size_t(maxTills), 0), rawSales(size_t(maxTills), 0);
    for (int tills : tillCounts) {
        if (only != "raw") {
            if (holdMs > 0) {
                std::printf("corvix pid %lld: next run of %d tills in %d ms\n", pid, tills, holdMs);
                std::fflush(stdout);
                testsupport::waitFor([] { return false; }, holdMs);
            }
            double cpu0 = 0, cpu1 = 0;
            const Result r = runTills(
                server, port, tills, seconds, corvixSales, [&] { cpu0 = cpuSecondsOfThread(pid, pid); },
                [&] { cpu1 = cpuSecondsOfThread(pid, pid); });
            std::printf("%-6d %-7s %10.1f %10.1f %10.1f %14.3f\n", tills, "corvix", r.salesPerSecond, r.p50Ms,
                        r.p99Ms, r.sales ? (cpu1 - cpu0) * 1000.0 / double(r.sales) : 0.0);
            std::fflush(stdout);
        }
        if (only != "corvix") {
            if (holdMs > 0) {
                std::printf("raw server thread %lld: next run of %d tills in %d ms\n", raw->tid, tills, holdMs);
                std::fflush(stdout);
                testsupport::waitFor([] { return false; }, holdMs);
            }
            double cpu0 = 0, cpu1 = 0;
            int64_t stored0 = 0, stored1 = 0;
            const Result r = runTills(
                rawAddress, rawPort, tills, seconds, rawSales,
                [&] {
                    cpu0 = raw->cpu;
                    stored0 = raw->stored;
                },
                [&] {
                    cpu1 = raw->cpu;
                    stored1 = raw->stored;
                });
            std::printf("%-6d %-7s %10.1f %10.1f %10.1f %14.3f\n", tills, "raw", r.salesPerSecond, r.p50Ms, r.p99Ms,
                        stored1 > stored0 ? (cpu1 - cpu0) * 1000.0 / double(stored1 - stored0) : 0.0);
            std::fflush(stdout);
        }
    }
    QMetaObject::invokeMethod(raw, [raw] { delete raw; }, Qt::BlockingQueuedConnection);
    rawThread.quit();
    rawThread.wait();
    const int code = run.terminate();
    if (code != 0) std::fprintf(stderr, "the program ended with %d\n", code);
    return 0;
}
