#pragma once
// Runs of the real program for the program tests: on the offscreen platform,
// with the program folder and runtime folder the test gives, and what its
// journal and files hold afterwards.

#include <gtest/gtest.h>
#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/program/listenplaces.h"
#include "tests/support/waitfor.h"

namespace programtest {

// The program the tests start: the one of the build folder ctest names,
// else one beside the test program, else the one this build makes. A
// missing program is the test's failure (see programFound), never a reason
// to pass without running.
inline QString programPath() {
    const QByteArray dir = qgetenv("CORVIX_TEST_BINARY_DIR");
    if (!dir.isEmpty()) return QString::fromLocal8Bit(dir) + "/bin/corvix";
    const QString beside = QCoreApplication::applicationDirPath() + "/corvix";
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStringLiteral(CORVIX_PROGRAM_FILE);
}

// A file the build puts beside the program (the libraries it loads).
inline QString besideProgram(const QString& name) { return QFileInfo(programPath()).absolutePath() + "/" + name; }

inline ::testing::AssertionResult programFound(const QString& exe) {
    if (QFileInfo(exe).isFile() && QFileInfo(exe).isExecutable()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the program " << exe.toStdString()
                                         << " is missing: build the corvix target first";
}

// One run of the real program on the offscreen platform, its program folder
// and runtime folder (also its temporary folder) given by the test.
class ProgramRun {
public:
    // environment: further NAME=value settings for the program.
    ProgramRun(const QString& exe, const QString& home, const QString& runtime, const QStringList& arguments = {},
               const QStringList& environment = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The single-instance lock lives under the temporary folder: each
        // run's own unless the test says otherwise, so that runs of separate
        // tests do not keep each other out.
        env.insert("TMPDIR", runtime);
        for (const QString& e : environment) env.insert(e.section('=', 0, 0), e.section('=', 1));
        env.insert("CORVIX_HOME", home);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("CORVIX_SETTINGS");
        p_.setProcessEnvironment(env);
        GiveServersTheirOwnPlaces(home);
        // Held blocked until the program's handlers are in place.
        p_.setChildProcessModifier([] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &set, nullptr);
        });
        p_.start(exe, arguments);
        started_ = p_.waitForStarted(testsupport::WaitLimitMs);
    }
    ~ProgramRun() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    bool started() const { return started_; }
    // SIGTERM; the exit code, or -1 when it did not end normally in time.
    int terminate() {
        ::kill(pid_t(p_.processId()), SIGTERM);
        if (!p_.waitForFinished(testsupport::WaitLimitMs) || p_.exitStatus() != QProcess::NormalExit) return -1;
        return p_.exitCode();
    }
    QProcess& process() { return p_; }

private:
    QProcess p_;
    bool started_ = false;
};

inline QString journalOf(const QString& home) {
    const QStringList files = QDir(home).entryList({"*.atw"}, QDir::Files);
    if (files.isEmpty()) return {};
    QFile f(home + files.first());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

inline bool journalHas(const QString& home, const QString& text) {
    return testsupport::waitFor([&] { return journalOf(home).contains(text); });
}

inline QByteArray fileOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "[hh:mm:ss] text" on a line of its own.
inline bool hasJournalLine(const QString& journal, const QString& text) {
    for (const QString& line : journal.split("\r\n"))
        if (line.size() == 11 + text.size() && line.endsWith(text) && line[0] == '[' && line[3] == ':' &&
            line[6] == ':' && line.mid(9, 2) == "] ")
            return true;
    return false;
}

// Connects a simulated peer to the program's server, again and again while
// the program is still starting and its server does not listen yet.
template <class Sim>
bool connectWhileStarting(Sim& sim, const QHostAddress& server, quint16 port,
                          int timeoutMs = testsupport::WaitLimitMs) {
    return testsupport::waitFor(
        [&] {
            if (sim.connected()) return true;
            sim.connectTo(server, port);
            return testsupport::waitFor([&] { return sim.connected(); }, 500);
        },
        timeoutMs);
}

} // namespace programtest
