#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/programinstall.h"
#include "objects/venue/workstation.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects;

namespace venuetest {
namespace {

class WorkstationHookTest : public VenueTest {
protected:
    void TearDown() override {
        framework::db::WorkstationDiscovery() = nullptr;
        VenueTest::TearDown();
    }
};

// The connection's start-up finds or adds this computer's row through the
// workstation objects once the program's install step has run.
TEST_P(WorkstationHookTest, ConnectionDiscoversItsWorkstationThroughTheObjects) {
    objects::InstallIntoProgram();
    ASSERT_TRUE(bool(framework::db::WorkstationDiscovery()));
    auto* connection = framework::db::ApplicationDatasource();
    ASSERT_TRUE(connection->DiscoverWorkstation());
    const qint64 first = connection->WorkstationID;
    EXPECT_GT(first, 0);
    EXPECT_EQ(WorkstationIDByName(connection->WorkstationName), first);
    ASSERT_TRUE(connection->DiscoverWorkstation());
    EXPECT_EQ(connection->WorkstationID, first);
    EXPECT_EQ(rowCount(kWorkstationTable), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkstationHookTest, DB_ENGINES);

} // namespace
} // namespace venuetest
