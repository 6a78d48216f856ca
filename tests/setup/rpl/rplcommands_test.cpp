// The command lines through real import runs: the button update file byte
// for byte, port texts, key presses and DM buffers reaching the till queue,
// the update flag, the site number and the force update.
#include "tests/setup/rpl/rplfixture.h"

#include <QDir>

#include "setup/rpl/rplcommands.h"
#include "tests/support/hex.h"
#include "tillstore/updateflags.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;

namespace {

QString hex(const QByteArray& a) { return QString::fromLatin1(a.toHex(' ')); }
QByteArray u16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray u32(int64_t v) { return u16(int(v & 0xFFFF)) + u16(int((v >> 16) & 0xFFFF)); }
QByteArray text17(const char* t) { return QByteArray(t).leftJustified(17, '\0'); }

QByteArray buttonRecord(uint32_t key, const char* text, int kind, int32_t amount, int32_t second, int third) {
    return u32(key) + text17(text) + QByteArray(1, '\0') + u16(kind) + u32(amount) + u32(second) + u16(third) +
           QByteArray(10, '\0');
}

} // namespace

TEST_F(RplRunTest, ButtonLinesAppendFortyFourByteRecordsAndADeleteReplacesTheKeysRecords) {
    runFile("eB, 77, \"Hot\", 1, 2.00, 3, 4\neB, 78, \"Cold\", 0, $1.5, -2.25, 9\neB, 79, \"Odd\", 7x\n");
    EXPECT_EQ(hex(home.read(tillstore::ButtonUpdateFileName())),
              hex(buttonRecord(77, "Hot", 1, 200, 3, 4) + buttonRecord(78, "Cold", 0, 150, -225, 9) +
                  buttonRecord(79, "Odd", 997, 0, 0, 0)));
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukButtons), 1);

    runFile("dB, 77\n");
    EXPECT_EQ(hex(home.read(tillstore::ButtonUpdateFileName())),
              hex(buttonRecord(78, "Cold", 0, 150, -225, 9) + buttonRecord(79, "Odd", 997, 0, 0, 0) +
                  buttonRecord(77, "", 999, 0, 0, 0)));
    // The delete asks for the full reset, which stands in for the button flag.
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukPLUs), 1);

    lines.clear();
    runFile("eB, x\neB, 5, Hot\neB, 5, \"Hot\", 1, 1.2.3\n");
    EXPECT_EQ(journalled().filter(QStringLiteral("Invalid Line Format")),
              (QStringList{QStringLiteral("Invalid Line Format: #1"), QStringLiteral("Invalid Line Format: #2"),
                           QStringLiteral("Invalid Line Format: #3")}));
}

TEST_F(RplRunTest, PortTextsGoToOnlineTillsAndTheJournal) {
    goOnline(12);
    // Till 12 holds receipt printers on its ports 1 and 3; port 2 has a
    // journal printer.
    {
        tillstore::TillStruct t = till(12);
        const int ports[][2] = {{1, 1}, {2, 9}, {3, 1}};
        for (int k = 0; k < 3; ++k) {
            t.port(k).setPort(ports[k][0]);
            t.port(k).setDeviceKind(ports[k][1]);
        }
    }
    runFile("eV, 12, 1, \"\\1B\\00\\41\"\neV, 12, 0, \"Hi\"\neV, 0, 1, \"All\"\neV, 11, 1, \"Off\"\n"
            "eV, 12, 5, \"No\"\ndV, 12, 1, \"No\"\n");
    QStringList sent;
    for (const auto& m : queue.messages) sent << QStringLiteral("%1 %2").arg(m.tillId).arg(hex(m.payload));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("12 ") + hex(QByteArray("D\x01\x1B\x00\x41", 5)),
                                 QStringLiteral("12 ") + hex(QByteArray("D\x02Hi")),
                                 QStringLiteral("12 ") + hex(QByteArray("D\x04Hi")),
                                 QStringLiteral("12 ") + hex(QByteArray("D\x01" "All"))}));

    const QStringList journals = QDir(home.path()).entryList({QStringLiteral("*.ajl")});
    ASSERT_EQ(journals.size(), 1);
    const QByteArray ajl = home.read(journals[0]);
    EXPECT_TRUE(ajl.contains("V, 12, 1, \"\\1B\\00A\"")) << ajl.constData();
    EXPECT_TRUE(ajl.contains("W, String not written to 11, port 1")) << ajl.constData();
    EXPECT_FALSE(ajl.contains("Hi")) << "printer-port texts are not journalled";
}

TEST_F(RplRunTest, KeyPressAndDMBufferReachAnOnlineTillOnly) {
    goOnline(12);
    runFile("eKP, 12, 5\neDM, 12, 1\neKP, 11, 5\ndKP, 12, 5\ndDM, 12, 1\neKP, 12, 301\n");
    ASSERT_EQ(queue.messages.size(), 3u);
    EXPECT_EQ(hex(queue.messages[0].payload), QStringLiteral("69 05 00"));
    EXPECT_EQ(hex(queue.messages[1].payload), QStringLiteral("49 01 01 00"));
    EXPECT_EQ(hex(queue.messages[2].payload), QStringLiteral("69 00 00")) << "a key above 300 is skipped and counts as 0";
    for (const auto& m : queue.messages) {
        EXPECT_EQ(m.kind, 18);
        EXPECT_EQ(m.priority, 1);
        EXPECT_EQ(m.tillId, 12);
    }
    EXPECT_EQ(journalled().filter(QStringLiteral("Invalid Line Format")),
              (QStringList{QStringLiteral("Invalid Line Format: #4"), QStringLiteral("Invalid Line Format: #5")}));
}

TEST_F(RplRunTest, UpdateFlagLineSetsTheWordTheRunPutsBack) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"eU, OFF\n", 0}, {"eU\n", 255}, {"eU, off\n", 0}, {"eU, maybe\n", 0}, {"eU, \"on\"\n", 255}, {"dU, OFF\n", 255},
    };
    for (const auto& [line, word] : cases) {
        runFile(line);
        EXPECT_EQ(tillstore::SystemSettings().updateOptions(), word) << line;
    }
    const QByteArray sys = home.read(QStringLiteral("Corvix.sys"));
    EXPECT_EQ(uint8_t(sys[252]), 255);
}

TEST_F(RplRunTest, SiteNumberLineWritesTheSettingsAndAsksForTheSystemUpdateOnlyOnAChange) {
    tillstore::SystemSettings().setSiteNumber(4);
    runFile("eS, 4\n");
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukSystem), 0);
    runFile("eS, 70000\neS, 9\ndS, 3\n");
    EXPECT_EQ(tillstore::SystemSettings().siteNumber(), 9);
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukSystem), 1);
    EXPECT_EQ(journalled().filter(QStringLiteral("Invalid Line Format")),
              QStringList{QStringLiteral("Invalid Line Format: #3")});
}

TEST_F(RplRunTest, ForceUpdateFlagsEveryTill) {
    runFile("eF and the rest is ignored\n");
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukForceUpdate), 1);
}
