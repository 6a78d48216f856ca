/*
 * Checks what start-up derives from the executable's name, the command line and the stored
 * version. The first three tests call plain functions that turn text into values. The upgrade and
 * link version tests work on the process-wide settings stores, so each creates a temporary program
 * folder and resets the stores before using them. The edition level is process-wide too, which is
 * why the upgrade test sets it before its cases and puts it back to 3 at the end.
 */
#include <gtest/gtest.h>

#include "corvixversion.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "services/registry.h"
#include "shell/startup.h"
#include "tests/support/tempfolder.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace shell;
using namespace services;

// The short names are recognised in all lower or all upper case. A mixed spelling such as Tw is
// treated as an unknown name, and an unknown name serves unchanged as both title and base name.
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
    // The folder is always cut off and so is the extension, leaving the name that EditionOf
    // expects.
    EXPECT_EQ(ExecutableBaseName("/opt/pos/tw"), "tw");
    EXPECT_EQ(ExecutableBaseName("/opt/pos/corvix.bin"), "corvix");
}

// The three parts are weighted 10000, 100 and 1, so 1.4.48 gives 10000 + 400 + 48 = 10448. A
// missing third part counts as 0 and a leading blank is skipped. Text without a leading number
// gives 0, which sorts below any real version.
TEST(Editions, VersionNumbers) {
    EXPECT_EQ(ParseVersionNumber("1.4.48"), 10448u);
    EXPECT_EQ(ParseVersionNumber("1.3.28"), 10328u);
    EXPECT_EQ(ParseVersionNumber(" 1.4"), 10400u);
    EXPECT_EQ(ParseVersionNumber(""), 0u);
    EXPECT_EQ(ParseVersionNumber("x.4.48"), 0u);
}

// The switch /maud turns on two settings by itself, while /novel leaves shortAuditJournals off. An
// unknown argument changes nothing.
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

// Counts the statements and returns no rows, so the cost step runs without a database and the
// count shows whether it ran at all.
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
    using tillstore::LayoutId;
    // A LayoutId holds a version as two numbers, so 1.4.48 is {104, 48} and 1.3.30 is {103, 30}.
    // The first member is the length of the settings file, and the last is the layout of the PLU
    // file.
    const StoredData current{4152, LayoutId{104, 48}, LayoutId{104, 48}};
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no version in the settings store
        StoredData data;
        bool ports, tender, costs, layoutsDropped;
    } cases[] = {
        // A stored version decides alone, whatever the files say.
        {"1.3.28", "1.3.28", current, true, true, true, true},
        {"1.3.29", "1.3.29", current, false, true, true, true},
        {"1.3.40", "1.3.40", current, false, true, false, true},
        {"1.4.0", "1.4.0", current, false, true, false, true},
        {CORVIX_VERSION_TEXT, CORVIX_VERSION_TEXT, StoredData{}, false, false, false, false},
        // No version: the first start in an empty folder gets every step
        // that has data to change (there is no PLU file to cost).
        {"first start ever", nullptr, StoredData{}, true, true, false, true},
        // An installation moved here with data of the current layout.
        {"moved, current files", nullptr, current, false, false, false, true},
        // Moved from 1.3.30: its record files say so.
        {"moved from 1.3.30", nullptr, StoredData{4152, LayoutId{103, 30}, LayoutId{103, 30}}, false, true, true, true},
        // A settings file too short to hold the port slots, record files current.
        {"short settings file", nullptr, StoredData{1700, LayoutId{104, 48}, LayoutId{104, 48}}, true, true, false,
         true},
        // A settings file that holds the ports but not the maximum tender.
        {"settings without tender", nullptr, StoredData{4000, LayoutId{104, 48}, std::nullopt}, false, true, false,
         true},
        // Each file is judged by itself: an old PLU file in a current installation.
        {"old PLU file", nullptr, StoredData{4152, LayoutId{104, 48}, LayoutId{103, 39}}, false, false, true, true},
    };
    // The cost step needs this level; the end of the test shows that it is skipped at level 2.
    SetEditionLevelForTests(3);
    auto stores = tillstore::RecordStores::Create();
    tillstore::ListStruct& plu = stores->store(tillstore::StoreKind::PLU);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SettingsStore& machine = platform::SettingsStore::machine();
        const QString key = services::RegSectionKey(services::regsection::SystemSettings);
        // The previous case left the current version in the store, so a case without a version has
        // to remove it or no upgrade would run.
        if (c.stored)
            machine.writeString(key, "Version", c.stored);
        else
            machine.removeValue(key, "Version");
        platform::SettingsStore& user = platform::SettingsStore::user();
        // Planted again for each case, because an upgrade in the case before may have dropped the
        // kept layouts.
        user.writeInteger(RegSectionKey(services::regsection::Forms), "frmPLU", 4);
        // A layout kept below the section goes with it.
        const QString gridColumns = RegSectionKey(services::regsection::Grids) + "TfrmPLU\\grdPLU";
        user.writeString(gridColumns, "Widths", "40,120");

        tillstore::SystemSettingsStruct s;
        // These values differ from the ones an upgrade writes, so each check can tell a reset
        // field from an untouched one. The second offset is 692 + 968 + 64 = 1724, beyond the 1700
        // bytes of the short settings file.
        s.view().setI32(692 + 4, 7);
        s.view().setI32(692 + 88 * 11 + 64, 9);
        s.setMaximumTender(5);
        CountingCosts costs;
        UpgradeSettingsOnNewVersion(s, &plu, &costs, c.data);
        EXPECT_EQ(costs.statements, c.costs ? 2 : 0);

        EXPECT_EQ(s.view().i32(692 + 4), c.ports ? 255 : 7);
        EXPECT_EQ(s.view().i32(692 + 88 * 11 + 64), c.ports ? 2 : 9);
        EXPECT_EQ(s.maximumTender(), c.tender ? 10000 : 5);
        EXPECT_EQ(platform::SettingsStore::user().readInteger(RegSectionKey(services::regsection::Forms), "frmPLU").has_value(),
                  !c.layoutsDropped);
        EXPECT_EQ(user.keyExists(gridColumns), !c.layoutsDropped);
        // The version is brought up to date in every case, so the next start finds it current and
        // repeats no step.
        EXPECT_EQ(machine.readString(key, "Version").value_or(""), CORVIX_VERSION_TEXT);
    }

    // Below the analysis edition the PLU costs are left alone.
    SetEditionLevelForTests(2);
    // The loop left the current version behind, which alone would stop the cost step. Removing it
    // makes the edition level the only reason for the zero below.
    platform::SettingsStore::machine().removeValue(services::RegSectionKey(services::regsection::SystemSettings), "Version");
    tillstore::SystemSettingsStruct s;
    CountingCosts costs;
    UpgradeSettingsOnNewVersion(s, &plu, &costs, StoredData{4152, LayoutId{103, 1}, LayoutId{103, 1}});
    EXPECT_EQ(costs.statements, 0);
    SetEditionLevelForTests(3);
}

TEST(Editions, LinkVersionComesFromTheRegistryOnly) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct s;
    // A value that is neither the default nor the stored one, so the 118 below shows that the
    // struct's old content is overwritten when the registry has nothing.
    s.setLinkVersion(77);
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 118);
    platform::SettingsStore::machine().writeString(services::RegSectionKey(services::regsection::SystemSettings), "Brontel", "120");
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 118) << "a text value is no integer";
    platform::SettingsStore::machine().writeInteger(RegSectionKey(services::regsection::SystemSettings), "Brontel", 120);
    ReadLinkVersion(s);
    EXPECT_EQ(s.linkVersion(), 120);
}
