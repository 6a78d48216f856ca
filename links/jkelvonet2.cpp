#include "links/jkelvonet2.h"

#include <atomic>
#include <QTimer>
#include "platform/clock.h"

namespace links {

namespace {
std::atomic<int> layersMade{0};

// Requests after which the till sends nothing back but the frame's ACK.
bool awaitsReply(int type) {
    if (type >= 129) return false;
    switch (type) {
    case 0x00:
    case 0x04:
    case 'A':
    case 'B':
    case 'Q': return false;
    default: return true;
    }
}

constexpr uint8_t PresenceReply = 0x8A;
} // namespace

int TKelvoNet2::GetTotal() { return layersMade.load(); }

TKelvoNet2::TKelvoNet2(QWidget* owner) : QWidget(owner) {
    ++layersMade;
    setVisible(false);
    resize(15, 10);
    setWindowTitle(QStringLiteral("KelvoNet"));
    link_ = new TKelvoNet(this);
    link_->OnMessage = [this](TMsgIn& m) { FKelvoNetOnMessage(m); };
    link_->OnOnline = [this](uint16_t) { FKelvoNetOnOnline(); };
    link_->OnOffline = [this] { FKelvoNetOnOffline(); };
    link_->OnDLE = [this] { FKelvoNetOnDLE(); };
    link_->OnSendOk = [this](uint32_t, uint32_t, uint32_t, uint32_t lowLag) { FKelvoNetOnSendOK(lowLag); };
    link_->OnSendFail = [this](uint32_t, uint32_t, uint32_t, TFailSend r) { FKelvoNetOnSendFail(r); };
    link_->OnICMplus = [this] {
        if (OnICMplus) OnICMplus(this);
    };
    link_->OnReadyForMessage = [this] { PopMessage(); };
    pending_ = std::make_unique<QList<TknMessage*>>();
    replyTimer_ = new QTimer(this);
    replyTimer_->setInterval(ReplyTimeMs);
    connect(replyTimer_, &QTimer::timeout, this, &TKelvoNet2::FTimerOnTimer);
}

TKelvoNet2::~TKelvoNet2() {
    replyTimer_->stop();
    delete link_;   // its events reach this object: gone before the queues are
    link_ = nullptr;
    if (pending_) qDeleteAll(*pending_);
}

// ---- sending ------------------------------------------------------------------

bool TKelvoNet2::Send(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, QByteArray msg,
                      bool expectReply) {
    if (!current_.Ready) return false;
    msg.truncate(256);
    current_.Ready = false;
    current_.AwaitReply = awaitsReply(msg.isEmpty() ? 0 : uint8_t(msg[0]));
    current_.Tag = tag;
    current_.DBTag = dbTag;
    current_.TypeTag = typeTag;
    current_.DeviceID = deviceID;
    current_.Msg = msg;
    current_.ExpectReply = expectReply;
    current_.SentAt = platform::tickCount();
    current_.LowLag = 0;
    link_->SendMsg(tag, dbTag, typeTag, deviceID, msg, current_.AwaitReply);
    return true;
}

bool TKelvoNet2::SendM(std::unique_ptr<TknMessage> message) {
    if (!message || !message->GetValid()) return false;
    const QByteArray payload = message->GetOutput();
    return Send(message->Tag, message->DBTag, message->TypeTag, message->DeviceID, payload, message->ExpectReply);
}

bool TKelvoNet2::SendR(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, int len,
                       const uint8_t* data) {
    if (len < 1 || !data) return false;
    return Send(tag, dbTag, typeTag, deviceID, QByteArray(reinterpret_cast<const char*>(data), len), true);
}

bool TKelvoNet2::SendDunce(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                           const TDunceMessage& m) {
    if (m.Len < 1) return false;
    return SendR(tag, dbTag, typeTag, deviceID, qMin<int32_t>(m.Len, 256), m.Data);
}

bool TKelvoNet2::SendRx(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, int priority, int len,
                        const uint8_t* data) {
    try {
        auto m = std::make_unique<TknmGeneric>(deviceID, tag, dbTag, typeTag);
        if (len > 256) len = 256;
        if (len >= 1 && data && data[0] == PresenceReply) {
            // The presence reply keeps its type byte on the line.
            m->MessageRawKeepType(QByteArray(reinterpret_cast<const char*>(data), len));
        } else {
            m->MessageRaw(len, data);
        }
        Queue& q = priority >= 2 ? high_ : priority == 1 ? normal_ : low_;
        std::lock_guard lk(q.mu);
        q.items.push_back(std::move(m));
        return true;
    } catch (...) {
        return false;
    }
}

bool TKelvoNet2::SendList(QList<TknMessage*>& list) {
    std::lock_guard lk(lock_);
    if (pending_) return false;
    pending_ = std::make_unique<QList<TknMessage*>>();
    pending_->swap(list);
    return true;
}

void TKelvoNet2::PopMessage() {
    std::lock_guard lk(lock_);
    try {
        if (pending_) {
            std::lock_guard lq(low_.mu);
            for (TknMessage* m : *pending_) low_.items.emplace_back(m);
            pending_.reset();
        }
        if (!current_.Ready) return;
        for (Queue* q : {&high_, &normal_, &low_}) {
            std::unique_ptr<TknMessage> m;
            {
                std::lock_guard lq(q->mu);
                if (q->items.empty()) continue;
                m = std::move(q->items.front());
                q->items.pop_front();
            }
            if (SendM(std::move(m))) {
                if (OnMsgCountRefresh) OnMsgCountRefresh(this);
                return;
            }
        }
    } catch (...) {
        // Whatever a send throws ends this turn only: the rest stays queued for the next poll.
    }
}

int TKelvoNet2::GetMessageCount() const {
    std::lock_guard lk(lock_);
    int n = 0;
    for (const Queue* q : {&high_, &normal_, &low_}) {
        std::lock_guard lq(q->mu);
        n += int(q->items.size());
    }
    return n;
}

void TKelvoNet2::removeWhere(const std::function<bool(const TknMessage&)>& pred) {
    for (Queue* q : {&high_, &normal_, &low_}) {
        std::lock_guard lq(q->mu);
        std::erase_if(q->items, [&](const std::unique_ptr<TknMessage>& m) { return pred(*m); });
    }
}

void TKelvoNet2::SetOpen(bool open) {
    // Closing ends the exchange in flight without a result.
    closing_ = !open;
    link_->SetOpen(open);
    closing_ = false;
    if (!open) {
        replyTimer_->stop();
        DeQueueAll();
        current_.Ready = true;
    }
}

// ---- outcomes -----------------------------------------------------------------

void TKelvoNet2::raiseSendOK() {
    link_->FExpectReply = false;
    const uint32_t highLag = platform::tickCount() - current_.SentAt;
    if (OnSendOK)
        OnSendOK(this, current_.Tag, current_.DBTag, current_.TypeTag, current_.DeviceID, current_.LowLag, highLag);
}

void TKelvoNet2::raiseSendFail(TSendFail reason) {
    link_->FExpectReply = false;
    if (reason == sfUnknownID) RemoveAllMessages(current_.DeviceID);
    if (OnSendFail) OnSendFail(this, current_.Tag, current_.DBTag, current_.TypeTag, current_.DeviceID, reason);
}

void TKelvoNet2::raiseDeviceDown(uint16_t id) {
    RemoveAllMessages(id);
    if (OnDeviceDown) OnDeviceDown(this, id);
}

void TKelvoNet2::finishExchange() {
    current_.Ready = true;
    PopMessage();
}

void TKelvoNet2::startReplyTimer() {
    replyTimer_->stop();
    replyTimer_->start();
}

void TKelvoNet2::resend() {
    // Handing the message over again resets the link's retry count; the
    // count of this message's sends must survive it.
    const uint8_t sends = link_->FRetryCount;
    link_->SendMsg(current_.Tag, current_.DBTag, current_.TypeTag, current_.DeviceID, current_.Msg,
                   current_.AwaitReply);
    link_->FLinkActive = true;
    link_->FRetryCount = uint8_t(sends + 1);
    startReplyTimer();
}

void TKelvoNet2::failStuckMessage() {
    // The link dropped a message that never went out (the line went
    // offline or came back online under it) and no reply time is running to
    // settle it: fail it, or the line would wait for it forever.
    if (closing_ || current_.Ready || link_->MsgPending() || replyTimer_->isActive()) return;
    raiseSendFail(sfMessageStuck);
    current_.Ready = true;
}

void TKelvoNet2::FKelvoNetOnMessage(TMsgIn& msg) {
    QByteArray raw = msg.GetRawString();
    const uint8_t type = msg.GetMsgType();
    auto raise = [&] {
        if (OnMessage) OnMessage(this, raw);
    };
    if (current_.Ready) {
        if (type == 'R' || type == 'T' || type == 'U') devices_.AddInfo(raw);
        raise();
        PopMessage();
        return;
    }
    if (msg.GetDeviceID() != current_.DeviceID) {
        raise();
        return;
    }
    const uint8_t request = current_.Msg.isEmpty() ? 0 : uint8_t(current_.Msg[0]);
    const bool await = current_.AwaitReply;
    if (type == 'R' || type == 'T' || type == 'U' || type == 0x85) {
        if (!await) return;
        replyTimer_->stop();
        if (request == 0x21) raw[knframe::TillTypeAt] = char(0xA1);
        else if (request == 0x40) raw[knframe::TillTypeAt] = char(0xC0);
        raise();
        raiseSendOK();
        finishExchange();
        return;
    }
    if (type == 'S' || type == 'h') {
        if (!await) {
            raise();
            return;
        }
        if (request == 'h') {
            replyTimer_->stop();
            raiseSendOK();
            current_.Ready = true;
            raise();
            PopMessage();
        } else {
            raise();
            startReplyTimer();
        }
        return;
    }
    if (type == 'Z') {
        if (!await) return;
        replyTimer_->stop();
        raiseSendFail(sfBadHighAck);
        finishExchange();
        return;
    }
    if (type == 0x01 || type == 'J' || (type >= 0x80 && type <= 0x84) || type >= 0x86) {
        if (!await) return;
        replyTimer_->stop();
        raiseSendOK();
        finishExchange();
        return;
    }
    raise();
    if (type == '9' || type == 'F') return;   // the exchange stays open, its time runs on
    if (await) startReplyTimer();
}

void TKelvoNet2::FKelvoNetOnSendOK(uint32_t lowLag) {
    if (current_.Ready) return;
    if (current_.AwaitReply) {
        current_.LowLag = lowLag;
        const uint8_t request = current_.Msg.isEmpty() ? 0 : uint8_t(current_.Msg[0]);
        replyTimer_->setInterval(request == 0x21 || request == 0x40 ? 3 * ReplyTimeMs : ReplyTimeMs);
        startReplyTimer();
        return;
    }
    finishExchange();
}

void TKelvoNet2::FTimerOnTimer() {
    replyTimer_->stop();
    if (current_.Ready) return;
    if (!link_->FLinkActive) {
        link_->FLinkActive = true;
        startReplyTimer();
        return;
    }
    if (current_.ExpectReply && link_->FRetryCount < Attempts() - 1) {
        resend();
        return;
    }
    raiseSendFail(sfNoHighAck);
    if (current_.Tag == 1) DeviceTagDeQueue(current_.DeviceID, current_.TypeTag);
    finishExchange();
}

void TKelvoNet2::FKelvoNetOnSendFail(TFailSend reason) {
    if (current_.Ready) return;   // nothing of ours was in flight
    replyTimer_->stop();
    if (!link_->FLinkActive) {
        link_->FLinkActive = true;
        replyTimer_->start();
        return;
    }
    if (reason == fsNack && link_->FRetryCount < Attempts() - 1) {
        resend();
        return;
    }
    if (reason == fsUnknownID) {
        devices_.TakeDown(current_.DeviceID);
        raiseDeviceDown(current_.DeviceID);
    }
    raiseSendFail(TSendFail(reason));
    if (current_.Tag == 1) DeviceTagDeQueue(current_.DeviceID, current_.TypeTag);
    finishExchange();
}

void TKelvoNet2::FKelvoNetOnDLE() {
    devices_.RawInput(link_->dleRecord());
    auto up = devices_.GetUp();
    auto down = devices_.GetDown();
    auto online = devices_.GetOnline();
    if (OnDevice) OnDevice(this, *up, *down, *online);
    for (int i = 0; i < up->GetCount(); ++i)
        if (OnDeviceUp) OnDeviceUp(this, up->GetDevice(i)->DeviceID);
    for (int i = 0; i < down->GetCount(); ++i) raiseDeviceDown(down->GetDevice(i)->DeviceID);
}

void TKelvoNet2::FKelvoNetOnOffline() {
    devices_.Clear();
    failStuckMessage();
    if (OnOffline) OnOffline(this);
}

void TKelvoNet2::FKelvoNetOnOnline() {
    failStuckMessage();
    if (OnOnline) OnOnline(this);
}

} // namespace links
