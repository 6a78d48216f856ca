/*
 * Drives SerialPort over a pseudo-terminal: the port opens the slave side as COM3, and the test
 * plays the device through PtyPair. Bytes and signals arrive some time after the call that causes
 * them, so tests collect them in connected lambdas and wait for a condition before checking.
 * Suspending the pty's output keeps written bytes in the port, which makes holding, flushing and
 * draining observable. Modem line changes are injected through the port. The COM number map is
 * shared by all ports, so it is set for one test at a time and cleared afterwards.
 */
#include <gtest/gtest.h>
#include <termios.h>
#include "platform/serialport.h"
#include "platform/settings.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using platform::SerialPort;
using testsupport::PtyPair;
using testsupport::waitFor;

namespace {

// Maps COM3 to the test's pseudo-terminal for the lifetime of the object.
struct ComMap {
    // The map is static in SerialPort and affects every port in the process, so two ComMap objects
    // must not overlap. An empty string means that the number has no device.
    explicit ComMap(const QString& device, int com = 3) {
        SerialPort::setComDeviceMap([device, com](int n) { return n == com ? device : QString(); });
    }
    // Clearing the map brings back the default lookup, which later tests depend on.
    ~ComMap() { SerialPort::setComDeviceMap(nullptr); }
};

// Values wrap after 255: 300 bytes run through 0 to 255 and then 0 to 43. Every byte value occurs,
// control characters included, so any terminal translation on the line would change the data.
QByteArray pattern(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(char(i & 0xFF));
    return b;
}

} // namespace

// COM3 on a pseudo-terminal, open before the test starts.
class OpenSerialPort : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the port goes first, while its mapping and the
    // pseudo-terminal still exist.
    PtyPair pty;
    ComMap map{pty.slaveName()};
    SerialPort port;

    void SetUp() override {
        port.setComNumber(3);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // closed port.
        ASSERT_TRUE(port.open()) << port.errorText().toStdString();
    }
};

class SerialPortBaud : public OpenSerialPort, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The rate is set before the base class opens the port, so the open itself has to apply
        // it.
        port.setBaudRate(GetParam());
        OpenSerialPort::SetUp();
    }
};

TEST_P(SerialPortBaud, PassesBytesBothWaysAndReportsDrainedOutput) {
    EXPECT_EQ(port.baudRate(), GetParam());

    const QByteArray out = pattern(300);
    int drained = 0;
    QObject::connect(&port, &SerialPort::outputDrained, [&] { ++drained; });
    ASSERT_TRUE(port.write(out));
    port.notifyWhenDrained();
    EXPECT_EQ(pty.readExactly(out.size()), out);
    ASSERT_TRUE(waitFor([&] { return drained == 1; }));
    EXPECT_FALSE(port.outputPending());

    QByteArray in;
    int reported = 0;
    // Each signal is answered by reading everything. The sum of n can only equal the 257 bytes
    // sent if no byte is announced twice or left out.
    QObject::connect(&port, &SerialPort::dataAvailable, [&](int n) {
        reported += n;
        in += port.readAll();
    });
    const QByteArray back = pattern(257);
    ASSERT_TRUE(pty.write(back));
    ASSERT_TRUE(waitFor([&] { return in.size() >= back.size(); }));
    EXPECT_EQ(in, back);
    EXPECT_EQ(reported, back.size());
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialPortBaud, ::testing::Values(9600, 19200, 38400, 57600, 115200));

TEST_F(OpenSerialPort, DrainedIsAnEventEvenWhenNothingIsPending) {
    int drained = 0;
    QObject::connect(&port, &SerialPort::outputDrained, [&] { ++drained; });
    port.notifyWhenDrained();
    EXPECT_EQ(drained, 0);   // never inside the caller's own call
    EXPECT_TRUE(waitFor([&] { return drained == 1; }));
}

TEST(SerialPort, UnmappedOrOutOfRangeComNumbersDoNotOpen) {
    PtyPair pty;
    ComMap map(pty.slaveName());
    SerialPort port;
    // 0 and 21 are out of range; 4 is a valid number, but ComMap has a device for 3 only.
    for (int com : {0, 4, 21}) {
        port.setComNumber(com);
        EXPECT_FALSE(port.open()) << com;
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(port.errorText().isEmpty());
    }
    EXPECT_TRUE(SerialPort::deviceForComNumber(21).isEmpty());
}

TEST(SerialPort, DefaultMapFollowsComNumber) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    SerialPort::setComDeviceMap(nullptr);
    // COM numbers start at 1 and the ttyS devices at 0, so COM n is ttyS(n-1).
    EXPECT_EQ(SerialPort::deviceForComNumber(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialPort::deviceForComNumber(20), QStringLiteral("/dev/ttyS19"));
}

TEST_F(OpenSerialPort, FlushInputDropsWhatArrived) {
    int avail = 0;
    QObject::connect(&port, &SerialPort::dataAvailable, [&](int) { ++avail; });
    pty.write("abc");
    // The bytes may arrive in pieces. Flushing before all three are in would let the rest turn up
    // after the flush.
    ASSERT_TRUE(waitFor([&] { return avail > 0 && port.bytesAvailable() == 3; }));
    port.flushInput();
    EXPECT_EQ(port.bytesAvailable(), 0);
    EXPECT_TRUE(port.readAll().isEmpty());
}

// A link that keeps polling while the dialler talks to the modem flushes
// the line; the modem's answer and the dialler's command must survive it.
TEST_F(OpenSerialPort, FlushesWhileDataWritesAreHeldKeepTheModemsWords) {
    QByteArray seen;
    QObject::connect(&port, &SerialPort::dataRead, [&](const QByteArray& b) { seen += b; });
    // While data writes are held, flushInput hands the waiting bytes out through dataRead before
    // emptying the buffer, so the 6 bytes of the answer reach seen.
    port.setDataWritesHeld(true);
    pty.write("\r\nOK\r\n");
    ASSERT_TRUE(waitFor([&] { return port.bytesAvailable() == 6; }));
    port.flushInput();
    EXPECT_EQ(seen, "\r\nOK\r\n");
    EXPECT_EQ(port.bytesAvailable(), 0);
    // With the line suspended, the command and the data are both unsent when flushOutput is
    // called. The 5 bytes of the command still reach the device.
    pty.suspendOutput(true);
    port.writeCommand("ATH0\r");
    port.write("data");
    port.flushOutput();
    pty.suspendOutput(false);
    port.drainOutput();
    EXPECT_EQ(pty.readExactly(5), "ATH0\r");

    // Released, a flush drops input again.
    port.setDataWritesHeld(false);
    // Emptied so that the check below concerns "xy" alone and not the earlier answer.
    seen.clear();
    pty.write("xy");
    ASSERT_TRUE(waitFor([&] { return port.bytesAvailable() == 2; }));
    port.flushInput();
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(OpenSerialPort, ModemStatusTriggerFiresOncePerArming) {
    QList<uint8_t> changes;
    QObject::connect(&port, &SerialPort::modemStatusChanged, [&](uint8_t lines) { changes.append(lines); });
    port.injectModemStatusChange(platform::mlCTSChange);
    EXPECT_TRUE(changes.isEmpty());   // not armed
    // One arming is good for one signal: the first injected change fires and disarms the trigger,
    // and the second passes unnoticed. The signal comes during the inject call, so no wait is
    // needed.
    port.armModemStatusTrigger(platform::mlCTSChange);
    EXPECT_TRUE(port.modemStatusTriggerArmed());
    port.injectModemStatusChange(platform::mlCTSChange);
    port.injectModemStatusChange(platform::mlCTSChange);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0), platform::mlCTSChange);
    EXPECT_FALSE(port.modemStatusTriggerArmed());
}

TEST(SerialPort, ClosedPortRefusesWritesAndHasNothingPending) {
    SerialPort port;
    EXPECT_FALSE(port.write("x"));
    EXPECT_FALSE(port.outputPending());
    EXPECT_EQ(port.bytesAvailable(), 0);
}

TEST(SerialPort, SettingsStoreEntryNamesTheDevice) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    auto& store = platform::SettingsStore::machine();
    const QString key = QString::fromLatin1(SerialPort::ComDevicesKey);
    SerialPort::setComDeviceMap(nullptr);
    // The spaces around the device name are deliberate input: the lookup trims them. With no map
    // set, a stored entry takes precedence, and once it is removed COM7 falls back to ttyS6.
    ASSERT_TRUE(store.writeString(key, QStringLiteral("COM7"), QStringLiteral(" /dev/ttyUSB3 ")));
    EXPECT_EQ(SerialPort::deviceForComNumber(7), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_TRUE(store.removeValue(key, QStringLiteral("COM7")));
    EXPECT_EQ(SerialPort::deviceForComNumber(7), QStringLiteral("/dev/ttyS6"));
}

TEST_F(OpenSerialPort, SuspendedOutputIsHeldWithoutBlockingAndGoesOutOnResume) {
    pty.suspendOutput(true);
    // The write succeeds although the line takes nothing; the bytes wait in the port until the
    // line resumes.
    ASSERT_TRUE(port.write("held"));
    EXPECT_FALSE(port.drainOutput()) << "a bounded drain gives up on a line that takes nothing";
    EXPECT_TRUE(port.outputPending());
    EXPECT_TRUE(pty.readAvailable().isEmpty());
    pty.suspendOutput(false);
    EXPECT_EQ(pty.readExactly(4), QByteArray("held"));
    EXPECT_TRUE(waitFor([&] { return !port.outputPending(); }));

    pty.suspendOutput(true);
    port.write("dropped");
    port.flushOutput();
    EXPECT_FALSE(port.outputPending());
    pty.suspendOutput(false);
    port.write("next");
    // Had the flush left anything behind, these four bytes would begin with "drop".
    EXPECT_EQ(pty.readExactly(4), QByteArray("next"));
}

TEST_F(OpenSerialPort, CtsOnlyFlowHoldsOutputInThePortAndLeavesRtsAlone) {
    auto driverHandshake = [&] {
        // Terminal settings belong to the device and not to one descriptor, so the test's own
        // slave descriptor shows what the port has set.
        termios tio{};
        ::tcgetattr(pty.slaveFd(), &tio);
        return (tio.c_cflag & CRTSCTS) != 0;
    };
    port.setRts(true);
    port.setHwFlowOptions(platform::hwfRequireCTS);
    EXPECT_FALSE(driverHandshake()) << "the driver's handshake would drive RTS";
    EXPECT_TRUE(port.rts());

    EXPECT_TRUE(port.cts()) << "a line that reports no modem lines reads CTS high";
    // With CTS required but RTS flow off, the port itself watches CTS: "wait" stays queued while
    // the line is low and goes out when it rises, without another write.
    port.injectCts(false);
    port.write("wait");
    EXPECT_FALSE(port.drainOutput());
    EXPECT_TRUE(pty.readAvailable().isEmpty());
    port.injectCts(true);
    EXPECT_EQ(pty.readExactly(4), QByteArray("wait"));

    // Without CTS-only flow a low CTS holds nothing back.
    port.setHwFlowOptions(0);
    port.injectCts(false);
    port.write("free");
    EXPECT_EQ(pty.readExactly(4), QByteArray("free"));

    // A modem line's RTS/CTS handshake is the driver's.
    port.setHwFlowOptions(platform::hwfUseRTS | platform::hwfRequireCTS);
    EXPECT_TRUE(driverHandshake());
}

// Two jobs for one device, back to back, each opening the port afresh (a
// receipt's two copies): what the first left in the line, not yet read by
// the device, survives the second job's open, and the device reads both
// whole. A job larger than the device reads at once keeps some of its
// bytes in the line when the next one opens.
TEST(SerialPort, BackToBackJobsReachTheDeviceWhole) {
    PtyPair pty;
    ComMap map(pty.slaveName());
    const QByteArray first = pattern(6000);
    const QByteArray second("the second job");
    for (const QByteArray& job : {first, second}) {
        // Declared inside the loop, so each job gets a new port that opens the device again.
        SerialPort port;
        port.setComNumber(3);
        ASSERT_TRUE(port.open()) << port.errorText().toStdString();
        ASSERT_TRUE(port.write(job));
        // Draining is repeated in short attempts until the port has passed on the whole job, and
        // only then is it closed.
        ASSERT_TRUE(waitFor([&] { return port.drainOutput(1); }));
        port.close();
    }
    // The test reads only after both ports have closed: 6000 + 14 = 6014 bytes, in order. An open
    // that cleared the line's output would leave the total short.
    EXPECT_EQ(pty.readExactly(first.size() + second.size()), first + second);
}

// What arrived from the device before a port was opened is not an answer
// to anything the opener sends: the open drops it.
TEST(SerialPort, OpenDropsStaleInput) {
    PtyPair pty;
    ComMap map(pty.slaveName());
    ASSERT_TRUE(pty.write("stale"));
    SerialPort port;
    port.setComNumber(3);
    ASSERT_TRUE(port.open()) << port.errorText().toStdString();
    EXPECT_EQ(port.bytesAvailable(), 0);
    ASSERT_TRUE(pty.write("fresh"));
    QByteArray in;
    // Pieces are gathered until 5 bytes are in. Leftover input would come first and spoil the
    // comparison.
    ASSERT_TRUE(waitFor([&] { in += port.readAll(); return in.size() >= 5; })) << in.toStdString();
    EXPECT_EQ(in, QByteArray("fresh"));
}
