#include <gtest/gtest.h>
#include <QDir>

#include "platform/files.h"
#include "shell/registry.h"
#include "tests/support/tempfolder.h"

using namespace shell;

namespace {

class RegistryTest : public ::testing::TestWithParam<RegHive> {
protected:
    void SetUp() override { platform::SettingsStore::reset(); }
    void TearDown() override { platform::SettingsStore::reset(); }
    testsupport::TempProgramFolder folder;
};

class FailingRename : public platform::FileLayer {
public:
    bool rename(const QString&, const QString&) override { return false; }
};

} // namespace

TEST_P(RegistryTest, TypedRoundTrips) {
    const RegHive hive = GetParam();
    ASSERT_TRUE(WriteRegCurrency("SystemStatusbarLastReset", 453219876543210, "System Settings", hive));
    ASSERT_TRUE(WriteRegFloat("SystemSaleStatsSaleTotal", 1234.5678901234567, "System Settings", hive));
    ASSERT_TRUE(WriteRegInteger("SystemECMCount", -12, "System Settings", hive));
    ASSERT_TRUE(WriteRegString("SMTP Server", "mail.example", "System Settings", hive));
    platform::SettingsStore::reset();
    EXPECT_EQ(ReadRegCurrency("SystemStatusbarLastReset", "System Settings", hive, 0), 453219876543210);
    EXPECT_EQ(ReadRegFloat("SystemSaleStatsSaleTotal", "System Settings", hive), 1234.5678901234567);
    EXPECT_EQ(ReadRegInteger("SystemECMCount", "System Settings", hive, 10), -12);
    EXPECT_EQ(ReadRegString("SMTP Server", "System Settings", hive), QString("mail.example"));
}

TEST_P(RegistryTest, WrongTypeAndMissingGiveTheDefault) {
    const RegHive hive = GetParam();
    ASSERT_TRUE(WriteRegString("SystemECMCount", "12", "System Settings", hive));
    ASSERT_TRUE(WriteRegInteger("SMTP Server", 5, "System Settings", hive));
    EXPECT_EQ(ReadRegInteger("SystemECMCount", "System Settings", hive, 10), 10);
    EXPECT_EQ(ReadRegString("SMTP Server", "System Settings", hive), QString());
    EXPECT_EQ(ReadRegCurrency("SystemECMCount", "System Settings", hive, 77), 77);
    EXPECT_EQ(ReadRegFloat("SystemECMCount", "System Settings", hive), 0.0);
    EXPECT_EQ(ReadRegFloat("Missing", "System Settings", hive), 0.0);
}

TEST_P(RegistryTest, ReadingAMissingSectionCreatesNothing) {
    EXPECT_EQ(ReadRegInteger("zpnlCom", "StatusBar", GetParam(), 60), 60);
    EXPECT_EQ(ReadRegString("M_Email", "TimeAttendance", GetParam()), QString());
    EXPECT_FALSE(QDir(folder.file("settings")).exists());
}

TEST_P(RegistryTest, FailedWriteAnswersFalse) {
    FailingRename failing;
    platform::ScopedFileLayer scoped(&failing);
    EXPECT_FALSE(WriteRegInteger("OtherPrinter", 1, "PrinterError", GetParam()));
    EXPECT_FALSE(WriteRegString("TradingName", "x", "TimeAttendance", GetParam()));
    EXPECT_EQ(ReadRegInteger("OtherPrinter", "PrinterError", GetParam(), -1), -1);
}

INSTANTIATE_TEST_SUITE_P(BothHives, RegistryTest, ::testing::Values(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER));

TEST(Registry, HivesAreSeparateAndTheKeyPathIsTheTillSidesOwn) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    EXPECT_EQ(RegSectionKey("StatusBar"), QString("\\Software\\Kelvo POS\\Corvix\\StatusBar\\"));
    ASSERT_TRUE(WriteRegInteger("zpnlSales", 75, "StatusBar", HKEY_CURRENT_USER));
    EXPECT_EQ(ReadRegInteger("zpnlSales", "StatusBar", HKEY_LOCAL_MACHINE, 50), 50);
    EXPECT_EQ(platform::SettingsStore::user().readInteger("Software\\Kelvo POS\\Corvix\\StatusBar", "zpnlSales"), 75);
    EXPECT_EQ(RegIntegerDefault("System Settings", "ATWPanelAlign"), 5);
    EXPECT_EQ(RegIntegerDefault("StatusBar", "zpnlEthernet"), 90);
    platform::SettingsStore::reset();
}
