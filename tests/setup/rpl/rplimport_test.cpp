// Import runs on real files in a program folder: the run frame (update word,
// side files, deletion, settings file), lines and their reports, the
// dispatch table and its sections, the full-reset rule, and runs that stop
// midway.
#include "tests/setup/rpl/rplfixture.h"
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include "setup/rpl/rplfields.h"
#include "tests/support/waitfor.h"
#include "tillstore/devicerecords.h"
#include "tillstore/updateflags.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;

namespace {
QStringList invalidLines(const QStringList& journal) { return journal.filter(QStringLiteral("Invalid Line Format")); }
} // namespace

TEST_F(RplRunTest, CommentsOnlyFileIsProcessedDeletedAndLeavesTheStoresAsTheyWere) {
    tillstore::SystemSettings().setUpdateOptions(0x1E);
    runFile("; a comment\r\n\r\n;another\n");
    EXPECT_FALSE(home.exists(QStringLiteral("Corvix.rpl")));
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0x1E);
    EXPECT_EQ(journalled(), QStringList{QStringLiteral("Processed RPL file")});
    EXPECT_TRUE(transient().contains(QStringLiteral("Processing RPL file")));
    const QByteArray sys = home.read(QStringLiteral("Corvix.sys"));
    ASSERT_EQ(sys.size(), int(tillstore::SystemSettingsStruct::Size));
    EXPECT_EQ(platform::ByteView(const_cast<QByteArray&>(sys)).u16(252), 0x1E);
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukPLUs), 0);
    EXPECT_FALSE(store(tillstore::StoreKind::PLU).IsMemoryOnly()) << "the stores are file-backed again";
}

TEST_F(RplRunTest, LinesThatAreNoRecordLinesAreReportedWithTheirNumber) {
    runFile(";1\n\neH, anything\n EP, 1\nEP, 1\n eP, 1\ne1X\nxyz\n");
    EXPECT_EQ(invalidLines(journalled()),
              (QStringList{QStringLiteral("Invalid Line Format: #5"), QStringLiteral("Invalid Line Format: #7"),
                           QStringLiteral("Invalid Line Format: #8")}));
}

TEST_F(RplRunTest, LineKindsOfLaterPartsPlugIntoTheTable) {
    // Until a kind registers, its letter is no line format.
    RegisterRPLLineKind("P", 0, FullResetOnDelete::Never, nullptr);
    runFile("eP, 12, \"Cola\", 2.50\n");
    EXPECT_EQ(invalidLines(journalled()), QStringList{QStringLiteral("Invalid Line Format: #1")});

    lines.clear();
    QStringList seen;
    RegisterRPLLineKind("P", SectionBit(SectionPLU), FullResetOnDelete::WhenAccepted, [&](RplLine& line) {
        uint16_t plu = 0;
        int32_t price = 0;
        QByteArray name;
        const char* c = line.cursor;
        if (!ReadRPLShort(plu, c, 20000) || !ReadRPLQuotedText(name, c, 16) || !ReadRPLAmount(price, c))
            return RplResult::Malformed;
        seen << QStringLiteral("%1 %2 %3 %4").arg(line.mode).arg(plu).arg(QString::fromLatin1(name)).arg(price);
        return RplResult::Accepted;
    });
    RegisterRPLLineKind("PN", SectionBit(SectionSystem), FullResetOnDelete::Never,
                        [&](RplLine&) { return RplResult::Dropped; });
    runFile("eP, 12, \"Cola\", $2.50\naP 13 \"Tea\" 1\neP, x\nePN, 1\n");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 12 Cola 250"), QStringLiteral("0 13 Tea 100")}));
    EXPECT_EQ(invalidLines(journalled()), QStringList{QStringLiteral("Invalid Line Format: #3")});
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukPLUs), 0);

    // A delete line the kind accepts asks for the full reset of every till.
    runFile("dP, 12, \"Cola\"\n");
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukPLUs), 1) << id;
    RegisterRPLLineKind("P", 0, FullResetOnDelete::Never, nullptr);
    RegisterRPLLineKind("PN", 0, FullResetOnDelete::Never, nullptr);
    EXPECT_FALSE(RPLLineKindRegistered("P"));
}

TEST_F(RplRunTest, SectionsOffSkipLinesSilentlyButADeleteStillAsksForTheFullReset) {
    RplSections sections = AllRplSections;
    sections[SectionStock] = false;
    const QString file = rpl("eTR, 5, 0\neRD, 2\n");
    EXPECT_TRUE(ImportRPLFile(nullptr, file, sections));
    EXPECT_TRUE(home.exists(QStringLiteral("Corvix.rpl"))) << "the dialog keeps its file";
    EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 2) << "the defaults' rounding mode is 2";
    tillstore::SystemSettings().setRoundingMode(0);
    EXPECT_TRUE(ImportRPLFile(nullptr, file, sections));
    EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 0);
    EXPECT_EQ(QByteArray(tradingDate_.constData() + 4, 2), QByteArray(2, '\0'));
    EXPECT_TRUE(invalidLines(journalled()).isEmpty());

    EXPECT_TRUE(ImportRPLFile(nullptr, rpl("dAJ, -1\n"), sections));
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukPLUs), 1) << id;

    EXPECT_FALSE(ImportRPLFile(nullptr, home.file(QStringLiteral("missing.rpl")), sections));
    EXPECT_TRUE(journalled().contains(QStringLiteral("Unable to open RPL file")));
}

TEST_F(RplRunTest, LongLinesAreReadInPiecesAndLineNumbersWrap) {
    // 1200 characters: a 799-character line ('eX...', no such kind) and the
    // rest, which starts with a letter that is no prefix.
    RegisterRPLLineKind("X", 0, FullResetOnDelete::Never, nullptr);
    QByteArray longLine = "eX" + QByteArray(797, 'a') + "Z" + QByteArray(400, 'b') + "\n";
    runFile(longLine + ";\n");
    EXPECT_EQ(invalidLines(journalled()),
              (QStringList{QStringLiteral("Invalid Line Format: #1"), QStringLiteral("Invalid Line Format: #2")}));

    lines.clear();
    QByteArray many;
    for (int i = 0; i < 65535; ++i) many += ";\n";
    runFile(many + "x\nx");
    EXPECT_EQ(invalidLines(journalled()),
              (QStringList{QStringLiteral("Invalid Line Format: #0"), QStringLiteral("Invalid Line Format: #1")}));
}

TEST_F(RplRunTest, ExportCommandsNameBareFilesOfTheProgramFolder) {
    QStringList exports;
    RplServices().exportRPLFile = [&](const QString& name, const RplSections& s) {
        exports << QStringLiteral("%1 %2%3").arg(name).arg(s[SectionKeypad]).arg(s[SectionPLU]);
        return true;
    };
    // Every refused form is named once, with its line; the line does nothing.
    struct Refused {
        QByteArray line;
        const char* why;
    };
    const Refused refused[] = {
        {"#ExportRPL \"../up.rpl\"", "not a file of the program folder"},
        {"#ExportRPL \"/tmp/x.rpl\"", "not a file of the program folder"},
        {"#ExportRPL ../y.rpl", "no file name in quotes"},
        {"#ExportRPL 1.sls", "no file name in quotes"},
        {"#ExportFerrowRPL", "no file name in quotes"},
        {"#ExportRPL \"\"", "no file name in quotes"},
        {"#ExportRPL \"a\rb.rpl\"", "its name holds a control character"},
        {QByteArray("#ExportRPL \"a\0b.rpl\"", 21), "its name holds a control character"},
        {"#ExportFerrowRPL \"t\tb.rpl\"", "its name holds a control character"},
        {"#ExportRPL \"a\x7f.rpl\"", "its name holds a control character"},
    };
    QByteArray text = "#dialog \"Till\"\n#dialog \"PLUs\"\n#ExportRPL \"out.rpl\"\n#ExportFerrowRPL \"f.rpl\"\n";
    for (const Refused& r : refused) text += r.line + '\n';
    text += "#nothing\n";
    runFile(text);
    RplServices().exportRPLFile = nullptr;
    EXPECT_EQ(exports, (QStringList{QStringLiteral("out.rpl 11"), QStringLiteral("f.rpl 01")}));
    QStringList expected;
    for (size_t i = 0; i < std::size(refused); ++i)
        expected << QStringLiteral("Export file refused: %1, line %2").arg(QLatin1String(refused[i].why)).arg(i + 5);
    EXPECT_EQ(journalled().filter(QStringLiteral("refused")), expected);
}

TEST_F(RplRunTest, QuitLineEndsTheProgramOnlyAfterTheProgramFileRun) {
    EXPECT_TRUE(ImportRPLFile(nullptr, rpl("eQ\n"), AllRplSections));
    EXPECT_EQ(quits, 0);
    runFile("eQ\n;after\n");
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(home.exists(QStringLiteral("Corvix.rpl")));
}

TEST_F(RplRunTest, MissingSideFileKeepsTheFileAndImportsNothing) {
    platform::files().remove(home.file(tillstore::ButtonUpdateFileName()));
    tillstore::SystemSettings().setUpdateOptions(0x1E);
    runFile("eRD, 1, 10\n");
    EXPECT_TRUE(home.exists(QStringLiteral("Corvix.rpl")));
    EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 2);
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0x1E);
}

namespace {
// Reads fail once the file has given `budget` bytes (or, with `endEarly`,
// find its end there, as when the file is cut short); other files are read
// as usual.
struct FailingReads : platform::FileLayer {
    QString failing;
    qint64 budget = 0;
    bool endEarly = false;
    int fd = -1;
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        const int h = platform::FileLayer::open(path, flags, share, perm);
        if (path == failing) fd = h;
        return h;
    }
    qint64 read(int h, void* buf, qint64 len) override {
        if (h != fd) return platform::FileLayer::read(h, buf, len);
        if (budget <= 0) return endEarly ? 0 : -1;
        const qint64 got = platform::FileLayer::read(h, buf, std::min(len, budget));
        budget -= std::max<qint64>(got, 0);
        return got;
    }
};
} // namespace

// A read that fails and a file that ends before the size it had at its
// open alike: no store is written, and the file is kept aside and named.
TEST_F(RplRunTest, RunThatCannotReadToTheEndWritesNoStoreAndKeepsTheFileAside) {
    struct Case {
        const char* what;
        bool endEarly;
        const char* named;
    };
    const Case cases[] = {
        {"read fails", false, "RPL file Corvix.rpl could not be read past line "},
        {"cut short", true, "RPL file Corvix.rpl was cut short while it was read (line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(home.file(QStringLiteral("Corvix.rpl.unread")));
        tillstore::ListStruct& ajl = store(tillstore::StoreKind::AuditJournal);
        const QString ajlFile = ajl.FilePath();
        runFile("eAJ, 1, \"one\"\n");
        const QByteArray before = platform::readWholeFile(ajlFile).value_or(QByteArray());
        ASSERT_NE(ajl.FindRecord(1), nullptr);

        // 70 000 lines; reading stops after the first 64 KiB.
        QByteArray body = "dAJ, 1\neAJ, 2, \"two\"\neRD, 1, 7\n";
        while (body.size() < 200000) body += "; filler\n";
        const QString path = rpl(body);
        FailingReads layer;
        layer.failing = path;
        layer.budget = 65536;
        layer.endEarly = c.endEarly;
        {
            platform::ScopedFileLayer scoped(&layer);
            RunRPLFile(path);
        }
        EXPECT_EQ(platform::readWholeFile(ajlFile).value_or(QByteArray()), before);
        EXPECT_NE(ajl.FindRecord(1), nullptr) << "memory was read back from the file";
        EXPECT_EQ(ajl.FindRecord(2), nullptr);
        EXPECT_EQ(tillstore::SystemSettings().roundingMode(), 2) << "the settings block is as it was";
        EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 255);
        EXPECT_FALSE(home.exists(QStringLiteral("Corvix.rpl")));
        EXPECT_EQ(home.read(QStringLiteral("Corvix.rpl.unread")), body);
        const QStringList lines = journalled().filter(QLatin1String(c.named));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(
            QStringLiteral("none of its record changes were kept; it is kept as Corvix.rpl.unread")))
            << qPrintable(lines[0]);
    }
}

TEST_F(RplRunTest, BinaryGarbageGivesReportsAndNoCrash) {
    QByteArray garbage;
    uint32_t x = 12345;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        garbage.append(char(x >> 24));
    }
    // Record lines of every kind with garbage behind their letters.
    for (const char* letters : {"U", "F", "V", "KP", "DM", "B", "S", "TR", "AJ", "RD", "FF", "N"})
        for (const char* prefix : {"a", "e", "d"})
            garbage += QByteArray("\n") + prefix + letters + garbage.mid(int(x % 1000), 40) + "\xff\"\x01";
    runFile(garbage);
    EXPECT_FALSE(home.exists(QStringLiteral("Corvix.rpl")));
    EXPECT_TRUE(journalled().contains(QStringLiteral("Processed RPL file")));
    EXPECT_FALSE(invalidLines(journalled()).isEmpty());
}

TEST_F(RplRunTest, TheDropFileWaitsUntilItStandsStillAndIsImportedInSlices) {
    SetRPLSliceMilliseconds(0);
    QByteArray content;
    for (int i = 0; i < 2000; ++i) content += "eRD, 1, 9\n";
    const QString path = rpl(content);
    RunProgramRPLFile();
    EXPECT_FALSE(RPLImportRunning()) << "just written: it waits for the next tick";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    f.close();

    SetRPLImportsHeld(true);
    RunProgramRPLFile();
    EXPECT_FALSE(RPLImportRunning()) << "the system setup dialog holds imports";
    SetRPLImportsHeld(false);

    RunProgramRPLFile();
    EXPECT_TRUE(RPLImportRunning()) << "the run goes on from the event loop";
    EXPECT_TRUE(store(tillstore::StoreKind::PLU).IsMemoryOnly());
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0);
    RunProgramRPLFile();  // a tick during the run starts nothing
    ASSERT_TRUE(testsupport::waitFor([&] { return !RPLImportRunning(); }));
    SetRPLSliceMilliseconds(20);
    EXPECT_FALSE(home.exists(QStringLiteral("Corvix.rpl")));
    EXPECT_EQ(tillstore::SystemSettings().roundingAmount(), 9);
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 255);
    EXPECT_FALSE(transient().filter(QStringLiteral("Processing ")).filter(QRegularExpression("\\d")).isEmpty())
        << "the progress of a long run is shown";
    for (uint16_t id : {11, 12, 13}) EXPECT_EQ(till(id).update(tillstore::ukSystem), 1);
}

// Every entry reads only a regular file: a pipe neither blocks the open nor
// the read, and is named (the dialog also gets its message box).
TEST_F(RplRunTest, APipeIsRefusedByEveryEntryWithoutBlocking) {
    const QString pipe = home.file(QStringLiteral("feed.rpl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    RunRPLFile(pipe);
    QStringList boxes;
    SetRPLMessageBox([&](const QString& text, const QString&) { boxes << text; });
    EXPECT_FALSE(ImportRPLFile(nullptr, pipe, AllRplSections));
    SetRPLMessageBox(nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Unable to open RPL file")});
    EXPECT_EQ(journalled().filter(QStringLiteral("RPL file feed.rpl is not imported: it is not a regular file")).size(),
              2);
    EXPECT_FALSE(RPLImportRunning());
}

// The reader ends at its ceiling; lines before it are read as usual.
TEST(RplFileStreamCeiling, TheReaderEndsPastItsCeiling) {
    testsupport::TempProgramFolder home;
    QByteArray body;
    for (int i = 0; i < 20000; ++i) body += "eRD, 1, 9\n";
    home.write(QStringLiteral("big.rpl"), body);
    struct Case {
        qint64 ceiling;
        bool over;
    } cases[] = {{qint64(body.size()), false}, {qint64(body.size()) - 1, true}, {100000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ceiling);
        platform::FileHandle f(platform::files().open(home.file(QStringLiteral("big.rpl")), O_RDONLY,
                                                      platform::ShareMode::DenyNone));
        ASSERT_TRUE(f.valid());
        RplFileStream s(f.get(), c.ceiling);
        QByteArray line;
        QList<QByteArray> lines;
        while (s.ReadRPLLine(line)) lines.append(line);
        EXPECT_EQ(s.overCeiling(), c.over);
        EXPECT_FALSE(s.failed());
        // Where the reader stopped a line may be cut: the run that meets the
        // ceiling keeps none of its changes.
        if (c.over && !lines.isEmpty()) lines.removeLast();
        for (const QByteArray& l : lines) ASSERT_EQ(l, QByteArray("eRD, 1, 9\n"));
        if (!c.over) { EXPECT_EQ(lines.size(), 20000); }
        if (c.over) { EXPECT_LE(qint64(lines.size()) * 10, c.ceiling); }
    }
}
