#include "links/atmodem.h"

#include <QTimer>
#include "platform/activity.h"
#include "platform/serialport.h"
#include "platform/settings.h"

namespace links {

namespace {
constexpr int CarrierPollMs = 250;
// A result line is at most a few words; what runs longer without a line
// break is call data and only its tail can still end in one.
constexpr int LineKeep = 64;

bool isEcho(const QByteArray& line) { return line.size() >= 2 && line.left(2).toUpper() == "AT"; }
bool noAnswer(const QByteArray& line) { return line == "NO CARRIER" || line == "NO ANSWER"; }
bool noDialTone(const QByteArray& line) { return line == "NO DIALTONE" || line == "NO DIAL TONE"; }
} // namespace

AtModemDevice::AtModemDevice(const QString& initString, QObject* parent) : QObject(parent), initString_(initString) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);   // the escape's silences are the modem's rule
    connect(timer_, &QTimer::timeout, this, &AtModemDevice::onTimeout);
    ringTimer_ = new QTimer(this);
    ringTimer_->setSingleShot(true);
    connect(ringTimer_, &QTimer::timeout, this, [this] { rings_ = 0; });
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, &AtModemDevice::startAttempt);
    carrierTimer_ = new QTimer(this);
    carrierTimer_->setInterval(CarrierPollMs);
    connect(carrierTimer_, &QTimer::timeout, this, &AtModemDevice::watchCarrier);
}

AtModemDevice::~AtModemDevice() {
    if (port_) port_->setDataWritesHeld(false);
}

void AtModemDevice::SetComPort(platform::SerialPort* port) {
    if (port_) disconnect(port_, nullptr, this, nullptr);
    port_ = port;
    if (!port) return;
    port->setTapiMode(true);
    connect(port, &platform::SerialPort::dataAvailable, this, &AtModemDevice::onReadable);
    connect(port, &platform::SerialPort::dataRead, this, &AtModemDevice::onRead);
}

int AtModemDevice::GetComNumber() const {
    if (selected_.isEmpty()) return 0;
    const std::optional<int32_t> n =
        platform::SettingsStore::machine().readInteger(QString::fromLatin1(ModemsKey), selected_);
    return n && *n >= 1 && *n <= platform::SerialPort::MaxComNumber ? *n : 0;
}

std::optional<QByteArray> AtModemDevice::DialString(const QString& number) {
    QByteArray out;
    for (const QChar c : number) {
        if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
        const char a = c.toLatin1();
        if (c.unicode() > 0x7F || !(QChar(a).isDigit() || QByteArray("*#,WwPpTt!@+").contains(a))) return std::nullopt;
        out.append(char(QChar(a).toUpper().toLatin1()));
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// ---- dialling --------------------------------------------------------------

void AtModemDevice::Dial(const QString& number) {
    if (state_ != TapiState::Idle || step_ == Step::Init || step_ == Step::Answer) return;
    retryTimer_->stop();
    ringTimer_->stop();
    timer_->stop();
    step_ = Step::None;
    answering_ = false;
    cancelledHere_ = false;
    failure_ = 0;
    bps_ = 0;
    attempts_ = 0;
    const std::optional<QByteArray> dial = DialString(number);
    if (!dial) {
        failure_ = tapi::LINEERR_INVALADDRESS;
        raise(&TTapiDevice::OnTapiFail);
        return;
    }
    number_ = *dial;
    state_ = TapiState::Dialing;
    startAttempt();
}

void AtModemDevice::startAttempt() {
    if (state_ != TapiState::Dialing) return;
    ++attempts_;
    if (!openPort()) {
        attemptFailed(tapi::LINEERR_RESOURCEUNAVAIL);
        return;
    }
    rx_.clear();
    if (!initString_.trimmed().isEmpty())
        send(initString_.trimmed().toLatin1() + '\r', Step::Init, CommandTimeoutMs);
    else
        send("ATDT" + number_ + '\r', Step::Dial, DialTimeoutMs);
}

void AtModemDevice::attemptFailed(int32_t code) {
    timer_->stop();
    step_ = Step::None;
    failure_ = code;
    if (attempts_ < MaxAttempts) {
        retryTimer_->start(std::max(0, RetryWait) * 1000);
        return;
    }
    state_ = TapiState::Idle;
    raise(&TTapiDevice::OnTapiFail);
}

// ---- answering -------------------------------------------------------------

void AtModemDevice::AutoAnswer() {
    cancelledHere_ = false;
    failure_ = 0;
    answering_ = true;
    if (state_ != TapiState::Idle || step_ != Step::None) return;
    startAnswering();
}

void AtModemDevice::startAnswering() {
    rings_ = 0;
    if (!openPort()) {
        platform::postActivity(QStringLiteral("Modem %1 cannot wait for calls: %2")
                                   .arg(selected_, port_ ? port_->errorText() : QStringLiteral("no port")),
                               platform::JournalOnly);
        return;
    }
    rx_.clear();
    if (!initString_.trimmed().isEmpty())
        send(initString_.trimmed().toLatin1() + '\r', Step::Init, CommandTimeoutMs);
    else
        step_ = Step::WaitRings;
}

// ---- the call --------------------------------------------------------------

void AtModemDevice::connected(const QByteArray& line) {
    timer_->stop();
    step_ = Step::None;
    bool ok = false;
    const uint32_t rate = line.mid(7).trimmed().split(' ').value(0).split('/').value(0).toUInt(&ok);
    bps_ = ok && rate > 0 ? rate : uint32_t(port_ ? port_->baudRate() : 0);
    state_ = TapiState::Connected;
    if (port_) port_->setDataWritesHeld(false);
    carrierSeen_ = false;
    carrierTimer_->start();
    raise(&TTapiDevice::OnTapiPortOpen);
    raise(&TTapiDevice::OnTapiConnect);
}

void AtModemDevice::watchCarrier() {
    if (state_ != TapiState::Connected || !port_) {
        carrierTimer_->stop();
        return;
    }
    const std::optional<bool> dcd = port_->carrierDetect();
    if (!dcd) return;
    if (*dcd) carrierSeen_ = true;
    else if (carrierSeen_) finishCall(tapi::LINEDISCONNECTMODE_UNKNOWN);
}

void AtModemDevice::finishCall(int32_t mode) {
    timer_->stop();
    carrierTimer_->stop();
    step_ = Step::None;
    failure_ = mode;
    state_ = TapiState::Idle;
    // The link's writes stay held until the next call is up: the line
    // talks to the modem now, not to the far end.
    if (port_) port_->setDataWritesHeld(true);
    // An answering modem goes on waiting once the slot has closed the line.
    raise(&TTapiDevice::OnTapiPortClose, [this] {
        if (answering_ && state_ == TapiState::Idle && step_ == Step::None) startAnswering();
    });
}

void AtModemDevice::CancelCall() {
    cancelledHere_ = true;
    answering_ = false;
    retryTimer_->stop();
    ringTimer_->stop();
    rings_ = 0;
    switch (state_) {
    case TapiState::Connected: escape(); return;
    case TapiState::Disconnecting: return;
    case TapiState::Idle:
    case TapiState::Dialing:
    case TapiState::Offering:
    case TapiState::Accepted:
        // Any character stops a dial or an answer in progress.
        if ((step_ == Step::Dial || step_ == Step::Answer) && port_ && port_->isOpen()) port_->writeCommand("\r");
        timer_->stop();
        step_ = Step::None;
        state_ = TapiState::Idle;
        return;
    }
}

void AtModemDevice::escape() {
    state_ = TapiState::Disconnecting;
    carrierTimer_->stop();
    if (port_) port_->setDataWritesHeld(true);
    step_ = Step::EscapeGuard;
    escapes_ = 0;
    timer_->start(GuardMs + GuardMarginMs);
}

// ---- the line ----------------------------------------------------------------

bool AtModemDevice::openPort() { return port_ && (port_->isOpen() || port_->open()); }

void AtModemDevice::send(const QByteArray& command, Step next, int timeoutMs) {
    step_ = next;
    if (port_) port_->writeCommand(command);
    timer_->start(timeoutMs);
}

void AtModemDevice::onReadable() {
    // What the link has not taken (it is closed) is the modem's.
    if (port_ && port_->bytesAvailable() > 0) port_->readAll();
}

void AtModemDevice::onRead(const QByteArray& bytes) {
    rx_ += bytes;
    for (;;) {
        int end = -1;
        for (int i = 0; i < rx_.size(); ++i)
            if (rx_[i] == '\r' || rx_[i] == '\n') {
                end = i;
                break;
            }
        if (end < 0) break;
        const QByteArray line = rx_.left(end).trimmed();
        rx_.remove(0, end + 1);
        if (!line.isEmpty()) onLine(line);
    }
    if (rx_.size() > LineKeep) rx_ = rx_.right(LineKeep);
}

void AtModemDevice::onLine(const QByteArray& line) {
    if (isEcho(line)) return;
    switch (step_) {
    case Step::Init:
        if (line == "OK") {
            timer_->stop();
            if (state_ == TapiState::Dialing)
                send("ATDT" + number_ + '\r', Step::Dial, DialTimeoutMs);
            else
                step_ = answering_ ? Step::WaitRings : Step::None;
        } else if (line == "ERROR") {
            timer_->stop();
            if (state_ == TapiState::Dialing) attemptFailed(tapi::LINEERR_OPERATIONFAILED);
            else step_ = Step::None;
        }
        return;
    case Step::Dial:
        if (line.startsWith("CONNECT")) connected(line);
        else if (line == "BUSY") attemptFailed(tapi::LINEDISCONNECTMODE_BUSY);
        else if (noAnswer(line)) attemptFailed(tapi::LINEDISCONNECTMODE_NOANSWER);
        else if (noDialTone(line)) attemptFailed(tapi::LINEDISCONNECTMODE_NODIALTONE);
        else if (line == "ERROR") attemptFailed(tapi::LINEERR_OPERATIONFAILED);
        return;
    case Step::WaitRings:
        if (line != "RING") return;
        ringTimer_->start(RingGapMs);
        if (++rings_ < std::max(1, AnswerOnRing)) {
            state_ = TapiState::Offering;
            return;
        }
        rings_ = 0;
        ringTimer_->stop();
        state_ = TapiState::Accepted;
        send("ATA\r", Step::Answer, DialTimeoutMs);
        return;
    case Step::Answer:
        if (line.startsWith("CONNECT")) {
            connected(line);
        } else if (noAnswer(line) || line == "ERROR") {
            timer_->stop();
            state_ = TapiState::Idle;
            step_ = Step::WaitRings;
        }
        return;
    case Step::None:
        if (state_ == TapiState::Connected && line == "NO CARRIER") finishCall(tapi::LINEDISCONNECTMODE_UNKNOWN);
        return;
    case Step::EscapeGuard:
        if (line == "NO CARRIER") finishCall(tapi::LINEDISCONNECTMODE_NORMAL);
        return;
    case Step::EscapeOk:
        if (line == "OK") send("ATH0\r", Step::Hangup, CommandTimeoutMs);
        else if (line == "NO CARRIER") finishCall(tapi::LINEDISCONNECTMODE_NORMAL);
        return;
    case Step::Hangup:
        if (line == "OK" || line == "NO CARRIER" || line == "ERROR") finishCall(tapi::LINEDISCONNECTMODE_NORMAL);
        return;
    }
}

void AtModemDevice::onTimeout() {
    switch (step_) {
    case Step::Init:
        if (state_ == TapiState::Dialing) {
            attemptFailed(tapi::LINEERR_OPERATIONFAILED);
        } else {
            step_ = Step::None;
            platform::postActivity(QStringLiteral("Modem %1 did not answer its initialisation").arg(selected_),
                                   platform::JournalOnly);
        }
        return;
    case Step::Dial:
        if (port_) port_->writeCommand("\r");
        attemptFailed(tapi::LINEDISCONNECTMODE_NOANSWER);
        return;
    case Step::Answer:
        if (port_) port_->writeCommand("\r");
        state_ = TapiState::Idle;
        step_ = Step::WaitRings;
        return;
    case Step::EscapeGuard:
        if (port_) port_->writeCommand("+++");
        step_ = Step::EscapeOk;
        timer_->start(GuardMs + GuardMarginMs + CommandTimeoutMs);
        return;
    case Step::EscapeOk:
        // The modem did not take the escape (it saw no silence around it):
        // once more, then DTR drops the call.
        if (++escapes_ < EscapeAttempts) {
            step_ = Step::EscapeGuard;
            timer_->start(GuardMs + GuardMarginMs);
            return;
        }
        if (port_) port_->setDtr(false);
        step_ = Step::Hangup;
        timer_->start(GuardMs / 2);
        return;
    case Step::Hangup:
        if (port_) port_->setDtr(true);
        finishCall(tapi::LINEDISCONNECTMODE_NORMAL);
        return;
    case Step::None:
    case Step::WaitRings:
        return;
    }
}

void AtModemDevice::raise(std::function<void(TTapiDevice*)> TTapiDevice::*event, std::function<void()> after) {
    QMetaObject::invokeMethod(
        this,
        [this, event, after = std::move(after)] {
            QPointer<AtModemDevice> self(this);
            if (const auto handler = this->*event) handler(this);
            if (self && after) after();
        },
        Qt::QueuedConnection);
}

} // namespace links
