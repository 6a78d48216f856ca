// Row kinds declared by their columns: loads by different conditions of one
// select, and rows read from results whose columns come in another order,
// spelling or number than the kind's own select.
#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/bo/sqlstrings.h"
#include "framework/db/schema.h"
#include "objects/venue/tillkinds.h"
#include "tests/objects/venue/venuefixture.h"

using objects::rows::TCashMedia;
using namespace framework::db;
using framework::bo::TSQLStrings;

namespace venuetest {
namespace {

class RowKindTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        // Each row's ID is the other's logical ID, so a load that took one
        // condition for the other finds the wrong row.
        Exec(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) values "
                            "(1, 2, 'Note', 'Y', 0)"));
        Exec(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) values "
                            "(2, 1, 'Cheque', 'N', 7)"));
    }
    static void expectRow(const TCashMedia& m, qint32 id) {
        ASSERT_EQ(m.ID, id);
        EXPECT_EQ(m.LogicalID(), id == 1 ? 2 : 1);
        EXPECT_EQ(m.Description(), id == 1 ? QStringLiteral("Note") : QStringLiteral("Cheque"));
        EXPECT_EQ(m.Denomination(), id == 1);
        EXPECT_EQ(m.Int(QStringLiteral("MediaID")), id == 1 ? 0 : 7);
    }
    // The rows of a hand-written select, read by the kind.
    static std::unique_ptr<TBASEQuery> run(TCashMedia& m, const QString& sql, qint32 id) {
        TSQLStrings lines;
        lines.Add(sql, {SqlInt(id)});
        auto q = m.DB->ExecuteSQL(lines);
        EXPECT_TRUE(q && q->IsSuccessful()) << sql.toStdString();
        return q;
    }
};

TEST_P(RowKindTest, LoadsByEachConditionFindTheirOwnRowInAnyOrder) {
    // Each load's condition, the value and the row it finds, twice over so
    // every statement is met again after the others.
    const struct {
        bool byID;
        qint32 value, found;
    } loads[] = {{true, 1, 1}, {false, 1, 2}, {true, 2, 2}, {false, 2, 1}, {false, 3, 0}, {true, 3, 0}};
    for (int round = 0; round < 2; ++round)
        for (const auto& l : loads) {
            SCOPED_TRACE(QStringLiteral("%1 %2, round %3").arg(l.byID ? "ID" : "LogicalID").arg(l.value).arg(round).toStdString());
            TCashMedia m;
            EXPECT_EQ(l.byID ? m.LoadByID(l.value) : m.LoadByLogicalID(l.value), l.found != 0);
            if (l.found)
                expectRow(m, l.found);
            else
                EXPECT_EQ(m.Description(), QString()) << "an empty row when none is found";
        }
}

TEST_P(RowKindTest, RowsOfOtherResultShapesReadEachColumnByItsName) {
    const QStringList selects = {
        // Another order, other letter cases and a column the kind has not.
        QStringLiteral("select MediaID as mediaid, Denomination, Description as DESCRIPTION, 99 as Extra, LogicalID, "
                       "ID from tblCashMedia where ID = ?"),
        // The kind's own columns, ID last.
        QStringLiteral("select LogicalID, Description, Denomination, MediaID, ID from tblCashMedia where ID = ?"),
    };
    for (int round = 0; round < 2; ++round)
        for (const QString& sql : selects)
            for (qint32 id : {1, 2}) {
                SCOPED_TRACE(QStringLiteral("%1 (%2), round %3").arg(sql).arg(id).arg(round).toStdString());
                TCashMedia m;
                auto q = run(m, sql, id);
                ASSERT_FALSE(q->IsEmpty());
                m.DB->LoadObject(*q);
                expectRow(m, id);
                // The kind's own load between two reads of another shape.
                TCashMedia own;
                ASSERT_TRUE(own.LoadByID(3 - id));
                expectRow(own, 3 - id);
            }
}

// A name given twice is read as FieldByName finds it: the spelling asked for
// first, then regardless of case, the first of a name winning (an engine that
// folds names to lower case finds the first).
TEST_P(RowKindTest, ANameGivenTwiceIsReadAsFieldByNameFindsIt) {
    for (const QString& sql :
         {QStringLiteral("select ID, 'shadow' as description, LogicalID, Description, Denomination, MediaID from "
                         "tblCashMedia where ID = ?"),
          QStringLiteral("select ID, LogicalID, Description, Denomination, MediaID, 'shadow' as description from "
                         "tblCashMedia where ID = ?")}) {
        SCOPED_TRACE(sql.toStdString());
        for (int round = 0; round < 2; ++round) {
            TCashMedia m;
            auto q = run(m, sql, 1);
            ASSERT_FALSE(q->IsEmpty());
            m.DB->LoadObject(*q);
            EXPECT_EQ(m.Description(), q->FieldByName(QStringLiteral("Description")).AsString());
            EXPECT_EQ(m.LogicalID(), 2);
        }
    }
}

TEST_P(RowKindTest, AResultWithoutADeclaredColumnIsRefusedAsBefore) {
    for (const QString& sql : {QStringLiteral("select ID, LogicalID, Description, Denomination from tblCashMedia where ID = ?"),
                               QStringLiteral("select LogicalID, Description, Denomination, MediaID from tblCashMedia where ID = ?")}) {
        SCOPED_TRACE(sql.toStdString());
        for (int round = 0; round < 2; ++round) {
            TCashMedia m;
            auto q = run(m, sql, 1);
            ASSERT_FALSE(q->IsEmpty());
            EXPECT_THROW(m.DB->LoadObject(*q), std::runtime_error);
        }
    }
}

// Stores a row of R with its number and these values, and reads it back
// by its number.
template <class R>
std::unique_ptr<R> storedAndReadBack(qint32 logicalID, const std::vector<std::pair<QString, QVariant>>& values) {
    R row;
    row.Set(QStringLiteral("LogicalID"), logicalID);
    for (const auto& [column, value] : values)
        row.Set(column, value);
    row.Store();
    auto read = std::make_unique<R>();
    EXPECT_TRUE(read->LoadByLogicalID(logicalID));
    for (const auto& [column, value] : values)
        EXPECT_EQ(read->Get(column).toString(), value.toString()) << column.toStdString();
    return read;
}

// The row kinds of tables a business kind declares read that declaration,
// columns only the table has included; their columns and the table the
// set-up step makes stay as they were.
TEST_P(RowKindTest, RowKindsOfDeclaredTablesKeepTheirColumnsAndTheirTable) {
    using K = TColumnKind;
    // Name, kind, the row kind's width and the width of the table the
    // set-up step makes (the widest any of its declarations gives).
    using Columns = std::vector<std::tuple<const char*, K, int, int>>;
    const struct {
        const objects::rows::TRowSpec& spec;
        const char* table;
        Columns columns;
    } kinds[] = {
        {objects::rows::TerminalTypeSpec(), "tblTerminalType", {{"LogicalID", K::Integer, 0, 0}, {"Description", K::Text, 50, 50}}},
        {objects::rows::LocationSpec(),
         "tblLocation",
         {{"LogicalID", K::Integer, 0, 0},
          {"Description", K::Text, 50, 50},
          {"TransferFromLocationID", K::Integer, 0, 0},
          {"TransferFromLocationID2", K::Integer, 0, 0},
          {"StockFamilyID", K::Integer, 0, 0},
          {"TrailerText", K::Text, 512, 512},
          {"IsSuiteCatering", K::Flag, 0, 0},
          {"SeatAssignmentID", K::Integer, 0, 0}}},
        {objects::rows::ClerkSpec(),
         "tblClerk",
         {{"LogicalID", K::Integer, 0, 0},
          {"FullName", K::Text, 100, 100},
          {"FirstName", K::Text, 100, 100},
          {"LastName", K::Text, 100, 100},
          {"ClerkTypeID", K::Integer, 0, 0},
          {"PayLocationID", K::Integer, 0, 0}}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(k.spec.table, QLatin1String(k.table));
        ASSERT_EQ(k.spec.columns.size(), k.columns.size());
        const std::optional<TTableDecl> table = DeclaredTable(k.spec.table);
        ASSERT_TRUE(table);
        for (size_t i = 0; i < k.columns.size(); ++i) {
            const auto& [name, kind, width, made] = k.columns[i];
            SCOPED_TRACE(name);
            EXPECT_EQ(k.spec.columns[i].name, QLatin1String(name));
            EXPECT_EQ(k.spec.columns[i].kind, kind);
            EXPECT_EQ(k.spec.columns[i].width, width);
            const auto in = std::find_if(table->columns.begin(), table->columns.end(), [&](const TColumnDecl& c) {
                return c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(in, table->columns.end());
            EXPECT_EQ(in->kind, kind);
            EXPECT_EQ(in->width, made);
        }
    }

    // Each row writes and reads its columns: a clerk named by first and
    // last name only, a type found by its number, a trailer of the
    // column's full width.
    const auto clerk = storedAndReadBack<objects::rows::TClerk>(
        41, {{QStringLiteral("FirstName"), QStringLiteral("Ann")}, {QStringLiteral("LastName"), QStringLiteral("Lee")},
             {QStringLiteral("PayLocationID"), 7}});
    EXPECT_EQ(clerk->FullName(), QStringLiteral("Ann Lee"));
    storedAndReadBack<objects::rows::TTerminalType>(16, {{QStringLiteral("Description"), QStringLiteral("Handheld")}});
    const auto location = storedAndReadBack<objects::rows::TLocation>(
        5, {{QStringLiteral("TrailerText"), QString(512, QLatin1Char('t'))},
            {QStringLiteral("IsSuiteCatering"), QStringLiteral("Y")}});
    EXPECT_TRUE(location->Flag(QStringLiteral("IsSuiteCatering")));
}

INSTANTIATE_TEST_SUITE_P(Engines, RowKindTest, DB_ENGINES);

} // namespace
} // namespace venuetest
