#include "comms/setup/commsrules.h"

#include <algorithm>
#include <QRegularExpression>

#include "framework/db/registrydirector.h"
#include "platform/cp1252.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "links/atmodem.h"
#include "links/ethernetrecord.h"
#include "services/registry.h"
#include "tillstore/systemsettings.h"

namespace comms::setup {

std::optional<int> SlotOfComName(const QString& name) {
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > PortSlotCount) return std::nullopt;
    return n - 1;
}

std::optional<int> SlotOfValueName(const QString& valueName) {
    bool ok = false;
    const int n = valueName.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > PortSlotCount) return std::nullopt;
    return n - 1;
}

QStringList MachineSerialPorts() {
    return platform::SettingsStore::machine().valueNames(QLatin1String(platform::SerialPort::ComDevicesKey));
}

QStringList InstalledModems() {
    return platform::SettingsStore::machine().valueNames(QLatin1String(links::AtModemDevice::ModemsKey));
}

std::vector<uint32_t> PortRowKeys(const QStringList& serialPorts, const tillstore::SystemSettingsStruct& settings) {
    std::vector<uint32_t> keys;
    for (const QString& name : serialPorts)
        if (const std::optional<int> slot = SlotOfComName(name)) keys.push_back(uint32_t(*slot + 1));
    auto& block = const_cast<tillstore::SystemSettingsStruct&>(settings);
    for (int i = 0; i < PortSlotCount; ++i)
        if (block.portSlot(i + 1).portType() != 0) keys.push_back(uint32_t(i + 1));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

QString CommSettingsKey() { return services::RegSectionKey(services::regsection::CommSettings); }

void ReadModemAssignments(tillstore::SystemSettingsStruct& settings, const QStringList& modems) {
    for (int i = 0; i < PortSlotCount; ++i) settings.portSlot(i + 1).setTapiDevice(0);
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = CommSettingsKey();
    if (!user.keyExists(key)) return;
    for (const QString& name : user.valueNames(key)) {
        const std::optional<int> slot = SlotOfValueName(name);
        if (!slot) continue;
        const QString modem = user.readString(key, name).value_or(QString());
        settings.portSlot(*slot + 1).setTapiDevice(int32_t(modems.indexOf(modem) + 1));
    }
}

void WriteModemAssignments(const tillstore::SystemSettingsStruct& settings, const QStringList& modems) {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = CommSettingsKey();
    auto& block = const_cast<tillstore::SystemSettingsStruct&>(settings);
    for (int i = 0; i < PortSlotCount; ++i) {
        const int32_t device = block.portSlot(i + 1).tapiDevice();
        const QString name = QString::number(i + 1);
        if (device <= 0 || device > modems.size()) user.removeValue(key, name);
        else user.writeString(key, name, modems[device - 1]);
    }
}

std::array<uint8_t, 4> ParseDottedAddress(const QString& text) {
    std::array<uint8_t, 4> out{};
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].trimmed().toUInt(&ok);
        if (!ok || n > 0xFFFF) break;
        out[size_t(i)] = uint8_t(n & 0xFF);
    }
    return out;
}

QString DottedAddress(const uint8_t* b) {
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

QByteArray BuildEcmConfigFrame(const EcmSettingsText& ecm) {
    using namespace ecmframe;
    QByteArray frame(Size, '\0');
    frame[0] = char(Kind);
    const QByteArray name = platform::toCp1252(ecm.name).left(NameSize);
    std::copy(name.begin(), name.end(), frame.begin() + Name);
    auto put = [&frame](int at, const std::array<uint8_t, 4>& a) {
        for (int i = 0; i < 4; ++i) frame[at + i] = char(a[size_t(i)]);
    };
    if (!ecm.dhcp) put(Address, ParseDottedAddress(ecm.staticIP));
    put(Subnet, ParseDottedAddress(ecm.subnet));
    put(Gateway, ParseDottedAddress(ecm.gateway));
    put(Host, ParseDottedAddress(ecm.hostIP));
    put(Host2, ParseDottedAddress(ecm.secondaryHostIP));
    frame[Broadcast] = ecm.broadcast ? 1 : 0;
    QByteArray secret = platform::toCp1252(ecm.password.toLower()).left(PasswordSize);
    secret.append(QByteArray(PasswordSize - secret.size(), '\0'));
    links::ecm::ScramblePassword(reinterpret_cast<uint8_t*>(secret.data()), PasswordSize);
    std::copy(secret.begin(), secret.end(), frame.begin() + Password);
    return frame;
}

QString FtpPasswordToStore(const QString& password) {
    if (password.isEmpty()) return {};
    return QLatin1Char('~') +
           QString::fromLatin1(framework::db::EncryptBytes(platform::toCp1252(password)).toHex());
}

QString FtpPasswordFromStore(const QString& stored) {
    if (!stored.startsWith(QLatin1Char('~'))) return stored;
    return platform::fromCp1252(framework::db::DecryptBytes(QByteArray::fromHex(stored.mid(1).toLatin1())));
}

} // namespace comms::setup
