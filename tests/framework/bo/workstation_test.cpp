// This computer's workstation row on both engines: found whatever the
// letter case of its name, added when absent.
#include <gtest/gtest.h>

#include "framework/bo/workstationdirector.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "tests/framework/bo/bofixture.h"

using namespace framework::bo;

namespace {
class WorkstationTest : public botest::BoTest {};
} // namespace

TEST_P(WorkstationTest, ANameDifferingOnlyInCaseFindsTheRow) {
    ASSERT_TRUE(global()->Run(QStringLiteral("insert into tblWorkstation ( ID, ComputerName, LanguageID ) values ( 7, 'till-pc', 'Francais' )"), {})->IsSuccessful());
    TWorkstationDirector d;
    d.Discover();
    // The one row present bears another name, so the workstation counts as new at this point.
    EXPECT_TRUE(d.Workstation.IsNew);
    EXPECT_FALSE(d.GetName().isEmpty());
    // Only the case differs from the stored name. Save has to take over that row, with its ID 7
    // and its language, instead of adding a second.
    d.SetName(QStringLiteral("TILL-PC"));
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(d.Workstation.ID, 7);
    EXPECT_EQ(d.Workstation.LanguageID, "Francais");
    EXPECT_EQ(rowCount(QStringLiteral("tblWorkstation")), 1);

    TWorkstationDirector other;
    // No row bears this name in any case, so Save adds one under an ID of its own.
    other.SetName(QStringLiteral("OFFICE"));
    ASSERT_TRUE(other.Save());
    EXPECT_GT(other.Workstation.ID, 0);
    EXPECT_NE(other.Workstation.ID, 7);
    EXPECT_EQ(rowCount(QStringLiteral("tblWorkstation")), 2);
    // A fresh director knows nothing of the earlier save, so the match has to come from the table
    // and the count stays at 2.
    TWorkstationDirector again;
    again.SetName(QStringLiteral("office"));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(again.Workstation.ID, other.Workstation.ID);
    EXPECT_EQ(rowCount(QStringLiteral("tblWorkstation")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkstationTest, DB_ENGINES);
