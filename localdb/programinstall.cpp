/*
 * Connects the local database to the program's hooks. InstallIntoProgram only stores the inputs
 * and sets the hooks; buildLocalTables later opens the database, upgrades its tables from the
 * record stores and then installs the till links. The other hooks and the two accessors share the
 * one database pointer and answer null or false while it is empty.
 */
#include "localdb/programinstall.h"

#include <memory>

#include "localdb/clockrows.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "localdb/writers.h"
#include "services/programhooks.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace localdb {

namespace {

// The local database as the main window uses it: the connection, the
// general query and the seeding of newly made tables from the record stores.
struct ProgramDatabase final : services::PluCostQueries {
    explicit ProgramDatabase(const QString& aliasFolder) : data(aliasFolder) {}

    void exec(const QString& sql) override {
        data.qryGeneral.Close();
        data.qryGeneral.clear();
        data.qryGeneral.add(sql);
        data.qryGeneral.ExecSQL();
    }
    // row is called while qryGeneral is still open on the result, so it must not call exec or use
    // the general query. savePlu can be called from it, as it works through qryGeneral2.
    void forEachIdCost(const QString& sql, const std::function<void(int32_t, int32_t)>& row) override {
        auto& q = data.qryGeneral;
        q.Close();
        q.clear();
        q.add(sql);
        q.Open();
        while (!q.eof()) {
            row(q.field(QStringLiteral("ID")).toInt(), q.field(QStringLiteral("Cost")).toInt());
            q.Next();
        }
        q.Close();
    }
    void savePlu(const uint8_t* record, int32_t id) override {
        // record must point to at least recordSize bytes; they are copied, so the writer does not
        // work on the caller's memory.
        const uint16_t size = tillstore::SpecOf(tillstore::StoreKind::PLU).recordSize;
        QByteArray copy(reinterpret_cast<const char*>(record), size);
        SavePLUToDB(data.qryGeneral2, platform::ByteView(copy), id);
    }

    LocalData data;
};
// Empty until buildLocalTables runs and again after closeLocalDatabase. Pointers handed out from
// it end with it, so callers should ask again rather than keep them.
std::unique_ptr<ProgramDatabase> database;

} // namespace

LocalData* ProgramLocalData() { return database ? &database->data : nullptr; }

platform::LocalDatabase* ProgramDatabaseConnection() { return database ? &database->data.Database1 : nullptr; }

void InstallIntoProgram(ProgramInputs inputs) {
    // Static because the hooks run long after this call has returned; they read it without
    // capturing it.
    static ProgramInputs given;
    given = std::move(inputs);
    services::ProgramHooks& h = services::Hooks();
    h.buildLocalTables = [](bool kitchenMonitor) {
        database = std::make_unique<ProgramDatabase>(given.aliasFolder());
        database->data.Connect();
        StoreSources sources;
        sources.SetEditionLevel(given.editionLevel());
        if (auto* stores = tillstore::RecordStores::instance()) sources.UseRecordStores(*stores);
        sources.SetSettingsBlock(tillstore::SystemSettings().view());
        sources.SetKitchenMonitor([kitchenMonitor] { return kitchenMonitor; });
        sources.SetToolButtonSeeder(given.seedToolButtons);
        // A failed upgrade has already posted its report, and the opening carries on with the
        // tables there are.
        UpgradeLocalTables(database->data, sources);
        database->data.EnsureDeclaredTables();
        // Passed as the function, not its result, unlike the level given to sources above.
        database->data.InstallTillStoreLinks(given.editionLevel);
    };
    h.pluCostQueries = []() -> services::PluCostQueries* { return database.get(); };
    h.insertBootLog = [](const tillstore::TillStruct* till, int32_t resetType) {
        return database && InsertBootLogToDB(database->data.qryGeneral, till, resetType);
    };
    h.closeLocalDatabase = [] { database.reset(); };
    services::MainServices().generalQuery = []() -> platform::LocalQuery* {
        return database ? &database->data.qryGeneral : nullptr;
    };
}

} // namespace localdb
