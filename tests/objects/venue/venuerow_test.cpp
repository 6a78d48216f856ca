// Row kinds declared by their columns: loads by different conditions of one
// select, and rows read from results whose columns come in another order,
// spelling or number than the kind's own select.
#include "framework/bo/sqlstrings.h"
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

INSTANTIATE_TEST_SUITE_P(Engines, RowKindTest, DB_ENGINES);

} // namespace
} // namespace venuetest
