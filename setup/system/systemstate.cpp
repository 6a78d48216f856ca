// The dialog's working data, the page table, and the save steps that belong
// to no page: the till updates of the change flags, the keypad graphics,
// the settings block and its file, and the till store commit.
#include "setup/system/systempage.h"

#include "components/workingstores.h"
#include "localdb/programinstall.h"
#include "platform/programfolder.h"
#include "setup/system/fSystem.h"
#include "setup/rpl/rplimport.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/saleamounts.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"
#include "services/modulebinder.h"
#include "updates/keypadgraphiccache.h"
#include "updates/sqldataaccesscore.h"

namespace setup::system {

using tillstore::ListStruct;
using tillstore::StoreKind;
using tillstore::TillStruct;

namespace {

constexpr const char* PageNames[SystemPageCount] = {
    "tabDefault", "tabPorts", "tabExtraMessages", "tabRPLExport", "tabRPLImport", "tabRPLSiteExport", "tabATW",
    "tabPLV", "tabTax", "tabCovers", "tabTradingTimes", "tabMedia", "tabLanguage", "tabSeat", "tabUDM", "tabLC",
    "tabMT", "tabModem", "tabRounding", "tabCT", "tabPP", "tabDrawer", "tabDiscount", "tabTF", "tabAJL",
    "tabExRate", "tabMaxTable", "tabGraphics", "tabFTP", "tabUpSize", "tabMaxTender", "tabMaintanence",
    "tabKMCMode", "tabDrinkAgeLimit"};

// The update kinds a dialog flags on its till copy (kinds 0 to 23).
constexpr int UpdateKinds = 24;

} // namespace

const char* SystemPageName(int index) {
    return index >= 0 && index < SystemPageCount ? PageNames[index] : "";
}

bool SystemPageDesignedDisabled(int index) {
    return (index >= 1 && index <= 19) || (index >= 21 && index <= 24);
}

SystemSetupState::SystemSetupState(tillstore::RecordStores* stores, localdb::LocalData* data)
    : stores_(stores ? stores : tillstore::RecordStores::instance()), data_(data ? data : localdb::ProgramLocalData()) {
    settings = tillstore::SystemSettings();
    tradingDate.bytes().copyIn(0, liveTradingDate().data(), tillstore::TradingDateStruct::Size);
    tills_ = components::WorkingTillCopy(stores_->tills());
    const tillstore::SaleAmountHooks& h = tillstore::SaleAmountHooksInForce();
    editionLevel = h.editionLevel ? h.editionLevel() : 0;
}

SystemSetupState::~SystemSetupState() = default;

ListStruct& SystemSetupState::copy(StoreKind kind) {
    auto& slot = copies_[size_t(kind)];
    if (!slot) slot = components::WorkingCopy(stores_->store(kind));
    return *slot;
}

void SystemSetupState::dropCopy(StoreKind kind) { copies_[size_t(kind)].reset(); }

void SystemSetupState::RenewSettings() { settings = tillstore::SystemSettings(); }

void SystemSetupState::RenewTillCopy() {
    // What the import changed in the tills (names, locations, keypads) comes
    // from the live store; the updates the dialog has flagged stay.
    std::unique_ptr<ListStruct> fresh = components::WorkingTillCopy(stores_->tills());
    int32_t cursor;
    tills_->First(cursor);
    while (uint8_t* p = tills_->Next(cursor)) {
        const TillStruct old(platform::ByteView(p, TillStruct::Size));
        if (old.tillId() == 0) break;
        uint8_t* q = fresh->FindRecord(old.tillId());
        if (!q) continue;
        const TillStruct now(platform::ByteView(q, TillStruct::Size));
        for (int k = 0; k < UpdateKinds; ++k)
            if (old.update(k) != 0 && now.update(k) == 0) now.setUpdate(k, old.update(k));
        for (int g = 0; g < TillStruct::GraphicListLength; ++g)
            if (old.graphicNumber(g) == now.graphicNumber(g) && old.graphicChanged(g)) now.setGraphicChanged(g, 1);
    }
    tills_ = std::move(fresh);
}

tillstore::TradingDateStruct SystemSetupState::liveTradingDate() const {
    if (rpl::RplServices().tradingDate) return rpl::RplServices().tradingDate();
    return tillstore::TradingDateStruct(
        platform::ByteView(const_cast<uint8_t*>(scratchTradingDate_.data()), scratchTradingDate_.size()));
}

void SystemSave::makeLive(StoreKind kind) {
    if (!state.hasCopy(kind)) return;
    commit.makeLive(state.stores()->slot(kind), state.copySlot(kind));
}

namespace {

// A row of the kind for every till, queued in the back office through the
// data-access worker.
void queueForAllTills(int kind) {
    services::CallDataAccess([kind] { updates::SQLDataAccessCore::SetTillUpdate(0, kind, QString()); });
}

// The save steps of the frame itself.
class FrameSavePage : public SystemPage {
public:
    // Every copy goes: each page empties its grid in its own AfterImport,
    // and makes its copy afresh from the imported store when next shown.
    void AfterImport() override {
        for (int k = 0; k < tillstore::FileBackedStoreCount; ++k)
            if (StoreKind(k) != StoreKind::Till) state_->dropCopy(StoreKind(k));
    }
    explicit FrameSavePage(SystemSetupState& s) : state_(&s) {}
    void Save(SaveStep step, SystemSave& save) override {
        SystemSetupState& s = save.state;
        ListStruct& tills = s.tills();
        switch (step) {
        case SaveStep::TillFlags:
            if (s.flags.drinkLimits) tillstore::SetTerminalsAreaFlagForMarkedAreas(tills, &s.live(StoreKind::Area));
            if (s.flags.media) tillstore::SetTerminalsKeypadFlagForKind(tills, 0);
            if (s.flags.graphics) tillstore::SetTerminalsKeypadFlagForKind(tills, 12);
            if (s.flags.prompts) tillstore::SetTerminalsInterFlag(tills);
            if (s.flags.tax) tillstore::SetTerminalsTaxFlag(tills);
            break;
        case SaveStep::SwapGraphics:
            saveGraphics(save);
            break;
        case SaveStep::TillSettings:
            if (!s.flags.tillSettings) break;
            if (s.sqlMode()) save.afterCommit.push_back([] { queueForAllTills(8); });
            else tillstore::SetTerminalsTillFlag(tills);
            break;
        case SaveStep::SettingsFile:
            save.commit.writeSettings(s.settings);
            if (!s.flags.settings) break;
            if (s.sqlMode()) save.afterCommit.push_back([] { queueForAllTills(7); });
            else tillstore::SetTerminals_SystemFlag(tills);
            break;
        case SaveStep::TillCommit:
            save.commit.makeTillsLive(s.stores()->slot(StoreKind::Till), s.tillSlot());
            break;
        default:
            break;
        }
    }

private:
    SystemSetupState* state_;
    // Each changed graphic marks itself in the tills' graphic lists, or is
    // forgotten there when its picture changed; a graphic deleted or moved
    // to another number (a blank record in its old slot) is forgotten under
    // its old number. Graphics kept in key sizes get their cached copies
    // once the store is live.
    static void saveGraphics(SystemSave& save) {
        SystemSetupState& s = save.state;
        if (!s.hasCopy(StoreKind::Graphic)) return;
        ListStruct& graphics = s.copy(StoreKind::Graphic);
        std::vector<QByteArray> toCache;
        for (uint32_t n = 1; n < graphics.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!graphics.GetRecordPointer(n, p) || !p) continue;
            const tillstore::GraphicStruct g(platform::ByteView(p, tillstore::GraphicStruct::Size));
            if (g.changed() == 0) continue;
            if (g.number() == 0) {
                tillstore::ForgetTillGraphic(s.tills(), uint8_t(n), 0);
                continue;
            }
            if (g.changed() == 1) tillstore::FlagTillGraphicChanged(s.tills(), uint8_t(g.number()));
            else tillstore::ForgetTillGraphic(s.tills(), uint8_t(g.number()), 0);
            if (g.multiSize() != 0)
                toCache.push_back(QByteArray(reinterpret_cast<const char*>(p), tillstore::GraphicStruct::Size));
        }
        save.makeLive(StoreKind::Graphic);
        if (!toCache.empty())
            save.afterCommit.push_back([toCache] {
                for (const QByteArray& bytes : toCache) {
                    QByteArray copy = bytes;
                    updates::CacheKeypadGraphic(tillstore::GraphicStruct(platform::ByteView(
                        reinterpret_cast<uint8_t*>(copy.data()), tillstore::GraphicStruct::Size)));
                }
            });
    }
};

} // namespace

std::unique_ptr<SystemPage> MakeFrameSavePage(TfrmSystem& d) { return std::make_unique<FrameSavePage>(d.state()); }

} // namespace setup::system
