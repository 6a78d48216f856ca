#pragma once
// The modem side of the dial-up ports (port records of type 2): the dialler
// that finds a free modem port and either dials a dial-up record from it or
// leaves it waiting for calls, the handlers of the modem's events that open
// the port's link when a call connects and close it when the line drops,
// and the once-a-minute dial-out of the dial-up records at their times.
//
// Redial rule of a dial-up record (its error count): a line that drops
// while it serves the record, with a failure other than a normal end, a
// forwarded call or no answer, is redialled in the next minute from another
// modem port; any other unexpected drop is redialled once. A record is
// dialled in its scheduled minute once; while a redial is pending it is
// dialled every minute until a call starts. The records live in the
// dial-up store and are changed in memory only.
//
// Main thread only: the minute timer, the modem events and the reset
// message all run there.

#include <cstdint>
#include <functional>
#include <QDateTime>

namespace links {

class TBKelvoNet2;
class TTapiDevice;

// Makes the dial-up device of a modem port; it may throw or answer null
// when no device can be made. By default an AT-command modem on the port.
using TapiDeviceFactory = std::function<TTapiDevice*(TBKelvoNet2& port)>;
// Null puts the default back.
void SetTapiDeviceFactory(TapiDeviceFactory factory);

// The factor on every hang-up interval of the modem ports (the 90 s after a
// dial, the record's idle time once connected, the 5 s after a hang-up),
// read by the dialler each time it prepares a port: the machine setting
// "System Settings" HangupTimeScale, a double. Missing, not above 0 or
// not a number reads 1. Below 1 it lets a test run a call's whole course in
// seconds.
constexpr const char* HangupTimeScaleName = "HangupTimeScale";
double HangupTimeScale();

// record: a dial-up record of the dial-up store, or null. Without a record
// every free modem port is prepared and those set to answer wait for calls;
// with one a free port is prepared for it and, when dial is true, dials it.
// True only when a call was started.
bool DialUp(uint8_t* record, bool dial);
// The modem's events.
void TapiConnected(TTapiDevice* device);
void ModemHungUp(TTapiDevice* device);
// The reset message of a slot (0x8066): the call is cancelled and the
// modem waits for calls again.
void ResetAutoAnswer(int slot);

// The check whether a record is due: its day, its time of day and now.
using DialUpDueCheck = std::function<bool(int32_t day, int32_t time, const QDateTime& now)>;
void RunDialOutSchedule(const QDateTime& now, const DialUpDueCheck& isDue);

} // namespace links
