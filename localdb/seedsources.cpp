#include "localdb/seedsources.h"

#include "tillstore/liststruct.h"
#include "tillstore/systemsettings.h"

namespace localdb {

void StoreSources::ForEachRecord(SourceStore store, const std::function<void(platform::ByteView)>& visit) {
    auto it = stores_.find(store);
    if (it == stores_.end() || !it->second) return;
    const tillstore::ListStruct& list = *it->second;
    int32_t cursor = 0;
    list.First(cursor);
    while (uint8_t* rec = list.Next(cursor)) visit(platform::ByteView(rec, list.BaseSize()));
}

QByteArray StoreSources::FindRecord(SourceStore store, uint32_t key) {
    auto it = stores_.find(store);
    if (it == stores_.end() || !it->second) return {};
    const uint8_t* rec = it->second->FindRecord(key);
    if (!rec) return {};
    return QByteArray(reinterpret_cast<const char*>(rec), it->second->BaseSize());
}

platform::ByteView StoreSources::SettingsBlock() {
    if (settings_.data()) return settings_;
    return tillstore::SystemSettings().view();
}

} // namespace localdb
