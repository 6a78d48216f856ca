#pragma once
// TKelvoNet drives one KelvoNet serial line as its polled master: ENQ trains
// until the line answers, then ENQ polls (the tills answer STX and a frame,
// or ETX), DLE status polls (the communication module lists its devices)
// and one message frame at a time, each answered ACK, NAK or DC1-DC3. It
// knows nothing of queues or replies: the queue layer (TKelvoNet2) hands it
// one message at a time with SendMsg and reacts to its events.
//
// Threading: main thread only. The two timers, the port's data and modem-
// status events and every event raised run there. SendMsg and the writes
// hold the link's lock, because the queue layer calls SendMsg from inside
// the link's own events. Nothing blocks: a write lets the port push its
// output a bounded number of rounds (platform::MaxDrainRounds) and goes on;
// output the line cannot take (CTS held low, flow suspended) is the business
// of the timers: a time-out with output pending gets one extra period, an
// idle decision that finds output pending five times takes the line offline,
// and HEARTBEAT flushes what is left. Both timers are precise: the poll pause
// and the time-outs are kept to the millisecond.

#include <cstdint>
#include <functional>
#include <mutex>
#include <QByteArray>
#include <QObject>
#include <QString>
#include "links/knframe.h"

class QTimer;

namespace platform {
class SerialPort;
}

namespace links {

enum TState { sClosed = 0, sOpen, sIdle, sEtxStx, sRcvPkt, sAckNak, sDLE, sBufferFull };
extern const char* const TStateMap[8];

enum TFailSend { fsBufferFull = 0, fsUnknownID, fsIllegalID, fsNack, fsTimeout, fsStrange, fsNoHighAck };
enum TMsgStatus { msBuilding = 0, msGood, msBad, msNoData };
enum TjBaudRate { b9600 = 0, b19200, b38400, b57600, b115200 };
int BaudOf(TjBaudRate rate);

// The receive buffer of one till frame.
class TMsgIn {
public:
    TMsgStatus AddBytes(const QByteArray& chunk);
    uint8_t GetChecksum() const;
    void Clear();
    bool GetEmpty() const { return count_ == 0; }
    uint16_t GetDeviceID() const;
    uint8_t GetMsgType() const { return count_ > knframe::TillTypeAt ? uint8_t(buf_[knframe::TillTypeAt]) : 0; }
    // Payload byte i, counted from 1 (1 is the message type).
    uint8_t BytePos(int i) const;
    QByteArray GetRawString() const { return QByteArray(buf_, count_); }
    QString GetMsgString() const;
    int Count() const { return count_; }

private:
    int expected() const;
    char buf_[knframe::TillReceiveBuffer] = {};
    uint16_t count_ = 0;
    bool overflow_ = false;
};

// "65#66#" for the bytes "AB".
QString OrdString(const QByteArray& s);

class TKelvoNet : public QObject {
    Q_OBJECT
public:
    explicit TKelvoNet(QObject* owner = nullptr);
    ~TKelvoNet() override;

    // Link objects made in this process (never counted down).
    static int GetTotal();

    // ---- events (raised only when set) ----
    std::function<void(TMsgIn& msg)> OnMessage;
    std::function<void(uint16_t timeout)> OnOnline;
    std::function<void()> OnOffline;
    std::function<void()> OnDLE;
    std::function<void(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint32_t lowLag)> OnSendOk;
    std::function<void(uint32_t tag, uint32_t dbTag, uint32_t typeTag, TFailSend reason)> OnSendFail;
    std::function<void()> OnICMplus;
    std::function<void()> OnReadyForMessage;

    // ---- properties ----
    uint8_t ComPort() const { return comPort_; }
    void SetComPort(uint8_t n);
    TjBaudRate BaudRate() const;
    void SetBaudRate(TjBaudRate rate);
    uint16_t MessagePollRate() const { return messagePollRate_; }
    void SetMessagePollRate(uint16_t ms);
    uint16_t AttemptCount() const { return attemptCount_; }
    void SetAttemptCount(uint16_t n) { attemptCount_ = n == 0 ? 1 : n; }
    uint16_t StatusPollRate() const { return statusPollRate_; }
    void SetStatusPollRate(uint16_t ms) { statusPollRate_ = qBound<uint16_t>(10, ms, 5000); }
    uint16_t AckResponseTimeOut() const { return ackResponseTimeOut_; }
    void SetAckResponseTimeOut(uint16_t ms) { ackResponseTimeOut_ = ms; }
    uint8_t TimeoutFactor() const { return timeoutFactor_; }
    void SetTimeoutFactor(uint8_t f);
    uint8_t TimeoutThreshold() const { return timeoutThreshold_; }
    void SetTimeoutThreshold(uint8_t n) { timeoutThreshold_ = qBound<uint8_t>(1, n, 100); }
    uint8_t BufferFullThreshold() const { return bufferFullThreshold_; }
    void SetBufferFullThreshold(uint8_t n) { bufferFullThreshold_ = qBound<uint8_t>(1, n, 100); }
    bool GetICMplus() const { return FModemStatusCount > 15; }

    void SetOpen(bool open);
    bool GetOpen() const;
    TState State() const { return FState; }

    // False while a message is pending, or for an empty payload or one
    // longer than 256 bytes. The frame goes out at the next idle decision.
    bool SendMsg(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, const QByteArray& msg,
                 bool expectReply);
    QByteArray dleRecord() const;
    bool RamCodeMsg() const;
    bool MsgPending() const { return FMsgPending; }
    platform::SerialPort* GetApdComPort() const { return port_; }

    // Shared with the queue layer, which reads and sets them to pace resends.
    bool FLinkActive = false;
    uint8_t FRetryCount = 0;
    bool FExpectReply = false;

    // Diagnostics.
    uint16_t FEnqCount = 0;
    uint16_t FBadStateCount = 0;
    uint32_t FOpenCount = 0;
    uint32_t OpenTick() const { return FOpenTick; }   // tick of the last ENQ train

private:
    void Initialise();
    void OpenInitialise();
    void ChangeState(TState s);
    void stateOpen();
    void stateIdle();
    void stateBad();
    void jSendEnq();
    void jSendMsg();
    void jSendDLE();
    void jPutChar(uint8_t b);
    void jPutString(const QByteArray& s);
    bool jWaitForOutBuffEmpty();
    void SendNormalAck();
    void SendModemAck();
    void myFlushIn();
    void myFlushOut();
    void DoOffline();
    void DoSendFail(TFailSend reason);
    void latchTags();

    void rcvOpen(uint8_t first);
    void rcvEtxStx(const QByteArray& chunk);
    void rcvPkt(const QByteArray& chunk);
    void rcvAckNak(const QByteArray& chunk);
    void rcvDLE(const QByteArray& chunk);

    void FHeartbeatTimer();
    void FTimeoutTimer();
    void FApdComPortOnTriggerAvail(int count);
    void FApdComPortOnTriggerModemStatus();

    void StartTimer(QTimer* t);
    void StopTimer(QTimer* t);
    void SetTimerInterval(QTimer* t, int ms);

    platform::SerialPort* port_ = nullptr;
    QTimer* heartbeat_ = nullptr;
    QTimer* timeout_ = nullptr;
    TMsgIn FMsgIn;
    mutable std::recursive_mutex lock_;

    TState FState = sClosed;
    uint8_t comPort_ = 1;
    uint16_t messagePollRate_ = 300;
    uint16_t attemptCount_ = 2;
    uint16_t statusPollRate_ = 500;
    uint16_t ackResponseTimeOut_ = 100;
    uint8_t timeoutFactor_ = 1;
    uint8_t timeoutThreshold_ = 10;
    uint8_t bufferFullThreshold_ = 5;

    // The pending message and the tags reported with its outcome.
    bool FMsgPending = false;
    uint32_t pTag_ = 0, pDBTag_ = 0, pTypeTag_ = 0;
    uint16_t pDevice_ = 0;
    QByteArray pMsg_;
    uint32_t pSentAt_ = 0;
    uint32_t lTag_ = 0, lDBTag_ = 0, lTypeTag_ = 0;

    uint16_t FSendCount = 0;
    uint32_t FPollMark = 0;
    uint32_t FLastDLE = 0;
    bool FDleAnswered = false;
    uint16_t FTimeoutCount = 0;
    int FTimeoutGrace = 0;
    int FBusyCount = 0;
    uint16_t FBufferFullCount = 0;
    uint8_t FSoftFailCount = 0;
    int ackTimeouts_ = 0;   // time-outs of the pending frame, polls in between notwithstanding
    uint16_t FOnlineTimeout = 100;
    bool modemAck_ = false;

    QByteArray FDleRecord;
    int dleCount_ = 0;
    int FModemStatusCount = 0;
    bool FICMplus = false;
    uint32_t FOpenTick = 0;
};

} // namespace links
