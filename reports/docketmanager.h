#pragma once
// The docket manager: the system's one gateway to the docket launcher
// module "Tirrow.dll" (libTirrow.so), an outside module that prints,
// previews and e-mails dockets and reports. It is bound by name on the first
// call, through the platform's library loader, and reached through four
// exports (below); each docket kind has one Print... operation, which packs
// its arguments into a docket type and a parameter text and calls the
// export for the output asked for. EmailReport hands one e-mail report
// record to the module's automatic e-mail export.
//
// Status of every operation: 0 the module was called and returned; 1 the
// module (or one of its exports) is missing and nothing was called; 2 a
// failure while the parameters were built or in the module call. A missing
// module is looked for once per manager.
//
// Threads: any thread may call; one call at a time is served (the manager
// holds its lock from binding the call to clearing its parameters). The
// hourglass cursor is set and restored on the main thread.
//
// Parameter texts: reals are written with "." whatever the locale, so a
// value never mixes with the commas between fields.

#include <cstdint>
#include <mutex>
#include <QString>

#include "reports/docketrecords.h"

namespace reports {

enum TOutputType : int32_t { otPrint = 0, otPreview = 1, otEmail = 2 };
QString OutputTypeAsString(int32_t outputType);
TOutputType PreviewBooleanAsOutputType(bool preview);
bool OutputTypeAsPreviewBoolean(int32_t outputType);

// The module's exports: records by value, results not read.
extern "C" {
using DocketObjectFn = void (*)(uint32_t owner, TIODocketParameters params);
using EmailObjectFn = void (*)(uint32_t owner, const char* email, TIODocketParameters params);
using AutoEmailObjectFn = void (*)(uint32_t owner, int32_t event, TIOEmailReport report);
}

inline constexpr const char* DocketLibrary = "Tirrow.dll";

// A real as the parameter texts carry it: shortest form, up to 15
// significant digits, "." as the separator; scientific ("1.5E20", "1E-6")
// beyond 15 digits before the point or below 0.00001.
QString DocketReal(double value);

class TDocketManager {
public:
    TDocketManager() = default;
    explicit TDocketManager(uint32_t ownerHandle) : OwnerHandle(ownerHandle) {}
    ~TDocketManager();
    TDocketManager(const TDocketManager&) = delete;
    TDocketManager& operator=(const TDocketManager&) = delete;

    int32_t EmailReport(int32_t event, const TIOEmailReport& report);

    int32_t PrintOrder(bool preview, const QString& a2);
    int32_t PrintDelivery(bool preview, const QString& a2);
    int32_t PrintTransfer(bool preview, const QString& a2, int32_t a3, int32_t a4, int32_t a5);
    int32_t PrintMultiTransfer(bool preview, const QString& a2, int32_t a3, int32_t a4, int32_t a5);
    int32_t PrintStandOpen(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5, bool a6, bool a7, bool a8,
                           int32_t a9);
    int32_t PrintStandClose(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5, bool a6, bool a7, bool a8,
                            int32_t a9);
    int32_t PrintStocktakeSheet(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5);
    int32_t PrintStocktakeVariance(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, bool a7);
    int32_t PrintStocktakeInventory(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    int32_t PrintSupplierStock(bool preview, int32_t a2);
    int32_t PrintKitchenProduction(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7,
                                   int32_t a8, int32_t a9, int32_t a10);
    int32_t PrintSuiteOrder(TOutputType output, const QString& email, const QString& a3, int32_t a4);
    int32_t PrintKitchenLabels(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7,
                               int32_t a8);
    int32_t PrintCaptainAssignments(bool preview, int32_t a2);
    int32_t PrintCustomerSummary(bool preview, int32_t a2, int32_t a3);
    int32_t PrintCustomerSummaryNew(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                                    int32_t a7);
    int32_t PrintSuiteRestock(bool preview);
    int32_t PrintSuitePayment(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6);
    int32_t PrintStatement(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6);
    int32_t PrintStatementSummary(bool preview, int32_t a2, int32_t a3);
    int32_t PrintServiceCharge(bool preview, int32_t a2, int32_t a3, double a4, double a5);
    int32_t PrintProductSales(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7,
                              int32_t a8, int32_t a9);
    int32_t PrintSuite(bool preview, int32_t a2, int32_t a3);
    int32_t PrintSuiteEventDayOrder(bool preview, const QString& a2, int32_t a3, const QString& a4);
    int32_t PrintInvoice(bool preview, int32_t a2, bool a3);
    int32_t PrintCustomerSummaryByEvent(bool preview, int32_t a2, int32_t a3, int32_t a4);
    int32_t PrintSuiteOrderSummary(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6);
    int32_t PrintOrderItemsByGC(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6);
    int32_t PrintTotalOrderSales(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7);
    int32_t PrintSuiteEventDayOrderNEW(bool preview, const QString& a2, bool a3, const QString& a4);
    int32_t PrintSuiteItemCountSheet(bool preview, int32_t a2);
    int32_t PrintCommissionReport(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7);
    int32_t PrintClerkTips(bool preview, int32_t a2, int32_t a3, double a4, double a5);
    int32_t PrintProjectedCreditCardExpiry(bool preview, int32_t a2);
    int32_t PrintCustomerList(bool preview, int32_t a2);
    int32_t PrintServiceChargeByClerk(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6);
    int32_t PrintInvoiceBatch(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6, int32_t a7,
                              int32_t a8, int32_t a9, int32_t a10);
    int32_t PrintCustomerEscrow(bool preview, double a2, double a3, int32_t a4);

    // The current parameter record (kept until the next call clears it).
    const TIODocketParameters& parameters() const { return params_; }
    const uint32_t OwnerHandle = 0;

private:
    bool InitDLL();
    void FinitDLL();
    bool InitCall();
    void FinitCall();
    void SetParams(int32_t docketType, const QString& text);
    void UnsetParams();
    void CallPrint(TOutputType output, const QString& email);
    void CallAutoEmail(int32_t event, const TIOEmailReport& report);
    // The Print... protocol for one docket.
    int32_t print(TOutputType output, int32_t docketType, const QString& text, const QString& email = QString());

    std::recursive_mutex mu_;
    bool tried_ = false;
    AutoEmailObjectFn AutoEmailObject = nullptr;
    EmailObjectFn EmailObject = nullptr;
    DocketObjectFn PrintObject = nullptr;
    DocketObjectFn PreviewObject = nullptr;
    TIODocketParameters params_;
};

// The process-wide manager, from the first use to exit.
TDocketManager& DocketManager();

} // namespace reports
