#include "bench/dialogsite.h"

#include <QString>

#include "bench/fixtures.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace bench {

using tillstore::StoreKind;

DialogSite::DialogSite() {
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.SetDefaults();
    tillstore::SaveSystemSettings(s);
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::RecordStores& st = *tillstore::RecordStores::instance();
    FillPlus(st.store(StoreKind::PLU), PluCount);
    for (uint16_t n = 1; n <= DialogCategories; ++n) {
        tillstore::Record<tillstore::CategoryStruct> c;
        c.Construct();
        c.InitNew(st.store(StoreKind::Category));
        c.setChanged(0);
        st.store(StoreKind::Category).PutRecord(n, c.data(), 0, tillstore::CategoryStruct::Size);
    }
    for (uint16_t n = 1; n <= DialogLocations; ++n) {
        tillstore::Record<tillstore::AreaStruct> a;
        a.setNumber(n);
        st.store(StoreKind::Area).PutRecord(n, a.data(), 0, tillstore::AreaStruct::Size);
    }
    for (uint16_t id = 1; id <= DialogTills; ++id) {
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(id);
        t.SetDefaults();
        t.setName(QStringLiteral("Till %1").arg(id));
        t.setDeviceTypeByte(1);
        t.setAreaNumber(1 + id % DialogLocations);
        st.tills().AddRecord(t.data(), t.data(), false);
    }
    for (uint16_t n = 1; n <= DialogMembers; ++n) {
        tillstore::Record<tillstore::CustomerStruct> c;
        c.setNumber(n);
        c.setMemberID(DialogMemberNumber(n));
        c.setLoyaltyMember(1);
        c.setName(QStringLiteral("Member %1").arg(n));
        st.customers().PutRecord(n, c.data(), 0, tillstore::CustomerStruct::Size);
    }
    for (StoreKind k : {StoreKind::PLU, StoreKind::Category, StoreKind::Area, StoreKind::Till, StoreKind::Customer})
        st.store(k).SaveFile();
    data = std::make_unique<localdb::LocalData>(localdb::AliasFolder(false));
    data->Connect();
    localdb::StoreSources sources;
    sources.SetEditionLevel(3);
    sources.UseRecordStores(st);
    sources.SetSettingsBlock(s.view());
    localdb::UpgradeLocalTables(*data, sources);
    platform::takeUnsunkActivity();
}

EmptiedStores::EmptiedStores(const std::vector<StoreKind>& kinds) : kinds_(kinds) {
    tillstore::RecordStores& stores = *tillstore::RecordStores::instance();
    for (StoreKind k : kinds_) {
        auto empty = std::make_unique<tillstore::ListStruct>(stores.store(k));
        empty->FreeRecords();
        std::swap(stores.slot(k), empty);
        aside_.push_back(std::move(empty));
    }
}

EmptiedStores::~EmptiedStores() {
    tillstore::RecordStores& stores = *tillstore::RecordStores::instance();
    for (size_t i = 0; i < kinds_.size(); ++i) std::swap(stores.slot(kinds_[i]), aside_[i]);
}

} // namespace bench
