#include "tillstore/devicerecords.h"

#include "platform/settings.h"
#include "platform/translate.h"

namespace tillstore {

using platform::TranslateText;

const char* const DefaultECMPasswordSettingKey = "Software\\Kelvo POS\\Corvix\\System Settings";
const char* const DefaultECMPasswordSettingName = "DefaultECMPassword";

QString DefaultECMPassword() {
    const auto v = platform::SettingsStore::machine().readString(QString::fromLatin1(DefaultECMPasswordSettingKey),
                                                                 QString::fromLatin1(DefaultECMPasswordSettingName));
    return v ? *v : QStringLiteral("acovt");
}

void SetDefaultECMPassword(const QString& password) {
    platform::SettingsStore::machine().writeString(QString::fromLatin1(DefaultECMPasswordSettingKey),
                                                   QString::fromLatin1(DefaultECMPasswordSettingName), password);
}

QString ipText(platform::ByteView v, size_t off) {
    return QStringLiteral("%1.%2.%3.%4").arg(v.u8(off)).arg(v.u8(off + 1)).arg(v.u8(off + 2)).arg(v.u8(off + 3));
}

void ECMStruct::SetDefaults() const {
    setEcmId(1);
    v_.setU8(4, 0);
    setName(QStringLiteral("ECM"));
    setAllowed(1);
    for (size_t off : {size_t(24), SubnetMask, Gateway, HostIP, StaticIP, SecondaryHostIP}) v_.fill(off, 4, 0);
    setFirmwareVersion(0);
    setBroadcastForHost(1);
    setDhcp(1);
    setRamFile(QString());
    v_.setI32(308, 0);
    setPassword(DefaultECMPassword());
    setTimeOffset(0);
}

void CommPortStruct::SetTimings(bool modem) const {
    setStatusPollRate(modem ? 5000 : 1000);
    setAckTimeout(modem ? 200 : 150);
    setMessagePollRate(modem ? 300 : 100);
    setTimeoutFactor(modem ? 10 : 1);
    setMaxMessageLength(modem ? 100 : 256);
    setMessageRetries(modem ? 3 : 2);
}

void CommPortStruct::SetDefaults(int portNumber) const {
    setAutoAnswer(0);
    setPortType(0);
    v_.setU8(8, 7);
    v_.setU8(9, 0);
    setName(TranslateText(QStringLiteral("Port")) + QLatin1Char(' ') + QString::number(portNumber));
    SetTimings(false);
    setTapiDevice(0);
}

void ModemStruct::SetDefaults() const {
    v_.setI32(4, 100);
    v_.setI32(8, 500);
    v_.setU16(12, 5);
    v_.setU16(14, 3);
    v_.setU16(16, 256);
    v_.setU16(18, 30);
    v_.setU16(20, 2);
    v_.setU16(22, 30);
    setInitString(QStringLiteral("AT &F &D0 &K0 S95=0 %C0 \\N0"));
}

void DialupStruct::SetDefaults() const {
    setChanged(1);
    setDay(0);
    setTime(0);
    v_.setU8(12, 0);
    setDialled(0);
    v_.setI32(36, 0);
    v_.setI32(40, 0);
    setErrorCount(0);
    setName(QString());
    setTimeoutSec(60);
    setOffsetMins(0);
    setAvoidPort(0);
}

void FTPStruct::SetDefaults() const {
    setChanged(1);
    setStartDay(0);
    setStartTime(0);
    setEndDay(0);
    setEndTime(0);
    setHost(QString());
    setUser(QString());
    setPassword(QString());
    setConnected(0);
    v_.fill(384, 8, 0);
    setConnectRequest(0);
    setName(QString());
    setExchangeMinutes(1);
    setLastExchangeTick(0);
}

void FontStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    setName(QString());
    setCharacterCode(32);
    v_.fill(DotRows, 11, 0);
}

void GraphicStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    setName(QString());
    setText(QString());
    v_.setU8(281, 0);
}

void DataNameStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    setName(QString());
    v_.setU8(21, 0);
    v_.setU16(22, 0);
}

void AJLStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    setName(QString());
    v_.setU8(14, 0);
}

void ExceptionTypeStruct::clearFields() const {
    setID(0);
    setType(0);
    setName(QString());
    setPath(QString());
    setMsg(QString());
    setPagerPort(0);
    setPager(QString());
    setPrinterTill(0);
    setPrinterPort(0);
}

void ExceptionTypeStruct::Clear() const {
    clearFields();
    setChanged(1);
}

void ExceptionTypeStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(rowInteger(ds.value(QStringLiteral("ID")))));
        setType(int32_t(rowInteger(ds.value(QStringLiteral("Type")))));
        setName(ds.value(QStringLiteral("Name")).toString());
        setPath(ds.value(QStringLiteral("Path")).toString());
        setMsg(ds.value(QStringLiteral("Msg")).toString());
        setPagerPort(int32_t(rowInteger(ds.value(QStringLiteral("PagerPort")))));
        setPager(ds.value(QStringLiteral("Pager")).toString());
        setPrinterTill(int32_t(rowInteger(ds.value(QStringLiteral("PrinterTill")))));
        setPrinterPort(int32_t(rowInteger(ds.value(QStringLiteral("PrinterPort")))));
    } catch (const std::exception&) {
        // A row that cannot be read comes back empty with ID 0, so no list
        // shows it.
        clearFields();
    }
}

void ExceptionTypeStruct::SaveToTable(RowDataset& ds) const {
    try {
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("Type"), Type());
        ds.setValue(QStringLiteral("Name"), Name());
        ds.setValue(QStringLiteral("Path"), Path());
        ds.setValue(QStringLiteral("Msg"), Msg());
        ds.setValue(QStringLiteral("PagerPort"), PagerPort());
        ds.setValue(QStringLiteral("Pager"), Pager());
        ds.setValue(QStringLiteral("PrinterTill"), PrinterTill());
        ds.setValue(QStringLiteral("PrinterPort"), PrinterPort());
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

} // namespace tillstore
