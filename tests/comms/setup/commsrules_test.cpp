// The port-number rules of the ports grid and the modem names, the ECM
// configuration frame byte for byte, and the stored form of FTP passwords.
#include <gtest/gtest.h>

#include "comms/setup/commsrules.h"
#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "tests/comms/setup/commssite.h"
#include "tests/support/hex.h"

using namespace comms::setup;
using commstest::CommsSite;

TEST(PortNumbers, ComPortsOneToTwelveEditTheirOwnSlotAndOthersAreNotOffered) {
    const std::pair<const char*, int> cases[] = {
        {"COM1", 0}, {"COM3", 2}, {"com11", 10}, {"COM12", 11}, {"COM13", -1}, {"COM14", -1}, {"COM0", -1},
        {"COM", -1}, {"LPT1", -1}, {"COM1x", -1},
    };
    for (auto [name, slot] : cases) {
        const std::optional<int> got = SlotOfComName(QLatin1String(name));
        EXPECT_EQ(got.value_or(-1), slot) << name;
    }
    EXPECT_EQ(SlotOfValueName("12").value_or(-1), 11);
    EXPECT_FALSE(SlotOfValueName("0"));
    EXPECT_FALSE(SlotOfValueName("13"));
    EXPECT_FALSE(SlotOfValueName("x"));
}

TEST(PortRows, TheMachinesPortsAndEveryConfiguredSlotOnceEach) {
    CommsSite site;
    site.serialPorts({"COM1", "COM2", "COM14"});
    tillstore::SystemSettingsStruct s = tillstore::SystemSettings();
    s.portSlot(6).setPortType(2);
    s.portSlot(2).setPortType(1);   // configured and present: one row
    EXPECT_EQ(PortRowKeys(MachineSerialPorts(), s), (std::vector<uint32_t>{1, 2, 6}));
    s.portSlot(12).setPortType(1);
    EXPECT_EQ(PortRowKeys(MachineSerialPorts(), s), (std::vector<uint32_t>{1, 2, 6, 12}));
}

TEST(ModemNames, EverySlotsModemIsWrittenUnderItsPortNumberAndReadBackIncludingPortTwelve) {
    CommsSite site;
    const QStringList modems = {"Modem A", "Modem B"};
    tillstore::SystemSettingsStruct s = tillstore::SystemSettings();
    s.portSlot(3).setTapiDevice(1);
    s.portSlot(12).setTapiDevice(2);
    platform::SettingsStore::user().writeString(CommSettingsKey(), "5", "Modem A");   // slot 5 has none now
    WriteModemAssignments(s, modems);
    platform::SettingsStore& user = platform::SettingsStore::user();
    EXPECT_EQ(user.readString(CommSettingsKey(), "3").value_or(""), "Modem A");
    EXPECT_EQ(user.readString(CommSettingsKey(), "12").value_or(""), "Modem B");
    EXPECT_FALSE(user.readString(CommSettingsKey(), "5"));

    tillstore::SystemSettingsStruct back = tillstore::SystemSettings();
    back.portSlot(7).setTapiDevice(2);   // nothing stored for 7: cleared
    user.writeString(CommSettingsKey(), "4", "Gone modem");
    ReadModemAssignments(back, modems);
    EXPECT_EQ(back.portSlot(3).tapiDevice(), 1);
    EXPECT_EQ(back.portSlot(12).tapiDevice(), 2);
    EXPECT_EQ(back.portSlot(4).tapiDevice(), 0);
    EXPECT_EQ(back.portSlot(7).tapiDevice(), 0);
}

TEST(EcmFrame, HoldsTheNameAddressesBroadcastAndScrambledPasswordAtTheirOffsets) {
    EcmSettingsText ecm;
    ecm.name = "BAR1";
    ecm.dhcp = true;
    ecm.staticIP = "10.0.0.9";   // ignored with DHCP on
    ecm.subnet = "255.255.255.0";
    ecm.gateway = "10.0.0.1";
    ecm.hostIP = "10.0.0.5";
    ecm.secondaryHostIP = "";
    ecm.broadcast = true;
    ecm.password = "Secret";
    const QByteArray frame = BuildEcmConfigFrame(ecm);
    ASSERT_EQ(frame.size(), 54);
    EXPECT_EQ(frame.left(38), testsupport::hex("0C 42415231000000000000000000000000 00000000 FFFFFF00 0A000001 "
                                               "0A000005 00000000 01"));
    QByteArray password = frame.mid(38);
    links::ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(password.data()), 16);
    EXPECT_EQ(password, QByteArray("secret").append(QByteArray(10, '\0')));

    ecm.dhcp = false;
    ecm.broadcast = false;
    EXPECT_EQ(BuildEcmConfigFrame(ecm).mid(17, 4), QByteArray::fromHex("0A000009"));
    EXPECT_EQ(BuildEcmConfigFrame(ecm).at(37), 0);
}

TEST(EcmFrame, AddressPartsAfterOneThatDoesNotReadAreZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.20", "C0A80114"}, {"10.x.3.4", "0A000000"}, {"7", "07000000"}, {"", "00000000"},
        {"1.2.3.4.5", "01020304"}, {"300.1.1.1", "2C010101"},
    };
    for (auto [text, bytes] : cases) {
        const std::array<uint8_t, 4> a = ParseDottedAddress(QLatin1String(text));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a.data()), 4).toHex().toUpper(), QByteArray(bytes)) << text;
    }
}

TEST(EcmFrame, ALongNameAndPasswordAreCutToSixteenBytes) {
    EcmSettingsText ecm;
    ecm.name = "ABCDEFGHIJKLMNOPQRS";
    ecm.password = "ABCDEFGHIJKLMNOPQRS";
    QByteArray frame = BuildEcmConfigFrame(ecm);
    EXPECT_EQ(frame.mid(1, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    QByteArray password = frame.mid(38);
    links::ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(password.data()), 16);
    EXPECT_EQ(password, QByteArray("abcdefghijklmnop"));
}

TEST(FtpPasswords, AreStoredScrambledAndReadBackWhileAnOlderPlainEntryReadsAsItStands) {
    const QString stored = FtpPasswordToStore("pa55word");
    EXPECT_TRUE(stored.startsWith('~'));
    EXPECT_FALSE(stored.contains("pa55word"));
    EXPECT_LE(stored.size(), 50);
    EXPECT_EQ(FtpPasswordFromStore(stored), "pa55word");
    EXPECT_EQ(FtpPasswordFromStore("plain"), "plain");
    EXPECT_EQ(FtpPasswordToStore(""), "");
    EXPECT_EQ(FtpPasswordFromStore(FtpPasswordToStore("0123456789ABCDEF")), "0123456789ABCDEF");
}
