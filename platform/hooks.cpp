/*
 * Keeps a process-wide list of live hook slots: constructing a slot enters it, destroying it takes
 * it out, both under one mutex. The name queries gather the slots by name and return sorted lists.
 */
#include "platform/hooks.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {
struct Registry {
    std::mutex mu;
    std::multiset<const HookSlot*> live;
};
Registry& registry() {
    static Registry r;
    return r;
}

template <class Pick>
std::vector<QString> namesWhere(Pick pick) {
    Registry& r = registry();
    std::map<QString, bool> byName;  // name -> some slot of it filled
    {
        std::lock_guard lk(r.mu);
        // A new name starts as false and one filled slot is enough: an empty and a filled slot of
        // the same name count as filled.
        for (const HookSlot* s : r.live) byName[QString::fromLatin1(s->name())] |= s->filled();
    }
    std::vector<QString> out;
    for (const auto& [name, filled] : byName)
        if (pick(filled)) out.push_back(name);
    return out;
}
} // namespace

HookSlot::HookSlot(const char* name) : name_(name) {
    Registry& r = registry();
    std::lock_guard lk(r.mu);
    r.live.insert(this);
}

// A copy enters itself under the same name, so one name can have several live slots.
HookSlot::HookSlot(const HookSlot& other) : HookSlot(other.name_) {}

HookSlot::~HookSlot() {
    Registry& r = registry();
    std::lock_guard lk(r.mu);
    r.live.erase(this);
}

std::vector<QString> HookNames() {
    return namesWhere([](bool) { return true; });
}

std::vector<QString> EmptyHooks() {
    return namesWhere([](bool filled) { return !filled; });
}

} // namespace platform
