// Statements compiled once per connection and run with values bound by
// position: what they store, how they fail, and that they go with the
// connection that compiled them.
#include <gtest/gtest.h>

#include <thread>
#include <QFileInfo>
#include "platform/localrows.h"
#include "platform/localtables.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

struct Db {
    testsupport::TempProgramFolder folder;
    LocalDatabase db{"CorvixDB", folder.path() + "Corvix32DB/"};
    Db() { db.exec("CREATE TABLE tblT (\"ID\" INTEGER PRIMARY KEY, \"Name\" CHAR(20), \"Qty\" INTEGER, \"Price\" FLOAT)"); }
    // Every stored value with its stored type, row by row.
    QStringList rows() {
        LocalQuery q(db);
        q.add("select ID || ':' || typeof(Name) || ':' || coalesce(Name, '-') || ':' || typeof(Qty) || ':' || "
              "coalesce(Qty, '-') || ':' || typeof(Price) from tblT order by ID");
        q.Open();
        QStringList out;
        for (; !q.eof(); q.Next()) out << q.field(0).toString();
        return out;
    }
};

} // namespace

TEST(LocalStatements, ValuesAreStoredWithTheTypesTheQueryLayerGivesThem) {
    Db d;
    LocalStatement& insert = d.db.statement("insert into tblT (ID, Name, Qty, Price) values (?1, ?2, ?3, ?4)");
    EXPECT_EQ(insert.parameterCount(), 4);
    struct Case {
        QVariant id, name, qty, price;
    };
    const Case cases[] = {
        {1, QString("Caf\u00e9 'x'"), 5, 2.5},
        {2, QString(), QVariant(), QVariant(7)},           // a null text is an empty one; no value is null
        {3, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)), true, qlonglong(12)},
        {4, QVariant(uint(9)), QVariant(false), QVariant(float(1.5))},
        {5, QByteArray("ab"), QVariant(qlonglong(1) << 40), QVariant(uint(3000000000u))},
        {6, QByteArray(), QVariant(QVariant::fromValue(nullptr)), -0.25},
    };
    for (const Case& c : cases) {
        insert.bind(1, c.id);
        insert.bind(2, c.name);
        insert.bind(3, c.qty);
        insert.bind(4, c.price);
        EXPECT_EQ(insert.run(), 1);
    }
    EXPECT_EQ(insert.lastInsertId().toLongLong(), 6);
    EXPECT_EQ(d.rows(), (QStringList{"1:text:Caf\u00e9 'x':integer:5:real", "2:text::null:-:real",
                                     "3:text:2024-02-29 13:05:07:integer:1:real", "4:text:9:integer:0:real",
                                     "5:blob:ab:integer:1099511627776:real", "6:blob::null:-:real"}));
    LocalQuery q(d.db);
    q.add("select hex(Name), Price from tblT where ID in (5, 6) order by ID");
    q.Open();
    EXPECT_EQ(q.field(0).toString(), "6162");
    EXPECT_EQ(q.field(1).toLongLong(), 3000000000LL);
    q.Next();
    EXPECT_EQ(q.field(0).toString(), "");
    EXPECT_EQ(q.field(1).toDouble(), -0.25);
}

TEST(LocalStatements, TheSameTextIsCompiledOnceAndBindingsDoNotOutliveARun) {
    Db d;
    const QString text = "insert into tblT (ID, Name, Qty) values (:id, :name, ?3)";
    LocalStatement& first = d.db.statement(text);
    first.bind("id", 1);
    first.bind(":name", QVariant("one"));
    first.bind("nosuch", 5);  // a name the text does not give: nothing happens
    first.bind(3, 10);
    first.run();
    LocalStatement& again = d.db.statement(text);
    EXPECT_EQ(&again, &first);
    again.bind("id", 2);
    again.run();
    EXPECT_EQ(d.rows(), (QStringList{"1:text:one:integer:10:null", "2:null:-:null:-:null"}));
    EXPECT_THROW(again.bind(9, 1), LocalTableError);
}

// A text is its statement whether it is the same string again or a copy of
// it built anew; a statement pushed out by many other texts is compiled
// again when its text comes back, and runs.
TEST(LocalStatements, ATextFindsItsStatementAfterOthersAndAfterItWasPushedOut) {
    Db d;
    const QString text = "insert into tblT (ID, Name) values (?1, ?2)";
    LocalStatement& first = d.db.statement(text);
    const QString rebuilt = QString("insert into tblT (ID, Name) ") + "values (?1, ?2)";
    EXPECT_EQ(&d.db.statement(rebuilt), &first);
    for (int i = 0; i < 300; ++i) d.db.statement(QString("select %1").arg(i)).allRows();
    LocalStatement& again = d.db.statement(text);
    again.bind(1, 1);
    again.bind(2, QString("one"));
    again.run();
    LocalStatement& copy = d.db.statement(rebuilt);
    EXPECT_EQ(&copy, &again);
    copy.bind(1, 2);
    copy.bind(2, QString("two"));
    copy.run();
    EXPECT_EQ(d.rows(), (QStringList{"1:text:one:null:-:null", "2:text:two:null:-:null"}));
}

// A value bound by name reaches the parameter of that name however the name
// is spelt: with or without its colon, in letters beyond ASCII, longer than
// a short name, or as a name the text does not give (nothing is bound).
TEST(LocalStatements, ValuesBoundByNameReachTheirParameterForEverySpellingOfTheName) {
    Db d;
    const QString longName = QStringLiteral("n").repeated(70);
    const QString text = QString::fromUtf8("insert into tblT (ID, Name, Qty, Price) values (:id, :gr\xc3\xb6\xc3\x9f" "e, :") +
                         longName + QStringLiteral(", :p)");
    struct Case {
        QString id, name, qty, price;
    };
    const Case cases[] = {
        {"id", QString::fromUtf8("gr\xc3\xb6\xc3\x9f" "e"), longName, "p"},
        {":id", QString::fromUtf8(":gr\xc3\xb6\xc3\x9f" "e"), ":" + longName, ":p"},
        {"id", "grosse", longName.left(69), QStringLiteral("p") + QChar(0) + "x"},
    };
    int id = 0;
    for (const Case& c : cases) {
        LocalStatement& st = d.db.statement(text);
        st.bind(c.id, ++id);
        st.bind(c.name, QString("n%1").arg(id));
        st.bind(c.qty, 10 * id);
        st.bind(c.price, 1.5);
        st.run();
    }
    EXPECT_EQ(d.rows(), (QStringList{"1:text:n1:integer:10:real", "2:text:n2:integer:20:real", "3:null:-:null:-:real"}));
}

TEST(LocalStatements, AKeyConflictIsAnsweredWhenAskedAndEveryOtherFailureThrows) {
    Db d;
    LocalStatement& insert = d.db.statement("insert into tblT (ID, Name) values (?1, ?2)");
    insert.bind(1, 7);
    insert.bind(2, QString("first"));
    EXPECT_EQ(insert.run(LocalStatement::KeyConflict::Answer), 1);
    insert.bind(1, 7);
    insert.bind(2, QString("second"));
    EXPECT_EQ(insert.run(LocalStatement::KeyConflict::Answer), -1);
    insert.bind(1, 7);
    EXPECT_THROW(insert.run(), LocalTableError);
    EXPECT_EQ(d.rows(), QStringList{"7:text:first:null:-:null"});

    EXPECT_THROW(d.db.statement("insert into tblMissing values (1)"), LocalTableError);
    EXPECT_THROW(d.db.statement("delete from tblT; delete from tblT"), LocalTableError);

    d.db.setFaultHook([](const QString& sql) { return sql.startsWith("update tblT") ? QString("disk full") : QString(); });
    LocalStatement& update = d.db.statement("update tblT set Name = ?1 where ID = ?2");
    update.bind(1, QString("changed"));
    update.bind(2, 7);
    try {
        update.run();
        ADD_FAILURE() << "the fault hook was not asked";
    } catch (const LocalTableError& e) {
        EXPECT_EQ(e.message(), "disk full");
    }
    d.db.setFaultHook(nullptr);
    update.bind(2, 7);  // the failed run left no value behind: Name runs as null
    EXPECT_EQ(update.run(), 1);
    EXPECT_EQ(d.rows(), QStringList{"7:null:-:null:-:null"});
}

TEST(LocalStatements, ClosingAConnectionTakesItsStatementsAndClosesTheFile) {
    Db d;
    const QString wal = d.db.filePath() + "-wal";
    LocalStatement& insert = d.db.statement("insert into tblT (ID) values (?1)");
    insert.bind(1, 1);
    insert.run();
    ASSERT_TRUE(QFileInfo::exists(wal));
    // The engine removes the write-ahead log only when the last connection
    // really closes, which it refuses while a statement is compiled on it.
    d.db.closeThreadConnection();
    EXPECT_FALSE(QFileInfo::exists(wal));
    LocalStatement& reopened = d.db.statement("insert into tblT (ID) values (?1)");
    reopened.bind(1, 2);
    EXPECT_EQ(reopened.run(), 1);
    EXPECT_EQ(d.rows().size(), 2);
}

TEST(LocalStatements, EveryThreadCompilesOnItsOwnConnection) {
    Db d;
    const QString text = "insert into tblT (ID) values (?1)";
    LocalStatement* mine = &d.db.statement(text);
    LocalStatement* theirs = nullptr;
    std::thread worker([&] {
        theirs = &d.db.statement(text);
        theirs->bind(1, 20);
        theirs->run();
        d.db.closeThreadConnection();
    });
    worker.join();
    EXPECT_NE(mine, theirs);
    mine->bind(1, 10);
    mine->run();
    EXPECT_EQ(d.rows().size(), 2);
}

// A kept select answers its first row with each column's stored type (or
// every row), no row as false, and leaves the statement ready for the next
// run; failures and the fault hook throw as for any run.
TEST(LocalStatements, AKeptSelectAnswersItsFirstRowOrAllItsRows) {
    Db d;
    d.db.exec("insert into tblT (ID, Name, Qty, Price) values (1, 'Sam', 3, 2.5), (2, NULL, NULL, NULL), "
              "(3, 'x', 1, 1), (4, CAST('ab' AS BLOB), 0, 0)");
    LocalStatement& s = d.db.statement("select Name, Qty, Price, ID from tblT where ID >= ?1 order by ID");
    struct Case {
        int from;
        bool found;
        QVariantList row;
    };
    const Case cases[] = {
        {1, true, {QString("Sam"), qint64(3), 2.5, qint64(1)}},
        {2, true, {QVariant(), QVariant(), QVariant(), qint64(2)}},
        {4, true, {QByteArray("ab"), qint64(0), 0.0, qint64(4)}},
        {5, false, {QString("kept")}},
    };
    for (const Case& c : cases) {
        QVariantList row{QString("kept")};
        s.bind(1, c.from);
        EXPECT_EQ(s.firstRow(row), c.found) << c.from;
        ASSERT_EQ(row.size(), c.row.size()) << c.from;
        for (int i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].isNull(), c.row[i].isNull()) << c.from << ":" << i;
            EXPECT_EQ(row[i].typeId(), c.row[i].typeId()) << c.from << ":" << i;
            EXPECT_EQ(row[i], c.row[i]) << c.from << ":" << i;
        }
    }
    // The read that stopped at the first row holds nothing: a write goes in.
    d.db.exec("delete from tblT where ID = 1");
    QVariantList row;
    s.bind(1, 1);
    ASSERT_TRUE(s.firstRow(row));
    EXPECT_EQ(row.value(0).isNull(), true);

    d.db.setFaultHook([](const QString& sql) { return sql.startsWith("select Name") ? QString("disk full") : QString(); });
    EXPECT_THROW(s.firstRow(row), LocalTableError);
    d.db.setFaultHook(nullptr);
    // Every row, in order, each as the first row is given.
    LocalStatement& all = d.db.statement("select ID, Name from tblT where ID >= ?1 order by ID");
    all.bind(1, 2);
    const QList<QVariantList> rows = all.allRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QVariantList{qint64(2), QVariant()}));
    EXPECT_EQ(rows[1], (QVariantList{qint64(3), QString("x")}));
    EXPECT_EQ(rows[2][1].typeId(), QMetaType::QByteArray);
    all.bind(1, 9);
    EXPECT_TRUE(all.allRows().isEmpty());

    // A failure of the run itself, not of the compile.
    LocalStatement& failing = d.db.statement("select json(?1)");
    failing.bind(1, QString("{"));
    EXPECT_THROW(failing.firstRow(row), LocalTableError);
    failing.bind(1, QString("{"));
    EXPECT_THROW(failing.allRows(), LocalTableError);
    failing.bind(1, QString("[1]"));
    ASSERT_TRUE(failing.firstRow(row));
    EXPECT_EQ(row, QVariantList{QString("[1]")});
}

// A select read straight on the engine: the bound values match what the
// query layer stored (a date-time as its text), the columns read as the
// engine converts them, and a failure or the fault hook throws.
TEST(LocalRows, ReadForwardWithBoundValuesAndFailuresThrow) {
    Db d;
    d.db.exec("CREATE TABLE tblC (\"ID\" INTEGER PRIMARY KEY, \"Name\" CHAR(20), \"Rate\" FLOAT, \"At\" TIMESTAMP)");
    const QDate day(2024, 2, 29);
    for (int i = 1; i <= 4; ++i)
        d.db.exec("insert into tblC (ID, Name, Rate, At) values (?, ?, ?, ?)",
                  {i, i == 2 ? QVariant() : QVariant(QStringLiteral("Caf\u00e9 %1").arg(i)), 1.25 * i,
                   QDateTime(day.addDays(i / 3), QTime(23, 59, i))});
    {
        LocalRows rows(d.db, "select ID, Name, Rate, At from tblC where At >= :from and At < :to order by ID");
        rows.bind(":from", QDateTime(day, QTime(0, 0)));
        rows.bind("to", QDateTime(day.addDays(1), QTime(0, 0)));
        rows.bind(":absent", 5);   // a name the text does not give: nothing
        QStringList seen;
        while (rows.next())
            seen << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(rows.integer(0))
                        .arg(rows.isNull(1) ? QStringLiteral("null") : rows.text(1))
                        .arg(rows.real(2))
                        .arg(rows.text(3))
                        .arg(rows.utf8(3).size());
        EXPECT_EQ(seen, (QStringList{"1|Caf\u00e9 1|1.25|2024-02-29 23:59:01|19", "2|null|2.5|2024-02-29 23:59:02|19"}));
        EXPECT_FALSE(rows.next());
    }

    EXPECT_THROW(LocalRows(d.db, "select Nope from tblC"), LocalTableError);
    EXPECT_THROW(LocalRows(d.db, "select 1; select 2"), LocalTableError);
    d.db.setFaultHook([](const QString& sql) { return sql.contains("tblC") ? QStringLiteral("refused") : QString(); });
    LocalRows refused(d.db, "select ID from tblC");
    EXPECT_THROW(refused.next(), LocalTableError);
    d.db.setFaultHook({});
}

namespace {

// Rows given from a table of values ("null" a null; a number an integer;
// anything else a text) as cells of a given width; a row of "throw"
// throws instead.
class TableFeed : public LocalRowFeed {
public:
    TableFeed(std::vector<std::vector<QByteArray>> rows, int width) : rows_(std::move(rows)), width_(width) {}
    const LocalFeedCell* next() override {
        if (++row_ >= rows_.size()) return nullptr;
        const std::vector<QByteArray>& r = rows_[row_];
        if (!r.empty() && r[0] == "throw") throw std::runtime_error("no next row");
        cells_.assign(size_t(width_), LocalFeedCell{});
        for (size_t c = 0; c < r.size() && c < cells_.size(); ++c) {
            bool number = false;
            const qint64 n = r[c].toLongLong(&number);
            if (r[c] != "null") cells_[c] = number ? LocalFeedCell::number(n) : LocalFeedCell::utf8(r[c].constData(), r[c].size());
        }
        return cells_.data();
    }
    int width() const override { return width_; }
    size_t row_ = size_t(-1);

private:
    std::vector<std::vector<QByteArray>> rows_;
    int width_;
    std::vector<LocalFeedCell> cells_;
};

} // namespace

// A fed statement stores the feed's rows in order, each value as it is
// given (an integer as an integer, a UTF-8 text as that text, a null or a
// column past the feed's width as null), reads nothing once the run is
// over, and fails as a statement fails when the feed throws or the table
// refuses a row.
TEST(LocalStatements, AFedStatementStoresTheRowsOfItsFeed) {
    Db d;
    const QString insert = "insert into tblT (ID, Name, Qty) select c0, c1, c2 from row_feed where true "
                           "on conflict (ID) do update set Name = excluded.Name, Qty = excluded.Qty";
    struct Case {
        const char* what;
        std::vector<std::vector<QByteArray>> rows;
        int width;
        int changed;  // -1: the run fails and stores nothing
        QStringList stored;
    };
    const Case cases[] = {
        {"no rows", {}, 3, 0, {}},
        {"rows in order, an ID given twice keeps the later",
         {{"2", "Caf\xc3\xa9 'x'", "5"}, {"1", "", "null"}, {"2", "later", "6"}},
         3,
         3,
         {"1:text::null:-:null", "2:text:later:integer:6:null"}},
        {"a column past the feed's width is null", {{"3", "short", "7"}}, 2, 1, {"3:text:short:null:-:null"}},
        {"a row that cannot be read", {{"4", "a", "1"}, {"throw"}}, 3, -1, {}},
        {"a row the table refuses", {{"4", "a", "1"}, {"x", "b", "1"}}, 3, -1, {}},
    };
    for (const Case& c : cases) {
        d.db.exec("delete from tblT");
        TableFeed feed(c.rows, c.width);
        if (c.changed < 0) {
            EXPECT_THROW(d.db.runFed(insert, feed), LocalTableError) << c.what;
        } else {
            EXPECT_EQ(d.db.runFed(insert, feed), c.changed) << c.what;
            EXPECT_EQ(feed.row_, c.rows.size()) << c.what;
        }
        EXPECT_EQ(d.rows(), c.stored) << c.what;
    }
    // Outside a run the table is empty, and a statement reading it is a
    // statement like any other.
    EXPECT_EQ(d.db.exec("insert into tblT (ID) select c0 from row_feed"), 0);
    d.db.setFaultHook([](const QString& sql) { return sql.contains("row_feed") ? QString("disk full") : QString(); });
    TableFeed one({{"9", "x", "1"}}, 3);
    EXPECT_THROW(d.db.runFed(insert, one), LocalTableError);
    d.db.setFaultHook(nullptr);
    EXPECT_EQ(d.rows(), QStringList{});
}

// A text given as UTF-8 is stored as that text, an empty one as an empty
// text, and the binding goes with the run.
TEST(LocalStatements, AUtf8TextIsStoredAsItStands) {
    Db d;
    LocalStatement& insert = d.db.statement("insert into tblT (ID, Name) values (?1, ?2)");
    insert.bind(1, 1);
    insert.bindUtf8(2, QByteArray("Caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ(insert.run(), 1);
    insert.bind(1, 2);
    insert.bindUtf8(2, QByteArray());
    EXPECT_EQ(insert.run(), 1);
    insert.bind(1, 3);
    EXPECT_EQ(insert.run(), 1);
    EXPECT_THROW(insert.bindUtf8(3, QByteArray("x")), LocalTableError);
    EXPECT_EQ(d.rows(), (QStringList{"1:text:Caf\u00e9 \u20ac:null:-:null", "2:text::null:-:null", "3:null:-:null:-:null"}));
}
