/*
 * Matches objects in memory against filter criteria and keeps one registry of named managers per
 * director name. The match functions hold no state and let everything pass when their criterion is
 * unset. A registry's methods take that registry's own lock, while References locks only the map
 * that finds the registries.
 */
#include "framework/bo/filters.h"

#include <map>

#include "framework/bo/bmanager.h"

namespace framework::bo {

bool TObjectFilter::MatchBASE(const TBASEObject* filterObject, const TBASEObject* object) {
    // A null filter object, or one with ID 0, sets no criterion, so even a null object passes;
    // with filter ID 7 a null object fails.
    if (!filterObject || filterObject->ID == 0)
        return true;
    return object && object->ID == filterObject->ID;
}

bool TObjectFilter::MatchString(const QString& filterText, const QString& text) {
    return filterText.isEmpty() || filterText.toLower() == text.toLower();
}

bool TObjectFilter::MatchSubstring(const QString& filterText, const QString& text) {
    return filterText.isEmpty() || text.toLower().contains(filterText.toLower());
}

bool TObjectFilter::MatchBoolean(TBooleanFilter filter, bool flag) {
    return filter == bfUnfiltered || (filter == bfFilterYes && flag) || (filter == bfFilterNo && !flag);
}

// Dates compare as exact doubles: a filter of 45000.0 does not match 45000.5.
bool TObjectFilter::MatchDate(double filterDate, double date) { return filterDate < 1.0 || filterDate == date; }
bool TObjectFilter::MatchDateAfter(double filterDate, double date) { return filterDate < 1.0 || date >= filterDate; }
// This bound is exclusive and MatchDateAfter's is inclusive, so 45000 and 45001 together accept
// 45000.0 up to, but not including, 45001.0.
bool TObjectFilter::MatchDateBefore(double filterDate, double date) { return filterDate < 1.0 || date < filterDate; }

int TmgrReference::Count() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return int(items_.size());
}

TReference* TmgrReference::GetItem(int i) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return i >= 0 && size_t(i) < items_.size() ? items_[size_t(i)].get() : nullptr;
}

void TmgrReference::SetItem(int i, const TReference& reference) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (i >= 0 && size_t(i) < items_.size())
        *items_[size_t(i)] = reference;
}

TReference* TmgrReference::AddReference(TBASEObjectManager* manager) {
    if (!manager)
        return nullptr;
    manager->SetAsReference();
    auto r = std::make_unique<TReference>();
    r->Name = manager->ReferenceName;
    r->Manager = manager;
    std::lock_guard<std::recursive_mutex> g(lock_);
    items_.push_back(std::move(r));
    // The entry lives on the heap, so this pointer survives growth of the vector; ClearList ends
    // it.
    return items_.back().get();
}

bool TmgrReference::DeleteObject(TReference* reference) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() == reference) {
            it->release();
            items_.erase(it);
            return true;
        }
    }
    return true;
}

void TmgrReference::ClearList() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    items_.clear();
}

// Entries are searched in the order added, so the first wins when two share name and type.
TBASEObjectManager* TmgrReference::Reference(const QString& name, TReferenceType type) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (const auto& r : items_)
        if (r->Name == name && r->ReferenceType == type)
            return r->Manager;
    return nullptr;
}

TmgrReference& References(const QString& directorName) {
    static std::mutex mu;
    static std::map<QString, std::unique_ptr<TmgrReference>> registries;
    std::lock_guard<std::mutex> g(mu);
    // The map holds pointers and drops none, so a returned registry keeps its address while other
    // names are added.
    auto& r = registries[directorName];
    if (!r)
        r = std::make_unique<TmgrReference>();
    return *r;
}

} // namespace framework::bo
