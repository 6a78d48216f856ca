/*
 * Sets up, for each test that constructs the site, a temporary folder of real record files with a
 * connected local database, and gives tests the means to read both back. The constructor's order
 * matters: settings are reset and saved first, then the record stores are installed process-wide,
 * filled and saved, and last the local tables are built from those stores. Record views and list
 * accessors reach into the live stores, so a write through them is seen by the code under test at
 * once. The free grid helpers work with 1-based table rows and go through the grid's model, as an
 * edit by a user would.
 */
#pragma once
// A program folder with the record stores, the settings block and the local
// tables a product dialog works on: PLUs 5, 7, 10 and 12, categories 1 to 3,
// groups 1 and 2, areas 1 (family 3) and 2 (family 4), and three tills:
// till 1 (kind 1) and till 2 (kind 9) in area 1, till 3 (kind 15) in area 2.
// Every till starts with nothing pending.

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "setup/tills/fPLU.h"
#include "tests/support/productform.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace tillstest {

using tillstore::ListStruct;

// The result is a view and no copy: a setter called on it writes into the bytes at p, which must
// be a whole record and stay alive as long as the view is used.
inline tillstore::TillStruct tillView(uint8_t* p) {
    return tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size));
}
inline tillstore::ProdStruct prodView(uint8_t* p) {
    return tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size));
}

struct ProductSite {
    // Being a member, it exists before the constructor body runs and goes only after the
    // destructor body has dropped the database and the stores.
    testsupport::TempProgramFolder folder;
    std::unique_ptr<localdb::LocalData> data;

    explicit ProductSite(std::vector<uint16_t> plus = {5, 7, 10, 12}) {
        platform::SettingsStore::reset();
        // The result is thrown away here and again at the end of the set-up, so that a test
        // reading the activity later finds what its own steps left.
        platform::takeUnsunkActivity();
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        EXPECT_TRUE(tillstore::SaveSystemSettings(s));
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::RecordStores& st = stores();
        for (uint16_t n : plus) {
            tillstore::Record<tillstore::ProdStruct> r;
            r.Construct();
            r.Clear();
            r.setNumber(n);
            // Starts at 0 so that a later 1 proves that an edit marked the record.
            r.setChanged(0);
            r.setDescription(QStringLiteral("PLU %1").arg(n));
            // PLU 10 alone is in category 2; 5, 7 and 12 are in category 1, and category 3 holds
            // none.
            r.setCategoryID(n == 10 ? 2 : 1);
            r.setPLV(1, 100 * n);
            if (n == 5) r.setBarcode(QStringLiteral("A;B"));
            st.store(tillstore::StoreKind::PLU).PutRecord(n, r.data(), 0, tillstore::ProdStruct::Size);
        }
        for (uint16_t n : {1, 2, 3}) {
            tillstore::Record<tillstore::CategoryStruct> c;
            c.Construct();
            c.InitNew(st.store(tillstore::StoreKind::Category));
            c.setChanged(0);
            st.store(tillstore::StoreKind::Category).PutRecord(n, c.data(), 0, tillstore::CategoryStruct::Size);
        }
        for (uint16_t n : {1, 2}) {
            tillstore::Record<tillstore::GroupStruct> g;
            g.setNumber(n);
            g.setName(QStringLiteral("Group %1").arg(n));
            st.store(tillstore::StoreKind::Group).AddRecord(g.data(), g.data(), false);
        }
        for (auto [n, family] : {std::pair<uint16_t, uint16_t>{1, 3}, {2, 4}}) {
            tillstore::Record<tillstore::AreaStruct> a;
            a.setNumber(n);
            a.setFamilyNumber(family);
            st.store(tillstore::StoreKind::Area).PutRecord(n, a.data(), 0, tillstore::AreaStruct::Size);
        }
        struct T { uint16_t id; uint8_t kind; int32_t area; };
        // The kinds matter to the tests: a plain PLU edit, for example, must flag the keypad on
        // kinds 9 and 15 but not on kind 1.
        for (T t : {T{1, 1, 1}, T{2, 9, 1}, T{3, 15, 2}}) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(t.id);
            r.setName(QStringLiteral("Till %1").arg(t.id));
            r.setDeviceTypeByte(t.kind);
            r.setAreaNumber(t.area);
            st.tills().AddRecord(r.data(), r.data(), false);
        }
        // pluFileKeys() and files() read the disk and not the lists in memory, so the starting
        // state has to be on file before a test begins.
        for (auto k : {tillstore::StoreKind::PLU, tillstore::StoreKind::Category, tillstore::StoreKind::Group,
                       tillstore::StoreKind::Area, tillstore::StoreKind::Till})
            EXPECT_TRUE(st.store(k).SaveFile());

        data = std::make_unique<localdb::LocalData>(localdb::AliasFolder(false));
        data->Connect();
        localdb::StoreSources sources;
        sources.SetEditionLevel(3);
        sources.UseRecordStores(st);
        sources.SetSettingsBlock(s.view());
        // Has to come before the inserts below, which need their tables. The stores are already
        // filled at this point, so the tables can be built from them.
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, sources));
        // 3 and 4 are the family numbers that areas 1 and 2 were given above.
        exec("insert into tblStockFamily (ID, Name) values (3, 'Beers')");
        exec("insert into tblStockFamily (ID, Name) values (4, 'Wines')");
        exec("insert into tblIngredients (ID, Name, UnitLabel, Cost, TransferLabel, TransferUnits) "
             "values (1, 'A', 'each', 1.25, 'box', 1)");
        exec("insert into tblIngredients (ID, Name, UnitLabel, Cost, TransferLabel, TransferUnits) "
             "values (2, 'B', 'each', 3.0, 'box', 1)");
        platform::takeUnsunkActivity();
    }
    ~ProductSite() {
        // The database goes while the stores are still installed. After the next line stores()
        // must not be called, since it dereferences the installed instance.
        data.reset();
        tillstore::RecordStores::install(nullptr);
    }

    // Looked up at each call, so the instance now installed is the one used.
    tillstore::RecordStores& stores() const { return *tillstore::RecordStores::instance(); }
    ListStruct& tills() const { return stores().tills(); }
    ListStruct& plus() const { return stores().store(tillstore::StoreKind::PLU); }

    void exec(const QString& sql) {
        platform::LocalQuery q(data->Database1);
        q.add(sql);
        q.ExecSQL();
        q.Close();
    }
    // Every row of a select, its columns joined by "|".
    QStringList rows(const QString& sql, int columns = 1) {
        platform::LocalQuery q(data->Database1);
        q.add(sql);
        q.Open();
        QStringList out;
        for (; !q.eof(); q.Next()) {
            QStringList cols;
            // Columns past the requested count are dropped: a "select *" with columns = 3 compares
            // only the first three.
            for (int i = 0; i < columns; ++i) cols << q.field(i).toString();
            out << cols.join('|');
        }
        q.Close();
        return out;
    }
    // Every file of the program folder, by name (the local database aside).
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> out;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) out[name] = folder.read(name);
        return out;
    }
    std::vector<tillstore::TillStruct> tillRecords() const {
        // Holds views into the live list, so they are no snapshot and must not outlive it. Records
        // with till ID 0 are left out.
        std::vector<tillstore::TillStruct> out;
        int32_t cursor;
        tills().First(cursor);
        while (uint8_t* p = tills().Next(cursor))
            if (tillView(p).tillId() != 0) out.push_back(tillView(p));
        return out;
    }
    // The PLU record file as a fresh load reads it.
    std::vector<uint16_t> pluFileKeys() const {
        const tillstore::StoreSpec& s = tillstore::SpecOf(tillstore::StoreKind::PLU);
        // A second list over the same file with the same layout, so the keys are those really
        // saved, whatever the live list holds.
        ListStruct fresh(QStringLiteral("TP_check.tmp"), s.capacity, s.recordSize, s.code, plus().FileName(), s.keyed,
                         s.keyOffset, s.keyLength, nullptr, s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
        std::vector<uint16_t> keys;
        int32_t cursor;
        fresh.First(cursor);
        while (uint8_t* p = fresh.Next(cursor)) keys.push_back(prodView(p).number());
        return keys;
    }
};

// A grid's shown row with that key (1-based table row), 0 when none.
inline int rowOfKey(components::TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) return int(i) + 1;
    return 0;
}
inline bool editCell(components::TOvcCustomTable1* grid, int row, int col, const QVariant& v) {
    // Row 1 is model row 0. For a combo column v is the index in the offered list, not the value
    // stored. The result tells whether the model took the edit.
    return grid->model()->setData(grid->model()->index(row - 1, col), v, Qt::EditRole);
}
inline void selectRow(components::TOvcCustomTable1* grid, uint32_t key) {
    const int r = rowOfKey(grid, key);
    // A failed assertion leaves only this helper; the calling test carries on with the old active
    // row.
    ASSERT_GT(r, 0) << "no row " << key;
    // Keeps the active column, but falls back to column 0 when none is active and ActiveCol() is
    // negative.
    grid->MoveActiveCell(r, std::max(grid->ActiveCol(), 0));
}

} // namespace tillstest
