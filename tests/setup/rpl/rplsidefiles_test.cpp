// The interface-file lines (trading times and the .trd file, additional
// journals, rounding, file-name dates), the till text file with its prompt
// line, export lines and currency symbol, and the record look-ups by name.
#include "tests/setup/rpl/rplfixture.h"

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "setup/rpl/rpllookups.h"
#include "setup/rpl/rplprompts.h"
#include "tests/support/hex.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/prodrecords.h"
#include "tillstore/updateflags.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;

namespace {
// Entry n takes the 16 bytes from n * 16, so entry 3 starts at byte 48. Past the end of the file
// the result is shorter or empty.
QByteArray entry(const QByteArray& file, int n) { return file.mid(n * 16, 16); }
// The low byte comes first: 2C 01 gives 300. The casts to uint8_t stop a byte above 127 from
// spreading its sign into the high byte.
uint16_t word(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }
} // namespace

TEST_F(RplRunTest, TradingTimesGoToTheTradingDateFileAtOnce) {
    // The rows build on each other: a refused row expects the time left by the row before. Hour 25
    // is dropped while its minute is taken, giving 6:45, but 24:10 and 7:60 change nothing and the
    // time stays at 5:00.
    const struct {
        const char* line;
        int hour, minute;
        bool refused;
    } cases[] = {
        {"eTR, 06,30\n", 6, 30, false},
        {"eTR, 25, 45\n", 6, 45, false},  // above the maximum: the hour stays
        {"dTR, 5, 0\n", 5, 0, false},
        {"eTR, 24, 10\n", 5, 0, true},    // no time of day: refused whole
        {"eTR, 7, 60\n", 5, 0, true},
        {"eTR, x\n", 5, 0, true},
    };
    for (const auto& k : cases) {
        // The refusals are counted per line, so messages of earlier rows must be gone.
        lines.clear();
        runFile(k.line);
        // The file is read after each run: the hour is the word at 4 and the minute the word at 2.
        // The copy held in memory must show the same minute.
        const QByteArray trd = home.read(tillstore::TradingDateFileName());
        ASSERT_EQ(trd.size(), 20) << k.line;
        EXPECT_EQ(word(trd, 4), k.hour) << k.line;
        EXPECT_EQ(word(trd, 2), k.minute) << k.line;
        EXPECT_EQ(word(tradingDate_, 2), k.minute) << k.line;
        EXPECT_EQ(journalled().filter(QStringLiteral("Invalid Line Format: #1")).size(), k.refused ? 1 : 0)
            << k.line;
    }
}

TEST_F(RplRunTest, AdditionalJournalLinesKeepThePathAndRefuseIdsTheStoreCannotHold) {
    tillstore::ListStruct& ajl = store(tillstore::StoreKind::AuditJournal);
    tillstore::Record<tillstore::AJLStruct> r;
    r.Clear();
    r.setNumber(3);
    // The eAJ lines carry a name and no path, so this path has to survive the edit of record 3.
    r.setPath(QStringLiteral("/srv/journals"));
    ajl.PutRecord(3, r.data(), 0, 0, true);
    runFile("eAJ, 3, \"abcdefghijk\"\neAJ, 11, \"ext\"\neAJ, 0, \"ext\"\neAJ, 4, \"\"\naAJ, 5, \"five\"\n");
    const tillstore::AJLStruct three(platform::ByteView(ajl.FindRecord(3), tillstore::AJLStruct::Size));
    EXPECT_EQ(three.name(), QStringLiteral("abcdefghi"));
    EXPECT_EQ(three.path(), QStringLiteral("/srv/journals"));
    EXPECT_NE(ajl.FindRecord(5), nullptr);
    EXPECT_EQ(ajl.FindRecord(4), nullptr);
    EXPECT_EQ(journalled().filter(QStringLiteral("Invalid")),
              (QStringList{QStringLiteral("Invalid ID2"), QStringLiteral("Invalid ID3"),
                           QStringLiteral("Invalid Line Format: #4")}));
    // The store file is written at the end of the run.
    EXPECT_TRUE(platform::readWholeFile(ajl.FilePath()).value_or(QByteArray()).contains("five"));

    // 0 is no record and deletes nothing, whereas -1 deletes the whole list.
    runFile("dAJ, 0\n");
    EXPECT_NE(ajl.FindRecord(3), nullptr);
    runFile("dAJ, 5\n");
    EXPECT_EQ(ajl.FindRecord(5), nullptr);
    runFile("dAJ, -1\n");
    EXPECT_EQ(ajl.FindRecord(3), nullptr);
}

TEST_F(RplRunTest, RoundingAndFileFormatLines) {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    // Each row states all three settings after its line, starting from what the row before left.
    // Mode 5 is not taken and becomes 0 while its amount 50 is stored; the dRD line, the mode -1
    // and the dFF line change nothing, and eFF without a value sets 0.
    const struct {
        const char* line;
        int mode, amount, yearFirst;
    } cases[] = {
        {"eRD, 2\n", 2, 0, 0},     {"eRD, 5, 50\n", 0, 50, 0}, {"dRD, 1, 5\n", 0, 50, 0},
        {"eRD, -1, 5\n", 0, 50, 0}, {"eFF, 1\n", 0, 50, 1},     {"dFF, 0\n", 0, 50, 1},
        {"eFF\n", 0, 50, 0},
    };
    for (const auto& k : cases) {
        runFile(k.line);
        EXPECT_EQ(s.roundingMode(), k.mode) << k.line;
        EXPECT_EQ(s.roundingAmount(), k.amount) << k.line;
        EXPECT_EQ(s.yearFirstFileNames(), k.yearFirst) << k.line;
    }
    // The settings must have reached the file too: the word at 100 is the rounding amount, 50.
    const QByteArray sys = home.read(QStringLiteral("Corvix.sys"));
    EXPECT_EQ(uint8_t(sys[500]), 0);
    EXPECT_EQ(word(sys, 100), 50);
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukSystem), 1);
}

TEST_F(RplRunTest, PromptLinesWriteTheTillTextFileAndFlagEveryTill) {
    // The second text fills its 16 bytes with no room for a closing zero, so entry 5 is checked
    // for an overrun. 92 is the highest number an eN line takes here; 93 is refused in the next
    // run.
    runFile("eN, 3, \"Sub Total\"\neN, 4, \"Sixteen chars ok\"\neN, 92, \"X\"\n");
    const QByteArray file = tillText();
    EXPECT_EQ(file.mid(48, 10), QByteArray("Sub Total\0", 10));
    EXPECT_EQ(entry(file, 4), QByteArray("Sixteen chars ok"));
    EXPECT_EQ(entry(file, 5).left(6), QByteArray("Total\0", 6)) << "the next entry is untouched";
    EXPECT_EQ(entry(file, 92).left(2), QByteArray("X\0", 2));
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukTillPrompts), 1);

    lines.clear();
    // The first three lines are refused: a number too high, a negative one and a text without
    // quotes. The other five are accepted and are checked one by one below.
    runFile("eN, 93, \"X\"\neN, -1, \"X\"\neN, 7, word\ndN, 83\ndN, 200\neN, 6\neN, 2, \"\"\neN, 9, \"a\\2Cb\"\n");
    const QByteArray after = tillText();
    EXPECT_EQ(journalled().filter(QStringLiteral("Invalid Line Format")),
              (QStringList{QStringLiteral("Invalid Line Format: #1"), QStringLiteral("Invalid Line Format: #2"),
                           QStringLiteral("Invalid Line Format: #3")}));
    // The standard text of entry 83 is exactly 16 characters long, so entry 84 is checked to show
    // that restoring it did not spill over.
    EXPECT_EQ(entry(after, 83), QByteArray("Use Power Switch"));
    EXPECT_EQ(entry(after, 84).left(11), QByteArray("Ball Tray?\0", 11));
    // Entry 200 is the 201st, counting from 0. Rounding up allows for a last entry that is not
    // written to its full 16 bytes.
    EXPECT_EQ((after.size() + 15) / 16, 201) << "dN, 200 lengthens the file";
    EXPECT_EQ(entry(after, 200).left(1), QByteArray(1, '\0'));
    EXPECT_EQ(entry(after, 6).left(7), QByteArray("Change\0", 7)) << "a missing text keeps the entry";
    EXPECT_EQ(entry(after, 2).left(1), QByteArray(1, '\0')) << "\"\" empties it";
    EXPECT_EQ(entry(after, 9).left(4), QByteArray("a,b\0", 4));
    EXPECT_EQ(entry(after, 3).left(10), QByteArray("Sub Total\0", 10));

    // -1 restores the standard texts: "Sub Total" goes back to "Subtotal".
    runFile("dN, -1\n");
    EXPECT_EQ(entry(tillText(), 3).left(9), QByteArray("Subtotal\0", 9));
}

TEST_F(RplRunTest, AmountsReadTheCurrencySymbolOfTheTillTextFileDuringARun) {
    // A remembered symbol outlives a test, so a "$" kept from an earlier one has to go first.
    ForgetRememberedCurrencySymbol();
    // The amount on the second line has the symbol that the first line has just written, so the
    // run must read it from the file it is itself holding open.
    runFile("eN, 0, \"EUR\"\neB, 1, \"A\", 0, EUR3.50, 0, 0\n");
    const QByteArray cnb = home.read(tillstore::ButtonUpdateFileName());
    ASSERT_EQ(cnb.size(), 44);
    // 3.50 is 350 hundredths, 0x015E, stored with the low byte first.
    EXPECT_EQ(cnb.mid(24, 4).toHex(' '), QByteArray("5e 01 00 00"));
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR")) << "nothing remembered \"$\" while the run held the file";
}

// Entry 0 is read afresh while the file can be read; a file that is missing,
// held by another opener or empty gives "$", which stays after the file is
// back. The program's own readers on several threads never count as another
// opener.
TEST(CurrencySymbol, EntryZeroOrDollarRememberedOnceTheFileCannotBeRead) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    const QString name = TillTextFileName();
    // The entry ends at its zero byte: the z characters behind it and the x characters of entry 1
    // must not show up in the symbol.
    const QByteArray eur = QByteArray("EUR\0zzzzzzzzzzzz", 16) + QByteArray(16, 'x');
    const QByteArray sixteen("Sixteen chars ok");

    ForgetRememberedCurrencySymbol();
    home.write(name, eur);
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR"));
    // The new file has the same size as the old one, so a reader that went by size alone would
    // still answer EUR.
    home.write(name, sixteen + QByteArray(16, 'x'));
    EXPECT_EQ(GetCurrencySymbol(), sixteen) << "read afresh; a full entry ends after its 16 bytes";

    home.write(name, eur);
    std::vector<std::thread> readers;
    std::atomic<int> dollars{0};
    // 8 threads with 300 calls each make 2400 reads. The failures are counted in an atomic and
    // checked once, after the joins.
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                if (GetCurrencySymbol() != QByteArray("EUR")) ++dollars;
        });
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(dollars.load(), 0) << "concurrent readers found the file held by each other";

    struct Case {
        const char* what;
        // The returned handle decides how long the file stays held. The first two cases return an
        // empty handle, the third one that keeps the file open exclusively.
        std::function<platform::FileHandle()> make;
    } cases[] = {
        {"missing", [&] { QFile::remove(home.file(name)); return platform::FileHandle(); }},
        {"empty", [&] { home.write(name, {}); return platform::FileHandle(); }},
        {"held by another opener", [&] {
             home.write(name, eur);
             return platform::FileHandle(
                 tillstore::OpenProgramFile(name, O_RDWR, platform::ShareMode::Exclusive));
         }},
    };
    for (const Case& c : cases) {
        // The case before has left "$" remembered, which would make this one pass without looking
        // at the file.
        ForgetRememberedCurrencySymbol();
        {
            // The holder lives to the end of this block, so the file is free again when it is
            // rewritten below.
            platform::FileHandle holder = c.make();
            EXPECT_EQ(GetCurrencySymbol(), QByteArray("$")) << c.what;
        }
        home.write(name, eur);
        EXPECT_EQ(GetCurrencySymbol(), QByteArray("$")) << c.what << ": remembered after the file is back";
    }
    // Leaves nothing remembered for the tests that follow.
    ForgetRememberedCurrencySymbol();
}

// A file left alone for long is not read again while it stays as it is
// (same file under the name, size and time stamp); any change to it is
// seen at the next call, and a held file still gives "$".
TEST(CurrencySymbol, ASettledFileIsReadAgainOnceItChanges) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    const QString name = TillTextFileName();
    // Call this after the write, which would otherwise renew the time stamp. The ASSERT leaves
    // just the lambda: a failure marks the test but the caller goes on.
    const auto settle = [&] {
        // As a file last written a minute ago: its next read is kept.
        const struct timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, home.file(name).toLocal8Bit().constData(), past, 0), 0);
    };
    const QByteArray tail(16, 'x');
    // The cases change different marks of the file. The first keeps the size of 32 bytes and has a
    // new time stamp, the second puts another file under the name, and the third grows the file to
    // 48 bytes.
    struct Case {
        const char* what;
        std::function<void()> change;
        QByteArray expected;
    } cases[] = {
        {"rewritten in place, same size", [&] { home.write(name, QByteArray("GBP\0", 4) + QByteArray(12, 'y') + tail); },
         "GBP"},
        {"replaced by a rename",
         [&] {
             home.write(QStringLiteral("inter.tmp"), QByteArray("CHF\0", 4) + QByteArray(12, 'y') + tail);
             ASSERT_EQ(::rename(home.file(QStringLiteral("inter.tmp")).toLocal8Bit().constData(),
                                home.file(name).toLocal8Bit().constData()),
                       0);
         },
         "CHF"},
        {"made longer", [&] { home.write(name, QByteArray("NOK\0", 4) + QByteArray(12, 'y') + tail + tail); }, "NOK"},
    };
    for (const Case& c : cases) {
        ForgetRememberedCurrencySymbol();
        home.write(name, QByteArray("EUR\0", 4) + QByteArray(12, 'z') + tail);
        settle();
        EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR")) << c.what;
        // Nothing has changed since the call before, so this answer may come from what was kept;
        // the change that follows must still be noticed.
        EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR")) << c.what << ": kept";
        c.change();
        EXPECT_EQ(GetCurrencySymbol(), c.expected) << c.what;
    }

    ForgetRememberedCurrencySymbol();
    home.write(name, QByteArray("EUR\0", 4) + QByteArray(12, 'z') + tail);
    settle();
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR"));
    {
        // Opening alters neither the size nor the time stamp, so the hold itself has to be noticed
        // for the answer to become "$".
        platform::FileHandle holder(tillstore::OpenProgramFile(name, O_RDWR, platform::ShareMode::Exclusive));
        ASSERT_TRUE(holder.valid());
        EXPECT_EQ(GetCurrencySymbol(), QByteArray("$")) << "a held file is not read from what was kept";
    }
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("$")) << "remembered";

    // Drops the "$" remembered above. The file still says EUR and is read and kept once more
    // before it is removed.
    ForgetRememberedCurrencySymbol();
    settle();
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("EUR"));
    ASSERT_TRUE(QFile::remove(home.file(name)));
    EXPECT_EQ(GetCurrencySymbol(), QByteArray("$")) << "a removed file is missing, not kept";
    ForgetRememberedCurrencySymbol();
}

TEST_F(RplRunTest, PromptExportSkipsEntry85AndEscapesTexts) {
    runFile("eN, 9, \"a\\2Cb\"\n");
    // This local hides the fixture's member of the same name. The text starts with a line break
    // because the break stands before each line, and the numbers are right-aligned in five
    // columns.
    const QByteArray lines = ExportRPLPromptLines();
    EXPECT_TRUE(lines.startsWith("\r\neN,    0, \"$\"\r\neN,    1, \".\""));
    EXPECT_TRUE(lines.contains("\r\neN,    9, \"a\\2Cb\""));
    EXPECT_FALSE(lines.contains("eN,   85"));
    // Shows that the export goes on after the gap at 85.
    EXPECT_TRUE(lines.contains("eN,   86,"));
}

TEST_F(RplRunTest, LookUpsByNameCreateMissingRecordsWithTheFirstFreeNumber) {
    tillstore::ListStruct& categories = store(tillstore::StoreKind::Category);
    // Number 3 is left free between used ones, so the first free number differs from the one after
    // the highest, 5.
    for (int n : {1, 2, 4}) {
        tillstore::Record<tillstore::CategoryStruct> c;
        c.setNumber(uint16_t(n));
        c.setName(QStringLiteral("Cat %1").arg(n));
        categories.PutRecord(uint32_t(n), c.data(), 0, tillstore::CategoryStruct::Size);
    }
    tillstore::Record<tillstore::CategoryStruct> wanted;
    wanted.setName(QStringLiteral("cat 4"));
    EnterCategoryList(wanted, categories);
    EXPECT_EQ(wanted.number(), 3) << "letter case makes another category";
    ASSERT_NE(categories.FindRecord(3), nullptr);
    // The exact name finds the stored category and takes over its number 4 instead of making
    // another.
    tillstore::Record<tillstore::CategoryStruct> again;
    again.setName(QStringLiteral("Cat 4"));
    EnterCategoryList(again, categories);
    EXPECT_EQ(again.number(), 4);
    tillstore::Record<tillstore::CategoryStruct> high;
    // A number set beforehand is not replaced by a free one, and with 253 the record is not
    // stored.
    high.setNumber(253);
    high.setName(QStringLiteral("Too high"));
    EnterCategoryList(high, categories);
    EXPECT_EQ(categories.FindRecord(253), nullptr);

    tillstore::ListStruct& keypads = store(tillstore::StoreKind::Keypad);
    tillstore::Record<tillstore::KeypadStruct> pad;
    pad.setName(QStringLiteral("Bar"));
    // False means the keypad was not there and has been created, here as number 1. The same name
    // then gives true and the same number.
    EXPECT_FALSE(EnterKeypadByName(pad, keypads));
    EXPECT_EQ(pad.number(), 1);
    tillstore::Record<tillstore::KeypadStruct> same;
    same.setName(QStringLiteral("Bar"));
    EXPECT_TRUE(EnterKeypadByName(same, keypads));
    EXPECT_EQ(same.number(), 1);

    // The id goes in and the rest of the record comes back in the same object; an unknown id gives
    // false.
    tillstore::Record<tillstore::TillStruct> t;
    t.setTillId(12);
    EXPECT_TRUE(FindTillByID(t, tills()));
    EXPECT_EQ(t.name(), QStringLiteral("Till 12"));
    t.setTillId(99);
    EXPECT_FALSE(FindTillByID(t, tills()));
}

TEST_F(RplRunTest, PLUFlagsForADeviceKindReachOfflineTillsOnce) {
    // Kind 0 reaches the three tills, kind 15 just this one. The call for product 12 is made
    // twice: listed twice, it would also stand in the second pending entry, where tills 11 and 12
    // must show 0 and till 13 must show 30.
    tillstore::TillStruct(till(13)).setDeviceTypeByte(15);
    SetTerminalsPLUFlagForKind(tills(), 12, 0);
    SetTerminalsPLUFlagForKind(tills(), 12, 0);
    SetTerminalsPLUFlagForKind(tills(), 30, 15);
    for (uint16_t id : {11, 12, 13}) {
        EXPECT_EQ(till(id).update(tillstore::ukPLUs), 1);
        EXPECT_EQ(till(id).pending(tillstore::TillStruct::PendingPLUs, 0), 12);
        EXPECT_EQ(till(id).pending(tillstore::TillStruct::PendingPLUs, 1), id == 13 ? 30 : 0) << id;
    }
}
