#pragma once
// A host of the data-access library: the library opened with dlopen and its
// exports bound by name, a back office of the test's engine made by the
// set-up step and filled with a small venue, the library initialised on
// it. The receipt lines it hands to the output procedure are kept.
//
// The library and the test share one settings folder and one program
// folder for the whole process (CORVIX_SETTINGS, CORVIX_HOME); each test
// has a fresh database.

#include <dlfcn.h>
#include <functional>
#include <memory>
#include <vector>
#include <QStringList>

#include "dataaccess/quenby.h"
#include "tests/framework/db/dbfixture.h"

// Texts print as texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace hosttest {

void* OpenQuenby();

// The library's exports, bound once.
struct Quenby {
    // First: the members after it bind through it.
    void* handle;
    template <class F>
    F fn(const char* name) const {
        void* p = dlsym(handle, name);
        if (!p)
            ADD_FAILURE() << "no export " << name;
        return reinterpret_cast<F>(p);
    }
#define QUENBY_FN(name) decltype(&::name) name = fn<decltype(&::name)>(#name)
    Quenby();
    QUENBY_FN(Initialize);
    QUENBY_FN(Finalize);
    QUENBY_FN(PerformBeforeDLLDestroy);
    QUENBY_FN(ResultID);
    QUENBY_FN(ResultMessage);
    QUENBY_FN(SetOutputProcedure);
    QUENBY_FN(MovementOpen);
    QUENBY_FN(MovementOpen3);
    QUENBY_FN(MovementAddStock);
    QUENBY_FN(MovementAddStock2);
    QUENBY_FN(MovementAddClerk);
    QUENBY_FN(MovementAddTransaction);
    QUENBY_FN(MovementClose);
    QUENBY_FN(MovementXMLAdd);
    QUENBY_FN(CashCountOpen);
    QUENBY_FN(CashCountAddMedia);
    QUENBY_FN(CashCountAddClerk);
    QUENBY_FN(CashCountClose);
    QUENBY_FN(ClerkLogon);
    QUENBY_FN(ClerkLogoff);
    QUENBY_FN(ClerkClockOn);
    QUENBY_FN(ClerkClockOff);
    QUENBY_FN(SetTillUpdate);
    QUENBY_FN(SetTillUpdate2);
    QUENBY_FN(SetLocationUpdate);
    QUENBY_FN(AddTillUpdate);
    QUENBY_FN(RequestSaleReceipt);
    QUENBY_FN(ReportEventLocationStockClear);
    QUENBY_FN(RemoveTillUpdate);
    QUENBY_FN(TillUpdateFlagReset);
    QUENBY_FN(TillInformationSet);
    QUENBY_FN(GetTillsOnlinePrepare);
    QUENBY_FN(GetTillsOnline);
    QUENBY_FN(ConsolidatedTillReport);
    QUENBY_FN(ReportEventLocationStockGenerate);
    QUENBY_FN(ReportEventLocationTillStockTaxGenerate);
    QUENBY_FN(ReportCreditCardSaleGenerate);
    QUENBY_FN(ReportEventLocationTillGenerate);
    QUENBY_FN(ReportEventLocationSaleGenerate);
    QUENBY_FN(ReportPeriodLocationSaleGenerate);
    QUENBY_FN(ReportLocationGLCodeGenerate);
    QUENBY_FN(ReportPeriodLocationSaleClear);
    QUENBY_FN(ReportCustomerPayment);
    QUENBY_FN(SetYearToDateStart);
    QUENBY_FN(GetYearToDateStart);
    QUENBY_FN(TableGetValue);
    QUENBY_FN(ExternalExecSQL);
    QUENBY_FN(StockDelete);
    QUENBY_FN(DestroyAllSalesOrdersDeliveriesTransfers);
    QUENBY_FN(XMLSaleAdd);
    QUENBY_FN(XMLSaleReceipt);
    QUENBY_FN(XMLSaleReceiptParts);
    QUENBY_FN(XMLTillOnline);
    QUENBY_FN(SetReceiptDetailed);
    QUENBY_FN(SetUpdateProcedure3);
    QUENBY_FN(SetUpdateInformation);
    QUENBY_FN(SetUpdateInformation2);
    QUENBY_FN(RequestTillUpdates2);
    QUENBY_FN(ProcessPriorityUpdates2);
    QUENBY_FN(UpdateClose);
    QUENBY_FN(UpdateCloseTill);
    QUENBY_FN(UpdateState);
    QUENBY_FN(UpdateTimer);
    QUENBY_FN(UpdateTimerActive);
    QUENBY_FN(ClerkBatchRequestAll);
    QUENBY_FN(ClerkBatchRequestIDs);
    QUENBY_FN(ClerkBatchRequestDatabaseIDs);
    QUENBY_FN(ClerkBatchGet);
    QUENBY_FN(ClerkBatchClose);
    QUENBY_FN(ClerkTypeBatchRequestAll);
    QUENBY_FN(ClerkTypeBatchGet);
    QUENBY_FN(TillBatchRequestAll);
    QUENBY_FN(TillBatchRequestIDs);
    QUENBY_FN(TillBatchGet);
    QUENBY_FN(TillOnlineBatchRequestAll);
    QUENBY_FN(TillOnlineBatchGet);
    QUENBY_FN(LocationBatchRequestIDs);
    QUENBY_FN(LocationBatchGet);
    QUENBY_FN(MediaBatchRequestIDs);
    QUENBY_FN(MediaBatchGet);
    QUENBY_FN(AccountBatchRequestAll);
    QUENBY_FN(AccountBatchGet);
    QUENBY_FN(ClerkLastChanged);
    QUENBY_FN(IsClerkAVendor);
    QUENBY_FN(ReportCustomerSummaryGetEDOClosed);
    QUENBY_FN(ReportCustomerSummarySetEDOClosed);
#undef QUENBY_FN
};
const Quenby& Lib();

// The lines the output procedure received, one list per call.
std::vector<QStringList>& Received();

// The process's program folder, which the library uses too.
QString HostFolder();

// The trace viewer the library sends its records to (what it logs, and
// the text of every box its error handler shows): every record it
// receives, in the order sent. While it lives, the process's endpoints are
// in a folder of its own, so test processes running side by side never
// take each other's viewer.
class TraceViewer {
public:
    TraceViewer();
    ~TraceViewer();
    struct Record {
        int type; // 1 error (a box), 3 comment (a log line)
        QString category, text;
    };
    // Has the library log `marker` (a call that logs it by name) and waits
    // for it: every line sent before it has arrived by then. The lines
    // ("category|text") received before the marker, which is dropped with
    // them afterwards.
    QStringList Until(const QString& marker);
    // The records that arrived; waits up to five seconds for one that
    // satisfies the test.
    std::vector<Record> WaitFor(const std::function<bool(const Record&)>& test);
    std::vector<Record> Records() const;
    // The number of records of that type whose text starts with the prefix.
    int Count(int type, const QString& prefix) const;

private:
    struct Parts;
    std::unique_ptr<Parts> p_;
};

class HostTest : public dbtest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    const Quenby& q() const { return Lib(); }
    // The current result as the host reads it.
    QString Message() const;
    int32_t Id() const { return q().ResultID(); }
    void Exec(const QString& sql) { Raw(sql); }
    qint64 Number(const QString& sql) { return Raw(sql).toLongLong(); }
    double Real(const QString& sql) { return Raw(sql).toDouble(); }
    QString Text(const QString& sql) { return Raw(sql).toString(); }
    // Every line the output procedure received, in order.
    QStringList AllOutput() const;
    // A till update row (tblTillUpdate) of the till's row key, its data its
    // own ID, waiting.
    void Queue(int id, int till, int type, int priority);
    // A date-time of the test days (2026-03-01 + days).
    static double Day(double days);
    // The engine refuses to store a row of the table that meets the
    // condition (its columns as new.Column), on insert and on update, as a
    // failing disk or a broken constraint would.
    void Refuse(const QString& table, const QString& condition);
    // On the server (PostgreSQL): every session of the test database but
    // the test's own is ended, and none is taken until the guard goes. The
    // back office is lost to the library whether or not its connection has
    // seen the end before its next statement (a connection whose end has
    // come in is opened again before it is used).
    class LostServer {
    public:
        explicit LostServer(HostTest& test);
        ~LostServer();
        LostServer(const LostServer&) = delete;
        LostServer& operator=(const LostServer&) = delete;

    private:
        HostTest& test_;
        QString database_;
    };
    // Quantity of the last stand-sheet line of the stock (by its ID).
    bool initialized_ = false;
};

} // namespace hosttest
