#pragma once
// A program folder for the system setup dialog: the settings block with its
// defaults, record stores with locations 1 "Bar" and 2 "Lounge", tills 1 and
// 2 in location 1 and till 3 in location 2, categories 1 and 2, PLUs 5 and
// 7, the trading-date file, a till text file of its 92 defaults and the
// local tables (edition 3); every file written, every till with nothing
// pending. Snapshot() takes every file's bytes, so a test can say which
// files an action changed.

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "components/recordgrid.h"
#include "setup/system/fSystem.h"
#include "setup/rpl/rplimport.h"
#include "setup/rpl/tilltextfile.h"
#include "tests/support/tempfolder.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/workrecords.h"

namespace systemtest {

using tillstore::ListStruct;
using tillstore::StoreKind;
using Files = std::map<QString, QByteArray>;

// The grid's row (from 1) whose item has that key; -1 when none has.
inline int rowOfKey(const components::TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) return int(i) + 1;
    return -1;
}

inline tillstore::TillStruct tillView(uint8_t* p) {
    return tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size));
}

// The disk is not synced: whole-file writes stay atomic (temporary file and
// rename) and the tests run at memory speed.
struct UnsyncedFiles : platform::FileLayer {
    bool sync(int) override { return true; }
    bool syncFolder(const QString&) override { return true; }
};

struct SystemSite {
    UnsyncedFiles unsynced;
    platform::ScopedFileLayer files{&unsynced};
    testsupport::TempProgramFolder folder;
    std::unique_ptr<localdb::LocalData> data;
    std::array<uint8_t, tillstore::TradingDateStruct::Size> trading{};
    int edition = 3;
    tillstore::SaleAmountHooks savedHooks;

    SystemSite() {
        platform::SettingsStore::reset();
        platform::takeUnsunkActivity();
        savedHooks = tillstore::SaleAmountHooksInForce();
        tillstore::SaleAmountHooks hooks = savedHooks;
        hooks.editionLevel = [this] { return edition; };
        tillstore::SetSaleAmountHooks(hooks);
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        EXPECT_TRUE(tillstore::SaveSystemSettings(s));
        setup::rpl::RplServices().tradingDate = [this] {
            return tillstore::TradingDateStruct(platform::ByteView(trading.data(), trading.size()));
        };
        EXPECT_TRUE(tillstore::LoadTradingDateFile(setup::rpl::RplServices().tradingDate()));
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        for (uint16_t n : {1, 2}) {
            tillstore::Record<tillstore::CategoryStruct> c;
            c.Construct();
            c.InitNew(store(StoreKind::Category));
            c.setChanged(0);
            store(StoreKind::Category).PutRecord(n, c.data(), 0, tillstore::CategoryStruct::Size);
        }
        for (uint16_t n : {5, 7}) {
            tillstore::Record<tillstore::ProdStruct> r;
            r.Construct();
            r.Clear();
            r.setNumber(n);
            r.setDescription(QStringLiteral("PLU %1").arg(n));
            store(StoreKind::PLU).PutRecord(n, r.data(), 0, tillstore::ProdStruct::Size);
        }
        for (auto [n, name] : {std::pair<uint16_t, const char*>{1, "Bar"}, {2, "Lounge"}}) {
            tillstore::Record<tillstore::AreaStruct> a;
            a.Clear();
            a.setNumber(n);
            a.setName(QString::fromLatin1(name));
            store(StoreKind::Area).PutRecord(n, a.data(), 0, tillstore::AreaStruct::Size);
        }
        struct T { uint16_t id; uint8_t kind; int32_t area; };
        for (T t : {T{1, 1, 1}, T{2, 12, 1}, T{3, 11, 2}}) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(t.id);
            r.setName(QStringLiteral("Till %1").arg(t.id));
            r.setDeviceTypeByte(t.kind);
            r.setAreaNumber(t.area);
            store(StoreKind::Till).AddRecord(r.data(), r.data(), false);
        }
        for (auto k : {StoreKind::PLU, StoreKind::Category, StoreKind::Area, StoreKind::Till})
            EXPECT_TRUE(store(k).SaveFile());
        int h = tillstore::OpenProgramFile(setup::rpl::TillTextFileName(), O_RDWR | O_CREAT | O_TRUNC,
                                           platform::ShareMode::Exclusive);
        setup::rpl::FillTillTextDefaults(0, 92, h);
        platform::files().close(h);
        // The side files an import run opens.
        tillstore::EnsureLevyFile();
        folder.write(tillstore::ButtonUpdateFileName(), {});

        data = std::make_unique<localdb::LocalData>(localdb::AliasFolder(false));
        data->Connect();
        localdb::StoreSources sources;
        sources.SetEditionLevel(3);
        sources.UseRecordStores(stores());
        sources.SetSettingsBlock(s.view());
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, sources));
        platform::takeUnsunkActivity();
    }
    ~SystemSite() {
        data.reset();
        tillstore::RecordStores::install(nullptr);
        setup::rpl::RplServices().tradingDate = nullptr;
        tillstore::SetSaleAmountHooks(savedHooks);
        setup::rpl::SetRPLImportsHeld(false);
    }

    tillstore::RecordStores& stores() const { return *tillstore::RecordStores::instance(); }
    ListStruct& store(StoreKind k) const { return stores().store(k); }
    std::vector<tillstore::TillStruct> tills() const {
        std::vector<tillstore::TillStruct> out;
        int32_t c;
        store(StoreKind::Till).First(c);
        while (uint8_t* p = store(StoreKind::Till).Next(c)) out.push_back(tillView(p));
        return out;
    }

    // Every file under the program folder but the local database's.
    Files Snapshot() const {
        Files out;
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = path.mid(folder.path().size());
            // The local database is compared by its rows, the settings store
            // (the registry's stand-in) by its values.
            if (rel.contains(QLatin1String(".db")) || rel.startsWith(QLatin1String("settings/")) ||
                rel.startsWith(localdb::AliasFolder(false).mid(folder.path().size())))
                continue;
            out[rel] = folder.read(rel);
        }
        return out;
    }
    // The names of the files whose bytes differ (or that came or went).
    static QStringList Changed(const Files& before, const Files& after) {
        QStringList out;
        for (const auto& [name, bytes] : after)
            if (!before.count(name) || before.at(name) != bytes) out << name;
        for (const auto& [name, bytes] : before)
            if (!after.count(name)) out << name;
        out.sort();
        return out;
    }
    QVariantList column(const QString& sql) const {
        QVariantList out;
        platform::LocalQuery& q = data->qryGeneral;
        q.Close();
        q.clear();
        q.add(sql);
        q.Open();
        for (; !q.eof(); q.Next()) out << q.field(0);
        q.Close();
        return out;
    }
    void exec(const QString& sql) const {
        platform::LocalQuery& q = data->qryGeneral;
        q.Close();
        q.clear();
        q.add(sql);
        q.ExecSQL();
        q.Close();
    }
};

// The dialog over the site, its message boxes recorded.
struct Dialog {
    explicit Dialog(SystemSite& site) : dlg(nullptr, nullptr, site.data.get()) {
        dlg.ShowWarning = [this](const QString& text, const QString& title) { warnings << title + ": " + text; };
    }
    setup::system::TfrmSystem dlg;
    QStringList warnings;

    QTreeWidgetItem* node(uint16_t kind) const { return dlg.FindNode(kind); }
    void show(uint16_t kind) { dlg.SelectNode(node(kind)); }
    void click(uint16_t kind) { dlg.ClickNode(node(kind)); }
    template <class W>
    W* find(const char* name) const {
        W* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    void cancel() { QTest::mouseClick(dlg.cmbCancel, Qt::LeftButton); }
};

} // namespace systemtest
