// The real program under a hostile local sender, a stop request at an
// awkward moment and leftovers of an interrupted run.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <memory>
#include <vector>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include "platform/bytes.h"
#include "platform/localipc.h"
#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace programtest;

namespace {

QByteArray launchFrame(int32_t command, int32_t data) {
    QByteArray payload(8, '\0');
    platform::ByteView v(payload);
    v.setI32(0, command);
    v.setI32(4, data);
    return platform::encodeLocalMessage(0x8065, payload);
}

class ProgramRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        exe = programPath();
        ASSERT_TRUE(programFound(exe));
        ASSERT_TRUE(runtime.isValid());
        // Where the program, started with this runtime folder, puts its
        // endpoint: by the program's own rule, fallback and all.
        const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        endpoint_ = platform::localEndpointPath(QStringLiteral("TfrmMain"));
        if (had)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString endpoint() const { return endpoint_; }
    bool endpointUp() const {
        return testsupport::waitFor([&] { return QFileInfo::exists(endpoint()); });
    }
    std::unique_ptr<QLocalSocket> connectToProgram() const {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(endpoint());
        if (!s->waitForConnected(2000)) return nullptr;
        return s;
    }
    // The program still carries out what arrives: an unknown command is journalled.
    bool answersLaunchCommands(const testsupport::TempProgramFolder& home, int32_t command) const {
        auto s = connectToProgram();
        if (!s) return false;
        s->write(launchFrame(command, 0));
        s->waitForBytesWritten(2000);
        return journalHas(home.path(), QStringLiteral("Invalid Launch Dialog Command, %1 ,0").arg(command));
    }
    QString exe;
    QTemporaryDir runtime;
    QString endpoint_;
};

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST_F(ProgramRobustness, LaunchFloodNeverNestsABoxAndTheProgramStaysUp) {
    testsupport::TempProgramFolder home;
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(endpointUp()) << run.process().readAllStandardError().toStdString();

    // "Quit, ask first" by the thousand: headless, each is answered No.
    QByteArray flood;
    for (int i = 0; i < 2500; ++i) flood += launchFrame(9, 0);
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < 4; ++i) {
        auto s = connectToProgram();
        ASSERT_TRUE(s);
        s->write(flood);
        senders.push_back(std::move(s));
    }
    // And a frame that claims more than any launch command holds.
    auto liar = connectToProgram();
    ASSERT_TRUE(liar);
    liar->write(platform::encodeLocalMessage(0x8065, QByteArray(100000, 'x')));
    for (auto& s : senders) s->waitForBytesWritten(10000);

    EXPECT_TRUE(journalHas(home.path(), "Are you sure you wish to Quit? - answered No"))
        << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(answersLaunchCommands(home, 99));
    EXPECT_EQ(run.process().state(), QProcess::Running);
    EXPECT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
}

TEST_F(ProgramRobustness, SilentConnectionsAreClosedAndTheEndpointOutlivesAcceptFailures) {
    testsupport::TempProgramFolder home;
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(endpointUp());

    // Forty that connect and say nothing: beyond the cap they are closed at
    // once, the rest within a few seconds.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 40; ++i)
        if (auto s = connectToProgram()) idle.push_back(std::move(s));
    ASSERT_EQ(idle.size(), 40u);
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            for (auto& s : idle)
                if (s->state() == QLocalSocket::ConnectedState && !s->waitForDisconnected(1)) return false;
            return true;
        }));
    idle.clear();
    EXPECT_TRUE(answersLaunchCommands(home, 97));

    // No descriptors left: accepting fails, and the endpoint comes back once
    // there are descriptors again.
    const qint64 pid = run.process().processId();
    struct rlimit old = {}, tight = {};
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &old), 0);
    tight = old;
    // Not one descriptor to spare: the crowd's connections fill whatever
    // gaps the numbering has, and accepting then fails.
    tight.rlim_cur = rlim_t(openDescriptors(pid));
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &tight, nullptr), 0);
    std::vector<std::unique_ptr<QLocalSocket>> crowd;
    bool stopped = false;
    for (int i = 0; i < 32 && !stopped; ++i) {
        if (auto s = connectToProgram()) crowd.push_back(std::move(s));
        stopped = testsupport::waitFor([&] { return !QFileInfo::exists(endpoint()); }, 200);
    }
    crowd.clear();
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &old, nullptr), 0);
    EXPECT_TRUE(stopped) << "accepting never failed";
    EXPECT_TRUE(testsupport::waitFor([&] { return journalHas(home.path(), "stopped accepting connections"); }));
    EXPECT_TRUE(endpointUp());
    EXPECT_TRUE(answersLaunchCommands(home, 98));
    EXPECT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
}

TEST_F(ProgramRobustness, StopRequestWhileTheLogonWindowIsOpenEndsTheProgram) {
    testsupport::TempProgramFolder home;
    {
        ProgramRun first(exe, home.path(), runtime.path());
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(endpointUp());
        ASSERT_EQ(first.terminate(), 0);
    }
    // What the program made is its owner's alone.
    for (const QString& name : QDir(home.path()).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QFile::permissions(home.file(name)) & 0x0077, 0);
    }
    EXPECT_EQ(QFile::permissions(home.file("Corvix32DB/CorvixDB.db")) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(home.file("settings/machine.ini")) & 0x0077, 0);

    // Clerks must log on at the server, and there is one.
    QByteArray sys = fileOf(home.file("Corvix.sys"));
    ASSERT_EQ(sys.size(), 4152);
    sys[1872] = 1;
    home.write("Corvix.sys", sys);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "logon-clerk");
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("insert into Clerks (ID, Name, Type, Password) values (1, 'Ann', 1, 1234)"));
    }
    QSqlDatabase::removeDatabase("logon-clerk");
    // An interrupted replace of the last run.
    home.write("Corvix.prd.4242.0.tmp", "half written");

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(endpointUp());
    // The start-up waits in the logon window: a command answered now was
    // taken by the logon window's own loop.
    ASSERT_TRUE(answersLaunchCommands(home, 98));
    EXPECT_EQ(run.terminate(), 0) << "one stop request is enough";
    EXPECT_EQ(journalOf(home.path()).count("Corvix Shutdown"), 2);
    EXPECT_FALSE(home.exists("Corvix.prd.4242.0.tmp"));
    EXPECT_TRUE(journalOf(home.path()).contains("Removed Corvix.prd.4242.0.tmp, left by an interrupted write"));
}
