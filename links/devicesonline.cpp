/*
 * Turns the status records of a line into lists of devices that are online, came up or went down.
 * RawInput does this in one pass: it takes a credit from each known device, gives credit to the
 * listed ones, then sorts them all into the views by what is left. AddInfo fills in the details of
 * a device already known and raises its credit. Device pointers taken from the down view last only
 * until the next RawInput or Clear, which frees the devices.
 */
#include "links/devicesonline.h"

#include <atomic>
#include "platform/bytes.h"
#include "platform/clock.h"

namespace links {

namespace {
std::atomic<int> liveLists{0};
constexpr int InfoFrameMinimum = 12;
constexpr qint64 InfoAskIntervalMs = 10000;
} // namespace

void TDevice::MyDec() {
    if (Credit > 0) --Credit;
}

// Credit 0 becomes 2 and 1 becomes 3, while 2 or more stays. A device listed once in each record
// therefore swings between 2 and 3, which is why it takes two or three missed records to go down.
void TDevice::MyInc() {
    if (Credit < 2) Credit += 2;
    if (Credit >= 2) {
        if (!Present) CameUpAt = platform::clock().now();
        // Taken before Present is set, so it is false only on the call that makes the device
        // present.
        WasPresent = Present;
        Present = true;
    }
}

QString TDevice::GetStatus() const {
    // The test on StatTotal also keeps the percentage below from dividing by zero. Version 215
    // with 190 good of 200 shows as v2.15 and 95%.
    if (Version == 0 || StatTotal == 0) return GetDeviceString() + QStringLiteral(": No Status");
    return GetDeviceString() + QStringLiteral(": v") + QStringLiteral("%1").arg(Version / 100.0, 3, 'f', 2) +
           QStringLiteral(" ") + QStringLiteral("%1").arg(double(StatGood) / StatTotal * 100.0, 3, 'f', 0) +
           QStringLiteral("% Card Reader: ") + (CardReader ? QStringLiteral("Present ") : QStringLiteral("Absent ")) +
           QStringLiteral("DevType: ") + QString::number(DevType);
}

bool TDevice::GetGetInfo() {
    const QDateTime now = platform::clock().now();
    if (Version != 0) return false;
    // An interval of exactly 10 seconds still counts as too early.
    if (InfoAskedAt.isValid() && InfoAskedAt.msecsTo(now) <= InfoAskIntervalMs) return false;
    InfoAskedAt = now;
    return true;
}

TMyDeviceList::TMyDeviceList() { ++liveLists; }

TMyDeviceList::~TMyDeviceList() {
    qDeleteAll(FKnown);
    qDeleteAll(FGone);
    --liveLists;
}

int TMyDeviceList::GetTotal() { return liveLists.load(); }

TDevice* TMyDeviceList::Find(uint16_t id) const {
    for (TDevice* d : FKnown)
        if (d->DeviceID == id) return d;
    return nullptr;
}

bool TMyDeviceList::RawInput(const QByteArray& record) {
    FOnline.clear();
    FUp.clear();
    FDown.clear();
    qDeleteAll(FGone);
    FGone.clear();

    for (TDevice* d : FKnown) d->MyDec();

    const int held = int(qMin<qsizetype>(record.size(), 257));
    const int n = held > 0 ? uint8_t(record[0]) : 0;
    QList<TDevice*> listed;
    // Both bytes of an ID must be there: a 6-byte record that announces 3 devices yields 2. An
    // empty record lists none, so every known device just loses a credit.
    for (int k = 0; k < n && 1 + 2 * k + 1 < held; ++k) {
        const uint16_t id = uint16_t(uint8_t(record[1 + 2 * k]) | (uint8_t(record[2 + 2 * k]) << 8));
        if (TDevice* d = Find(id)) {
            d->MyInc();
            listed.append(d);
        } else {
            // Starts at credit 1 without MyInc, so one sighting does not make it present. If the
            // next record omits it, it goes without ever being reported as up or down.
            FKnown.append(new TDevice(id));
            listed.append(FKnown.last());
        }
    }

    for (TDevice* d : FKnown) {
        if (d->Credit < 1) {
            if (d->Present) FDown.append(d);
            FGone.append(d);
        } else if (d->Present) {
            FOnline.append(d);
            // Up only in the record that made it present: WasPresent keeps
            // its value while the device is not listed, and a present device
            // missing from one record must not come up a second time.
            if (!d->WasPresent && listed.contains(d)) FUp.append(d);
        }
    }
    // Done after the loop above, which walks FKnown itself.
    for (TDevice* d : FGone) FKnown.removeOne(d);
    return !FUp.isEmpty() || !FDown.isEmpty();
}

// The frame's type byte is not checked, so the caller must pass information replies only. Present
// is left alone: a device becomes present only through RawInput.
void TMyDeviceList::AddInfo(const QByteArray& frame) {
    if (frame.size() < InfoFrameMinimum) return;
    QByteArray copy = frame;
    platform::ByteView v(copy);
    TDevice* d = Find(v.u16(1));
    if (!d) return;
    d->Version = v.u16(4);
    d->StatTotal = v.u16(6);
    d->StatGood = v.u16(8);
    d->CardReader = v.u8(10);
    d->DevType = v.u8(11);
    d->Credit = 4;
}

bool TMyDeviceList::IsOn(uint16_t id) const {
    const TDevice* d = Find(id);
    return d && d->Present;
}

// Forgets the device at once without listing it as down. If a later record lists the ID again, it
// starts over as a new device with credit 1.
bool TMyDeviceList::TakeDown(uint16_t id) {
    if (TDevice* d = Find(id)) {
        FKnown.removeOne(d);
        // The views may still refer to it until the next record.
        FOnline.removeAll(d);
        FUp.removeAll(d);
        if (FDown.contains(d)) FGone.append(d);
        else delete d;
    }
    return true;
}

void TMyDeviceList::Clear() {
    FOnline.clear();
    FUp.clear();
    FDown.clear();
    qDeleteAll(FKnown);
    FKnown.clear();
    qDeleteAll(FGone);
    FGone.clear();
}

} // namespace links
