// The global settings block: its defaults byte for byte, the settings file's
// reading and upgrading, price level names and the back-office card options.

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/settings.h"
#include "recordimage.h"
#include "tests/support/tempfolder.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;
using recordimage::Image;

namespace {

// Builds the expected block from literal offsets, independent of the accessors under test. An
// offset not listed, such as 264 to 269, is one that SetDefaults must leave as it found it. The
// last field is the word at 4150, which ends the block at 4152 bytes.
Image defaultImage() {
    Image e(SystemSettingsStruct::Size);
    float one = 1.0f;
    uint32_t oneBits;
    // The block starts with a float; its bits are copied into an integer so that they can be
    // written with i32.
    std::memcpy(&oneBits, &one, 4);
    e.i32(0, int32_t(oneBits)).u8(4, 0).u8(5, 1).u8(6, 1).text(7, 20, "").u8(25, 10).u8(26, 21).u8(27, 0).u8(28, 3);
    e.text(29, 21, "").u8(50, 0).u8(51, 0).text(52, 21, "").u8(73, 0).u8(74, 1).text(75, 21, "").u8(96, 7).u8(97, 1);
    e.u8(98, 2).u16(100, 5);
    const char* low[] = {"Price Level 1", "Price Level 2", "Price Level 3", "Price Level 4"};
    // Levels 1 to 4 lie here, 21 bytes each, from 102 to 185. Levels 5 to 10 have their own run
    // from 502, so a level's offset can't come from one formula.
    for (size_t i = 0; i < 4; ++i) e.text(102 + 21 * i, 21, low[i]);
    e.text(186, 21, "Open").text(207, 21, "Zero").text(228, 21, " <None>").u16(250, 0).u16(252, 255).u16(254, 0);
    for (size_t g = 0; g < 4; ++g) e.i16(256 + 2 * g, -1);
    e.u8(270, 1).u16(312, 0);
    // Ten entries of 8 bytes: a byte set to 1, three bytes left alone, then a 32-bit zero.
    for (size_t i = 0; i < 10; ++i) e.u8(316 + 8 * i, 1).i32(316 + 8 * i + 4, 0);
    e.u8(497, 1).u8(498, 0).u8(499, 0).u8(500, 0).u8(501, 0);
    const char* high[] = {"Price Level 5", "Price Level 6", "Price Level 7", "Price Level 8", "Price Level 9",
                          "Price Level 10"};
    for (size_t i = 0; i < 6; ++i) e.text(502 + 21 * i, 21, high[i]);
    e.u8(628, 0).u8(629, 0).u8(630, 1).u16(680, 0).u8(682, 1).u8(683, 1).u16(686, 0).u16(688, 12);
    // Twelve port slots of 88 bytes. Slot 12 starts at 692 + 88 * 11 = 1660 and ends at 1748,
    // where the next field begins.
    for (size_t n = 1; n <= 12; ++n) {
        const size_t p = 692 + 88 * (n - 1);
        const std::string name = "Port " + std::to_string(n);
        e.u8(p, 0).u8(p + 1, 0).i32(p + 4, 256).u8(p + 8, 7).u8(p + 9, 0).i32(p + 40, 1).text(p + 44, 20, name.c_str());
        e.i32(p + 64, 2).i32(p + 72, 0).i32(p + 76, 1000).i32(p + 80, 150).i32(p + 84, 100);
    }
    e.zero(1748, 10).text(1758, 21, "English");
    for (size_t i = 0; i < 4; ++i) e.text(1779 + 21 * i, 21, "");
    e.u8(1863, 0).zero(1872, 10).u16(1946, 0).i32(1948, 999).u16(1952, 0);
    e.i32(1960, 100).i32(1964, 500).u16(1968, 5).u16(1970, 3).u16(1972, 256).u16(1974, 30).u16(1976, 2).u16(1978, 30);
    e.text(1980, 104, "AT &F &D0 &K0 S95=0 %C0 \\N0").u16(2084, 250);
    // Ten names of 21 bytes end at 2296, just where the next byte field starts. The eight 33-byte
    // access level names further down likewise run from 3580 to 3844.
    for (size_t n = 1; n <= 10; ++n) e.text(2086 + 21 * (n - 1), 21, ("Security " + std::to_string(n)).c_str());
    e.u8(2296, 0).zero(2297, 2).u8(2299, 0).i32(2300, 30).text(2304, 260, "").i32(2564, 0).i32(2568, 0).i32(2572, 0);
    e.text(2576, 260, "").text(2836, 104, "TERM1").i32(2940, 0).text(2944, 44, "SALE").i32(2988, 1);
    e.text(2992, 41, "____****____****").text(3033, 267, "").i32(3296, 30).u8(3300, 0).i32(3304, 0);
    e.text(3308, 260, "").i32(3568, 10).i32(3572, 10).u16(3576, 110).u16(3578, 0);
    for (size_t n = 1; n <= 8; ++n) e.text(3580 + 33 * (n - 1), 33, ("Access Level " + std::to_string(n)).c_str());
    e.i32(3844, 0).u8(3848, 1).text(3849, 260, "").u8(4109, 0).i32(4112, 0).f64(4120, 1.0).u8(4128, 1).u16(4130, 0);
    e.u8(4132, 0).u16(4134, 0).u8(4136, 0).i32(4140, 10000).i32(4144, 0).u16(4148, 50000).u16(4150, 0);
    return e;
}

// A block with the fill pattern in every byte, so that a byte SetDefaults doesn't write can be
// told from one it sets to zero.
SystemSettingsStruct filled() {
    SystemSettingsStruct b;
    std::memset(b.data(), uint8_t(recordimage::Fill), SystemSettingsStruct::Size);
    return b;
}

// Copies the whole block with an explicit length, so zero bytes don't cut it short and the result
// outlives the block.
QByteArray bytesOf(const SystemSettingsStruct& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), SystemSettingsStruct::Size);
}

// Compares every byte, so a default that is missing, wrong or written outside its field fails the
// test; the message lists the first differences.
TEST(SystemSettingsDefaults, WriteEveryDefaultAndLeaveTheEditionAndReservedBytes) {
    SystemSettingsStruct b = filled();
    b.SetDefaults();
    Image want = defaultImage();
    EXPECT_EQ(bytesOf(b), want.data()) << recordimage::firstDifferences(bytesOf(b), want.data());
}

// SetDefaults takes the mode from the global block and not from the block it fills: b's own mode
// is never set here. With mode 1 the captions default to 0, otherwise to 1.
TEST(SystemSettingsDefaults, ToolbarCaptionsFollowTheLiveBlocksMode) {
    const uint8_t was = SystemSettings().sqlMode();
    SystemSettings().setSqlMode(1);
    SystemSettingsStruct b;
    b.SetDefaults();
    EXPECT_EQ(b.toolbarCaptionsBelow(), 0);
    // Puts the shared block's mode back, as other tests also build their defaults from it.
    SystemSettings().setSqlMode(was);
    b.SetDefaults();
    EXPECT_EQ(b.toolbarCaptionsBelow(), was ? 0 : 1);
}

TEST(SystemSettingsFields, NamedAccessorsReadTheirOffsets) {
    SystemSettingsStruct b;
    b.SetDefaults();
    EXPECT_EQ(b.portSlot(12).name(), QStringLiteral("Port 12"));
    EXPECT_EQ(b.modem().initString(), QStringLiteral("AT &F &D0 &K0 S95=0 %C0 \\N0"));
    EXPECT_EQ(b.accessLevelName(8), QStringLiteral("Access Level 8"));
    EXPECT_EQ(b.securityLevelName(10), QStringLiteral("Security 10"));
    // Mode and corporate link both set give application type 2. Byte 1874 is then read directly,
    // to tie an accessor to its offset.
    b.setSqlMode(1);
    b.setCorporateLink(1);
    EXPECT_EQ(b.applicationType(), 2);
    EXPECT_EQ(b.view().u8(1874), 1);
    b.setBanquetConnections(6);
    // The bridge count is the stored number of connections only while bit 10 of the edition flags
    // is set; without it the same 6 reads as 0.
    b.setEditionFlags(0);
    EXPECT_EQ(b.banquetBridgeCount(), 0);
    b.setEditionFlags(1u << 10);
    EXPECT_EQ(b.banquetBridgeCount(), 6);
}

// The result points into the block itself. Level 0 is at 207, 1 to 4 run from 102, 5 to 10 from
// 502 and 11 is at 186: level 10 is 502 + 21 * 5 = 607. Levels outside 0 to 11 give null.
TEST(PriceLevelNames, MapLevelsToTheirFields) {
    SystemSettingsStruct b;
    b.SetDefaults();
    EXPECT_EQ(b.PriceLevelName(12), nullptr);
    EXPECT_EQ(b.PriceLevelName(-1), nullptr);
    EXPECT_EQ(b.PriceLevelName(11), b.data() + 186);
    EXPECT_EQ(b.PriceLevelName(0), b.data() + 207);
    EXPECT_EQ(b.PriceLevelName(4), b.data() + 165);
    EXPECT_EQ(b.PriceLevelName(5), b.data() + 502);
    EXPECT_EQ(b.PriceLevelName(10), b.data() + 607);
    EXPECT_EQ(b.priceLevelName(11), QStringLiteral("Open"));
}

TEST(PriceLevelNames, ResettingNamesHandsThemToTheSink) {
    std::vector<std::tuple<int, QString, int>> stored;
    setPriceLevelNameSink([&](int l, const QString& n, int a) { stored.emplace_back(l, n, a); });
    SystemSettingsStruct b;
    b.SetDefaults();
    // Overwrites the name first, so that the reset to "Price Level 1" can be seen.
    b.view().setTextZ(102, 21, QStringLiteral("Happy hour"));
    b.SetPriceLevelName(1);
    EXPECT_EQ(b.priceLevelName(1), QStringLiteral("Price Level 1"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], std::make_tuple(1, QStringLiteral("Price Level 1"), -1));
    stored.clear();
    // -1 resets all twelve names. Level 11 arrives next to last and level 0 last, both with 0 as
    // the third value where level 1 had -1. A level of 12 reaches the sink not at all.
    b.SetPriceLevelName(-1);
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_EQ(stored[10], std::make_tuple(11, QStringLiteral("Open"), 0));
    EXPECT_EQ(stored[11], std::make_tuple(0, QStringLiteral("Zero"), 0));
    stored.clear();
    b.SetPriceLevelName(12);
    EXPECT_TRUE(stored.empty());
    // The sink holds a reference to the local vector and outlives this test, so it is removed
    // before the vector goes.
    setPriceLevelNameSink(nullptr);
}

// Gives each test a temporary program folder of its own. The folder member is built before the
// constructor body runs, so it is in place when the base name, which leads to Corvix.sys, is set.
class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() { SetBaseName(QStringLiteral("Corvix")); }
    // Depends on the mode of the global block through SetDefaults, so it matches a load only while
    // that mode stays the same.
    QByteArray defaults() {
        SystemSettingsStruct b;
        b.SetDefaults();
        return bytesOf(b);
    }
    // An older file: the defaults' first n bytes with a pattern over them;
    // the date-order, mode and link bytes hold 0 or 1, as every real file does.
    QByteArray oldFile(int n) {
        QByteArray f(n, '\0');
        // Byte i holds i * 7 + 3 modulo 256, so neighbouring bytes differ and a field read from
        // the wrong offset shows up.
        for (int i = 0; i < n; ++i) f[i] = char(i * 7 + 3);
        // Offsets beyond the file are skipped: a 700-byte file has only byte 497, which becomes 1
        // because 497 is odd.
        for (int flag : {497, 1874, 1881})
            if (flag < n) f[flag] = char(flag % 2);
        return f;
    }
    SystemSettingsStruct load() {
        SystemSettingsStruct b;
        LoadSystemSettings(b);
        return b;
    }
    testsupport::TempProgramFolder folder;
};

TEST_F(SettingsFile, MissingFileIsCreatedWithTheDefaults) {
    const SystemSettingsStruct b = load();
    EXPECT_EQ(bytesOf(b), defaults());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.sys")), defaults());
}

// An empty file differs from a missing one: loading gives the defaults but leaves the file at 0
// bytes, and only an explicit save fills it.
TEST_F(SettingsFile, EmptyFileGivesTheDefaultsAndIsNotWrittenAtStartUp) {
    folder.write(QStringLiteral("Corvix.sys"), QByteArray());
    EXPECT_EQ(bytesOf(load()), defaults());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.sys")).size(), 0);
    ASSERT_TRUE(SaveSystemSettings(load()));
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.sys")), defaults());
}

TEST_F(SettingsFile, SevenHundredByteFileIsUpgraded) {
    const QByteArray old = oldFile(700);
    folder.write(QStringLiteral("Corvix.sys"), old);
    SystemSettingsStruct b = load();
    // The file's bytes are kept and the rest comes from the defaults. The exceptions are the word
    // at 252, where the pattern bytes 231 and 238 give way to 255, and the four words from 256,
    // which become -1.
    QByteArray want = old + defaults().mid(700);
    platform::ByteView w(want);
    w.setU16(252, 255);
    for (size_t g = 0; g < 4; ++g) w.setI16(256 + 2 * g, -1);
    EXPECT_EQ(bytesOf(b), want) << recordimage::firstDifferences(bytesOf(b), want);
}

// In a 600-byte file the 36-byte text is at 272 and the number at 308. Both move up by 360, to 632
// and 668, and the bytes from 672 to 678 are zeroed.
TEST_F(SettingsFile, OldestLayoutMovesItsTwoFields) {
    QByteArray old = oldFile(600);
    platform::ByteView o(old);
    o.setRawText(272, 36, QByteArray("HOSTNAME"));
    o.setU32(308, 0x01020304);
    folder.write(QStringLiteral("Corvix.sys"), old);
    SystemSettingsStruct b = load();
    EXPECT_EQ(b.view().text(632, 36), QStringLiteral("HOSTNAME"));
    EXPECT_EQ(b.view().u32(668), 0x01020304u);
    for (size_t i = 672; i <= 678; ++i) EXPECT_EQ(b.view().u8(i), 0) << i;
    EXPECT_EQ(b.updateOptions(), 255);
    // Only the bytes before 252 are compared, as the upgrade changes fields from there on.
    EXPECT_EQ(bytesOf(b).left(252), old.left(252));
}

// At this length the upgrade no longer touches the words at 252 and 256: all 1369 bytes stay as
// read and only the tail is filled from the defaults.
TEST_F(SettingsFile, A1369ByteFileKeepsItsUpdateOptions) {
    QByteArray old = oldFile(1369);
    folder.write(QStringLiteral("Corvix.sys"), old);
    SystemSettingsStruct b = load();
    EXPECT_EQ(bytesOf(b).left(1369), old);
    EXPECT_EQ(bytesOf(b).mid(1369), defaults().mid(1369));
}

// The block holds 4152 bytes, so the last 848 of these 5000 are ignored.
TEST_F(SettingsFile, LongerFileIsReadUpToTheBlock) {
    QByteArray f = oldFile(5000);
    folder.write(QStringLiteral("Corvix.sys"), f);
    EXPECT_EQ(bytesOf(load()), f.left(4152));
}

TEST_F(SettingsFile, SettingsInTheSystemFolder) {
    QTemporaryDir sys;
    SetSystemDirectory(sys.path());
    SetSettingsInSystemFolder(true);
    load();
    // Both settings are global, so they are reset before the checks and later tests use their own
    // folder again.
    SetSettingsInSystemFolder(false);
    SetSystemDirectory(QString());
    EXPECT_TRUE(QFile::exists(sys.path() + QStringLiteral("/Corvix.sys")));
    EXPECT_FALSE(folder.exists(QStringLiteral("Corvix.sys")));
}

TEST_F(SettingsFile, SqlModeCardSettingsComeFromTheBackOffice) {
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
    platform::SettingsStore::machine().writeString(key, QStringLiteral("CC_CreditFile"), QStringLiteral("/cc/req.txt"));
    SystemSettingsStruct b;
    b.SetDefaults();
    // The lookup answers by number, with text that is turned into the field's type: 146 gives card
    // type 2 and 119 gives tips choice 1. The request file comes from the machine settings
    // instead, and the unanswered delay reads as 30.
    ApplyBackOfficeCardSettings(b, [](int id) -> std::optional<QString> {
        switch (id) {
        case 146: return QStringLiteral("2");
        case 118: return QStringLiteral("****____****____");
        case 119: return QStringLiteral("1");
        default: return std::nullopt;
        }
    });
    EXPECT_EQ(b.cardApprovalDelay(), 30);
    EXPECT_EQ(b.cardTypeChoice(), 2);
    EXPECT_EQ(b.cardNumberMask(), QStringLiteral("****____****____"));
    EXPECT_EQ(b.cardTipsChoice(), 1);
    EXPECT_EQ(b.cardRequestFile(), QStringLiteral("/cc/req.txt"));
    EXPECT_EQ(b.cardBatchPath(), QString());
}

TEST_F(SettingsFile, SqlModeCardOptionsMissingFromTheBackOfficeReadAsTheirDefaults) {
    SystemSettingsStruct b;
    b.SetDefaults();
    // Sets values that differ from the expected ones, so a field left alone when the lookup
    // returns nothing would fail the checks.
    b.setCardApprovalDelay(5);
    b.setCardTypeChoice(7);
    b.setCardAuthorisationChoice(7);
    b.setCardExpiryChoice(7);
    b.setCardTipsChoice(7);
    ApplyBackOfficeCardSettings(b, [](int) -> std::optional<QString> { return std::nullopt; });
    EXPECT_EQ(b.cardApprovalDelay(), 30);
    EXPECT_EQ(b.cardTypeChoice(), 0);
    EXPECT_EQ(b.cardAuthorisationChoice(), 0);
    EXPECT_EQ(b.cardExpiryChoice(), 0);
    EXPECT_EQ(b.cardTipsChoice(), 0);
    EXPECT_EQ(b.cardNumberMask(), QString()) << "the block's default mask is not kept";
}

} // namespace
