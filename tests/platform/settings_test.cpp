/*
 * Runs the settings store against real files in a temporary program folder, most tests once for
 * the machine root and once for the user root. A test writes through store(), then calls
 * SettingsStore::reset() where the next read has to come from disk. Failed writes and refused
 * opens are made by installing a FileLayer with ScopedFileLayer, damage by writing bytes straight
 * to the file. What the store reports is collected with takeUnsunkActivity(), called once
 * beforehand to empty it. The last tests cover groups, which put off file writes or file checks
 * until the outermost group ends.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include "platform/activity.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/settingsgroup.h"
#include "tests/support/damage.h"
#include "tests/support/refusedopen.h"
#include "tests/support/tempfolder.h"

using platform::SettingsRoot;
using platform::SettingsStore;

namespace {

const QString kKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// The folder is a member, so it is made before SetUp and removed after TearDown: both resets run
// while it is in place, and no values cached by one test reach the next.
class SettingsTest : public ::testing::TestWithParam<SettingsRoot> {
protected:
    void SetUp() override { SettingsStore::reset(); }
    void TearDown() override { SettingsStore::reset(); }
    SettingsStore& store() { return SettingsStore::of(GetParam()); }
    testsupport::TempProgramFolder folder;
};

// Settings files are replaced by renaming a new file over the old one, so refusing the rename
// alone makes a write fail at its last step, with the old file still whole.
class FailingRename : public platform::FileLayer {
public:
    bool rename(const QString&, const QString&) override { return false; }
};

} // namespace

TEST_P(SettingsTest, TypedValuesRoundTripAndWrongTypeReadsMissing) {
    // The equals sign, quotes, backslash and line feed would each upset a file of name=kind:value
    // lines if they were written as they stand.
    ASSERT_TRUE(store().writeString(kKey, "Name", "Caf\u00e9 = \"bar\"\\x\nline"));
    // The smallest 32-bit integer, spelled as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    ASSERT_TRUE(store().writeInteger(kKey, "Count", -2147483647 - 1));
    // Needs more than 32 bits, so a currency narrowed to an int on the way would come back
    // different.
    ASSERT_TRUE(store().writeCurrency(kKey, "Float", 123456789012345));
    // 0.1 has no exact binary form: the equality below holds only if the text written has enough
    // digits to give back the same double.
    ASSERT_TRUE(store().writeDouble(kKey, "Rate", 0.1));

    SettingsStore::reset();  // read back from the file, not the cache
    EXPECT_EQ(store().readString(kKey, "Name"), QString("Caf\u00e9 = \"bar\"\\x\nline"));
    EXPECT_EQ(store().readInteger(kKey, "Count"), -2147483647 - 1);
    EXPECT_EQ(store().readCurrency(kKey, "Float"), 123456789012345);
    EXPECT_EQ(store().readDouble(kKey, "Rate"), 0.1);

    // Each value read through another type is missing.
    EXPECT_FALSE(store().readInteger(kKey, "Name"));
    EXPECT_FALSE(store().readString(kKey, "Count"));
    EXPECT_FALSE(store().readDouble(kKey, "Float"));
    EXPECT_FALSE(store().readCurrency(kKey, "Rate"));
    EXPECT_FALSE(store().readString(kKey, "Absent"));
    // The name exists under the parent key, and a lookup in a subkey does not fall back to it.
    EXPECT_FALSE(store().readString(kKey + "\\Other", "Name"));
}

// An encrypted password is any bytes as text, NUL among them: the file that
// holds it stays readable, so the store keeps taking writes.
TEST_P(SettingsTest, ATextHoldingANulCharacterKeepsTheFileReadable) {
    // The length 7 is given for the first piece, and the NUL is added as a QChar. The backslash
    // and zero that follow are two ordinary characters: an escape that wrote NUL that way without
    // also escaping backslashes would read both back alike.
    const QString password = QString::fromLatin1("\x2e\x22\n=\xf3xw", 7) + QChar(0) + QStringLiteral("\\0") + QChar(1) + QStringLiteral("end");
    ASSERT_TRUE(store().writeString(kKey, "DatabasePassword", password));
    ASSERT_TRUE(store().writeString(kKey, "Backend", "PostgreSQL"));
    SettingsStore::reset();
    EXPECT_EQ(store().readString(kKey, "DatabasePassword"), password);
    // The reset before this makes the store parse its file first, and a file it could not parse
    // would refuse the write.
    EXPECT_TRUE(store().writeString(kKey, "Backend", "SQLite")) << "the store was set aside as damaged";
    SettingsStore::reset();
    EXPECT_EQ(store().readString(kKey, "Backend"), QString("SQLite"));
    EXPECT_EQ(store().readString(kKey, "DatabasePassword"), password);
}

TEST_P(SettingsTest, NamesCompareWithoutCaseAndKeysListTheirValues) {
    ASSERT_TRUE(store().writeInteger(kKey, "AutoStart", 1));
    // Key and name differ from the first write in case alone, so this replaces the value 1 instead
    // of adding a second one.
    ASSERT_TRUE(store().writeInteger(kKey.toUpper(), "AUTOSTART", 2));
    EXPECT_EQ(store().readInteger(kKey, "autostart"), 2);
    // One entry, in the spelling of the first write: overwriting under another case does not
    // rename the value.
    EXPECT_EQ(store().valueNames(kKey), QStringList{"AutoStart"});
    EXPECT_TRUE(store().keyExists("\\" + kKey));
    // A name holding the separator, and next one that looks like a section heading, with values
    // that could pass for a separator and a comment. The reset below sends them through the file's
    // own escaping.
    EXPECT_TRUE(store().writeString(kKey, "a=b", "="));
    EXPECT_TRUE(store().writeString(kKey, "[x]", ";"));
    SettingsStore::reset();
    EXPECT_EQ(store().readString(kKey, "a=b"), QString("="));
    EXPECT_EQ(store().readString(kKey, "[x]"), QString(";"));
    EXPECT_TRUE(store().removeValue(kKey, "AUTOSTART"));
    EXPECT_FALSE(store().readInteger(kKey, "AutoStart"));
    // The value went with the call above, so there is nothing to remove and the answer is false.
    EXPECT_FALSE(store().removeValue(kKey, "AutoStart"));
}

TEST_P(SettingsTest, RemovingAKeyTakesItsValuesAndEveryKeyBelowIt) {
    const QString forms = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms");
    ASSERT_TRUE(store().writeInteger(forms, "Top", 10));
    // This key and the one below it have no removal of their own, so they can go only along with
    // Forms.
    ASSERT_TRUE(store().writeInteger(forms + "\\TfrmPLU", "Width", 640));
    ASSERT_TRUE(store().writeString(forms + "\\TfrmPLU\\Columns", "Order", "1,2,3"));
    // A neighbour whose name only begins the same way is not below the key.
    ASSERT_TRUE(store().writeInteger(forms + "Old", "Top", 1));
    ASSERT_TRUE(store().writeInteger(kKey, "Port", 5));

    // Case and the leading and trailing separators do not matter, as for any key.
    EXPECT_TRUE(store().removeKey("\\" + forms.toUpper() + "\\"));
    SettingsStore::reset();
    for (const QString& gone : {forms, forms + "\\TfrmPLU", forms + "\\TfrmPLU\\Columns"}) {
        SCOPED_TRACE(gone.toStdString());
        EXPECT_FALSE(store().keyExists(gone));
        EXPECT_TRUE(store().valueNames(gone).isEmpty());
    }
    EXPECT_EQ(store().readInteger(forms + "Old", "Top"), 1);
    EXPECT_EQ(store().readInteger(kKey, "Port"), 5);
    EXPECT_FALSE(store().removeKey(forms));
    // An empty path is not taken as the parent of all keys: it answers false although the store
    // still holds Port.
    EXPECT_FALSE(store().removeKey(""));

    // A key whose file cannot be replaced is left whole.
    ASSERT_TRUE(store().writeInteger(forms + "\\TfrmPLU", "Width", 640));
    {
        // Declared before the scope that installs it, so it is destroyed after the scope has ended
        // and stays valid as long as it is in use.
        FailingRename failing;
        platform::ScopedFileLayer scoped(&failing);
        EXPECT_FALSE(store().removeKey(forms));
    }
    // Without the reset the 640 could come from memory and would say nothing about the file.
    SettingsStore::reset();
    EXPECT_EQ(store().readInteger(forms + "\\TfrmPLU", "Width"), 640);
}

TEST_P(SettingsTest, FailedWriteKeepsTheOldValue) {
    ASSERT_TRUE(store().writeInteger(kKey, "Port", 1));
    {
        FailingRename failing;
        platform::ScopedFileLayer scoped(&failing);
        EXPECT_FALSE(store().writeInteger(kKey, "Port", 2));
    }
    // Checks what the process holds after the failure; the read after the reset checks the file. A
    // store that kept the 2 in memory would pass only the second.
    EXPECT_EQ(store().readInteger(kKey, "Port"), 1);
    SettingsStore::reset();
    EXPECT_EQ(store().readInteger(kKey, "Port"), 1);
}

TEST_P(SettingsTest, SafeFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            // Every thread has its own name, T0 to T3, but all share one file. A write that saved
            // a stale picture of the store would put back another thread's older number or lose
            // its name.
            for (int i = 0; i < 25; ++i) store().writeInteger(kKey, QString("T%1").arg(t), i);
        });
    for (auto& th : threads) th.join();
    SettingsStore::reset();
    // The loop counts from 0 to 24, so 24 is the last value each thread wrote, read here from the
    // file after all have joined.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store().readInteger(kKey, QString("T%1").arg(t)), 24);
}

INSTANTIATE_TEST_SUITE_P(BothRoots, SettingsTest,
                         ::testing::Values(SettingsRoot::Machine, SettingsRoot::User));

TEST(SettingsStoreFiles, StoresAreSeparateFilesAndDamagedLinesReadMissing) {
    testsupport::TempProgramFolder folder;
    SettingsStore::reset();
    ASSERT_TRUE(SettingsStore::machine().writeInteger(kKey, "N", 1));
    // Reading a store that has no file gives a missing value and, as checked below, does not
    // create the file.
    EXPECT_FALSE(SettingsStore::user().readInteger(kKey, "N"));
    EXPECT_TRUE(folder.exists("settings/machine.ini"));
    EXPECT_FALSE(folder.exists("settings/user.ini"));

    // The user store was already read while it had no file, and no reset follows this write: the
    // store has to notice the new file by itself.
    folder.write("settings/user.ini",
                 "[Software\\Kelvo POS\\Corvix\\System Settings]\n"
                 "Good=integer:7\r\n"
                 "NoTag=7\n"
                 "BadTag=float:7\n"
                 "BadNumber=integer:seven\n"
                 "TooBig=integer:4294967296\n"
                 "no equals sign\n");
    // This line ends in CR LF, so the carriage return must not count as part of the number. The
    // bad lines below it do not stop it from being read.
    EXPECT_EQ(SettingsStore::user().readInteger(kKey, "Good"), 7);
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold; it reads as missing instead
    // of wrapping round to 0.
    for (const char* name : {"NoTag", "BadTag", "BadNumber", "TooBig"})
        EXPECT_FALSE(SettingsStore::user().readInteger(kKey, name)) << name;
    SettingsStore::reset();
}

TEST(SettingsStoreFiles, SettingsFolderCanBeNamedApart) {
    testsupport::TempProgramFolder folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    qputenv("CORVIX_SETTINGS", elsewhere.path().toLocal8Bit());
    // Here and at the end the variable changes first and the reset follows, so nothing read from
    // the former folder is left when the store is used again.
    SettingsStore::reset();
    // The folder's path ends in a slash, so a file name can be appended to it directly.
    EXPECT_EQ(SettingsStore::folder(), elsewhere.path() + '/');
    EXPECT_TRUE(SettingsStore::user().writeString(kKey, "Where", "there"));
    EXPECT_TRUE(QFile::exists(elsewhere.path() + "/user.ini"));
    EXPECT_FALSE(folder.exists("settings/user.ini"));
    // The environment belongs to the whole process: left set, it would send later tests to a
    // folder that is gone.
    qunsetenv("CORVIX_SETTINGS");
    SettingsStore::reset();
    EXPECT_EQ(SettingsStore::folder(), folder.file("settings/"));
    EXPECT_FALSE(SettingsStore::user().readString(kKey, "Where"));
}

// ---------------------------------------------------------------- damaged stores

namespace {
bool journalNames(const QStringList& lines, const QString& what) {
    for (const QString& l : lines)
        if (l.contains(what)) return true;
    return false;
}

} // namespace

TEST_P(SettingsTest, ADamagedStoreIsKeptAsideAndNeverWrittenOver) {
    const QString file = GetParam() == SettingsRoot::Machine ? "settings/machine.ini" : "settings/user.ini";
    ASSERT_TRUE(store().writeString(kKey, "Venue", "The Anchor"));
    ASSERT_TRUE(store().writeInteger(kKey, "Tills", 12));
    const QByteArray good = folder.read(file);
    for (const auto& c : testsupport::kDamageCases) {
        SCOPED_TRACE(c.name);
        const QByteArray bad = testsupport::damaged(good, c.damage);
        folder.write(file, bad);
        SettingsStore::reset();
        // Empties the journal, so that the lines taken below belong to this case alone.
        platform::takeUnsunkActivity();
        // The result is not checked, as it depends on the damage. The read makes the store load
        // the damaged file before the write is tried.
        store().readString(kKey, "Venue");
        const bool written = store().writeInteger(kKey, "Later", 1);
        const QStringList journal = platform::takeUnsunkActivity();
        // An empty store, or one that lost only its last line feed, is whole:
        // every value in it is still read and written back.
        if (c.damage == testsupport::Damage::Empty || c.damage == testsupport::Damage::OneByteShort) {
            EXPECT_TRUE(written);
            // An empty file has lost Tills along with the rest, so there is a value to compare
            // only when bytes were left.
            if (!bad.isEmpty()) {
                EXPECT_EQ(store().readInteger(kKey, "Tills"), 12);
            }
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(folder.read(file), bad) << "never written over";
        EXPECT_EQ(folder.read(file + ".damaged"), bad) << "a copy kept beside it";
        EXPECT_TRUE(journalNames(journal, folder.file(file))) << journal.join('\n').toStdString();
        // Removed so that the copy found in the next case is one made by that case.
        QFile::remove(folder.file(file + ".damaged"));
    }
    // Mended on disk: written again.
    folder.write(file, good);
    // No reset comes after the good bytes are put back: the store has to look at the file again
    // before it takes the write.
    EXPECT_TRUE(store().writeInteger(kKey, "Later", 1));
    EXPECT_EQ(store().readString(kKey, "Venue"), "The Anchor");
}

// The line named is the first that holds the damage: binary junk after the
// good lines, or a line that does not parse.
TEST_P(SettingsTest, TheDamagedStoreLineNamedIsTheOneHoldingTheDamage) {
    const QString file = GetParam() == SettingsRoot::Machine ? "settings/machine.ini" : "settings/user.ini";
    ASSERT_TRUE(store().writeString(kKey, "Venue", "The Anchor"));  // makes the folder
    QByteArray good = "; store\n[A]\n";
    for (int i = 0; i < 11; ++i) good += "v" + QByteArray::number(i) + "=string:x\n";   // lines 3 to 13
    struct Case {
        const char* name;
        QByteArray tail;
        int line;
    };
    for (const Case& c : {Case{"junk after line 13", QByteArray("\x01\xff\xfe\0junk", 8), 14},
                          Case{"junk further on", QByteArray("v=string:y\n\n\xc3\x28", 14), 16},
                          Case{"a line without a kind", QByteArray("w=nothing\n"), 14}}) {
        SCOPED_TRACE(c.name);
        folder.write(file, good + c.tail);
        SettingsStore::reset();
        platform::takeUnsunkActivity();
        // A read is enough to load the store and report the damage; no write is needed.
        store().readString("A", "v0");
        const QStringList journal = platform::takeUnsunkActivity();
        EXPECT_TRUE(journalNames(journal, QStringLiteral("is damaged at line %1;").arg(c.line)))
            << journal.join('\n').toStdString();
        QFile::remove(folder.file(file + ".damaged"));
    }
}

TEST_P(SettingsTest, AStoreThatCannotBeReadRunsOnDefaultsAndIsNeverWrittenOver) {
    const QString file = GetParam() == SettingsRoot::Machine ? "settings/machine.ini" : "settings/user.ini";
    ASSERT_TRUE(store().writeInteger(kKey, "Tills", 12));
    const QByteArray good = folder.read(file);
    // Drops the 12 held in memory; otherwise the read below could be answered without opening the
    // file.
    SettingsStore::reset();
    testsupport::RefusedOpen layer(folder.file(file));
    platform::ScopedFileLayer use(&layer);
    platform::takeUnsunkActivity();
    // The 12 is still on disk, but the caller gets a missing value and falls back on its default.
    EXPECT_FALSE(store().readInteger(kKey, "Tills"));
    // Had this been let through, the file would have been replaced by one built without the values
    // that could not be read.
    EXPECT_FALSE(store().writeInteger(kKey, "Tills", 13));
    EXPECT_TRUE(journalNames(platform::takeUnsunkActivity(), folder.file(file)));
    EXPECT_EQ(folder.read(file), good);
}

TEST_P(SettingsTest, StoresAreOwnerOnly) {
    ASSERT_TRUE(store().writeInteger(kKey, "Tills", 12));
    const QString file = GetParam() == SettingsRoot::Machine ? "settings/machine.ini" : "settings/user.ini";
    // Qt keeps the group bits in 0x0070 and the bits for others in 0x0007, with owner and user
    // above them. A file readable by its group would leave 0x0040 here.
    EXPECT_EQ(QFile::permissions(folder.file(file)) & 0x0077, 0) << "no group or other bits";
}

namespace {
// Counts the replacements of the settings files.
class CountingRenames : public platform::FileLayer {
public:
    bool rename(const QString& from, const QString& to) override {
        // Counted before the rename is tried, so a failed attempt counts as well; renames to other
        // names pass uncounted.
        if (to.endsWith(QStringLiteral(".ini"))) ++renames;
        // Handed on to the real layer, so the file is in fact replaced and can be read back later.
        return FileLayer::rename(from, to);
    }
    int renames = 0;
};
} // namespace

TEST_P(SettingsTest, AWriteGroupWritesTheFileOnceAtItsEndAndIsReadMeanwhile) {
    // Written before the counting layer is installed, so its rename is not in the count.
    ASSERT_TRUE(store().writeInteger(kKey, "Kept", 1));
    const QString path = SettingsStore::folder() + (GetParam() == SettingsRoot::Machine ? "machine.ini" : "user.ini");
    const auto before = platform::readWholeFile(path);
    CountingRenames counting;
    platform::ScopedFileLayer layer(&counting);
    {
        platform::SettingsWriteGroup group(GetParam());
        {
            // The end of this inner group must not write the file; the outer one is still open,
            // and the count is still 0 further down.
            platform::SettingsWriteGroup inner(GetParam());
            EXPECT_TRUE(store().writeInteger(kKey, "A", 2));
        }
        EXPECT_TRUE(store().writeString(kKey, "B", "x"));
        EXPECT_TRUE(store().removeValue(kKey, "Kept"));
        // Read at once, from any thread; the file is untouched until the end.
        EXPECT_EQ(store().readInteger(kKey, "A"), 2);
        std::optional<QString> fromOther;
        // Joined at once, so the result is set before it is compared. The value is not in the file
        // yet, so this thread can only get it from the memory the store shares.
        std::thread([&] { fromOther = store().readString(kKey, "B"); }).join();
        EXPECT_EQ(fromOther, QString("x"));
        EXPECT_EQ(platform::readWholeFile(path), before);
        EXPECT_EQ(counting.renames, 0);
    }
    // Two writes and one removal end in a single replacement of the file.
    EXPECT_EQ(counting.renames, 1);
    SettingsStore::reset();
    EXPECT_EQ(store().readInteger(kKey, "A"), 2);
    EXPECT_EQ(store().readString(kKey, "B"), QString("x"));
    EXPECT_FALSE(store().readInteger(kKey, "Kept"));

    // A group that changes nothing writes nothing.
    { platform::SettingsWriteGroup group(GetParam()); EXPECT_TRUE(store().writeInteger(kKey, "A", 2)); }
    // A already holds 2, so writing 2 again is no change and the count stays at 1.
    EXPECT_EQ(counting.renames, 1);
}

// A read group looks at the file once: a change another program makes to
// the file meanwhile is seen after the outermost group, while the writes of
// this process are seen at once.
TEST_P(SettingsTest, AReadGroupLooksAtTheFileOnceAndSeesTheProcesssWritesAtOnce) {
    ASSERT_TRUE(store().writeInteger(kKey, "A", 1));
    const QString path = SettingsStore::folder() + (GetParam() == SettingsRoot::Machine ? "machine.ini" : "user.ini");
    const auto outside = [&](int value) {
        // Another program's write: a new file of another size, renamed over.
        QByteArray text = *platform::readWholeFile(path);
        // outside(2) turns A=integer:1 into A=integer:2 followed by B=integer:2. The text is found
        // by the value one lower, so A must hold that in the file at the time. B exists in no
        // other way, which makes it the sign that the outside change was seen.
        text.replace(QByteArray("A=integer:") + QByteArray::number(value - 1),
                     QByteArray("A=integer:") + QByteArray::number(value) + "\nB=integer:" + QByteArray::number(value));
        ASSERT_TRUE(platform::replaceFileAtomic(path, text));
    };
    {
        platform::SettingsReadGroup group(GetParam());
        EXPECT_EQ(store().readInteger(kKey, "A"), 1);
        outside(2);
        {
            platform::SettingsReadGroup inner(GetParam());
            EXPECT_EQ(store().readInteger(kKey, "A"), 1);
        }
        // The end of the inner group does not make the store look at the file again.
        EXPECT_EQ(store().readInteger(kKey, "A"), 1);
        EXPECT_FALSE(store().keyExists(kKey + "\\Other"));
        EXPECT_TRUE(store().writeInteger(kKey, "C", 7));
        EXPECT_EQ(store().readInteger(kKey, "C"), 7);
        // A write from another thread is also seen at once by the thread that holds the group.
        std::thread([&] { EXPECT_TRUE(store().writeInteger(kKey, "D", 8)); }).join();
        EXPECT_EQ(store().readInteger(kKey, "D"), 8);
    }
    // The outside change was written over by the writes within the group
    // (each write rewrites the store as this process holds it), so a second
    // one is made to be seen after the group.
    {
        platform::SettingsReadGroup group(GetParam());
        // A is 1 again, because the write of C saved the store as the process held it and so undid
        // the outside change.
        EXPECT_EQ(store().readInteger(kKey, "A"), 1);
        outside(2);
        EXPECT_FALSE(store().readInteger(kKey, "B"));
    }
    // The same thread sees the change as soon as the group is gone, without a reset.
    EXPECT_EQ(store().readInteger(kKey, "A"), 2);
    EXPECT_EQ(store().readInteger(kKey, "B"), 2);
    EXPECT_EQ(store().readInteger(kKey, "C"), 7);
    // The folder moved within a group: the store is read from the new one.
    {
        platform::SettingsReadGroup group(GetParam());
        EXPECT_EQ(store().readInteger(kKey, "A"), 2);
        testsupport::TempProgramFolder other;
        // The reset counts even inside the open group: what was read from the former folder is
        // dropped, and A is looked for in the new one, where it was never written.
        SettingsStore::reset();
        EXPECT_FALSE(store().readInteger(kKey, "A"));
    }
}

TEST_P(SettingsTest, AWriteGroupWhoseFileCannotBeWrittenSaysSoAndDropsItsChanges) {
    ASSERT_TRUE(store().writeInteger(kKey, "A", 1));
    FailingRename failing;
    platform::ScopedFileLayer layer(&failing);
    platform::SettingsWriteGroup group(GetParam());
    // Answers true because within the group the change is only held in memory; the refused rename
    // shows first in group.write().
    EXPECT_TRUE(store().writeInteger(kKey, "A", 2));
    EXPECT_FALSE(group.write());
    // The held change went with the failed write, so readers are back at the value the file has.
    EXPECT_EQ(store().readInteger(kKey, "A"), 1);
    // True although renames still fail, as no replacement is attempted. The group's own end then
    // has nothing left to write either.
    EXPECT_TRUE(group.write());   // nothing left to write
}
