// The location module: the sites tab's reload (locations and recycle bin
// read through the back office, the tree of templates and their sites with
// their report groups filled) beside raw Qt SQL reading the same rows into a
// QStandardItemModel with the same parent rows, in the same run, on SQLite
// and on the PostgreSQL server of scripts/services (CORVIX_PG_*).
// Arguments: engine (0 SQLite, 1 PostgreSQL), sites (40 per template).

#include <map>
#include <memory>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "modules/location/locationdata.h"
#include "modules/location/locationrvw.h"
#include "modules/location/moduleinterface.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;

namespace {

struct Sites {
    explicit Sites(TBackend b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("bench.sqlite")));
        objects::InstallVenueKinds();
        modules::location::DeclareLocationTables();
        modules::location::SetApplicationType(2);
        ok = global()->Connect();
        for (const char* t : {"tblLocation", "tblLocationType", "tblLocationLocationType", "tblLocationTypeLocation"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("bench.sqlite")), QStringLiteral("location_raw"));
        ok = ok && raw.open();
    }
    ~Sites() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("location_raw"));
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // Templates 1..n/40 with their system report group, and 40 sites each.
    void fill(int sites) {
        const int templates = std::max(1, sites / 40);
        raw.transaction();
        QSqlQuery l(raw), t(raw), k(raw);
        l.prepare(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, CopiedLogicalID, IsDeleted, "
                                 "LastSaleDate) values (?, ?, ?, ?, 'N', NULL)"));
        t.prepare(QStringLiteral("insert into tblLocationType (ID, LogicalID, Description, TransferFromLocationID) values (?, ?, ?, ?)"));
        k.prepare(QStringLiteral("insert into tblLocationLocationType (ID, LocationID, LocationTypeID, DefaultAdded) values (?, ?, ?, 'Y')"));
        int id = 0, link = 0;
        for (int n = 1; n <= templates; ++n) {
            const int templ = ++id;
            l.addBindValue(templ), l.addBindValue(n), l.addBindValue(QStringLiteral("Template %1").arg(n)), l.addBindValue(0);
            l.exec();
            t.addBindValue(n), t.addBindValue(n), t.addBindValue(QStringLiteral("Template %1 (system)").arg(n)), t.addBindValue(templ);
            t.exec();
            k.addBindValue(++link), k.addBindValue(templ), k.addBindValue(n);
            k.exec();
            for (int s = 0; s < 40 && (n - 1) * 40 + s < sites; ++s) {
                const int site = ++id;
                l.addBindValue(site), l.addBindValue(1001 + (n - 1) * 40 + s);
                l.addBindValue(QStringLiteral("Site %1.%2").arg(n).arg(s)), l.addBindValue(n);
                l.exec();
                k.addBindValue(++link), k.addBindValue(site), k.addBindValue(n);
                k.exec();
            }
        }
        raw.commit();
    }
    // The anchor: the same rows and report groups into a two-level model.
    void rawTree(QStandardItemModel& model) {
        model.clear();
        std::map<int, QString> types;
        QSqlQuery q(raw);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select ID, Description from tblLocationType"));
        while (q.next())
            types[q.value(0).toInt()] = q.value(1).toString();
        std::map<int, QStringList> groups;
        q.exec(QStringLiteral("select LocationID, LocationTypeID from tblLocationLocationType order by ID"));
        while (q.next())
            groups[q.value(0).toInt()] << types[q.value(1).toInt()];
        std::map<int, QStandardItem*> templates;
        q.exec(QStringLiteral("select ID, LogicalID, Description, CopiedLogicalID, LastSaleDate from tblLocation "
                              "where IsDeleted is null or IsDeleted <> 'Y' order by ID"));
        struct Row {
            int id, logical, copied;
            QString description;
        };
        std::vector<Row> rows;
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(3).toInt(), q.value(2).toString()});
        for (const Row& r : rows)
            if (r.logical <= 1000) {
                auto* item = new QStandardItem(r.description);
                model.appendRow({item, new QStandardItem(), new QStandardItem(), new QStandardItem(groups[r.id].join(", ")),
                                 new QStandardItem()});
                templates[r.logical] = item;
            }
        for (const Row& r : rows)
            if (r.logical > 1000)
                if (auto it = templates.find(r.copied); it != templates.end())
                    it->second->appendRow({new QStandardItem(), new QStandardItem(QString::number(r.logical % 1000)),
                                           new QStandardItem(r.description), new QStandardItem(groups[r.id].join(", ")),
                                           new QStandardItem()});
    }
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};

void BM_SitesTreeReload(benchmark::State& state) {
    const TBackend b = state.range(0) ? TBackend::PostgreSQL : TBackend::SQLite;
    if (b == TBackend::PostgreSQL && !bench::PostgreSQLAvailable()) {
        state.SkipWithError("no PostgreSQL server (scripts/services start)");
        return;
    }
    Sites site(b);
    state.SetLabel(b == TBackend::PostgreSQL ? "PostgreSQL" : "SQLite");
    if (!site.ok) {
        state.SkipWithError("the back office could not be set up");
        return;
    }
    const int sites = int(state.range(1));
    site.fill(sites);
    bench::Paired paired;
    for (auto _ : state) {
        double opened = 0;
        std::unique_ptr<modules::location::TddSiteDevExTab> tab;
        opened = bench::Paired::seconds([&] { tab = std::make_unique<modules::location::TddSiteDevExTab>(); });
        paired.ours(opened + bench::Paired::seconds([&] { tab->ExecuteReloadData(); }));
        tab.reset();
        QStandardItemModel model;
        paired.anchor(bench::Paired::seconds([&] { site.rawTree(model); }));
    }
    paired.report(state, "raw_model_ms");
    state.SetComplexityN(sites);
}
BENCHMARK(BM_SitesTreeReload)
    ->ArgsProduct({{0, 1}, {2000, 8000, 10000, 19000}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace
