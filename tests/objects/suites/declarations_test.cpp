// One model of every table: once every folder's kinds are installed, the
// set-up step knows each column as the kind that owns its table declares
// it, whatever other folders name of it for their own statements.

#include <gtest/gtest.h>

#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventlocation.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stocktake.h"
#include "objects/suites/sale.h"
#include "objects/venue/media.h"
#include "objects/venue/till.h"
#include "tests/objects/suites/suitefixture.h"

namespace {

using framework::db::DeclaredTable;
using framework::db::TTableDecl;

class DeclarationsTest : public suitetest::SuiteTest {};

TEST_P(DeclarationsTest, EveryColumnIsDeclaredAsTheKindThatOwnsItsTableSaysWhoeverElseReadsIt) {
    // The event objects come last, as in the program.
    objects::InstallEventObjects();
    const TTableDecl owners[] = {
        objects::TStockCategory::Kind().Table(),   objects::TEvent::Kind().Table(),
        objects::TEventLocation::Kind().Table(),   objects::TStockFamily::Kind().Table(),
        objects::TStockTake::Kind().Table(),       objects::TStock::Kind().Table(),
        objects::suites::TSale::Kind().Table(),    objects::suites::TSaleItem::Kind().Table(),
        objects::suites::TSaleTransaction::Kind().Table(), objects::venue::TTillPort::Kind().Table(),
        objects::venue::TMedia::Kind().Table(),    objects::venue::TCashMedia::Kind().Table(),
    };
    for (const TTableDecl& owner : owners) {
        SCOPED_TRACE(owner.name.toStdString());
        const std::optional<TTableDecl> declared = DeclaredTable(owner.name);
        ASSERT_TRUE(declared);
        for (const auto& column : owner.columns) {
            const auto it = std::find_if(declared->columns.begin(), declared->columns.end(), [&](const auto& c) {
                return c.name.compare(column.name, Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(it, declared->columns.end()) << column.name.toStdString();
            EXPECT_EQ(it->name, column.name);
            EXPECT_EQ(int(it->kind), int(column.kind)) << column.name.toStdString();
            EXPECT_EQ(it->width, column.width) << column.name.toStdString();
        }
    }
    objects::RemoveEventObjects();
}

INSTANTIATE_TEST_SUITE_P(Engines, DeclarationsTest, DB_ENGINES);

} // namespace
