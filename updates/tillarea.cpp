#include "updates/tillarea.h"

#include "platform/hooks.h"
#include "services/modulebinder.h"
#include "tillstore/bitsets.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/sqldataaccesscore.h"

namespace updates {

using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {
platform::ObjectHook<BackOfficeUpdateSource> installedSource{"updates.backOfficeSource"};

tillstore::ListStruct* areaStore() {
    auto* rs = tillstore::RecordStores::instance();
    return rs ? &rs->store(tillstore::StoreKind::Area) : nullptr;
}

// The stored record of the till (file mode); null when missing.
uint8_t* storedTill(uint16_t tillId) {
    if (ServingBackOffice() || tillId == 0) return nullptr;
    tillstore::ListStruct* tills = tillstore::ProcessTillStore();
    if (!tills) return nullptr;
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, tillId, *tills);
    return rec;
}
TillStruct tillView(uint8_t* rec) { return TillStruct(platform::ByteView(rec, TillStruct::Size)); }
} // namespace

void InstallBackOfficeUpdateSource(BackOfficeUpdateSource* source) { installedSource.install(source); }
BackOfficeUpdateSource* BackOfficeSource() { return installedSource.get(); }

namespace {
// SQL mode before the business objects installed their source.
class EmptyBackOffice final : public BackOfficeUpdateSource {
public:
    bool LoadTillArea(UpdateThread*, uint16_t, const AreaStruct&, const TillStruct*) override { return false; }
    std::vector<std::pair<int, QByteArray>> TillPrompts(UpdateThread*) override { return {}; }
    std::optional<QString> SystemOption(UpdateThread*, int) override { return std::nullopt; }
    std::optional<uint16_t> StockNumber(UpdateThread*, int) override { return std::nullopt; }
    std::vector<BackOfficeDiscount> DiscountTypes(UpdateThread*) override { return {}; }
    std::vector<SeatConfiguration> SeatAssignment(UpdateThread*, int32_t) override { return {}; }
};
} // namespace

BackOfficeUpdateSource* ServingBackOffice() {
    if (!tillstore::SqlModeActive()) return nullptr;
    if (BackOfficeUpdateSource* src = installedSource.get()) return src;
    static EmptyBackOffice empty;
    return &empty;
}

// The data-access module's interchange records of clerks and clerk types.
namespace {
constexpr size_t IOClerkSize = 272, IOClerkTypeSize = 268;
}

void BackOfficeUpdateSource::ForEachClerk(UpdateThread*, const std::function<bool(const BackOfficeClerk&)>& row) {
    namespace SQL = SQLDataAccessCore;
    const int32_t batch = SQL::ClerkBatchRequestAll();
    QByteArray rec(IOClerkSize, '\0');
    while (SQL::ClerkBatchGet(batch, rec.data())) {
        const platform::ByteView v(rec);
        BackOfficeClerk c{v.u32(0), v.rawText(5, 256), v.i32(264), v.u32(268)};
        rec.fill('\0');
        if (c.number == 0) continue;
        if (!row(c)) break;
    }
    SQL::ClerkBatchClose(batch);
}

int32_t BackOfficeUpdateSource::ClerkTypeLevels(UpdateThread*, int32_t type) {
    namespace SQL = SQLDataAccessCore;
    QByteArray rec(IOClerkTypeSize, '\0');
    const int32_t batch = SQL::ClerkTypeBatchRequestIDs(QString::number(type));
    int32_t levels = 0;
    if (SQL::ClerkTypeBatchGet(batch, rec.data())) levels = platform::ByteView(rec).i32(264);
    SQL::ClerkTypeBatchClose(batch);
    return levels;
}

void BackOfficeUpdateSource::QueueTillUpdate(uint16_t tillId, int kind, const QString& idList) {
    services::CallDataAccess([tillId, kind, idList] { SQLDataAccessCore::SetTillUpdate(tillId, kind, idList); });
}

void BackOfficeUpdateSource::CloseUpdate(int32_t updateRecordId, uint8_t flag) {
    services::CallDataAccess([updateRecordId, flag] { SQLDataAccessCore::UpdateClose(updateRecordId, flag); });
}

uint8_t MapPriceLevelToTill(int level, const PriceLevelSet& set) {
    if ((level >= 21 && level <= 40) || (level >= 48 && level <= 50)) return uint8_t(level);
    for (int i = 0; i < set.count && i < 4; ++i)
        if (set.levels[size_t(i)] == level) return uint8_t(i + 1);
    return 1;
}

bool GetTillAreaRecord(const TillStruct& till, const AreaStruct& out) {
    tillstore::ListStruct* areas = areaStore();
    const int32_t number = till.areaNumber();
    if (!areas || number <= 0 || number > 0xFFFF) return false;
    const uint8_t* rec = areas->FindRecord(uint32_t(number));
    if (!rec || (rec[0] | rec[1]) == 0) return false;
    out.bytes().copyIn(0, rec, AreaStruct::Size);
    return out.number() != 0;
}

bool LoadTillArea(UpdateThread* thread, const TillStruct& till, const AreaStruct& out) {
    if (BackOfficeUpdateSource* src = ServingBackOffice())
        return src->LoadTillArea(thread, till.tillId(), out, &till) && out.number() != 0;
    return GetTillAreaRecord(till, out);
}

void GetTillAreaAndPriceLevels(const TillStruct& till, const AreaStruct& out, PriceLevelSet& levels,
                               UpdateThread* thread) {
    if (LoadTillArea(thread, till, out)) {
        levels = GetActivePriceLevels(out.activePriceLevels());
        return;
    }
    levels = PriceLevelSet{};
    out.SetDefaults();
}

bool AreaHasPriceLevel(int32_t areaNumber, int32_t level) {
    auto* rs = tillstore::RecordStores::instance();
    const uint8_t* rec = rs && areaNumber > 0 && areaNumber <= 0xFFFF
                             ? rs->store(tillstore::StoreKind::Area).FindRecord(uint32_t(areaNumber))
                             : nullptr;
    if (!rec || (rec[0] | rec[1]) == 0) return true;
    if (level == 49 || level == 50) return true;
    if (level >= 21 && level <= 40) {
        const uint8_t* d = rs->store(tillstore::StoreKind::DiscountType).FindRecord(uint32_t(level - 20));
        if (d && (d[0] | d[1]) != 0)
            level = tillstore::DiscountTypeStruct(platform::ByteView(const_cast<uint8_t*>(d),
                                                                     tillstore::DiscountTypeStruct::Size))
                        .priceLevel();
    }
    const AreaStruct a(platform::ByteView(const_cast<uint8_t*>(rec), AreaStruct::Size));
    return tillstore::TestFlag16(unsigned(level) % 16, a.activePriceLevels());
}

uint32_t GetTillOpenDelay(UpdateThread*, uint16_t tillId) {
    uint8_t* rec = storedTill(tillId);
    return rec ? uint32_t(tillView(rec).deviceOption()) : 1000u;
}

bool TillHasMonitorPort(UpdateThread*, uint16_t tillId) {
    // SQL mode: the update thread's own port check comes with that thread.
    uint8_t* rec = storedTill(tillId);
    if (!rec) return false;
    const TillStruct t = tillView(rec);
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct p = t.port(k);
        if (p.inUse() == 0) continue;
        const int32_t type = p.deviceKind();
        if (type == MonitorPortDevice || ((type >> 16) & 0xFF) == MonitorPortDevice) return true;
    }
    return false;
}

int32_t GetTillPriceLevel(UpdateThread*, uint16_t tillId) {
    uint8_t* rec = storedTill(tillId);
    return rec ? tillView(rec).scheduledPriceLevel() : -1;
}

bool SetTillLastPriceLevel(UpdateThread*, uint16_t tillId, uint8_t level) {
    uint8_t* rec = storedTill(tillId);
    if (!rec) return false;
    tillView(rec).setLastPriceLevel(level);
    return true;
}

} // namespace updates
