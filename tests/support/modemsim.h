#pragma once
// A Hayes AT-command modem on the master end of a pseudo-terminal, with a
// KelvoNet till line (TillSimulator) at the far end of its calls.
//
// Command mode: command lines start with "AT" and end with CR, are echoed
// while echo is on (E1, the default) and are answered with verbose result
// codes ("\r\nOK\r\n"). The commands known: &F &D &K &C %C \N E V Q L M X Z
// Sn=v, H, O, A and D (T or P, then a dial string of digits and * # , W P T
// ! @ +). Anything else answers ERROR and is listed in violations().
// A dial answers, after resultDelay, the outcome set for its number
// (NO CARRIER for a number without one); CONNECT puts the modem into data
// mode, where the host's bytes go to the till line and the till's answers
// come back. ring() sends RING while idle; A answers it (CONNECT), or NO
// CARRIER without a ring.
//
// Data mode ends with the escape: the guard time (S12, 1 s by default, of
// which half is enough as the simulator may read the line late) of silence, "+++", and the guard time of silence again; then OK
// and the call stays up in command mode (H hangs up, O goes back online).
// A "+++" without its silences is data, and listed in violations() (the
// dialler must keep the rule). dropCarrier() ends a call from the far side
// ("\r\nNO CARRIER\r\n"). Bytes the host sends in command mode that are no
// command are listed too.
//
// Driven by the event loop of the thread that created it.

#include <functional>
#include <map>
#include <memory>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include "tests/support/tillsim.h"

class QSocketNotifier;
class QTimer;

namespace testsupport {

class PtyPair;

class ModemSimulator : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Connect, Busy, NoCarrier, NoAnswer, NoDialtone };

    explicit ModemSimulator(const PtyPair& pty, QObject* parent = nullptr);
    ~ModemSimulator() override;

    // What a dial of that number (as dialled, without T or P) gets.
    void setOutcome(const QByteArray& number, Outcome outcome, int rate = 33600);
    void setResultDelay(int ms) { resultDelayMs_ = ms; }
    void ring();
    void dropCarrier();

    bool inCall() const { return call_; }
    bool online() const { return call_ && !commandMode_; }
    // The numbers dialled, in order.
    const QList<QByteArray>& dialled() const { return dialled_; }
    // Every command line received, without its CR.
    const QStringList& commands() const { return commands_; }
    int hangups() const { return hangups_; }
    int answered() const { return answered_; }
    const QStringList& violations() const { return violations_; }
    // The till line at the far end of every call.
    TillSimulator& remote() { return *remote_; }

private:
    void onReadable();
    void feed(const QByteArray& bytes);
    void commandLine(const QByteArray& line);
    bool execute(const QByteArray& commands);
    void result(const char* text);
    void write(const QByteArray& bytes);
    void connectCall(int rate);
    void endCall();
    void checkEscape();
    int guardMs() const { return registers_.at(12) * 20; }

    const PtyPair& pty_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* resultTimer_ = nullptr;
    QTimer* escapeTimer_ = nullptr;
    std::unique_ptr<TillSimulator> remote_;
    std::map<QByteArray, std::pair<Outcome, int>> outcomes_;
    std::map<int, int> registers_;
    QByteArray line_;
    bool echo_ = true;
    bool call_ = false;
    bool commandMode_ = true;
    bool ringing_ = false;
    bool dialling_ = false;
    int resultDelayMs_ = 300;
    // Escape detection: when the host last sent data, and the pluses since.
    QElapsedTimer lastData_;
    int pluses_ = 0;
    bool plusesAfterSilence_ = false;
    QList<QByteArray> dialled_;
    QStringList commands_;
    QStringList violations_;
    int hangups_ = 0;
    int answered_ = 0;
};

} // namespace testsupport
