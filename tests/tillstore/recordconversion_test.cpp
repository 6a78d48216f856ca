// Conversion of record files of older layouts: one synthetic old file per
// record kind that has upgrade rules, each converted through its store and
// compared byte for byte with the record the rules give.

#include <functional>
#include <gtest/gtest.h>

#include "platform/activity.h"
#include "platform/datetime.h"
#include "recordimage.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordconversion.h"
#include "tillstore/recordfile.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"

using namespace tillstore;

namespace {

const QDate Today(2024, 3, 15);

using Bytes = QByteArray;

// An old record: a repeating pattern, so every moved byte is recognisable.
Bytes pattern(int size, int seed = 1) {
    // Setting the low bit keeps every byte odd and so never zero: with seed 1 the bytes run 1, 9,
    // 15, 23. A zero in a converted record therefore can't come from the pattern.
    Bytes b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char(uint8_t(i * 7 + seed) | 0x01);
    return b;
}
void put16(Bytes& b, int at, uint16_t v) { platform::ByteView(b).setU16(size_t(at), v); }
void put32(Bytes& b, int at, uint32_t v) { platform::ByteView(b).setU32(size_t(at), v); }
// Writes the text and one closing zero; the rest of the field keeps what it held. Old records so
// have pattern bytes behind their text, while an image made by packed() has zeros there, which
// checks that conversion drops the leftovers.
void putText(Bytes& b, int at, const char* s) {
    const int n = int(strlen(s));
    for (int i = 0; i < n; ++i) b[at + i] = s[i];
    b[at + n] = 0;
}
// new [to, to + len) from old [from, from + len)
void copy(Bytes& e, int to, const Bytes& p, int from, int len) {
    for (int i = 0; i < len; ++i) e[to + i] = p[from + i];
}

// The 150-byte header of an older layout.
Bytes oldHeader(uint16_t version, uint32_t build, uint32_t baseSize, uint32_t countOffset = 0, uint32_t elementSize = 1) {
    Bytes h = recordfile::BuildHeader(baseSize, countOffset, elementSize, "Old system file ",
                                      QDateTime(QDate(2001, 2, 3), QTime(4, 5)), true);
    // BuildHeader has filled in the current version and build, so both are overwritten after it.
    // The offsets are bytes 22 and 36 of the layout block at 100. The legacy build byte at 119
    // stays zero, otherwise it would win over the build at 136.
    platform::ByteView v(h);
    v.setU16(122, version);
    v.setU32(136, build);
    return h;
}

struct ConversionCase {
    const char* name;
    int16_t code;
    uint16_t version;
    uint32_t build;
    // Counts the fixed part of a record without the elements behind it: 408 for the PLU case,
    // whose record has 416 bytes. With zero here the converter has to find the size by version and
    // build.
    uint32_t storedBaseSize;  // in the old layout block
    std::function<Bytes()> oldRecords;
    std::function<Bytes()> expected;  // the converted record area
};

// Ten port blocks of 72 bytes run from 2141 to 2861, and 175 bytes follow, which gives 3036. Ports
// 0 and 1 both hold a 2, but with 300 and 200 behind it, one on each side of 255.
Bytes tillOld() {
    Bytes p = pattern(3036);
    p[2123] = 21;
    put32(p, 2141 + 4, 2);    // port 0: value at new offset 2
    put32(p, 2141 + 8, 300);  // port 0: value at new offset 6
    put32(p, 2141 + 72 + 4, 2);
    put32(p, 2141 + 72 + 8, 200);
    return p;
}

Bytes tillExpected() {
    const Bytes p = tillOld();
    Bytes e(5726, '\0');
    copy(e, 0, p, 0, 2141);
    // The pattern has no zero, so a text that fills its field has no end. The last byte of the
    // fields at 2 (17 wide) and 262 (255 wide) must become the terminator: 2 + 16 = 18, 262 + 254
    // = 516.
    e[18] = 0;
    e[516] = 0;
    for (int k = 0; k < 10; ++k) {
        // Old port bytes 2, 3, 62 and 63 are dropped, so 4 to 61 land on 2 to 59 and 64 to 71 on
        // 60 to 67; the other 273 new bytes stay zero. Ten ports of 341 bytes end at 5551, where
        // the tail goes.
        const int o = 2141 + 72 * k, n = 2141 + 341 * k;
        copy(e, n, p, o, 2);
        copy(e, n + 2, p, o + 4, 58);
        copy(e, n + 60, p, o + 64, 8);
    }
    // Has to follow the loop, which has just copied the old 2 here. Port 1, with 200 behind its 2,
    // keeps it.
    put32(e, 2141 + 2, 3);  // device type 21, value 2 with more than 255 behind it
    copy(e, 5551, p, 2861, 175);
    return e;
}

Bytes areaOld() { return pattern(1924); }
Bytes areaExpected() {
    const Bytes p = areaOld();
    // A gap of 256 bytes opens at 658, so the old bytes from there on move to 914 and end at 2180.
    // Apart from the defaults set below, all that follows is zero.
    Bytes e(2776, '\0');
    copy(e, 0, p, 0, 658);
    copy(e, 914, p, 658, 1924 - 658);
    e[964] = e[965] = 0;
    e[2178 + 256] = 1;  // the member defaults set before the fields moved up
    e[2179 + 256] = 1;
    e[2729] = 2;
    put16(e, 2730, 5);
    return e;
}

Bytes keypadKeysOld() {
    Bytes head = pattern(34, 3);
    head[0] = 2;
    head[1] = 0;
    head[23] = 1;
    Bytes out = head;
    for (int k = 0; k < 300; ++k) out += pattern(139, k);
    return out;
}
Bytes keypadKeysExpected() {
    const Bytes old = keypadKeysOld();
    Bytes e(50510, '\0');
    copy(e, 0, old, 0, 34);
    // Each key gains a zero byte at its end, so key k moves by k bytes: key 2 goes from 312 to
    // 314. The keys end at 42034 and the rest of the record stays zero.
    for (int k = 0; k < 300; ++k) copy(e, 34 + 140 * k, old, 34 + 139 * k, 139);
    return e;
}

Bytes keypadBlockOld(uint8_t layoutType) {
    Bytes head = pattern(30, 5);
    head[0] = 3;
    head[1] = 0;
    head[23] = char(layoutType);
    return head + pattern(42000, 9);
}
Bytes keypadLargeExpected() {
    const Bytes old = keypadBlockOld(7);
    Bytes e(50510, '\0');
    copy(e, 0, old, 0, 30);
    copy(e, 34, old, 30, 42000);
    // This is byte 137 of key 245, as 34 + 245 * 140 + 137 = 34471. Its lowest bit survives and
    // the two bits above it are set, so the copied 173 becomes 7.
    e[34471] = char((uint8_t(e[34471]) & 1) | 6);
    return e;
}
Bytes keypadHandheldExpected() {
    const Bytes old = keypadBlockOld(9);
    const Bytes block = old.mid(30);
    Bytes e(50510, '\0');
    copy(e, 0, old, 0, 30);
    copy(e, 34, block, 0, 255 * 24);
    e[6154] = block[6120];
    copy(e, 6155, block, 6121, 255);
    for (int k = 0; k < 300; ++k) {
        // Each 7-byte entry becomes a 147-byte item: the same 7 bytes, then a 140-byte key holding
        // only its defaults. The items end at 6410 + 300 * 147 = 50510. The old entries end at
        // byte 8476 of the block, and nothing behind that is carried over.
        const int item = 6410 + 147 * k;
        put16(e, item + 7 + 135, 8);
        e[item + 7 + 138] = 8;
        copy(e, item, block, 6376 + 7 * k, 2);
        e[item + 2] = block[6378 + 7 * k];
        copy(e, item + 3, block, 6379 + 7 * k, 2);
        copy(e, item + 5, block, 6381 + 7 * k, 2);
    }
    return e;
}

Bytes pluOld() {
    Bytes p = pattern(408);
    p[0] = 5;
    p[1] = 0;
    p[59] = 2;  // element count at its old place
    p[60] = 0;
    return p + pattern(8, 77);
}
Bytes pluExpected() {
    const Bytes old = pluOld();
    Bytes e(572, '\0');
    copy(e, 0, old, 0, 108);
    e[60] = 2;
    e[61] = 0;
    // The first 11 values, from 64 on, came with the copied bytes. The last value of this loop
    // falls on 108 + 4 * 39 = 264, which is a separate field, so the next line must stay after the
    // loop to zero it.
    for (int i = 0; i < 40; ++i) put32(e, 108 + 4 * i, 100000000);
    put32(e, 264, 0);
    copy(e, 268, old, 108, 300);
    return e + old.mid(408, 8);
}

Bytes categoryOld() {
    Bytes p = pattern(40);
    p[0] = 4;
    p[1] = 0;
    put16(p, 24, 1);
    return p + pattern(17, 55);
}
Bytes categoryExpected() {
    const Bytes old = categoryOld();
    Bytes e(44, '\0');
    copy(e, 0, old, 0, 40);
    return e + old.mid(40, 17);
}

Bytes customerOld() {
    Bytes p = pattern(288);
    put32(p, 176, uint32_t(-5));
    put32(p, 180, 7);
    return p;
}
Bytes customerExpected() {
    // The integers stay in place and are repeated as doubles in 16 new bytes. The -5 checks the
    // sign: read as unsigned it would give 4294967291.
    Bytes e = customerOld() + Bytes(16, '\0');
    platform::ByteView(e).setF64(288, -5.0);
    platform::ByteView(e).setF64(296, 7.0);
    return e;
}

// Each move is {new offset, old offset, length}, and a byte that no move names is zero. {5, 8, 28}
// puts old bytes 8 to 35 at 5 to 32.
Bytes packed(const Bytes& p, int size, std::initializer_list<std::array<int, 3>> moves) {
    Bytes e(size, '\0');
    for (auto m : moves) copy(e, m[0], p, m[1], m[2]);
    return e;
}

Bytes withText(Bytes p, int at, const char* s) { putText(p, at, s); return p; }

const std::vector<ConversionCase>& cases() {
    static const std::vector<ConversionCase> all = {
        {"media (101, 100)", 2, 101, 100, 20,
         [] { Bytes p = pattern(20); put16(p, 0, 65030); return p; },
         [] { Bytes p = pattern(20); put16(p, 0, 65030); Bytes e = p + Bytes(12, '\0'); e[28] = 1; return e; }},
        {"area (101, 100)", 3, 101, 100, 1924, areaOld, areaExpected},
        {"till (104, 40)", 4, 104, 40, 3036, tillOld, tillExpected},
        {"keypad (101, 50): 139-byte keys", 5, 101, 50, 34, keypadKeysOld, keypadKeysExpected},
        {"keypad (101, 220): large layout", 5, 101, 220, 30, [] { return keypadBlockOld(7); }, keypadLargeExpected},
        {"keypad (102, 0): handheld layout", 5, 102, 0, 30, [] { return keypadBlockOld(9); }, keypadHandheldExpected},
        {"PLU (101, 150)", 6, 101, 150, 408, pluOld, pluExpected},
        {"category (101, 100)", 7, 101, 100, 40, categoryOld, categoryExpected},
        {"category (100, 0) without a base size", 7, 100, 0, 0,
         [] { Bytes p = pattern(44); p[0] = 9; p[1] = 0; put16(p, 24, 0); return p; },
         [] { Bytes p = pattern(44); p[0] = 9; p[1] = 0; put16(p, 24, 0); return p; }},
        {"customer (103, 0)", 8, 103, 0, 288, customerOld, customerExpected},
        {"price level change (103, 0)", 11, 103, 0, 36, [] { return pattern(36); },
         [] { return packed(pattern(36), 33, {{0, 0, 5}, {5, 8, 28}}); }},
        {"dial-up (101, 100)", 12, 101, 100, 52, [] { Bytes p = pattern(52); put16(p, 0, 7); return p; },
         [] {
             Bytes p = pattern(52);
             put16(p, 0, 7);
             Bytes e = packed(p, 84, {{0, 0, 44}});
             putText(e, 48, "7");
             put32(e, 72, 60);
             return e;
         }},
        {"tax (101, 50)", 17, 101, 50, 72, [] { return pattern(72); },
         [] { Bytes e = pattern(72) + Bytes(4, '\0'); e[70] = e[71] = char(0xFF); return e; }},
        {"loyalty condition (101, 100)", 33, 101, 100, 556, [] { return pattern(556); },
         [] { return pattern(556).left(555); }},
        {"clerk type (101, 100)", 35, 101, 100, 128, [] { return pattern(128); },
         [] { Bytes e = pattern(128) + Bytes(60, '\0'); for (int i = 137; i < 186; ++i) e[i] = 1; return e; }},
        {"discount type (101, 50)", 36, 101, 50, 40, [] { return withText(pattern(40), 4, "Half price"); },
         [] {
             const Bytes p = withText(pattern(40), 4, "Half price");
             Bytes e = packed(p, 35, {{0, 0, 4}, {25, 32, 8}});
             putText(e, 4, "Half price");
             e[33] = 1;
             e[34] = 0;
             return e;
         }},
        {"rule (101, 100): records dropped", 37, 101, 100, 72, [] { return pattern(72); }, [] { return Bytes(); }},
        {"rule (102, 0)", 37, 102, 0, 72, [] { return withText(pattern(72), 4, "Two for one"); },
         [] {
             const Bytes p = withText(pattern(72), 4, "Two for one");
             Bytes e = packed(p, 88, {{0, 0, 4}, {36, 36, 36}});
             putText(e, 4, "Two for one");
             return e;
         }},
        {"font (101, 100)", 38, 101, 100, 40, [] { return withText(pattern(40), 4, "Euro"); },
         [] {
             const Bytes p = withText(pattern(40), 4, "Euro");
             Bytes e = packed(p, 36, {{0, 0, 4}, {21, 24, 15}});
             putText(e, 4, "Euro");
             return e;
         }},
        {"audit journal (101, 100)", 40, 101, 100, 14, [] { return pattern(14); },
         [] { return pattern(14) + Bytes(274 - 14, '\0'); }},
        {"data name (101, 100)", 42, 101, 100, 24, [] { return pattern(24); }, [] { return pattern(24); }},
        {"keypad change (103, 0)", 54, 103, 0, 36, [] { return pattern(36); },
         [] {
             Bytes e = packed(pattern(36), 41, {{0, 0, 5}, {5, 8, 28}});
             // Closing the gap leaves 33 bytes, and two 4-byte day numbers bring the record to 41.
             // Both take the day of the fixed clock.
             put32(e, 33, uint32_t(platform::toGridDay(Today)));
             put32(e, 37, uint32_t(platform::toGridDay(Today)));
             return e;
         }},
        {"graphic (101, 100)", 55, 101, 100, 282, [] { return pattern(282); }, [] { return pattern(282); }},
        {"upsize (101, 100)", 58, 101, 100, 44, [] { return withText(pattern(44), 4, "Large"); },
         [] {
             const Bytes p = withText(pattern(44), 4, "Large");
             Bytes e = packed(p, 42, {{0, 0, 4}, {36, 36, 2}, {38, 40, 4}});
             putText(e, 4, "Large");
             return e;
         }},
        {"ECM (102, 5)", 59, 102, 5, 312, [] { return pattern(312); },
         [] {
             Bytes e = pattern(312) + Bytes(28, '\0');
             // Clearing one byte empties the text, while the pattern behind it stays. Offset 308
             // lies inside the old record, so it holds pattern bytes until zeroed.
             e[52] = 0;
             put32(e, 308, 0);
             putText(e, 312, "acovt");
             return e;
         }},
    };
    return all;
}

// TEST_F cases use this fixture too; they have no parameter and must not call GetParam(). clock is
// given the address of fixed, so fixed has to be declared first and is destroyed last of the two.
class RecordConversion : public ::testing::TestWithParam<size_t> {
protected:
    RecordConversion() { SetBaseName(QStringLiteral("Corvix")); }
    testsupport::TempProgramFolder folder;
    recordimage::FixedClock fixed{QDateTime(Today, QTime(12, 0))};
    platform::ScopedClock clock{&fixed};
};

// Opening the store is what converts the file, so the old file has to be in the folder before this
// is called.
std::unique_ptr<ListStruct> openStore(const StoreSpec& s) {
    return std::make_unique<ListStruct>(QString::fromLatin1(s.backupName), s.capacity, s.recordSize, s.code,
                                        BaseName() + QString::fromLatin1(s.extension), s.keyed, s.keyOffset,
                                        s.keyLength, nullptr, s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

TEST_P(RecordConversion, ConvertsToTheCurrentLayoutByteForByte) {
    const ConversionCase& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    const StoreSpec* spec = SpecOfCode(c.code);
    ASSERT_TRUE(spec);
    const QString file = BaseName() + QLatin1String(spec->extension);
    const Bytes old = oldHeader(c.version, c.build, c.storedBaseSize) + c.oldRecords();
    folder.write(file, old);
    auto store = openStore(*spec);
    EXPECT_FALSE(store->HoldsUnreadFile());
    const Bytes now = folder.read(file);
    ASSERT_GE(now.size(), 150);
    EXPECT_TRUE(recordfile::ReadLayout(now.mid(100, 40)).isCurrent());
    const Bytes want = c.expected();
    // The header isn't compared byte for byte, since its text depends on the clock and the program
    // version.
    EXPECT_EQ(now.mid(150), want) << recordimage::firstDifferences(now.mid(150), want);
    EXPECT_EQ(folder.read(QLatin1String(spec->backupName)), old) << "the old file is kept under the backup name";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RecordConversion, ::testing::Range(size_t(0), cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // gtest takes only letters, digits and underscores here, and the
                             // results must stay unique: "category (101, 100)" becomes
                             // category__101__100_.
                             std::string n = cases()[info.param].name;
                             for (char& ch : n)
                                 if (!isalnum(uint8_t(ch))) ch = '_';
                             return n;
                         });

// A stored size is taken as it is; a stored zero leads to the size for that version and build.
// Those sizes don't rise steadily: build 150 gives 5605, build 200 only 2851. The rows with
// convert false are older builds whose records already have the current size.
TEST(RecordConversionPlan, SizesFollowTheLayoutBlockOrTheSizeTable) {
    struct Case { int16_t code; uint16_t v; uint32_t b; uint32_t stored; uint32_t size; bool convert; };
    const Case cases[] = {
        {4, 101, 100, 0, 5601, true},  {4, 101, 103, 0, 5603, true},  {4, 101, 150, 0, 5605, true},
        {4, 101, 200, 0, 2851, true},  {4, 101, 221, 0, 5621, true},  {4, 101, 230, 0, 2862, true},
        {4, 104, 40, 3036, 3036, true}, {3, 101, 225, 0, 2448, true}, {3, 101, 240, 0, 2464, true},
        {12, 101, 180, 0, 72, true},   {12, 101, 210, 0, 80, true},   {35, 101, 150, 0, 136, true},
        {35, 101, 220, 188, 188, false}, {36, 101, 100, 0, 48, true}, {5, 104, 30, 50510, 50510, false},
        {6, 104, 10, 572, 572, false},
    };
    for (const Case& c : cases) {
        const StoreSpec* s = SpecOfCode(c.code);
        const CurrentLayout cur{c.code, s->recordSize, s->countOffset, uint16_t(s->elementSize ? s->elementSize : 1)};
        const auto plan = PlanConversion(cur, oldHeader(c.v, c.b, c.stored, s->countOffset, cur.elementSize).mid(100, 40));
        ASSERT_TRUE(plan) << c.code << " " << c.v << "," << c.b;
        EXPECT_EQ(plan->oldRecordSize, c.size) << c.code << " " << c.v << "," << c.b;
        EXPECT_EQ(plan->convert, c.convert) << c.code << " " << c.v << "," << c.b;
    }
}

TEST(RecordConversionPlan, FileWithoutMagicIsReadFromByteZeroWithEveryRule) {
    const StoreSpec* s = SpecOfCode(17);
    const CurrentLayout cur{17, s->recordSize, 0, 1};
    Bytes file = pattern(72 * 2);
    // Bytes 100 to 139 are ordinary record data here, so there is no magic text. Both records are
    // read without skipping a header, and 2 * 72 bytes become 2 * 76.
    const auto records = ConvertRecordImages(cur, file.mid(100, 40), file);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2 * 76);
    EXPECT_EQ(uint8_t((*records)[70]), 0xFF);
    EXPECT_EQ(records->mid(0, 70), file.mid(0, 70));
    EXPECT_EQ(records->mid(76, 70), file.mid(72, 70));
}

TEST(RecordConversionPlan, BackupEndingInsideARecordKeepsTheRecordsBefore) {
    const StoreSpec* s = SpecOfCode(17);
    const CurrentLayout cur{17, s->recordSize, 0, 1};
    // The second record has only 30 of its 72 bytes, so one converted record of 76 bytes comes
    // out.
    const Bytes file = oldHeader(101, 50, 72) + pattern(72) + pattern(30);
    const auto records = ConvertRecordImages(cur, file.mid(100, 40), file);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 76);
}

TEST_F(RecordConversion, EachClerkTypeGivenDeniedRightsIsReportedOnce) {
    platform::takeUnsunkActivity();
    const StoreSpec& spec = *SpecOfCode(35);
    Bytes records;
    // The record with number 0 must not produce a line, which is why three records give two.
    for (uint16_t number : {3, 0, 7}) {
        Bytes r(136, '\0');
        put16(r, 0, number);
        putText(r, 4, number == 3 ? "Manager" : "Bar");
        records += r;
    }
    folder.write(BaseName() + QLatin1String(spec.extension), oldHeader(101, 150, 136) + records);
    auto store = openStore(spec);
    const QStringList lines = platform::takeUnsunkActivity().filter(QStringLiteral("access rights"));
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Clerk type 3 Manager"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Clerk type 7 Bar"))) << lines[1].toStdString();
    const ClerkTypeStruct type(platform::ByteView(store->FindRecord(7), ClerkTypeStruct::Size));
    EXPECT_EQ(type.accessRight(0), RightAllowed);
    // Right 0 is the one exception. The clerk type row of the table agrees: it sets bytes 137 to
    // 185 to 1 and leaves 136 zero.
    for (int n = 1; n < int(AccessRightCount); ++n) EXPECT_EQ(type.accessRight(n), RightDenied) << n;
}

class UnconvertibleFile : public RecordConversion {};

TEST_F(UnconvertibleFile, KeypadLayoutThatIsNotKnownIsKeptAndNeverWrittenOver) {
    platform::takeUnsunkActivity();
    const StoreSpec& spec = SpecOf(StoreKind::Keypad);
    const Bytes old = oldHeader(101, 150, 50510) + pattern(50510) + pattern(42000);
    folder.write(QStringLiteral("Corvix.tep"), old);
    // The store has no conversion for this keypad layout, so opening must leave it without records
    // and the file as it was, with the file named in the activity log.
    auto store = openStore(spec);
    EXPECT_TRUE(store->HoldsUnreadFile());
    EXPECT_EQ(store->FindRecord(1), nullptr);
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.tep")), old);
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("Corvix.tep"))) << lines.last().toStdString();
    // An explicit save has to be refused as well: the list is empty, and writing it out would
    // replace the old records.
    EXPECT_FALSE(store->SaveFile());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.tep")), old);
}

} // namespace
