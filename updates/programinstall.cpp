#include "updates/programinstall.h"

#include "components/snooppanel.h"
#include "dispatch/families.h"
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
#include "updates/keypadrecord.h"
#include "updates/lineoffsets.h"
#include "updates/processtillupdates.h"
#include "updates/senders.h"
#include "updates/sqldataaccesscore.h"
#include "updates/sqltillupdate.h"
#include "updates/tillarea.h"
#include "updates/updateengine.h"
#include "updates/updateframe.h"

namespace updates {

namespace {

// The member entries a till asks for through its member ports are built by
// the update engine's entry builders.
class UpdateEngineMemberEntries final : public dispatch::MemberEntryBuilder {
public:
    int MaxRecordsPerMessage(int headerLength, int entrySize, const tillstore::SRMStruct& endpoint) override {
        return updates::MaxRecordsPerMessage(uint16_t(headerLength), uint16_t(entrySize), &endpoint);
    }
    void AddMemberEntry(QByteArray& entries, const uint8_t* customer, const tillstore::TillStruct& till) override {
        append(entries, [&](uint8_t* buffer, int& count) {
            updates::AddMemberEntry(buffer, member(customer), count, till);
        });
    }
    void AddMemberEntryWithPriceLevel(QByteArray& entries, const uint8_t* customer,
                                      const tillstore::TillStruct& till) override {
        tillstore::Record<tillstore::AreaStruct> area;
        PriceLevelSet levels;
        GetTillAreaAndPriceLevels(till, area, levels);
        append(entries, [&](uint8_t* buffer, int& count) {
            updates::AddMemberEntryWithPriceLevel(buffer, member(customer), false, count, till, levels, area, true);
        });
    }

private:
    static tillstore::CustomerStruct member(const uint8_t* customer) {
        return tillstore::CustomerStruct(
            platform::ByteView(const_cast<uint8_t*>(customer), tillstore::CustomerStruct::Size));
    }
    // The builders write behind a 2-byte header.
    template <class Build>
    static void append(QByteArray& entries, Build build) {
        uint8_t buffer[2 + MemberEntrySize] = {};
        int count = 0;
        build(buffer, count);
        if (count > 0) entries.append(reinterpret_cast<const char*>(buffer + 2), MemberEntrySize);
    }
};

// The screen library's mirror windows, and the keypad panel each new one
// gets, owned by the main window.
void installScreenMirror() {
    namespace SQL = SQLDataAccessCore;
    dispatch::ScreenMirrorServices& m = dispatch::ScreenMirror();
    m.display = [](uint16_t tillId, const uint8_t* data, int length) {
        return SQL::LorvetDisplay(tillId, uint16_t(length), data) != 0;
    };
    m.remove = [](uint16_t tillId) { SQL::LorvetRemove(tillId); };
    services::Hooks().lorvetRemove = [](uint16_t tillId) { SQL::LorvetRemove(tillId); };
    m.openKeypadPanel = [](uint16_t tillId, const QString& caption, uint8_t deviceType) {
        services::MainWindowView* view = services::MainState().view;
        if (!view) return;
        auto* panel = new components::TSnoopPanel(components::SnoopButtonImages(), view->widget(), deviceType);
        SQL::LorvetForm(tillId, caption, panel);
        panel->SetTill(tillId);
    };
    // The till's keypad as the update engine chooses it for the till, read
    // on the main thread with no update thread.
    components::SnoopPanels().tillKeypad = [](const tillstore::TillStruct& till, const tillstore::KeypadStruct& out) {
        return GetTillKeypadRecord(nullptr, till, out);
    };
}

} // namespace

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
    h.reportUpdateState = [](bool anyBit) { services::CallDataAccess([anyBit] { SQL::UpdateState(anyBit ? 1 : 0, 0); }); };
    h.lorvetCheckVersion = SQL::LorvetCheckVersion;
    h.lorvetInit = SQL::LorvetInit;
    h.lorvetFinit = SQL::LorvetFinit;
    h.reportTillOffline = [](uint16_t tillId) {
        services::CallDataAccess([tillId] {
            SQL::TillInformation info;
            info.screenSnoop = QStringLiteral("N");
            SQL::TillInformationSet(tillId, info);
        });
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
    static UpdateEngineMemberEntries memberEntries;
    dispatch::RegisterMemberEntryBuilder(&memberEntries);
    installScreenMirror();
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
