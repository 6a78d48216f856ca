// The till simulator the link tests run against, checked on its own wire.
#include <gtest/gtest.h>
#include "platform/serialport.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tests/support/waitfor.h"

using platform::SerialPort;
using testsupport::TillSimulator;
using testsupport::waitFor;

namespace {

// Members are built in declaration order, so the pty exists before the simulator that takes it,
// and the port is destroyed first.
struct Line {
    testsupport::PtyPair pty;
    TillSimulator sim{pty};
    SerialPort port;
    QByteArray in;
    Line() {
        // The lambda captures this, so the destructor has to clear the map before another port
        // looks up a name through a dead Line.
        SerialPort::setComDeviceMap([this](int) { return pty.slaveName(); });
        port.setComNumber(1);
        EXPECT_TRUE(port.open());
        QObject::connect(&port, &SerialPort::dataAvailable, [this](int) { in += port.readAll(); });
    }
    ~Line() { SerialPort::setComDeviceMap(nullptr); }
    QByteArray exchange(const QByteArray& out, int expect) {
        // Leftover bytes are dropped first, so the result holds only what came in since; an expect
        // of 0 is met at once and waits for no reply.
        in.clear();
        port.write(out);
        waitFor([&] { return in.size() >= expect; });
        return in;
    }
};

} // namespace

TEST(TillSimulator, AnswersPollsAndFrames) {
    Line line;
    line.sim.setDevices({0x1234, 0x0002});
    EXPECT_EQ(line.exchange(QByteArray(8, 0x05), 1), QByteArray("\x03", 1));
    // Ids travel low byte first: 0x1234 as 34 12, 0x0002 as 02 00, then a closing 00.
    EXPECT_EQ(line.exchange("\x10", 5), QByteArray::fromHex("0234120200"));

    // The last byte is the sum of those after the leading 01: 01 + 34 + 12 + 52 = 99 hex, so 98
    // below is refused.
    EXPECT_EQ(line.exchange(QByteArray::fromHex("0101341252" "99"), 1), QByteArray("\x06", 1));
    ASSERT_EQ(line.sim.frames().size(), 1);
    EXPECT_EQ(line.sim.frames()[0].deviceId, 0x1234);
    EXPECT_EQ(line.sim.frames()[0].payload, QByteArray("R"));
    EXPECT_EQ(line.exchange(QByteArray::fromHex("0101341252" "98"), 1), QByteArray("\x15", 1));
    EXPECT_EQ(line.sim.badFrames(), 1);

    line.sim.queueFrame(0x1234, "Q");
    EXPECT_EQ(line.exchange("\x05", 6), QByteArray::fromHex("02" "01341251" "98"));
    line.exchange("\x15", 0);   // NAK: the frame is offered again
    EXPECT_EQ(line.exchange("\x05", 6), QByteArray::fromHex("02" "01341251" "98"));
    line.exchange(QByteArray::fromHex("0616"), 0);
    // The two bytes may arrive apart, so the wait is for the second answer to be complete.
    waitFor([&] { return line.sim.hostAnswers().size() == 2 && line.sim.hostAnswers()[1].size() == 2; });
    EXPECT_EQ(line.sim.hostAnswers(), (QList<QByteArray>{"\x15", QByteArray::fromHex("0616")}));
    EXPECT_EQ(line.sim.framesWaiting(), 0);
    EXPECT_EQ(line.exchange("\x05", 1), QByteArray("\x03", 1));
}

TEST(TillSimulator, FrameEncoding) {
    EXPECT_EQ(TillSimulator::encodeTillFrame(0x1234, QByteArray("\x0A", 1)), QByteArray::fromHex("0134120A" "51"));
    // One length byte, two id bytes, 256 of payload and the sum make 260; the length 256 wraps to
    // 0.
    EXPECT_EQ(TillSimulator::encodeTillFrame(1, QByteArray(256, 1)).size(), 260);
    EXPECT_EQ(TillSimulator::encodeTillFrame(1, QByteArray(256, 1))[0], '\0');
    EXPECT_EQ(TillSimulator::infoPayload(150, 100, 95, 1, 3), QByteArray::fromHex("52" "9600" "6400" "5F00" "01" "03"));
}
