// The clerk-type batch store as the data-access batch calls use it, on
// SQLite and on the PostgreSQL server of scripts/services (CORVIX_PG_* in
// the environment): 1,000 batches of the 100 clerk types of tblClerkType
// opened, emptied one object at a time and closed from eight threads at
// once. Each round starts with the reference list marked for reload, so
// ours reads the table once and then fills every batch from the reference
// (its dirty check asks the server at most once in five seconds, so a round
// makes about one); the anchor reads the same columns with a QSqlQuery
// select into plain structs, looks up the table's last change once, and
// hands the rows out from vectors under one mutex (a copy into the batch,
// one copy out per pop). Both run on the same eight threads, kept from
// round to round as the callers' threads are. Counters give the medians
// and their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=VenueClerkTypeStore
#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuestores.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace venueclerktypestores_bench {

using namespace framework::db;
using namespace framework::bo;
using namespace objects::venue;

namespace {

constexpr int kClerkTypes = 100;
constexpr int kBatches = 1000;
constexpr int kThreads = 8;

struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("clerktypes.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        global()->Run(QStringLiteral("drop table if exists tblClerkType"));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("clerktypes.sqlite")), QStringLiteral("clerktypes_raw"));
        ok = ok && raw.open();
        if (!ok)
            return;
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("insert into tblClerkType (ID, LogicalID, Description, Allowance, CreditLimit, DepartmentID) "
                                 "values (?, ?, ?, 12.5, 100, 0)"));
        for (int i = 1; i <= kClerkTypes; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Clerk type %1").arg(i));
            ok = ok && q.exec();
        }
        ok = raw.commit() && ok;
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("clerktypes_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};

// The anchor's clerk type: the columns the kind reads.
struct PlainClerkType {
    qint64 id = 0;
    qint32 logicalID = 0;
    QString description;
    double allowance = 0, creditLimit = 0;
    qint32 departmentID = 0;
};

// Eight threads kept for the whole run, as the batch calls' callers keep
// theirs (each thread's connection is made once, not once a round): each
// round runs one body on all of them and answers when all are done.
class TWorkers {
public:
    TWorkers() {
        for (int t = 0; t < kThreads; ++t)
            threads_.emplace_back([this, t] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stop_)
                        return;
                    body_(t);
                    done_.arrive_and_wait();
                }
            });
    }
    ~TWorkers() {
        stop_ = true;
        start_.arrive_and_wait();
        for (auto& t : threads_)
            t.join();
    }
    void run(const std::function<void(int)>& body) {
        body_ = body;
        start_.arrive_and_wait();
        done_.arrive_and_wait();
    }

private:
    std::barrier<> start_{kThreads + 1}, done_{kThreads + 1};
    std::function<void(int)> body_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

void BM_VenueClerkTypeStoreEightThreads(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    bench::Paired paired;
    TWorkers workers;
    for (auto _ : state) {
        std::atomic<int> wrong{0};
        {
            TClerkTypeStakkum store;
            ClerkTypeRef->MarkForReload();
            paired.ours(bench::Paired::seconds([&] {
                workers.run([&](int) {
                    TClerkType out;
                    for (int n = 0; n < kBatches / kThreads; ++n) {
                        const int id = store.CreateStak();
                        int popped = 0;
                        while (store.PopStak(id, &out))
                            ++popped;
                        if (popped != kClerkTypes || !store.CloseStack(id))
                            ++wrong;
                    }
                });
            }));
        }
        if (wrong.load() != 0) {
            state.SkipWithError("a batch did not hold every clerk type");
            break;
        }
        paired.anchor(bench::Paired::seconds([&] {
            std::vector<PlainClerkType> reference;
            {
                QSqlQuery q(site->raw);
                q.setForwardOnly(true);
                q.exec(QStringLiteral("select ID, LogicalID, Description, Allowance, CreditLimit, DepartmentID from tblClerkType"));
                while (q.next())
                    reference.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toDouble(),
                                         q.value(4).toDouble(), q.value(5).toInt()});
                // The reference's dirty check: the table's last change.
                QSqlQuery changed(site->raw);
                changed.prepare(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = ?"));
                changed.addBindValue(QStringLiteral("tblClerkType"));
                changed.exec();
                while (changed.next())
                    benchmark::DoNotOptimize(changed.value(0));
            }
            std::mutex lock;
            std::vector<std::unique_ptr<std::vector<PlainClerkType>>> batches;
            workers.run([&](int) {
                PlainClerkType out;
                for (int n = 0; n < kBatches / kThreads; ++n) {
                    std::vector<PlainClerkType>* batch;
                    {
                        std::lock_guard<std::mutex> g(lock);
                        batches.push_back(std::make_unique<std::vector<PlainClerkType>>(reference.rbegin(), reference.rend()));
                        batch = batches.back().get();
                    }
                    int popped = 0;
                    for (;;) {
                        std::lock_guard<std::mutex> g(lock);
                        if (batch->empty())
                            break;
                        out = batch->back();
                        batch->pop_back();
                        ++popped;
                    }
                    if (popped != kClerkTypes)
                        ++wrong;
                    std::lock_guard<std::mutex> g(lock);
                    for (auto it = batches.begin(); it != batches.end(); ++it)
                        if (it->get() == batch) {
                            batches.erase(it);
                            break;
                        }
                }
            });
        }));
        if (wrong.load() != 0) {
            state.SkipWithError("an anchor batch did not hold every clerk type");
            break;
        }
    }
    paired.report(state);
}
BENCHMARK(BM_VenueClerkTypeStoreEightThreads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace venueclerktypestores_bench
