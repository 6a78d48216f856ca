// System-wide settings ('p' messages, the discount table, glyphs, data
// names), the till clock and the sales-total reset.
#include <atomic>
#include <cmath>

#include "platform/clock.h"
#include "platform/hooks.h"
#include "tillstore/datedfiles.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/senders.h"
#include "updates/settingreaders.h"
#include "updates/storewalk.h"

namespace updates {

namespace {
platform::ObjectHook<const LineTimeOffsets> lineOffsets{"updates.lineTimeOffsets"};

constexpr uint8_t DiscountTable = ';', Glyph = '6';
constexpr int DiscountCount = 20;
constexpr uint16_t BuiltInGlyphOffset = 1056;
const uint8_t builtInGlyph[11] = {6, 9, 8, 30, 8, 28, 8, 9, 6, 0, 0};

bool glyphDevice(int dt) { return dt == 1 || dt == 3 || dt == 4 || dt == 5 || dt == 6 || dt == 10; }

UpdateMessage discountTable(UpdateThread* thread, const PriceLevelSet& levels) {
    UpdateMessage m(DiscountTable);
    for (int t = 0; t < DiscountCount; ++t) m.v().setU8(1 + 3 * size_t(t), 1);
    auto put = [&](int number, int level, double percentage) {
        if (number < 1 || number > DiscountCount) return;
        const size_t at = 1 + 3 * size_t(number - 1);
        m.v().setU8(at, MapPriceLevelToTill(level, levels));
        m.v().setU16(at + 1, uint16_t(10000 - int(std::floor(percentage * 100))));
    };
    if (BackOfficeUpdateSource* src = ServingBackOffice()) {
        for (const BackOfficeDiscount& d : src->DiscountTypes(thread)) put(d.number, d.priceLevel, d.percentage);
    } else {
        ForEachStored<tillstore::DiscountTypeStruct>(tillstore::StoreKind::DiscountType, [&](const auto& d) {
            put(d.number(), d.priceLevel(), d.percentage());
            return true;
        });
    }
    m.setLength(1 + 3 * DiscountCount);
    return m;
}

UpdateMessage glyph(uint16_t offset, const uint8_t* bitmap) {
    UpdateMessage m(Glyph);
    m.v().setU16(1, offset);
    m.v().copyIn(3, bitmap, 11);
    m.setLength(14);
    return m;
}
} // namespace

void InstallLineTimeOffsets(const LineTimeOffsets* offsets) { lineOffsets.install(offsets); }

QDateTime AdjustTimeForTill(const QDateTime& local, const SRMStruct* endpoint) {
    const LineTimeOffsets* o = lineOffsets.get();
    if (!o || !endpoint || !endpoint->portInRange()) return local;
    return local.addSecs(qint64(o->OffsetMinutes(*endpoint)) * 60);
}

QByteArray TimeMessage(const QDateTime& t) {
    const int year = t.date().year();
    UpdateMessage m(TillSetting, 6);
    const platform::ByteView v = m.v();
    v.setU8(2, uint8_t(t.time().minute()));
    v.setU8(3, uint8_t(t.time().hour()));
    v.setU8(4, uint8_t(t.date().day()));
    v.setU8(5, uint8_t(t.date().month()));
    v.setU8(6, uint8_t(year > 1900 ? year - 1900 : year % 100));
    v.setU8(7, uint8_t(t.time().second()));
    m.setLength(8);
    return m.bytes();
}

bool SendTimeSync(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType) {
    const QByteArray m = TimeMessage(AdjustTimeForTill(platform::clock().now(), endpoint));
    return QueueUncounted(thread, OneOffKind, 0, 0, tillId, endpoint, reinterpret_cast<const uint8_t*>(m.constData()),
                          int(m.size()), NormalPriority, deviceType, true);
}

bool SendSystemHeader(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType) {
    UpdateSeries s(thread, OneOffKind, 0, tillId, endpoint, deviceType);
    UpdateMessage info('I');
    info.setLength(4);
    return s.Send(info) && s.Send(TillSettingByte(8, 1)) && s.Send(TillSettingByte(9, 40)) &&
           s.Send(TillSettingByte(7, 20)) && SendTimeSync(thread, tillId, endpoint, deviceType);
}

bool SendSystemUpdate(UpdateThread* thread, const AreaStruct&, uint16_t tillId, uint16_t v, int deviceType,
                      const PriceLevelSet& levels, const SRMStruct* endpoint, int tag2) {
    SendSystemHeader(thread, tillId, endpoint, deviceType);
    UpdateSeries s(thread, tillstore::ukSystem, tag2, tillId, endpoint, deviceType);
    auto byte = [&](uint8_t sub, uint8_t value) { return s.Send(TillSettingByte(sub, value)); };
    auto word = [&](uint8_t sub, uint16_t value) { return s.Send(TillSettingWord(sub, value)); };
    const tillstore::SystemSettingsStruct& ss = tillstore::SystemSettings();

    if (v >= 580) {
        if (!byte(60, GetSystemOption160(thread)) || !byte(62, GetSystemOption161(thread) ? 1 : 0) ||
            !s.Send(discountTable(thread, levels)))
            return false;
    }
    if (!ServingBackOffice() && v >= 584 && glyphDevice(deviceType)) {
        if (GetSystemOption136(thread) && !s.Send(glyph(BuiltInGlyphOffset, builtInGlyph))) return false;
        bool ok = true;
        ForEachStored<tillstore::FontStruct>(tillstore::StoreKind::Font, [&](const auto& f) {
            if (f.number() == 0) return true;
            uint8_t bitmap[11];
            for (int i = 0; i < 11; ++i) bitmap[i] = f.dotRow(i);
            ok = s.Send(glyph(uint16_t(((f.characterCode() & 0xFF) - 32) * 11), bitmap));
            return ok;
        });
        if (!ok) return false;
    }
    if (!word(102, uint16_t(uint64_t(uint32_t(ss.cardApprovalDelay())) * 1000 / 3))) return false;
    if (!byte(74, GetSystemOption138(thread) ? 1 : 0)) return false;
    UpdateMessage points(TillSetting, 79);
    points.v().setU16(2, GetSystemOption176(thread));
    points.v().setU16(4, uint16_t(int64_t(std::trunc(ss.pluPromoMinimum() * 100))));
    points.setLength(6);
    if (!s.Send(points)) return false;
    points.setLength(4);
    if (!s.Send(points)) return false;
    if (!byte(78, ss.sentWithSystemSettings()) || !word(103, GetSystemOption141(thread)) ||
        !word(104, GetSystemOption134(thread)) || !byte(36, tillstore::MonthFirstDates() ? 0 : 1) ||
        !byte(93, GetSystemOption143(thread) ? 1 : 0) || !byte(63, GetSystemOption140(thread) ? 1 : 0) ||
        !byte(58, GetSystemOption137(thread) ? 1 : 0) || !byte(11, GetSystemOption133(thread)))
        return false;
    SendTillSetting25(thread, tillId, deviceType, endpoint);
    bool ok = true;
    ForEachStored<tillstore::DataNameStruct>(tillstore::StoreKind::DataName, [&](const auto& d) {
        if (d.number() == 0) return true;
        ok = word(d.settingNumber(), d.value());
        return ok;
    });
    return ok && s.Close();
}

bool SendSalesReset(uint16_t tillId, const SRMStruct* endpoint, int deviceType) {
    UpdateSeries s(nullptr, OneOffKind, 0, tillId, endpoint, deviceType);
    return s.Send(UpdateMessage(TillSetting, 98));
}

} // namespace updates
