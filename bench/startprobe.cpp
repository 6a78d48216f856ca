// The program's start-up beside its floor, run by hand against the release
// build (bin/corvix_startprobe), never by CI.
//
// The program folder holds full stores: 19,999 PLUs, 1,000 tills and 99
// keypads, saved as the program saves them. A start is the real program
// (file mode, offscreen) started with its close request already waiting:
// SIGTERM is sent to it blocked, as a starter may hand it over, so the
// program takes it once its handlers are in place, after the whole start,
// and ends at the first turn of its event loop. Timed from the fork to the
// end of the process.
//   first start:  a copy of a folder holding the record files and nothing
//                 else (the local tables, the language database and the
//                 rest are made by the start);
//   second start: the same folder again, everything made.
// The floor: this program started the same way as `--floor <folder>`, a
// bare Qt program on the offscreen platform doing what any program that
// shows a window of text does, and the raw read of the program's own data:
// it reads every file of the folder whole (the local tables and the
// language database included), shows a window holding one line of text in
// the application's default font, as the program's main window shows its
// texts, and ends once that window has been painted. So the floor pays the
// font set-up, one font engine and one paint, as the program does, and
// none of the program's own work. Each round runs the floor, a first start
// and a second start one after another, so all three see the same load.
//
// Options: --rounds N (7; medians)   --callgrind DIR (one round of each
//          under callgrind instead: the instructions each executed, start to
//          end; the profiles are kept in DIR as floor-first.out, first.out,
//          floor-second.out and second.out for callgrind_annotate)
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "bench/fixtures.h"
#include "platform/programfolder.h"
#include "tests/program/programrun.h"
#include "tillstore/programvalues.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordstores.h"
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

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

int floorStart(const QString& folder) {
    const int read = floorRun(folder);
    FloorLine line(QStringLiteral("Corvix site server: 1,000 tills"));
    line.show();
    return QApplication::exec() == 0 ? read : 1;
}

// A folder with full stores saved in it and nothing else.
bool makeStores(const QString& home) {
    QDir().mkpath(home);
    const QString previous = platform::programFolder();
    platform::setProgramFolder(home);
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    bool ok = true;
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

// Runs argv with the program's environment and SIGTERM waiting for it;
// answers the seconds from the fork to its end (negative when it failed).
double timedRun(const std::vector<QByteArray>& args, const QString& home, const QString& runtime) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t p = ::fork();
    if (p == 0) {
        ::setenv("CORVIX_HOME", QFile::encodeName(home).constData(), 1);
        ::setenv("TMPDIR", QFile::encodeName(runtime).constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("CORVIX_SETTINGS");
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &set, nullptr);
        ::raise(SIGTERM);
        std::vector<char*> argv;
        for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (p < 0 || ::waitpid(p, &status, 0) != p || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

double loadAverage() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--floor") {
        QApplication app(argc, argv);
        return floorStart(QString::fromLocal8Bit(argv[2]));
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
    if (!makeStores(stores + "/")) {
        std::fprintf(stderr, "the stores could not be made\n");
        return 2;
    }
    const QByteArray program = QFile::encodeName(exe), self = QFile::encodeName(app.applicationFilePath());
    std::vector<double> floorFirst, floorSecond, first, second;
    double loadBefore = loadAverage();
    for (int r = 0; r < rounds; ++r) {
        const QString home = work.path() + QStringLiteral("/home%1").arg(r);
        if (!copyFolder(stores, home)) {
            std::fprintf(stderr, "the folder could not be copied\n");
            return 2;
        }
        const std::vector<QByteArray> floorOf = {self, "--floor", QFile::encodeName(home)};
        const auto run = [&](const std::vector<QByteArray>& a, const char* name) {
            return callgrind ? instructions(a, home, runtime, profiles + "/" + name + ".out")
                             : timedRun(a, home, runtime);
        };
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
    std::printf("first start  %9.1f %s   floor %8.1f   ratio %5.2f\n", median(first) * scale, unit,
                median(floorFirst) * scale, median(first) / median(floorFirst));
    std::printf("second start %9.1f %s   floor %8.1f   ratio %5.2f\n", median(second) * scale, unit,
                median(floorSecond) * scale, median(second) / median(floorSecond));
    return 0;
}
