#include "platform/serialport.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include "platform/settings.h"

namespace platform {

namespace {

std::mutex mapMu;
SerialPort::ComDeviceMap customMap;

QString storeDevice(int comNumber) {
    const auto v = SettingsStore::machine().readString(QString::fromLatin1(SerialPort::ComDevicesKey),
                                                       QStringLiteral("COM%1").arg(comNumber));
    if (v && !v->trimmed().isEmpty()) return v->trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

// How often the modem lines of a device that reports them are read while a
// trigger is armed; a CTS change shorter than this can be missed, which the
// detection that uses it (many changes in a row) tolerates.
constexpr int LinePollMs = 20;
// How often a pending output queue is looked at while someone waits for it
// to drain, and how often CTS is read while output waits for it.
constexpr int DrainPollMs = 2;
constexpr int CtsPollMs = 2;

} // namespace

QString SerialPort::deviceForComNumber(int comNumber) {
    if (comNumber < 1 || comNumber > MaxComNumber) return {};
    ComDeviceMap map;
    {
        std::lock_guard lk(mapMu);
        map = customMap;
    }
    return map ? map(comNumber) : storeDevice(comNumber);
}

void SerialPort::setComDeviceMap(ComDeviceMap map) {
    std::lock_guard lk(mapMu);
    customMap = std::move(map);
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    port_ = new QSerialPort(this);
    drainTimer_ = new QTimer(this);
    drainTimer_->setInterval(DrainPollMs);
    lineTimer_ = new QTimer(this);
    lineTimer_->setInterval(LinePollMs);
    ctsTimer_ = new QTimer(this);
    ctsTimer_->setInterval(CtsPollMs);
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const int n = bytesAvailable();
        if (n > 0) emit dataAvailable(n);
    });
    connect(drainTimer_, &QTimer::timeout, this, &SerialPort::checkDrained);
    connect(ctsTimer_, &QTimer::timeout, this, &SerialPort::processCommunications);
    connect(lineTimer_, &QTimer::timeout, this, &SerialPort::pollModemLines);
}

SerialPort::~SerialPort() { close(); }

void SerialPort::setComNumber(int comNumber) { comNumber_ = comNumber; }

bool SerialPort::open() {
    if (port_->isOpen()) return true;
    const QString device = deviceForComNumber(comNumber_);
    if (device.isEmpty()) {
        errorText_ = QStringLiteral("COM%1 is not a port number").arg(comNumber_);
        return false;
    }
    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadWrite)) {
        errorText_ = port_->errorString();
        return false;
    }
    errorText_.clear();
    lastLines_ = -1;
    applySettings();
    // Only what arrived before the open is stale. The line's output queue may
    // still hold what the device's previous user wrote and the device has not
    // yet taken (a receipt's first copy, when the second opens the port at
    // once): flushing it would cut that text short.
    port_->clear(QSerialPort::Input);
    out_.clear();
    writable_ = new QSocketNotifier(port_->handle(), QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &SerialPort::processCommunications);
    return true;
}

void SerialPort::close() {
    drainTimer_->stop();
    lineTimer_->stop();
    ctsTimer_->stop();
    drainWanted_ = false;
    triggerMask_ = 0;
    out_.clear();
    delete writable_;
    writable_ = nullptr;
    if (port_->isOpen()) port_->close();
}

bool SerialPort::isOpen() const { return port_->isOpen(); }

void SerialPort::setBaudRate(int baud) {
    baud_ = baud;
    if (port_->isOpen()) port_->setBaudRate(baud);
}

void SerialPort::setHwFlowOptions(unsigned options) {
    flow_ = options;
    if (port_->isOpen()) applySettings();
}

void SerialPort::setRts(bool on) {
    rts_ = on;
    if (!port_->isOpen() || (flow_ & hwfUseRTS)) return;
    // Lines without modem signals (pseudo-terminals) refuse this; they have
    // no RTS to drive, so the refusal changes nothing.
    int bit = TIOCM_RTS;
    ::ioctl(int(port_->handle()), on ? TIOCMBIS : TIOCMBIC, &bit);
}

void SerialPort::applySettings() {
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    // The driver's handshake only where RTS takes part in it; CTS-only flow
    // is held back in processCommunications.
    port_->setFlowControl((flow_ & hwfUseRTS) ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    setRts(rts_);
    processCommunications();
}

bool SerialPort::write(const QByteArray& bytes) {
    if (!port_->isOpen()) return false;
    if (writesHeld_) return true;
    out_ += bytes;
    processCommunications();
    return true;
}

void SerialPort::setDataWritesHeld(bool held) {
    writesHeld_ = held;
    if (held) out_.clear();
}

bool SerialPort::writeCommand(const QByteArray& bytes) {
    if (!port_->isOpen()) return false;
    out_ += bytes;
    processCommunications();
    return true;
}

void SerialPort::setDtr(bool on) {
    if (!port_->isOpen()) return;
    int bit = TIOCM_DTR;
    ::ioctl(int(port_->handle()), on ? TIOCMBIS : TIOCMBIC, &bit);
}

std::optional<bool> SerialPort::carrierDetect() const {
    int lines = 0;
    if (!port_->isOpen() || ::ioctl(int(port_->handle()), TIOCMGET, &lines) != 0) return std::nullopt;
    return (lines & TIOCM_CAR) != 0;
}

bool SerialPort::cts() const {
    if (injectedCts_ >= 0) return injectedCts_ == 1;
    int lines = 0;
    if (!port_->isOpen() || ::ioctl(int(port_->handle()), TIOCMGET, &lines) != 0) return true;
    return (lines & TIOCM_CTS) != 0;
}

void SerialPort::injectCts(bool high) {
    const int level = high ? 1 : 0;
    if (injectedCts_ == level) return;
    const bool changed = injectedCts_ >= 0 || !high;   // no level yet reads high
    injectedCts_ = level;
    if (changed) injectModemStatusChange(mlCTSChange);
    processCommunications();
}

bool SerialPort::outputHeldByCts() const {
    return (flow_ & hwfRequireCTS) && !(flow_ & hwfUseRTS) && !cts();
}

void SerialPort::processCommunications() {
    if (!port_->isOpen() || out_.isEmpty()) {
        ctsTimer_->stop();
        if (writable_) writable_->setEnabled(false);
        return;
    }
    if (outputHeldByCts()) {
        if (writable_) writable_->setEnabled(false);
        if (!ctsTimer_->isActive()) ctsTimer_->start();
        return;
    }
    ctsTimer_->stop();
    const ssize_t n = ::write(int(port_->handle()), out_.constData(), size_t(out_.size()));
    if (n > 0) out_.remove(0, n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) errorText_ = QString::fromLocal8Bit(::strerror(errno));
    watchOutput();
}

void SerialPort::watchOutput() {
    // The rest goes out as the device frees room (a suspended line keeps it
    // until it resumes or the owner flushes it).
    if (writable_) writable_->setEnabled(!out_.isEmpty());
}

bool SerialPort::drainOutput(int rounds) {
    for (int i = 0; i < rounds && outputPending(); ++i) processCommunications();
    return !outputPending();
}

int SerialPort::bytesAvailable() const { return port_->isOpen() ? int(port_->bytesAvailable()) : 0; }

QByteArray SerialPort::readAll() {
    if (!port_->isOpen()) return {};
    const QByteArray bytes = port_->readAll();
    if (!bytes.isEmpty()) emit dataRead(bytes);
    return bytes;
}

void SerialPort::flushInput() {
    if (!port_->isOpen()) return;
    // The modem's answers must reach the dialler even when the link drops
    // its input: they are handed out (dataRead) rather than thrown away.
    if (writesHeld_) {
        readAll();
        return;
    }
    port_->clear(QSerialPort::Input);
}

void SerialPort::flushOutput() {
    // While held, what is queued is the dialler's commands to the modem.
    if (writesHeld_) return;
    out_.clear();
    if (port_->isOpen()) port_->clear(QSerialPort::Output);
    processCommunications();
    if (drainWanted_) checkDrained();
}

int SerialPort::driverOutputQueue() const {
    if (!port_->isOpen()) return 0;
    int n = 0;
    if (::ioctl(int(port_->handle()), TIOCOUTQ, &n) != 0) return 0;
    return n;
}

bool SerialPort::outputPending() const {
    if (!port_->isOpen()) return false;
    return !out_.isEmpty() || driverOutputQueue() > 0;
}

void SerialPort::notifyWhenDrained() {
    drainWanted_ = true;
    // Reported from the event loop even when already drained, so a caller
    // never sees the event inside its own call.
    drainTimer_->start();
}

void SerialPort::checkDrained() {
    if (!drainWanted_) {
        drainTimer_->stop();
        return;
    }
    processCommunications();
    if (outputPending()) {
        if (!drainTimer_->isActive()) drainTimer_->start();
        return;
    }
    drainWanted_ = false;
    drainTimer_->stop();
    emit outputDrained();
}

void SerialPort::armModemStatusTrigger(uint8_t mask) {
    triggerMask_ = mask;
    if (!port_->isOpen() || mask == 0) return;
    int lines = 0;
    if (::ioctl(int(port_->handle()), TIOCMGET, &lines) == 0) {
        if (lastLines_ < 0) lastLines_ = lines;
        lineTimer_->start();
    }
}

void SerialPort::disarmModemStatusTrigger() {
    triggerMask_ = 0;
    lineTimer_->stop();
}

void SerialPort::pollModemLines() {
    if (!port_->isOpen() || triggerMask_ == 0) {
        lineTimer_->stop();
        return;
    }
    int lines = 0;
    if (::ioctl(int(port_->handle()), TIOCMGET, &lines) != 0) {
        lineTimer_->stop();
        return;
    }
    uint8_t changed = 0;
    if (lastLines_ >= 0 && ((lines ^ lastLines_) & TIOCM_CTS)) changed |= mlCTSChange;
    lastLines_ = lines;
    if (changed) injectModemStatusChange(changed);
}

void SerialPort::injectModemStatusChange(uint8_t changedLines) {
    const uint8_t hit = changedLines & triggerMask_;
    if (!hit) return;
    // A trigger fires once; its owner re-arms it when it wants the next.
    triggerMask_ = 0;
    lineTimer_->stop();
    emit modemStatusChanged(hit);
}

} // namespace platform
