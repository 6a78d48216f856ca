#pragma once
// The dial-up device of a modem slot as a Hayes AT-command modem on the
// slot's own serial port (verbose result codes).
//
//   dial:        <init string> -> OK, "ATDT<number>" -> CONNECT [rate]
//                BUSY, NO CARRIER, NO ANSWER, NO DIALTONE end the attempt;
//   auto-answer: <init string> -> OK, then "ATA" on ring AnswerOnRing;
//   hang-up:     a second of silence, "+++", a second of silence -> OK,
//                "ATH0" -> OK (without the OK the escape once more, then a
//                drop of DTR).
//
// How a call ends is told as TAPI tells it: BUSY is the busy mode, NO
// CARRIER or NO ANSWER to a dial the no-answer mode, NO DIALTONE its own; a
// carrier lost on a connected call (the modem's NO CARRIER, or DCD going
// low where the device reports it) is the unknown mode, a hang-up from here
// the normal mode. A dial that cannot start has the negative line error:
// a number with characters no dial string holds (they could carry commands
// of their own to the modem), a port that cannot be opened, a modem that
// answers ERROR or nothing.
//
// The modems of the machine are named in the machine settings store,
//
//     key   "Software\Kelvo POS\Corvix\Modems"
//     value "<modem name>" (integer) = its com port number,
//
// the names the communications setup gives the modem ports.
//
// The port stays the link's: the device opens it to talk to the modem and
// leaves it open for the link once the call is up; the link closes it when
// the slot closes. From a hang-up until the next call is up the link's own
// writes are held (SerialPort::setDataWritesHeld). While the link is closed the device reads the line; once
// it is open the device reads what the link reads (SerialPort::dataRead).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "links/fcom.h"

class QTimer;

namespace links {

class AtModemDevice : public QObject, public TTapiDevice {
    Q_OBJECT
public:
    static constexpr const char* ModemsKey = "Software\\Kelvo POS\\Corvix\\Modems";
    // Silence the modem needs on each side of its escape sequence.
    static constexpr int GuardMs = 1000;
    // What the silences are kept beyond it, so that a late byte on the line
    // does not cost the escape.
    static constexpr int GuardMarginMs = 200;
    // Longest wait for the answer to a command, and for a dial's result.
    static constexpr int CommandTimeoutMs = 5000;
    static constexpr int DialTimeoutMs = 120000;
    // Escapes tried before DTR is dropped.
    static constexpr int EscapeAttempts = 2;
    // Rings further apart than this are separate calls.
    static constexpr int RingGapMs = 8000;

    explicit AtModemDevice(const QString& initString, QObject* parent = nullptr);
    ~AtModemDevice() override;

    TapiState State() const override { return state_; }
    void Dial(const QString& number) override;
    void AutoAnswer() override;
    void CancelCall() override;
    void SetComPort(platform::SerialPort* port) override;
    void SetSelectedDevice(const QString& name) override { selected_ = name; }
    QString SelectedDevice() const override { return selected_; }
    int GetComNumber() const override;
    uint32_t GetBPSRate() const override { return bps_; }
    int32_t FailureCode() const override { return failure_; }
    bool CancelledFromHere() const override { return cancelledHere_; }

    bool Answering() const { return answering_; }
    // Answering, with the modem's set-up answered: a ring now is taken.
    bool WaitingForRings() const { return answering_ && step_ == Step::WaitRings; }

    // The digits and dial modifiers of a number, or nothing when it holds a
    // character no dial string has (blanks, '-', '(' and ')' are dropped).
    static std::optional<QByteArray> DialString(const QString& number);

private:
    enum class Step { None, Init, Dial, WaitRings, Answer, EscapeGuard, EscapeOk, Hangup };

    void startAttempt();
    void attemptFailed(int32_t code);
    void startAnswering();
    void connected(const QByteArray& resultLine);
    void finishCall(int32_t mode);
    void escape();
    bool openPort();
    void send(const QByteArray& command, Step next, int timeoutMs);
    void onReadable();
    void onRead(const QByteArray& bytes);
    void onLine(const QByteArray& line);
    void onTimeout();
    void watchCarrier();
    // Raises the event from the event loop, then runs `after` (unless the
    // handler freed the device).
    void raise(std::function<void(TTapiDevice*)> TTapiDevice::*event, std::function<void()> after = {});

    QPointer<platform::SerialPort> port_;
    QTimer* timer_ = nullptr;
    QTimer* ringTimer_ = nullptr;
    QTimer* retryTimer_ = nullptr;
    QTimer* carrierTimer_ = nullptr;
    QString initString_;
    QString selected_;
    QByteArray number_;
    QByteArray rx_;
    TapiState state_ = TapiState::Idle;
    Step step_ = Step::None;
    uint32_t bps_ = 0;
    int32_t failure_ = 0;
    bool cancelledHere_ = false;
    bool answering_ = false;
    bool carrierSeen_ = false;
    int attempts_ = 0;
    int rings_ = 0;
    int escapes_ = 0;
};

} // namespace links
