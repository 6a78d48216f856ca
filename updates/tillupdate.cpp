// A till's own settings: covers and forced PLUs, rounding, the layout of its
// peripheral ports ('Y' and ']'), journal, receipt and stripe modes, name.
#include <algorithm>
#include <vector>

#include "tillstore/bitsets.h"
#include "updates/devicetypes.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/senders.h"
#include "updates/settingreaders.h"

namespace updates {

using tillstore::TillPortStruct;

namespace {
using devicetype::Controller, devicetype::KMC, devicetype::Vedevaz, devicetype::LoyaltyNode, devicetype::DoorOpener, devicetype::Brask;
constexpr uint8_t PortSetup = 'Y', PortLink = ']';
constexpr int SlotCount = 8;
constexpr int NotSentPosition = 10;
constexpr uint16_t TopBitPLU = 19499;
constexpr size_t LinkTill = 56, LinkPosition = 58;
constexpr unsigned TakeLinkedOptions = 253;

uint8_t roundingByte(uint16_t amount, uint8_t mode) {
    if (amount == 0 || mode == 0) return 0;
    return uint8_t(mode == 2 ? amount + 100 : amount);
}

uint8_t tillRounding(UpdateThread* thread, const TillStruct& t, const AreaStruct* area) {
    if (t.roundingOverride()) return roundingByte(t.roundingAmount(), t.roundingMode());
    if (area && area->roundingOverride()) return roundingByte(area->roundingAmount(), area->roundingMode());
    return roundingByte(GetSystemRoundingAmount(thread), GetSystemRoundingMode(thread));
}

int takeSlot(int position, uint8_t* map) {
    if (position < 1 || position > SlotCount || map[position - 1]) return 0;
    map[position - 1] = 1;
    return position;
}

int takeLastFreeSlot(uint8_t* map) {
    for (int s = SlotCount; s >= 1; --s)
        if (!map[s - 1]) {
            map[s - 1] = 1;
            return s;
        }
    return 0;
}

// The port of another till at that position; copies its options when found.
void mergeLinkedOptions(const TillPortStruct& port, uint16_t tillId, int32_t position) {
    if (ServingBackOffice()) return;  // the back-office till record comes with its ports
    tillstore::ListStruct* tills = tillstore::ProcessTillStore();
    if (!tills) return;
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, tillId, *tills);
    if (!rec) return;
    const TillStruct other(platform::ByteView(rec, TillStruct::Size));
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const TillPortStruct p = other.port(k);
        if (p.port() != position) continue;
        tillstore::MergeBitSet256(port.data() + TillPortStruct::OptionSet, p.data() + TillPortStruct::OptionSet);
        return;
    }
}

bool takesOptions(int32_t type) { return (type & 0xFF) == 1 || (type & 0xFF) == 9; }

UpdateMessage portSetup(const TillPortStruct& p, int slot) {
    UpdateMessage m(PortSetup);
    m.v().setU16(1, uint16_t(slot));
    m.v().setU16(3, uint16_t(uint16_t(p.baudRate()) + p.parityDataStop()));
    const int32_t type = p.deviceKind();
    uint16_t t = uint16_t(type);
    if (takesOptions(type) && p.errorDetection() != 0) t = uint16_t(t + p.errorDetection() * 256);
    m.v().setU16(5, t);
    uint16_t delay = p.cts() ? 1001 : p.delay();
    if (delay < 1001) delay = uint16_t(delay / 3);
    m.v().setU16(7, delay);
    m.v().setU16(9, uint16_t(p.timeout() / 3));
    if (takesOptions(type)) m.v().copyIn(11, p.data() + TillPortStruct::OptionSet, 32);
    m.setLength(43);
    return m;
}

UpdateMessage portLink(const TillPortStruct& p, int slot, uint8_t deviceType) {
    UpdateMessage m(PortLink);
    m.v().setU16(1, uint16_t(slot));
    if (slot == 1 && deviceType == Controller) {
        const uint32_t w = uint32_t(p.secondaryPrinter());
        m.v().setU16(3, uint16_t(w));
        m.v().setU16(5, uint16_t((w >> 24) + 1));
    } else if (p.deviceKind() == 100) {
        m.v().setU16(3, uint16_t(p.sharedPaymentTerminal()));
        m.v().setU16(5, 0);
    } else {
        m.v().setU16(3, p.bytes().u16(LinkTill));
        m.v().setU16(5, uint16_t(p.bytes().u16(LinkPosition) + 1));
    }
    m.setLength(7);
    return m;
}

bool sendPort(UpdateSeries& s, const TillPortStruct& p, int slot, uint8_t deviceType) {
    return s.Send(portSetup(p, slot)) && s.Send(portLink(p, slot, deviceType));
}
} // namespace

int AssignPortSlot(UpdateThread*, const TillPortStruct& port, uint8_t* slotMap, int n) {
    const int32_t p = port.port();
    if (p == 0 || p == NotSentPosition) return 0;
    const platform::ByteView b = port.bytes();
    if (p <= n) {
        b.setU16(LinkTill, 0);
        b.setU16(LinkPosition, 0);
        return takeSlot(p, slotMap);
    }
    const uint32_t type = uint32_t(port.deviceKind());
    if (p == n + 1) {
        b.setU16(LinkTill, uint16_t(type));
        b.setU16(LinkPosition, uint16_t(type >> 24));
        port.setDeviceKind(int32_t((type >> 16) & 0xFF));
        if (port.option(TakeLinkedOptions)) mergeLinkedOptions(port, uint16_t(type), int32_t(type >> 24));
        return takeLastFreeSlot(slotMap);
    }
    b.setU16(LinkTill, 1);
    b.setU16(LinkPosition, port.inUse());
    port.setDeviceKind(int32_t(type & 0xFF));
    return takeLastFreeSlot(slotMap);
}

bool SendJournalMode(UpdateSeries& s, const TillStruct& t, const AreaStruct* area) {
    uint8_t j = uint8_t(t.journalMode());
    const uint16_t kitchen = t.kitchenMode();
    if (t.codeVersion() >= 600) {
        if (!s.Send(TillSettingByte(99, kitchen == 1 ? 1 : 0))) return false;
        if (kitchen != 0) j = 0;
    }
    if (area && area->familyNumber() == 256) j = 0;
    return s.Send(TillSettingByte(24, j));
}

bool SendJournalMode(int kind, UpdateThread* thread, int* counter, const TillStruct& t, const SRMStruct* endpoint,
                     int tag2, const AreaStruct* area) {
    UpdateSeries s(thread, kind, tag2, t.tillId(), endpoint, t.deviceType());
    if (counter) s.setCounter(*counter);
    const bool ok = SendJournalMode(s, t, area);
    if (counter) *counter = s.counter();
    return ok;
}

bool SendTillUpdate(UpdateThread* thread, const TillStruct& till, const SRMStruct* endpoint, int tag2,
                    const AreaStruct* area) {
    tillstore::Record<TillStruct> copy;
    copy.bytes().copyIn(0, till.data(), TillStruct::Size);
    const TillStruct& t = copy;
    const uint8_t dt = t.deviceType();
    UpdateSeries s(thread, tillstore::ukTill, tag2, t.tillId(), endpoint, dt);

    if (dt != Controller && dt != Brask) {
        std::vector<uint16_t> plus{GetCoversPLU()};
        if (area) {
            plus.push_back(area->seatConfiguration() != 0 ? GetSeatCoversPLU(thread) : 0);
            for (int i = 0; i < AreaStruct::ForcedPLUCount; ++i)
                if (area->forcedPLU(i) != 0) plus.push_back(uint16_t(area->forcedPLU(i)));
            for (int i = 0; i < TillStruct::ForcedPLUCount; ++i) {
                const uint16_t plu = uint16_t(t.forcedPLU(i));
                const auto firstTen = plus.begin() + std::min<size_t>(plus.size(), 10);
                if (plu != 0 && std::find(plus.begin(), firstTen, plu) == firstTen) plus.push_back(plu);
            }
        }
        const uint8_t rounding = tillRounding(thread, t, area);
        if (dt == Vedevaz) {
            UpdateMessage r(5, 11);
            r.setLength(3);
            if (!s.Send(r)) return false;
            r.v().setU8(2, rounding);
            UpdateMessage end(5, 0);
            if (!s.Send(r) || !s.Send(end)) return false;
        } else if (!s.Send(TillSettingByte(13, rounding))) {
            return false;
        }
        UpdateMessage list(TillSetting, 44);
        for (size_t i = 0; i < plus.size(); ++i)
            list.v().setU16(2 + 2 * i, plus[i] == TopBitPLU ? uint16_t(TopBitPLU + 32768) : plus[i]);
        list.setLength(int(2 + 2 * plus.size()));
        if (!s.Send(list)) return false;
    }

    const int n = tillstore::SerialPortCount(dt);
    uint8_t slotMap[SlotCount] = {};
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const TillPortStruct p = t.port(k);
        if (p.deviceKind() == 30) p.setDeviceKind(9);
        int slot = AssignPortSlot(thread, p, slotMap, n);
        if (slot == 0) continue;
        if (dt == Vedevaz && slot == 3) slot = 10;
        if (!sendPort(s, p, slot, dt)) return false;
    }

    if (dt != 254 && dt != 255 && dt != Controller && dt != KMC && dt != LoyaltyNode && dt != DoorOpener) {
        tillstore::Record<TillPortStruct> cleared;
        cleared.Clear();
        for (int slot = 1; slot <= SlotCount; ++slot)
            if (!slotMap[slot - 1] && !sendPort(s, cleared, slot, dt)) return false;
        if (t.codeVersion() >= 580 && !s.Send(TillSettingByte(85, uint8_t(t.setting85())))) return false;
        if (dt != Brask) {
            if (!SendJournalMode(s, t, area)) return false;
            if (!s.Send(TillSettingByte(4, uint8_t(t.receiptMode()))) || !s.Send(TillSettingByte(22, t.magStripe())))
                return false;
            if (t.codeVersion() >= 500) {
                UpdateMessage name(TillSetting, 34);
                name.v().copyIn(2, t.bytes().rawText(2, 16).leftJustified(16, ' ').constData(), 16);
                name.setLength(18);
                if (!s.Send(name)) return false;
            }
        }
    }
    return s.Close();
}

} // namespace updates
