// Damaged record files and settings blocks: whatever a load cannot use stays
// on disk (the file itself, or a copy under the backup name), and the journal
// names the file.

#include <gtest/gtest.h>
#include <functional>
#include <QDir>
#include <QFile>

#include "platform/activity.h"
#include "platform/files.h"
#include "tests/support/damage.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;
using namespace storefixtures;
using testsupport::Damage;

namespace {

// True when one of the lines contains the text. Callers pass lines they have already taken,
// because taking the activity empties it and a second take would find nothing.
bool journalNames(const QStringList& lines, const QString& what) {
    for (const QString& l : lines)
        if (l.contains(what)) return true;
    return false;
}

// One shape of record file. A countOffset other than 0 says that records carry a variable part:
// the element count sits at that byte, and elementSize is the length of one element. With both at
// 0 the records have a fixed length.
struct Layout {
    const char* name;
    bool keyed;
    uint16_t capacity, countOffset, elementSize;
};
const Layout kLayouts[] = {
    {"keyed", true, 51, 0, 0},
    {"keyed with a variable part", true, 10, 6, 4},
    {"sequential", false, 10, 0, 0},
};

// Builds a list on the file with 8-byte records, the key in the first two bytes and the flags in
// the next two, and D.tmp as the backup name. The file is loaded in the constructor, so it must be
// written before this is called.
std::unique_ptr<ListStruct> listOn(const Layout& l, const QString& file) {
    return std::make_unique<ListStruct>("D.tmp", l.capacity, 8, 9, file, l.keyed, 0, 2, nullptr, 2, 2, l.countOffset,
                                        l.elementSize);
}

// Three sound records with keys 1, 3 and 5. Where the layout has a variable part, the middle
// record gets the count 2 at byte 6 and two 4-byte elements, 8 bytes more. The long record thus
// lies between short ones, and a reader that gets its length wrong misses the last record.
QByteArray goodFile(const Layout& l) {
    QByteArray withElements = record(3, 30);
    if (l.countOffset) {
        // This is byte 6 of the record, the same place the layout above gives as its countOffset;
        // the two must be changed together.
        withElements[6] = 2;
        withElements += QByteArray("AAAABBBB");
    }
    return recordFile({record(1, 10), withElements, record(5, 50)}, 8, l.countOffset, l.elementSize ? l.elementSize : 1);
}

} // namespace

TEST(DamagedRecordFiles, DamagedBytesStayOnDiskAndTheJournalNamesTheFile) {
    for (const Layout& layout : kLayouts) {
        for (const auto& c : testsupport::kDamageCases) {
            SCOPED_TRACE(std::string(layout.name) + ", " + c.name);
            testsupport::TempProgramFolder tmp;
            // Lines left from an earlier case name d.dat as well and would satisfy the check
            // below, so they are dropped first.
            platform::takeUnsunkActivity();
            const QByteArray bad = testsupport::damaged(goodFile(layout), c.damage);
            tmp.write("d.dat", bad);
            auto list = listOn(layout, "d.dat");
            // Saving is the step that could write over bytes the load did not understand, so the
            // check of what is on disk comes after it.
            list->SaveFile();  // what the program does at exit
            const QStringList journal = platform::takeUnsunkActivity();
            EXPECT_TRUE(journalNames(journal, "d.dat")) << journal.join('\n').toStdString();
            // An empty file has no bytes to keep, but the journal must name it all the same.
            if (!bad.isEmpty()) {
                EXPECT_TRUE(testsupport::bytesKeptUnder(tmp.path(), bad));
            }
        }
    }
}

TEST(DamagedRecordFiles, ACutLastRecordIsKeptAsideAndCutSoAppendsStayAligned) {
    testsupport::TempProgramFolder tmp;
    platform::takeUnsunkActivity();
    const QByteArray file = fixture("last-record-cut-short.dat");
    // Rounds the file down to whole records: 150 bytes come before the first one, and each takes
    // 8. A file of 179 bytes, for example, has 29 after the block, which makes 3 whole records and
    // a length of 174.
    const qint64 whole = 150 + ((file.size() - 150) / 8) * 8;
    // Guards the test itself: a fixture that ended on a record boundary would have nothing to cut.
    ASSERT_NE(whole, file.size());
    tmp.write("tail.dat", file);
    auto list = std::make_unique<ListStruct>("K.tmp", 51, 8, 3, "tail.dat", true, 0, 2, nullptr, 2, 2, 0, 0);
    // The backup holds the complete file including the partial record, while the file in use is
    // shortened to its whole records.
    EXPECT_EQ(tmp.read("K.tmp"), file);
    EXPECT_EQ(tmp.read("tail.dat"), file.left(whole));
    EXPECT_TRUE(journalNames(platform::takeUnsunkActivity(), "K.tmp"));

    const QByteArray added = record(7, 70);
    ASSERT_TRUE(list->AddRecord(added.constData(), added.constData(), true));
    // The new record is on disk straight after AddRecord, with no SaveFile in between, and starts
    // exactly where the last whole record ends. Had the partial bytes stayed, it would begin in
    // the middle of a record.
    EXPECT_EQ(tmp.read("tail.dat"), file.left(whole) + added);
    // A second list reads the file afresh, so the values checked below come from disk and not from
    // the memory of the first list.
    auto reread = std::make_unique<ListStruct>("K.tmp", 51, 8, 3, "tail.dat", true, 0, 2, nullptr, 2, 2, 0, 0);
    ASSERT_NE(reread->FindRecord(7), nullptr);
    EXPECT_EQ(word(reread->FindRecord(7), 4), 70);
    EXPECT_EQ(word(reread->FindRecord(1), 4), 10);
}

TEST(DamagedRecordFiles, ALaterBackupNeverReplacesAnEarlierOne) {
    testsupport::TempProgramFolder tmp;
    // The backup name is taken before the list is built, so the damaged file has to go elsewhere.
    // It ends up in 1.tmp, and the earlier backup keeps its content.
    tmp.write("K.tmp", "an earlier backup");
    const QByteArray cut = fixture("layout-block-cut-short.dat");
    tmp.write("k.dat", cut);
    auto list = std::make_unique<ListStruct>("K.tmp", 51, 8, 3, "k.dat", true, 0, 2, nullptr, 2, 2, 0, 0);
    EXPECT_EQ(tmp.read("K.tmp"), "an earlier backup");
    EXPECT_EQ(tmp.read("1.tmp"), cut);
}

TEST(DamagedRecordFiles, AConversionIntoKeysBeyondTheStoreIsRefused) {
    testsupport::TempProgramFolder tmp;
    // The base name is set to match the file name, Corvix.tax, that the test writes below.
    SetBaseName(QStringLiteral("Corvix"));
    platform::takeUnsunkActivity();
    // No layout block: random bytes would be read as the oldest tax layout
    // from byte 0, with record numbers far beyond the store's 51.
    const StoreSpec& tax = SpecOf(StoreKind::Tax);
    const QByteArray raw = testsupport::randomBytes(tax.recordSize * 20, 5);
    tmp.write("Corvix.tax", raw);
    // Built from the values of the tax store itself, its code included, because the conversion of
    // older layouts is what this test has to reach.
    auto list = std::make_unique<ListStruct>(QString::fromLatin1(tax.backupName), tax.capacity, tax.recordSize,
                                             tax.code, "Corvix.tax", tax.keyed, tax.keyOffset, tax.keyLength, nullptr,
                                             tax.flagOffset, tax.flagLength, tax.countOffset, tax.elementSize);
    // The list remembers that its file was not taken in, and SaveFile then refuses. Without that,
    // the nearly empty list would be written over bytes nobody has read.
    EXPECT_TRUE(list->HoldsUnreadFile());
    EXPECT_FALSE(list->SaveFile());
    EXPECT_EQ(tmp.read("Corvix.tax"), raw);
    const QStringList journal = platform::takeUnsunkActivity();
    EXPECT_TRUE(journalNames(journal, "Record file Corvix.tax")) << journal.join('\n').toStdString();
    // The message gives the reason as well as the file: the keys lie past the 51 records the store
    // can hold.
    EXPECT_TRUE(journalNames(journal, "beyond the store's 51")) << journal.join('\n').toStdString();
}

// ---------------------------------------------------------------- settings block

namespace {
// Gives each test its own program folder and the base name that makes Corvix.sys the settings
// file. The folder is a member, so it exists before the constructor body sets the name.
class SettingsBlockFiles : public ::testing::Test {
protected:
    SettingsBlockFiles() { SetBaseName(QStringLiteral("Corvix")); }
    // The defaults as raw bytes, exactly one block long. Tests change single bytes of it, so
    // whatever a load then rejects is due to that change.
    QByteArray goodBlock() {
        SystemSettingsStruct b;
        b.SetDefaults();
        return QByteArray(reinterpret_cast<const char*>(b.data()), SystemSettingsStruct::Size);
    }
    testsupport::TempProgramFolder folder;
};
} // namespace

TEST_F(SettingsBlockFiles, DamagedBytesStayOnDiskAndTheJournalNamesTheFile) {
    for (const auto& c : testsupport::kDamageCases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder and one journal, so lines from the case before must not count
        // for this one.
        platform::takeUnsunkActivity();
        const QByteArray bad = testsupport::damaged(goodBlock(), c.damage);
        folder.write("Corvix.sys", bad);
        SystemSettingsStruct block;
        LoadSystemSettings(block);
        // As with the record files, it is the save after a bad load that could destroy the bytes.
        SaveSystemSettings(block);  // the save at the main window's creation
        const QStringList journal = platform::takeUnsunkActivity();
        EXPECT_TRUE(journalNames(journal, folder.file("Corvix.sys"))) << journal.join('\n').toStdString();
        if (!bad.isEmpty()) {
            EXPECT_TRUE(testsupport::bytesKeptUnder(folder.path(), bad));
        }
        // Whatever the damaged bytes say, these two switches must come out as 0 or 1.
        EXPECT_LE(block.sqlMode(), 1);
        EXPECT_LE(block.corporateLink(), 1);
        // Removes the copies set aside in this round. Otherwise a copy from an earlier case could
        // pass for the one the next case has to make.
        for (const QString& name : QDir(folder.path()).entryList({"Corvix.sys.damaged*"})) QFile::remove(folder.file(name));
    }
}

TEST_F(SettingsBlockFiles, RandomBytesNeverSwitchSqlModeOn) {
    QByteArray bad = testsupport::randomBytes(SystemSettingsStruct::Size, 7);
    // 1 is a valid value for this switch, so checking the switch alone would let it through. The
    // load has to reject the block because of its other bytes.
    bad[1874] = 1;   // SQL mode, as random bytes may well say
    bad[1881] = 9;
    folder.write("Corvix.sys", bad);
    SystemSettingsStruct block;
    LoadSystemSettings(block);
    EXPECT_EQ(block.sqlMode(), 0);
    // The copy is the file byte for byte, with the two bytes set above.
    EXPECT_EQ(folder.read("Corvix.sys.damaged"), bad);
}

TEST_F(SettingsBlockFiles, ABlockThatCannotBeReadIsNeverSavedOver) {
    const QByteArray good = goodBlock();
    folder.write("Corvix.sys", good);
    // Makes opening this one path fail while the layer is in use. The file itself stays sound,
    // which separates "cannot be read" from "is damaged".
    RefusedOpen refused(folder.file("Corvix.sys"));
    SystemSettingsStruct block;
    {
        // The layer is in place for this block alone. By the time of the save below the file can
        // be opened again, so the refusal there must come from the remembered failed load and not
        // from a failing open.
        platform::ScopedFileLayer use(&refused);
        platform::takeUnsunkActivity();
        LoadSystemSettings(block);
        EXPECT_TRUE(journalNames(platform::takeUnsunkActivity(), folder.file("Corvix.sys")));
    }
    // Makes the block differ from the file, so a save that went through would show in the bytes.
    block.setSqlMode(1);
    EXPECT_FALSE(SaveSystemSettings(block));
    EXPECT_EQ(folder.read("Corvix.sys"), good);
    // A load that succeeds lifts the refusal, and the next save is accepted.
    LoadSystemSettings(block);  // readable again: saved as usual
    EXPECT_TRUE(SaveSystemSettings(block));
}

// Damage the block's layout shows (random bytes over its start, a value out
// of its field's range, a text with no end) gives the defaults, keeps the
// file aside and names what is wrong.
TEST_F(SettingsBlockFiles, DamageTheLayoutShowsGivesTheDefaultsAndNamesIt) {
    // One kind of damage: the function changes a good block in place, and why is the reason the
    // journal line must give for it.
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        const char* why;
    };
    // Two-byte values are stored low byte first: E8 03 is 3 * 256 + 232 = 1000, and A0 05 is 5 *
    // 256 + 160 = 1440. The text cases fill a field over its whole width, so no zero byte is left
    // to end the text; 21 bytes from 102, for instance, cover 102 to 122.
    const Case cases[] = {
        {"random start", [](QByteArray& b) { b.replace(0, 150, testsupport::randomBytes(150, 11)); }, ""},
        {"rounding mode", [](QByteArray& b) { b[98] = 7; }, "byte 98 is 7"},
        {"rounding amount", [](QByteArray& b) { b[100] = char(0xE8); b[101] = 3; }, "rounding amount 1000"},
        {"update time", [](QByteArray& b) { b[258] = char(0xA0); b[259] = 0x05; }, "update time 2 is 1440"},
        {"price level name", [](QByteArray& b) { b.replace(102, 21, QByteArray(21, 'x')); }, "the text at 102 has no end"},
        {"language name", [](QByteArray& b) { b.replace(1758, 21, QByteArray(21, 'x')); }, "the text at 1758 has no end"},
        {"security level 10", [](QByteArray& b) { b.replace(2275, 21, QByteArray(21, 'x')); }, "the text at 2275 has no end"},
        {"card request file", [](QByteArray& b) { b.replace(2304, 260, QByteArray(260, 'x')); }, "the text at 2304 has no end"},
        {"card number mask", [](QByteArray& b) { b.replace(2992, 41, QByteArray(41, 'x')); }, "the text at 2992 has no end"},
        {"access level 8", [](QByteArray& b) { b.replace(3811, 33, QByteArray(33, 'x')); }, "the text at 3811 has no end"},
        {"account program", [](QByteArray& b) { b.replace(3849, 260, QByteArray(260, 'x')); }, "the text at 3849 has no end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::takeUnsunkActivity();
        QByteArray bad = goodBlock();
        // Set before the damage is applied, so a case that changes the same byte wins. In the
        // others it shows whether part of a rejected block still gets through, since the result
        // would then differ from the defaults.
        bad[98] = 1;  // a used value the defaults do not hold
        c.damage(bad);
        folder.write("Corvix.sys", bad);
        SystemSettingsStruct block;
        LoadSystemSettings(block);
        SystemSettingsStruct defaults;
        defaults.SetDefaults();
        // The whole block is compared: one bad value discards all the settings of the file, not
        // just the field concerned.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.data()), SystemSettingsStruct::Size),
                  QByteArray(reinterpret_cast<const char*>(defaults.data()), SystemSettingsStruct::Size));
        EXPECT_EQ(folder.read("Corvix.sys.damaged"), bad);
        const QStringList journal = platform::takeUnsunkActivity();
        // The text includes the opening bracket, so the reason has to follow directly after the
        // fixed part of the message.
        EXPECT_TRUE(journalNames(journal, "holds values no settings block has (" + QString::fromLatin1(c.why)))
            << journal.join('\n').toStdString();
        // Frees the plain name Corvix.sys.damaged, which the next round reads its copy from.
        for (const QString& name : QDir(folder.path()).entryList({"Corvix.sys.damaged*"})) QFile::remove(folder.file(name));
    }
    // The good block is used as it is.
    QByteArray good = goodBlock();
    // The same byte as in the loop, this time without damage. It is loaded as 1, so the value
    // itself was not what led to the defaults above.
    good[98] = 1;
    folder.write("Corvix.sys", good);
    SystemSettingsStruct block;
    LoadSystemSettings(block);
    EXPECT_EQ(block.roundingMode(), 1);
}

// ---------------------------------------------------------------- zero-keyed records

// A record zeroed between good ones (a block of zero bytes written over it)
// keeps the file under the backup name and is named in the journal; the
// others load. Zero-keyed records after the last good one are no damage.
TEST(DamagedRecordFiles, AZeroKeyedRecordBetweenGoodOnesKeepsTheFileAsideAndIsNamed) {
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        const QByteArray zero(8, '\0');
        {
        // The list and its folder live in an inner block and are gone before the second folder is
        // made, because both halves use the names z.dat and Z.tmp.
        testsupport::TempProgramFolder tmp;
        platform::takeUnsunkActivity();
        // Two of the five records are zeroed, but the journal must count one: the third lies
        // before record 4, while the fifth has no good record after it.
        const QByteArray bad = recordFile({record(1, 10), record(2, 20), zero, record(4, 40), zero}, 8, 0, 1);
        tmp.write("z.dat", bad);
        auto list = std::make_unique<ListStruct>("Z.tmp", 51, 8, 9, "z.dat", keyed, 0, 2, nullptr, 2, 2, 0, 0);
        const QStringList journal = platform::takeUnsunkActivity();
        EXPECT_TRUE(journalNames(journal, "Record file z.dat holds 1 record(s) with key 0 between good records (the "
                                          "first is record 3 of the file)"))
            << journal.join('\n').toStdString();
        EXPECT_TRUE(journalNames(journal, "kept as Z.tmp")) << journal.join('\n').toStdString();
        EXPECT_EQ(tmp.read("Z.tmp"), bad);
        int found = 0;
        int32_t cursor = -1;
        // Walks the list from its start until Next returns false. Records 1, 2 and 4 remain, so
        // the gap does not end the load.
        for (list->First(cursor); list->Next(cursor);) ++found;
        EXPECT_EQ(found, 3);
        }
        // Zero-keyed records only at the end: no line, no copy.
        testsupport::TempProgramFolder clean;
        platform::takeUnsunkActivity();
        clean.write("z.dat", recordFile({record(1, 10), record(2, 20), zero}, 8, 0, 1));
        auto fine = std::make_unique<ListStruct>("Z.tmp", 51, 8, 9, "z.dat", keyed, 0, 2, nullptr, 2, 2, 0, 0);
        // The part of the message common to this kind of damage must be absent, and so must the
        // backup copy.
        EXPECT_FALSE(journalNames(platform::takeUnsunkActivity(), "key 0"));
        EXPECT_FALSE(QFile::exists(clean.path() + "/Z.tmp"));
    }
}
