// The program's start-up beside its floor, run by hand against the release
// build (bin/corvix_startprobe), never by CI.
//
// The program folder holds full stores: 19,999 PLUs, 1,000 tills and 99
// keypads, saved as the program saves them, and the settings that put the
// Ethernet tills' server (8885) on a free port of 127.0.0.1. A start is the
// real program (file mode, offscreen), timed from the fork to its first
// accept on that port: the probe connects as soon as the port listens and
// sees the accept when the listening socket's queue is empty again (the
// kernel's socket diagnostics); the program is then told to end (SIGTERM)
// and waited for, untimed.
//   first start:  a copy of a folder holding the record files and nothing
//                 else (the local tables, the language database and the
//                 rest are made by the start);
//   second start: the same folder again, everything made.
// The floor: this program started the same way as `--floor <folder>
// <port>`, a bare Qt program on the offscreen platform doing what any
// program that shows a window of text and listens does, and the raw read of
// the program's own data: it reads every file of the folder whole (the
// local tables and the language database included), shows a window holding
// one line of text in the application's default font, as the program's
// main window shows its texts, and listens on the same port, taking the
// connection at its event loop's first turn. So the floor pays the font
// set-up, one font engine, the window and the listening socket, as the
// program does, and none of the program's own work. The first start has an
// anchor of its own beside that floor: the floor's work plus the local
// databases a first start makes (their tables, rows and indexes, learnt
// from a start before the rounds), made afresh by plain SQLite calls, one
// prepared insert a table, one transaction a database (see
// firstAnchorStart). Each round runs the anchor, the floor, a first start
// and a second start one after another, so all of them see the same load.
//
// Options: --rounds N (7; medians)   --callgrind DIR (one round of each
//          under callgrind instead, counted to the end: the program started
//          with SIGTERM already waiting, blocked, so that it ends at the
//          first turn of its event loop, and the floor ending at its
//          window's first paint; the profiles are kept in DIR as
//          floor-first.out, first.out, floor-second.out and second.out for
//          callgrind_annotate)
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDataStream>
#include <sqlite3.h>

#include "bench/fixtures.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tillstore/programvalues.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace {

constexpr uint16_t Tills = 1000;
constexpr uint16_t Keypads = 99;

// The floor's work: every file of the folder read whole.
int floorRun(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    std::vector<char> buf(1 << 20);
    while (it.hasNext()) {
        const QString path = it.next();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0) continue;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) bytes += n;
        ::close(fd);
    }
    return bytes > 0 ? 0 : 1;
}

// The floor's window: one line of text, the run ending at its first paint.
class FloorLine : public QLabel {
public:
    using QLabel::QLabel;

    // Set when the run ends at the first paint (a run counted to its end).
    bool endAtPaint = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (endAtPaint) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

// The window shown and the till port listened on, as the program's start
// ends: the connection waiting is taken at the first turn of the event loop.
// Without a port the run ends at the window's first paint instead.
int floorWindow(int read, quint16 port) {
    FloorLine line(QStringLiteral("Corvix site server: 1,000 tills"));
    line.endAtPaint = port == 0;
    line.show();
    QTcpServer server;
    if (port != 0 && !server.listen(QHostAddress::LocalHost, port)) return 1;
    std::vector<QTcpSocket*> taken;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) taken.push_back(s);
    });
    return QApplication::exec() == 0 ? read : 1;
}

int floorStart(const QString& folder, quint16 port) { return floorWindow(floorRun(folder), port); }

// ---- the first start's anchor -------------------------------------------
// What a first start makes in SQLite: every database file it leaves in the
// folder, with its tables, indexes and rows, learnt once from a start that
// is not timed. The anchor does the same physical work with plain SQLite
// calls: it reads the folder's files raw as the floor does, then makes each
// database afresh with the local tables' settings (WAL, synchronous
// NORMAL), its tables, their rows through one prepared insert each and
// their indexes, in one transaction, and shows the floor's window. The
// learnt rows come to it in a file of the probe's own; the time it takes to
// read that file in is measured by the anchor and taken off its time, since
// a start has no such file to read.
struct Value {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
};
struct LearntTable {
    QString name;
    int columns = 0;
    std::vector<Value> values;  // row after row
};
struct LearntDatabase {
    QString path;  // within the folder
    int userVersion = 0;
    QStringList tables, indexes;  // the statements that make them
    std::vector<LearntTable> rows;
};

QDataStream& operator<<(QDataStream& s, const Value& v) {
    s << qint8(v.type);
    if (v.type == SQLITE_INTEGER) s << v.i;
    else if (v.type == SQLITE_FLOAT) s << v.d;
    else if (v.type != SQLITE_NULL) s << v.bytes;
    return s;
}
QDataStream& operator>>(QDataStream& s, Value& v) {
    qint8 t = 0;
    s >> t;
    v.type = t;
    if (v.type == SQLITE_INTEGER) s >> v.i;
    else if (v.type == SQLITE_FLOAT) s >> v.d;
    else if (v.type != SQLITE_NULL) s >> v.bytes;
    return s;
}

bool isSqliteFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The databases under `home`, as a start left them.
std::vector<LearntDatabase> learn(const QString& home) {
    std::vector<LearntDatabase> out;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isSqliteFile(path)) continue;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        LearntDatabase d;
        d.path = QDir(home).relativeFilePath(path);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) d.userVersion = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "select type, name, sql from sqlite_master where sql is not null and name not like 'sqlite_%' "
                               "order by rowid", -1, &st, nullptr);
        QStringList tableNames;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            if (type == "table") {
                d.tables << sql;
                tableNames << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            } else if (type == "index") {
                d.indexes << sql;
            }
        }
        sqlite3_finalize(st);
        for (const QString& name : tableNames) {
            LearntTable t;
            t.name = name;
            const QByteArray select = ("select * from \"" + name + "\"").toUtf8();
            sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr);
            t.columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < t.columns; ++c) {
                    Value v;
                    v.type = sqlite3_column_type(st, c);
                    if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(st, c);
                    else if (v.type == SQLITE_FLOAT) v.d = sqlite3_column_double(st, c);
                    else if (v.type != SQLITE_NULL)
                        v.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                    t.values.push_back(std::move(v));
                }
            sqlite3_finalize(st);
            d.rows.push_back(std::move(t));
        }
        sqlite3_close(db);
        out.push_back(std::move(d));
    }
    return out;
}

bool writeLearnt(const std::vector<LearntDatabase>& dbs, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QDataStream s(&f);
    s << quint32(dbs.size());
    for (const LearntDatabase& d : dbs) {
        s << d.path << qint32(d.userVersion) << d.tables << d.indexes << quint32(d.rows.size());
        for (const LearntTable& t : d.rows) {
            s << t.name << qint32(t.columns) << quint64(t.values.size());
            for (const Value& v : t.values) s << v;
        }
    }
    return s.status() == QDataStream::Ok;
}

std::vector<LearntDatabase> readLearnt(const QString& file) {
    std::vector<LearntDatabase> dbs;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return dbs;
    QDataStream s(&f);
    quint32 n = 0;
    s >> n;
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        LearntDatabase d;
        qint32 version = 0;
        quint32 tables = 0;
        s >> d.path >> version >> d.tables >> d.indexes >> tables;
        d.userVersion = version;
        for (quint32 j = 0; j < tables && s.status() == QDataStream::Ok; ++j) {
            LearntTable t;
            qint32 columns = 0;
            quint64 values = 0;
            s >> t.name >> columns >> values;
            t.columns = columns;
            t.values.resize(values);
            for (Value& v : t.values) s >> v;
            d.rows.push_back(std::move(t));
        }
        dbs.push_back(std::move(d));
    }
    return dbs;
}

bool exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One database made afresh: tables, rows, indexes, one transaction.
bool makeDatabase(const QString& home, const LearntDatabase& d) {
    const QString path = home + "/" + d.path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK &&
              exec(db, QStringLiteral("PRAGMA journal_mode=WAL")) && exec(db, QStringLiteral("PRAGMA synchronous=NORMAL")) &&
              exec(db, QStringLiteral("BEGIN"));
    for (const QString& t : d.tables) ok = ok && exec(db, t);
    for (const LearntTable& t : d.rows) {
        if (!ok || t.columns == 0 || t.values.empty()) continue;
        QString marks;
        for (int c = 0; c < t.columns; ++c) marks += c ? QStringLiteral(", ?") : QStringLiteral("?");
        const QByteArray insert = ("insert into \"" + t.name + "\" values (" + marks + ")").toUtf8();
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr) == SQLITE_OK;
        for (size_t at = 0; ok && at < t.values.size(); at += size_t(t.columns)) {
            for (int c = 0; c < t.columns; ++c) {
                const Value& v = t.values[at + size_t(c)];
                if (v.type == SQLITE_INTEGER) sqlite3_bind_int64(st, c + 1, v.i);
                else if (v.type == SQLITE_FLOAT) sqlite3_bind_double(st, c + 1, v.d);
                else if (v.type == SQLITE_TEXT) sqlite3_bind_text(st, c + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                else if (v.type == SQLITE_BLOB) sqlite3_bind_blob(st, c + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                else sqlite3_bind_null(st, c + 1);
            }
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    for (const QString& i : d.indexes) ok = ok && exec(db, i);
    ok = ok && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(d.userVersion)) && exec(db, QStringLiteral("COMMIT"));
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// The anchor's run: the learnt rows read in (timed apart, into `spent`),
// the files read raw, the databases made, the window shown.
int firstAnchorStart(const QString& folder, const QString& learnt, const QString& spent, quint16 port) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<LearntDatabase> dbs = readLearnt(learnt);
    const double reading = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile out(spent);
    if (dbs.empty() || !out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(reading, 'g', 9)) <= 0) return 1;
    out.close();
    const int read = floorRun(folder);
    for (const LearntDatabase& d : dbs)
        if (!makeDatabase(folder, d)) return 1;
    return floorWindow(read, port);
}

// A folder with full stores saved in it and nothing else but the settings
// that put the Ethernet tills' server (8885) on the probe's port of
// 127.0.0.1.
bool makeStores(const QString& home, quint16 port) {
    QDir().mkpath(home);
    const QString previous = platform::programFolder();
    platform::setProgramFolder(home);
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct block;
    block.SetDefaults();
    block.setEthernetTills(1);
    block.setSalesIntake(1);
    bool ok = tillstore::SaveSystemSettings(block);
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
    platform::SettingsStore::machine().writeString(key, QStringLiteral("EthernetInterfaceAddress"), QStringLiteral("127.0.0.1"));
    platform::SettingsStore::machine().writeInteger(key, QStringLiteral("EthernetInterfacePort"), port);
    platform::SettingsStore::reset();
    {
        auto stores = tillstore::RecordStores::Create();
        bench::FillPlus(stores->store(tillstore::StoreKind::PLU), bench::PluCount);
        ok = stores->store(tillstore::StoreKind::PLU).SaveFile();
        tillstore::ListStruct& t = stores->tills();
        tillstore::Record<tillstore::TillStruct> till;
        for (uint16_t id = 1; id <= Tills; ++id) {
            till.setTillId(id);
            till.setName(QStringLiteral("Till %1").arg(id));
            till.setDeviceTypeByte(1);
            till.setKeypadNumber(1 + id % Keypads);
            ok = ok && t.PutRecord(id - 1u, till.data());
        }
        ok = ok && t.SaveFile();
        tillstore::ListStruct& k = stores->store(tillstore::StoreKind::Keypad);
        tillstore::Record<tillstore::KeypadStruct> pad;
        for (uint16_t n = 1; n <= Keypads; ++n) {
            pad.setNumber(n);
            pad.setLayoutType(1);
            pad.bytes().setRawText(3, 20, QByteArray("Keypad ") + QByteArray::number(n));
            pad.ClearKeys();
            for (int key = 0; key < 255; ++key) {
                const tillstore::KeypadKey kk = pad.key(key);
                kk.setKeyType(1);
                kk.setKeyData(uint16_t(1 + (n * 300 + key) % bench::PluCount));
                kk.bytes().setRawText(3, 41, QByteArray("PLU ") + QByteArray::number(key));
            }
            ok = ok && k.PutRecord(n, pad.data());
        }
        ok = ok && k.SaveFile();
    }
    platform::setProgramFolder(previous);
    platform::SettingsStore::reset();
    return ok;
}

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Forks argv with the program's environment (standard output dropped), and
// SIGTERM already waiting for it, blocked, when asked; the child's ID.
pid_t startChild(const std::vector<QByteArray>& args, const QString& home, const QString& runtime, bool endWaiting) {
    const pid_t p = ::fork();
    if (p != 0) return p;
    ::setenv("CORVIX_HOME", QFile::encodeName(home).constData(), 1);
    ::setenv("TMPDIR", QFile::encodeName(runtime).constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("CORVIX_SETTINGS");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    if (endWaiting) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &set, nullptr);
        ::raise(SIGTERM);
    }
    std::vector<char*> argv;
    for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Runs argv with the program's environment and SIGTERM waiting for it;
// answers the seconds from the fork to its end (negative when it failed).
double timedRun(const std::vector<QByteArray>& args, const QString& home, const QString& runtime) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t p = startChild(args, home, runtime, true);
    int status = 0;
    if (p < 0 || ::waitpid(p, &status, 0) != p || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The connections waiting in the accept queue of the socket listening on
// 127.0.0.1:port, as the kernel's socket diagnostics give it for a
// listening socket (a dump of the listening TCP sockets, a few hundred at
// most); -1 when no such socket listens.
int waitingOn(quint16 port) {
    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0) return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = 1u << 10;  // TCP_LISTEN
    int waiting = -1;
    if (::send(nl, &ask, sizeof ask, 0) == ssize_t(sizeof ask)) {
        alignas(nlmsghdr) char buf[16384];
        bool done = false;
        while (!done) {
            const ssize_t got = ::recv(nl, buf, sizeof buf, 0);
            if (got <= 0) break;
            int n = int(got);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                if (ntohs(m->id.idiag_sport) == port && m->id.idiag_src[0] == htonl(INADDR_LOOPBACK))
                    waiting = int(m->idiag_rqueue);
            }
        }
    }
    ::close(nl);
    return waiting;
}

// Runs argv with the program's environment and answers the seconds from the
// fork to its first accept on the till port: a connection is made as soon
// as the port listens, and the accept is seen when the listening socket's
// queue is empty again. The process is then told to end (SIGTERM) and
// waited for, untimed. Negative when it failed or ended badly.
double timedToAccept(const std::vector<QByteArray>& args, const QString& home, const QString& runtime, quint16 port,
                     bool exitsCleanly) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t p = startChild(args, home, runtime, false);
    if (p < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = -1;
    double seconds = -1;
    int status = 0;
    bool ended = false;
    const timespec pause{0, 200000};
    while (seconds < 0) {
        if (::waitpid(p, &status, WNOHANG) == p) {
            ended = true;
            break;
        }
        if (fd < 0) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                ::close(fd);
                fd = -1;
                ::nanosleep(&pause, nullptr);
                continue;
            }
        }
        if (waitingOn(port) == 0)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        else
            ::nanosleep(&pause, nullptr);
    }
    if (fd >= 0) ::close(fd);
    if (!ended) {
        ::kill(p, SIGTERM);
        if (::waitpid(p, &status, 0) != p) return -1;
    }
    // The program ends in order on SIGTERM; a bare floor is ended by it.
    const bool clean = WIFEXITED(status) ? WEXITSTATUS(status) == 0
                                         : !exitsCleanly && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    return clean ? seconds : -1;
}

// The instructions of one run under callgrind, its profile kept as `out`
// (0 when it failed).
double instructions(std::vector<QByteArray> args, const QString& home, const QString& runtime, const QString& out) {
    QFile::remove(out);
    args.insert(args.begin(), {"valgrind", "--tool=callgrind", "-q", QFile::encodeName("--callgrind-out-file=" + out)});
    if (timedRun(args, home, runtime) < 0) return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\n(?:summary|totals): (\\d+)")).match(QString::fromLatin1(programtest::fileOf(out)));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median and the range of each round's ratio of `ours` to `anchor`.
struct Ratios {
    double median = 0, low = 0, high = 0;
};
Ratios ratiosOf(const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        if (anchor[i] > 0) r.push_back(ours[i] / anchor[i]);
    if (r.empty()) return {};
    std::sort(r.begin(), r.end());
    return {r[r.size() / 2], r.front(), r.back()};
}

double loadAverage() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--floor") {
        QApplication app(argc, argv);
        return floorStart(QString::fromLocal8Bit(argv[2]), quint16(atoi(argv[3])));
    }
    if (argc == 6 && QByteArray(argv[1]) == "--first-anchor") {
        QApplication app(argc, argv);
        return firstAnchorStart(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                QString::fromLocal8Bit(argv[4]), quint16(atoi(argv[5])));
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cg = int(args.indexOf("--callgrind"));
    const QString profiles = cg >= 0 && cg + 1 < args.size() ? args[cg + 1] : QString();
    const bool callgrind = !profiles.isEmpty();
    if (callgrind) QDir().mkpath(profiles);
    const int at = int(args.indexOf("--rounds"));
    const int rounds = callgrind ? 1 : std::max(1, at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 7);
    const QString exe = programtest::programPath();
    if (!programtest::programFound(exe)) {
        std::fprintf(stderr, "the program %s is missing\n", qPrintable(exe));
        return 2;
    }
    QTemporaryDir work;
    const QString stores = work.path() + "/stores", runtime = work.path() + "/runtime";
    QDir().mkpath(runtime);
    // The till port: one the machine has free now.
    quint16 port = 0;
    {
        QTcpServer free;
        if (free.listen(QHostAddress::LocalHost, 0)) port = free.serverPort();
    }
    if (port == 0 || !makeStores(stores + "/", port)) {
        std::fprintf(stderr, "the stores could not be made\n");
        return 2;
    }
    const QByteArray program = QFile::encodeName(exe), self = QFile::encodeName(app.applicationFilePath());
    // What a first start makes, learnt from one start that is not counted.
    const QString learnt = work.path() + "/learnt.dat", spent = work.path() + "/spent";
    std::vector<LearntDatabase> made;
    if (!callgrind) {
        const QString scratch = work.path() + "/scratch";
        if (!copyFolder(stores, scratch) || timedRun({program}, scratch, runtime) < 0 ||
            (made = learn(scratch)).empty() || !writeLearnt(made, learnt)) {
            std::fprintf(stderr, "what a first start makes could not be learnt\n");
            return 2;
        }
        QDir(scratch).removeRecursively();
    }
    std::vector<double> floorFirst, floorSecond, first, second, anchorFirst;
    double loadBefore = loadAverage();
    for (int r = 0; r < rounds; ++r) {
        const QString home = work.path() + QStringLiteral("/home%1").arg(r);
        if (!copyFolder(stores, home)) {
            std::fprintf(stderr, "the folder could not be copied\n");
            return 2;
        }
        // Counted to the end under callgrind (the floor then ends at its
        // first paint and the program at its first turn), else to the
        // first accept.
        const std::vector<QByteArray> floorOf = {self, "--floor", QFile::encodeName(home),
                                                 QByteArray::number(callgrind ? 0 : port)};
        const auto run = [&](const std::vector<QByteArray>& a, const char* name) {
            return callgrind ? instructions(a, home, runtime, profiles + "/" + name + ".out")
                             : timedToAccept(a, home, runtime, port, a.front() == program);
        };
        if (!callgrind) {
            // The anchor works on a copy of its own: the first start's
            // folder must hold the stores and nothing else.
            const QString anchorHome = home + QStringLiteral("-anchor");
            if (!copyFolder(stores, anchorHome)) {
                std::fprintf(stderr, "the folder could not be copied\n");
                return 2;
            }
            const double t = timedToAccept({self, "--first-anchor", QFile::encodeName(anchorHome), QFile::encodeName(learnt),
                                            QFile::encodeName(spent), QByteArray::number(port)},
                                           anchorHome, runtime, port, false);
            anchorFirst.push_back(t < 0 ? -1 : t - programtest::fileOf(spent).toDouble());
            QDir(anchorHome).removeRecursively();
            if (anchorFirst.back() <= 0) {
                std::fprintf(stderr, "the first start's anchor failed\n");
                return 2;
            }
        }
        floorFirst.push_back(run(floorOf, "floor-first"));
        first.push_back(run({program}, "first"));
        floorSecond.push_back(run(floorOf, "floor-second"));
        second.push_back(run({program}, "second"));
        QDir(home).removeRecursively();
        if (first.back() <= 0 || second.back() <= 0 || floorFirst.back() <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 2;
        }
    }
    const double scale = callgrind ? 1e-6 : 1e3;
    const char* unit = callgrind ? "M instructions" : "ms";
    std::printf("program %s, full stores (%u PLUs, %u tills, %u keypads), %s of %d round(s), load average %.1f "
                "before, %.1f after\n",
                qPrintable(exe), unsigned(bench::PluCount), unsigned(Tills), unsigned(Keypads),
                callgrind ? "callgrind" : "medians", rounds, loadBefore, loadAverage());
    std::printf("ours: the program, file mode, offscreen; floor: a bare Qt program reading every file of the "
                "folder whole, showing one line of text and listening on the port; anchor: the floor's work and the "
                "first start's databases made by plain SQLite calls; %s\n",
                callgrind ? "counted to the end" : "each timed from the fork to its first accept on the till port");
    // Each round's own ratio (its runs saw the same load): median and range.
    const auto eachRound = [](const std::vector<double>& ours, const std::vector<double>& anchor) {
        const Ratios r = ratiosOf(ours, anchor);
        std::printf("   each round: median %5.2f, range %.2f-%.2f\n", r.median, r.low, r.high);
    };
    std::printf("first start  %9.1f %s   floor %8.1f   ratio %5.2f\n", median(first) * scale, unit,
                median(floorFirst) * scale, median(first) / median(floorFirst));
    if (!callgrind) eachRound(first, floorFirst);
    if (!callgrind) {
        size_t rows = 0, indexes = 0;
        for (const LearntDatabase& d : made) {
            indexes += size_t(d.indexes.size());
            for (const LearntTable& t : d.rows) rows += t.columns ? t.values.size() / size_t(t.columns) : 0;
        }
        std::printf("first start  %9.1f %s   anchor %7.1f   ratio %5.2f   (floor + %zu databases, %zu rows, %zu "
                    "indexes made by plain SQLite calls)\n",
                    median(first) * scale, unit, median(anchorFirst) * scale, median(first) / median(anchorFirst),
                    made.size(), rows, indexes);
        eachRound(first, anchorFirst);
    }
    std::printf("second start %9.1f %s   floor %8.1f   ratio %5.2f\n", median(second) * scale, unit,
                median(floorSecond) * scale, median(second) / median(floorSecond));
    if (!callgrind) eachRound(second, floorSecond);
    return 0;
}
