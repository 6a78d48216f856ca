// Lines over the program's local database: families and family items, the
// analysis edition's mirror rows of PLUs, groups and categories, and the
// update engine's cached PLU lists that those lines make stale. Also the
// category line's clearing of modifier keys past the modifier count.
#include "tests/setup/rpl/rplfixture.h"

#include <mutex>
#include <QDateTime>
#include <QFileInfo>

#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/locallog.h"
#include "services/locallogmoves.h"
#include "services/workers.h"
#include "services/programhooks.h"
#include "setup/rpl/rplexport.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/prodrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"
#include "tests/support/waitfor.h"
#include "updates/plusources.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::StoreKind;

namespace {

// The program's local database, opened as the main window opens it, at the
// edition the test gives.
class RplLocalTablesTest : public RplRunTest {
protected:
    void open(int edition) {
        edition_ = edition;
        localdb::InstallIntoProgram({[this] { return home.path(); }, [this] { return edition_; }, nullptr});
        services::Hooks().buildLocalTables(false);
        ASSERT_NE(localdb::ProgramLocalData(), nullptr);
    }
    ~RplLocalTablesTest() override {
        if (services::Hooks().closeLocalDatabase) services::Hooks().closeLocalDatabase();
        std::lock_guard<std::recursive_mutex> lock(updates::PLUListLock());
        updates::DropAllPLUList();
        for (int f = 0; f < 256; ++f) updates::DropFamilyPLUList(f);
    }
    // The rows of a select, each as its columns joined by '|'.
    QStringList rows(const QString& select) {
        platform::LocalQuery& q = localdb::ProgramLocalData()->qryGeneral;
        q.clear();
        q.add(select);
        q.Open();
        QStringList out;
        while (!q.eof()) {
            QStringList row;
            const int columns = int(select.section(QStringLiteral(" from "), 0, 0).count(',')) + 1;
            for (int i = 0; i < columns; ++i) row << q.field(i).toString();
            out << row.join('|');
            q.Next();
        }
        q.Close();
        return out;
    }
    QByteArray categorySection() {
        RplSections s{};
        s[SectionCategory] = true;
        return BuildRPLExport(s);
    }
    int edition_ = 1;
};

} // namespace

TEST_F(RplLocalTablesTest, FamilyLinesWriteTheirTablesAndComeBackInTheExport) {
    open(1);
    runFile("eSF, 3, \"  Soft drinks  \"\n"
            "eSF, 4, \"Beer\\2C wine\"\n"
            "eSF, 3\n"
            "eFI, 3, 44\neFI, 3, 44\neFI, 4, 45\neFI, 3, 46\n"
            "eSF, 0, \"X\"\neSF, 256, \"X\"\neSF, -1, \"X\"\n");
    EXPECT_EQ(journalled().filter("Invalid"),
              QStringList({"Invalid ID!8", "Invalid ID!9", "Invalid ID!10"}));
    EXPECT_EQ(rows("select ID, Name from tblStockFamily order by ID"),
              QStringList({"3|Soft drinks", "4|Beer, wine"})) << "trimmed, and a missing name keeps the stored one";
    EXPECT_EQ(till(11).update(tillstore::ukPLUs), 1) << "a new family item flags its PLU";
    EXPECT_EQ(till(11).pending(tillstore::TillStruct::PendingPLUs, 0), 44);
    EXPECT_EQ(till(11).pending(tillstore::TillStruct::PendingPLUs, 1), 45);
    runFile("dFI, 3, 46\n");
    EXPECT_EQ(rows("select FamilyID, PLUID from tblPLUFamily order by ID"), QStringList({"3|44", "4|45"}));

    const QByteArray out = categorySection();
    EXPECT_TRUE(out.contains("\r\n\r\neSF,    3, \"Soft drinks\"\r\neSF,    4, \"Beer\\2C wine\"\r\n\r\n"
                             "eFI,    3,    44\r\neFI,    4,    45\r\n\r\n"))
        << out.mid(out.indexOf("eSF"), 120).constData();

    runFile("dSF, 3\n");
    EXPECT_EQ(rows("select FamilyID, PLUID from tblPLUFamily order by ID"), QStringList({"4|45"}))
        << "a family goes with its items";
    runFile("dSF, -1\n");
    EXPECT_TRUE(rows("select ID from tblStockFamily").isEmpty());
    EXPECT_TRUE(rows("select ID from tblPLUFamily").isEmpty());
}

TEST_F(RplLocalTablesTest, CachedPluListsAreRebuiltAfterTheLinesChangeThem) {
    open(1);
    const auto numbers = [](const updates::PLUSourceList* list) {
        QList<uint32_t> out;
        if (list)
            for (const updates::TSendPLUData& e : *list) out << e.number;
        std::sort(out.begin(), out.end());
        return out;
    };
    {
        std::lock_guard<std::recursive_mutex> lock(updates::PLUListLock());
        EXPECT_TRUE(updates::AllPLUList().empty());
        EXPECT_EQ(numbers(updates::FamilyPLUList(3)), QList<uint32_t>());
    }
    runFile("eP, 44, \"Cola\", 2.50\neFI, 3, 44\n");
    std::lock_guard<std::recursive_mutex> lock(updates::PLUListLock());
    EXPECT_EQ(numbers(&updates::AllPLUList()), QList<uint32_t>({44}));
    EXPECT_EQ(numbers(updates::FamilyPLUList(3)), QList<uint32_t>({44}));
}

TEST_F(RplLocalTablesTest, TheAnalysisEditionMirrorsPluGroupAndCategoryChanges) {
    open(3);
    runFile("eJ, 2, \"Bar\"\n"
            "eG, 5, \"Drinks\", 0, l20000, l20000, , , , , \"Bar\"\n"
            "eP, 44, \"Cola\", 2.50, , , , , , , , , , \"501\", \"Drinks\", 0\n"
            "eP, 45, \"Lemonade\", 2.00\n");
    ASSERT_TRUE(journalled().filter("Invalid").isEmpty()) << journalled().join('\n').toStdString();
    EXPECT_EQ(rows("select ID, Description from tblGroup where ID = 2"), QStringList({"2|Bar"}));
    EXPECT_EQ(rows("select ID, Description, GroupID from tblCategory where ID = 5"), QStringList({"5|Drinks|2"}));
    EXPECT_EQ(rows("select ID, Description, CategoryID from tblPLU where ID in (44, 45) order by ID"),
              QStringList({"44|Cola|5", "45|Lemonade|0"}));
    runFile("dP, 45\ndG, 5\ndJ, 2\n");
    EXPECT_TRUE(rows("select ID from tblPLU where ID = 45").isEmpty());
    EXPECT_TRUE(rows("select ID from tblCategory where ID = 5").isEmpty());
    EXPECT_TRUE(rows("select ID from tblGroup where ID = 2").isEmpty());
    runFile("dP, -1\n");
    EXPECT_TRUE(rows("select ID from tblPLU").isEmpty());
}

// A drop file imported in slices leaves the moves of the local tables' log
// to a worker: the main thread's connection makes none itself (its own
// automatic move is off at every turn of the event loop while the run
// goes on), the worker's moves rise, and the log is begun afresh again and
// again rather than growing with the run. Once the run ends the connection
// moves its own log again, at the page count it had.
TEST_F(RplLocalTablesTest, ADropFileImportMovesTheLogOnAWorkerNotOnTheMainThread) {
    open(3);
    platform::LocalDatabase& db = localdb::ProgramLocalData()->Database1;
    // A short log, so that a small file makes many moves.
    platform::SetLocalLogPages(db, 50);
    const auto pragma = [&](const char* name) { return rows(QStringLiteral("PRAGMA ") + name).value(0).toInt(); };
    ASSERT_EQ(pragma("wal_autocheckpoint"), 50);
    QByteArray content;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray id = QByteArray::number(i % 4000 + 1);
        content += "eP, " + id + ", \"Item " + id + " " + QByteArray::number(i) + "\", 2.50\n";
    }
    QFile f(rpl(content));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    f.close();
    SetRPLSliceMilliseconds(2);
    const int workersBefore = services::RegisteredWorkerCount();
    const int movesBefore = services::LocalLogMoves::movesMade();
    const long long framesBefore = services::LocalLogMoves::framesMoved();
    RunProgramRPLFile();
    ASSERT_TRUE(RPLImportRunning());
    int turns = 0;
    QList<int> ownMoves;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            if (!RPLImportRunning()) return true;
            ++turns;
            ownMoves << pragma("wal_autocheckpoint");
            return false;
        },
        60000));
    SetRPLSliceMilliseconds(20);
    ASSERT_TRUE(journalled().contains("Processed RPL file"));
    EXPECT_EQ(rows("select Description from tblPLU where ID = 4000"), QStringList({"Item 4000 39999"}));
    EXPECT_GT(turns, 0);
    EXPECT_EQ(ownMoves, QList<int>(turns, 0)) << "the main thread's connection moved its own log";
    EXPECT_EQ(pragma("wal_autocheckpoint"), 50);
    // The worker's last move follows the end of the run.
    ASSERT_TRUE(testsupport::waitFor([&] { return services::RegisteredWorkerCount() == workersBefore; }));
    const int moves = services::LocalLogMoves::movesMade() - movesBefore;
    const long long moved = services::LocalLogMoves::framesMoved() - framesBefore;
    EXPECT_GE(moves, 3);
    const qint64 logFrames = QFileInfo(db.filePath() + "-wal").size() / pragma("page_size");
    EXPECT_GT(moved, 3 * logFrames) << "the log grew with the run: " << logFrames << " frames, " << moved << " moved";
}

// A price level name line writes its row as the system setup writes every
// level's: the alias given, percentage and price level 0, and no row for the
// zero level, whose name lives in the settings block only.
TEST_F(RplLocalTablesTest, TheAnalysisEditionWritesPriceLevelRowsAsTheSystemSetupDoes) {
    open(3);
    platform::LocalQuery& q = localdb::ProgramLocalData()->qryGeneral;
    for (const char* sql : {"update tblPLV set Percentage = 5, PLV = 2 where ID = 3",
                            "insert into tblPLV (ID, Description, Alias, Percentage, PLV) values (0, 'Old', 0, 0, 0)"}) {
        q.clear();
        q.add(QString::fromLatin1(sql));
        q.ExecSQL();
    }
    runFile("ePL, 3, \"Happy Hour\", 7\nePL, 0, \"Free\"\nePL, 11, \"Market\"\n");
    ASSERT_TRUE(journalled().filter("Invalid").isEmpty()) << journalled().join('\n').toStdString();
    EXPECT_EQ(rows("select ID, Description, Alias, Percentage, PLV from tblPLV where ID in (3, 11) order by ID"),
              QStringList({"3|Happy Hour|7|0|0", "11|Market|0|0|0"}));
    EXPECT_TRUE(rows("select ID from tblPLV where ID = 0").isEmpty()) << "the zero level has no row";
    EXPECT_EQ(platform::ByteView(tillstore::SystemSettings().PriceLevelName(0), 21).rawText(0, 17), QByteArray("Free"));
}

TEST_F(RplRunTest, ACategoryLineClearsModifierKeysBeyondItsModifiers) {
    tillstore::Record<tillstore::KeypadStruct> pad;
    pad.setNumber(2);
    pad.setLayoutType(1);
    pad.ClearKeys();
    const uint16_t values[] = {0x0500, 0x0502, 0x0503, 0x0507, 0x0603};
    for (int k = 0; k < 5; ++k) {
        pad.key(k).setKeyType(62);
        pad.key(k).setKeyData(values[k]);
        pad.key(k).setPrintLabel(QStringLiteral("Mod"));
    }
    store(StoreKind::Keypad).PutRecord(2, pad.data(), 0, 0, true);
    till(13).setKeypadNumber(2);
    runFile("eG, 5, \"Drinks\", \"Small\", \"Medium\", \"Large\", 1, , , , , , , \"\"\n");
    const tillstore::KeypadStruct k(platform::ByteView(store(StoreKind::Keypad).FindRecord(2), tillstore::KeypadStruct::Size));
    const int kept[] = {62, 62, 0, 0, 62};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(k.key(i).keyType(), kept[i]) << "key " << i;
    EXPECT_EQ(k.key(2).printLabel(), "");
    EXPECT_EQ(k.key(4).printLabel(), "Mod") << "another category's modifier";
    EXPECT_EQ(till(13).update(tillstore::ukKeypad), 1);
    EXPECT_EQ(till(11).update(tillstore::ukKeypad), 0);
}
