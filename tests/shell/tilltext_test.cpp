/*
 * Checks how start-up prepares the till text, trading date and button update files in a fresh
 * program folder, by comparing their bytes before and after. The base name must be set first
 * because it forms the file names. The text file is a plain run of 92 entries of 16 bytes,
 * addressed by position.
 */
#include <gtest/gtest.h>
#include <fcntl.h>

#include "platform/files.h"
#include "shell/startup.h"
#include "tests/support/tempfolder.h"
#include "tillstore/datedfiles.h"
#include "tillstore/programvalues.h"

namespace {

// Entry 3, for example, is bytes 48 to 63.
QByteArray entry(const QByteArray& file, int n) { return file.mid(n * 16, 16); }

} // namespace

TEST(TillTextFile, FirstStartWritesEveryDefaultEntry) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName("Corvix");
    shell::PrepareTillTextFile();
    const QByteArray f = home.read("Corvix.int");
    ASSERT_EQ(f.size(), 92 * 16);
    // The explicit length brings the closing zero into the comparison, so a longer text with the
    // same beginning would fail.
    EXPECT_TRUE(entry(f, 0).startsWith(QByteArray("$\0", 2)));
    EXPECT_TRUE(entry(f, 3).startsWith(QByteArray("Subtotal\0", 9)));
    EXPECT_TRUE(entry(f, 38).startsWith(QByteArray("JAN\0", 4)));
    EXPECT_EQ(entry(f, 85)[0], '\0');
}

// A file of 67 entries counts as 66, so entry 66 gets its default again; the
// entries before it stay as they are.
TEST(TillTextFile, ShortFileIsCompletedAndEntry66Rewritten) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName("Corvix");
    // The filler has no zero bytes and matches no default, so a rewritten entry can be told from a
    // kept one.
    home.write("Corvix.int", QByteArray(67 * 16, 'x'));
    shell::PrepareTillTextFile();
    const QByteArray f = home.read("Corvix.int");
    ASSERT_EQ(f.size(), 92 * 16);
    EXPECT_EQ(entry(f, 65), QByteArray(16, 'x'));
    EXPECT_NE(entry(f, 66), QByteArray(16, 'x'));
    EXPECT_NE(entry(f, 67), QByteArray(16, 'x'));
}

// Exactly one blank before the zero counts as unnamed; two blanks are a name and stay. The
// replacement fills 14 characters and its zero, so the last byte, marked Z, must survive in every
// case.
TEST(TillTextFile, BlankRemoteTillNameBecomesNoRemoteTill) {
    struct Case {
        QByteArray stored, expected;
    } cases[] = {
        {QByteArray(" \0abcdefghijklmZ", 16), QByteArray("No remote till\0Z", 16)},
        {QByteArray("  \0bcdefghijklmZ", 16), QByteArray("  \0bcdefghijklmZ", 16)},
        {QByteArray("Bar 2\0ghijklmnoZ", 16), QByteArray("Bar 2\0ghijklmnoZ", 16)},
    };
    for (const Case& c : cases) {
        testsupport::TempProgramFolder home;
        tillstore::SetBaseName("Corvix");
        QByteArray file(92 * 16, '\0');
        file.replace(66 * 16, 16, c.stored);
        home.write("Corvix.int", file);
        shell::PrepareTillTextFile();
        EXPECT_EQ(entry(home.read("Corvix.int"), 66), c.expected);
    }
}

TEST(TillTextFile, ExistingTradingDateFileIsReadNotRewritten) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName("Corvix");
    QByteArray trd(20, '\0');
    trd[4] = 6;  // start hour
    // The year is stored low byte first: 0xE0 and 0x07 make 0x07E0, which is 2016.
    trd[12] = 1, trd[14] = 7, trd[16] = char(0xE0), trd[17] = 0x07;  // 1 July 2016
    // Marks the last byte, so the comparison of the whole file would reveal a rewrite that drops
    // it.
    trd[19] = 'k';
    home.write("Corvix.trd", trd);
    shell::PrepareTradingDateFile();
    EXPECT_EQ(shell::TradingDateRecord().startHour(), 6);
    EXPECT_EQ(home.read("Corvix.trd"), trd);
    // Sale times are counted against the day start the file holds.
    int hour = -1, minute = -1;
    tillstore::GetTradingDayStart(hour, minute);
    EXPECT_EQ(hour, 6);
    EXPECT_EQ(minute, 0);

    // The newer folder takes over as the program folder. A missing file is created with 20 bytes,
    // and the record in memory must fall back from hour 6 to 0.
    testsupport::TempProgramFolder empty;
    shell::PrepareTradingDateFile();
    EXPECT_EQ(empty.read("Corvix.trd").size(), 20);
    EXPECT_EQ(shell::TradingDateRecord().startHour(), 0);

    // A missing button file is created empty.
    shell::PrepareButtonUpdateFile();
    EXPECT_TRUE(empty.exists("Corvix.cnb"));
    EXPECT_EQ(empty.read("Corvix.cnb").size(), 0);
}
