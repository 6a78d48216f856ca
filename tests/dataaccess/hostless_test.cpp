// The library in a host with no Qt application: a C program that opens it
// with dlopen (tests/support/quenbyhost) and calls it on its main thread.
// The update handler's timer and its full pass work there as in a Qt host,
// and a call on the host's main thread meets a locked back office with an
// outage after its short bound, not a wait for the lock.
#include <QProcess>

#include "tests/dataaccess/hostfixture.h"
#include "tests/support/waitfor.h"

namespace hosttest {
namespace {

// The C host, its lines as they come.
class CHost {
public:
    CHost() {
        // One stream, in the order written: what the library says on the
        // standard error during a call comes before the call's answer.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(QUENBY_HOST_PROGRAM), {QStringLiteral(QUENBY_LIBRARY)});
        EXPECT_TRUE(process_.waitForStarted()) << process_.errorString().toStdString();
    }
    ~CHost() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("finalize\nquit\n");
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(60000)) << "the host did not end";
    }
    void Say(const QString& command) { process_.write((command + QLatin1Char('\n')).toUtf8()); }
    // Waits for the next line that starts with `prefix` (lines before it are
    // kept, for Lines); empty when the host ended or said nothing such.
    QString Next(const QString& prefix) {
        QString found;
        testsupport::waitFor([&] {
            read();
            for (; next_ < lines_.size(); ++next_)
                if (lines_[next_].startsWith(prefix)) {
                    found = lines_[next_++];
                    return true;
                }
            return process_.state() == QProcess::NotRunning;
        });
        return found;
    }
    // A command and its answer.
    QString Ask(const QString& command, const QString& answer) {
        Say(command);
        return Next(answer);
    }
    QStringList Lines() {
        read();
        return lines_;
    }

private:
    void read() {
        while (process_.canReadLine())
            lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }
    QProcess process_;
    QStringList lines_;
    qsizetype next_ = 0;
};

class Hostless : public HostTest {};

TEST_P(Hostless, TheTimerTicksAndTheFullPassRuns) {
    CHost host;
    ASSERT_EQ(host.Ask(QStringLiteral("init"), QStringLiteral("init ")), QStringLiteral("init 1 0")) << host.Lines().join('\n').toStdString();
    ASSERT_EQ(host.Ask(QStringLiteral("updates 5"), QStringLiteral("updates")), QStringLiteral("updates"));
    Queue(11, 201, 9, 50); // below the priority pass
    EXPECT_EQ(host.Ask(QStringLiteral("timer 1 1"), QStringLiteral("timer ")), QStringLiteral("timer 1"));
    host.Say(QStringLiteral("request"));
    EXPECT_EQ(host.Next(QStringLiteral("update ")), QStringLiteral("update 11 1 9 11")) << host.Lines().join('\n').toStdString();
    EXPECT_EQ(host.Next(QStringLiteral("requested")), QStringLiteral("requested"));
    // A priority row reaches the host at the timer's next tick, with no call of its own.
    Queue(12, 201, 9, 120);
    EXPECT_EQ(host.Next(QStringLiteral("update ")), QStringLiteral("update 12 1 9 12")) << host.Lines().join('\n').toStdString();
    EXPECT_EQ(host.Ask(QStringLiteral("timer 0 1"), QStringLiteral("timer ")), QStringLiteral("timer 0"));
}

TEST_P(Hostless, AMainThreadCallMeetsALockedBackOfficeWithAnOutage) {
    CHost host;
    ASSERT_EQ(host.Ask(QStringLiteral("init"), QStringLiteral("init ")), QStringLiteral("init 1 0"));
    dbtest::LockHolder other(backend(), sqliteFile(), QStringLiteral("tblLocationStockMovement"));
    other.Hold();
    // The lock stays held until the call has answered. Waiting it out, the
    // call would try again and again and at last ask to close the other
    // connections; bounded, it fails at once as an outage.
    const QString closed = host.Ask(QStringLiteral("movement 1 1 %1 200 3").arg(Day(0.5), 0, 'f', 6), QStringLiteral("movement "));
    EXPECT_EQ(closed, QStringLiteral("movement 1010 1010")) << host.Lines().join('\n').toStdString();
    EXPECT_FALSE(host.Lines().join('\n').contains(QStringLiteral("Please close all other connections")))
        << host.Lines().join('\n').toStdString();
    other.Release();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement")), 0);
    EXPECT_EQ(host.Ask(QStringLiteral("movement 1 1 %1 200 3").arg(Day(0.5), 0, 'f', 6), QStringLiteral("movement ")),
              QStringLiteral("movement 0 0"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Hostless, DB_ENGINES);

} // namespace
} // namespace hosttest
