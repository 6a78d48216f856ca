#include "updates/programinstall.h"

#include "platform/libraries.h"
#include "sales/salewalk.h"
#include "services/mainstate.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillcommit.h"
#include "services/dialogregistry.h"
#include "updates/activityerror.h"
#include "updates/fUpdate.h"
#include "updates/lineoffsets.h"
#include "updates/processtillupdates.h"
#include "updates/senders.h"
#include "updates/sqldataaccesscore.h"
#include "updates/sqltillupdate.h"
#include "updates/updateengine.h"
#include "updates/updateframe.h"

namespace updates {

void InstallIntoProgram() {
    namespace SQL = SQLDataAccessCore;
    services::ProgramHooks& h = services::Hooks();
    // Every library the shell binds goes through the one binder.
    services::SetModuleBinder(services::ModuleBinder{
        [](const char* exportName, const QString& library, bool quiet) {
            return SQL::LoadFunction(exportName, library, quiet);
        },
        SQL::LoadedLibraries,
        SQL::LoadDataAccessFunction,
    });
    SQL::SetLibraryReleaser(platform::unloadLibrary);
    h.setDataAccessLibraryPath = SetDataAccessLibraryPath;
    h.createLoadedLibraries = SQL::CreateLoadedLibraries;
    h.unloadLoadedLibraries = SQL::UnloadLoadedLibraries;
    h.sqlEditionSetup = [] {
        SQL::LoadDLL(DataAccessLibraryPath());
        SQL::SetUpdateProcedure3(SQLTillUpdateProcedure);
        SQL::SetUpdateInformation2();
    };
    h.reportUpdateState = [](bool anyBit) { SQL::UpdateState(anyBit ? 1 : 0, 0); };
    h.lorvetCheckVersion = SQL::LorvetCheckVersion;
    h.lorvetInit = SQL::LorvetInit;
    h.lorvetFinit = SQL::LorvetFinit;
    h.reportTillOffline = [](uint16_t tillId) {
        SQL::TillInformation info;
        info.screenSnoop = QStringLiteral("N");
        SQL::TillInformationSet(tillId, info);
    };
    services::MainServices().openFerrow = SQL::OpenFerrow;
    // The update senders obey the main window's update menu.
    InstallEngineSwitches({
        [] { return services::MainState().noTillResets; },
        [] { return services::MainState().noRamUpdates; },
        [] { return services::MainState().detailChecked; },
    });
    // The main timer's file-mode pass hands each visited till to the one
    // dispatcher, whose pacing lasts the whole run.
    h.processTillUpdateRound = [](int timerIntervalMs) {
        static TillUpdateDispatcher dispatcher;
        static tillstore::TillUpdatePass pass(dispatcher);
        pass.ProcessTillUpdateRound(tillstore::SystemSettings().updateOptions(), timerIntervalMs);
    };
    // The time message carries the offset of the till's line.
    static const LinkLineTimeOffsets lineOffsets;
    InstallLineTimeOffsets(&lineOffsets);
    RegisterUpdateEngine();
    services::RegisterDialog(services::DialogId::TillManager, OpenTillManager);
    // A kitchen-monitor till's journal-mode request inside a sale: sent
    // directly, with the sale's area.
    sales::InstallJournalModeSender([](uint8_t* tillRecord, const tillstore::SRMStruct& endpoint, uint16_t area) {
        if (!tillRecord) return;
        const TillStruct till(platform::ByteView(tillRecord, TillStruct::Size));
        tillstore::RecordStores* stores = tillstore::RecordStores::instance();
        uint8_t* a = stores ? tillstore::FindRecordByNumber(area, stores->store(tillstore::StoreKind::Area)) : nullptr;
        const AreaStruct areaRecord(platform::ByteView(a, a ? AreaStruct::Size : 0));
        int counter = 1;
        SendJournalMode(tillstore::LocalDataKind, nullptr, &counter, till, &endpoint, 0, a ? &areaRecord : nullptr);
    });
}

} // namespace updates
