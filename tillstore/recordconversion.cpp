#include "tillstore/recordconversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "platform/datetime.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/medianumbers.h"
#include "tillstore/recordfile.h"
#include "tillstore/recordview.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"

namespace tillstore {

namespace {

using Bytes = std::vector<uint8_t>;

// The old record size the size table gives a kind's older layouts; none
// where the layout block's own size stands.
struct TableRow {
    std::optional<uint32_t> size;
    bool drop = false;
    bool unresolved = false;
};

TableRow sizeTable(int16_t code, const LayoutId& l) {
    auto sz = [](uint32_t n) { return TableRow{n}; };
    switch (code) {
    case 2: return sz(20);
    case 3: return sz(l.before(101, 223) ? 1924 : l.before(101, 227) ? 2448 : 2464);
    case 4:
        if (l.before(101, 103)) return sz(5601);
        if (l.version == 101 && l.build == 103) return sz(5603);
        if (l.before(101, 191)) return sz(5605);
        if (l.before(101, 220)) return sz(2851);
        if (l.before(101, 222)) return sz(5621);
        return sz(2862);
    case 5:
        if (l.before(101, 104)) return sz(34);
        // Whole 50510-byte records and a further 42000-byte key block after
        // each: the layouts of these builds are not known well enough.
        if (l.before(101, 208)) return TableRow{std::nullopt, false, true};
        if (l.before(104, 20)) return sz(30);
        return {};
    case 6: return sz(408);
    case 7: return l.version == 101 && l.build < 106 ? sz(40) : TableRow{};
    case 8: return sz(288);
    case 11: return sz(36);
    case 12: return sz(l.before(101, 154) ? 52 : l.before(101, 200) ? 72 : 80);
    case 17: return sz(72);
    case 33: return sz(556);
    case 35: return l.before(101, 110) ? sz(128) : l.before(101, 209) ? sz(136) : TableRow{};
    case 36: return sz(l.before(101, 81) ? 40 : 48);
    case 37: return l.before(101, 112) ? TableRow{std::nullopt, true} : sz(72);
    case 38: return sz(40);
    case 40: return sz(14);
    case 42: return sz(24);
    case 54: return sz(36);
    case 55: return sz(282);
    case 58: return sz(44);
    case 59: return sz(52);
    default: return {};
    }
}

// Sequential reads from the old file; a read that falls short says so.
class Reader {
public:
    Reader(const QByteArray& d, qint64 at) : d_(d), at_(at) {}
    // Copies what is there (up to n bytes); true when all n arrived.
    bool read(uint8_t* out, qint64 n) {
        const qint64 avail = std::max<qint64>(0, std::min<qint64>(n, d_.size() - at_));
        if (avail > 0) std::memcpy(out, d_.constData() + at_, size_t(avail));
        at_ += avail;
        return avail == n;
    }
    bool atEnd() const { return at_ >= d_.size(); }

private:
    const QByteArray& d_;
    qint64 at_;
};

class Work {
public:
    explicit Work(Bytes& b) : b_(b), v_(b.data(), b.size()) {}
    platform::ByteView v() const { return v_; }
    Bytes& bytes() { return b_; }
    // new [to, to + len) from old [from, from + len), bounded by the buffer.
    static void move(Bytes& out, const Bytes& old, size_t to, size_t from, size_t len) {
        if (from >= old.size() || to >= out.size()) return;
        len = std::min({len, old.size() - from, out.size() - to});
        std::memcpy(out.data() + to, old.data() + from, len);
    }
    // A text copied up to its terminating zero (at most maxChars).
    static void moveText(Bytes& out, const Bytes& old, size_t to, size_t from, size_t maxChars) {
        for (size_t i = 0; i < maxChars && from + i < old.size() && to + i < out.size(); ++i) {
            if (old[from + i] == 0) break;
            out[to + i] = old[from + i];
        }
    }

private:
    Bytes& b_;
    platform::ByteView v_;
};

void setZero(platform::ByteView v, size_t off, size_t len) { v.fill(off, len, 0); }

void mediaRules(const LayoutId& l, platform::ByteView v) {
    if (l.before(102, 8)) setZero(v, 20, 4);
    if (l.before(103, 45)) setZero(v, 24, 4);
    if (l.before(104, 2)) v.setU8(28, uint8_t(MediaNumberClass(v.u16(0))));
}

void areaRules(const LayoutId& l, Bytes& b) {
    platform::ByteView v(b.data(), b.size());
    if (l.before(101, 227)) {
        v.setU8(2702, 0);
        v.setU32(2708, 0);
        v.setU8(2716, 0);
        v.setU32(2720, 0);
    }
    if (l.before(101, 191)) v.setU8(2177, 0);
    if (l.before(101, 223)) {
        v.setU8(2178, 1);
        v.setU8(2179, 1);
        v.setU8(2180, 0);
        v.setU8(2181, 0);
        v.setU8(2182, 0);
        v.setU8(2442, 0);
    }
    if (l.before(103, 30)) v.setU16(2704, 0);
    if (l.before(102, 4)) v.setU16(2706, 0);
    if (l.before(102, 8)) {
        const Bytes old = b;
        Work::move(b, old, 914, 658, 2707 - 914 + 1);
        setZero(v, 658, 913 - 658 + 1);
        setZero(v, 964, 2);
        v.setU32(2708, 0);
        v.setU32(2712, 0);
        v.setU8(2716, 0);
    }
    if (l.before(103, 45)) v.setU32(2720, v.u32(2712));
    if (l.before(104, 20)) setZero(v, 2724, 4);
    if (l.before(104, 26)) {
        v.setU8(2728, 0);
        v.setU8(2729, 2);
        v.setU16(2730, 5);
        setZero(v, 2732, 40);
    }
    if (l.before(104, 41)) v.setU8(2772, 0);
}

void tillRules(const LayoutId& l, Bytes& b) {
    platform::ByteView v(b.data(), b.size());
    if (l.before(103, 5)) {
        // Device ports grow from 64 to 72 bytes; the rest moves up by 80.
        const Bytes old = b;
        std::fill(b.begin() + 2141, b.end(), 0);
        for (size_t k = 0; k < 10; ++k) Work::move(b, old, 2141 + 72 * k, 2141 + 64 * k, 64);
        Work::move(b, old, 2861, 2781, old.size() - 2781);
        v.setU8(18, 0);
        v.setU8(516, 0);
    }
    if (l.before(101, 104)) v.setU32(2911, 1);
    if (l.before(101, 110)) v.setU8(19, 0);
    if (l.before(101, 191)) {
        v.setU32(2915, 0);
        v.setU32(2927, 0);
    }
    if (l.before(101, 222)) {
        v.setU8(2931, 0);
        v.setU32(2938, 0);
    }
    if (l.before(102, 4)) v.setU16(2932, 0);
    if (l.before(102, 7)) {
        v.setU32(2915, 0);
        v.setU32(2927, 0);
        v.setU16(2934, 0);
    }
    if (l.before(103, 19)) v.setU32(108, 0);
    if (l.before(103, 29)) v.setU8(919, 0);
    if (l.before(103, 35)) {
        v.setU8(949, 1);
        setZero(v, 950, 150);
    }
    if (l.before(103, 37)) v.setU16(1100, 0);
    if (l.before(104, 27)) {
        v.setU8(2992, 0);
        v.setU8(2993, 2);
        v.setU16(2994, 5);
        setZero(v, 2996, 40);
    }
    if (l.before(104, 38)) v.setU8(1318, 0);
    if (l.before(104, 48)) {
        // Device ports grow from 72 to 341 bytes; the tail moves to 5551.
        const Bytes old = b;
        std::fill(b.begin() + 2141, b.end(), 0);
        v.setU8(18, 0);
        v.setU8(516, 0);
        const uint8_t deviceType = v.u8(2123);
        for (size_t k = 0; k < 10; ++k) {
            const size_t o = 2141 + 72 * k, n = 2141 + 341 * k;
            Work::move(b, old, n, o, 2);
            Work::move(b, old, n + 2, o + 4, 58);
            Work::move(b, old, n + 60, o + 64, 8);
            if ((deviceType == 21 || deviceType == 24) && v.u32(n + 2) == 2 && v.u32(n + 6) > 255) v.setU32(n + 2, 3);
        }
        Work::move(b, old, 5551, 2861, 3035 - 2861 + 1);
    }
}

// Keypad rules read the keys that older files keep behind the head.
bool keypadRules(const LayoutId& l, Bytes& b, Reader& in) {
    platform::ByteView v(b.data(), b.size());
    bool complete = true;
    if (l.before(101, 104)) {
        for (size_t k = 0; k < 300 && complete; ++k) {
            const size_t at = 34 + 140 * k;
            ClearKeypadKey(KeypadKey(v.sub(at, 140)));
            complete = in.read(b.data() + at, 139);
            if (complete) v.setU8(at + 139, 0);
        }
    } else if (l.before(104, 20)) {
        Bytes block(42000, 0);
        complete = in.read(block.data(), qint64(block.size()));
        if (v.u8(23) == KeypadStruct::HandheldLayout) {
            Work::move(b, block, 34, 0, 255 * 24);
            v.setU8(6154, block[6120]);
            Work::move(b, block, 6155, 6121, 255);
            const platform::ByteView old(block.data(), block.size());
            for (size_t k = 0; k < 300; ++k) {
                const KeypadMenuItem item(v.sub(6410 + 147 * k, 147));
                ClearKeypadMenuKey(item);
                item.setWord0(old.u16(6376 + 7 * k));
                item.setMenuId(old.u8(6378 + 7 * k));
                item.setItemId(old.u16(6379 + 7 * k));
                item.setLinkId(old.u16(6381 + 7 * k));
            }
        } else {
            Work::move(b, block, 34, 0, block.size());
        }
    }
    if (l.before(103, 35) && v.u8(23) == 7) v.setU8(34471, uint8_t((v.u8(34471) & 1) | 6));
    return complete;
}

void pluRules(const LayoutId& l, Bytes& b) {
    platform::ByteView v(b.data(), b.size());
    if (l.before(101, 197)) v.setU16(60, v.u16(59));
    if (l.before(101, 241)) v.setU32(408, 0);
    if (l.before(103, 23)) {
        const Bytes old = b;
        Work::move(b, old, 268, 108, 300);
        for (size_t i = 0; i < 40; ++i) v.setI32(108 + 4 * i, 100000000);
        v.setU32(568, 0);
    }
    if (l.before(103, 40)) v.setU32(264, 0);
}

// A record repacked field by field: what the rule does not name is zero.
Bytes repacked(const Bytes& old, size_t size) { return Bytes(std::max(size, old.size()), 0); }

// True when the clerk type's access rights were made: they did not exist
// yet, so all but the first are denied (a cleared right is an allowed one,
// and denying the first too would lock every clerk out).
bool clerkTypeRules(const LayoutId& l, platform::ByteView v) {
    if (l.before(101, 110)) setZero(v, 128, 8);
    if (!l.before(101, 209)) return false;
    DenyAllAccessRights(v.sub(ClerkTypeStruct::AccessRights, AccessRightCount).data());
    return true;
}

// One line per clerk type whose rights conversion made, so the operator
// grants the rest.
void postDeniedRights(const std::vector<std::pair<uint16_t, QString>>& clerkTypes) {
    for (const auto& [number, name] : clerkTypes)
        PostActivityLine(QStringLiteral("Clerk type %1 %2: access rights denied by the conversion, grant them in clerk "
                                        "type setup")
                             .arg(number)
                             .arg(name),
                         platform::MainListed);
}

} // namespace

std::optional<ConversionPlan> PlanConversion(const CurrentLayout& current, const QByteArray& block, QString* why) {
    ConversionPlan p;
    const recordfile::LayoutInfo info = recordfile::ReadLayout(block);
    p.magicOk = info.magicOk;
    // Without the magic text the bytes at 100 are record data, not a layout
    // block: the file is of the oldest layout and its sizes are the current ones.
    const uint32_t storedBase = p.magicOk ? info.baseSize : 0;
    p.layout = p.magicOk ? LayoutId{info.version, info.build} : LayoutId{0, 0};
    p.oldRecordSize = storedBase ? storedBase : current.baseSize;
    p.oldElementSize = storedBase ? std::max<uint32_t>(info.elementSize, 1) : current.elementSize;
    if (storedBase && (storedBase != current.baseSize || p.oldElementSize != current.elementSize) && current.code != 5)
        p.convert = true;
    if (current.code == 5 || p.layout.before(101, 256)) {
        const TableRow row = sizeTable(current.code, p.layout);
        if (row.unresolved) {
            if (why) *why = QStringLiteral("keypad layout %1 build %2 is not known").arg(p.layout.version).arg(p.layout.build);
            return std::nullopt;
        }
        if (row.drop) p.dropRecords = true;
        if (row.size) {
            p.oldRecordSize = *row.size;
            p.convert = true;
            p.oldElementSize = current.elementSize;
        }
    }
    if (p.oldRecordSize == 0) {
        if (why) *why = QStringLiteral("no record size");
        return std::nullopt;
    }
    return p;
}

std::optional<QByteArray> ConvertRecordImages(const CurrentLayout& current, const QByteArray& block,
                                              const QByteArray& oldFile, QString* why) {
    const auto plan = PlanConversion(current, block, why);
    if (!plan) return std::nullopt;
    QByteArray out;
    if (plan->dropRecords) return out;

    const LayoutId& l = plan->layout;
    Reader in(oldFile, plan->magicOk ? recordfile::HeaderSize : 0);
    // Some rules write just past the old record (a field the next layout
    // added, then moved down by a later rule): the work buffer has room.
    const size_t work = std::max<size_t>(plan->oldRecordSize, current.baseSize) + 64;
    const int16_t code = current.code;
    std::vector<std::pair<uint16_t, QString>> deniedClerkTypes;
    for (;;) {
        Bytes b(work, 0);
        if (!in.read(b.data(), plan->oldRecordSize)) break;
        bool complete = true;
        if (plan->convert) {
            platform::ByteView v(b.data(), b.size());
            switch (code) {
            case 2: mediaRules(l, v); break;
            case 3: areaRules(l, b); break;
            case 4: tillRules(l, b); break;
            case 5: complete = keypadRules(l, b, in); break;
            case 6: pluRules(l, b); break;
            case 7:
                if (l.before(101, 106)) v.setU16(40, 0);
                break;
            case 8:
                if (l.before(104, 20)) {
                    const int32_t points = v.i32(176);
                    const uint32_t other = v.u32(180);
                    v.setF64(288, double(points));
                    v.setF64(296, double(other));
                }
                break;
            case 11:
                if (l.before(103, 39)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 5);
                    Work::move(n, b, 5, 8, 28);
                    b = n;
                }
                break;
            case 12:
                if (l.before(101, 154)) {
                    v.setU32(44, 0);
                    v.setTextZ(48, 24, QString::number(v.u16(0)));
                }
                if (l.before(101, 200)) {
                    v.setU32(72, 60);
                    v.setU32(76, 0);
                }
                if (l.before(101, 264)) v.setU32(80, 0);
                break;
            case 17:
                if (l.before(101, 81)) v.fill(70, 2, 0xFF);
                break;
            case 35:
                if (clerkTypeRules(l, v) && v.u16(0) != 0) {
                    const ClerkTypeStruct type(v);
                    deniedClerkTypes.push_back({type.number(), type.name()});
                }
                break;
            case 36:
                if (l.before(101, 81)) v.setU16(40, 1);
                if (l.before(103, 40)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 4);
                    Work::moveText(n, b, 4, 4, 20);
                    Work::move(n, b, 25, 32, 10);
                    b = n;
                }
                break;
            case 37:
                if (l.before(103, 40)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 4);
                    Work::moveText(n, b, 4, 4, 31);
                    Work::move(n, b, 36, 36, 36);
                    b = n;
                }
                break;
            case 38:
                if (l.before(103, 39)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 4);
                    Work::moveText(n, b, 4, 4, 16);
                    Work::move(n, b, 21, 24, 15);
                    b = n;
                }
                break;
            case 40:
                if (l.before(103, 34)) v.setU8(14, 0);
                break;
            case 54:
                if (l.before(103, 39)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 5);
                    Work::move(n, b, 5, 8, 36);
                    b = n;
                }
                if (l.before(103, 31)) {
                    const platform::ByteView nv(b.data(), b.size());
                    const int32_t day = platform::toGridDay(today());
                    nv.setI32(33, day);
                    nv.setI32(37, day);
                }
                break;
            case 58:
                if (l.before(103, 40)) {
                    Bytes n = repacked(b, current.baseSize);
                    Work::move(n, b, 0, 0, 4);
                    Work::moveText(n, b, 4, 4, 31);
                    Work::move(n, b, 36, 36, 2);
                    Work::move(n, b, 38, 40, 4);
                    b = n;
                }
                break;
            case 59:
                if (l.before(104, 11)) {
                    v.setU8(52, 0);
                    v.setU32(308, 0);
                }
                if (l.before(104, 20)) {
                    v.setTextZ(312, 17, DefaultECMPassword());
                    setZero(v, 329, 4);
                }
                if (l.before(104, 47)) v.setU32(336, 0);
                break;
            default:
                // Loyalty conditions, data names, graphics and kinds without
                // rules keep their offsets: only the record size changes.
                break;
            }
        }
        QByteArray record(reinterpret_cast<const char*>(b.data()), qsizetype(current.baseSize));
        if (current.countOffset && current.countOffset + 2u <= current.baseSize) {
            const uint16_t count = platform::ByteView(b.data(), b.size()).u16(current.countOffset);
            if (count) {
                Bytes elements(size_t(count) * plan->oldElementSize, 0);
                if (!in.read(elements.data(), qint64(elements.size()))) break;  // no half record
                QByteArray var(qsizetype(count) * current.elementSize, '\0');
                const size_t keep = std::min<size_t>(plan->oldElementSize, current.elementSize);
                for (size_t i = 0; i < count; ++i)
                    std::memcpy(var.data() + i * current.elementSize, elements.data() + i * plan->oldElementSize, keep);
                record += var;
            }
        }
        out += record;
        if (!complete) break;
    }
    postDeniedRights(deniedClerkTypes);
    return out;
}

} // namespace tillstore
