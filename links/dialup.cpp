/*
 * Places scheduled calls over the modem ports, arms ports for auto-answer and handles the end of a
 * call. RunDialOutSchedule walks the dial-up records and calls DialUp, which picks a free modem
 * port, attaches a device to it and hooks up the events. TapiConnected and ModemHungUp then run as
 * those events and find their port again through the device. The dialled, errorCount and avoidPort
 * fields of the record carry the state between them: a hang-up marks the record for redial, and a
 * later pass of the schedule acts on it.
 */
#include "links/dialup.h"

#include <cmath>
#include <QCoreApplication>
#include <QTimer>

#include "links/atmodem.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/activity.h"
#include "services/mainstate.h"
#include "services/registry.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace links {

namespace {

constexpr uint8_t RemotePort = 2;
constexpr int PortRecords = tillstore::SystemSettingsStruct::PortSlotCount;
constexpr uint32_t ConnectHangupMs = 30000;

// Empty until SetTapiDeviceFactory is called. A port keeps the device it was first given, so a
// factory set later affects only ports that have none yet.
TapiDeviceFactory& factory() {
    static TapiDeviceFactory f;
    return f;
}

TTapiDevice* makeDevice(TBKelvoNet2& port) {
    if (factory()) return factory()(port);
    return new AtModemDevice(tillstore::SystemSettings().modem().initString());
}

// The result works on the caller's bytes, so its setters change the record in place.
tillstore::DialupStruct dialupRecord(uint8_t* bytes) {
    return tillstore::DialupStruct(platform::ByteView(bytes, tillstore::DialupStruct::Size));
}

// Gives null for a device that no slot holds, so the event handlers ignore events from it.
TBKelvoNet2* portOf(const TTapiDevice* device) {
    for (int i = 0; i < PortSlotTable::Count; ++i)
        if (TBKelvoNet2* port = PortSlots().at(i); port && device && port->TapiDevice == device) return port;
    return nullptr;
}

// A failed dial takes the same path as a hang-up, so both get the same redial rules.
void tapiTapiFail(TTapiDevice* device) { ModemHungUp(device); }

// The reset message goes through the main window's queue when there is
// one, so it runs after the event that posted it.
void postModemReset(int slot) {
    if (services::MainWindowView* view = services::MainState().view)
        if (view->postModemReset(slot)) return;
    // Captures the slot number and not the port: ResetAutoAnswer looks the port up again when it
    // runs and does nothing if the slot has no port or device by then.
    QMetaObject::invokeMethod(qApp, [slot] { ResetAutoAnswer(slot); }, Qt::QueuedConnection);
}

} // namespace

void SetTapiDeviceFactory(TapiDeviceFactory f) { factory() = std::move(f); }

// A value that is zero, negative or not finite counts as 1.0.
double HangupTimeScale() {
    const double v = services::ReadRegFloat(QLatin1String(HangupTimeScaleName), services::regsection::SystemSettings,
                                         services::HKEY_LOCAL_MACHINE);
    return std::isfinite(v) && v > 0 ? v : 1.0;
}

// Without a record and with dial false, this arms each suitable port that has AutoAnswer set and
// returns false at the end, which is then no failure. True is returned only with dial set, once a
// port has been taken. Exceptions are caught here, so one bad record does not stop the schedule's
// loop.
bool DialUp(uint8_t* recordBytes, bool dial) {
    try {
        std::optional<tillstore::DialupStruct> record;
        if (recordBytes) record = dialupRecord(recordBytes);
        // Index i stands for com port i + 1, so starting at avoidPort begins the search just after
        // the port to avoid and reaches that one last. With avoidPort 3 and more than 3 slots, com
        // 4 is tried first and com 3 at the end. The double remainder keeps a negative value in
        // range.
        const int start = record ? int(((record->avoidPort() % PortRecords) + PortRecords) % PortRecords) : 0;
        bool modemPortExists = false;
        tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
        for (int k = 0; k < PortRecords; ++k) {
            const int i = (start + k) % PortRecords;
            const tillstore::CommPortStruct portRecord = settings.portSlot(i + 1);
            if (portRecord.portType() != RemotePort) continue;
            modemPortExists = true;
            TBKelvoNet2* port = PortSlots().at(portRecord.portObjectIndex());
            // A port is passed over when its slot object is set to another com port, when it is
            // already open, or when its device is in the middle of a call.
            if (!port || port->PortKind != 0 || port->GetComPort() != i + 1 || port->GetOpen() ||
                (port->TapiDevice && port->TapiDevice->State() != TapiState::Idle))
                continue;
            port->CreateNet();
            platform::postJournalOnly(QStringLiteral("Found available remote port%1").arg(i + 1));
            if (!port->TapiDevice) {
                try {
                    platform::postJournalOnly(QStringLiteral("Defining new tapi object"));
                    TTapiDevice* made = makeDevice(*port);
                    if (!made) throw std::runtime_error("no dial-up device");
                    port->TapiDevice = made;
                    platform::postJournalOnly(QStringLiteral("tapi object created"));
                    made->SetComPort(port->GetApdComPort());
                    platform::postJournalOnly(QStringLiteral("Assigned async port to tapi device"));
                    // One attempt for each dial: repeats are left to the schedule, which can move
                    // on to another port.
                    made->MaxAttempts = 1;
                    made->RetryWait = 5;
                    made->AnswerOnRing = 1;
                    platform::postJournalOnly(QStringLiteral("tapi retry wait set"));
                } catch (...) {
                    platform::postOrdinary(QStringLiteral("Exception creating a tapi device"));
                    if (record) {
                        record->setErrorCount(1);
                        record->setAvoidPort(0);
                    }
                    // A device that cannot be created ends the whole search; the remaining ports
                    // are not tried. The error count of 1 makes the schedule try the record again.
                    return false;
                }
            }
            TTapiDevice* device = port->TapiDevice;
            // The name has to be selected before GetComNumber is asked, because the number belongs
            // to the selected modem.
            device->SetSelectedDevice(port->ModemName);
            if (port->ModemName.isEmpty() || device->GetComNumber() != i + 1) {
                platform::postJournalOnly(QStringLiteral("Tapi device does not match the com port"));
                continue;
            }
            port->ModemName = device->SelectedDevice();
            platform::postJournalOnly(
                QStringLiteral("Selected tapi device - %1 on port%2").arg(port->ModemName).arg(device->GetComNumber()));
            device->OnTapiConnect = TapiConnected;
            device->OnTapiPortOpen = [](TTapiDevice*) {};
            device->OnTapiFail = tapiTapiFail;
            platform::postJournalOnly(QStringLiteral("assigned tapi events"));
            // Read again on each pass, so a changed setting takes effect without a restart.
            port->HangupScale = HangupTimeScale();
            if (!record) {
                if (port->AutoAnswer) {
                    device->CancelCall();
                    device->AutoAnswer();
                }
            } else {
                if (dial) {
                    device->CancelCall();
                    port->Dial(record->phone());
                }
                // ModemHungUp uses this number to find the record again when the call ends.
                port->DialRecord = record->number();
                port->DialParam = record->offsetMins();
                // Seconds to milliseconds: a timeout of 90 gives 90000.
                port->HangupInterval = uint32_t(record->timeoutSec()) * 1000u;
            }
            device->OnTapiPortClose = ModemHungUp;
            if (dial) return true;
        }
        if (record) {
            // With every modem port taken, the record is marked for another try. With no modem
            // port configured at all its error count stays as it was, since a retry would find
            // none either.
            if (modemPortExists) {
                record->setErrorCount(1);
                platform::postOrdinary(QStringLiteral("Tapi devices busy"));
            } else {
                platform::postOrdinary(QStringLiteral("No tapi devices found"));
            }
        }
        return false;
    } catch (...) {
        platform::postJournalOnly(QStringLiteral("Exception during dialup routine"));
        return false;
    }
}

void TapiConnected(TTapiDevice* device) {
    platform::postOrdinary(QStringLiteral("Connected at %1").arg(device ? device->GetBPSRate() : 0));
    if (TBKelvoNet2* port = portOf(device)) {
        port->SetOpen(true);
        // The hang-up timer starts at 30 seconds here, whatever HangupInterval the record gave.
        port->StartHangupTimer(ConnectHangupMs);
    }
}

void ModemHungUp(TTapiDevice* device) {
    TBKelvoNet2* port = portOf(device);
    if (!port) return;
    if (port->HangupTimer) {
        port->HangupTimer->stop();
        delete port->HangupTimer;
        port->HangupTimer = nullptr;
    }
    // Non-zero when the port was set up for a dial-up record. Calls without one skip the redial
    // rules and only close the port.
    if (port->DialRecord != 0) {
        tillstore::RecordStores* stores = tillstore::RecordStores::instance();
        uint8_t* found = stores ? stores->store(tillstore::StoreKind::Dialup).FindRecord(port->DialRecord) : nullptr;
        const int32_t code = device->FailureCode();
        // A normal end, a forwarded call or no answer does not speak against the port. Other
        // non-zero codes do, such as busy, a lost carrier or a negative line error, and they send
        // the redial to another port.
        const bool lineFailed = code != 0 && code != tapi::LINEDISCONNECTMODE_NORMAL &&
                                code != tapi::LINEDISCONNECTMODE_FORWARDED && code != tapi::LINEDISCONNECTMODE_NOANSWER;
        if (!found) {
            platform::postOrdinary(QStringLiteral("Unexpected modem hangup, redial not set"));
        } else if (const tillstore::DialupStruct record = dialupRecord(found); lineFailed) {
            // Set even after an earlier redial, so line failures can lead to repeated tries. The
            // branches below allow only one: an error count of 1 or 2 there ends the redialling.
            record.setErrorCount(1);
            record.setAvoidPort(device->GetComNumber());
            platform::postOrdinary(QStringLiteral("Unexpected modem hangup, redial set for another port"));
        } else if (record.errorCount() != 0) {
            platform::postOrdinary(QStringLiteral("Unexpected modem hangup, redial not set"));
        } else {
            record.setErrorCount(1);
            record.setAvoidPort(0);
            platform::postOrdinary(QStringLiteral("Unexpected modem hangup, redial set"));
        }
    }
    port->SetOpen(false);
    // Only a hang-up made from here arms auto-answer again. The reset is posted, because it calls
    // CancelCall on the very device whose event may be running now.
    if (port->TapiDevice && port->TapiDevice->CancelledFromHere()) {
        if (port->AutoAnswer) postModemReset(port->Tag);
        platform::postOrdinary(QStringLiteral("Connection terminated"));
    }
}

// Does not look at AutoAnswer itself; ModemHungUp checks it before posting the reset.
void ResetAutoAnswer(int slot) {
    TBKelvoNet2* port = PortSlots().at(slot);
    if (!port || !port->TapiDevice) return;
    port->TapiDevice->CancelCall();
    port->TapiDevice->AutoAnswer();
}

void RunDialOutSchedule(const QDateTime& now, const DialUpDueCheck& isDue) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    if (!stores || !isDue) return;
    tillstore::ListStruct& store = stores->store(tillstore::StoreKind::Dialup);
    int32_t cursor = 0;
    store.First(cursor);
    while (uint8_t* bytes = store.Next(cursor)) {
        const tillstore::DialupStruct record = dialupRecord(bytes);
        const bool due = isDue(record.day(), record.time(), now);
        // An error count of 1 calls for a redial outside the due time as well, but dialled must be
        // 0 in either case, so a record is dialled at most once while it stays due.
        if (record.dialled() == 0 && (record.errorCount() == 1 || due)) {
            // Set before dialling, so a failed attempt is not repeated on each pass while the
            // record is due.
            record.setDialled(1);
            if (DialUp(bytes, true)) {
                if (record.errorCount() == 1) {
                    // 2 means the redial has been used: another plain hang-up then sets no further
                    // one. The next regular dial finds 2, not 1, and clears it to 0 along with the
                    // port to avoid.
                    record.setErrorCount(2);
                } else {
                    record.setErrorCount(0);
                    record.setAvoidPort(0);
                }
            }
        }
        // Once the due time is over the record is ready again. A redial made outside the due time
        // is cleared in the same pass, so if DialUp found all ports busy and left the count at 1,
        // the next pass tries again.
        if (record.dialled() == 1 && !due) record.setDialled(0);
    }
}

} // namespace links
