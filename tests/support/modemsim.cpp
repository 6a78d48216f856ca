#include "tests/support/modemsim.h"

#include <QSocketNotifier>
#include <QTimer>

#include "tests/support/pty.h"

namespace testsupport {

namespace {
// Half the guard time still counts as its silence: on a loaded machine the
// simulator reads the line late, and a late read must not look like data.
// A dialler that keeps no silence at all is still caught.
constexpr int GuardToleranceMs = 500;

bool isDialChar(char c) { return (c >= '0' && c <= '9') || QByteArray("*#,WPT!@+").contains(c); }
} // namespace

ModemSimulator::ModemSimulator(const PtyPair& pty, QObject* parent) : QObject(parent), pty_(pty) {
    registers_[12] = 50;   // guard time in 1/50 s
    notifier_ = new QSocketNotifier(pty.masterFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ModemSimulator::onReadable);
    resultTimer_ = new QTimer(this);
    resultTimer_->setSingleShot(true);
    escapeTimer_ = new QTimer(this);
    escapeTimer_->setSingleShot(true);
    connect(escapeTimer_, &QTimer::timeout, this, &ModemSimulator::checkEscape);
    remote_ = std::make_unique<TillSimulator>([this](const QByteArray& b) {
        if (online()) write(b);
    });
    lastData_.start();
}

ModemSimulator::~ModemSimulator() { notifier_->setEnabled(false); }

void ModemSimulator::setOutcome(const QByteArray& number, Outcome outcome, int rate) {
    outcomes_[number] = {outcome, rate};
}

void ModemSimulator::ring() {
    if (call_ || dialling_) return;
    ringing_ = true;
    result("RING");
}

void ModemSimulator::dropCarrier() {
    if (!call_) return;
    endCall();
    result("NO CARRIER");
}

void ModemSimulator::write(const QByteArray& bytes) { pty_.write(bytes); }

void ModemSimulator::result(const char* text) { write(QByteArray("\r\n") + text + "\r\n"); }

void ModemSimulator::onReadable() {
    if (const QByteArray bytes = pty_.readAvailable(); !bytes.isEmpty()) feed(bytes);
}

void ModemSimulator::feed(const QByteArray& bytes) {
    if (online()) {
        // Data, unless it is the escape: "+++" after the guard time's silence.
        for (char c : bytes) {
            const bool silentBefore = lastData_.elapsed() >= guardMs() - GuardToleranceMs;
            if (c == '+' && (pluses_ > 0 || silentBefore)) {
                if (pluses_ == 0) plusesAfterSilence_ = silentBefore;
                ++pluses_;
                lastData_.restart();
                if (pluses_ == 3) escapeTimer_->start(guardMs());
                continue;
            }
            if (pluses_ > 0) {
                // The pluses were data after all (a frame may hold them).
                if (pluses_ >= 3 && plusesAfterSilence_)
                    violations_ << QStringLiteral("data within the guard time after \"+++\"");
                escapeTimer_->stop();
                remote_->feedFromHost(QByteArray(pluses_, '+'));
                pluses_ = 0;
            }
            lastData_.restart();
            remote_->feedFromHost(QByteArray(1, c));
        }
        return;
    }
    for (char c : bytes) {
        if (dialling_) {
            // Any character ends a dial in progress.
            resultTimer_->stop();
            dialling_ = false;
            result("NO CARRIER");
            continue;
        }
        if (echo_) write(QByteArray(1, c));
        if (c == '\r') {
            commandLine(line_);
            line_.clear();
        } else if (c != '\n') {
            line_.append(c);
        }
    }
}

void ModemSimulator::checkEscape() {
    if (pluses_ != 3 || !online()) return;
    pluses_ = 0;
    if (!plusesAfterSilence_) return;
    commandMode_ = true;
    result("OK");
}

void ModemSimulator::commandLine(const QByteArray& raw) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty()) return;
    commands_ << QString::fromLatin1(line);
    if (line.left(2).toUpper() != "AT") {
        violations_ << QStringLiteral("not a command: %1").arg(QString::fromLatin1(line));
        return;
    }
    if (!execute(line.mid(2))) {
        violations_ << QStringLiteral("refused: %1").arg(QString::fromLatin1(line));
        result("ERROR");
    }
}

bool ModemSimulator::execute(const QByteArray& commandsIn) {
    QByteArray c;
    for (char ch : commandsIn)
        if (ch != ' ') c.append(char(QChar(ch).toUpper().toLatin1()));
    int i = 0;
    auto digits = [&] {
        int v = 0;
        while (i < c.size() && c[i] >= '0' && c[i] <= '9') v = v * 10 + (c[i++] - '0');
        return v;
    };
    while (i < c.size()) {
        const char k = c[i++];
        switch (k) {
        case '&':
            if (i >= c.size() || !QByteArray("FDKCW").contains(c[i])) return false;
            ++i;
            digits();
            break;
        case '%':
        case '\\':
            if (i >= c.size() || !QChar(c[i]).isLetter()) return false;
            ++i;
            digits();
            break;
        case 'E': echo_ = digits() != 0; break;
        case 'V':
        case 'Q':
        case 'L':
        case 'M':
        case 'X':
        case 'Z': digits(); break;
        case 'S': {
            const int reg = digits();
            if (i >= c.size() || c[i] != '=') return false;
            ++i;
            registers_[reg] = digits();
            break;
        }
        case 'H':
            digits();
            if (call_) {
                ++hangups_;
                endCall();
            }
            ringing_ = false;
            break;
        case 'O':
            digits();
            if (!call_) return false;
            commandMode_ = false;
            lastData_.restart();
            result("CONNECT");
            return true;
        case 'A':
            if (i != c.size()) return false;
            if (call_) return false;
            if (!ringing_) {
                result("NO CARRIER");
                return true;
            }
            ringing_ = false;
            ++answered_;
            QTimer::singleShot(resultDelayMs_, this, [this] { connectCall(33600); });
            return true;
        case 'D': {
            if (call_) return false;
            QByteArray number = c.mid(i);
            if (number.startsWith('T') || number.startsWith('P')) number.remove(0, 1);
            for (char d : number)
                if (!isDialChar(d)) return false;
            if (number.isEmpty()) return false;
            dialled_ << number;
            dialling_ = true;
            const auto it = outcomes_.find(number);
            const auto outcome = it == outcomes_.end() ? std::pair{Outcome::NoCarrier, 0} : it->second;
            disconnect(resultTimer_, nullptr, this, nullptr);
            connect(resultTimer_, &QTimer::timeout, this, [this, outcome] {
                dialling_ = false;
                switch (outcome.first) {
                case Outcome::Connect: connectCall(outcome.second); return;
                case Outcome::Busy: result("BUSY"); return;
                case Outcome::NoCarrier: result("NO CARRIER"); return;
                case Outcome::NoAnswer: result("NO ANSWER"); return;
                case Outcome::NoDialtone: result("NO DIALTONE"); return;
                }
            });
            resultTimer_->start(resultDelayMs_);
            return true;
        }
        default: return false;
        }
    }
    result("OK");
    return true;
}

void ModemSimulator::connectCall(int rate) {
    call_ = true;
    commandMode_ = false;
    pluses_ = 0;
    lastData_.restart();
    result(QByteArray("CONNECT " + QByteArray::number(rate)).constData());
}

void ModemSimulator::endCall() {
    call_ = false;
    commandMode_ = true;
    pluses_ = 0;
    escapeTimer_->stop();
}

} // namespace testsupport
