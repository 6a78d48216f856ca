#include <gtest/gtest.h>
#include <QFile>
#include <memory>

#include "platform/activity.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"
#include "tillstore/activetills.h"
#include "tillstore/recordstores.h"
#include "updates/backoffice.h"
#include "updates/sqltillupdate.h"

namespace SQL = updates::SQLDataAccessCore;

namespace {

// A program folder with the chosen stand-in libraries and a call log.
class Binder : public ::testing::Test {
protected:
    void SetUp() override {
        platform::unloadLibraries();
        SQL::ResetForTests();
        platform::takeUnsunkActivity();
        qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
        updates::SetDataAccessLibraryPath(home.path() + "Quenby.dll");
        SQL::CreateLoadedLibraries();
    }
    void TearDown() override {
        platform::unloadLibraries();
        SQL::ResetForTests();
        qunsetenv("STANDIN_LOG");
    }
    void install(const char* file, const char* variant) {
        const QString lib = QString("lib%1.so").arg(file);
        ASSERT_TRUE(QFile::copy(QString(STANDIN_DIR) + "/" + variant + "/" + lib, home.file(lib)));
    }
    // The three module libraries in use; Mabry loaded by another component
    // before the binder was asked (used, not listed).
    void loadAllThree() {
        install("Quenby", "current");
        install("Lorvet", "current");
        install("Mabry", "current");
        ASSERT_NE(platform::loadLibrary("Mabry.dll"), nullptr);
        SQL::OpenFerrow();
        ASSERT_NE(SQL::LoadDLL(updates::DataAccessLibraryPath()), nullptr);
        SQL::LorvetInit();
    }
    QStringList calls() const {
        QStringList out = QString::fromLatin1(home.read("calls.log")).split('\n');
        out.removeAll(QString());
        return out;
    }

    testsupport::TempProgramFolder home;
};

} // namespace

TEST_F(Binder, ExportsOfOneLibraryLoadAndListItOnceAndBindOnce) {
    install("Lorvet", "current");
    SQL::LorvetInit();
    SQL::LorvetInit();
    SQL::LorvetFinit();
    EXPECT_EQ(calls(), QStringList({"Lorvet:init", "Lorvet:init", "Lorvet:finit"}));
    EXPECT_EQ(SQL::LoadedLibraries(), QStringList{home.path() + "Lorvet.dll"});
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

TEST_F(Binder, MissingLibraryPostsOneLineAndAnswersTheNeutralValue) {
    SQL::LorvetCheckVersion();
    SQL::LorvetInit();
    SQL::LorvetInit();
    EXPECT_EQ(SQL::LorvetDisplay(3, 2, reinterpret_cast<const uint8_t*>("ab")), 0);
    EXPECT_EQ(SQL::RequestSaleReceipt(3, 9), 0);
    EXPECT_FALSE(SQL::DestroyAllStockOnHandOnOrder());
    const QStringList lines = platform::takeUnsunkActivity();
    // The screen library is optional: one plain line names the file looked
    // for, whatever export is asked for first.
    EXPECT_EQ(lines, QStringList({"No screen library " + home.path() + "libLorvet.so: the tills' screens are not shown",
                                  "Unable to load function RequestSaleReceipt: no library libQuenby.so is installed",
                                  "Unable to load function DestroyAllStockOnHandOnOrder: no library libQuenby.so is installed"}));
    EXPECT_TRUE(SQL::LoadedLibraries().isEmpty());
}

// A screen library without the export asked for is an error of that export.
TEST_F(Binder, AScreenLibraryWithoutAnExportIsAnErrorOfThatExport) {
    install("Lorvet", "current");
    SQL::LorvetForm(3, "Till 3", nullptr);
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "Unable to load function form: libLorvet.so does not have it");
}

TEST_F(Binder, LoadFunctionOutcomes) {
    install("Mabry", "current");
    int outcome = -1;
    EXPECT_NE(SQL::LoadFunction("OpenFerrow", "Mabry.dll", true, &outcome), nullptr);
    EXPECT_EQ(outcome, SQL::BindFound);
    EXPECT_EQ(SQL::LoadFunction("Nothing", "Mabry.dll", true, &outcome), nullptr);
    EXPECT_EQ(outcome, SQL::BindNoExport);
    EXPECT_EQ(SQL::LoadFunction("Nothing", "Absent.dll", true, &outcome), nullptr);
    EXPECT_EQ(outcome, SQL::BindNoLibrary);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
    EXPECT_EQ(SQL::LoadFunction("Nothing", "Absent.dll", false), nullptr);
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Unable to load function Nothing: no library libAbsent.so is installed"});
    EXPECT_TRUE(SQL::FreeDLL("Absent.dll"));
}

TEST_F(Binder, ScreenLibraryVersionCheck) {
    struct Case {
        const char* variant;
        QStringList lines;
    } cases[] = {
        {"current", {}},
        {"old", {"New version of lorvet.dll required! Version 1.0.0.1 detected."}},
        {"noversion", {"New version of lorvet.dll required!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        platform::unloadLibraries();
        SQL::ResetForTests();
        QFile::remove(home.file("libLorvet.so"));
        install("Lorvet", c.variant);
        SQL::LorvetCheckVersion();
        SQL::LorvetCheckVersion();
        // The bind is once and quiet; the verdict is given at every check.
        EXPECT_EQ(platform::takeUnsunkActivity(), c.lines + c.lines);
    }
    EXPECT_EQ(SQL::LorvetVersionText(12345678), "12.34.56.78");
    EXPECT_EQ(SQL::LorvetVersionText(1000001), "1.0.0.1");
}

TEST_F(Binder, DataAccessWrappersForwardTheirArguments) {
    install("Quenby", "current");
    EXPECT_EQ(SQL::RequestSaleReceipt(4, 1234), 7);
    SQL::SetTillUpdate2(2, 5, "PLU", true);
    SQL::SetTillUpdate2(2, 5, "PLU", false);
    SQL::TillInformation info;
    info.screenSnoop = "N";
    EXPECT_EQ(SQL::TillInformationSet(9, info), 1);
    EXPECT_EQ(SQL::UpdateClose(12, 1), 1);
    EXPECT_EQ(SQL::UpdateClose(-5, 1), 0);
    SQL::SetUpdateInformation2();
    EXPECT_EQ(calls(), QStringList({"Quenby:RequestSaleReceipt(4,0,1234)", "Quenby:SetTillUpdate2(2,5,PLU,100)",
                                    "Quenby:SetTillUpdate2(2,5,PLU,0)", "Quenby:TillInformationSet(9,,,,,N,,)",
                                    "Quenby:UpdateClose(12,1)", "Quenby:SetUpdateInformation2(10)"}));
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Exception in UpdateClose, DBID: -5 Value: 1"});
}

TEST_F(Binder, UpdateInformationFallsBackToTheOlderExport) {
    install("Quenby", "old");
    SQL::SetUpdateInformation2();
    SQL::SetUpdateInformation2();
    EXPECT_EQ(calls(), QStringList({"Quenby:SetUpdateInformation(1)", "Quenby:SetUpdateInformation(1)"}));
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Unable to load function SetUpdateInformation2: libQuenby.so does not have it"});
}

namespace {
int completions = 0;
void completed() { ++completions; }
} // namespace

TEST_F(Binder, ExchangeWithoutTheExportStillCompletes) {
    completions = 0;
    SQL::ProcessOrvaneUpdates("/tmp/x", completed);
    SQL::ProcessOrvaneUpdates("/tmp/x", nullptr);
    EXPECT_EQ(completions, 1);
}

TEST(BinderText, TillInformationAlwaysHasSixCommas) {
    SQL::TillInformation info;
    EXPECT_EQ(SQL::TillInformationText(info), ",,,,,,");
    info.version = "1.2";
    info.ramVersion = "7";
    EXPECT_EQ(SQL::TillInformationText(info), "1.2,,,,,,7");
}

TEST_F(Binder, ExitUnloadsInLoadOrderWithTheDataAccessCallFirst) {
    ASSERT_NO_FATAL_FAILURE(loadAllThree());
    EXPECT_EQ(SQL::LoadedLibraries(), QStringList({home.path() + "Quenby.dll", home.path() + "Lorvet.dll"}));

    QStringList released;
    static QStringList* sink;
    sink = &released;
    SQL::SetLibraryReleaser([](const QString& lib) {
        sink->append(lib);
        return true;
    });
    SQL::UnloadLoadedLibraries();
    EXPECT_EQ(released, QStringList({home.path() + "Quenby.dll", home.path() + "Lorvet.dll"}));
    EXPECT_TRUE(SQL::LoadedLibraries().isEmpty());
    platform::unloadLibraries();
    EXPECT_EQ(calls(), QStringList({"Mabry:OpenFerrow", "Lorvet:init", "Quenby:PerformBeforeDLLDestroy",
                                    "Mabry:unload", "Quenby:unload", "Lorvet:unload"}));
}

TEST_F(Binder, ThePlatformReleaserFreesEachListedLibraryAtOnce) {
    ASSERT_NO_FATAL_FAILURE(loadAllThree());
    SQL::SetLibraryReleaser(platform::unloadLibrary);

    SQL::UnloadLoadedLibraries();
    // Released by the binder itself, in its order; the one it did not load is
    // left to the platform's unload at exit.
    EXPECT_EQ(calls(), QStringList({"Mabry:OpenFerrow", "Lorvet:init", "Quenby:PerformBeforeDLLDestroy",
                                    "Quenby:unload", "Lorvet:unload"}));
    EXPECT_EQ(platform::loadedLibraryPaths(), QStringList{home.file("libMabry.so")});
    EXPECT_TRUE(SQL::FreeDLL(home.path() + "Lorvet.dll"));
    platform::unloadLibraries();
    EXPECT_EQ(calls().last(), "Mabry:unload");
}

TEST_F(Binder, LibrariesLoadedBeforeTheListExistsAreNotListed) {
    SQL::ResetForTests();
    install("Mabry", "current");
    SQL::OpenFerrow();
    EXPECT_TRUE(SQL::LoadedLibraries().isEmpty());
}

// ---- the update procedure the data-access module calls

namespace {

// A back office that starts no real thread: it keeps the requests and holds
// the slot until the test releases it.
struct Starter : updates::BackOfficeUpdateSource {
    bool LoadTillArea(updates::UpdateThread*, uint16_t, const tillstore::AreaStruct&, const tillstore::TillStruct*) override {
        return false;
    }
    std::vector<std::pair<int, QByteArray>> TillPrompts(updates::UpdateThread*) override { return {}; }
    std::optional<QString> SystemOption(updates::UpdateThread*, int) override { return std::nullopt; }
    std::optional<uint16_t> StockNumber(updates::UpdateThread*, int) override { return std::nullopt; }
    std::vector<updates::BackOfficeDiscount> DiscountTypes(updates::UpdateThread*) override { return {}; }
    std::vector<updates::SeatConfiguration> SeatAssignment(updates::UpdateThread*, int32_t) override { return {}; }
    bool StartTillUpdateThread(const updates::SQLTillUpdateRequest& r, updates::TillUpdateThreadSlot& s) override {
        requests.push_back(r);
        slot = &s;
        return true;
    }
    std::vector<updates::SQLTillUpdateRequest> requests;
    updates::TillUpdateThreadSlot* slot = nullptr;
};

class UpdateProcedure : public Binder {
protected:
    void SetUp() override {
        Binder::SetUp();
        install("Quenby", "current");
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        previousOnline = tillstore::OnlineTills();
        previousSeen = tillstore::SeenTills();
        online = std::make_unique<tillstore::TActiveTills>(
            tillstore::TActiveTills::OnlineList,
            tillstore::TActiveTills::Setup{&tillstore::RecordStores::instance()->store(tillstore::StoreKind::Till)});
        tillstore::InstallActiveTills(online.get(), previousSeen);
        tillstore::SRMStruct e;
        online->TillOnline(e, 7, 2, false, 0, QString());
        updates::InstallBackOfficeUpdateSource(&starter);
    }
    void TearDown() override {
        updates::InstallBackOfficeUpdateSource(nullptr);
        if (updates::SQLUpdateThreadSlot().busy()) updates::SQLUpdateThreadSlot().Release();
        tillstore::InstallActiveTills(previousOnline, previousSeen);
        online.reset();
        tillstore::RecordStores::install(nullptr);
        Binder::TearDown();
    }
    static uint8_t offer(int32_t id, int32_t till, int32_t terminal, int32_t priority = 0) {
        return updates::SQLTillUpdateProcedure(id, till, 600, terminal, 6, priority, "1,2", "3", "x");
    }
    Starter starter;
    std::unique_ptr<tillstore::TActiveTills> online;
    tillstore::TActiveTills* previousOnline = nullptr;
    tillstore::TActiveTills* previousSeen = nullptr;
};

} // namespace

TEST_F(UpdateProcedure, AnOnlineTillsUpdateStartsTheThreadWithItsRoute) {
    EXPECT_EQ(offer(40, 7, 1, 5), 0);
    ASSERT_EQ(starter.requests.size(), 1u);
    const updates::SQLTillUpdateRequest& r = starter.requests[0];
    EXPECT_EQ(r.updateId, 40);
    EXPECT_EQ(r.endpoint.Port, 2);
    EXPECT_EQ(r.priority, 1) << "priority 5 reaches the thread as 1";
    EXPECT_EQ(r.idList, QStringLiteral("1,2"));
    EXPECT_EQ(r.priceLevelList, QStringLiteral("3"));
    EXPECT_EQ(r.extraText, QStringLiteral("x"));
    EXPECT_EQ(r.tillVersion, 600);
    EXPECT_EQ(r.updateType, 6);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(UpdateProcedure, AnOfflineTillIsTurnedDownAndClosedAsFailed) {
    EXPECT_EQ(offer(41, 9, 1), 1);
    EXPECT_TRUE(starter.requests.empty());
    EXPECT_EQ(calls(), QStringList{"Quenby:UpdateClose(41,0)"});
}

TEST_F(UpdateProcedure, TheServersOwnTillAndExchangeNodesNeedNoOnlineEntry) {
    EXPECT_EQ(offer(42, 1, 1), 0);
    starter.slot->Release();
    EXPECT_EQ(offer(43, 30, 254), 0);
    ASSERT_EQ(starter.requests.size(), 2u);
    EXPECT_EQ(starter.requests[1].endpoint.TillID, 30);
    EXPECT_EQ(starter.requests[1].endpoint.Port, 0);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(UpdateProcedure, ASecondUpdateWhileTheThreadRunsIsClosedAsFailed) {
    EXPECT_EQ(offer(44, 7, 1), 0);
    EXPECT_EQ(offer(45, 7, 1), 0);
    EXPECT_EQ(starter.requests.size(), 1u);
    EXPECT_EQ(calls(), QStringList{"Quenby:UpdateClose(45,0)"});
    starter.slot->Release();
    EXPECT_EQ(offer(46, 7, 1), 0);
    EXPECT_EQ(starter.requests.size(), 2u);
}

TEST_F(UpdateProcedure, WithoutAThreadToStartTheUpdateIsClosedAndTheSlotStaysFree) {
    updates::InstallBackOfficeUpdateSource(nullptr);
    EXPECT_EQ(offer(47, 7, 1), 0);
    EXPECT_FALSE(updates::SQLUpdateThreadSlot().busy());
    EXPECT_EQ(calls(), QStringList{"Quenby:UpdateClose(47,0)"});
}
