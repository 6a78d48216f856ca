#pragma once
// The devices (tills and modules) that the far end of one KelvoNet line
// reports as present, with a presence credit that makes presence sluggish
// both ways: a device listed in a DLE status record is present from the
// second record that lists it, and a present device that stops being listed
// goes down two or three records later (four after an information reply).
//
// Main thread only (the queue layer of the line owns one list).

#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace links {

class TDevice {
public:
    explicit TDevice(uint16_t deviceID) : DeviceID(deviceID) {}

    uint16_t DeviceID = 0;
    int32_t Credit = 1;
    bool Present = false;
    bool WasPresent = false;
    uint16_t Version = 0;   // firmware version x 100
    uint16_t StatTotal = 0;
    uint16_t StatGood = 0;
    uint8_t CardReader = 0;
    uint8_t DevType = 0;
    QDateTime CameUpAt;
    QDateTime InfoAskedAt;

    void MyDec();
    void MyInc();
    QString GetDeviceString() const { return QString::number(DeviceID); }
    double GetVersion() const { return Version / 100.0; }
    QString GetStatus() const;
    // True (and the moment kept) when the version is still unknown and the
    // device was last asked more than 10 seconds ago.
    bool GetGetInfo();
};

// A view over one of the list's device lists; it owns neither.
class TDeviceList {
public:
    explicit TDeviceList(QList<TDevice*>* list) : list_(list) {}
    int GetCount() const { return int(list_->size()); }
    TDevice* GetDevice(int index) const {
        return index >= 0 && index < list_->size() ? list_->at(index) : nullptr;
    }
    void Add(TDevice* device) { list_->append(device); }

private:
    QList<TDevice*>* list_;
};

class TMyDeviceList {
public:
    TMyDeviceList();
    ~TMyDeviceList();
    TMyDeviceList(const TMyDeviceList&) = delete;
    TMyDeviceList& operator=(const TMyDeviceList&) = delete;

    // Live lists in this process.
    static int GetTotal();

    // One DLE status record (N, then N little-endian device IDs; at most 257
    // bytes are read). True when a device came up or went down.
    bool RawInput(const QByteArray& record);
    // An information reply as a raw received frame (length, ID, type,
    // version, stat total, stat good, card reader, device type).
    void AddInfo(const QByteArray& frame);

    std::unique_ptr<TDeviceList> GetOnline() { return std::make_unique<TDeviceList>(&FOnline); }
    std::unique_ptr<TDeviceList> GetUp() { return std::make_unique<TDeviceList>(&FUp); }
    std::unique_ptr<TDeviceList> GetDown() { return std::make_unique<TDeviceList>(&FDown); }

    bool IsOn(uint16_t deviceID) const;
    bool TakeDown(uint16_t deviceID);
    void Clear();
    int GetCount() const { return int(FKnown.size()); }
    TDevice* Find(uint16_t deviceID) const;

private:
    QList<TDevice*> FKnown;   // owns the devices
    QList<TDevice*> FOnline;
    QList<TDevice*> FUp;
    QList<TDevice*> FDown;
    // Devices gone at the last record: still referred to by FDown until the
    // next record empties the views.
    QList<TDevice*> FGone;
};

} // namespace links
