#pragma once
// A local database in a fresh program folder, with record sources the test
// fills: stores as lists of records, a settings block, a tool-button seeder
// that writes one marker row.

#include <map>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include "localdb/localdata.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

namespace localdbtest {

class FakeSources : public localdb::LocalTableSources {
public:
    int edition = 3;
    std::map<localdb::SourceStore, QList<QByteArray>> stores;
    QByteArray settings = QByteArray(4152, '\0');
    bool kitchenMonitor = true;
    QList<bool> toolButtonSeeds;  // km flag of each seeding

    int EditionLevel() const override { return edition; }
    void ForEachRecord(localdb::SourceStore s, const std::function<void(platform::ByteView)>& visit) override {
        for (QByteArray& r : stores[s]) visit(platform::ByteView(r));
    }
    QByteArray FindRecord(localdb::SourceStore s, uint32_t key) override {
        for (const QByteArray& r : stores[s])
            if (r.size() >= 2 && platform::ByteView(const_cast<QByteArray&>(r)).u16(0) == key) return r;
        return {};
    }
    platform::ByteView SettingsBlock() override { return platform::ByteView(settings); }
    bool KitchenMonitorAvailable() override { return kitchenMonitor; }
    void AddDefaultToolButtons(platform::LocalQuery& q, bool km) override {
        toolButtonSeeds << km;
        q.clear();
        q.add("insert into tblToolButtons (ID, Name) values (1, 'Default')");
        q.ExecSQL();
        q.Close();
        q.UnPrepare();
    }
    void add(localdb::SourceStore s, const QByteArray& r) { stores[s] << r; }
};

// A zeroed record of `size` bytes with its 16-bit number at 0.
inline QByteArray record(int size, uint16_t number) {
    QByteArray r(size, '\0');
    platform::ByteView(r).setU16(0, number);
    return r;
}

struct Db {
    testsupport::TempProgramFolder folder;
    std::unique_ptr<localdb::LocalData> data;
    Db() {
        platform::takeUnsunkActivity();
        data = std::make_unique<localdb::LocalData>(localdb::AliasFolder(false));
        data->Connect();
    }
    platform::LocalDatabase& db() { return data->Database1; }
    // Column names of a table in order.
    QStringList columns(const QString& table) {
        platform::LocalTable t(db(), table);
        t.loadFieldDefs();
        QStringList out;
        for (const auto& f : t.fieldDefs) out << f.name;
        return out;
    }
    platform::FieldType typeOf(const QString& table, const QString& column) {
        platform::LocalTable t(db(), table);
        t.loadFieldDefs();
        const auto* f = t.findField(column);
        return f ? f->type : platform::FieldType::Unknown;
    }
    // First column of each row of a query.
    QVariantList values(const QString& sql) {
        platform::LocalQuery q(db());
        q.add(sql);
        q.Open();
        QVariantList out;
        for (; !q.eof(); q.Next()) out << q.field(0);
        q.Close();
        return out;
    }
    QStringList texts(const QString& sql) {
        QStringList out;
        for (const QVariant& v : values(sql)) out << v.toString();
        return out;
    }
    int count(const QString& table) { return values("select count(*) from \"" + table + "\"").value(0).toInt(); }
    QStringList tables() {
        return texts("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name");
    }
    // The whole schema as text, to prove a run changed nothing.
    QStringList schema() { return texts("select type || ' ' || name || ' ' || coalesce(sql, '') from sqlite_master order by name"); }
};

// A record store of that kind in memory only, empty.
inline std::unique_ptr<tillstore::ListStruct> memoryStore(tillstore::StoreKind kind) {
    const tillstore::StoreSpec& s = tillstore::SpecOf(kind);
    return std::make_unique<tillstore::ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset, s.keyLength,
                                                   s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

} // namespace localdbtest
