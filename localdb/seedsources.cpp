/*
 * Hands the start-up of the local tables its source records and settings, reading from the till's
 * stores without changing them. Record access goes through storeOf, which takes a list set for
 * that source first, then the record stores it was given, then the process-wide ones. A source
 * found in none of them reads as empty instead of failing. The settings block works alike: a block
 * that was set comes before the global one.
 */
#include "localdb/seedsources.h"

#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace localdb {

namespace {
tillstore::StoreKind kindOf(SourceStore s) {
    using K = tillstore::StoreKind;
    switch (s) {
    case SourceStore::Customer: return K::Customer;
    case SourceStore::MemberType: return K::MemberType;
    case SourceStore::PLU: return K::PLU;
    case SourceStore::Till: return K::Till;
    case SourceStore::Group: return K::Group;
    case SourceStore::Area: return K::Area;
    case SourceStore::Media: return K::Media;
    case SourceStore::Category: return K::Category;
    case SourceStore::Tax: return K::Tax;
    case SourceStore::DiscountType: return K::DiscountType;
    }
    return K::Till;
}
constexpr SourceStore AllSources[] = {SourceStore::Customer, SourceStore::MemberType, SourceStore::PLU,
                                      SourceStore::Till,     SourceStore::Group,      SourceStore::Area,
                                      SourceStore::Media,    SourceStore::Category,   SourceStore::Tax,
                                      SourceStore::DiscountType};
} // namespace

const tillstore::ListStruct* StoreSources::storeOf(SourceStore store) const {
    // An entry set to null still counts as set: it hides the record stores behind it, and the
    // source then reads as empty.
    auto it = stores_.find(store);
    if (it != stores_.end()) return it->second;
    if (recordStores_) return &recordStores_->store(kindOf(store));
    if (tillstore::RecordStores* all = tillstore::RecordStores::instance()) return &all->store(kindOf(store));
    return nullptr;
}

void StoreSources::ForEachRecord(SourceStore store, const std::function<void(platform::ByteView)>& visit) {
    const tillstore::ListStruct* found = storeOf(store);
    if (!found) return;
    const tillstore::ListStruct& list = *found;
    int32_t cursor = 0;
    list.First(cursor);
    while (uint8_t* rec = list.Next(cursor)) visit(platform::ByteView(rec, list.BaseSize()));
}

QByteArray StoreSources::FindRecord(SourceStore store, uint32_t key) {
    const tillstore::ListStruct* list = storeOf(store);
    if (!list) return {};
    const uint8_t* rec = list->FindRecord(key);
    if (!rec) return {};
    // Copies the record's bytes, so the result outlives later changes to the store, unlike the
    // views handed to visit.
    return QByteArray(reinterpret_cast<const char*>(rec), list->BaseSize());
}

platform::ByteView StoreSources::SettingsBlock() {
    if (settings_.data()) return settings_;
    return tillstore::SystemSettings().view();
}

} // namespace localdb
