#include <gtest/gtest.h>

#include "platform/settings.h"
#include "shell/editions.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "tests/support/tempfolder.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace shell;

TEST(Editions, ExecutableNameDecidesTitleAndDataFileName) {
    struct Case {
        const char* exe;
        const char* title;
        const char* base;
    } cases[] = {
        {"tw", "Tapwell", "T&W"},          {"TW", "Tapwell", "T&W"},        {"t&w", "Tapwell", "T&W"},
        {"T&W", "Tapwell", "T&W"},         {"Tw", "Tw", "Tw"},              {"vtoro", "Vantoro", "vtoro"},
        {"VTORO", "Vantoro", "VTORO"},     {"Vtoro", "Vtoro", "Vtoro"},     {"palomirmirror", "Palomir", "Palomir"},
        {"Palomir", "Palomir", "Palomir"}, {"corvix", "Corvix", "Corvix"},  {"site2", "site2", "site2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        const Edition e = EditionOf(c.exe);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.baseName, c.base);
    }
    EXPECT_EQ(ExecutableBaseName("/opt/pos/tw"), "tw");
    EXPECT_EQ(ExecutableBaseName("/opt/pos/corvix.bin"), "corvix");
}

TEST(Editions, VersionNumbers) {
    EXPECT_EQ(ParseVersionNumber("1.4.48"), 10448u);
    EXPECT_EQ(ParseVersionNumber("1.3.28"), 10328u);
    EXPECT_EQ(ParseVersionNumber(" 1.4"), 10400u);
    EXPECT_EQ(ParseVersionNumber(""), 0u);
    EXPECT_EQ(ParseVersionNumber("x.4.48"), 0u);
}

TEST(Editions, CommandLineSwitchesIgnoreCase) {
    const CommandLineSwitches none = ParseCommandLine({"/opt/corvix", "/other"});
    EXPECT_FALSE(none.shortAuditJournals || none.cxdbAlias || none.settingsInSystemFolder);
    const CommandLineSwitches maud = ParseCommandLine({"/opt/corvix", "/MAUD"});
    EXPECT_TRUE(maud.shortAuditJournals);
    EXPECT_TRUE(maud.cxdbAlias);
    const CommandLineSwitches both = ParseCommandLine({"/opt/corvix", "/Novel", "/maud", "/LocalReg"});
    EXPECT_TRUE(both.cxdbAlias);
    EXPECT_TRUE(both.settingsInSystemFolder);
    EXPECT_FALSE(ParseCommandLine({"/opt/corvix", "/novel"}).shortAuditJournals);
}

namespace {

struct CountingCosts : PluCostQueries {
    int statements = 0;
    void exec(const QString&) override { ++statements; }
    void forEachIdCost(const QString&, const std::function<void(int32_t, int32_t)>&) override {}
    void savePlu(const uint8_t*, int32_t) override {}
};

} // namespace

TEST(Editions, OneTimeUpgradesFollowTheStoredVersion) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    struct Case {
        const char* stored;  // nullptr: never ran
        bool ports, tender, costs, layoutsDropped;
    } cases[] = {
        {nullptr, true, true, true, true},    {"1.3.28", true, true, true, true},
        {"1.3.29", false, true, true, true},  {"1.3.40", false, true, false, true},
        {"1.4.0", false, true, false, true},  {"1.4.48", false, false, false, false},
    };
    SetEditionLevelForTests(3);
    auto stores = tillstore::RecordStores::Create();
    tillstore::ListStruct& plu = stores->store(tillstore::StoreKind::PLU);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        platform::SettingsStore& machine = platform::SettingsStore::machine();
        const QString key = RegSectionKey(regsection::SystemSettings);
        if (c.stored)
            machine.writeString(key, "Version", c.stored);
        else
            machine.removeValue(key, "Version");
        platform::SettingsStore& user = platform::SettingsStore::user();
        user.writeInteger(RegSectionKey(regsection::Forms), "frmPLU", 4);
        // A layout kept below the section goes with it.
        const QString gridColumns = RegSectionKey(regsection::Grids) + "TfrmPLU\\grdPLU";
        user.writeString(gridColumns, "Widths", "40,120");

        tillstore::SystemSettingsStruct s;
        s.view().setI32(692 + 4, 7);
        s.view().setI32(692 + 88 * 11 + 64, 9);
        s.setMaximumTender(5);
        CountingCosts costs;
        UpgradeSettingsOnNewVersion(s, &plu, &costs);
        EXPECT_EQ(costs.statements, c.costs ? 2 : 0);

        EXPECT_EQ(s.view().i32(692 + 4), c.ports ? 255 : 7);
        EXPECT_EQ(s.view().i32(692 + 88 * 11 + 64), c.ports ? 2 : 9);
        EXPECT_EQ(s.maximumTender(), c.tender ? 10000 : 5);
        EXPECT_EQ(platform::SettingsStore::user().readInteger(RegSectionKey(regsection::Forms), "frmPLU").has_value(),
                  !c.layoutsDropped);
        EXPECT_EQ(user.keyExists(gridColumns), !c.layoutsDropped);
        EXPECT_EQ(machine.readString(key, "Version").value_or(""), "1.4.48");
    }

    // Below the analysis edition the PLU costs are left alone.
    SetEditionLevelForTests(2);
    platform::SettingsStore::machine().removeValue(RegSectionKey(regsection::SystemSettings), "Version");
    tillstore::SystemSettingsStruct s;
    CountingCosts costs;
    UpgradeSettingsOnNewVersion(s, &plu, &costs);
    EXPECT_EQ(costs.statements, 0);
    SetEditionLevelForTests(3);
}

TEST(Editions, LinkVersionComesFromTheRegistryOnly) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct s;
    s.setLinkVersion(77);
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 118);
    platform::SettingsStore::machine().writeString(RegSectionKey(regsection::SystemSettings), "Brontel", "120");
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 118) << "a text value is no integer";
    platform::SettingsStore::machine().writeInteger(RegSectionKey(regsection::SystemSettings), "Brontel", 120);
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 120);
}
