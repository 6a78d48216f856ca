/*
 * Checks the numbered options, the text options and the dialog tab switches, through their
 * functions and by SQL on the stored rows. Options are answered from rows held in memory, so much
 * of the code is about when a held row stops being valid: after a set, a saved object, a reload
 * mark, a due dirty check, a new connection or a replaced reference. Three tests read from worker
 * threads and gather wrong answers in an atomic counter or a locked list, which the test's own
 * thread asserts on after joining them. The tab tests save one group of switches and read it back
 * with a fresh display object.
 */
#include <atomic>
#include <barrier>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects;

namespace venuetest {
namespace {

class SystemOptionTest : public VenueTest {};

TEST_P(SystemOptionTest, OptionsReadSetAndFindByCode) {
    // The description is stored with a blank on each side. It is trimmed before comparing, so
    // "Global Dept" finds the row while " Global Dept ", the exact stored text, does not.
    Exec("insert into tblSystemOption (ID, Value, Description) values (74, '12', ' Global Dept ')");
    Exec("insert into tblSystemOption (ID, Value, Description) values (5, 'it''s', 'X')");
    Exec("insert into tblSystemOption (ID, Value, Description) values (122, '', 'Corporate')");

    EXPECT_EQ(SystemOptionValueByID(999), QString());
    EXPECT_EQ(SystemOptionValueByID(5), QStringLiteral("it's"));
    EXPECT_EQ(SystemOptionValueByID(74), QStringLiteral("12"));

    // A set of a missing number writes nothing.
    EXPECT_FALSE(SetSystemOptionValueByID(998, QStringLiteral("1")));
    EXPECT_EQ(rowCount(kSystemOptionTable), 3);

    // After a set the new value reads back, quotes and all.
    EXPECT_TRUE(SetSystemOptionValueByID(122, QStringLiteral("O'Neil -- 7")));
    // The first read goes through the options and the second straight to the table, so a value
    // changed only in memory would be noticed.
    EXPECT_EQ(SystemOptionValueByID(122), QStringLiteral("O'Neil -- 7"));
    EXPECT_EQ(Text("select Value from tblSystemOption where ID = 122"), QStringLiteral("O'Neil -- 7"));

    // Stored blanks are trimmed for the comparison, the code is not; case counts.
    const struct { const char* code; const char* value; } cases[] = {
        {"Global Dept", "12"}, {" Global Dept ", ""}, {"global dept", ""}, {"X", "it's"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemOptionValueByCode(QString::fromUtf8(c.code)), QString::fromUtf8(c.value)) << c.code;

    // The first argument is the ID left out of the search: row 122 holds the name itself, so
    // asking on its behalf finds no duplicate.
    EXPECT_TRUE(SystemOptionNameExists(0, QStringLiteral("Corporate")));
    EXPECT_FALSE(SystemOptionNameExists(122, QStringLiteral("Corporate")));
}

TEST_P(SystemOptionTest, AnotherWritersChangeIsReadAfterTheDirtyReport) {
    Exec("insert into tblSystemOption (ID, Value, Description) values (1, 'a', 'one')");
    EXPECT_EQ(SystemOptionValueByID(1), QStringLiteral("a"));
    TSystemOption other;
    // With the flag off this object loads from the table and not from the reference, which makes
    // it a writer of its own beside the options functions.
    other.LoadFromReferenceFlag = false;
    other.ID = 1;
    other.Load();
    other.Value = QStringLiteral("b");
    other.SetChanged();
    other.DB->SetChanged();
    other.Save();
    ASSERT_FALSE(other.DB->IsSaveErr());
    // The test asks for no reload; saving the object is enough for this read to give "b" and not
    // the held "a".
    EXPECT_EQ(SystemOptionValueByID(1), QStringLiteral("b"));
}

// Reads between dirty checks come from memory, but only while the connection
// that loaded them is the one the options read through: a back office
// opened by a later start is read at the first read after it.
TEST_P(SystemOptionTest, ALaterStartsBackOfficeIsReadAtOnce) {
    Exec("insert into tblSystemOption (ID, Value, Description) values (1, 'a', 'one')");
    EXPECT_EQ(SystemOptionValueByID(1), QStringLiteral("a"));
    // Exec goes round the options, so nothing tells them that the row has changed.
    Exec("update tblSystemOption set Value = 'b' where ID = 1");
    EXPECT_EQ(SystemOptionValueByID(1), QStringLiteral("a")) << "no dirty report yet: the loaded rows stand";

    // The held rows were loaded through the former connection. Once a new director is installed
    // they no longer count, although no reload was asked for.
    framework::AppMgr->DatasourceDirector = std::make_unique<framework::db::TZavarUviagerConnection>();
    auto* later = framework::db::ApplicationDatasource()->Global();
    // The connection must stand before a thread is started: a failed ASSERT returns from the test,
    // and destroying a vector of unjoined threads would end the program.
    ASSERT_TRUE(later->Connect()) << later->LastError.toStdString();
    std::vector<std::thread> readers;
    std::atomic<int> stale{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Four threads make 100 reads each, and whichever comes first has to fetch the new
            // row; one "a" among the 400 answers fails the test.
            for (int i = 0; i < 100; ++i)
                if (SystemOptionValueByID(1) != QLatin1String("b"))
                    ++stale;
        });
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(stale.load(), 0);
    EXPECT_EQ(SystemOptionValueByID(1), QStringLiteral("b"));
}

TEST_P(SystemOptionTest, WorkersReadWhileTheMainThreadSets) {
    Exec("insert into tblSystemOption (ID, Value, Description) values (7, '0', 'seven')");
    Exec("insert into tblSystemOption (ID, Value, Description) values (8, 'fixed', 'eight')");
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Option 8 is never set here, so an answer other than "fixed" would mean that a reader
            // met the held rows half replaced while option 7 was being set.
            for (int i = 0; i < 200; ++i)
                if (SystemOptionValueByID(8) != QLatin1String("fixed"))
                    ++wrong;
        });
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(SetSystemOptionValueByID(7, QString::number(i)));
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SystemOptionValueByID(7), QStringLiteral("5"));
}

// Workers that keep reading between changes answer every change made before
// their read, whichever thread made it and however: a set through the
// options, an option object saved, a value changed in memory, another
// writer followed by a dirty report or by the dirty check coming due, the
// reference replaced by a new one.
TEST_P(SystemOptionTest, EveryThreadsNextReadSeesAChangeMadeOnAnother) {
    for (int id = 1; id <= 3; ++id)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, 'start', 'opt%1')").arg(id));
    constexpr int kWorkers = 4;
    // Worker numbers run from 0 to 3, so -1 cannot match one of them when a change picks its
    // thread.
    constexpr int kMain = -1; // the test's thread, whose connection Exec uses
    // Each change runs on the thread given and leaves option 2 at the value
    // given; every thread reads after it.
    struct Change {
        const char* how;
        int on;
        std::function<void()> make;
        QString value;
    };
    // The value is captured by copy because the inner lambda runs long after the argument of this
    // call is gone.
    auto set = [](const QString& v) { return [v] { EXPECT_TRUE(SetSystemOptionValueByID(2, v)); }; };
    auto saveObject = [](const QString& v) {
        return [v] {
            TSystemOption o; // read from the reference
            o.ID = 2;
            o.Load();
            // Shows that the object really loaded row 2 before its value is replaced and saved.
            EXPECT_EQ(o.Description, QStringLiteral("opt2"));
            o.Value = v;
            o.SetChanged();
            o.DB->SetChanged();
            o.Save();
            EXPECT_FALSE(o.DB->IsSaveErr());
        };
    };
    // The order counts: each entry starts from the value the one before it left. The list is
    // complete and const before a thread starts, so the threads read it without a lock.
    const std::vector<Change> changes = {
        {"set", 0, set(QStringLiteral("one")), QStringLiteral("one")},
        {"set again", 1, set(QStringLiteral("two")), QStringLiteral("two")},
        {"option object saved", 2, saveObject(QStringLiteral("three")), QStringLiteral("three")},
        {"changed in memory", 3,
         [] { SystemOptionRef->SetValueByCode(QStringLiteral("opt2"), QStringLiteral("four")); }, QStringLiteral("four")},
        {"set after the change in memory", kMain, set(QStringLiteral("five")), QStringLiteral("five")},
        {"another writer, then the dirty report", kMain,
         [this] {
             Exec("update tblSystemOption set Value = 'six' where ID = 2");
             // The update alone would leave the held "five" in place; this mark lets the next read
             // find "six".
             SystemOptionRef->MarkForReload();
         },
         QStringLiteral("six")},
        {"another writer, then the dirty check due", kMain,
         [this] {
             Exec("update tblSystemOption set Value = 'seven', Description = 'opt2' where ID = 2");
             TSystemOption probe;
             // No reload is asked for here. The reset makes the check due, and the check itself
             // has to notice the other writer's row.
             probe.DB->ResetDirtyCheck();
         },
         QStringLiteral("seven")},
        {"reference replaced", kMain,
         [this] {
             Exec("update tblSystemOption set Value = 'eight' where ID = 2");
             // While the kinds are removed and installed again, the workers wait at the barrier,
             // so none of them reads between the two calls.
             RemoveSystemOptionKinds();
             InstallSystemOptionKinds();
         },
         QStringLiteral("eight")},
        {"set on the new reference", 2, set(QStringLiteral("nine")), QStringLiteral("nine")},
    };
    // The barrier counts the four workers and the test's thread. If one of them left early the
    // others would wait forever, so run notes a wrong answer and goes on.
    std::barrier sync(kWorkers + 1);
    std::atomic<int> checked{0};
    std::vector<std::string> wrong;
    std::mutex wrongLock;
    auto run = [&](int self) {
        // Each thread's own copy is taken before the changes start.
        if (SystemOptionValueByID(1) != QLatin1String("start") || SystemOptionValueByID(2) != QLatin1String("start")) {
            std::lock_guard<std::mutex> g(wrongLock);
            wrong.emplace_back("before the changes");
        }
        sync.arrive_and_wait();
        for (const Change& c : changes) {
            if (c.on == self)
                c.make();
            // Nobody reads before the chosen thread has made its change and arrived here.
            sync.arrive_and_wait();
            const QString two = SystemOptionValueByID(2);
            const QString one = SystemOptionValueByID(1);
            if (two != c.value || one != QLatin1String("start")) {
                std::lock_guard<std::mutex> g(wrongLock);
                wrong.push_back(std::string(c.how) + ", read on " + std::to_string(self) + ": " + two.toStdString() +
                                "/" + one.toStdString());
            }
            ++checked;
            // This second meeting holds back the next change until every thread has read; without
            // it a slow reader could already see the following value and be counted as wrong.
            sync.arrive_and_wait();
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(run, w);
    // The test's thread takes part as the fifth member, so it must start after the workers and
    // before the joins.
    run(kMain);
    for (auto& t : workers)
        t.join();
    // Nine changes read by five threads make 45 checks.
    EXPECT_EQ(checked.load(), int(changes.size()) * (kWorkers + 1));
    // The streamed text is evaluated only when the expectation fails, so front() is reached only
    // with an entry in the list.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
    EXPECT_EQ(SystemOptionValueByID(2), QStringLiteral("nine"));
    EXPECT_EQ(SystemOptionValueByID(3), QStringLiteral("start"));
    EXPECT_EQ(SystemOptionValueByID(99), QString());
}

TEST_P(SystemOptionTest, TextOptionsInsertThenUpdateByDescription) {
    EXPECT_EQ(SystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText")), QString());
    EXPECT_TRUE(SetSystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText"), QStringLiteral("Thanks 'mate'")));
    EXPECT_EQ(SystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText")), QStringLiteral("Thanks 'mate'"));
    EXPECT_TRUE(SetSystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText"), QStringLiteral("Bye")));
    EXPECT_EQ(SystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText")), QStringLiteral("Bye"));
    // The second set found the row by its description and overwrote it; another insert would make
    // this 2.
    EXPECT_EQ(rowCount(kSystemOptionTextTable), 1);
    EXPECT_TRUE(SystemOptionTextNameExists(0, QStringLiteral("SUITEReceiptTrailerText")));
}

TEST_P(SystemOptionTest, TabSwitchesDefaultAvailableAndGroupsShareTheCategoryRow) {
    // No row is stored for the tab yet, and a tab without a row counts as available.
    EXPECT_TRUE(DialogTabAvailableByTabName(QStringLiteral("ddStock")));
    EXPECT_TRUE(SetAvailableByTabName(QStringLiteral("ddStock"), false));
    EXPECT_FALSE(DialogTabAvailableByTabName(QStringLiteral("ddStock")));
    EXPECT_TRUE(SetAvailableByTabName(QStringLiteral("ddStock"), true));
    EXPECT_TRUE(DialogTabAvailableByTabName(QStringLiteral("ddStock")));
    EXPECT_EQ(Number("select count(*) from tblDialogTabState where TabName = 'ddStock'"), 1);

    TDialogTabDisplay display;
    display.Load();
    for (int n = 1; n <= 7; ++n)
        display.SetVendingItem(n, n != 3);
    // Stock item 3 and vending item 3 are kept in the same row, ddCateg. Only the vending group is
    // saved, so its false is stored and the true given here is not.
    display.SetStockItem(3, true);
    display.Save(TDialogTabDisplay::Vending);
    display.Save(42); // writes nothing

    TDialogTabDisplay again;
    again.Load();
    EXPECT_FALSE(again.GetStockItem(3));
    EXPECT_FALSE(again.GetVendingItem(3));
    EXPECT_TRUE(again.GetVendingItem(1));
    EXPECT_EQ(Number("select count(*) from tblDialogTabState where TabName = 'ddCateg'"), 1);
    // Seven vending rows, with ddCateg among them, and the ddStock row from the start of the test.
    // Saving group 42 added none.
    EXPECT_EQ(rowCount(kDialogTabStateTable), 7 + 1);

    // The location group writes the location-type tab under its stored name.
    display.SetLocationItem(2, false);
    display.Save(TDialogTabDisplay::Locations);
    EXPECT_FALSE(DialogTabAvailableByTabName(kLocationTypeTab));
    EXPECT_EQ(kLocationTypeTab, QStringLiteral("ddLocType"));
    EXPECT_FALSE(again.GetItem(TDialogTabDisplay::Keypads, 4)); // out of range reads false
}

// A group's save reads the table once for all its items, not once per item.
TEST_P(SystemOptionTest, GroupSaveReadsTheTableOnce) {
    EXPECT_TRUE(SetAvailableByTabName(QStringLiteral("ddStFam"), false));
    TDialogTabDisplay display;
    display.Load();
    for (int n = 1; n <= 13; ++n)
        display.SetStockItem(n, n % 2 == 0);
    auto reads = [](const QStringList& lines) {
        // A logged line counts as a read when it has both "select" and the table's name in it.
        int n = 0;
        for (const QString& l : lines)
            if (l.contains(QLatin1String("select"), Qt::CaseInsensitive) && l.contains(QLatin1String("tblDialogTabState")))
                ++n;
        return n;
    };
    StatementLog log;
    EXPECT_TRUE(SetAvailableByTabName(QStringLiteral("ddDep"), true)); // marks the table for a reload
    // Drops the lines of the set above, so that the count covers the group's save alone.
    log.Clear();
    display.Save(TDialogTabDisplay::Stock);
    EXPECT_EQ(reads(log.Lines()), 1) << log.Lines().join(QLatin1Char('\n')).toStdString();
    // The rows for ddStFam and ddDep were there before the save. They belong to the 13 stock tabs
    // and are updated, not added a second time.
    EXPECT_EQ(rowCount(kDialogTabStateTable), 13);
    TDialogTabDisplay again;
    again.Load();
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(again.GetStockItem(n), n % 2 == 0) << n;
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemOptionTest, DB_ENGINES);

} // namespace
} // namespace venuetest
