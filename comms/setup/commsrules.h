#pragma once
// The rules of the communications setup that need no window: which port
// rows the ports grid offers, how the modem names of the "Comm Settings"
// key map onto the port slots and back, the ECM configuration frame, and
// how an FTP site's password is kept in the FTP site store.
//
// Port numbers: a port slot i (0..11) is port number i + 1. A serial port
// of the machine named "COMn" is offered only for 1 <= n <= 12 and edits
// slot n - 1; any other number is not offered. A modem name stored under
// the value "n" is read back into slot n - 1 for the same range, so the
// value "12" names the modem of slot 11.
//
// Pure functions over their arguments; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tillstore {
class SystemSettingsStruct;
}

namespace comms::setup {

constexpr int PortSlotCount = 12;

// The slot (0..11) of a port name such as "COM3"; none for a name that is
// no COM port or a number outside 1..12.
std::optional<int> SlotOfComName(const QString& name);
// The slot of a "Comm Settings" value name ("1".."12"); none otherwise.
std::optional<int> SlotOfValueName(const QString& valueName);

// The machine's serial ports (the names of the serial device map).
QStringList MachineSerialPorts();
// The installed modems, in the order the ports grid numbers them (1-based).
QStringList InstalledModems();

// The ports grid's row keys (port numbers 1..12, ascending, no repeats): the
// machine's serial ports plus every slot whose port type is not 0.
std::vector<uint32_t> PortRowKeys(const QStringList& serialPorts, const tillstore::SystemSettingsStruct& settings);

// The user key of the modem names of the port slots.
QString CommSettingsKey();
// Slot i's TAPI field of the block from the stored names: the 1-based
// position of the named modem, 0 when none is named or the name is unknown.
void ReadModemAssignments(tillstore::SystemSettingsStruct& settings, const QStringList& modems);
// Writes value "i + 1" = the modem's name for every slot with a TAPI
// device, and removes it for every slot without one.
void WriteModemAssignments(const tillstore::SystemSettingsStruct& settings, const QStringList& modems);

// ---- ECM configuration frame (kind 12, 54 bytes)
namespace ecmframe {
constexpr int Size = 54;
constexpr uint8_t Kind = 12;
constexpr int Name = 1, NameSize = 16, Address = 17, Subnet = 21, Gateway = 25, Host = 29, Host2 = 33, Broadcast = 37,
              Password = 38, PasswordSize = 16;
} // namespace ecmframe

struct EcmSettingsText {
    QString name, staticIP, subnet, gateway, hostIP, secondaryHostIP, password;
    bool dhcp = false;
    bool broadcast = false;
};
// Four decimal numbers separated by "."; the bytes after a part that does
// not read are 0 (a number above 255 keeps its low byte).
std::array<uint8_t, 4> ParseDottedAddress(const QString& text);
QString DottedAddress(const uint8_t* fourBytes);
// The frame: the address is 0.0.0.0 when DHCP is on; the password goes in
// lower case, zero-padded to 16 bytes and scrambled as the ECMs unscramble it.
QByteArray BuildEcmConfigFrame(const EcmSettingsText& ecm);

// ---- FTP site passwords in the FTP site store
// The stored form: "~" and the hexadecimal digits of the program's password
// scramble of the Windows-1252 text. A stored text without the mark is an
// older plain entry and reads as it stands.
QString FtpPasswordToStore(const QString& password);
QString FtpPasswordFromStore(const QString& stored);

} // namespace comms::setup
