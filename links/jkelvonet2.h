#pragma once
// TKelvoNet2 is what the rest of the server talks to for one serial or modem
// line: three priority queues of outgoing command messages fed to the link
// one at a time, each message that expects an answer paired with the till's
// reply frame (resent or failed when none comes), and the line's DLE status
// records turned into device-up and device-down events.
//
// Threading: SendRx may be called from any thread (each queue has its own
// lock). Everything else runs on the main thread, where the link raises its
// events. PopMessage, GetMessageCount and SendList hold the component's lock;
// within PopMessage each queue is locked in turn and released before the
// next. The removal operations lock one queue at a time.
//
// Ownership: a queued message belongs to its queue until its turn, then to
// the layer, which frees it after the send (sent, failed or invalid).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QList>
#include <QWidget>
#include "links/devicesonline.h"
#include "links/jkelvonet.h"
#include "links/knmessage.h"

class QTimer;

namespace links {

enum TSendFail {
    sfBufferFull = 0,
    sfUnknownID,
    sfIllegalID,
    sfNack,
    sfTimeout,
    sfStrange,
    sfNoHighAck,     // no reply in time
    sfBadHighAck,    // the till answered 'Z'
    sfMessageStuck,  // the line went offline under a message that had not gone out
};

struct TDunceMessage {
    int32_t Len = 0;
    uint8_t Data[256] = {};
};

class TKelvoNet2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ReplyTime = 2000;   // ms; three times as long after '!' and '@'

    explicit TKelvoNet2(QWidget* owner = nullptr);
    ~TKelvoNet2() override;

    // Queue layers made in this process (never counted down).
    static int GetTotal();

    // The port slot this line sits in (copied from its port object).
    int Tag = 0;
    // The reply time (ReplyTime; tests of resends shorten it).
    int ReplyTimeMs = ReplyTime;

    // ---- events (raised only when set) ----
    std::function<void(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                       uint32_t lowLag, uint32_t highLag)>
        OnSendOK;
    std::function<void(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                       int32_t reason)>
        OnSendFail;
    std::function<void(TKelvoNet2* sender, const QByteArray& rawFrame)> OnMessage;
    std::function<void(TKelvoNet2* sender)> OnMsgCountRefresh;
    std::function<void(TKelvoNet2* sender)> OnOnline;
    std::function<void(TKelvoNet2* sender)> OnOffline;
    std::function<void(TKelvoNet2* sender)> OnICMplus;
    std::function<void(TKelvoNet2* sender, TDeviceList& up, TDeviceList& down, TDeviceList& online)> OnDevice;
    std::function<void(TKelvoNet2* sender, uint16_t deviceID)> OnDeviceUp;
    std::function<void(TKelvoNet2* sender, uint16_t deviceID)> OnDeviceDown;

    // ---- properties, forwarded to the link ----
    uint8_t ComPort() const { return link_->ComPort(); }
    void SetComPort(uint8_t n) { link_->SetComPort(n); }
    uint8_t GetComPort() const { return link_->ComPort(); }
    TjBaudRate BaudRate() const { return link_->BaudRate(); }
    void SetBaudRate(TjBaudRate r) { link_->SetBaudRate(r); }
    uint16_t MessagePollRate() const { return link_->MessagePollRate(); }
    void SetMessagePollRate(uint16_t ms) { link_->SetMessagePollRate(ms); }
    uint16_t Attempts() const { return link_->AttemptCount(); }
    void SetAttempts(uint16_t n) { link_->SetAttemptCount(n); }
    uint16_t AckResponseTimeout() const { return link_->AckResponseTimeOut(); }
    void SetAckResponseTimeout(uint16_t ms) { link_->SetAckResponseTimeOut(ms); }
    uint16_t StatusPollRate() const { return link_->StatusPollRate(); }
    void SetStatusPollRate(uint16_t ms) { link_->SetStatusPollRate(qBound<uint16_t>(10, ms, 2000)); }
    uint8_t TimeoutFactor() const { return link_->TimeoutFactor(); }
    void SetTimeoutFactor(uint8_t f) { link_->SetTimeoutFactor(f); }
    uint8_t TimeoutRetries() const { return link_->TimeoutThreshold(); }
    void SetTimeoutRetries(uint8_t n) { link_->SetTimeoutThreshold(n); }
    uint8_t BufferFullRetries() const { return link_->BufferFullThreshold(); }
    void SetBufferFullRetries(uint8_t n) { link_->SetBufferFullThreshold(n); }
    bool GetICMplus() const { return link_->GetICMplus(); }

    // ---- sending ----
    // One message straight to the link; false while one is outstanding.
    // Whether a reply is awaited follows the first byte as it goes out: a
    // type queued with its high bit (0x85 as 0x05) awaits its reply as the
    // plain type does, only without resends; the presence reply 0x8A keeps
    // its byte and awaits none.
    bool Send(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, QByteArray msg, bool expectReply);
    // Takes the message over and always frees it.
    bool SendM(std::unique_ptr<TknMessage> message);
    bool SendR(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, int len, const uint8_t* data);
    bool SendDunce(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, const TDunceMessage& m);
    // The system's queueing entry: the caller's bytes as it has them (a first
    // byte of 129..255 is sent less 128 without resends; 138 goes out
    // unchanged). Priority 2 and above high, 1 normal, else low. Any thread.
    bool SendRx(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, int priority, int len,
                const uint8_t* data);
    bool SendRx(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, int priority, const QByteArray& d) {
        return SendRx(tag, dbTag, typeTag, deviceID, priority, int(d.size()),
                      reinterpret_cast<const uint8_t*>(d.constData()));
    }
    // Takes the list over when no list is waiting to be moved into the low
    // queue; false otherwise (the caller keeps it).
    bool SendList(QList<TknMessage*>& list);
    void PopMessage();
    int GetMessageCount() const;

    // ---- dropping queued messages (never the one in flight) ----
    void DeviceDeQueue(uint16_t deviceID) { removeWhere([&](const TknMessage& m) { return m.DeviceID == deviceID; }); }
    void RemoveAllMessages(uint16_t deviceID) { DeviceDeQueue(deviceID); }
    void DeviceTagDeQueue(uint16_t deviceID, uint32_t typeTag) {
        removeWhere([&](const TknMessage& m) { return m.DeviceID == deviceID && m.TypeTag == typeTag; });
    }
    void DeQueueAll() { removeWhere([](const TknMessage&) { return true; }); }
    void RemoveAllMessages() { DeQueueAll(); }

    bool DeviceIsOn(uint16_t deviceID) const { return devices_.IsOn(deviceID); }
    int GetDeviceCount() const { return devices_.GetCount(); }

    void SetOpen(bool open);
    bool GetOpen() const { return link_->GetOpen(); }
    platform::SerialPort* GetApdComPort() const { return link_->GetApdComPort(); }
    TKelvoNet* Link() const { return link_; }
    bool Ready() const { return current_.Ready; }

private:
    struct TMsgToSend {
        bool Ready = true;
        bool AwaitReply = false;
        bool ExpectReply = false;
        uint32_t Tag = 0, DBTag = 0, TypeTag = 0;
        uint16_t DeviceID = 0;
        QByteArray Msg;
        uint32_t SentAt = 0;
        uint32_t LowLag = 0;
    };
    struct Queue {
        mutable std::mutex mu;
        std::deque<std::unique_ptr<TknMessage>> items;
    };

    void FKelvoNetOnMessage(TMsgIn& msg);
    void FKelvoNetOnOnline();
    void FKelvoNetOnOffline();
    void FKelvoNetOnDLE();
    void FKelvoNetOnSendOK(uint32_t lowLag);
    void FKelvoNetOnSendFail(TFailSend reason);
    void FTimerOnTimer();

    void raiseSendOK();
    void raiseSendFail(TSendFail reason);
    void raiseDeviceDown(uint16_t id);
    void finishExchange();
    void resend();
    void failStuckMessage();
    void removeWhere(const std::function<bool(const TknMessage&)>& pred);
    void startReplyTimer();

    TKelvoNet* link_ = nullptr;
    TMyDeviceList devices_;
    Queue high_, normal_, low_;
    std::unique_ptr<QList<TknMessage*>> pending_;
    QTimer* replyTimer_ = nullptr;
    mutable std::recursive_mutex lock_;
    TMsgToSend current_;
    bool closing_ = false;
};

} // namespace links
