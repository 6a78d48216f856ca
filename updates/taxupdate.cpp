// The four tax rates ('j', ':'), the scheduled price level ('L') and the
// PLU reset ('z').
#include "tillstore/liststruct.h"
#include "updates/devicetypes.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/senders.h"
#include "updates/backoffice.h"

namespace updates {

using tillstore::TaxStruct;

namespace {
constexpr int TaxCount = 4;
constexpr int TaxEntrySize = 55;
constexpr uint8_t TaxMessage = 'j', TaxLevels = ':', PriceLevelMessage = 'L', PLUReset = 'z';
using devicetype::Sorrel;

// Tax t's record, or a cleared plain one of rate 0 when it is missing or
// not in use.
bool readTax(int t, const TaxStruct& out) {
    auto* rs = tillstore::RecordStores::instance();
    const uint8_t* rec = rs ? rs->taxes().FindRecord(uint32_t(t)) : nullptr;
    if (rec) out.bytes().copyIn(0, rec, TaxStruct::Size);
    if (rec && out.number() != 0 && out.inUse() != 0) return true;
    out.Clear();
    out.setNumber(uint16_t(t));
    out.setRate(0);
    out.setStyle(1);
    out.setThreshold(0);
    return false;
}
} // namespace

bool SendTaxUpdate(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint) {
    UpdateSeries s(nullptr, tillstore::ukTax, 0, till.tillId(), endpoint, till.deviceType());
    UpdateMessage taxes(TaxMessage);
    UpdateMessage applies(TaxLevels);
    applies.setLength(97);
    uint32_t plainSum = 0;
    int highest = 0;
    for (int t = 1; t <= TaxCount; ++t) {
        tillstore::Record<TaxStruct> tax;
        if (readTax(t, tax)) highest = t;
        const platform::ByteView e = taxes.v().sub(1 + size_t(TaxEntrySize) * size_t(t - 1), TaxEntrySize);
        e.setU8(0, uint8_t(tax.type()));
        uint32_t rate = tax.rate();
        if (tax.style() != 0) {
            plainSum += rate;
        } else {
            rate = (plainSum + 10000) * rate / 10000;
        }
        e.setU16(1, uint16_t(rate));
        e.setI32(3, tax.threshold());
        QByteArray name = tax.bytes().rawText(16, 17);
        if (tax.type() != 0 && tax.displayOnReceipt() == 0) name = QByteArray(" ") + name.left(15);
        e.copyIn(7, name.left(16).leftJustified(16, ' ').constData(), 16);
        e.copyIn(23, tax.data() + TaxStruct::CategorySet, 32);

        for (int m = 0; m < 4; ++m) {
            const bool exists = m < levels.count;
            applies.v().setU8(size_t(4 * m + t), !exists || tax.taxesPriceLevel(levels.levels[size_t(m)]) ? 1 : 0);
        }
        if (levels.count >= 4)
            for (int n = 21; n <= 40; ++n)
                applies.v().setU8(size_t(16 + 4 * (n - 21) + t), tax.taxesPriceLevel(unsigned(n)) ? 1 : 0);
    }
    taxes.setLength(1 + TaxEntrySize * highest);
    if (!s.Send(taxes)) return false;
    if (till.codeVersion() >= 581 && !s.Send(applies)) return false;
    return s.Close();
}

bool SendPriceLevelChange(const TillStruct& till, const SRMStruct* endpoint, const PriceLevelSet& levels) {
    const int32_t level = till.scheduledPriceLevel();
    if (!AreaHasPriceLevel(till.areaNumber(), level)) return false;
    till.setLastPriceLevel(uint8_t(level));
    UpdateSeries s(nullptr, tillstore::ukPriceLevelChange, 0, till.tillId(), endpoint, till.deviceType());
    // The one message carries the level as its count.
    s.setCounter(level - 1);
    UpdateMessage m(PriceLevelMessage);
    m.v().setU8(1, MapPriceLevelToTill(level, levels));
    m.setLength(2);
    return s.Send(m);
}

bool SendPLUReset(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint, int deviceType) {
    if (NoTillResets()) return false;
    UpdateSeries s(nullptr, OneOffKind, 0, till.tillId(), endpoint, deviceType);
    const uint8_t m[4] = {PLUReset, 0xA5, 0xA5, levels.count};
    if (!s.Send(m, 4)) return false;
    if (till.deviceType() == Sorrel) {
        for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
            till.setGraphicNumber(i, 0);
            till.setGraphicByte(i, 0);
            till.setGraphicChanged(i, 0);
        }
        till.setGraphicListState(1);
        till.setUpdate(tillstore::ukKeypad, 1);
        if (BackOfficeUpdateSource* office = ServingBackOffice()) office->QueueTillUpdate(till.tillId(), tillstore::ukKeypad, QString());
    }
    PostDetailLine(QStringLiteral("Reset PLU, PLV %1, Till %2").arg(levels.count).arg(till.tillId()));
    return true;
}

} // namespace updates
