// A suite's event-day order table posted into its order, on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_*): one packet of 28
// new lines from the suites' till, through the table handler (the packet
// stored in the till table) and the order worker it starts (the lines
// posted as the order's items, the table saved again, the acknowledgement
// and the display line on the main thread), timed from the packet's arrival
// to the worker's end. Each packet goes into an order and a till table
// emptied of the packet before, so every one does the same work. The p99 is
// the number to read.
//   bin/corvix_bench --benchmark_filter=EDOPost
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QThread>

#include "backoffice/edothread.h"
#include "backoffice/tablemessages.h"
#include "backoffice/tillrecords.h"
#include "bench/backofficesite.h"
#include "dispatch/processstruct.h"
#include "framework/bo/filters.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockinstall.h"
#include "objects/suites/customer.h"
#include "objects/suites/customerinstall.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/venuekind.h"
#include "services/workers.h"
#include "tests/support/tempfolder.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

using namespace framework::db;
using namespace framework::bo;

namespace {

constexpr int Lines = 28;

// Takes every message the server sends a till.
struct AnyReply : tillstore::TillMessageQueue {
    AnyReply() { tillstore::InstallTillMessageQueue(this); }
    ~AnyReply() override { tillstore::InstallTillMessageQueue(nullptr); }
    bool QueueTillMessage(int, int, int, uint16_t, int, const uint8_t*, const tillstore::SRMStruct*, int, int) override {
        ++sent;
        return true;
    }
    int sent = 0;
};

QByteArray u16(uint16_t v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }

struct EDOSite {
    explicit EDOSite(TBackend b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("edo.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        objects::rows::InstallEventKinds();
        objects::suites::RemoveSuiteKinds();
        objects::suites::InstallSuiteKinds();
        objects::suites::RemoveCustomerAndOrderKinds();
        objects::suites::InstallCustomerAndOrderKinds();
        objects::InstallEventObjects();
        objects::rows::InstallTillKinds();
        backoffice::DeclareBackOfficeRows();
        ok = global()->Connect();
        // A server shared with other runs: the rows this bench reads start empty.
        for (const char* t : {"tblSuiteOrder", "tblSuiteOrderItem", "tblSuiteOrderTransaction", "tblTable", "tblTableItem",
                              "tblCustomer", "tblCustomerSuite", "tblStock", "tblMedia", "tblTill", "tblTerminalType",
                              "tblLocation", "tblClerk", "tblSuite", "tblSuiteFamily", "tblEvent", "tblEventLocation",
                              "tblSuiteStockLink", "tblSystemOption", "tblTaxLevel", "tblTaxStyle", "tblServiceCharge",
                              "tblKeypad", "tblKeypadKey", "tblTillUpdate"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        for (const char* sql :
             {"insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (1, 1, 'Cash', 0, 'N')",
              "insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (2, 3, 'Card', 0, 'N')",
              "insert into tblLocation (ID, LogicalID, Description, HeaderText, TrailerText) values (5, 5, 'Suites', '', '')",
              "insert into tblTerminalType (ID, Description) values (1, 'Till')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, TerminalTypeID) values (30, 3, 'Till 3', 5, 1)",
              "insert into tblClerk (ID, LogicalID, FirstName, LastName) values (4, 44, 'Sam', 'Server')",
              "insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (1, 'Level 2', 0, 5)",
              "insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
              "CaptainClerkID, CustomerOwnedStock) values (1, 1, 'S1', 'Suite One', 1, 0, 0, 0, 'N')",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (7, 7, 'Final', 1)",
              "insert into tblEventLocation (ID, EventID, LocationID) values (7, 7, 5)"})
            ok = ok && exec(QString::fromLatin1(sql));
        objects::suites::TCustomer customer;
        customer.LogicalID = 12;
        customer.Name = QStringLiteral("Acme");
        customer.Code = QStringLiteral("ACM");
        customer.Save();
        ok = ok && customer.DB->IsLoaded();
        ok = ok && exec(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (1, %1, 1, '')")
                            .arg(customer.ID));
        // The lines' items, PLU 101 to 128.
        for (int i = 0; i < Lines; ++i) {
            objects::TStock s;
            s.Code = QStringLiteral("S%1").arg(i);
            s.Description = QStringLiteral("Item %1").arg(i);
            s.ShortDescription = s.Description;
            s.PLU = 101 + i;
            s.CategoryID = 3;
            s.SellingUnitType.SetAsChar(QStringLiteral("B"));
            s.TransferUnitBaseQty = 1;
            s.SetPriceByPriceLevelID(1, 4.5);
            s.SetPriceByPriceLevelID(2, 4.5);
            s.Saleable = true;
            s.Save();
            ok = ok && s.DB->IsLoaded();
        }
        tillstore::SystemSettings().SetDefaults();
        tillstore::SystemSettings().setSqlMode(1);
        backoffice::TEDOADOThread::SetTraceSink([this](const backoffice::TEDOADOThread::Trace&) { ++finished; });
        if (!ok) return;
        // The customer's order and its till table, as a sale opens them; the
        // suites' tables belong to till number 2.
        backoffice::EDORequest open;
        open.Data.Kind = backoffice::OpenEDO;
        open.Data.A = 1;
        open.Data.B = 12;
        open.Data.C = 5;
        open.Data.D = 44;
        open.Data.TableMessage = QByteArray("\0\0\0\0\2\0", 6);
        ok = run([&] { return backoffice::TEDOADOThread::Start(std::move(open)); });
        table = uint16_t(number(QStringLiteral("select TableNumber from tblSuiteOrder where OrderType = 'E'")));
        order = number(QStringLiteral("select ID from tblSuiteOrder where OrderType = 'E'"));
        tableID = number(QStringLiteral("select ID from tblTable where LogicalID = %1").arg(table));
        firstItems = number(QStringLiteral("select max(ID) from tblTableItem where TableID = %1").arg(tableID));
        ok = ok && table != 0 && order > 0 && tableID > 0;
        ep.TillID = 3;
    }
    ~EDOSite() {
        // The last worker frees its objects after its end is seen.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (services::RegisteredWorkerCount() > 0 && std::chrono::steady_clock::now() < limit) QThread::msleep(1);
        backoffice::TEDOADOThread::SetTraceSink({});
        References(kGlobalDirector).ClearList();
        objects::suites::RemoveCustomerAndOrderKinds();
        objects::suites::RemoveSuiteKinds();
        objects::RemoveEventObjects();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
        tillstore::SystemSettings().SetDefaults();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    bool exec(const QString& sql) {
        auto q = global()->Run(sql);
        return q && q->IsSuccessful();
    }
    qint64 number(const QString& sql) {
        auto q = global()->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }
    // Starts a request and keeps the main loop turning until it has ended
    // (its display line, acknowledgement and log lines are main-thread
    // calls); false when none started or it did not end in 30 s.
    template <class StartFn>
    bool run(StartFn start) {
        const int before = finished.load();
        if (!start()) return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (finished.load() == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (std::chrono::steady_clock::now() > limit) return false;
            QThread::usleep(20);
        }
        return true;
    }
    // The order and its till table as the sale left them.
    void reset() {
        exec(QStringLiteral("delete from tblSuiteOrderItem where SuiteOrderID = %1").arg(order));
        exec(QStringLiteral("delete from tblTableItem where TableID = %1 and ID > %2").arg(tableID).arg(firstItems));
    }
    // The till's packet of 28 new lines (PLU + 20000), numbered.
    dispatch::Process_Struct packet(uint8_t packetNumber) const {
        QByteArray d = QByteArray(1, '\0') + u16(2) + QByteArray(1, 'n') + u16(table) + QByteArray(1, char(Lines)) +
                       QByteArray(1, char(packetNumber));
        for (int i = 0; i < Lines; ++i) d += u16(uint16_t(20101 + i)) + u16(1) + QByteArray::fromHex("c2010000");
        return dispatch::Process_Struct(3, reinterpret_cast<const uint8_t*>(d.constData()), int(d.size()), 0, 0, QString());
    }

    testsupport::TempProgramFolder folder;
    bool ok = false;
    AnyReply replies;
    std::atomic<int> finished{0};
    backoffice::TableMessages tables{[](const dispatch::EventDayOrderRequestData& r, int n,
                                        std::unique_ptr<objects::venue::TTillTable> t) {
        backoffice::EDORequest request;
        request.Data = r;
        request.ItemCount = n;
        request.Table = std::move(t);
        return backoffice::TEDOADOThread::Start(std::move(request));
    }};
    tillstore::SRMStruct ep;
    uint16_t table = 0;
    qint64 order = 0, tableID = 0, firstItems = 0;
};

void BM_EDOPost28EntryPacket(benchmark::State& state) {
    std::unique_ptr<EDOSite> site;
    if (!bench::PrepareSite(state, site)) return;
    std::vector<double> ms;
    uint8_t packetNumber = 1;
    for (auto _ : state) {
        state.PauseTiming();
        site->reset();
        const dispatch::Process_Struct m = site->packet(packetNumber);
        packetNumber = uint8_t(packetNumber % 255 + 1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!site->run([&] {
                site->tables.Handle('n', m, site->ep);
                return true;
            })) {
            state.SkipWithError("the post did not end");
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    }
    state.counters["items"] = double(site->number(
        QStringLiteral("select count(*) from tblSuiteOrderItem where SuiteOrderID = %1").arg(site->order)));
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_EDOPost28EntryPacket)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
