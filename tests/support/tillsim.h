#pragma once
// The till side of a KelvoNet serial line on the master end of a pseudo-
// terminal: a communication module that answers DLE status polls with its
// list of devices, and tills that answer ENQ polls (ETX when they have
// nothing to send, STX and a frame when they have), check and acknowledge
// the host's frames and take the host's ACK or NAK of their own.
//
// It holds the host to the line's rules and lists every breach in
// violations(): at most two frames follow one ENQ poll, and (once
// setPollPause names the host's poll rate) after an idle exchange, our ETX
// followed by nothing but the next ENQ, that ENQ comes at once or after the
// full pause, never from a timer that fired early (half the pause or more,
// yet short of it).
// Every poll is stamped with the tick it arrived at, so a test can read the
// host's timing off the wire.
//
// Driven by the event loop of the thread that created it (tests wait with
// testsupport::waitFor).

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace testsupport {

class PtyPair;

class TillSimulator : public QObject {
    Q_OBJECT
public:
    struct Poll {
        uint32_t tick = 0;   // platform::tickCount() when it arrived
        char byte = 0;       // ENQ (one per train read) or DLE
    };
    struct HostFrame {
        uint16_t deviceId = 0;
        QByteArray payload;   // command byte first
        QByteArray wire;      // SOH .. sum as received
    };

    explicit TillSimulator(const PtyPair& pty, QObject* parent = nullptr);
    // A line behind another device (a modem's call): that device hands over
    // what the host sends with feedFromHost, and what the tills write goes
    // to `line`.
    explicit TillSimulator(std::function<void(const QByteArray&)> line, QObject* parent = nullptr);
    void feedFromHost(const QByteArray& bytes) { feed(bytes); }
    ~TillSimulator() override;

    // Devices listed in the answer to DLE (in this order).
    void setDevices(const QList<uint16_t>& ids) { devices_ = ids; }
    // Bytes sent after every DLE status record (a record that runs long).
    void setDleTrailer(const QByteArray& bytes) { dleTrailer_ = bytes; }
    // Stops answering anything (a dead line); bytes are still recorded.
    void setSilent(bool silent) { silent_ = silent; }
    // The host's poll rate in ms (0, the default, checks no pause).
    void setPollPause(int ms) { pollPause_ = ms; }

    // Queues a frame for the next ENQ poll; it is sent again after a NAK.
    void queueFrame(uint16_t deviceId, const QByteArray& payload);
    // Queues bytes sent after STX exactly as given (malformed frames).
    void queueRawFrame(const QByteArray& bytes);
    int framesWaiting() const { return int(outgoing_.size()); }
    void dropWaitingFrames() { outgoing_.clear(); }

    // Bytes written back for each good host frame; the default answers ACK.
    // An empty answer leaves the frame unanswered.
    std::function<QByteArray(const HostFrame&)> answer;
    // Called after each good host frame has been answered.
    std::function<void(const HostFrame&)> onFrame;

    // Till frame on the wire after STX: length (256 as 0), ID, payload, sum.
    static QByteArray encodeTillFrame(uint16_t deviceId, const QByteArray& payload);
    // Payload of an information reply ('R', version x 100, stat total, stat
    // good, card reader, device type).
    static QByteArray infoPayload(uint16_t version, uint16_t statTotal, uint16_t statGood, uint8_t cardReader,
                                  uint8_t devType);

    const QList<HostFrame>& frames() const { return frames_; }
    QList<QByteArray> framePayloadsFor(uint16_t deviceId) const;
    // Everything the host wrote, in order.
    const QByteArray& received() const { return received_; }
    // The host's answers to our frames (0x06, 0x06 0x16 or 0x15 each).
    const QList<QByteArray>& hostAnswers() const { return hostAnswers_; }
    int enqPolls() const { return enqPolls_; }
    int dlePolls() const { return dlePolls_; }
    int badFrames() const { return badFrames_; }
    const QList<Poll>& polls() const { return polls_; }
    const QStringList& violations() const { return violations_; }
    void clearRecords();

private:
    void onReadable();
    void feed(const QByteArray& chunk);
    void write(const QByteArray& bytes);
    void answerEnq(uint32_t tick);
    void finishHostFrame();

    enum class State { Idle, FrameLength, FrameBody, WaitHostAnswer };
    const PtyPair* pty_ = nullptr;   // null behind another device
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(const QByteArray&)> line_;
    State state_ = State::Idle;
    QByteArray frame_;
    int frameNeed_ = 0;
    bool silent_ = false;
    QList<uint16_t> devices_;
    QByteArray dleTrailer_;
    QList<QByteArray> outgoing_;
    QList<HostFrame> frames_;
    QByteArray received_;
    QList<QByteArray> hostAnswers_;
    int enqPolls_ = 0;
    int dlePolls_ = 0;
    int badFrames_ = 0;
    int pollPause_ = 0;
    QList<Poll> polls_;
    QStringList violations_;
    int framesSincePoll_ = 0;
    bool idleSinceEtx_ = false;   // our last answer was ETX and nothing came since
    uint32_t etxPollTick_ = 0;
};

} // namespace testsupport
