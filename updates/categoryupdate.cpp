// The category update (kind 10): the PLUs of each category, the rule table
// and each category's rule slot, the category links and flag sets, the
// group names and the category-to-group map.
#include <algorithm>
#include <array>
#include <vector>

#include "services/kmbridge.h"
#include "updates/devicetypes.h"
#include "tillstore/prodrecords.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tenderrecords.h"
#include "updates/plusources.h"
#include "updates/processtillupdates.h"
#include "updates/senders.h"
#include "updates/settingreaders.h"
#include "updates/storewalk.h"

namespace updates {

using tillstore::CategoryStruct;
using tillstore::GroupStruct;
using tillstore::ProdStruct;
using tillstore::RuleStruct;

namespace {
constexpr uint8_t GroupNames = '{', CategoryPLUs = 'd', RuleTable = '8', CategoryRules = '7', CategorySetMsg = 'k',
                  CategoryLinks = 'u', CategoryGroups = '|';
// Tills below 581 get neither of the two rule messages. Tills below 500 also go without the link
// words and the two category sets sent along with them.
constexpr uint16_t RuleTableVersion = 581, LinkVersion = 500;
constexpr int RuleEntries = 20, RuleBodySize = 12, GroupNameWidth = 16, MaxGroupRecords = 15;
// Rule bytes stop at category 254, so category 255 can have PLUs, a link word and flags but no
// rule.
constexpr int CategoryCount = 256, RuleBytes = 255;
// In 252 bytes fit the type byte and one byte each for categories 0 to 250. Fourteen group records
// take 1 + 14 x 16 = 225 bytes.
constexpr int RfLineKind = 5, RfMessageLength = 252, RfGroupRecords = 14;
constexpr int32_t LinkedCategoryBase = 20000;
using devicetype::KitchenSystem;

bool rfLine(const SRMStruct* endpoint) { return SerialLineKind(endpoint) == RfLineKind; }

// Both limits are exclusive: types 4 and 6 get group names from version 518, other types from 530.
// The same answer decides on the category-to-group map.
bool groupNamesSent(int deviceType, uint16_t codeVersion) {
    return (deviceType == 4 || deviceType == 6) ? codeVersion > 517 : codeVersion > 529;
}

// The group numbers of the non-empty group records, in store order.
std::vector<uint16_t> storedGroups() {
    // A group's place in this list, counted from 1, is the number the category-to-group map sends
    // for it, so the order must be the one the names are sent in.
    std::vector<uint16_t> out;
    ForEachStored<GroupStruct>(tillstore::StoreKind::Group, [&](const GroupStruct& g) {
        if (g.number() != 0) out.push_back(g.number());
        return true;
    });
    return out;
}

// The rule table under construction: 21 entries (one spare behind the 20
// that can be filled), and each category's rule. A category's rule is kept
// as the full key of the entry it names, so a per-PLU entry (rule x 100 +
// place) is found again after the entries move.
class RuleTableBuilder {
public:
    // Only the body goes to the till. The key finds the entry again after moves, and the type
    // decides how its slot number is formed. A key of 0 marks a free entry.
    struct RuleMap {
        int32_t key = 0;
        int32_t type = 0;
        std::array<uint8_t, RuleBodySize> body{};
        platform::ByteView v() { return platform::ByteView(body.data(), body.size()); }
    };

    explicit RuleTableBuilder(const PriceLevelSet& levels) : levels_(levels) {}

    // Must run once, before the categories are walked: a type 1 rule claims categories here, and a
    // rule named by the category's own record then overwrites that claim.
    void Build(int32_t option192) {
        // Key 20 cannot clash with a stored rule, because numbers from 20 up are skipped below.
        // The null record is allowed since type 50 reads nothing from it.
        if (option192 != 0) {
            RuleMap& e = next();
            e.key = 20;
            fillBody(e, 50, nullptr);
        }
        // Per-PLU rules wait here until each stored rule has had its chance at an entry, so their
        // PLUs take just the places left over.
        std::vector<RuleStruct> perPLU;
        ForEachStored<RuleStruct>(tillstore::StoreKind::Rule, [&](const RuleStruct& r) {
            if (r.number() == 0 || r.number() >= 20 || r.ruleType() > 50) return true;
            if (filled_ < RuleEntries) {
                RuleMap& e = next();
                e.key = r.number();
                fillBody(e, r.ruleType(), &r);
            }
            // A type 2 or 3 rule with words 2 and 3 both zero names its PLUs in words 4 to 23. It
            // is noted even when the table is full; the loop below then adds nothing.
            if ((r.ruleType() == 2 || r.ruleType() == 3) && r.tableWord(2) == 0 && r.tableWord(3) == 0)
                perPLU.push_back(r);
            return true;
        });
        for (const RuleStruct& r : perPLU)
            for (int m = 0; m < 20 && filled_ < RuleEntries; ++m) {
                const uint16_t value = uint16_t(r.tableWord(4 + m));
                if (value == 0) continue;
                RuleMap& e = next();
                // The place counts empty words too: the PLU in word 7 of rule 5 has m = 3 and key
                // 503. With rules 1 to 19 and places 0 to 19 these keys run from 100 to 1919,
                // clear of the rules' own keys up to 20.
                e.key = r.number() * 100 + m;
                e.type = r.ruleType();
                // The PLU goes into word 2, at byte 4 of the body, which is where linked() reads
                // it back. Words 0, 1 and 3 are 0xFFFF and the last four bytes stay zero.
                for (int w = 0; w < 4; ++w) e.v().setU16(2 * size_t(w), w == 2 ? value : 0xFFFF);
            }
    }

    // The rule a category names in the store (its '7' byte before linking).
    void SetCategoryRule(int category, int32_t rule) {
        if (category >= 0 && category < RuleBytes) categoryRule_[size_t(category)] = rule;
    }

    // A per-PLU entry whose PLU belongs to a category with that entry's rule
    // is moved just before the rule's own entry and becomes the category's
    // rule.
    void LinkPerPLUEntries() {
        for (int c = 1; c < 255; ++c) {
            // r keeps the rule the category started with while categoryRule_ changes below, so
            // several PLUs of one category can be moved to the same rule entry. The category ends
            // up with the key of the one moved last.
            const int32_t r = categoryRule_[size_t(c)];
            if (r == 0) continue;
            int i = 0;
            // Each move places an entry before its rule's entry, where it is
            // no longer linked: the walk ends; the bound only guards it.
            for (int guard = 0; i < RuleEntries && guard < 64 * RuleEntries; ++guard) {
                if (!linked(i, c, r)) {
                    ++i;
                    continue;
                }
                int j = 0;
                while (j < RuleEntries && entries_[size_t(j)].key != r) ++j;
                // The category names a rule that got no entry, so there is nothing to move to. Its
                // number stays as it is.
                if (j == RuleEntries) {
                    ++i;
                    continue;
                }
                categoryRule_[size_t(c)] = entries_[size_t(i)].key;
                // The entry is copied first because the erase destroys it. With i and j both below
                // 20, the erase and insert leave the vector at 21 entries and the spare one at the
                // end.
                const RuleMap moved = entries_[size_t(i)];
                entries_.erase(entries_.begin() + i);
                entries_.insert(entries_.begin() + j, moved);
                // i equals j when the linked entry is itself the entry of rule r. It goes back to
                // the same place, so without this step it would be tested again until the guard
                // ran out.
                if (i == j) ++i;
            }
        }
    }

    UpdateMessage TableMessage() const {
        // Free entries go out as twelve 0xFF bytes. The message is always 1 + 20 x 12 = 241 bytes
        // long, and an entry's position in it is the slot that RulesMessage refers to.
        UpdateMessage m(RuleTable);
        m.v().fill(1, RuleEntries * RuleBodySize, 0xFF);
        for (int i = 0; i < RuleEntries; ++i)
            if ((entries_[size_t(i)].key & 0xFFFF) != 0)
                m.v().copyIn(1 + RuleBodySize * size_t(i), entries_[size_t(i)].body.data(), RuleBodySize);
        m.setLength(1 + RuleEntries * RuleBodySize);
        return m;
    }

    // Each category's rule as the slot of its entry: position + 1, or + 21
    // for a table rule; a rule with no entry is sent as it stands.
    UpdateMessage RulesMessage(bool rf) const {
        // Slots are positions, so this must come after LinkPerPLUEntries, with no move in between.
        // An entry at index 4 is sent as 5 when its type is 0 or 1, and as 25 when its type is 2
        // or 3. Without a match the low byte of the key goes out, and 0 stays 0.
        UpdateMessage m(CategoryRules);
        for (int c = 0; c < RuleBytes; ++c) {
            const int32_t key = categoryRule_[size_t(c)];
            uint8_t slot = uint8_t(key);
            for (int i = 0; key != 0 && i < RuleEntries; ++i) {
                const RuleMap& e = entries_[size_t(i)];
                if (e.key != 0 && e.key == key) {
                    slot = uint8_t(i + ((e.type == 2 || e.type == 3) ? 21 : 1));
                    break;
                }
            }
            m.v().setU8(1 + size_t(c), slot);
        }
        m.setLength(rf ? RfMessageLength : 1 + RuleBytes);
        return m;
    }

private:
    // There is no bounds test here: callers first check that fewer than 20 entries are filled. The
    // vector has its full size from the start, so the reference stays valid while the table is
    // built.
    RuleMap& next() { return entries_[size_t(filled_++)]; }

    void fillBody(RuleMap& e, int32_t type, const RuleStruct* r) {
        e.type = type;
        platform::ByteView b = e.v();
        switch (type) {
        case 1:
            // Four groups of three bytes: 0xFF, the first value and the second. When the first is
            // zero the other two bytes stay zero.
            for (int p = 0; p < 4; ++p) {
                const int32_t first = r->pairValue(p, 0), second = r->pairValue(p, 1);
                b.setU8(3 * size_t(p), 0xFF);
                if (first == 0) continue;
                // The first value is also a category number here. A category that has no rule yet
                // takes this one, so of two type 1 rules naming the same category the earlier in
                // the store wins.
                if (first <= 254 && categoryRule_[size_t(first)] == 0) categoryRule_[size_t(first)] = e.key;
                b.setU8(3 * size_t(p) + 1, uint8_t(first));
                b.setU8(3 * size_t(p) + 2, uint8_t(second));
            }
            break;
        case 0:
            for (int p = 0; p < 4; ++p) {
                const int32_t first = r->pairValue(p, 0);
                b.setU8(3 * size_t(p), MapPriceLevelToTill(r->pairValue(p, 1), levels_));
                // Each group is one byte for the mapped price level and a word for the first
                // value, with 65279 in place of a zero.
                b.setU16(3 * size_t(p) + 1, first == 0 ? 65279 : uint16_t(first));
            }
            break;
        case 2:
            for (int w = 0; w < 4; ++w) b.setU16(2 * size_t(w), uint16_t(r->tableWord(w)));
            break;
        case 50:
            // Stored as type 2 so that RulesMessage gives it a table slot: at index 0 it is sent
            // as 21. Word 2 of its body stays zero, which keeps linked() from treating it as a PLU
            // entry.
            e.type = 2;
            b.setU16(0, 0xFFFF);
            break;
        case 3:
            for (int w = 0; w < 3; ++w) b.setU16(2 * size_t(w), uint16_t(r->tableWord(w)));
            break;
        // Other types keep a body of zeros, but the entry has its key, so it is still sent and
        // categories can still refer to its slot.
        default: break;
        }
    }

    // Entry i is a per-PLU entry of a PLU of category c, not yet placed
    // before the entry of rule r.
    bool linked(int i, int c, int32_t r) const {
        const RuleMap& e = entries_[size_t(i)];
        // For i = 19 the neighbour is the spare entry, whose key is 0. An entry already right
        // before rule r fails here, which keeps it from being moved again.
        if (e.key == 0 || (e.type != 2 && e.type != 3) || entries_[size_t(i) + 1].key == r) return false;
        const uint16_t plu = platform::ByteView(const_cast<uint8_t*>(e.body.data()), RuleBodySize).u16(4);
        if (plu == 0) return false;
        const std::optional<ProdStruct> p = Stored<ProdStruct>(tillstore::StoreKind::PLU, plu);
        return p && p->CategoryID() == c;
    }

    // Held by reference, so the price levels must outlive the builder.
    const PriceLevelSet& levels_;
    std::vector<RuleMap> entries_ = std::vector<RuleMap>(RuleEntries + 1);
    std::array<int32_t, RuleBytes> categoryRule_{};
    int filled_ = 0;
};

// The 256 'd' buffers of one run.
class CategoryPLUBuffers {
public:
    // The two sizes match the layout: a two-byte header with type and category, then two bytes for
    // each PLU.
    explicit CategoryPLUBuffers(const SRMStruct* endpoint) : limit_(std::max<int>(1, MaxRecordsPerMessage(2, 2, endpoint))) {
        for (int c = 0; c < CategoryCount; ++c) messages_.emplace_back(CategoryPLUs, uint8_t(c));
        counts_.fill(0);
    }
    // Appends; a full buffer is sent and emptied.
    bool Add(UpdateSeries& s, int category, uint16_t plu) {
        // The category must be below 256; callers check that. A buffer goes out as soon as it
        // reaches the limit, so what waits here is always below it.
        UpdateMessage& m = messages_[size_t(category)];
        m.v().setU16(2 + 2 * size_t(counts_[size_t(category)]), plu);
        return ++counts_[size_t(category)] < limit_ || Send(s, category);
    }
    bool Send(UpdateSeries& s, int category) {
        UpdateMessage& m = messages_[size_t(category)];
        // An empty buffer is sent as its two header bytes, so the category still gets a message.
        // The buffer is reset even when the send fails.
        m.setLength(2 + 2 * counts_[size_t(category)]);
        const bool ok = s.Send(m);
        m = UpdateMessage(CategoryPLUs, uint8_t(category));
        counts_[size_t(category)] = 0;
        return ok;
    }
    int count(int category) const { return counts_[size_t(category)]; }

private:
    int limit_;
    std::vector<UpdateMessage> messages_;
    std::array<int, CategoryCount> counts_;
};

// Sends just the buffers that fill up on the way. The rest stays behind for SendCategoryUpdate,
// which sends category 0 and then each category it walks.
bool sendCategoryPLULists(UpdateSeries& s, CategoryPLUBuffers& buffers, const AreaStruct& area) {
    bool allList = false;
    // Copied under PLUListLock and walked after it is released.
    const PLUSourceList list = SnapshotPLUSourceList(area.familyNumber(), allList);
    tillstore::Record<ProdStruct> image;
    for (const TSendPLUData& entry : list) {
        // The record is reused for each entry and cleared first, so nothing of the previous PLU
        // can remain in it.
        image.bytes().fill(0, ProdStruct::Size, 0);
        if (!entry.GetRecord(image) || image.number() == 0) continue;
        const uint16_t c = image.CategoryID();
        if (c >= CategoryCount) continue;
        // The area's category set is applied here just when the snapshot reports the list of all
        // PLUs.
        if (allList && !area.inSet(AreaStruct::CategorySet, c)) continue;
        if (!buffers.Add(s, c, image.number())) return false;
    }
    return true;
}

UpdateMessage categorySet(const std::array<uint8_t, 32>& bits, int selector) {
    UpdateMessage m(CategorySetMsg);
    m.v().copyIn(1, bits.data(), bits.size());
    // A negative selector leaves the last byte out, giving 33 bytes instead of 34.
    if (selector < 0) {
        m.setLength(33);
    } else {
        m.v().setU8(33, uint8_t(selector));
        m.setLength(34);
    }
    return m;
}

void setBit(std::array<uint8_t, 32>& bits, unsigned n) {
    platform::ByteView(bits.data(), bits.size()).setSetBit(0, n, true);
}
} // namespace

bool SendCategorySet(UpdateThread* thread, int tag2, int* counter, uint16_t tillId, int deviceType,
                     const SRMStruct* endpoint, const int32_t* values, int count) {
    std::array<uint8_t, 32> bits{};
    // Values are cut to a byte, so 257 sets bit 1. Null values give an empty set, which is still
    // sent.
    for (int i = 0; values && i < count; ++i) setBit(bits, uint8_t(values[i]));
    UpdateSeries s(thread, tillstore::ukKeypad, tag2, tillId, endpoint, deviceType);
    // The counter is taken over and handed back, also after a failed send, so this message can
    // continue the caller's numbering. The series is not closed here.
    if (counter) s.setCounter(*counter);
    const bool ok = s.Send(categorySet(bits, 3));
    if (counter) *counter = s.counter();
    return ok;
}

bool SendCategoryUpdate(UpdateThread* thread, int tag2, uint16_t tillId, int deviceType, uint16_t codeVersion,
                        const AreaStruct& area, const SRMStruct* endpoint, const PriceLevelSet& levels) {
    UpdateSeries s(thread, tillstore::ukCategories, tag2, tillId, endpoint, deviceType);
    const bool rf = rfLine(endpoint);
    const bool ruleTable = codeVersion >= RuleTableVersion;
    RuleTableBuilder rules(levels);
    if (ruleTable) rules.Build(GetSystemOption192(thread));

    // Read once for both uses, so the names and the map agree on the positions.
    const std::vector<uint16_t> groups = storedGroups();
    const bool sendGroups = groupNamesSent(deviceType, codeVersion);
    if (sendGroups) {
        UpdateMessage m(GroupNames);
        const int most = rf ? RfGroupRecords : MaxGroupRecords;
        int records = 0;
        for (uint16_t g : groups) {
            if (records == MaxGroupRecords) break;
            const auto group = Stored<GroupStruct>(tillstore::StoreKind::Group, g);
            const QByteArray name = group->bytes().rawText(3, 17).left(GroupNameWidth);
            m.v().setRawText(1 + GroupNameWidth * size_t(records++), GroupNameWidth,
                             name.leftJustified(GroupNameWidth, ' '));
        }
        // With room left, one record of 0xFF follows the names: three groups make four records and
        // 65 bytes. Fifteen groups have no such record, and on an RF line the length is cut to 14
        // records.
        if (records < MaxGroupRecords) m.v().fill(1 + GroupNameWidth * size_t(records++), GroupNameWidth, 0xFF);
        m.setLength(1 + GroupNameWidth * std::min(records, most));
        if (!s.Send(m)) return false;
    }

    CategoryPLUBuffers buffers(endpoint);
    UpdateMessage groupMap(CategoryGroups);
    std::array<uint16_t, CategoryCount> linkWords{};
    std::array<uint8_t, 32> flagSet0{}, linkedSet{}, flagSet2{};

    // Category 0 is skipped by the walk below, so what is left of its PLUs must be sent here.
    if (!sendCategoryPLULists(s, buffers, area) || !buffers.Send(s, 0)) return false;

    bool ok = true;
    ForEachStored<CategoryStruct>(tillstore::StoreKind::Category, [&](const CategoryStruct& cat) {
        const uint16_t c = cat.number();
        if (c == 0 || c >= CategoryCount) return true;
        // For family 0 the area's category set decides. Other families take in each stored
        // category from 1 to 255.
        if (area.familyNumber() == 0 && !area.inSet(AreaStruct::CategorySet, c)) return true;
        if (cat.ruleNumber() != 0) rules.SetCategoryRule(c, uint8_t(cat.ruleNumber()));
        const int32_t link1 = cat.firstLink();
        if (link1 != 0) {
            if (link1 < LinkedCategoryBase) {
                linkWords[c] = uint16_t(link1);
            } else {
                // From 20000 up, the low bytes of both links share the word: 20005 and 20007 give
                // 5 + 7 x 256 = 1797. The bit in linkedSet marks such a word as a pair.
                linkWords[c] = uint16_t((link1 % LinkedCategoryBase) & 0xFF) |
                               uint16_t(((cat.secondLink() % LinkedCategoryBase) & 0xFF) << 8);
                setBit(linkedSet, c);
            }
        }
        if (cat.fractional()) setBit(flagSet0, c);
        if (cat.autoAdd()) setBit(flagSet2, c);
        if (cat.groupNumber() != 0) {
            const auto at = std::find(groups.begin(), groups.end(), cat.groupNumber());
            if (c < 255) groupMap.v().setU8(1 + size_t(c), at == groups.end() ? 0 : uint8_t(at - groups.begin() + 1));
        }
        // Sent even when empty. The result is kept outside the walk, because returning false just
        // stops it and does not tell the caller that a send failed.
        ok = buffers.Send(s, c);
        return ok;
    });
    if (!ok) return false;

    if (ruleTable) {
        // Needs the rules the walk has set, and must come before both messages because it changes
        // the positions and the categories' keys.
        rules.LinkPerPLUEntries();
        if (!s.Send(rules.TableMessage()) || !s.Send(rules.RulesMessage(rf))) return false;
    }
    if (!s.Send(categorySet(flagSet0, -1))) return false;
    if (codeVersion >= LinkVersion) {
        // Each message ends one byte before the end of its last word.
        struct Range { uint8_t first; int last; int length; };
        for (const Range r : {Range{1, 125, 251}, Range{126, 250, 251}, Range{251, 255, 11}}) {
            UpdateMessage m(CategoryLinks, r.first);
            for (int c = r.first; c <= r.last; ++c)
                if (2 * size_t(c - r.first + 1) + 1 < size_t(MessageCapacity))
                    m.v().setU16(2 * size_t(c - r.first + 1), linkWords[size_t(c)]);
            m.setLength(r.length);
            if (!s.Send(m)) return false;
        }
        if (!s.Send(categorySet(linkedSet, 1)) || !s.Send(categorySet(flagSet2, 2))) return false;
    }
    // The map's numbers refer to the names sent above, so it goes just to tills that got them.
    if (sendGroups) {
        groupMap.setLength(rf ? RfMessageLength : 255);
        if (!s.Send(groupMap)) return false;
    }
    return s.Close();
}

bool HandleCategoryUpdate(const TillStruct& till, const AreaStruct& area, const SRMStruct* endpoint,
                          const PriceLevelSet& levels, bool& sent) {
    // A kitchen system gets no messages from here. KMSendGroups is called instead, the activity
    // line depends on its answer, and the update is cleared either way.
    if (till.deviceType() == KitchenSystem) {
        if (services::KMSendGroups())
            tillstore::PostActivityLine(
                QStringLiteral("%1 %2").arg(QStringLiteral("Category update to"), FormatTillName(till)),
                platform::MainListed);
        sent = true;
        till.setUpdate(tillstore::ukCategories, 0);
        return true;
    }
    // On failure neither sent nor the till's update value is touched. The value goes up by one
    // just after the whole series was sent and closed.
    if (!SendCategoryUpdate(nullptr, 0, till.tillId(), till.deviceType(), till.codeVersion(), area, endpoint, levels))
        return false;
    sent = true;
    till.setUpdate(tillstore::ukCategories, till.update(tillstore::ukCategories) + 1);
    return true;
}

} // namespace updates
