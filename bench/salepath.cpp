// The sale path over a real socket, run by hand against the release build
// (bin/corvix_salepath), never by CI. It starts the real program in file
// mode with the sales intake and the Ethernet tills on, its till interface
// server (8885) and its threaded till server (8888) on loopback ports, and
// beside it, in this process, a raw server for each port that does the same
// storage work and nothing else: per sale one write of the till's buffer with
// its sync, the sale's daily-file bytes appended, and one synced SQLite
// transaction with the same rows (header, three items, two media) in
// tables of the program's local layout, with its keys and indexes.
//
// Two sets of runs, printed apart:
// - below saturation: interfaces on loopback of 25 tills each run 1, 20,
//   200 and 500 tills. Here the protocol sets the pace (8885: both servers
//   sit at the pump's two sales a second a till), so these runs show
//   latency and what a sale costs, not capacity;
// - at saturation: 1,000 tills, 4 an interface (250 connections; in the
//   contended mode one a connection on 8888), more than either server can
//   take: the sales/s there is the server's capacity.
// The interfaces run on this process's main thread, which sleeps in its
// event loop until a socket has something; "gen" is the share of a core it
// took, so a run it limits shows.
// Each till runs in a closed loop: it sends a one-block sale (time stamp,
// three items, a tender), waits for its 'A' and sends the next at once. Per
// run: sales/s over the measured seconds and the 'A' latency p50/p99 from
// the sale's send to its 'A' at the interface.
//
// 8885: the program and its raw server answer only from their send pump,
// every 500 ms, and that sets the latency floor: a till's next sale leaves
// right after the pump that brought its 'A', so it waits a whole pump (about
// 500 ms at p50 and p99). A till that waits for its 'A' sends at most two
// sales a second, so below about 300 tills the pump, not the server, sets
// the pace.
// 8888: the interface speaks the threaded dialect at link version 118 as an
// interface must: it sends what it holds, polls, takes the records the poll
// brings (acknowledging each) up to the sync byte, and only then sends again.
// Both servers answer a poll with what is queued for the connection, and
// wait 20 ms after a poll that found nothing. The raw server reads each
// connection on a thread of its own and stores a sale where it reads it,
// one sale at a time.
//
// CPU per sale is counted the same way on both sides: every thread of the
// server, from /proc/<pid>/task/<tid>/schedstat (the program: each of its
// threads; a raw server: its own threads, the 8888 one's acceptor and
// readers). Beside it what the same threads spent per sale ready to run and
// waiting for a CPU ("ready"): on a machine that other work loads, the
// figures of both servers fall with it. For the program also its main
// thread's CPU per sale ("main"), and the wait of the processing thread that
// hands each message to the main thread ("relay"). For the program also, per
// till: the resident memory the tills' coming up adds (/proc/<pid>/status)
// and the CPU of the whole program per second while they are up and idle,
// less its CPU before they came; and on 8888 beside it the raw threaded
// server's CPU per till per second with the same tills up and idle, which is
// what answering the interfaces' polls costs in itself.
//
// Contended mode (--contend N): the server side, the program's every thread
// and the raw servers' threads, is held to two cores (as taskset does, by
// the threads' CPU affinity), and N busy processes spin on the same two
// cores at normal priority, as a report, a back-office job or a backup would
// on a venue's server. The interfaces run on the machine's other cores.
//
// Options: --tills 1,20,200,500 (below saturation; "none" for no such runs)
//          --saturated 1000 (tills at saturation, 0 for no such run)
//          --per-interface N (tills an interface at saturation: 4, but 1 on
//            8888 in the contended mode, one till a connection as tills
//            that speak the threaded dialect are wired in the field)
//          --seconds N (10, measured after a 2 s warm-up)
//          --only corvix|raw   --ports 8885,8888
//          --contend N (0)   --cores a,b (the server's two cores; the last
//            two this process may use when not given)
//          --strace: no timing runs; each run traces the server (the
//            program's every thread, or the raw server's storing threads)
//            with strace over its measured seconds and prints its
//            file-system calls per sale (calls on sockets, pipes and event
//            descriptors left out) and the files they touch most.
//          --hold-ms N (before each run the program's pid, or the raw
//            server's thread ids, are printed and the run waits N ms, so a
//            tracer can attach by hand)
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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
#include "links/ethernetrecord.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsim.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/tillrecords.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TillsPerInterface = 25;     // below saturation
constexpr uint16_t FirstTill = 7;
constexpr int PumpMs = 500;        // the program's send timer (8885)
constexpr int IdlePollMs = 20;     // the threaded server's pause after a poll that found nothing (8888)
constexpr int LinkVersion = 118;   // the threaded server's link version without a setting
constexpr size_t SalesIntakeOffset = 630, EthernetTillsOffset = 1873, UpdateOptionsOffset = 252;

enum class Port { Interface, Threaded };
const char* portName(Port p) { return p == Port::Interface ? "8885" : "8888"; }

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

QByteArray fileOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The threads of a process now.
std::vector<qint64> tasksOf(qint64 pid) {
    std::vector<qint64> tids;
    for (const QString& tid : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids.push_back(tid.toLongLong());
    return tids;
}

// CPU and run-queue seconds of threads, read together from the scheduler.
struct TaskTimes {
    double cpu = 0, ready = 0;
};
std::map<qint64, TaskTimes> timesOf(qint64 pid, const std::vector<qint64>& tids) {
    std::map<qint64, TaskTimes> m;
    for (qint64 t : tids) {
        const QList<QByteArray> f = fileOf(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(t)).split(' ');
        if (f.size() >= 2) m[t] = {double(f[0].toLongLong()) / 1e9, double(f[1].toLongLong()) / 1e9};
    }
    return m;
}
// The sums since `from` over the threads there both times (a thread that
// came or went between the two reads counts nothing; the servers' threads
// stay through a run).
TaskTimes timesSince(qint64 pid, const std::map<qint64, TaskTimes>& from) {
    std::vector<qint64> tids;
    for (const auto& [t, v] : from) tids.push_back(t);
    TaskTimes sum;
    for (const auto& [t, now] : timesOf(pid, tids)) {
        sum.cpu += std::max(0.0, now.cpu - from.at(t).cpu);
        sum.ready += std::max(0.0, now.ready - from.at(t).ready);
    }
    return sum;
}

// The thread of a process whose name begins with `name` (0 when none).
qint64 taskNamed(qint64 pid, const QByteArray& name) {
    for (const QString& tid : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (fileOf(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(tid)).startsWith(name)) return tid.toLongLong();
    return 0;
}

double residentKb(qint64 pid) {
    const QByteArray s = fileOf(QStringLiteral("/proc/%1/status").arg(pid));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(QString::fromLatin1(s));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// ---- contention ----
// The server's two cores in the contended mode; the server side's threads
// are held to them (the program's every thread, the raw servers' own), the
// interfaces to the others.
cpu_set_t serverCores;
bool contended = false;

void pinCallingThread() {
    if (contended) ::sched_setaffinity(0, sizeof serverCores, &serverCores);
}

// Every thread the process has now; a thread started later keeps the cores
// of the thread that started it.
void pinProcess(qint64 pid) {
    if (!contended) return;
    for (qint64 t : tasksOf(pid)) ::sched_setaffinity(pid_t(t), sizeof serverCores, &serverCores);
}

// Processes that spin on the server's cores at normal priority until this
// goes.
class BusyProcesses {
public:
    explicit BusyProcesses(int n) {
        for (int i = 0; i < n; ++i) {
            const pid_t p = ::fork();
            if (p == 0) {
                ::sched_setaffinity(0, sizeof serverCores, &serverCores);
                volatile uint64_t spin = 0;
                for (;;) spin = spin + 1;
            }
            if (p > 0) pids_.push_back(p);
        }
    }
    ~BusyProcesses() {
        for (pid_t p : pids_) ::kill(p, SIGKILL);
        for (pid_t p : pids_) ::waitpid(p, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    int count() const { return int(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};

// ---- the raw servers' storage ----
// Per sale: the till's buffer (header and the block) written and synced,
// the sale's daily-file bytes appended, one synced SQLite transaction with
// the sale's rows, through the engine's own file layer ("unix", named, as a
// plain program writes whatever layer the process made its default). Used
// by one thread at a time.
class RawStorage {
public:
    explicit RawStorage(const QString& folder) : folder_(folder) {
        daily_ = ::open((folder_ + "raw-daily.sls").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        sqlite3_open_v2((folder_ + "raw.db").toLocal8Bit().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix");
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     // The program's local sale tables, keys and indexes as its
                     // layout has them: a row costs the same pages here as there.
                     "create table h (ID integer primary key autoincrement, DateTime, SaleID, TillID, LocationID, "
                     "PLV, TableID, ClerkID, MemberID, AccountID, PreviousPoints, AwardedPoints, PreviousBalance);"
                     "create index h1 on h (DateTime); create index h2 on h (SaleID); create index h3 on h (TillID);"
                     "create index h4 on h (LocationID); create index h5 on h (ClerkID);"
                     "create table i (ID integer primary key autoincrement, SaleID, PLU, Quantity, LinePrice, ClerkID, "
                     "PriceLevel, StringPLU, LoyaltyMultiplier);"
                     "create index i1 on i (SaleID);"
                     "create table m (ID integer primary key autoincrement, SaleID, MediaID, Amount);"
                     "create index m1 on m (SaleID);",
                     nullptr, nullptr, nullptr);
        auto prepare = [this](const char* sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
            return st;
        };
        begin_ = prepare("begin");
        commit_ = prepare("commit");
        header_ = prepare("insert into h (SaleID, TillID, LocationID, DateTime, PLV, TableID, ClerkID, MemberID, "
                          "AccountID, PreviousPoints, AwardedPoints, PreviousBalance) "
                          "values (?, ?, 1, ?, 1, 0, 1, 0, 0, 0, 0, 0)");
        item_ = prepare("insert into i (SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, StringPLU, "
                        "LoyaltyMultiplier) values (?, ?, ?, ?, 1, 1, '', 1)");
        medium_ = prepare("insert into m (SaleID, MediaID, Amount) values (?, ?, ?)");
    }
    ~RawStorage() {
        for (auto& [till, fd] : buffers_) ::close(fd);
        if (daily_ >= 0) ::close(daily_);
        for (sqlite3_stmt* st : {begin_, commit_, header_, item_, medium_}) sqlite3_finalize(st);
        if (db_) sqlite3_close(db_);
    }
    RawStorage(const RawStorage&) = delete;
    RawStorage& operator=(const RawStorage&) = delete;

    // Stores the sale message ('S' and its block); answers its sale number.
    uint16_t store(uint16_t tillId, const QByteArray& message) {
        int& fd = buffers_[tillId];
        if (fd <= 0)
            fd = ::open((folder_ + QString::number(tillId) + ".sls").toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
        QByteArray buffer(5, '\0');
        buffer[0] = 1;
        buffer[4] = 1;
        buffer += QByteArray(2, '\0') + message.mid(1);
        (void)!::pwrite(fd, buffer.constData(), size_t(buffer.size()), 0);
        ::fsync(fd);
        const QByteArray daily(8 * 8, 'x');
        (void)!::write(daily_, daily.constData(), size_t(daily.size()));
        auto run = [](sqlite3_stmt* st) {
            sqlite3_step(st);
            sqlite3_reset(st);
        };
        QByteArray block = message.mid(1, int(sales::saleblock::Size));
        block.resize(int(sales::saleblock::Size));
        const uint16_t sale = sales::SaleBlock{platform::ByteView(block)}.saleNumber();
        run(begin_);
        sqlite3_bind_int(header_, 1, sale);
        sqlite3_bind_int(header_, 2, tillId);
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
        ++stored;
        return sale;
    }
    std::atomic<int64_t> stored{0};

private:
    QString folder_;
    std::map<uint16_t, int> buffers_;
    int daily_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt *begin_ = nullptr, *commit_ = nullptr, *header_ = nullptr, *item_ = nullptr, *medium_ = nullptr;
};

QByteArray ackFor(uint16_t sale) {
    QByteArray reply(5, '\0');
    const platform::ByteView v(reply);
    v.setU8(0, 'A');
    v.setU16(1, sale);
    v.setU16(3, 5);
    return reply;
}

// What a raw server reports to the runs.
class RawAnchor {
public:
    virtual ~RawAnchor() = default;
    virtual int64_t stored() const = 0;
    virtual std::vector<qint64> threadIds() const = 0;
};

// ---- the raw server of 8885 ----
// The current dialect's records read off each connection; a sale message
// ('S') is stored and its 'A' queued; the pump writes each connection's
// queued records every 500 ms. Everything else is read and dropped.
class RawServer : public QObject, public RawAnchor {
public:
    explicit RawServer(const QString& folder) : folder_(folder) {}
    quint16 start(const QHostAddress& address) {
        tid_ = qint64(::gettid());
        pinCallingThread();
        storage_ = std::make_unique<RawStorage>(folder_);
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
    void stop() { storage_.reset(); }
    int64_t stored() const override { return storage_ ? storage_->stored.load() : 0; }
    std::vector<qint64> threadIds() const override { return {tid_}; }

private:
    struct Client {
        QTcpSocket* socket;
        QByteArray in, out;
    };
    void read(Client& c) {
        c.in += c.socket->readAll();
        using namespace links;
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
            if (r.kind == inrecord::Message && r.message.startsWith('S')) {
                const uint16_t sale = storage_->store(r.tillId, r.message);
                c.out += links::MakeNewTillMessage(++count_, 0, 1, r.tillId, false, ackFor(sale));
            }
        }
    }

    QString folder_;
    std::unique_ptr<RawStorage> storage_;
    QTcpServer* server_ = nullptr;
    QTimer* pump_ = nullptr;
    std::vector<Client> clients_;
    uint32_t count_ = 0;
    qint64 tid_ = 0;
};

// ---- the raw server of 8888 ----
// A listening thread accepts; each connection is read on a thread of its
// own with blocking reads in the threaded dialect at link version 118. A
// sale message is stored (one sale at a time over all connections) and its
// 'A' queued for the connection; a poll writes the queued records, each
// followed by the interface's two-byte acknowledgement, then the sync byte,
// and waits 20 ms when it found nothing. Everything else is read and dropped.
class RawThreadedServer : public RawAnchor {
public:
    explicit RawThreadedServer(const QString& folder) : storage_(folder) {}
    ~RawThreadedServer() override {
        stopping_ = true;
        if (listen_ >= 0) ::shutdown(listen_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        {
            std::lock_guard lk(mu_);
            for (auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
        }
        for (auto& c : connections_) {
            if (c->reader.joinable()) c->reader.join();
            ::close(c->fd);
        }
        if (listen_ >= 0) ::close(listen_);
    }
    quint16 start(const QHostAddress& address) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 128) != 0) return 0;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        acceptor_ = std::thread([this] {
            acceptorTid_ = qint64(::gettid());
            pinCallingThread();
            for (;;) {
                const int fd = ::accept(listen_, nullptr, nullptr);
                if (fd < 0 || stopping_) {
                    if (fd >= 0) ::close(fd);
                    return;
                }
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard lk(mu_);
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                Connection* raw = c.get();
                c->reader = std::thread([this, raw] { serve(*raw); });
                connections_.push_back(std::move(c));
            }
        });
        return ntohs(a.sin_port);
    }
    int64_t stored() const override { return storage_.stored.load(); }
    std::vector<qint64> threadIds() const override {
        std::lock_guard lk(mu_);
        std::vector<qint64> ids;
        if (acceptorTid_) ids.push_back(acceptorTid_);
        for (const auto& c : connections_)
            if (c->tid) ids.push_back(c->tid);
        return ids;
    }

private:
    struct Connection {
        int fd = -1;
        std::thread reader;
        std::atomic<qint64> tid{0};
        QByteArray in;
        std::vector<QByteArray> out;
    };
    // Reads until `in` holds `n` bytes; false when the peer is gone.
    static bool fill(Connection& c, int n) {
        char buf[65536];
        while (c.in.size() < n) {
            const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
            if (got <= 0) return false;
            c.in.append(buf, int(got));
        }
        return true;
    }
    static bool writeAll(Connection& c, const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(c.fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += n;
        }
        return true;
    }
    void serve(Connection& c) {
        using namespace links;
        c.tid = qint64(::gettid());
        pinCallingThread();
        uint32_t count = 0;
        while (!stopping_) {
            if (!fill(c, 1)) break;
            const uint8_t kind = uint8_t(c.in[0]);
            int size = 0;
            if (InHasLengthField(Dialect::Threaded, kind)) {
                const int lb = InLengthBytes(Dialect::Threaded);
                if (!fill(c, 1 + lb)) break;
                const int field = lb == 1 ? uint8_t(c.in[1]) : platform::ByteView(c.in).u16(1);
                size = 1 + lb + InCountedPayload(Dialect::Threaded, kind, field);
            } else {
                size = 1 + InPayloadSize(Dialect::Threaded, kind, LinkVersion);
            }
            if (!fill(c, size)) break;
            const EthernetInRecord r = DecodeInRecord(Dialect::Threaded, LinkVersion, c.in.left(size));
            c.in.remove(0, size);
            if (r.kind == inrecord::Message && r.message.startsWith('S')) {
                uint16_t sale = 0;
                {
                    std::lock_guard lk(storing_);
                    sale = storage_.store(r.tillId, r.message);
                }
                c.out.push_back(RelayOldRecord(MakeOldTillMessage(++count, 0, 1, r.tillId, false, ackFor(sale)),
                                               LinkVersion));
            } else if (r.kind == inrecord::Poll) {
                const bool sent = !c.out.empty();
                bool ok = true;
                for (const QByteArray& w : c.out) {
                    if (!(ok = writeAll(c, w) && fill(c, 2))) break;
                    c.in.remove(0, 2);
                }
                c.out.clear();
                if (!ok || !writeAll(c, QByteArray(1, char(kSyncByte)))) break;
                pollfd p{c.fd, POLLIN, 0};
                if (!sent && c.in.isEmpty() && ::poll(&p, 1, 0) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(IdlePollMs));
            }
        }
    }

    RawStorage storage_;
    std::mutex storing_;
    mutable std::mutex mu_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::thread acceptor_;
    std::atomic<qint64> acceptorTid_{0};
    int listen_ = -1;
    std::atomic<bool> stopping_{false};
};

// ---- strace ----
// Traces the given threads (-f: and every thread they start) into a file
// from start() to stop(); then counts the file-system calls: calls that
// name a path, and calls on a descriptor that is a file (not a socket, pipe,
// event or other anonymous descriptor). mmap and the like are left out.
class Trace {
public:
    // Returns once strace says it has attached to every thread given.
    bool start(const std::vector<qint64>& tids, bool followForks) {
        path_ = QDir::tempPath() + QStringLiteral("/corvix-salepath-%1.strace").arg(::getpid());
        QFile::remove(path_);
        std::vector<std::string> args = {"strace", "-y", "-o", path_.toStdString()};
        if (followForks) args.push_back("-f");
        for (qint64 t : tids) {
            args.push_back("-p");
            args.push_back(std::to_string(t));
        }
        const QString saidPath = path_ + QStringLiteral(".said");
        QFile::remove(saidPath);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int said = ::open(saidPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(said, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("strace", argv.data());
            ::_exit(127);
        }
        // "strace: Process N attached" once per thread named.
        size_t attached = 0;
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && attached < tids.size() && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            attached = size_t(fileOf(saidPath).count("attached"));
        }
        QFile::remove(saidPath);
        return pid_ > 0 && attached >= tids.size();
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Prints the calls per sale and the files that take the most.
    void report(int64_t sales, const char* who) {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly)) return;
        static const QSet<QString> pathCalls = {"open", "openat", "openat2", "creat", "stat", "lstat", "newfstatat",
                                                "statx", "access", "faccessat", "faccessat2", "unlink", "unlinkat",
                                                "rename", "renameat", "renameat2", "mkdir", "readlink", "readlinkat",
                                                "truncate", "statfs", "chmod", "utimensat"};
        static const QSet<QString> fdCalls = {"read", "write", "pread64", "pwrite64", "readv", "writev", "preadv",
                                              "pwritev", "fsync", "fdatasync", "flock", "fcntl", "lseek",
                                              "ftruncate", "fstat", "close", "fallocate", "fstatfs", "getdents64",
                                              "sync_file_range", "fchmod", "fchown"};
        const QRegularExpression line(QStringLiteral("^(?:\\d+\\s+)?([a-z0-9_]+)\\((.*)$"));
        const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        const QRegularExpression fdPath(QStringLiteral("^\\d+<([^>]*)>"));
        std::map<QString, int64_t> byFile, byCall;
        int64_t total = 0;
        while (!f.atEnd()) {
            const QString l = QString::fromLocal8Bit(f.readLine());
            const QRegularExpressionMatch m = line.match(l);
            if (!m.hasMatch()) continue;  // "<... resumed>" and signals
            const QString call = m.captured(1), args = m.captured(2);
            QString file;
            if (pathCalls.contains(call)) {
                const QRegularExpressionMatch q = quoted.match(args);
                file = q.hasMatch() ? q.captured(1) : QStringLiteral("?");
            } else if (fdCalls.contains(call)) {
                const QRegularExpressionMatch p = fdPath.match(args);
                if (!p.hasMatch() || !p.captured(1).startsWith('/')) continue;
                file = p.captured(1);
            } else {
                continue;
            }
            // Files of the same kind together: the tills' buffers, the days' files.
            QString kind = QFileInfo(file).fileName();
            kind.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
            ++byFile[kind];
            ++byCall[call];
            ++total;
        }
        const double n = double(std::max<int64_t>(sales, 1));
        std::printf("  %s: %lld sales traced, %.1f file-system calls per sale\n", who, (long long)sales,
                    double(total) / n);
        auto top = [&](const std::map<QString, int64_t>& m, const char* what) {
            std::vector<std::pair<int64_t, QString>> v;
            for (const auto& [k, c] : m) v.push_back({c, k});
            std::sort(v.rbegin(), v.rend());
            std::printf("    by %s:", what);
            for (size_t i = 0; i < v.size() && i < 10; ++i)
                std::printf(" %s %.1f%s", qPrintable(v[i].second), double(v[i].first) / n, i + 1 < v.size() ? "," : "");
            std::printf("\n");
        };
        top(byFile, "file");
        top(byCall, "call");
        f.close();
        QFile::remove(path_);
    }

private:
    QString path_;
    pid_t pid_ = -1;
};

// ---- the tills ----
struct Result {
    double salesPerSecond = 0, p50Ms = 0, p99Ms = 0;
    int64_t sales = 0;
    // The share of a core the interfaces' thread (this process's main
    // thread) spent over the measured seconds: near 1 it limits the run.
    double generatorShare = 0;
};

// One interface's side of a run, over either server.
class Interface {
public:
    virtual ~Interface() = default;
    virtual testsupport::ServerPeer& peer() = 0;
    virtual void up(uint16_t till) = 0;
    virtual void sale(uint16_t till, const QByteArray& message) = 0;
    // Takes what arrived: each 'A' as (till, time), confirming every record.
    virtual void take(const std::function<void(uint16_t, int64_t)>& answered) = 0;
    virtual void begin() {}
};

class CurrentInterface : public Interface {
public:
    explicit CurrentInterface(const QHostAddress& local) : sim_(local) {}
    testsupport::ServerPeer& peer() override { return sim_; }
    void up(uint16_t till) override { sim_.deviceUp(till, 0); }
    void sale(uint16_t till, const QByteArray& message) override { sim_.message(till, 0, message); }
    void take(const std::function<void(uint16_t, int64_t)>& answered) override {
        for (const auto& r : sim_.records()) {
            if (r.kind != links::kTillMessageRecord) continue;
            sim_.sent(r.count, r.dbTag, r.type, uint16_t(r.tillId), 0, 1, 1);
            if (r.message.size() == 5 && r.message[0] == 'A') answered(uint16_t(r.tillId), r.atNs);
        }
        sim_.clearRecords();
    }

private:
    testsupport::InterfaceSimulator sim_;
};

// Holds what it sends until the poll in flight has brought its sync byte,
// then sends it all and polls again.
class ThreadedInterface : public Interface {
public:
    explicit ThreadedInterface(const QHostAddress& local) : sim_(local, LinkVersion) {}
    testsupport::ServerPeer& peer() override { return sim_; }
    void up(uint16_t till) override { out_ += links::MakeInDeviceUp(links::Dialect::Threaded, till, 0); }
    void sale(uint16_t till, const QByteArray& message) override {
        out_ += links::MakeInMessage(links::Dialect::Threaded, till, 0, message);
    }
    void begin() override { flush(); }
    void take(const std::function<void(uint16_t, int64_t)>& answered) override {
        bool synced = false;
        for (const auto& item : sim_.items()) {
            if (item.sync) {
                synced = true;
                continue;
            }
            const auto& r = sim_.records()[item.record];
            out_ += links::MakeInSent(links::Dialect::Threaded, LinkVersion, r.count, r.dbTag, r.type,
                                         r.tillId, 0, 1, 1);
            if (r.message.size() == 5 && r.message[0] == 'A') answered(r.tillId, r.atNs);
        }
        sim_.clear();
        if (synced) flush();
    }

private:
    void flush() {
        sim_.send(out_ + QByteArray(1, char(links::inrecord::Poll)));
        out_.clear();
    }
    testsupport::ThreadedInterfaceSimulator sim_;
    QByteArray out_;
};

struct RunHooks {
    std::function<void()> beforeTills;   // before the interfaces connect
    // The tills are up, before the first sale; idle(ms) keeps the
    // interfaces as they are while idle (8888: polling) for ms.
    std::function<void(const std::function<void(int)>& idle)> tillsUp;
    std::function<void()> measuredStart, measuredEnd;
};

// Runs `tills` tills in a closed loop against one server for warm-up plus
// `seconds`; the tills' sale numbers go on from run to run.
Result runTills(Port port, const QHostAddress& server, quint16 serverPort, int tills, int perInterface, int seconds,
                std::vector<uint16_t>& saleNumbers, const RunHooks& hooks) {
    if (hooks.beforeTills) hooks.beforeTills();
    std::vector<std::unique_ptr<Interface>> sims;
    for (int first = 0; first < tills; first += perInterface) {
        const QHostAddress local = testsupport::nextLoopbackAddress();
        std::unique_ptr<Interface> sim;
        if (port == Port::Interface) sim = std::make_unique<CurrentInterface>(local);
        else sim = std::make_unique<ThreadedInterface>(local);
        if (!programtest::connectWhileStarting(sim->peer(), server, serverPort, 20000)) {
            std::fprintf(stderr, "an interface could not connect\n");
            return {};
        }
        for (int t = first; t < std::min(tills, first + perInterface); ++t) sim->up(uint16_t(FirstTill + t));
        sim->begin();
        sims.push_back(std::move(sim));
    }
    // The interfaces that have read something since they were last taken
    // from: the loop sleeps in the event loop until a socket or the next
    // deadline wakes it, and then looks only at those.
    std::vector<char> arrived(sims.size(), 1);
    std::vector<size_t> ready;
    for (size_t i = 0; i < sims.size(); ++i)
        QObject::connect(&sims[i]->peer(), &testsupport::ServerPeer::serverRead, [&arrived, &ready, i] {
            if (!arrived[i]) ready.push_back(i);
            arrived[i] = 1;
        });
    for (size_t i = 0; i < sims.size(); ++i) ready.push_back(i);
    const auto takeArrived = [&](const std::function<void(uint16_t, int64_t)>& answered) {
        while (!ready.empty()) {
            std::vector<size_t> now;
            now.swap(ready);
            for (size_t i : now) {
                arrived[i] = 0;
                sims[i]->take(answered);
            }
        }
    };
    // Sleeps until an event comes or the deadline has passed.
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto waitForEvents = [&deadline](Clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        deadline.start(int(std::clamp<int64_t>(left + 1, 1, 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const auto idle = [&](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            waitForEvents(until);
            takeArrived([](uint16_t, int64_t) {});
        }
    };
    idle(1500);
    if (hooks.tillsUp) hooks.tillsUp(idle);
    if (seconds <= 0) return {};  // the tills' idle cost alone
    std::vector<int64_t> sentAt(size_t(tills), 0);
    std::vector<double> latencies;
    int64_t answered = 0;
    auto send = [&](int t) {
        auto& sim = *sims[size_t(t / perInterface)];
        const uint16_t till = uint16_t(FirstTill + t);
        uint16_t& n = saleNumbers[size_t(t)];
        n = n >= 65535 ? 1 : uint16_t(n + 1);
        sim.sale(till, saleMessage(n));
        // 8888: the sale leaves with the interface's next poll, in this turn
        // or the next; the difference is the interface's, not the server's.
        sentAt[size_t(t)] = nowNs();
    };
    for (int t = 0; t < tills; ++t) send(t);
    for (size_t i = 0; i < sims.size(); ++i) ready.push_back(i);
    takeArrived([](uint16_t, int64_t) {});
    const auto start = Clock::now();
    const auto warm = start + std::chrono::seconds(2);
    const auto end = warm + std::chrono::seconds(seconds);
    bool measuring = false;
    const qint64 self = qint64(::getpid());
    std::map<qint64, TaskTimes> generator0;
    while (Clock::now() < end) {
        if (!measuring && Clock::now() >= warm) {
            generator0 = timesOf(self, {self});
            if (hooks.measuredStart) hooks.measuredStart();
            measuring = true;
            answered = 0;
            latencies.clear();
        }
        waitForEvents(measuring ? end : warm);
        takeArrived([&](uint16_t till, int64_t atNs) {
                const int t = int(till) - FirstTill;
                if (t < 0 || t >= tills) return;
                if (measuring) {
                    latencies.push_back(double(atNs - sentAt[size_t(t)]) / 1e6);
                    ++answered;
                }
                send(t);
            });
    }
    if (hooks.measuredEnd) hooks.measuredEnd();
    const double generatorCpu = timesSince(self, generator0).cpu;
    // Let the last answers come before the interfaces go.
    testsupport::waitFor([] { return false; }, 1200);
    Result r;
    r.sales = answered;
    r.salesPerSecond = double(answered) / double(seconds);
    r.generatorShare = generatorCpu / double(seconds);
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

// The sales the program has posted, read beside it (the log lets a reader in).
int64_t postedSales(const QString& home) {
    int64_t n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sale-path-count");
        db.setDatabaseName(home + "Corvix32DB/CorvixDB.db");
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("select count(*) from tblSalePostings") && q.next()) n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase("sale-path-count");
    return n;
}

void waitMs(int ms) { testsupport::waitFor([] { return false; }, ms); }

// The machine's one-minute load average: the machine may be shared.
double loadAverage() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

} // namespace

// One set of runs: the tills of each run and how many an interface carries.
struct RunSet {
    const char* title;
    std::vector<int> tills;
    int perInterface;
    // The tills an interface on 8888 in the contended mode (0: perInterface).
    int contendedThreaded = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::vector<RunSet> sets;
    {
        RunSet below{"below saturation: the protocol sets the pace", {}, TillsPerInterface};
        const QString list = option(args, "--tills", "1,20,200,500");
        if (list != QLatin1String("none"))
            for (const QString& n : list.split(',')) below.tills.push_back(n.toInt());
        if (!below.tills.empty()) sets.push_back(below);
        const int saturated = option(args, "--saturated", "1000").toInt();
        const QString given = option(args, "--per-interface", QString());
        const int per = std::max(1, given.isEmpty() ? 4 : given.toInt());
        if (saturated > 0)
            sets.push_back({"at saturation: the server sets the pace", {saturated}, per, given.isEmpty() ? 1 : per});
    }
    if (sets.empty()) {
        std::fprintf(stderr, "no runs asked for\n");
        return 2;
    }
    std::vector<Port> ports;
    for (const QString& p : option(args, "--ports", "8885,8888").split(','))
        ports.push_back(p == "8888" ? Port::Threaded : Port::Interface);
    const int seconds = option(args, "--seconds", "10").toInt();
    const QString only = option(args, "--only", QString());
    const int holdMs = option(args, "--hold-ms", "0").toInt();
    const bool tracing = args.contains("--strace");
    const int busy = option(args, "--contend", "0").toInt();
    int maxTills = 0;
    for (const RunSet& set : sets) maxTills = std::max(maxTills, *std::max_element(set.tills.begin(), set.tills.end()));

    if (busy > 0) {
        // The server's two cores, and the interfaces on the rest.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ::sched_getaffinity(0, sizeof allowed, &allowed);
        std::vector<int> cores;
        for (const QString& c : option(args, "--cores", QString()).split(',', Qt::SkipEmptyParts))
            cores.push_back(c.toInt());
        for (int c = CPU_SETSIZE - 1; cores.size() < 2 && c >= 0; --c)
            if (CPU_ISSET(c, &allowed)) cores.push_back(c);
        CPU_ZERO(&serverCores);
        for (int c : cores) CPU_SET(c, &serverCores);
        cpu_set_t rest = allowed;
        for (int c : cores) CPU_CLR(c, &rest);
        if (cores.size() != 2 || CPU_COUNT(&rest) == 0) {
            std::fprintf(stderr, "the contended mode needs two cores for the server and one more\n");
            return 2;
        }
        contended = true;
        ::sched_setaffinity(0, sizeof rest, &rest);
        std::printf("contended: the server side (the program's every thread, the raw servers' own threads) on cores "
                    "%d and %d with %d busy processes there; the interfaces on this process's other cores\n",
                    cores[0], cores[1], busy);
    } else {
        std::printf("uncontended: the program, the raw servers and the interfaces share this process's cores\n");
    }

    const QString exe = programtest::programPath();
    if (!programtest::programFound(exe)) {
        std::fprintf(stderr, "the program %s is missing\n", qPrintable(exe));
        return 2;
    }
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    QTemporaryDir rawHome, rawThreadedHome;
    if (!prepareSite(exe, home.path(), runtime.path(), maxTills)) {
        std::fprintf(stderr, "the site could not be prepared\n");
        return 2;
    }
    const QHostAddress server = testsupport::nextLoopbackAddress();
    const quint16 interfacePort = testsupport::freeTcpPort();
    const quint16 threadedPort = testsupport::freeTcpPort();
    platform::SettingsStore::reset();
    {
        // The settings store reads the program folder the tests' fixture names.
        auto& m = platform::SettingsStore::machine();
        const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
        m.writeString(key, QStringLiteral("EthernetInterfaceAddress"), server.toString());
        m.writeInteger(key, QStringLiteral("EthernetInterfacePort"), interfacePort);
        m.writeString(key, QStringLiteral("ThreadedTillServerAddress"), server.toString());
        m.writeInteger(key, QStringLiteral("ThreadedTillServerPort"), threadedPort);
    }
    platform::SettingsStore::reset();
    programtest::ProgramRun run(exe, home.path(), runtime.path());
    if (!run.started() || !programtest::journalHas(home.path(), QStringLiteral("Corvix Startup"))) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    const qint64 pid = run.process().processId();
    pinProcess(pid);

    QThread rawThread;
    auto* raw = new RawServer(rawHome.path() + "/");
    raw->moveToThread(&rawThread);
    rawThread.start();
    const QHostAddress rawAddress = testsupport::nextLoopbackAddress();
    quint16 rawPort = 0;
    QMetaObject::invokeMethod(raw, [&] { rawPort = raw->start(rawAddress); }, Qt::BlockingQueuedConnection);
    const QHostAddress rawThreadedAddress = testsupport::nextLoopbackAddress();
    auto rawThreaded = std::make_unique<RawThreadedServer>(rawThreadedHome.path() + "/");
    const quint16 rawThreadedPort = rawThreaded->start(rawThreadedAddress);
    if (!rawPort || !rawThreadedPort) {
        std::fprintf(stderr, "a raw server could not listen\n");
        return 2;
    }
    // Spinning from here on: the start-up above is not what is measured.
    BusyProcesses spinners(busy);

    std::printf("program %s (pid %lld), %d s measured per run after 2 s.\n"
                "8885: both servers answer from a %d ms send pump, which sets the latency floor there: a "
                "till's next sale leaves just after a pump and waits for the next (about 500 ms).\n"
                "8888: both servers answer an interface's poll; a poll that finds nothing waits %d ms.\n"
                "CPU and ready: every thread of the server, both sides; main: the program's main thread; gen: the "
                "share of a core the interfaces' own thread took (near 1 it, not the server, sets the pace).\n"
                "corvix: the program in file mode, sales intake and Ethernet tills on, its own storage of each sale.\n"
                "raw: per sale one write of the till's buffer and its fsync, the daily file's bytes appended, one "
                "SQLite transaction (WAL, synchronous FULL) of a header, three items and two media in tables of the "
                "program's local layout with its indexes; 8885 on one thread with the send pump; 8888 a thread a "
                "connection storing each sale where it reads it, one sale at a time, so that connection's polls wait "
                "while its sale is stored.\n",
                qPrintable(exe), pid, seconds, PumpMs, IdlePollMs);
    std::map<Port, std::vector<uint16_t>> saleNumbers;
    for (Port port : ports) saleNumbers[port].assign(size_t(maxTills), 0);
    std::vector<uint16_t> corvixSales(size_t(maxTills), 0);
    const qint64 self = qint64(::getpid());
    for (const RunSet& set : sets) {
        std::printf("\n%s\n", set.title);
        if (!tracing)
            std::printf("%-5s %-6s %-7s %9s %9s %9s %11s %12s %12s %12s %6s %6s\n", "port", "tills", "server",
                        "sales/s", "A p50 ms", "A p99 ms", "CPU ms/sale", "ready ms/sale", "main ms/sale",
                        "relay ms/sale", "gen", "load");
        const int setMax = *std::max_element(set.tills.begin(), set.tills.end());
        for (Port port : ports) {
            const int perInterface = contended && port == Port::Threaded && set.contendedThreaded > 0
                                         ? set.contendedThreaded
                                         : set.perInterface;
            std::printf("%s: %d till%s an interface\n", portName(port), perInterface, perInterface == 1 ? "" : "s");
            RawAnchor& anchor = port == Port::Interface ? static_cast<RawAnchor&>(*raw) : *rawThreaded;
            const QHostAddress& rawAt = port == Port::Interface ? rawAddress : rawThreadedAddress;
            const quint16 rawPortOf = port == Port::Interface ? rawPort : rawThreadedPort;
            const quint16 ours = port == Port::Interface ? interfacePort : threadedPort;
            if (!tracing && only != "raw") {
                // What the most tills cost the program while up and idle, before
                // any sale: its memory, and its CPU beside its CPU without them.
                double rss0 = 0, rss1 = 0, idle0 = 0, idle1 = 0;
                const auto cpuOver = [pid](int ms) {
                    const auto from = timesOf(pid, tasksOf(pid));
                    waitMs(ms);
                    return timesSince(pid, from).cpu * 1000.0 / ms;
                };
                RunHooks hooks;
                hooks.beforeTills = [&] {
                    waitMs(1000);
                    rss0 = residentKb(pid);
                    idle0 = cpuOver(3000);
                };
                hooks.tillsUp = [&](const std::function<void(int)>& idle) {
                    rss1 = residentKb(pid);
                    const auto from = timesOf(pid, tasksOf(pid));
                    idle(3000);
                    idle1 = timesSince(pid, from).cpu / 3.0;
                };
                pinProcess(pid);
                runTills(port, server, ours, setMax, perInterface, 0, corvixSales, hooks);
                std::printf("%-5s %-6d corvix  idle, per till: %.1f KB resident, %.1f us CPU per second\n",
                            portName(port), setMax, (rss1 - rss0) / setMax, (idle1 - idle0) * 1e6 / setMax);
                waitMs(1000);
            }
            if (!tracing && only != "corvix" && port != Port::Interface) {
                // The same tills up and idle against the raw threaded server:
                // what answering the interfaces' polls costs in itself, beside
                // which the program's idle line reads. (The raw 8885 server
                // shares this process's main thread with the interfaces.)
                double idle = 0;
                RunHooks hooks;
                hooks.tillsUp = [&](const std::function<void(int)>& keep) {
                    const auto from = timesOf(self, anchor.threadIds());
                    keep(3000);
                    idle = timesSince(self, from).cpu / 3.0;
                };
                runTills(port, rawAt, rawPortOf, setMax, perInterface, 0, saleNumbers[port], hooks);
                std::printf("%-5s %-6d raw     idle, per till: %.1f us CPU per second\n", portName(port), setMax,
                            idle * 1e6 / setMax);
                waitMs(1000);
            }
            for (int tills : set.tills) {
                if (only != "raw") {
                    if (holdMs > 0) {
                        std::printf("corvix pid %lld: next run of %d tills on %s in %d ms\n", pid, tills,
                                    portName(port), holdMs);
                        std::fflush(stdout);
                        waitMs(holdMs);
                    }
                    TaskTimes all, main, relay;
                    std::map<qint64, TaskTimes> all0, main0, relay0;
                    int64_t posted0 = 0, posted1 = 0;
                    Trace trace;
                    RunHooks hooks;
                    // The processing thread hands each message to the main thread.
                    const qint64 relayTid = taskNamed(pid, "TThreadProcess");
                    if (!tracing) {
                        hooks.measuredStart = [&] {
                            all0 = timesOf(pid, tasksOf(pid));
                            main0 = timesOf(pid, {pid});
                            relay0 = timesOf(pid, {relayTid});
                        };
                        hooks.measuredEnd = [&] {
                            all = timesSince(pid, all0);
                            main = timesSince(pid, main0);
                            relay = timesSince(pid, relay0);
                        };
                    } else {
                        // The sales the program stored while traced, from its
                        // postings table.
                        hooks.measuredStart = [&] {
                            trace.start({pid}, true);
                            posted0 = postedSales(home.path());
                        };
                        hooks.measuredEnd = [&] {
                            posted1 = postedSales(home.path());
                            trace.stop();
                        };
                    }
                    pinProcess(pid);
                    const Result r =
                        runTills(port, server, ours, tills, perInterface, seconds, corvixSales, hooks);
                    if (tracing) {
                        std::printf("%s, %d tills, corvix:\n", portName(port), tills);
                        trace.report(posted1 - posted0, "corvix");
                    } else {
                        const double n = r.sales ? double(r.sales) : 1.0;
                        std::printf("%-5s %-6d %-7s %9.1f %9.1f %9.1f %11.3f %12.3f %12.3f %12.3f %6.2f %6.1f\n",
                                    portName(port), tills, "corvix", r.salesPerSecond, r.p50Ms, r.p99Ms,
                                    all.cpu * 1000.0 / n, all.ready * 1000.0 / n, main.cpu * 1000.0 / n,
                                    relay.ready * 1000.0 / n, r.generatorShare, loadAverage());
                    }
                    std::fflush(stdout);
                }
                if (only != "corvix") {
                    if (holdMs > 0) {
                        std::printf("raw server of %s: next run of %d tills in %d ms\n", portName(port), tills,
                                    holdMs);
                        std::fflush(stdout);
                        waitMs(holdMs);
                    }
                    TaskTimes all;
                    std::map<qint64, TaskTimes> all0;
                    int64_t stored0 = 0, stored1 = 0;
                    Trace trace;
                    RunHooks hooks;
                    hooks.measuredStart = [&] {
                        if (tracing) trace.start(anchor.threadIds(), false);
                        all0 = timesOf(self, anchor.threadIds());
                        stored0 = anchor.stored();
                    };
                    hooks.measuredEnd = [&] {
                        all = timesSince(self, all0);
                        stored1 = anchor.stored();
                        if (tracing) trace.stop();
                    };
                    const Result r =
                        runTills(port, rawAt, rawPortOf, tills, perInterface, seconds, saleNumbers[port], hooks);
                    if (tracing) {
                        std::printf("%s, %d tills, raw:\n", portName(port), tills);
                        trace.report(stored1 - stored0, "raw");
                    } else {
                        const double n = stored1 > stored0 ? double(stored1 - stored0) : 0.0;
                        std::printf("%-5s %-6d %-7s %9.1f %9.1f %9.1f %11.3f %12.3f %12s %12s %6.2f %6.1f\n",
                                    portName(port), tills, "raw", r.salesPerSecond, r.p50Ms, r.p99Ms,
                                    n > 0 ? all.cpu * 1000.0 / n : 0.0, n > 0 ? all.ready * 1000.0 / n : 0.0, "-",
                                    "-", r.generatorShare, loadAverage());
                    }
                    std::fflush(stdout);
                }
            }
        }
    }
    rawThreaded.reset();
    QMetaObject::invokeMethod(raw, [raw] {
        raw->stop();
        delete raw;
    }, Qt::BlockingQueuedConnection);
    rawThread.quit();
    rawThread.wait();
    const int code = run.terminate();
    if (code != 0) std::fprintf(stderr, "the program ended with %d\n", code);
    return 0;
}
