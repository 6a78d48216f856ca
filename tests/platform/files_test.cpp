/*
 * Exercises the file functions on real files in a temporary folder: share modes between opens,
 * whole-file replacement, exact reads, folder creation, the clearing of leftover temporary files
 * and copies kept aside. Opens go through files(), and one test puts a layer with a write budget
 * in place for a while, so that a replacement breaks off part way. Outcomes are mostly judged by
 * reading contents, modes and folder listings back from the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "platform/files.h"
#include "tests/support/tempfolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace platform;

namespace {
// A file layer whose writes fail after a byte budget, as a full disk or a
// crash would cut them short.
class FailingWrites : public FileLayer {
public:
    explicit FailingWrites(qint64 budget) : budget_(budget) {}
    qint64 write(int fd, const void* buf, qint64 len) override {
        if (budget_ <= 0) return -1;
        // A write that crosses the budget is shortened before it is refused: with a budget of 10,
        // a write of 5000 bytes passes 10 on, and the next one returns -1.
        qint64 n = std::min(len, budget_);
        budget_ -= n;
        return FileLayer::write(fd, buf, n);
    }
private:
    qint64 budget_;
};
} // namespace

TEST(Files, ExclusiveOpenRefusesASecondOpen) {
    testsupport::TempProgramFolder tmp;
    const QString p = tmp.file("x.dat");
    int a = files().open(p, O_RDWR | O_CREAT, ShareMode::Exclusive);
    ASSERT_GE(a, 0);
    EXPECT_EQ(files().open(p, O_RDONLY, ShareMode::DenyWrite), -1);
    EXPECT_EQ(files().open(p, O_RDWR, ShareMode::Exclusive), -1);
    // DenyNone opens even beside the exclusive holder, so the two refusals above come from the
    // share modes and not from the file's permissions.
    int none = files().open(p, O_RDONLY, ShareMode::DenyNone);
    EXPECT_GE(none, 0);
    files().close(none);
    files().close(a);
    // The same request that was refused above succeeds once the first holder has closed.
    int b = files().open(p, O_RDWR, ShareMode::Exclusive);
    EXPECT_GE(b, 0);
    files().close(b);
}

TEST(Files, DenyWriteReadersShareButKeepWritersOut) {
    testsupport::TempProgramFolder tmp;
    const QString p = tmp.file("y.dat");
    tmp.write("y.dat", "abc");
    FileHandle r1(files().open(p, O_RDONLY, ShareMode::DenyWrite));
    FileHandle r2(files().open(p, O_RDONLY, ShareMode::DenyWrite));
    EXPECT_TRUE(r1.valid());
    EXPECT_TRUE(r2.valid());
    EXPECT_EQ(files().open(p, O_RDWR, ShareMode::DenyWrite), -1);
    EXPECT_EQ(files().open(tmp.file("missing"), O_RDONLY, ShareMode::DenyNone), -1);
}

TEST(Files, AtomicReplaceWritesWholeFile) {
    testsupport::TempProgramFolder tmp;
    QByteArray data(100000, 'q');
    ASSERT_TRUE(replaceFileAtomic(tmp.file("r.dat"), data));
    EXPECT_EQ(tmp.read("r.dat"), data);
    EXPECT_EQ(readWholeFile(tmp.file("r.dat")).value(), data);
    EXPECT_FALSE(readWholeFile(tmp.file("none")).has_value());
}

TEST(Files, FailedAtomicReplaceLeavesOldFileIntact) {
    testsupport::TempProgramFolder tmp;
    tmp.write("s.dat", "original contents");
    {
        FailingWrites layer(10);
        // Declared after the layer, so it is destroyed first and the layer outlives its use.
        ScopedFileLayer scope(&layer);
        EXPECT_FALSE(replaceFileAtomic(tmp.file("s.dat"), QByteArray(5000, 'n')));
    }
    EXPECT_EQ(tmp.read("s.dat"), QByteArray("original contents"));
    // nothing else is left behind in the folder
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"s.dat"});
}

TEST(Files, ExactReadFailsOnShortFile) {
    testsupport::TempProgramFolder tmp;
    tmp.write("t.dat", "12345");
    FileHandle fh(files().open(tmp.file("t.dat"), O_RDONLY, ShareMode::DenyNone));
    char buf[10];
    EXPECT_FALSE(readExact(fh.get(), buf, 10));
    // The failed read may already have consumed the five bytes, so the position goes back to the
    // start first.
    files().seek(fh.get(), 0);
    EXPECT_TRUE(readExact(fh.get(), buf, 5));
}

namespace {
mode_t modeOf(const QString& path) {
    struct stat st;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits; a failed stat
    // gives mode_t(-1), which no masked mode can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}
} // namespace

TEST(Files, AtomicReplaceKeepsTheModeOfTheFileItReplacesAndMakesNewFilesOwnerOnly) {
    testsupport::TempProgramFolder tmp;
    const QString p = tmp.file("m.dat");
    ASSERT_TRUE(replaceFileAtomic(p, "new"));
    EXPECT_EQ(modeOf(p), mode_t(0600)) << "a new file is the owner's alone";
    // One file is used throughout, so chmod sets the mode to be kept before each replacement; 0444
    // shows that a file without write permission is replaced too.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        ASSERT_TRUE(replaceFileAtomic(p, "again"));
        EXPECT_EQ(modeOf(p), mode);
    }
}

TEST(Files, OwnerFoldersAreMadeWithTheirParents) {
    testsupport::TempProgramFolder tmp;
    ASSERT_TRUE(makeOwnerFolder(tmp.file("a/b/c")));
    // The mask is hexadecimal because Qt's flags hold the group in 0x0070 and others in 0x0007.
    for (const char* f : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(QFileInfo(tmp.file(f)).permissions() & 0x0077, 0) << f;
    EXPECT_TRUE(makeOwnerFolder(tmp.file("a/b")));
}

TEST(Files, InterruptedReplacesAreRemovedAndNothingElse) {
    testsupport::TempProgramFolder tmp;
    // The two names to go have two numbers before .tmp, such as 4242 and 0; a.1.tmp has only one
    // and stays.
    for (const char* name : {"Corvix.prd.4242.0.tmp", "Corvix.prd.undo.4242.3.tmp", "TP_till.tmp", "notes.tmp",
                             "Corvix.prd", "a.1.tmp"})
        tmp.write(name, "x");
    QStringList removed = removeInterruptedReplaces(tmp.path());
    removed.sort();
    EXPECT_EQ(removed, QStringList({"Corvix.prd.4242.0.tmp", "Corvix.prd.undo.4242.3.tmp"}));
    for (const char* kept : {"TP_till.tmp", "notes.tmp", "Corvix.prd", "a.1.tmp"}) EXPECT_TRUE(tmp.exists(kept)) << kept;
}

TEST(Files, CopiesAsideAreNumberedAndNeverReplaced) {
    testsupport::TempProgramFolder tmp;
    const QString p = tmp.file("s.ini");
    EXPECT_EQ(keepCopyAside(p, "first"), p + ".damaged");
    EXPECT_EQ(keepCopyAside(p, "first"), p + ".damaged") << "the same bytes are kept once";
    EXPECT_EQ(keepCopyAside(p, "second"), p + ".damaged.1");
    EXPECT_EQ(tmp.read("s.ini.damaged"), "first");
    EXPECT_EQ(tmp.read("s.ini.damaged.1"), "second");
}
