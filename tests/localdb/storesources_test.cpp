/*
 * Puts one or two records into in-memory PLU, till and tax stores, hands them to StoreSources,
 * runs UpgradeLocalTables once on an empty database and reads the mirror tables back.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "tests/localdb/fixture.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

using namespace localdb;
using namespace localdbtest;

TEST(StoreSources, NewMirrorTablesAreFilledFromTheRecordStores) {
    Db db;
    auto plus = memoryStore(tillstore::StoreKind::PLU);
    auto tills = memoryStore(tillstore::StoreKind::Till);
    auto taxes = memoryStore(tillstore::StoreKind::Tax);
    for (uint16_t n : {5, 9}) {
        QByteArray r = record(572, n);
        platform::ByteView(r).setTextZ(6, 20, QString("PLU %1").arg(n));
        ASSERT_TRUE(plus->PutRecord(n, r.constData()));
    }
    QByteArray till = record(5726, 3);
    platform::ByteView(till).setTextZ(2, 17, "Bar till");
    // The till sits at index 0 but carries number 3. The expected row 3:Bar till shows that the ID
    // comes from the record and not from its place in the store.
    ASSERT_TRUE(tills->PutRecord(0, till.constData()));
    QByteArray tax = record(76, 1);
    platform::ByteView(tax).setTextZ(16, 17, "GST");
    ASSERT_TRUE(taxes->PutRecord(1, tax.constData()));

    StoreSources src;
    src.SetEditionLevel(3);
    src.SetStore(SourceStore::PLU, plus.get());
    src.SetStore(SourceStore::Till, tills.get());
    src.SetStore(SourceStore::Tax, taxes.get());
    // Sources without a store are set to null, and the upgrade must still succeed.
    for (SourceStore s : {SourceStore::Customer, SourceStore::MemberType, SourceStore::Group, SourceStore::Area,
                          SourceStore::Media, SourceStore::Category, SourceStore::DiscountType})
        src.SetStore(s, nullptr);
    QByteArray settings(4152, '\0');
    platform::ByteView(settings).setTextZ(102, 21, "Normal");
    src.SetSettingsBlock(platform::ByteView(settings));
    // Starts false and takes the monitor's answer, so true at the end proves both that the seeder
    // ran and that the answer reached it.
    bool seeded = false;
    src.SetKitchenMonitor([] { return true; });
    src.SetToolButtonSeeder([&](platform::LocalQuery&, bool km) { seeded = km; });

    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblPLU order by ID"), (QStringList{"5:PLU 5", "9:PLU 9"}));
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblTill"), QStringList{"3:Bar till"});
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblMedia"), QStringList{"65488:GST"});
    EXPECT_EQ(db.texts("select Description from tblPLV where ID = 1"), QStringList{"Normal"});
    EXPECT_TRUE(seeded);
}
