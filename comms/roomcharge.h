#pragma once
// The room interface: the link to a hotel system on one serial line. Room
// and account look-ups go out as inquiry frames and come back as guest lists,
// which become member lists for the asking till; account sales go out as
// posting frames. Every frame is ASCII between STX and ETX, followed by the
// XOR of its bytes after STX up to and including ETX; the far end answers
// each frame with ACK (0x06) or NAK (0x0F, not 0x15).
//
// Frames (offsets from 0):
//   inquiry (20):  STX, seq "%03i", '0', '0' room / '1' account, N "%-6s",
//                  N "%06lu", ETX, check
//   posting (147): STX, seq, '1', '0'/'1' (N below 10 x MaxRoom), N/10 "%-6s",
//                  N "%06lu", guest '1' + N mod 10, till "%04lu", "001",
//                  "001", "000001", |A| "%010lu", nine "0000000000",
//                  |A| "%010lu", ETX, check
//   received:      byte 4 '2' guest list (47 x R + 15 bytes, R the digit at
//                  12), '3' and '4' 8 bytes (STX, seq, type, two bytes,
//                  check; an error report carries its code in byte 6),
//                  anything else 5 bytes (STX, seq, check).
// A text longer than its field is cut to the field's width.
//
// One frame is outstanding at a time; it is sent at most three times, 3 s
// apart, then given up. Postings are kept in a queue file in the program
// folder ("RoomPostings.dat") until the hotel system acknowledges them, so
// a posting survives a restart; one given up stays there, is reported to the
// operator and is sent again a minute later.
//
// Main thread only: the serial port's events and the resend timer.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <QByteArray>
#include <QObject>

#include "tillstore/srmstruct.h"

class QTimer;

namespace platform {
class SerialPort;
}

namespace comms {

namespace room {
constexpr uint8_t STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x0F;
constexpr int InquiryLength = 20, PostingLength = 147, InCapacity = 500;
constexpr int ResendMs = 3000;
constexpr int PostingRetryMs = 60000;
// The XOR of bytes 1 .. length-2.
uint8_t CheckByte(const QByteArray& frame);
QByteArray InquiryFrame(int sequence, uint32_t account, uint32_t maxRoom);
QByteArray PostingFrame(int sequence, uint32_t account, uint32_t maxRoom, uint16_t tillId, int32_t amount);
const char* ErrorText(int code);
int BaudOfIndex(int index);
} // namespace room

class zOutMessage {
public:
    int Length = 0;
    QByteArray Till;              // the till's record, copied
    tillstore::SRMStruct Endpoint;
    uint8_t Kind = 0;             // the request kind, not sent
    QByteArray Frame;
    uint64_t PostingId = 0;       // the posting's entry in the queue file; 0 for an inquiry
    void CheckByte();
};

class zInMessage {
public:
    enum Result { Empty = 0, Bad = 1, Incomplete = 2, Complete = 3 };
    void Clear() { Count = 0; }
    // 0 while the bytes that decide it have not arrived.
    int ExpectedLength() const;
    uint8_t CheckByte() const;
    Result Append(const QByteArray& chunk);
    QByteArray frame() const { return QByteArray(reinterpret_cast<const char*>(Buffer), Count); }
    int Count = 0;
    uint8_t Buffer[room::InCapacity] = {};
};

class MessageStateMachine : public QObject {
    Q_OBJECT
public:
    // The till's record, its endpoint, a member message (5-byte header, then
    // 28-byte entries) and the count of its entries.
    using ReplyFn = std::function<void(const QByteArray& till, const tillstore::SRMStruct& endpoint,
                                       const QByteArray& message, int count)>;

    MessageStateMachine(QObject* owner, int comPort, int baudIndex, uint32_t maxRoom);
    ~MessageStateMachine() override;

    void QueueMessage(const QByteArray& till, const tillstore::SRMStruct& endpoint, uint8_t kind, uint32_t account);
    void QueuePosting(const QByteArray& till, const tillstore::SRMStruct& endpoint, int32_t amount, uint32_t account);
    ReplyFn OnReply;

    enum State : uint8_t { Idle = 1, Receiving = 2, AwaitAck = 3 };
    uint8_t state() const { return state_; }
    bool portOpen() const;
    // Postings in the queue file, not yet acknowledged.
    int keptPostings() const { return int(kept_.size()); }
    static QString PostingsPath();

private:
    struct Kept {
        uint64_t id;
        uint16_t tillId;
        uint32_t account;
        int32_t amount;
        bool queued;
    };
    void OnBytesIn();
    void SendNext();
    void TakeNext();
    void Transmit();
    void OnResendTimer();
    void SetState(uint8_t s);
    void HandleIdle(const QByteArray& chunk);
    void HandleAwaitAck(const QByteArray& chunk);
    void HandleFrame(const QByteArray& chunk);
    void GuestList(const QByteArray& frame);
    void ErrorReport(const QByteArray& frame);
    void sendControl(uint8_t byte);
    void Log(const QString& text);
    int nextSequence();
    void enqueue(std::unique_ptr<zOutMessage> m);
    void queueKept(Kept& k);
    void retryKept();
    void loadKept();
    void saveKept();

    QTimer* timer_ = nullptr;
    QTimer* retry_ = nullptr;
    platform::SerialPort* port_ = nullptr;
    uint8_t state_ = Idle, resume_ = Idle;
    int retries_ = 0;
    int counter_ = 0;
    uint32_t maxRoom_ = 0;
    std::unique_ptr<zOutMessage> current_;
    zInMessage in_;
    std::deque<std::unique_ptr<zOutMessage>> queue_;
    QByteArray lastTill_;
    tillstore::SRMStruct lastEndpoint_;
    uint8_t lastKind_ = 0;
    std::deque<Kept> kept_;
    uint64_t nextId_ = 1;
};

// The program's link: made at start-up when the member mode is the room
// interface, or on the first room request; rebuilt by the member settings.
MessageStateMachine* ProgramRoomLink();
MessageStateMachine* CreateProgramRoomLink();
void DestroyProgramRoomLink();

} // namespace comms
