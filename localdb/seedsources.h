#pragma once
// What the start-up of the local tables reads from the rest of the program:
// the edition level, the record stores a newly created mirror table is filled
// from, the global settings block (price level names) and the tool bar's
// default buttons. StoreSources is the program's own: it reads the record
// stores it is given; tests give it stores of their own.

#include <cstdint>
#include <functional>
#include <map>
#include <QByteArray>
#include "platform/bytes.h"
#include "platform/localtables.h"

namespace tillstore { class ListStruct; class RecordStores; }

namespace localdb {

enum class SourceStore { Customer, MemberType, PLU, Till, Group, Area, Media, Category, Tax, DiscountType };

class LocalTableSources {
public:
    virtual ~LocalTableSources() = default;
    virtual int EditionLevel() const = 0;
    // Every record of the store in store order (First, then Next); views
    // stay valid until the store changes (the table set-up changes none).
    virtual void ForEachRecord(SourceStore store, const std::function<void(platform::ByteView)>& visit) = 0;
    // The record with that key, empty when there is none.
    virtual QByteArray FindRecord(SourceStore store, uint32_t key) = 0;
    // The global settings block (read only).
    virtual platform::ByteView SettingsBlock() = 0;
    // Whether the kitchen-monitor module answered its initialisation.
    virtual bool KitchenMonitorAvailable() = 0;
    // Writes the default tool buttons into a new tblToolButtons.
    virtual void AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitor) = 0;
};

class StoreSources : public LocalTableSources {
public:
    using ToolButtonSeeder = std::function<void(platform::LocalQuery&, bool kitchenMonitor)>;

    void SetEditionLevel(int level) { edition_ = level; }
    void SetStore(SourceStore store, const tillstore::ListStruct* list) { stores_[store] = list; }
    // Every source store from the program's record stores, looked up at each
    // use: a committed dialog copy replaces a store's list, so a list pointer
    // kept from start-up would name freed memory. A store neither set nor
    // given this way is taken from the process-wide record stores.
    void UseRecordStores(const tillstore::RecordStores& stores) { recordStores_ = &stores; }
    void SetSettingsBlock(platform::ByteView block) { settings_ = block; }
    void SetKitchenMonitor(std::function<bool()> init) { kmInit_ = std::move(init); }
    void SetToolButtonSeeder(ToolButtonSeeder seeder) { seeder_ = std::move(seeder); }

    int EditionLevel() const override { return edition_; }
    void ForEachRecord(SourceStore store, const std::function<void(platform::ByteView)>& visit) override;
    QByteArray FindRecord(SourceStore store, uint32_t key) override;
    platform::ByteView SettingsBlock() override;
    bool KitchenMonitorAvailable() override { return kmInit_ ? kmInit_() : false; }
    void AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitor) override {
        if (seeder_) seeder_(q, kitchenMonitor);
    }

private:
    const tillstore::ListStruct* storeOf(SourceStore store) const;
    int edition_ = 0;
    std::map<SourceStore, const tillstore::ListStruct*> stores_;
    const tillstore::RecordStores* recordStores_ = nullptr;
    platform::ByteView settings_;
    std::function<bool()> kmInit_;
    ToolButtonSeeder seeder_;
};

} // namespace localdb
