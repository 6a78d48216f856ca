/*
 * Checks the typed registry reads and writes for both hives: a value must survive a reload of the
 * settings store, and a read that finds nothing usable must answer a default. The parameterised
 * fixture owns a temporary program folder and resets the shared SettingsStore before and after its
 * tests, so that no loaded value passes from one to the next. The test outside the fixture does
 * that setup by hand, because it compares the two hives with each other.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "platform/files.h"
#include "services/registry.h"
#include "tests/support/tempfolder.h"

using namespace services;

namespace {

class RegistryTest : public ::testing::TestWithParam<services::RegHive> {
protected:
    void SetUp() override { platform::SettingsStore::reset(); }
    void TearDown() override { platform::SettingsStore::reset(); }
    // Being a member, the folder exists before SetUp runs and is removed only after TearDown, so
    // both resets happen while it is there.
    testsupport::TempProgramFolder folder;
};

class FailingRename : public platform::FileLayer {
public:
    bool rename(const QString&, const QString&) override { return false; }
};

} // namespace

TEST_P(RegistryTest, TypedRoundTrips) {
    const services::RegHive hive = GetParam();
    ASSERT_TRUE(services::WriteRegCurrency("SystemStatusbarLastReset", 453219876543210, "System Settings", hive));
    ASSERT_TRUE(services::WriteRegFloat("SystemSaleStatsSaleTotal", 1234.5678901234567, "System Settings", hive));
    ASSERT_TRUE(services::WriteRegInteger("SystemECMCount", -12, "System Settings", hive));
    ASSERT_TRUE(services::WriteRegString("SMTP Server", "mail.example", "System Settings", hive));
    // Without this reset the reads below could be answered from memory; after it they depend on
    // what the writes left behind.
    platform::SettingsStore::reset();
    EXPECT_EQ(services::ReadRegCurrency("SystemStatusbarLastReset", "System Settings", hive, 0), 453219876543210);
    EXPECT_EQ(services::ReadRegFloat("SystemSaleStatsSaleTotal", "System Settings", hive), 1234.5678901234567);
    EXPECT_EQ(services::ReadRegInteger("SystemECMCount", "System Settings", hive, 10), -12);
    EXPECT_EQ(services::ReadRegString("SMTP Server", "System Settings", hive), QString("mail.example"));
}

TEST_P(RegistryTest, WrongTypeAndMissingGiveTheDefault) {
    const services::RegHive hive = GetParam();
    ASSERT_TRUE(services::WriteRegString("SystemECMCount", "12", "System Settings", hive));
    ASSERT_TRUE(services::WriteRegInteger("SMTP Server", 5, "System Settings", hive));
    // The text "12" is not parsed as a number: the answer is the default 10, not 12.
    EXPECT_EQ(services::ReadRegInteger("SystemECMCount", "System Settings", hive, 10), 10);
    EXPECT_EQ(services::ReadRegString("SMTP Server", "System Settings", hive), QString());
    EXPECT_EQ(services::ReadRegCurrency("SystemECMCount", "System Settings", hive, 77), 77);
    EXPECT_EQ(services::ReadRegFloat("SystemECMCount", "System Settings", hive), 0.0);
    EXPECT_EQ(services::ReadRegFloat("Missing", "System Settings", hive), 0.0);
}

TEST_P(RegistryTest, ReadingAMissingSectionCreatesNothing) {
    EXPECT_EQ(services::ReadRegInteger("zpnlCom", "StatusBar", GetParam(), 60), 60);
    EXPECT_EQ(services::ReadRegString("M_Email", "TimeAttendance", GetParam()), QString());
    // The reads answered defaults, and the settings folder still must not exist.
    EXPECT_FALSE(QDir(folder.file("settings")).exists());
}

TEST_P(RegistryTest, FailedWriteAnswersFalse) {
    FailingRename failing;
    // Declared after the layer it points to, so it is destroyed first.
    platform::ScopedFileLayer scoped(&failing);
    EXPECT_FALSE(services::WriteRegInteger("OtherPrinter", 1, "PrinterError", GetParam()));
    EXPECT_FALSE(services::WriteRegString("TradingName", "x", "TimeAttendance", GetParam()));
    // The value 1 whose write failed must not linger in memory either, so the read gives -1.
    EXPECT_EQ(services::ReadRegInteger("OtherPrinter", "PrinterError", GetParam(), -1), -1);
}

INSTANTIATE_TEST_SUITE_P(BothHives, RegistryTest, ::testing::Values(services::HKEY_LOCAL_MACHINE, services::HKEY_CURRENT_USER));

TEST(Registry, HivesAreSeparateAndTheKeyPathIsTheTillSidesOwn) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    EXPECT_EQ(services::RegSectionKey("StatusBar"), QString("\\Software\\Kelvo POS\\Corvix\\StatusBar\\"));
    ASSERT_TRUE(services::WriteRegInteger("zpnlSales", 75, "StatusBar", services::HKEY_CURRENT_USER));
    EXPECT_EQ(services::ReadRegInteger("zpnlSales", "StatusBar", services::HKEY_LOCAL_MACHINE, 50), 50);
    // The same value is reached directly in the user store, by the path without its outer
    // backslashes.
    EXPECT_EQ(platform::SettingsStore::user().readInteger("Software\\Kelvo POS\\Corvix\\StatusBar", "zpnlSales"), 75);
    EXPECT_EQ(services::RegIntegerDefault("System Settings", "ATWPanelAlign"), 5);
    EXPECT_EQ(services::RegIntegerDefault("StatusBar", "zpnlEthernet"), 90);
    platform::SettingsStore::reset();
}
