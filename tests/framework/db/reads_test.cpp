// Selects through the director read what the driver reads: every column
// kind, with and without values, bound values matched as the driver matches
// them, and on PostgreSQL rows read as they come without another
// statement's rows ever taken for them.
#include <bit>
#include <cmath>
#include <limits>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/db/procedures.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

namespace {

class ReadsTest : public dbtest::EngineTest {
protected:
    // The rows of a select as the director reads them, each value with its kind.
    QStringList ours(const QString& sql, const TSqlValues& values = {}) {
        auto q = db_->Run(sql, values);
        EXPECT_TRUE(q->IsSuccessful()) << sql.toStdString();
        QStringList rows;
        for (; !q->GetEOF(); q->Next()) {
            QStringList row;
            for (int i = 0; i < q->FieldCount(); ++i)
                row << q->FieldName(i) + QLatin1Char('=') + shown(q->Field(i).Value());
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }
    // The same select's rows handed to a sink as they are read: on SQLite a
    // select with values (or one without run before) hands them over itself,
    // without the query keeping them; elsewhere they are handed over from
    // the query.
    QStringList sunk(const QString& sql, int columns, const TSqlValues& values = {}) {
        std::vector<QStringList> cells;
        int starts = 0;
        TRowSink sink;
        sink.start = [&] {
            ++starts;
            cells.clear();
        };
        sink.row = [&](const TRowCells& c) {
            QStringList row;
            for (int i = 0; i < columns; ++i) {
                const TFieldValue f = c.Field(i);
                row << shown(f.Value());
                // The typed reads are the field's readings, bit for bit.
                const QString at = QStringLiteral("column %1: ").arg(i) + shown(f.Value());
                EXPECT_EQ(c.Int64(i), f.AsInt64()) << at.toStdString();
                EXPECT_EQ(c.Integer(i), f.AsInteger()) << at.toStdString();
                EXPECT_EQ(std::bit_cast<quint64>(c.Float(i)), std::bit_cast<quint64>(f.AsFloat())) << at.toStdString();
                const QString text = c.Text(i);
                EXPECT_EQ(text, f.AsString()) << at.toStdString();
                EXPECT_EQ(text.isNull(), f.AsString().isNull()) << at.toStdString();
                const std::optional<double> real = c.Real(i);
                const bool isReal = !f.IsNull() && f.Value().typeId() == QMetaType::Double;
                EXPECT_EQ(real.has_value(), isReal) << at.toStdString();
                if (real && isReal) {
                    EXPECT_EQ(std::bit_cast<quint64>(*real), std::bit_cast<quint64>(f.AsFloat())) << at.toStdString();
                }
            }
            EXPECT_THROW(c.Field(columns), std::runtime_error);
            EXPECT_THROW(c.Int64(columns), std::runtime_error);
            EXPECT_THROW(c.Float(-1), std::runtime_error);
            EXPECT_THROW(c.Text(columns), std::runtime_error);
            EXPECT_THROW(c.Real(columns), std::runtime_error);
            cells.push_back(row);
        };
        auto q = db_->CreateQuery();
        q->SetText(sql);
        q->SetValues(values);
        q->SetRowSink(&sink);
        db_->ConnectQuery(*q);
        EXPECT_TRUE(db_->ExecuteQuery(q.get())) << sql.toStdString();
        const bool handed = q->SinkFed();
        if (backend() != TBackend::SQLite || !values.empty()) {
            EXPECT_EQ(handed, backend() == TBackend::SQLite) << sql.toStdString();
        }
        if (handed) {
            EXPECT_TRUE(q->GetEOF() && q->IsEmpty());
        }
        FeedRows(*q, sink);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(q->FieldCount(), columns);
        QStringList rows;
        for (const QStringList& c : cells) {
            QStringList row;
            for (int i = 0; i < columns; ++i)
                row << q->FieldName(i) + QLatin1Char('=') + c[i];
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }
    // The same select run by the driver itself on the thread's connection.
    QStringList driver(const QString& sql, const TSqlValues& values = {}) {
        QSqlQuery q(db_->ThreadConnection());
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const TSqlValue& v : values)
            q.addBindValue(v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>()) : BindValue(db_->Dialect(), v));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.record().fieldName(i) + QLatin1Char('=') + shown(q.value(i));
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }
    static QString shown(const QVariant& v) {
        QString s = QString::fromLatin1(v.typeName() ? v.typeName() : "invalid") + (v.isNull() ? QStringLiteral(":null:") : QStringLiteral(":"));
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            return s + d.toString(Qt::ISODateWithMs) + QStringLiteral("/%1/%2").arg(int(d.timeSpec())).arg(d.offsetFromUtc());
        }
        case QMetaType::Double: return s + QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QByteArray: return s + QString::fromLatin1(v.toByteArray().toHex());
        default: return s + v.toString();
        }
    }
};

TEST_P(ReadsTest, EveryColumnKindReadsAsTheDriverReadsIt) {
    const bool pg = backend() == TBackend::PostgreSQL;
    ASSERT_TRUE(db_->Run(pg ? QStringLiteral("create table tblKinds ( ID integer primary key, Bo boolean, S smallint, I integer, "
                                             "B bigint, N numeric(12,4), R real, F double precision, T text, V varchar(10), "
                                             "D date, Ti time, Ts timestamp, Tz timestamptz, By bytea )")
                            : QStringLiteral("create table tblKinds ( ID integer primary key, Bo integer, S integer, I integer, "
                                             "B integer, N real, R real, F real, T text, V varchar(10), D text, Ti text, "
                                             "Ts text, Tz text, By blob )"))
                    ->IsSuccessful());
    const QString rows[] = {
        QStringLiteral("1, %1, -3, -70000, -9000000000, -12.5, 1.5, -0.1, 'O''Neil \u20ac', 'abc', '2026-03-15', '10:11:12', "
                       "'2026-03-15 12:34:56.789', '2026-03-15 12:34:56.789+02', %2"),
        QStringLiteral("2, %3, 7, 70000, 9000000000, 2.25, 0.25, 1e20, '', 'x', '1999-12-31', '00:00:00', "
                       "'1999-12-31 23:59:59', '1999-12-31 23:59:59+00', %4"),
        QStringLiteral("3, null, null, null, null, null, null, null, null, null, null, null, null, null, null"),
    };
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblKinds values ( %1 )")
                             .arg(rows[0].arg(pg ? QStringLiteral("true") : QStringLiteral("1"),
                                              pg ? QStringLiteral("'\\x00ff27'::bytea") : QStringLiteral("x'00ff27'"))))
                    ->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblKinds values ( %1 )")
                             .arg(rows[1].arg(pg ? QStringLiteral("false") : QStringLiteral("0"),
                                              pg ? QStringLiteral("''::bytea") : QStringLiteral("x''"))))
                    ->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblKinds values ( %1 )").arg(rows[2]))->IsSuccessful());
    if (pg) {
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblKinds ( ID, F, R ) values ( 4, 'NaN', '-Infinity' )"))->IsSuccessful());
    }
    const QString all = QStringLiteral("select * from tblKinds order by ID");
    const QStringList plain = ours(all);
    EXPECT_EQ(plain.size(), pg ? 4 : 3);
    EXPECT_EQ(plain, driver(all));
    const QString some = QStringLiteral("select * from tblKinds where ID >= ? and ( T is null or T <> ? ) order by ID");
    const TSqlValues values{SqlInt(2), SqlText(QStringLiteral("zz"))};
    EXPECT_EQ(ours(some, values), plain.mid(1));
    EXPECT_EQ(driver(some, values), plain.mid(1));
    EXPECT_EQ(sunk(some, 15, values), plain.mid(1));
    EXPECT_EQ(sunk(all, 15), plain);
    // Columns of no table, and a select that finds nothing.
    const QString made = QStringLiteral("select ? as A, 1 + ? as B, 'x' as C");
    EXPECT_EQ(ours(made, {SqlText(QStringLiteral("a")), SqlInt(4)}), driver(made, {SqlText(QStringLiteral("a")), SqlInt(4)}));
    EXPECT_TRUE(ours(QStringLiteral("select ID from tblKinds where ID = ?"), {SqlInt(99)}).isEmpty());
}

// Texts read as the driver reads them whatever their characters: ASCII
// alone (the control characters and DEL among them, an embedded NUL), empty
// beside NULL, beyond ASCII, and on SQLite bytes that are no UTF-8.
TEST_P(ReadsTest, TextsOfEveryKindOfCharacterReadAsTheDriverReadsThem) {
    const bool pg = backend() == TBackend::PostgreSQL;
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblTexts ( ID integer primary key, T text, V varchar(40) )"))->IsSuccessful());
    const QString texts[] = {QStringLiteral("a"),
                             QStringLiteral("Bar 12"),
                             QString(),
                             QStringLiteral(""),
                             QStringLiteral("\t\r\n\x01\x1f\x7f ~"),
                             QStringLiteral("caf\u00e9"),
                             QStringLiteral("\u20ac 5"),
                             QStringLiteral("x\U0001F600y"),
                             QString(300, QLatin1Char('z')) + QStringLiteral("\u00ff")};
    int id = 0;
    for (const QString& t : texts) {
        ++id;
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblTexts values ( ?, ?, ? )"), {SqlInt(id), SqlText(t), SqlText(t.left(40))})
                        ->IsSuccessful());
    }
    if (!pg) {
        // An embedded NUL, bytes that are no UTF-8, and their ASCII neighbours.
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblTexts values ( 20, 'A' || char(0) || 'B', cast(x'41ff42' as text) )"))
                        ->IsSuccessful());
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblTexts values ( 21, cast(x'c3' as text), cast(x'7f80' as text) )"))
                        ->IsSuccessful());
    }
    const QString all = QStringLiteral("select ID, T, V, T as Again from tblTexts order by ID");
    const QStringList read = ours(all);
    EXPECT_EQ(read.size(), pg ? 9 : 11);
    EXPECT_EQ(read, driver(all));
    EXPECT_EQ(sunk(QStringLiteral("select ID, T, V, T as Again from tblTexts where ID > ? order by ID"), 4, {SqlInt(0)}), read);
    // A result longer than the rows a read keeps whole, handed over whole.
    const QString many = QStringLiteral("select A.ID * 100 + B.ID as N, A.T, B.V from tblTexts A, tblTexts B where A.ID > ? "
                                        "order by A.ID, B.ID");
    const QStringList long_ = sunk(many, 3, {SqlInt(0)});
    EXPECT_EQ(long_.size(), read.size() * read.size());
    EXPECT_EQ(long_, ours(many, {SqlInt(0)}));
    auto text = [&](int row) {
        auto q = db_->Run(QStringLiteral("select T from tblTexts where ID = ?"), {SqlInt(row)});
        return q->GetEOF() ? QVariant() : q->Field(0).Value();
    };
    EXPECT_TRUE(text(4).toString().isEmpty() && !text(4).isNull());
    EXPECT_TRUE(text(3).isNull());
    EXPECT_EQ(text(6).toString(), QStringLiteral("caf\u00e9"));
}

// Each kind of value bound against each kind of column finds the rows the
// driver's own prepared select finds (values the server would take from
// the driver's literal otherwise than from their text among them).
TEST_P(ReadsTest, BoundValuesFindWhatTheDriverFinds) {
    const bool pg = backend() == TBackend::PostgreSQL;
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblMatch ( ID integer primary key, I integer, B bigint, F %1, T varchar(20), "
                                        "D %2, Bl %3 )")
                             .arg(pg ? QStringLiteral("double precision") : QStringLiteral("real"),
                                  pg ? QStringLiteral("timestamp") : QStringLiteral("text"),
                                  pg ? QStringLiteral("bytea") : QStringLiteral("blob")))
                    ->IsSuccessful());
    for (int id = 1; id <= 4; ++id) {
        auto q = db_->Run(QStringLiteral("insert into tblMatch values ( ?, ?, ?, ?, ?, ?, ? )"),
                          {SqlInt(id), SqlInt(id), SqlInt(qint64(id) << 33), SqlFloat(id + 0.5), SqlText(QString::number(id)),
                           SqlDate(46000 + id + 0.25), SqlBlob(QByteArray(id, char(id)))});
        ASSERT_TRUE(q->IsSuccessful());
    }
    const struct {
        const char* condition;
        TSqlValue value;
    } cases[] = {
        {"I = ?", SqlInt(2)},           {"I = ?", SqlFloat(2.5)},        {"I = ?", SqlFloat(3.0)},
        {"I = ?", SqlText(QStringLiteral("3"))}, {"I < ?", SqlFlag(true)}, {"I = ?", SqlIntText(4)},
        {"B = ?", SqlInt(qint64(2) << 33)}, {"B > ?", SqlFloat(1e10)},  {"F = ?", SqlFloat(1.5)},
        {"F > ?", SqlInt(2)},           {"F < ?", SqlFloat2(3.5)},       {"T = ?", SqlText(QStringLiteral("2"))},
        {"T = ?", SqlInt(3)},           {"T = ?", SqlBool(true)},        {"T = ?", SqlConst(QStringLiteral("4"))},
        {"D = ?", SqlDate(46002.25)},   {"D > ?", SqlDate(46002.5)},     {"Bl = ?", SqlBlob(QByteArray(3, char(3)))},
        {"T = ? or T is null", SqlNull()}, {"coalesce(T, ?) = '1'", SqlText(QString())},
    };
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("select ID from tblMatch where ") + QLatin1String(c.condition) + QStringLiteral(" order by ID");
        SCOPED_TRACE((sql + QLatin1Char(' ') + RenderValue(c.value)).toStdString());
        // Twice: a kept statement binds as its first run did.
        EXPECT_EQ(ours(sql, {c.value}), driver(sql, {c.value}));
        EXPECT_EQ(ours(sql, {c.value}), driver(sql, {c.value}));
    }
}

// A read left part way, or read again from its first row, leaves every
// statement after it its own rows.
TEST_P(ReadsTest, ReadsLeftPartWayAndReadAgainKeepEachStatementsRows) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblSeries ( ID integer primary key, Name varchar(20) )"))->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblSeries ( ID, Name ) values ( 1, 'a' ), ( 2, 'b' ), ( 3, 'c' ), "
                                        "( 4, 'd' ), ( 5, 'e' )"))
                    ->IsSuccessful());
    const QString sql = QStringLiteral("select ID, Name from tblSeries where ID >= ? order by ID");
    auto left = db_->Run(sql, {SqlInt(1)});
    ASSERT_FALSE(left->GetEOF());
    EXPECT_EQ(left->Field(0).AsInteger(), 1);
    left->Next();
    EXPECT_EQ(left->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("b"));
    // Other statements while it is open: a write, a select with values, a
    // plain one, each with its own answer.
    EXPECT_EQ(db_->Run(QStringLiteral("update tblSeries set Name = ? where ID = ?"), {SqlText(QStringLiteral("E")), SqlInt(5)})
                  ->GetRowsAffected(),
              1);
    const QString after = QStringLiteral("select Name from tblSeries where ID > ? order by ID");
    EXPECT_EQ(ours(after, {SqlInt(3)}).size(), 2);
    EXPECT_EQ(ours(after, {SqlInt(3)}), driver(after, {SqlInt(3)}));
    EXPECT_EQ(ours(QStringLiteral("select count(*) as N from tblSeries")).size(), 1);
    // The open read goes on with its own rows, or (PostgreSQL, one
    // statement's rows at a time on a connection) ends; it never reads
    // another statement's.
    left->Next();
    QStringList rest;
    for (; !left->GetEOF(); left->Next())
        rest << left->FieldByName(QStringLiteral("Name")).AsString();
    if (backend() == TBackend::PostgreSQL)
        EXPECT_TRUE(rest.isEmpty()) << rest.join(QLatin1Char(',')).toStdString();
    else // a short result is read whole at its run
        EXPECT_EQ(rest, (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    // Back to the first row: the statement runs again with its values.
    left->First();
    QStringList again;
    for (; !left->GetEOF(); left->Next())
        again << left->FieldByName(QStringLiteral("Name")).AsString();
    EXPECT_EQ(again, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                  QStringLiteral("E")}));
    left->Last();
    EXPECT_EQ(left->Field(0).AsInteger(), 5);
    // Left part way and dropped: the next statements run as ever.
    {
        auto dropped = db_->Run(sql, {SqlInt(2)});
        EXPECT_EQ(dropped->Field(0).AsInteger(), 2);
    }
    const QString one = QStringLiteral("select ID from tblSeries where ID = ?");
    EXPECT_EQ(ours(one, {SqlInt(4)}).size(), 1);
    EXPECT_EQ(ours(one, {SqlInt(4)}), driver(one, {SqlInt(4)}));
}

// A long read left open when its connection closes ends (PostgreSQL) or
// goes on with what it holds, and the next statement opens the connection
// again.
TEST_P(ReadsTest, AReadOpenWhenItsConnectionClosesEndsSafely) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblLong ( ID integer primary key )"))->IsSuccessful());
    QStringList rows;
    for (int id = 1; id <= 300; ++id)
        rows << QStringLiteral("( %1 )").arg(id);
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblLong ( ID ) values ") + rows.join(QStringLiteral(", ")))->IsSuccessful());
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        auto open = bound ? db_->Run(QStringLiteral("select ID from tblLong where ID > ? order by ID"), {SqlInt(0)})
                          : db_->Run(QStringLiteral("select ID from tblLong order by ID"));
        ASSERT_FALSE(open->GetEOF());
        open->Next();
        EXPECT_EQ(open->Field(0).AsInteger(), 2);
        db_->DropThreadConnection();
        int seen = 0;
        for (open->Next(); !open->GetEOF(); open->Next())
            ++seen;
        if (backend() == TBackend::PostgreSQL) {
            EXPECT_EQ(seen, 0);
        }
        open->First();
        auto count = db_->Run(QStringLiteral("select count(*) from tblLong where ID > ?"), {SqlInt(100)});
        ASSERT_TRUE(count->IsSuccessful());
        EXPECT_EQ(count->Field(0).AsInteger(), 200);
    }
}

// A kept select whose table changed under it is made again; more shapes of
// select than are kept each run; a refused one fails as a statement error.
TEST_P(ReadsTest, KeptSelectsFollowTheirTablesAndAreBoundedInNumber) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblShape ( ID integer primary key, A integer )"))->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblShape ( ID, A ) values ( 1, 10 )"))->IsSuccessful());
    const QString sql = QStringLiteral("select * from tblShape where ID = ?");
    auto first = db_->Run(sql, {SqlInt(1)});
    EXPECT_EQ(first->FieldCount(), 2);
    first.reset();
    ASSERT_TRUE(db_->Run(QStringLiteral("alter table tblShape add column Bee integer"))->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("update tblShape set Bee = 7"))->IsSuccessful());
    auto changed = db_->Run(sql, {SqlInt(1)});
    ASSERT_TRUE(changed->IsSuccessful());
    ASSERT_EQ(changed->FieldCount(), 3);
    EXPECT_EQ(changed->FieldByName(QStringLiteral("BEE")).AsInteger(), 7);
    for (int n = 0; n < 300; ++n) {
        auto q = db_->Run(QStringLiteral("select A + %1 as S from tblShape where ID = ?").arg(n), {SqlInt(1)});
        ASSERT_FALSE(q->GetEOF()) << n;
        ASSERT_EQ(q->Field(0).AsInteger(), 10 + n);
    }
    EXPECT_EQ(ours(sql, {SqlInt(1)}).size(), 1);
    // As many values as a list of identifiers may bind.
    for (const int count : {6999, 7001, 10001}) {
        QStringList marks;
        TSqlValues values;
        for (int n = 0; n < count; ++n) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(n));
        }
        const QString in = QStringLiteral("select ID from tblShape where ID in ( ") + marks.join(QLatin1Char(',')) + QStringLiteral(" )");
        const QStringList found = ours(in, values);
        EXPECT_EQ(found.size(), 1) << count;
        EXPECT_EQ(found, driver(in, values)) << count;
    }
    auto refused = db_->Run(QStringLiteral("select Nothing from tblShape where ID = ?"), {SqlInt(1)});
    EXPECT_FALSE(refused->IsSuccessful());
    EXPECT_TRUE(db_->Run(QStringLiteral("select A from tblShape where ID = ?"), {SqlInt(1)})->IsSuccessful());
}

// Inside a transaction a select without values is kept prepared from its
// second run on: run again and again it reads its table as it is now (rows
// added, a column added), and a text the server would read otherwise as a
// prepared statement ("?" in a literal) reads as the driver reads it.
TEST_P(ReadsTest, SelectsWithoutValuesRunAgainReadTheirTablesAsTheyAre) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblPlain ( ID integer primary key, A integer )"))->IsSuccessful());
    TDbTransaction tx(*db_);
    const QString all = QStringLiteral("select * from tblPlain order by ID");
    const QString highest = QStringLiteral("select max( ID ) as LastID from tblPlain");
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblPlain ( ID, A ) values ( ?, ? )"), {SqlInt(n), SqlInt(10 * n)})
                        ->IsSuccessful());
        const QStringList rows = ours(all);
        EXPECT_EQ(rows.size(), n);
        EXPECT_EQ(rows, driver(all)) << n;
        EXPECT_EQ(db_->Run(highest)->FieldByName(QStringLiteral("LastID")).AsInteger(), n);
    }
    ASSERT_TRUE(db_->Run(QStringLiteral("alter table tblPlain add column Bee integer"))->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("update tblPlain set Bee = ID + 100"))->IsSuccessful());
    for (int run = 0; run < 2; ++run) {
        const QStringList rows = ours(all);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows[2].contains(QStringLiteral("=int:103")) || rows[2].contains(QStringLiteral("=qlonglong:103")))
            << rows[2].toStdString();
        EXPECT_EQ(rows, driver(all));
    }
    const QString marked = QStringLiteral("select '?' as Q, ID from tblPlain where ID = 2");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(ours(marked), driver(marked));
    tx.Commit();
    EXPECT_EQ(ours(all), driver(all));
    EXPECT_EQ(db_->Run(highest)->FieldByName(QStringLiteral("LastID")).AsInteger(), 3);
}

// One thread's selects on more connections than their kept statements are
// remembered for: each connection keeps answering, its forgotten
// statements made again.
TEST_P(ReadsTest, SelectsOnManyConnectionsOfOneThreadEachRun) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblMany ( ID integer primary key, A integer )"))->IsSuccessful());
    ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblMany ( ID, A ) values ( 1, 5 )"))->IsSuccessful());
    std::vector<std::unique_ptr<TADODatabaseDirector>> others;
    for (int n = 0; n < 12; ++n) {
        others.push_back(MakeDirector(QStringLiteral("OTHER%1").arg(n)));
        ASSERT_TRUE(others.back()->Connect());
    }
    for (int round = 0; round < 2; ++round)
        for (auto* d : {db_.get(), others[0].get(), others[5].get(), others[11].get()})
            for (int shape = 0; shape < 3; ++shape) {
                auto q = d->Run(QStringLiteral("select A + %1 from tblMany where ID = ?").arg(shape), {SqlInt(1)});
                ASSERT_TRUE(q->IsSuccessful()) << d->Name.toStdString() << " " << round;
                ASSERT_FALSE(q->GetEOF());
                EXPECT_EQ(q->Field(0).AsInteger(), 5 + shape);
            }
    for (auto& d : others) {
        auto q = d->Run(QStringLiteral("select A from tblMany where ID = ?"), {SqlInt(1)});
        ASSERT_TRUE(q->IsSuccessful()) << d->Name.toStdString();
        EXPECT_EQ(q->Field(0).AsInteger(), 5);
    }
    for (int shape = 0; shape < 3; ++shape)
        EXPECT_EQ(db_->Run(QStringLiteral("select A + %1 from tblMany where ID = ?").arg(shape), {SqlInt(1)})->Field(0).AsInteger(),
                  5 + shape);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadsTest, DB_ENGINES);

} // namespace
