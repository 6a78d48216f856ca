// What a careless or hostile program on the venue machine can hand the
// running program, while a till trades on loopback: drop files that are no
// file (a pipe, a link, a folder), one past the size ceiling, one of junk
// lines; export commands that name the program's own files; an export in
// the middle of an import; send results with a kind tag no update has; and
// a sale whose values do not fit its fields. Every time the till's next
// sale is answered, and nothing the program did not make is written over.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "tests/program/salesite.h"
#include "tests/support/hex.h"
#include "tests/support/members.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

using namespace programtest;

namespace {

const QString NotRegular = QStringLiteral("RPL file Corvix.rpl is not imported: it is not a regular file");

class HostileInput : public SaleSite {
protected:
    // One sale of one item; answered once stored in the till's buffer.
    ::testing::AssertionResult trades(uint16_t till = 7) {
        sendSale(till, itemSale(nextSale++, 0, 1));
        const QByteArray reply = nextReply(till);
        if (reply.left(1) == "A") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "till " << till << " got no sale answer";
    }
    int journalCount(const QString& text) const { return journal().count(text); }
    // The journal holds that text `count` times after a later tick looked at
    // the drop file again. The journal is written only at the main timer's
    // tick, after that tick's look at the drop file: a sale's line posted
    // once the naming is in is written at a later tick, and a second sale's
    // line posted once the first is in comes after a whole tick that looked
    // again, whose naming would have been written before it.
    ::testing::AssertionResult namedNoMore(const QString& text, int count) {
        for (int i = 0; i < 2; ++i) {
            const uint16_t sale = nextSale;
            if (!trades()) return ::testing::AssertionFailure() << "the till was not answered";
            if (!journalHas(home.path(), QStringLiteral("Push Sale 7 Sale ID %1,").arg(sale)))
                return ::testing::AssertionFailure() << "sale " << sale << " is not in the journal";
        }
        const int named = journalCount(text);
        if (named == count) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "named " << named << " times, not " << count;
    }
    // A drop file that has stood for more than a second (the program takes
    // it at its next tick).
    void drop(const QByteArray& content, const QString& name = QStringLiteral("Corvix.rpl")) {
        const QString part = home.file(name + ".part");
        QFile f(part);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        f.close();
        // Over a file of that name as a dropping program does it.
        ASSERT_EQ(::rename(QFile::encodeName(part).constData(), QFile::encodeName(home.file(name)).constData()), 0);
    }
    bool imported() {
        return testsupport::waitFor([&] { return !home.exists("Corvix.rpl"); }) &&
               journalHas(home.path(), "Processed RPL file");
    }
    // A head office's file of n product lines (30 bytes each), with a last
    // line of its own.
    static QByteArray productLines(int n, const QByteArray& last) {
        QByteArray out;
        out.reserve(n * 32 + last.size());
        for (int i = 0; i < n; ++i) {
            const QByteArray id = QByteArray::number(i % 20000 + 1);
            out += "eP, " + id + ", \"Item " + id + "\", 2.50\r\n";
        }
        return out + last;
    }
    // Drops a file as drop() does, keeping it open to see the program hold it.
    std::unique_ptr<QFile> dropKept(const QString& part, const QByteArray& content) {
        home.write(part, content);
        auto kept = std::make_unique<QFile>(home.file(part));
        EXPECT_TRUE(kept->open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept->setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        EXPECT_EQ(::rename(QFile::encodeName(home.file(part)).constData(),
                           QFile::encodeName(home.file("Corvix.rpl")).constData()),
                  0);
        return kept;
    }
    // Whether the program holds the file (an open drop file is locked for
    // its whole import).
    static bool heldByTheProgram(int fd) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
        ::flock(fd, LOCK_UN);
        return false;
    }
    uint16_t nextSale = 100;
};

} // namespace

// ---------------------------------------------------------------- the drop file

// A pipe, a link (to a device or to a good file) or a folder under the
// drop file's name is named once and left; the program starts with one in
// place, trades on, ends when told and takes a real file afterwards.
TEST_F(HostileInput, ADropFileThatIsNoRegularFileIsNamedOnceAndLeft) {
    const QString path = home.file("Corvix.rpl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    start();
    ASSERT_TRUE(journalHas(home.path(), NotRegular)) << "a pipe in place at the start";
    ASSERT_TRUE(trades());

    home.write("good.txt", "eRD, 1, 7\r\n");
    struct Case {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"link to a device", [&] { return QFile::link("/dev/zero", path); }},
        {"folder", [&] { return QDir().mkdir(path); }},
        {"link to a good file", [&] { return QFile::link(home.file("good.txt"), path); }},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
        const int before = journalCount(NotRegular);
        ASSERT_TRUE(c.make());
        ASSERT_TRUE(testsupport::waitFor([&] { return journalCount(NotRegular) == before + 1; }));
        EXPECT_TRUE(trades());
        EXPECT_TRUE(namedNoMore(NotRegular, before + 1));
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo(path).isDir() || QFileInfo::exists(path));
    }
    EXPECT_EQ(fileOf(home.file("good.txt")), QByteArray("eRD, 1, 7\r\n")) << "a linked file is not imported";
    EXPECT_FALSE(journal().contains("Processed RPL file"));
    ASSERT_TRUE(QFile::remove(path));
    drop("eRD, 1, 7\r\n");
    EXPECT_TRUE(imported());
    EXPECT_TRUE(trades());
    EXPECT_EQ(run->terminate(), 0) << "the program ends when told";
}

// A hard link as the drop file may be a second name of a file anywhere:
// it is named once and left, and a file of its own is taken.
TEST_F(HostileInput, ADropFileThatIsAHardLinkIsNamedOnceAndLeft) {
    start();
    home.write("elsewhere.txt", "eRD, 1, 7\r\n");
    ASSERT_EQ(::link(QFile::encodeName(home.file("elsewhere.txt")).constData(),
                     QFile::encodeName(home.file("Corvix.rpl")).constData()),
              0);
    const QString named =
        QStringLiteral("RPL file Corvix.rpl is not imported: it is a hard link, one of 2 names of the same file");
    ASSERT_TRUE(journalHas(home.path(), named));
    EXPECT_TRUE(trades());
    EXPECT_TRUE(namedNoMore(named, 1));
    EXPECT_EQ(file("elsewhere.txt"), QByteArray("eRD, 1, 7\r\n"));
    EXPECT_TRUE(home.exists("Corvix.rpl"));
    EXPECT_FALSE(journal().contains("Processed RPL file"));
    ASSERT_TRUE(QFile::remove(home.file("Corvix.rpl")));
    drop("eRD, 1, 7\r\n");
    EXPECT_TRUE(imported());
}

// A head office drops its files back to back by rename: one renamed over
// the drop file while the program imports it is not deleted with it, but
// imported next.
TEST_F(HostileInput, ADropFileRenamedOverOneBeingImportedIsImportedNext) {
    start();
    const std::unique_ptr<QFile> first = dropKept("first.part", productLines(300000, "eN, 3, \"First\"\r\n"));
    ASSERT_TRUE(testsupport::waitFor([&] { return heldByTheProgram(first->handle()); }))
        << "the import did not start";
    drop("eN, 3, \"Second\"\r\n");
    ASSERT_TRUE(testsupport::waitFor([&] { return journalCount("Processed RPL file") == 2; }, 60000));
    ASSERT_TRUE(testsupport::waitFor([&] { return !home.exists("Corvix.rpl"); }));
    EXPECT_EQ(file("Corvix.int").mid(48, 7), QByteArray("Second\0", 7)) << "the second file came last";
    EXPECT_TRUE(trades());
}

// While a large file is imported in slices on the main thread, a till's
// sale is answered all the same: no slice holds the local tables across the
// work a sale's answer waits for (the sale store's own tests prove that its
// sync worker takes no lock a slice could hold). A sale is sent once the
// import has begun, and its answer comes while the program still holds the
// file: a sale that waited for the import would be answered only after it.
// The round trips of the sales before the import and during it are
// recorded as the test's figures.
TEST_F(HostileInput, ASaleDuringALargeImportIsAnsweredWithoutWaitingForTheImport) {
    start();
    ASSERT_TRUE(trades());
    QElapsedTimer clock;
    const auto timedTrade = [&](std::vector<qint64>& into) {
        clock.start();
        const bool answered = trades();
        into.push_back(clock.elapsed());
        return answered;
    };
    std::vector<qint64> before, during;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(timedTrade(before));
    const std::unique_ptr<QFile> big = dropKept("big.part", productLines(600000, "; end\r\n"));
    ASSERT_TRUE(testsupport::waitFor([&] { return heldByTheProgram(big->handle()); }))
        << "the import did not start";
    int answeredDuring = 0;
    while (heldByTheProgram(big->handle())) {
        ASSERT_TRUE(timedTrade(during));
        if (heldByTheProgram(big->handle())) ++answeredDuring;
    }
    ASSERT_TRUE(imported());
    EXPECT_GE(answeredDuring, 1) << "no sale was answered while the import ran";
    EXPECT_TRUE(trades());
    for (auto& [name, v] : {std::pair{"before_import", &before}, std::pair{"during_import", &during}}) {
        std::sort(v->begin(), v->end());
        RecordProperty(std::string("sale_round_trip_ms_median_") + name, int(v->at(v->size() / 2)));
        RecordProperty(std::string("sale_round_trip_ms_worst_") + name, int(v->back()));
    }
    RecordProperty("sales_during_import", int(during.size()));
    qint64 logBytes = 0;
    QDirIterator logs(home.path(), {QStringLiteral("*.db-wal")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) logBytes = std::max(logBytes, QFileInfo(logs.next()).size());
    RecordProperty("local_log_bytes_after_import", int(logBytes));
}

// 70,000 junk lines journal 300 line messages and one line with the count
// of the rest; the till is answered while the file is read.
TEST_F(HostileInput, AJunkFileJournalsAFewHundredLineMessagesAndTheCountOfTheRest) {
    start();
    QByteArray junk;
    for (int i = 0; i < 70000; ++i) junk += "junk\n";
    drop(junk);
    ASSERT_TRUE(trades());
    ASSERT_TRUE(imported());
    EXPECT_EQ(journalCount("Invalid Line Format: #"), 300);
    EXPECT_TRUE(journal().contains("RPL file Corvix.rpl: 69700 more line messages were not journalled"));
    EXPECT_TRUE(trades());
}

// A file past the machine's ceiling is named once and left where it is; a
// file within it is taken.
TEST_F(HostileInput, AFilePastTheSizeCeilingIsNamedOnceAndLeft) {
    {
        platform::SettingsStore::reset();
        platform::SettingsStore::machine().writeInteger(
            QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"), QStringLiteral("RPLFileSizeLimitMB"), 1);
        platform::SettingsStore::reset();
    }
    start();
    QByteArray big;
    while (big.size() <= 1024 * 1024) big += "; a comment line of head office\r\n";
    drop(big);
    const QString refused = QStringLiteral("RPL file Corvix.rpl is not imported: it holds %1 bytes, more than the 1 "
                                           "MB an import takes")
                                .arg(big.size());
    ASSERT_TRUE(journalHas(home.path(), refused));
    EXPECT_TRUE(trades());
    EXPECT_TRUE(namedNoMore(refused, 1));
    EXPECT_TRUE(home.exists("Corvix.rpl"));
    drop(big.left(512 * 1024));
    EXPECT_TRUE(imported());
}

// ---------------------------------------------------------------- export commands

// "#ExportRPL" writes only an RPL export: the day's sales file, a till's
// buffer, the settings, a hand-made RPL file and the drop file itself are
// refused with a journal line and keep their bytes; an export of its own
// is replaced.
TEST_F(HostileInput, ExportCommandsWriteOverNoFileTheyDidNotMake) {
    start();
    ASSERT_TRUE(trades(7));
    ASSERT_TRUE(trades(7));  // the first sale is now posted and the second buffered
    home.write("15032024.sls", "sales of a day");
    home.write("notes.rpl", "eRD, 1, 3\r\n");
    const QStringList names = {"15032024.sls", "7.sls", "Corvix.sys", "Corvix.ajl", "notes.rpl", "CORVIX.RPL"};
    std::map<QString, QByteArray> before;
    for (const QString& n : names) before[n] = file(n);
    QByteArray lines;
    for (const QString& n : names) lines += "#ExportRPL \"" + n.toLatin1() + "\"\r\n";
    lines += "#ExportFerrowRPL \"mine.rpl\"\r\n";
    drop(lines);
    ASSERT_TRUE(imported());
    for (const QString& n : names) EXPECT_EQ(file(n), before[n]) << n.toStdString();
    const QString journalText = journal();
    for (const char* n : {"15032024.sls", "7.sls", "Corvix.sys", "Corvix.ajl"})
        EXPECT_TRUE(journalText.contains(QStringLiteral("RPL export to %1 refused: only a name ending in .rpl is an RPL "
                                                        "export")
                                             .arg(QLatin1String(n))))
            << n;
    EXPECT_TRUE(journalText.contains("RPL export to notes.rpl refused: a file there that is not an RPL export is "
                                     "never written over"));
    EXPECT_TRUE(journalText.contains("RPL export to CORVIX.RPL refused: it is the name of the RPL drop file"));
    const QByteArray mine = file("mine.rpl");
    ASSERT_TRUE(mine.startsWith("\r\n;*****"));
    ASSERT_TRUE(trades(7));

    // An export of its own is written anew.
    home.write("mine.rpl", mine + "; left by the last export\r\n");
    drop("#ExportFerrowRPL \"mine.rpl\"\r\n");
    ASSERT_TRUE(imported());
    EXPECT_EQ(file("mine.rpl"), mine);
}

// An export in the middle of an import reads the till prompts through the
// import: the prompt the file changed just before is in it.
TEST_F(HostileInput, AnExportDuringAnImportKeepsTheTillPromptLines) {
    start();
    drop("eN, 3, \"Sub Total\"\r\n#ExportRPL \"round.rpl\"\r\neN, 4, \"Change\"\r\n");
    ASSERT_TRUE(imported());
    const QByteArray round = file("round.rpl");
    EXPECT_TRUE(round.contains("\r\neN,    3, \"Sub Total\"")) << round.right(3000).constData();
    EXPECT_TRUE(round.contains("\r\neN,    0, \"")) << "every prompt line is written";
    EXPECT_TRUE(trades());
}

// ---------------------------------------------------------------- interface results

// A failure or confirmation whose kind tag no update has (one above 2^31,
// negative as the dispatch reads it) is passed over: no exception, no line.
TEST_F(HostileInput, SendResultsOfAKindNoUpdateHasArePassedOver) {
    start();
    for (uint32_t type : {0xFFFFFFFBu, 0x80000000u}) {
        sim->sendFailed(1, 0, type, 7, 6);
        sim->sendFailed(1, 0, type, 65535, 6);
        sim->sent(0, 0, type, 7, 1, 1, 1);
    }
    ASSERT_TRUE(trades());
    EXPECT_FALSE(journal().contains("Exception in ClientDataAvailable")) << qPrintable(journal().right(2000));
    EXPECT_FALSE(journal().contains("Unknown, Count"));
}

// ---------------------------------------------------------------- sales

// A member sale whose points base its 32-bit field cannot hold is refused
// whole; it leaves the till's buffer for a dated copy, named in the
// journal, and the till's next sales are taken and stored.
TEST_F(HostileInput, ASaleThatCannotBeStoredIsKeptAsideAndTheTillsNextSalesAreTaken) {
    {
        const QString previous = platform::programFolder();
        platform::setProgramFolder(home.path());
        auto stores = tillstore::RecordStores::Create();
        const QByteArray m = testsupport::pointsMemberRecord(2, QStringLiteral("Ann"), 5001);
        ASSERT_TRUE(stores->customers().PutRecord(2, m.constData()));
        ASSERT_TRUE(stores->customers().SaveFile());
        platform::setProgramFolder(previous);
    }
    start();
    const QByteArray refused =
        saleBlock(60, 0,
                  {saleRecord(sales::salerecord::ClerkMember, 3, 5001), saleRecord(12, 9999, 1000000),
                   saleRecord(sales::salerecord::Media, 1, 0)});
    const QByteArray buffered = bufferHeader(1, 1) + testsupport::hex("07 00") + refused;
    sendSale(7, refused);
    ASSERT_EQ(nextReply(7).left(1), "A");
    nextSale = 61;
    ASSERT_TRUE(trades()) << "sale 61 is taken though sale 60 cannot be stored";
    ASSERT_TRUE(journalHas(home.path(), "FW_Sale, member points base -9999000000 does not fit its field, Till ID 7, "
                                        "Sale ID 60"));
    ASSERT_TRUE(journalHas(home.path(), "Refused sale kept as 7_60_"));
    const QStringList kept = QDir(home.path()).entryList({"7_60_*.refused"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(file(kept[0]), buffered) << "the sale as the buffer held it";
    ASSERT_TRUE(trades()) << "sale 62 posts sale 61";
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QStringList days = dailyFiles();
            return !days.isEmpty() && file(days[0]).contains(QByteArray::fromHex("f3ff3d00"));
        }))
        << "sale 61 is in the day's file";
    EXPECT_FALSE(file(dailyFiles()[0]).contains(QByteArray::fromHex("f3ff3c00"))) << "sale 60 is not";
}
