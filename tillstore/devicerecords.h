#pragma once
// Device, communication and till-output records: ECMs, the port slots and
// modem block of the settings block, dial-up entries, FTP sites, till fonts,
// graphics, data names, audit-journal definitions and message (exception
// type) rows.

#include "tillstore/recordview.h"
#include "tillstore/rowdataset.h"

namespace tillstore {

class ListStruct;

// IPv4 address stored as four bytes, first octet first.
QString ipText(platform::ByteView v, size_t off);

// The password a new ECM record gets: a setting of the system
// ("System Settings" / "DefaultECMPassword"), "acovt" unless changed.
QString DefaultECMPassword();
void SetDefaultECMPassword(const QString& password);
extern const char* const DefaultECMPasswordSettingKey;
extern const char* const DefaultECMPasswordSettingName;

class ECMStruct : public RecordView {
public:
    static constexpr size_t Size = 340;
    static constexpr int16_t Code = 59;
    using RecordView::RecordView;

    TS_U32(ecmId, setEcmId, 0)
    TS_TEXT(name, setName, 5, 17)
    TS_U16(allowed, setAllowed, 22)
    static constexpr size_t SubnetMask = 28, Gateway = 32, HostIP = 36, StaticIP = 48, SecondaryHostIP = 329;
    TS_I32(firmwareVersion, setFirmwareVersion, 40)
    TS_U16(broadcastForHost, setBroadcastForHost, 44)
    TS_U16(dhcp, setDhcp, 46)
    TS_TEXT(ramFile, setRamFile, 52, 256)
    TS_TEXT(password, setPassword, 312, 17)
    TS_I32(timeOffset, setTimeOffset, 336)

    void SetDefaults() const;
};

class CommPortStruct : public RecordView {
public:
    static constexpr size_t Size = 88;
    using RecordView::RecordView;

    TS_U8(autoAnswer, setAutoAnswer, 0)
    TS_U8(portType, setPortType, 1)  // 0 none, 1 local, 2 remote, 5 RF
    TS_I32(maxMessageLength, setMaxMessageLength, 4)
    TS_I32(timeoutFactor, setTimeoutFactor, 40)
    TS_TEXT(name, setName, 44, 20)
    TS_I32(messageRetries, setMessageRetries, 64)
    TS_I32(portObjectIndex, setPortObjectIndex, 68)
    TS_I32(tapiDevice, setTapiDevice, 72)
    TS_I32(statusPollRate, setStatusPollRate, 76)
    TS_I32(ackTimeout, setAckTimeout, 80)
    TS_I32(messagePollRate, setMessagePollRate, 84)

    void SetDefaults(int portNumber) const;
    void SetTimings(bool modem) const;
};

class ModemStruct : public RecordView {
public:
    static constexpr size_t Size = 128;
    using RecordView::RecordView;
    TS_TEXT(initString, setInitString, 24, 104)
    void SetDefaults() const;
};

class DialupStruct : public RecordView {
public:
    static constexpr size_t Size = 84;
    static constexpr int16_t Code = 12;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(day, setDay, 4)    // 0 Sunday .. 6 Saturday, 7 every day
    TS_I32(time, setTime, 8)  // seconds after midnight
    TS_TEXT(phone, setPhone, 12, 21)
    TS_U8(dialled, setDialled, 33)
    TS_I32(errorCount, setErrorCount, 44)   // 0 no error, 1 redial pending, 2 redialled once
    TS_TEXT(name, setName, 48, 24)
    TS_I32(timeoutSec, setTimeoutSec, 72)   // idle seconds before the line is dropped
    TS_I32(offsetMins, setOffsetMins, 76)
    TS_I32(avoidPort, setAvoidPort, 80)     // com port whose line failed last, 0 none

    void SetDefaults() const;
    void InitNew(const ListStruct& store) const;
};

class FTPStruct : public RecordView {
public:
    static constexpr size_t Size = 428;
    static constexpr int16_t Code = 57;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(startDay, setStartDay, 4)  // 0 .. 6, 7 every day, 9 no window
    TS_I32(startTime, setStartTime, 8)
    TS_I32(endDay, setEndDay, 12)
    TS_I32(endTime, setEndTime, 16)
    TS_TEXT(host, setHost, 20, 261)
    TS_TEXT(user, setUser, 281, 51)
    TS_TEXT(password, setPassword, 332, 51)
    TS_U8(connected, setConnected, 383)
    TS_I32(connectRequest, setConnectRequest, 392)
    TS_TEXT(name, setName, 396, 24)
    TS_I32(exchangeMinutes, setExchangeMinutes, 420)
    TS_U32(lastExchangeTick, setLastExchangeTick, 424)

    void SetDefaults() const;
    void InitNew(const ListStruct& store) const;
};

// Till output resources: number at 0, changed flag at 2, name at 4.
class OutputResourceStruct : public RecordView {
public:
    using RecordView::RecordView;
    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
};

class FontStruct : public OutputResourceStruct {
public:
    static constexpr size_t Size = 36;
    static constexpr int16_t Code = 38;
    static constexpr size_t DotRows = 25;
    using OutputResourceStruct::OutputResourceStruct;
    TS_TEXT(name, setName, 4, 17)
    TS_I32(characterCode, setCharacterCode, 21)
    uint8_t dotRow(int i) const { return v_.u8(DotRows + size_t(i)); }
    void setDotRow(int i, uint8_t b) const { v_.setU8(DotRows + size_t(i), b); }
    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class GraphicStruct : public OutputResourceStruct {
public:
    static constexpr size_t Size = 282;
    static constexpr int16_t Code = 55;
    using OutputResourceStruct::OutputResourceStruct;
    TS_TEXT(name, setName, 4, 17)
    TS_TEXT(text, setText, 21, 260)
    // 0: the picture goes as stored; else in the five key sizes.
    TS_U8(multiSize, setMultiSize, 281)
    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class DataNameStruct : public OutputResourceStruct {
public:
    static constexpr size_t Size = 24;
    static constexpr int16_t Code = 42;
    using OutputResourceStruct::OutputResourceStruct;
    TS_TEXT(name, setName, 4, 17)
    TS_U8(settingNumber, setSettingNumber, 21)
    TS_U16(value, setValue, 22)
    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class AJLStruct : public OutputResourceStruct {
public:
    static constexpr size_t Size = 274;
    static constexpr int16_t Code = 40;
    using OutputResourceStruct::OutputResourceStruct;
    TS_TEXT(name, setName, 4, 10)
    TS_TEXT(path, setPath, 14, 260)
    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

// A row of the local table ExceptionTypes.
class ExceptionTypeStruct : public RecordView {
public:
    static constexpr size_t Size = 1044;
    static constexpr int16_t Code = 29;
    using RecordView::RecordView;

    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(Type, setType, 4)
    TS_TEXT(Name, setName, 8, 255)
    TS_TEXT(Path, setPath, 263, 256)
    TS_TEXT(Msg, setMsg, 519, 257)
    TS_I32(PagerPort, setPagerPort, 776)
    TS_TEXT(Pager, setPager, 780, 256)
    TS_I32(PrinterTill, setPrinterTill, 1036)
    TS_I32(PrinterPort, setPrinterPort, 1040)

    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;

private:
    void clearFields() const;
};

} // namespace tillstore
