// The till servers of the running program under hostile and unlucky clients:
// a probe run by hand against the release build (bin/corvix_serverprobe),
// never by CI. It starts the real program in a temporary program folder with
// the Ethernet tills switched on and its servers on loopback ports of the
// machine settings, keeps one good interface on the till interface server
// and one on the threaded till server trading presence checks, and measures
// what the good interface sees while
//   1. one connection streams valid presence checks for 30 s (first on the
//      interface server, then on the threaded server), reading and
//      discarding whatever comes back;
//   2. 2,000 idle connections are held open (then a new interface connects
//      and trades): on the interface server all from one address, on the
//      threaded server each from its own;
//   3. 6,000 connections are opened and closed on each port.
// The program's resident memory is read from /proc/<pid>/status.
//
// Options: --hostile-seconds N (30), --idle N (2000), --flood N (6000),
// --window N (presence checks a good interface keeps in flight, 20),
// --threaded-hostile-only (only the stream on the threaded server),
// --skip-hostile (the idle connections and the floods only).
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsim.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using links::Dialect;

const QString SystemSettingsKey = "Software\\Kelvo POS\\Corvix\\System Settings";
const QByteArray Presence(1, char(0x0A));
constexpr double LostAfterMs = 5000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

quint16 freePort(const QHostAddress& address) {
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}
quint16 freeUdpPort(const QHostAddress& address) {
    QUdpSocket probe;
    return probe.bind(address, 0) ? probe.localPort() : 0;
}

long rssKb(qint64 pid) {
    FILE* f = std::fopen(QStringLiteral("/proc/%1/status").arg(pid).toLocal8Bit().constData(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

int threadsOf(qint64 pid) {
    FILE* f = std::fopen(QStringLiteral("/proc/%1/status").arg(pid).toLocal8Bit().constData(), "r");
    if (!f) return -1;
    char line[256];
    int n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "Threads:", 8) == 0) n = std::atoi(line + 8);
    std::fclose(f);
    return n;
}

// A blocking TCP socket from `local` to server:port; -1 when it failed.
int rawConnect(const QHostAddress& local, const QHostAddress& server, quint16 port, bool nonBlocking = false) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(local.toIPv4Address());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(port);
    s.sin_addr.s_addr = htonl(server.toIPv4Address());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a good interface saw over one phase.
struct Trade {
    int acks = 0, lost = 0;
    double seconds = 0, maxRttMs = 0, p50Ms = 0, p99Ms = 0;
    double rate() const { return seconds > 0 ? acks / seconds : 0; }
};

// A good interface: one till up on it, presence checks kept `window` in
// flight, each answer matched to the oldest check outstanding.
class GoodInterface {
public:
    GoodInterface(bool threaded, const QHostAddress& server, quint16 port, uint16_t till, int window)
        : threaded_(threaded), till_(till), window_(window) {
        if (threaded_)
            tsim_ = std::make_unique<testsupport::ThreadedInterfaceSimulator>(testsupport::nextLoopbackAddress(), 118);
        else
            isim_ = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        ok_ = threaded_ ? programtest::connectWhileStarting(*tsim_, server, port, 20000)
                        : programtest::connectWhileStarting(*isim_, server, port, 20000);
        if (!ok_) return;
        if (threaded_) {
            // The threaded server closes a connection after about 10 s
            // without a byte: between its phases the interface polls.
            auto* keep = new QTimer(tsim_.get());
            QObject::connect(keep, &QTimer::timeout, tsim_.get(), [this] {
                takeAnswers();
                pollIfIdle();
            });
            keep->start(1000);
        }
        if (threaded_) tsim_->deviceUp(till_, 0);
        else isim_->deviceUp(till_, 0);
        // The till without a record is asked for its information first.
        ok_ = testsupport::waitFor(
            [&] {
                if (threaded_) pollIfIdle();
                return testsupport::waitFor([&] { return answers() > 0; }, 200);
            },
            15000);
        clear();
    }
    bool ok() const { return ok_; }
    QString state() const {
        const bool err = threaded_ ? tsim_->protocolError() : isim_->protocolError();
        const bool gone = threaded_ ? tsim_->disconnected() : isim_->disconnected();
        return err ? QStringLiteral("protocol error") : gone ? QStringLiteral("closed") : QStringLiteral("open");
    }
    bool broken() const {
        return threaded_ ? tsim_->protocolError() || tsim_->disconnected()
                         : isim_->protocolError() || isim_->disconnected();
    }

    // Trades for `ms` (or until `done` answers true), calling `beside` on
    // every turn.
    Trade run(int ms, const std::function<bool()>& done = {}) {
        std::deque<Clock::time_point> sent;
        std::vector<double> rtt;
        Trade t;
        const auto start = Clock::now();
        auto lastPoll = start;
        for (;;) {
            const double elapsed = msSince(start);
            if (elapsed >= ms || (done && done())) break;
            // An interface of the threaded server sends nothing between its
            // poll and the sync byte that ends the answer but the
            // acknowledgements: the server reads the bytes after each record
            // as its acknowledgement.
            while (int(sent.size()) < window_ && !(threaded_ && pollOutstanding_)) {
                if (threaded_) tsim_->message(till_, 0, Presence);
                else isim_->message(till_, 0, Presence);
                sent.push_back(Clock::now());
            }
            if (threaded_ && std::chrono::duration<double, std::milli>(Clock::now() - lastPoll).count() >= 20 &&
                pollIfIdle())
                lastPoll = Clock::now();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            for (int n = takeAnswers(); n > 0 && !sent.empty(); --n) {
                rtt.push_back(msSince(sent.front()));
                sent.pop_front();
            }
            // A check unanswered for 5 s is lost: it leaves the window (with
            // its age as its round trip) so the interface keeps trading.
            while (!sent.empty() && msSince(sent.front()) >= LostAfterMs) {
                rtt.push_back(msSince(sent.front()));
                sent.pop_front();
                ++t.lost;
            }
        }
        t.seconds = msSince(start) / 1000.0;
        t.acks = int(rtt.size()) - t.lost;
        // A check never answered counts with its age.
        for (const auto& s : sent) rtt.push_back(msSince(s));
        std::sort(rtt.begin(), rtt.end());
        if (!rtt.empty()) {
            t.maxRttMs = rtt.back();
            t.p50Ms = rtt[rtt.size() / 2];
            t.p99Ms = rtt[size_t(double(rtt.size() - 1) * 0.99)];
        }
        // Let the answers of the last checks come, so the next phase starts clean.
        testsupport::waitFor(
            [&] {
                takeAnswers();
                if (threaded_) pollIfIdle();
                return false;
            },
            1500);
        clear();
        return t;
    }

private:
    int answers() const { return threaded_ ? int(tsim_->records().size()) : int(isim_->records().size()); }
    // Polls unless a poll waits for its sync byte (or has for 5 s: lost).
    bool pollIfIdle() {
        noteSync();
        if (pollOutstanding_ && msSince(pollAt_) < LostAfterMs) return false;
        pollMark_ = int(tsim_->items().size());
        tsim_->poll();
        pollOutstanding_ = true;
        pollAt_ = Clock::now();
        return true;
    }
    // The sync byte that ends the answer to the last poll came.
    void noteSync() {
        const auto& items = tsim_->items();
        for (int i = pollMark_; i < int(items.size()); ++i)
            if (items[i].sync) pollOutstanding_ = false;
    }
    void clearThreaded() {
        noteSync();
        tsim_->clear();
        pollMark_ = 0;
    }
    // Answers to this till's presence checks since the last call.
    int takeAnswers() {
        int n = 0;
        if (threaded_) {
            for (const auto& r : tsim_->records())
                if (r.tillId == till_ && r.message.startsWith(char(0x8A))) ++n;
            clearThreaded();
        } else {
            for (const auto& r : isim_->records())
                if (r.kind == links::kTillMessageRecord && r.tillId == till_ && r.message.startsWith(char(0x8A)))
                    ++n;
            isim_->clearRecords();
        }
        return n;
    }
    void clear() {
        if (threaded_) clearThreaded();
        else isim_->clearRecords();
    }

    bool threaded_;
    uint16_t till_;
    int window_;
    bool ok_ = false;
    bool pollOutstanding_ = false;
    int pollMark_ = 0;
    Clock::time_point pollAt_{};
    std::unique_ptr<testsupport::InterfaceSimulator> isim_;
    std::unique_ptr<testsupport::ThreadedInterfaceSimulator> tsim_;
};

// One hostile connection writing presence checks as fast as the server takes
// them and discarding whatever comes back. Sent and received bytes counted.
struct Hostile {
    std::atomic<bool> stop{false};
    std::atomic<long long> sentBytes{0}, readBytes{0};
    std::atomic<bool> closedByServer{false};
    std::thread thread;

    void start(bool threaded, const QHostAddress& server, quint16 port) {
        const Dialect d = threaded ? Dialect::Threaded : Dialect::Current;
        const QHostAddress local = testsupport::nextLoopbackAddress();
        QByteArray chunk;
        for (int i = 0; i < 4096; ++i) chunk += links::MakeInMessage(d, 9, 1, Presence);
        const QByteArray up = links::MakeInDeviceUp(d, 9, 1);
        thread = std::thread([this, local, server, port, chunk, up] {
            const int fd = rawConnect(local, server, port);
            if (fd < 0) {
                closedByServer = true;
                return;
            }
            if (::send(fd, up.constData(), size_t(up.size()), MSG_NOSIGNAL) < 0) closedByServer = true;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            size_t at = 0;
            char sink[65536];
            while (!stop && !closedByServer) {
                pollfd p{fd, POLLIN | POLLOUT, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                if (p.revents & (POLLERR | POLLHUP)) closedByServer = true;
                if (p.revents & POLLIN) {
                    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
                    if (n == 0) closedByServer = true;
                    if (n > 0) readBytes += n;
                }
                if (p.revents & POLLOUT) {
                    const ssize_t n = ::send(fd, chunk.constData() + at, size_t(chunk.size()) - at, MSG_NOSIGNAL);
                    if (n < 0 && errno != EAGAIN) closedByServer = true;
                    if (n > 0) {
                        sentBytes += n;
                        at = (at + size_t(n)) % size_t(chunk.size());
                    }
                }
            }
            ::close(fd);
        });
    }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

// Connections opened and closed as fast as `threads` threads can, each
// thread from its own loopback address.
struct Flood {
    std::atomic<int> done{0}, failed{0};
    std::vector<std::thread> threads;
    void start(const QHostAddress& server, quint16 port, int total, int threadCount) {
        for (int t = 0; t < threadCount; ++t) {
            const QHostAddress local = testsupport::nextLoopbackAddress();
            const int share = total / threadCount + (t < total % threadCount ? 1 : 0);
            threads.emplace_back([this, local, server, port, share] {
                for (int i = 0; i < share; ++i) {
                    const int fd = rawConnect(local, server, port);
                    if (fd < 0) ++failed;
                    else ::close(fd);
                    ++done;
                }
            });
        }
    }
    void finish() {
        for (auto& t : threads) t.join();
        threads.clear();
    }
};

struct Row {
    QString phase, figure, goal, value;
    bool met = true;
};
std::vector<Row> rows;

void add(const QString& phase, const QString& figure, const QString& goal, const QString& value, bool met) {
    rows.push_back({phase, figure, goal, value, met});
    std::printf("  %-28s %-34s %s%s\n", qPrintable(phase), qPrintable(figure), qPrintable(value),
                met ? "" : "   << MISSED");
    std::fflush(stdout);
}

QString num(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

// The checks on one good interface while something else runs beside it.
void judge(const QString& phase, const Trade& quiet, const Trade& during, long rssBeforeKb, long rssPeakKb) {
    const double ratio = quiet.rate() > 0 ? during.rate() / quiet.rate() : 0;
    add(phase, "good acks/s (quiet -> during)", ">= 50 % of quiet",
        num(quiet.rate()) + " -> " + num(during.rate()) + " (" + num(100 * ratio, 0) + " %)", ratio >= 0.5);
    add(phase, "good round trip p50 / p99 / max", "max <= 2000 ms",
        num(during.p50Ms, 0) + " / " + num(during.p99Ms, 0) + " / " + num(during.maxRttMs, 0) + " ms" +
            (during.lost ? QStringLiteral(", %1 unanswered").arg(during.lost) : QString()),
        during.maxRttMs <= 2000);
    if (rssBeforeKb >= 0)
        add(phase, "server RSS before -> peak", "growth <= 100 MB",
            num(rssBeforeKb / 1024.0) + " -> " + num(rssPeakKb / 1024.0) + " MB (+" +
                num((rssPeakKb - rssBeforeKb) / 1024.0) + ")",
            rssPeakKb - rssBeforeKb <= 100 * 1024);
}

int option(const QStringList& args, const QString& name, int fallback) {
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    // The idle connections need descriptors on both sides; the program
    // inherits the raised limit.
    rlimit rl{};
    ::getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int hostileSeconds = option(args, "--hostile-seconds", 30);
    const int idleCount = option(args, "--idle", 2000);
    const int floodCount = option(args, "--flood", 6000);
    const int window = option(args, "--window", 20);
    const int quietMs = 10000;
    const bool onlyThreaded = args.contains("--threaded-hostile-only");
    const bool skipHostile = args.contains("--skip-hostile");

    const QString exe = programtest::programPath();
    if (!programtest::programFound(exe)) {
        std::fprintf(stderr, "the program %s is missing\n", qPrintable(exe));
        return 2;
    }
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct block;
    block.SetDefaults();
    block.setEthernetTills(1);
    tillstore::SaveSystemSettings(block);

    const QHostAddress server = testsupport::nextLoopbackAddress();
    const quint16 interfacePort = freePort(server), threadedPort = freePort(server);
    auto& m = platform::SettingsStore::machine();
    m.writeString(SystemSettingsKey, "EthernetInterfaceAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "EthernetInterfacePort", interfacePort);
    m.writeString(SystemSettingsKey, "ThreadedTillServerAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ThreadedTillServerPort", threadedPort);
    m.writeString(SystemSettingsKey, "ECMServerAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ECMServerPort", freePort(server));
    m.writeString(SystemSettingsKey, "ECMDiscoveryAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ECMDiscoveryPort", freeUdpPort(server));
    // Room for the idle connections: above the defaults of 64 per address
    // (the interface server's idle ones come from one address) and 512 in
    // all (a cap of each server, the threaded one's too).
    const int cap = idleCount + 200;
    m.writeInteger(SystemSettingsKey, "EthernetInterfaceMaxPerHost", cap);
    m.writeInteger(SystemSettingsKey, "EthernetInterfaceMaxConnections", cap);

    std::printf("program %s\ndescriptor limit %llu; EthernetInterfaceMaxPerHost = EthernetInterfaceMaxConnections = %d\n",
                qPrintable(exe), (unsigned long long)rl.rlim_cur, cap);
    programtest::ProgramRun run(exe, home.path(), runtime.path());
    if (!run.started() || !programtest::journalHas(home.path(), "Corvix Startup")) {
        std::fprintf(stderr, "the program did not start: %s\n", run.process().readAllStandardError().constData());
        return 2;
    }
    const qint64 pid = run.process().processId();

    GoodInterface good(false, server, interfacePort, 7, window);
    GoodInterface goodThreaded(true, server, threadedPort, 8, window);
    if (!good.ok() || !goodThreaded.ok()) {
        std::fprintf(stderr, "a good interface could not trade (interface %d, threaded %d)\n", good.ok(),
                     goodThreaded.ok());
        return 2;
    }
    std::printf("program pid %lld, RSS %.1f MB, %d threads\n\n", pid, rssKb(pid) / 1024.0, threadsOf(pid));

    // Peak RSS sampled while a phase runs.
    long peak = 0;
    auto sampleRss = [&] {
        static auto last = Clock::now();
        if (msSince(last) >= 200) {
            peak = std::max(peak, rssKb(pid));
            last = Clock::now();
        }
        return false;
    };

    struct Port {
        const char* name;
        bool threaded;
        quint16 port;
        GoodInterface* good;
    };
    const Port ports[] = {{"interface server", false, interfacePort, &good},
                          {"threaded server", true, threadedPort, &goodThreaded}};

    // 1. A hostile stream.
    std::vector<Trade> quietOf;
    for (const Port& p : ports) {
        if ((onlyThreaded && !p.threaded) || skipHostile) {
            quietOf.push_back(p.good->run(quietMs));
            continue;
        }
        const Trade quiet = p.good->run(quietMs);
        quietOf.push_back(quiet);
        std::printf("[%s] quiet: %d acks in %.1f s\n", p.name, quiet.acks, quiet.seconds);
        const long before = rssKb(pid);
        peak = before;
        Hostile h;
        h.start(p.threaded, server, p.port);
        const Trade during = p.good->run(hostileSeconds * 1000, sampleRss);
        h.finish();
        peak = std::max(peak, rssKb(pid));
        std::printf("[%s] hostile: sent %.1f MB, read %.1f MB back, %s\n", p.name, h.sentBytes / 1048576.0,
                    h.readBytes / 1048576.0, h.closedByServer ? "closed by the server" : "still open at the end");
        judge(QString(p.name) + ": hostile stream", quiet, during, before, peak);
        add(QString(p.name) + ": hostile stream", "good interface's connection", "open", p.good->state(),
            !p.good->broken());
        const Trade after = p.good->run(quietMs, sampleRss);
        const double ratio = quiet.rate() > 0 ? after.rate() / quiet.rate() : 0;
        add(QString(p.name) + ": after the stream", "good acks/s, max round trip",
            ">= 50 % of quiet, <= 2000 ms",
            num(after.rate()) + " acks/s (" + num(100 * ratio, 0) + " %), max " + num(after.maxRttMs, 0) + " ms",
            ratio >= 0.5 && after.maxRttMs <= 2000);
        add(QString(p.name) + ": after the stream", "server RSS 10 s later", "(given back)",
            num(rssKb(pid) / 1024.0) + " MB", true);
    }

    if (onlyThreaded) return 0;
    // 2. Idle connections on each port, then a new interface on it.
    for (size_t i = 0; i < 2; ++i) {
        const Port& p = ports[i];
        const long before = rssKb(pid);
        const QHostAddress local = testsupport::nextLoopbackAddress();
        std::vector<int> idle;
        const auto t0 = Clock::now();
        // The threaded server keeps one connection per address (a newer one
        // from the same address closes the older): there each idle
        // connection comes from an address of its own.
        for (int c = 0; c < idleCount; ++c) {
            const int fd = rawConnect(p.threaded ? testsupport::nextLoopbackAddress() : local, server, p.port, true);
            if (fd >= 0) idle.push_back(fd);
        }
        // Wait until each connect has completed (or failed).
        int up = 0, refused = 0;
        for (int fd : idle) {
            pollfd pf{fd, POLLOUT, 0};
            if (::poll(&pf, 1, 5000) > 0 && !(pf.revents & (POLLERR | POLLHUP))) ++up;
            else ++refused;
        }
        const double openMs = msSince(t0);
        // Let the server take them all in.
        testsupport::waitFor([] { return false; }, 2000);
        int stillOpen = 0;
        for (int fd : idle) {
            char b;
            const ssize_t n = ::recv(fd, &b, 1, MSG_DONTWAIT | MSG_PEEK);
            // Open: nothing to read yet, or bytes the server sent.
            if ((n < 0 && errno == EAGAIN) || n > 0) ++stillOpen;
        }
        GoodInterface newcomer(p.threaded, server, p.port, uint16_t(20 + i), window);
        const QString phase = QString(p.name) + QStringLiteral(": %1 idle").arg(idleCount);
        add(phase, "idle connections up / still open", "all", QStringLiteral("%1 / %2 (%3 ms to open)")
                .arg(up).arg(stillOpen).arg(openMs, 0, 'f', 0), up == idleCount);
        add(phase, "a new interface accepted and trading", "yes", newcomer.ok() ? "yes" : "no", newcomer.ok());
        peak = rssKb(pid);
        if (newcomer.ok()) {
            const Trade t = newcomer.run(quietMs, sampleRss);
            judge(phase + " (new interface)", quietOf[i], t, -1, 0);
        }
        const Trade t = p.good->run(quietMs, sampleRss);
        judge(phase + " (good interface)", quietOf[i], t, before, peak);
        add(phase, "program threads", "", QString::number(threadsOf(pid)), true);
        for (int fd : idle) ::close(fd);
        testsupport::waitFor([] { return false; }, 3000);
        (void)refused;
    }

    // 3. Connection floods.
    for (size_t i = 0; i < 2; ++i) {
        const Port& p = ports[i];
        const long before = rssKb(pid);
        peak = before;
        Flood f;
        const auto t0 = Clock::now();
        f.start(server, p.port, floodCount, 4);
        const Trade t = p.good->run(120000, [&] {
            sampleRss();
            return f.done.load() >= floodCount;
        });
        f.finish();
        const QString phase = QString(p.name) + QStringLiteral(": %1 connect/close").arg(floodCount);
        add(phase, "flood time, failed connects", "",
            QStringLiteral("%1 ms, %2 failed").arg(msSince(t0), 0, 'f', 0).arg(f.failed.load()), true);
        judge(phase, quietOf[i], t, before, peak);
        // And right after it.
        const Trade after = p.good->run(5000, sampleRss);
        add(phase, "good round trip max, 5 s after", "<= 2000 ms", num(after.maxRttMs, 0) + " ms",
            after.maxRttMs <= 2000);
    }

    const bool interfacesFine = !good.broken() && !goodThreaded.broken();
    add("end", "good interfaces still connected, no protocol error", "yes", interfacesFine ? "yes" : "no",
        interfacesFine);
    const bool alive = run.process().state() == QProcess::Running;
    add("end", "program running, RSS", "running",
        alive ? QStringLiteral("yes, %1 MB").arg(rssKb(pid) / 1024.0, 0, 'f', 1) : QStringLiteral("no"), alive);
    const auto termAt = Clock::now();
    const int code = run.terminate();
    add("end", "SIGTERM exit code", "0", QString::number(code), code == 0);
    add("end", "SIGTERM to exit", "(within the 10 s wait)", num(msSince(termAt), 0) + " ms", code == 0);

    std::printf("\n%-58s %-28s %s\n", "figure", "goal", "value");
    int missed = 0;
    for (const Row& r : rows) {
        std::printf("%-58s %-28s %s%s\n", qPrintable(r.phase + ": " + r.figure), qPrintable(r.goal),
                    qPrintable(r.value), r.met ? "" : "  << MISSED");
        missed += r.met ? 0 : 1;
    }
    std::printf("\n%d of %zu figures miss their goal\n", missed, rows.size());
    return missed == 0 ? 0 : 1;
}
