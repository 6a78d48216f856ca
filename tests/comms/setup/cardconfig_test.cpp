// The card verification dialog's card configuration, read from a real back
// office of either engine.
#include <gtest/gtest.h>

#include "comms/setup/fCreditCardCheck.h"
#include "objects/venue/cardconfig.h"
#include "tests/objects/venue/venuefixture.h"

using comms::setup::TddCreditCardCheck;
using objects::venue::TCreditCardConfig;

namespace {

class CardCheckConfiguration : public venuetest::VenueTest {};

// Initialize takes configuration 1's mask, path, directory and item text;
// with no configuration 1 they are empty, not the defaults of a new one.
TEST_P(CardCheckConfiguration, VerificationTakesTheTextsOfConfigurationOne) {
    {
        TddCreditCardCheck none;
        none.Initialize(3, 0, 1, 77, 12, 500, 0, 0, "4111111111111111", "0526", "");
        EXPECT_EQ(none.Mask, QString());
        EXPECT_EQ(none.Path, QString());
        EXPECT_EQ(none.Directory, QString());
        EXPECT_EQ(none.ItemText, QString());
    }
    TCreditCardConfig config;
    config.Description = QStringLiteral("Front desk");
    config.Mask = QStringLiteral("****____****____");
    config.Path = QStringLiteral("/opt/approval/pb.exe");
    config.Directory = QStringLiteral("/var/approval/batch");
    config.ItemText = QStringLiteral("ROOM");
    config.Save();
    ASSERT_GT(config.ID, 0);
    // The site's configuration 1.
    Exec(QStringLiteral("UPDATE tblCreditCardConfig SET ID = 1 WHERE ID = %1").arg(config.ID));
    TddCreditCardCheck d;
    d.Initialize(3, 0, 1, 77, 12, 500, 0, 0, "4111111111111111", "0526", "");
    EXPECT_EQ(d.Mask, QStringLiteral("****____****____"));
    EXPECT_EQ(d.Path, QStringLiteral("/opt/approval/pb.exe"));
    EXPECT_EQ(d.Directory, QStringLiteral("/var/approval/batch"));
    EXPECT_EQ(d.ItemText, QStringLiteral("ROOM"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CardCheckConfiguration, DB_ENGINES);

} // namespace
