/*
 * Runs a polled serial link to a till as a state machine driven by received bytes, a heartbeat
 * timer and a time-out timer. Opening sends trains of ENQ until the till answers; after that
 * stateIdle chooses between a queued message, a status request and a poll. Incoming frames are
 * collected in TMsgIn, acknowledged and handed to OnMessage, while SendMsg fills a single slot
 * whose outcome is reported by OnSendOk or OnSendFail. ChangeState starts the timer that belongs
 * to the new state. Handlers run inside these steps and may close the link or queue a message, so
 * the order around them matters.
 */
#include "links/jkelvonet.h"

#include <atomic>
#include <QApplication>
#include <QTimer>
#include "links/frmsplash.h"
#include "platform/clock.h"
#include "platform/serialport.h"

namespace links {

using namespace knframe;

const char* const TStateMap[8] = {"sClosed", "sOpen", "sIdle", "sEtxStx", "sRcvPkt", "sAckNak", "sDLE", "sBufferFull"};

int BaudOf(TjBaudRate rate) {
    switch (rate) {
    case b9600: return 9600;
    case b19200: return 19200;
    case b38400: return 38400;
    case b57600: return 57600;
    case b115200: return 115200;
    }
    // Reached by a value outside the enumeration.
    return 115200;
}

// ---- TMsgIn -----------------------------------------------------------------

int TMsgIn::expected() const {
    // Before the length byte arrives the answer is larger than the buffer, so AddBytes goes on
    // reporting msBuilding.
    if (count_ < 1) return TillReceiveBuffer + 1;
    // A length byte of 0 stands for a payload of MaxPayload bytes.
    const int n = uint8_t(buf_[TillLengthAt]) == 0 ? MaxPayload : uint8_t(buf_[TillLengthAt]);
    return n + TillOverhead;
}

TMsgStatus TMsgIn::AddBytes(const QByteArray& chunk) {
    if (chunk.isEmpty()) return msNoData;
    for (char c : chunk) {
        // Bytes that do not fit are dropped, but the flag stays set until Clear, so the frame is
        // reported bad and not as a shorter good one.
        if (count_ < TillReceiveBuffer) buf_[count_++] = c;
        else overflow_ = true;
    }
    if (overflow_) return msBad;
    const int exp = expected();
    if (count_ < exp) return msBuilding;
    // Extra bytes spoil the frame; they are not kept as the start of another one.
    if (count_ > exp) return msBad;
    return uint8_t(buf_[count_ - 1]) == GetChecksum() ? msGood : msBad;
}

// The last byte is the checksum itself and is left out of the sum.
uint8_t TMsgIn::GetChecksum() const { return count_ > 0 ? Sum8(buf_, count_ - 1) : 0; }

void TMsgIn::Clear() {
    std::fill(std::begin(buf_), std::end(buf_), 0);
    count_ = 0;
    overflow_ = false;
}

uint16_t TMsgIn::GetDeviceID() const {
    if (count_ < 3) return 0;
    // Low byte first: 0x34 followed by 0x12 gives 0x1234. With fewer than three bytes received the
    // result is 0.
    return uint16_t(uint8_t(buf_[TillDeviceAt]) | (uint8_t(buf_[TillDeviceAt + 1]) << 8));
}

uint8_t TMsgIn::BytePos(int i) const {
    // Positions count from 1, which is the byte at TillTypeAt. A position below 1 or past the
    // received bytes gives 0.
    const int at = TillTypeAt - 1 + i;
    return i >= 1 && at < count_ ? uint8_t(buf_[at]) : 0;
}

QString TMsgIn::GetMsgString() const {
    QString s;
    for (int i = 0; i < count_; ++i) s += QString::number(uint8_t(buf_[i])) + QStringLiteral("# ");
    return s;
}

// Bytes 6 and 22 give "6#22#", while GetMsgString writes "6# 22# ".
QString OrdString(const QByteArray& s) {
    QString out;
    for (char c : s) out += QString::number(uint8_t(c)) + QLatin1Char('#');
    return out;
}

// ---- TKelvoNet --------------------------------------------------------------

namespace {
std::atomic<int> linksMade{0};

uint32_t now() { return platform::tickCount(); }
} // namespace

int TKelvoNet::GetTotal() { return linksMade.load(); }

TKelvoNet::TKelvoNet(QObject* owner) : QObject(owner) {
    // The atomic increment lets exactly one link see 1. Widgets need a QApplication; if the first
    // link is made without one, later links do not show the splash either.
    if (++linksMade == 1 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The driver announces itself once per process.
        FSplash = new TFSplash();
        FSplash->show();
    }
    port_ = new platform::SerialPort(this);
    port_->setComNumber(1);
    port_->setBaudRate(115200);
    // A starting value: OpenInitialise chooses the flow control again at each opening.
    port_->setHwFlowOptions(platform::hwfRequireCTS);
    port_->setRts(false);

    heartbeat_ = new QTimer(this);
    heartbeat_->setObjectName(QStringLiteral("HEARTBEAT"));
    heartbeat_->setProperty("Tag", 1);
    heartbeat_->setTimerType(Qt::PreciseTimer);
    heartbeat_->setInterval(messagePollRate_);
    timeout_ = new QTimer(this);
    timeout_->setObjectName(QStringLiteral("TIMEOUT"));
    timeout_->setProperty("Tag", 2);
    timeout_->setTimerType(Qt::PreciseTimer);
    timeout_->setInterval(timeoutFactor_ * 100);
    connect(heartbeat_, &QTimer::timeout, this, &TKelvoNet::FHeartbeatTimer);
    connect(timeout_, &QTimer::timeout, this, &TKelvoNet::FTimeoutTimer);
    connect(port_, &platform::SerialPort::dataAvailable, this, &TKelvoNet::FApdComPortOnTriggerAvail);
    connect(port_, &platform::SerialPort::modemStatusChanged, this, &TKelvoNet::FApdComPortOnTriggerModemStatus);
    FDleRecord.reserve(DleRecordSize);
}

TKelvoNet::~TKelvoNet() {
    heartbeat_->stop();
    timeout_->stop();
    // Events must not reach an owner that is being torn down with us.
    OnMessage = nullptr;
    OnOnline = nullptr;
    OnOffline = nullptr;
    OnDLE = nullptr;
    OnSendOk = nullptr;
    OnSendFail = nullptr;
    OnICMplus = nullptr;
    OnReadyForMessage = nullptr;
    port_->close();
}

// ---- properties --------------------------------------------------------------

void TKelvoNet::SetComPort(uint8_t n) {
    // Numbers outside 1 to 20 are ignored and leave an open link undisturbed.
    if (n == 0 || n > 20 || n == comPort_) return;
    const bool wasOpen = FState != sClosed;
    // Closing and reopening resets the link, so the owner gets OnOffline and the till must answer
    // a new ENQ train before OnOnline.
    if (wasOpen) SetOpen(false);
    comPort_ = n;
    port_->setComNumber(n);
    if (wasOpen) SetOpen(true);
}

TjBaudRate TKelvoNet::BaudRate() const {
    switch (port_->baudRate()) {
    case 9600: return b9600;
    case 19200: return b19200;
    case 38400: return b38400;
    case 57600: return b57600;
    case 115200: return b115200;
    // A port speed without a matching value is changed to 115200, so this getter can alter the
    // port.
    default: port_->setBaudRate(115200); return b115200;
    }
}

void TKelvoNet::SetBaudRate(TjBaudRate rate) {
    if (port_->baudRate() == BaudOf(rate)) return;
    const bool wasOpen = FState != sClosed;
    if (wasOpen) SetOpen(false);
    port_->setBaudRate(BaudOf(rate));
    if (wasOpen) SetOpen(true);
}

void TKelvoNet::SetMessagePollRate(uint16_t ms) {
    if (ms == 0) ms = 1;
    if (ms == messagePollRate_) return;
    messagePollRate_ = ms;
    SetTimerInterval(heartbeat_, ms);
}

void TKelvoNet::SetTimeoutFactor(uint8_t f) {
    // The factor counts steps of 100 ms: 10 gives one second and the limit of 50 gives five.
    f = qBound<uint8_t>(1, f, 50);
    if (f == timeoutFactor_) return;
    timeoutFactor_ = f;
    SetTimerInterval(timeout_, f * 100);
}

// ---- timers --------------------------------------------------------------------

void TKelvoNet::StartTimer(QTimer* t) {
    t->stop();
    t->start();
}

void TKelvoNet::StopTimer(QTimer* t) { t->stop(); }

void TKelvoNet::SetTimerInterval(QTimer* t, int ms) {
    // Setting the interval of a running QTimer restarts its countdown, so an unchanged value is
    // skipped.
    if (t->interval() != ms) t->setInterval(ms);
}

// ---- open and close -----------------------------------------------------------

// On a modem line the dialler holds the port open before the call is up;
// the link is open only once it has been opened itself.
bool TKelvoNet::GetOpen() const { return port_->isOpen() && FState != sClosed; }

// Clears the message slot along with the counters, without raising OnSendFail for a message that
// was waiting.
void TKelvoNet::Initialise() {
    FOpenCount = 0;
    FOpenTick = 0;
    FLastDLE = 0;
    FSendCount = 0;
    FPollMark = 0;
    FTimeoutCount = 0;
    FBufferFullCount = 0;
    FMsgPending = false;
    FExpectReply = false;
    FBadStateCount = 0;
    FICMplus = false;
    FModemStatusCount = 0;
}

void TKelvoNet::OpenInitialise() {
    if (port_->tapiMode()) {
        // A modem line: the dialler opens the port when the call connects.
        modemAck_ = true;
        port_->setHwFlowOptions(platform::hwfUseRTS | platform::hwfRequireCTS);
    } else {
        modemAck_ = false;
        port_->setHwFlowOptions(0);
        port_->open();
    }
    if (port_->isOpen()) port_->armModemStatusTrigger(platform::mlCTSChange);
}

void TKelvoNet::SetOpen(bool open) {
    if (open) {
        Initialise();
        OpenInitialise();
        ChangeState(sOpen);
        return;
    }
    StopTimer(heartbeat_);
    StopTimer(timeout_);
    if (port_->isOpen()) {
        port_->flushInput();
        port_->flushOutput();
        port_->close();
    }
    // The port must be closed by now: with an open port DoOffline would start calling the till
    // again.
    DoOffline();
    ChangeState(sClosed);
    FICMplus = false;
}

// ---- sending -------------------------------------------------------------------

bool TKelvoNet::SendMsg(uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID, const QByteArray& msg,
                        bool expectReply) {
    // One lock covers the test and the filling, so two callers cannot both take the slot.
    std::lock_guard lk(lock_);
    if (FMsgPending || msg.isEmpty() || msg.size() > MaxPayload) return false;
    FRetryCount = 0;
    FSoftFailCount = 0;
    // While this is false, a time-out below the threshold waits one more period before the link
    // returns to idle.
    FLinkActive = false;
    ackTimeouts_ = 0;
    pTag_ = tag;
    pDBTag_ = dbTag;
    pTypeTag_ = typeTag;
    pDevice_ = deviceID;
    pMsg_ = msg;
    // The message is just queued here; stateIdle sends it at a later turn.
    FMsgPending = true;
    FExpectReply = expectReply;
    return true;
}

QByteArray TKelvoNet::dleRecord() const {
    QByteArray r = FDleRecord;
    // Pads a copy with zeros, so a reader may index the full record size after a short answer.
    r.resize(DleRecordSize, '\0');
    return r;
}

bool TKelvoNet::RamCodeMsg() const { return FMsgPending && pMsg_.startsWith('#'); }

void TKelvoNet::myFlushIn() {
    if (port_->isOpen()) port_->flushInput();
}

void TKelvoNet::myFlushOut() {
    if (port_->isOpen() && port_->outputPending()) port_->flushOutput();
}

bool TKelvoNet::jWaitForOutBuffEmpty() { return port_->drainOutput(platform::MaxDrainRounds); }

void TKelvoNet::jPutChar(uint8_t b) {
    // Drops older input, so what is read next belongs to this byte.
    myFlushIn();
    port_->write(QByteArray(1, char(b)));
    jWaitForOutBuffEmpty();
}

void TKelvoNet::jPutString(const QByteArray& s) {
    std::lock_guard lk(lock_);
    myFlushIn();
    port_->write(s);
    jWaitForOutBuffEmpty();
}

void TKelvoNet::SendNormalAck() { jPutChar(ACK); }

void TKelvoNet::SendModemAck() { jPutString(QByteArray("\x06\x16", 2)); }

// Once FMsgPending is false a handler may refill the slot through SendMsg; the copies keep the
// tags of the message being reported.
void TKelvoNet::latchTags() {
    lTag_ = pTag_;
    lDBTag_ = pDBTag_;
    lTypeTag_ = pTypeTag_;
}

// ---- states ---------------------------------------------------------------------

void TKelvoNet::ChangeState(TState s) {
    if (FState == sDLE && s == sIdle) {
        // Whatever is left of a status record must not be taken for the answer to the next poll.
        myFlushIn();
        SetTimerInterval(heartbeat_, messagePollRate_ + 10);
    }
    FState = s;
    switch (s) {
    // Entering this state sends a train each time, so ChangeState(sOpen) from sOpen is how calling
    // is repeated.
    case sOpen: stateOpen(); break;
    case sIdle:
    case sBufferFull: StartTimer(heartbeat_); break;
    case sEtxStx:
    case sRcvPkt:
    case sAckNak:
    case sDLE: StartTimer(timeout_); break;
    case sClosed: break;
    }
}

void TKelvoNet::stateOpen() {
    myFlushOut();
    ++FOpenCount;
    FOpenTick = now();
    jPutString(QByteArray(port_->tapiMode() ? 12 : 8, char(ENQ)));
    int interval = timeoutFactor_ * 100;
    // Every fifth train waits longer, so a slow line gets a chance to answer.
    if (FOpenCount % 5 == 0) interval = (10 / qMin<int>(timeoutFactor_, 10)) * 100;
    SetTimerInterval(timeout_, interval);
    StartTimer(timeout_);
}

void TKelvoNet::stateIdle() {
    // The heartbeat is off from here on, so a path that keeps the link running must start a timer
    // again or nothing wakes it.
    StopTimer(heartbeat_);
    if (port_->outputPending()) {
        // Five turns in a row with output still waiting mean the line is stuck; earlier turns just
        // wait for another heartbeat.
        if (++FBusyCount >= 5) {
            FBusyCount = 0;
            DoOffline();
        } else {
            ChangeState(sIdle);
        }
        return;
    }
    FBusyCount = 0;
    const uint32_t t = now();
    // Asked before the choice below, so a message queued by the handler can go out in this same
    // turn.
    if (OnReadyForMessage) OnReadyForMessage();
    if (FState != sIdle) return;   // the owner closed the line meanwhile

    // A poll sets the count to 1 and each message adds 1, so at 1 and 2 a message may go and at 3
    // a poll is due. That lets at most two messages out between polls. After Initialise the count
    // is 0, so a poll comes first.
    if (FSendCount % 3 != 0 && FMsgPending) {
        jSendMsg();
        return;
    }
    // A status request goes out when no message or reply is outstanding. A last request later than
    // t means the tick counter has wrapped, and then it is due as well.
    if (!FMsgPending && !FExpectReply && (FLastDLE + statusPollRate_ < t || FLastDLE > t)) {
        jSendDLE();
        FLastDLE = t;
        return;
    }
    const uint32_t b = FPollMark + ackResponseTimeOut_;
    if (t >= b + messagePollRate_ || FDleAnswered || t < b) {
        // rcvDLE sets this before it calls stateIdle, so a poll follows a status answer without
        // the usual wait, unless a queued message goes first.
        FDleAnswered = false;
        jSendEnq();
    } else {
        SetTimerInterval(heartbeat_, messagePollRate_);
        StartTimer(heartbeat_);
    }
}

void TKelvoNet::stateBad() {
    ++FBadStateCount;
    ChangeState(sIdle);
}

void TKelvoNet::jSendEnq() {
    jPutChar(ENQ);
    ++FEnqCount;
    FSendCount = 1;
    FDleAnswered = false;
    // Gives each poll one new extra waiting period in FTimeoutTimer.
    FTimeoutGrace = 0;
    ChangeState(sEtxStx);
}

void TKelvoNet::jSendMsg() {
    jPutString(BuildMsgOut(pDevice_, pMsg_));
    // Taken after the drain wait, so the time passed to OnSendOk starts from there.
    pSentAt_ = now();
    ++FSendCount;
    ChangeState(sAckNak);
}

void TKelvoNet::jSendDLE() {
    // rcvDLE appends to this record, so an earlier answer must be gone.
    FDleRecord.clear();
    dleCount_ = 0;
    jPutChar(DLE);
    ++FEnqCount;
    ChangeState(sDLE);
}

void TKelvoNet::DoOffline() {
    try {
        Initialise();
    } catch (...) {
        // The line goes offline whatever the reset did; the handler below still runs.
    }
    if (OnOffline) OnOffline();
    // With the port still open the link goes straight back to calling the till.
    if (port_->isOpen()) ChangeState(sOpen);
}

void TKelvoNet::DoSendFail(TFailSend reason) {
    if (!FMsgPending) return;   // nothing of ours is outstanding: no stale failure
    // FMsgPending stays set, so stateIdle sends the message again. SendMsg zeroes the counter,
    // which gives each message one such retry.
    if ((reason == fsNack || reason == fsTimeout || reason == fsNoHighAck) && FSoftFailCount < 1) {
        FSoftFailCount = 1;   // the first failure of a message is retried
        return;
    }
    // Reported with the failing message's own tags.
    latchTags();
    // The slot is free before the handler runs, so the handler may queue another message.
    FMsgPending = false;
    FExpectReply = false;
    if (OnSendFail) OnSendFail(lTag_, lDBTag_, lTypeTag_, reason);
}

// ---- receiving ----------------------------------------------------------------

void TKelvoNet::FApdComPortOnTriggerAvail(int) {
    // A closed link leaves the bytes to whoever holds the port: on a modem
    // line that is the dialler, talking to the modem before the call is up.
    if (FState == sClosed) return;
    // The branches below restart the time-out by entering a waiting state.
    StopTimer(timeout_);
    myFlushOut();
    const QByteArray chunk = port_->readAll();
    if (chunk.isEmpty()) {
        // Nothing after all: let the waiting state keep its time-out.
        if (FState == sEtxStx || FState == sRcvPkt || FState == sAckNak || FState == sDLE) StartTimer(timeout_);
        return;
    }
    switch (FState) {
    case sOpen: rcvOpen(uint8_t(chunk[0])); break;
    // Bytes nobody asked for are dropped, and a poll brings both sides back into step.
    case sIdle: jSendEnq(); break;
    case sEtxStx: rcvEtxStx(chunk); break;
    case sRcvPkt: rcvPkt(chunk); break;
    case sAckNak: rcvAckNak(chunk); break;
    case sDLE: rcvDLE(chunk); break;
    case sClosed:
    // The bytes are dropped; the heartbeat already running ends this wait.
    case sBufferFull: break;
    }
}

void TKelvoNet::rcvOpen(uint8_t first) {
    if (first == STX || first == ETX) {
        FOnlineTimeout = uint16_t(qMax(100, timeoutFactor_ * 100));
        SetTimerInterval(timeout_, FOnlineTimeout);
        // Cleared ahead of OnOnline, so a message queued by that handler is kept.
        FMsgPending = false;
        FExpectReply = false;
        if (OnOnline) OnOnline(FOnlineTimeout);
        FModemStatusCount = 0;
        FICMplus = false;
        port_->armModemStatusTrigger(platform::mlCTSChange);
        FTimeoutCount = 0;
        ChangeState(sIdle);
        return;
    }
    SetTimerInterval(heartbeat_, messagePollRate_);
    // Any other byte is no answer. The time-out was stopped when it arrived, so the heartbeat has
    // to trigger the next train.
    StartTimer(heartbeat_);
}

void TKelvoNet::rcvEtxStx(const QByteArray& chunk) {
    const uint8_t first = uint8_t(chunk[0]);
    const uint32_t t = now();
    if (first == STX) {
        FPollMark = t - 5;
        FTimeoutCount = 0;
        FMsgIn.Clear();
        if (chunk.size() == 1) ChangeState(sRcvPkt);
        else rcvPkt(chunk.mid(1));
        return;
    }
    if (first == ETX) {
        FTimeoutCount = 0;
        // Places the mark as if the answer time had already passed, so the next poll is due
        // messagePollRate_ after t. A later mark is kept.
        FPollMark = qMax(FPollMark, t - ackResponseTimeOut_);
        if (port_->outputPending()) {
            FPollMark = t + ackResponseTimeOut_ + messagePollRate_;
            SetTimerInterval(heartbeat_, ackResponseTimeOut_);
            ChangeState(sIdle);
            return;
        }
        ChangeState(sIdle);
        if (FExpectReply) {
            SetTimerInterval(heartbeat_, 7);
            StartTimer(heartbeat_);
        } else {
            stateIdle();
        }
        return;
    }
    port_->flushInput();
    port_->flushOutput();
    ChangeState(sIdle);
}

void TKelvoNet::rcvPkt(const QByteArray& chunk) {
    FLinkActive = true;
    FTimeoutCount = 0;
    switch (FMsgIn.AddBytes(chunk)) {
    case msBuilding:
    // Each chunk restarts the time-out, so it limits the gap between chunks and not the whole
    // frame.
    case msNoData: ChangeState(sRcvPkt); return;
    case msGood:
        // Acknowledged before OnMessage, so a slow handler does not keep the till waiting.
        if (modemAck_) SendModemAck();
        else SendNormalAck();
        if (OnMessage) OnMessage(FMsgIn);
        FMsgIn.Clear();
        if (port_->outputPending()) {
            SetTimerInterval(heartbeat_, messagePollRate_ + 6);
            ChangeState(sIdle);
        } else {
            ChangeState(sIdle);
            stateIdle();
        }
        return;
    case msBad:
        // jPutChar empties the input before it writes, which also discards the rest of the bad
        // frame.
        jPutChar(NAK);
        FMsgIn.Clear();
        ChangeState(sIdle);
        return;
    }
}

void TKelvoNet::rcvAckNak(const QByteArray& chunk) {
    const uint8_t answer = uint8_t(chunk[0]);
    const uint32_t t = now();
    latchTags();
    TState next = sIdle;
    switch (answer) {
    case ACK: {
        FBufferFullCount = 0;
        // Read before OnSendOk, whose handler may put another message into pMsg_.
        const bool resetPlu = pMsg_.startsWith('z');
        FMsgPending = false;
        if (OnSendOk) OnSendOk(lTag_, lDBTag_, lTypeTag_, t - pSentAt_);
        SetTimerInterval(heartbeat_, ackResponseTimeOut_);
        if (port_->outputPending()) FPollMark = t + 1000;
        else if (resetPlu) FPollMark = t + ackResponseTimeOut_;   // the till needs a moment after a PLU reset
        else FPollMark = t;
        break;
    }
    case DC1:
        // The message stays pending and is tried again after a pause. With a threshold of 3 the
        // first two answers wait and the third reports the failure; an ACK starts the count again.
        if (++FBufferFullCount < bufferFullThreshold_) {
            next = sBufferFull;
        } else {
            FMsgPending = false;
            FExpectReply = false;
            if (OnSendFail) OnSendFail(lTag_, lDBTag_, lTypeTag_, fsBufferFull);
            DoOffline();
        }
        break;
    case DC2:
        FMsgPending = false;
        // A refused ID is reported at once, without the single retry of DoSendFail; DC3 is treated
        // the same way.
        if (OnSendFail) OnSendFail(lTag_, lDBTag_, lTypeTag_, fsUnknownID);
        break;
    case DC3:
        FMsgPending = false;
        if (OnSendFail) OnSendFail(lTag_, lDBTag_, lTypeTag_, fsIllegalID);
        break;
    case NAK:
        SetTimerInterval(heartbeat_, heartbeat_->interval() + 10);
        DoSendFail(fsNack);
        break;
    default:
        port_->flushInput();
        port_->flushOutput();
        FMsgPending = false;
        if (OnSendFail) OnSendFail(lTag_, lDBTag_, lTypeTag_, fsStrange);
        ChangeState(sIdle);
        return;
    }
    FTimeoutCount = 0;
    if (FState == sClosed) return;   // closed from inside an event
    ChangeState(next);
    if (next == sIdle) {
        if (FExpectReply) {
            SetTimerInterval(heartbeat_, 7);
            StartTimer(heartbeat_);
        } else {
            stateIdle();
        }
    }
}

void TKelvoNet::rcvDLE(const QByteArray& chunk) {
    if (chunk.isEmpty() || dleCount_ >= DleRecordSize) {
        ChangeState(sIdle);
        return;
    }
    // Cuts the chunk to the space left, so the record never grows past DleRecordSize.
    FDleRecord += chunk.left(DleRecordSize - FDleRecord.size());
    dleCount_ += int(chunk.size());   // bytes past the buffer still count: they spoil the record
    // The first byte counts pairs of bytes: 3 means six more, seven in all.
    const int need = 2 * uint8_t(FDleRecord[0]) + 1;
    if (dleCount_ < need) {
        ChangeState(sDLE);
        return;
    }
    // A record that is too long raises no event, but the link carries on as after a good one.
    if (dleCount_ == need && OnDLE) OnDLE();
    if (FState != sDLE) return;   // closed from inside the event
    ChangeState(sIdle);
    FDleAnswered = true;
    FPollMark += now() - FLastDLE;
    stateIdle();
}

// ---- timer and modem events -------------------------------------------------------

void TKelvoNet::FHeartbeatTimer() {
    StopTimer(heartbeat_);
    myFlushOut();
    if (!port_->isOpen()) return;
    switch (FState) {
    case sOpen: stateOpen(); break;
    case sIdle: stateIdle(); break;
    case sEtxStx:
    case sRcvPkt:
    // A heartbeat in a state that waits for the till returns the link to idle.
    case sAckNak: stateBad(); break;
    // A poll comes before the resend; the message is still pending and goes out from a later idle
    // turn.
    case sBufferFull: jSendEnq(); break;
    default: break;
    }
}

void TKelvoNet::FTimeoutTimer() {
    if (!port_->isOpen()) {
        // Entering the same state again starts its time-out without counting a failure.
        ChangeState(FState);
        return;
    }
    StopTimer(timeout_);
    if (FState == sOpen) {
        myFlushOut();
        ChangeState(sOpen);
        return;
    }
    ++FTimeoutCount;
    const bool codeBlock = FState == sAckNak && FMsgPending &&
                           (pMsg_.startsWith('#') || pMsg_.startsWith(QByteArray("\x01\x04", 2)));
    // Output still leaving, or a message with one of these two prefixes, earns one extra period.
    // The next poll renews that allowance.
    if (FTimeoutGrace < 1 && (port_->outputPending() || codeBlock)) {
        ++FTimeoutGrace;
        ChangeState(FState);
        return;
    }
    // Polls answered in between reset FTimeoutCount, so a frame the till
    // never answers is counted on its own: without this bound it would be
    // sent again and again and its failure never reported.
    if (FState == sAckNak) ++ackTimeouts_;
    if (FTimeoutCount < timeoutThreshold_ && !(FState == sAckNak && ackTimeouts_ >= timeoutThreshold_)) {
        if (FLinkActive) {
            ChangeState(sIdle);
            myFlushIn();
        } else {
            FLinkActive = true;
            StartTimer(timeout_);
        }
        return;
    }
    myFlushOut();
    FTimeoutCount = 0;
    ackTimeouts_ = 0;
    switch (FState) {
    case sAckNak:
        // The first call just allows the retry. With a threshold of 3 and time-outs in this state
        // alone, the sixth counted one reports the failure.
        DoSendFail(fsTimeout);
        ChangeState(sIdle);
        break;
    case sEtxStx:
    case sDLE:
        DoSendFail(fsTimeout);
        // An unanswered poll or status request means the line itself is lost, not just one
        // message.
        DoOffline();
        break;
    case sRcvPkt:
        // A frame that never completed: drop it and keep polling.
        FMsgIn.Clear();
        ChangeState(sIdle);
        myFlushIn();
        break;
    default: break;
    }
}

void TKelvoNet::FApdComPortOnTriggerModemStatus() {
    if (FICMplus) return;
    // Fifteen changes each arm the trigger again; the sixteenth settles the matter. Going online
    // sets the count back to 0.
    if (++FModemStatusCount <= 15) {
        port_->armModemStatusTrigger(platform::mlCTSChange);
        return;
    }
    // CTS keeps changing under the line: an ICM-plus module drives it.
    FICMplus = true;
    port_->setHwFlowOptions(platform::hwfRequireCTS);
    if (OnICMplus) OnICMplus();
}

} // namespace links
