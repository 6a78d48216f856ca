/*
 * Acts as the tills and their communication module on a byte stream that comes from a
 * pseudo-terminal or from feedFromHost(). feed() runs it byte by byte through a state machine: ENQ
 * leads to answerEnq(), while SOH starts a frame that finishHostFrame() checks and answers.
 * Replies leave through write(), which picks the terminal or the line callback. Queued till frames
 * go out one per answered ENQ and wait for the host's verdict.
 */
#include "tests/support/tillsim.h"

#include <QSocketNotifier>
#include "platform/clock.h"
#include "tests/support/pty.h"

namespace testsupport {

namespace {
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, DLE = 0x10, NAK = 0x15, SYN = 0x16;

uint8_t sum8(const QByteArray& b) {
    uint8_t s = 0;
    for (char c : b) s = uint8_t(s + uint8_t(c));
    return s;
}
} // namespace

// Only a pointer to the pair is kept, so it must outlive the simulator.
TillSimulator::TillSimulator(const PtyPair& pty, QObject* parent) : QObject(parent), pty_(&pty) {
    answer = [](const HostFrame&) { return QByteArray(1, ACK); };
    notifier_ = new QSocketNotifier(pty.masterFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TillSimulator::onReadable);
}

TillSimulator::TillSimulator(std::function<void(const QByteArray&)> line, QObject* parent)
    : QObject(parent), line_(std::move(line)) {
    answer = [](const HostFrame&) { return QByteArray(1, ACK); };
}

TillSimulator::~TillSimulator() {
    // The notifier is a child object, deleted only after this class's own members are gone, so it
    // is stopped here first.
    if (notifier_) notifier_->setEnabled(false);
}

// The payload must hold 1 to 256 bytes, since an empty one would also get length 0, which means
// 256. ID 0x0102 with the single byte 0x52 gives 01 02 01 52 and the sum 56.
QByteArray TillSimulator::encodeTillFrame(uint16_t id, const QByteArray& payload) {
    QByteArray f;
    f.append(char(payload.size() & 0xFF));
    f.append(char(id & 0xFF));
    f.append(char(id >> 8));
    f += payload;
    f.append(char(sum8(f)));
    return f;
}

QByteArray TillSimulator::infoPayload(uint16_t version, uint16_t total, uint16_t good, uint8_t card, uint8_t type) {
    QByteArray p(1, 'R');
    for (uint16_t v : {version, total, good}) {
        p.append(char(v & 0xFF));
        p.append(char(v >> 8));
    }
    p.append(char(card));
    p.append(char(type));
    return p;
}

void TillSimulator::queueFrame(uint16_t id, const QByteArray& payload) { outgoing_.append(encodeTillFrame(id, payload)); }

void TillSimulator::queueRawFrame(const QByteArray& bytes) { outgoing_.append(bytes); }

QList<QByteArray> TillSimulator::framePayloadsFor(uint16_t id) const {
    QList<QByteArray> out;
    for (const HostFrame& f : frames_)
        if (f.deviceId == id) out.append(f.payload);
    return out;
}

// Clears only what was observed. Queued frames, the parser state and the marks behind the poll
// checks stay, so this can be called in mid-conversation.
void TillSimulator::clearRecords() {
    frames_.clear();
    received_.clear();
    hostAnswers_.clear();
    enqPolls_ = dlePolls_ = badFrames_ = 0;
    polls_.clear();
    violations_.clear();
}

void TillSimulator::onReadable() {
    if (const QByteArray bytes = pty_->readAvailable(); !bytes.isEmpty()) feed(bytes);
}

void TillSimulator::write(const QByteArray& bytes) {
    if (silent_) return;
    if (line_) line_(bytes);
    else if (pty_) pty_->write(bytes);
}

void TillSimulator::answerEnq(uint32_t tick) {
    ++enqPolls_;
    polls_.append({tick, ENQ});
    // After an idle ETX the host polls again at once (its poll mark still
    // lies ahead) or waits the full pause; a poll in between came from a
    // timer that fired early.
    const uint32_t gap = tick - etxPollTick_;
    // With a pause of 50 ms, gaps of 25 to 49 ms are breaches, while 24 and 50 pass. The unsigned
    // subtraction keeps the gap right when the tick counter wraps.
    if (pollPause_ > 0 && idleSinceEtx_ && gap >= uint32_t(pollPause_ / 2) && gap < uint32_t(pollPause_))
        violations_.append(QStringLiteral("ENQ %1 ms after an idle poll, pause %2 ms").arg(gap).arg(pollPause_));
    framesSincePoll_ = 0;
    idleSinceEtx_ = false;
    if (silent_) return;
    if (outgoing_.isEmpty()) {
        write(QByteArray(1, ETX));
        idleSinceEtx_ = true;
        etxPollTick_ = tick;
        return;
    }
    // The frame stays at the head of the queue until an ACK removes it, so after a NAK the next
    // answered ENQ sends it again.
    write(QByteArray(1, STX) + outgoing_.first());
    state_ = State::WaitHostAnswer;
}

void TillSimulator::finishHostFrame() {
    state_ = State::Idle;
    // frame_ holds SOH, length, two ID bytes, payload and sum. A payload of 3 makes 8 bytes: the
    // sum covers the 6 from index 1, and the payload starts at index 4.
    const QByteArray body = frame_.mid(1, frame_.size() - 2);   // length .. payload
    if (sum8(body) != uint8_t(frame_.back())) {
        ++badFrames_;
        write(QByteArray(1, NAK));
        return;
    }
    HostFrame f;
    f.deviceId = uint16_t(uint8_t(frame_[2]) | (uint8_t(frame_[3]) << 8));
    f.payload = frame_.mid(4, frame_.size() - 5);
    f.wire = frame_;
    frames_.append(f);
    // While silent, answer is not even called, but the frame is recorded and onFrame still runs.
    if (!silent_) write(answer(f));
    if (onFrame) onFrame(f);
}

void TillSimulator::feed(const QByteArray& chunk) {
    const uint32_t tick = platform::tickCount();
    received_ += chunk;
    bool enqAnswered = false;   // a train in one read gets one answer, as from a busy line
    for (char c : chunk) {
        // ENQ is left out because answerEnq() must still see the mark to judge the gap.
        if (c != ENQ) idleSinceEtx_ = false;
        switch (state_) {
        case State::WaitHostAnswer:
            if (c == ACK) {
                hostAnswers_.append(QByteArray(1, ACK));
                // The queue may have been emptied by dropWaitingFrames() while the answer was due.
                if (!outgoing_.isEmpty()) outgoing_.removeFirst();
                state_ = State::Idle;
                continue;
            }
            if (c == NAK) {
                hostAnswers_.append(QByteArray(1, NAK));
                state_ = State::Idle;
                continue;
            }
            // The byte is then handled as the start of something new, so an ENQ or SOH here is not
            // lost; our frame stays queued.
            state_ = State::Idle;   // anything else: the host gave up on our frame
            [[fallthrough]];
        case State::Idle:
            // The ACK has already returned the state to Idle, so its trailing SYN arrives here.
            // Comparing the whole entry lets only one SYN join it.
            if (c == SYN && !hostAnswers_.isEmpty() && hostAnswers_.last() == QByteArray(1, ACK)) {
                hostAnswers_.last().append(SYN);
            } else if (c == ENQ) {
                if (!enqAnswered) answerEnq(tick);
                enqAnswered = true;
            } else if (c == DLE) {
                ++dlePolls_;
                polls_.append({tick, DLE});
                // One count byte, so at most 255 devices, then each ID low byte first: 0x0102
                // alone gives 01 02 01.
                QByteArray rec(1, char(devices_.size()));
                for (uint16_t id : devices_) {
                    rec.append(char(id & 0xFF));
                    rec.append(char(id >> 8));
                }
                write(rec + dleTrailer_);
            } else if (c == SOH) {
                // Counted at SOH, so frames with a bad sum count too; only an answered ENQ resets
                // it.
                if (++framesSincePoll_ > 2) violations_.append(QStringLiteral("a third frame after one poll"));
                frame_ = QByteArray(1, SOH);
                state_ = State::FrameLength;
            }
            break;
        case State::FrameLength: {
            frame_.append(c);
            const int n = uint8_t(c) == 0 ? 256 : uint8_t(c);
            // Two ID bytes, the payload and the sum are still to come: 6 for a payload of 3, 259
            // for a length byte of 0.
            frameNeed_ = 2 + n + 1;
            state_ = State::FrameBody;
            break;
        }
        case State::FrameBody:
            // Inside a frame only the count matters, so a payload byte equal to ENQ or SOH is
            // plain data.
            frame_.append(c);
            if (--frameNeed_ == 0) finishHostFrame();
            break;
        }
    }
}

} // namespace testsupport
