#pragma once
// The back office's libraries as the SQL-mode sale export reaches them, and
// the small texts the export shares.
//
// The program's SaleLibraries bind each export by name on first use through
// the module binder (updates/sqldataaccesscore.h): the data-access library's
// MovementXMLAdd, SubmitKLSSale and cash-count calls, the sales-submission
// library's ("HalcotSubmitSales.dll") SubmitSQLSale. A bind is tried once;
// a missing export is reported once by the binder and its wrapper answers
// false (SubmitSQLSale: 1) from then on, until the program restarts.
//
// The data-access result protocol: a result ID of 0 is success; any other
// is a failure whose message (ResultMessage, when the library has it) is
// posted. Any thread: the program's export runs on its sale posting worker
// (backoffice/salepostings.h); Refused answers for the calling thread's
// last call. A failure is a refusal only when the library says its back
// office still answers (BackOfficeConnected), which it does not after a
// failure of the back office itself (a lock, a lost session, a permission or
// column missing): those are outages, and the sale is tried again. Each
// call's outcome goes to the outage journal (services/backofficeoutage.h):
// an outage with the library's reason (BackOfficeOutage), an answer or a
// refusal as the back office answering.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "dataaccess/quenby.h"

namespace backoffice {

class SaleLibraries {
public:
    virtual ~SaleLibraries() = default;
    virtual bool MovementXMLAdd(const QByteArray& document) = 0;
    // A kept sale's movement, its key stored with it in one transaction
    // (backoffice/keptposts.h). A library that keeps no keys posts it
    // plainly.
    virtual bool KeptMovementXMLAdd(const QByteArray& document, const QString& key) {
        (void)key;
        return MovementXMLAdd(document);
    }
    virtual bool SubmitKLSSale(const KelvoSaleRecord& sale) = 0;
    // The sales-submission library's result: 0 accepted, else its code.
    // Any thread once PrepareSubmitSQLSale answered true on the main thread.
    virtual int32_t SubmitSQLSale(const KelvoSaleRecord& sale, int32_t value) = 0;
    // Binds SubmitSQLSale (main thread); false when it cannot be reached.
    virtual bool PrepareSubmitSQLSale() { return true; }
    virtual bool CashCountOpen(int32_t tillId, double dateTime) = 0;
    virtual bool CashCountAddMedia(int32_t media, double quantity) = 0;
    virtual bool CashCountAddClerk(int32_t clerk) = 0;
    virtual bool CashCountClose() = 0;
    virtual void ConsolidatedTillReport(int32_t requestingClerk, double dateTime, int32_t clerk, int32_t tillId,
                                        int32_t kind) = 0;
    // After one of the data-access calls above answered false: true when
    // the library was reached and refused with a result ID of its own while
    // its back office still answered; false when the library, its export or
    // its back office could not be reached (a later try may succeed).
    virtual bool Refused() const { return false; }
    // Whether the back office holds the till's captured sale of that number
    // and date (SubmitKLSSale's sale date); none when it could not be asked.
    virtual std::optional<bool> HoldsCapturedSale(uint16_t tillId, uint16_t saleNumber, double saleDate) {
        (void)tillId, (void)saleNumber, (void)saleDate;
        return false;
    }
    // Whether the back office holds movement rows of the till's movement of
    // that type, sale number and date (MOVEMENT's DATETIME, to the second);
    // none when it could not be asked.
    virtual std::optional<bool> HoldsStockMovement(uint16_t tillId, int32_t type, uint16_t saleNumber, double dateTime) {
        (void)tillId, (void)type, (void)saleNumber, (void)dateTime;
        return false;
    }
    // A cash count's media as CashCountAddMedia is given them.
    struct CountedMedia {
        int32_t media = 0;
        double quantity = 0;
    };
    // The till's cash count with exactly these media that the back office
    // stored from `from` on and before `until` (a count is stamped with the
    // time of its close), the first such count not in `taken`: its ID, 0
    // when there is none; none when it could not be asked.
    virtual std::optional<int64_t> HeldCashCount(uint16_t tillId, const std::vector<CountedMedia>& media, double from,
                                                 double until, const std::set<int64_t>& taken) {
        (void)tillId, (void)media, (void)from, (void)until, (void)taken;
        return int64_t(0);
    }
    // The till's transfer request (the transfers one request makes, each
    // stamped with the time of its close) that the back office stored from
    // `from` on and before `until`, the first one none of whose transfers
    // is in `taken`: its transfers' IDs, none when there is no such
    // request; nullopt when it could not be asked.
    virtual std::optional<std::vector<int64_t>> HeldTransferRequest(uint16_t tillId, double from, double until,
                                                                    const std::set<int64_t>& taken) {
        (void)tillId, (void)from, (void)until, (void)taken;
        return std::vector<int64_t>{};
    }
    // Whether the back office holds a kept sale's key (backoffice/keptposts.h);
    // none when it could not be asked.
    virtual std::optional<bool> HoldsKeptSalePost(const QString& key) {
        (void)key;
        return false;
    }
    // The keys of an unposted-sale file that has been rewritten; false when
    // the back office failed.
    virtual bool DropKeptSalePosts(const QStringList& keys) {
        (void)keys;
        return true;
    }
    // The keys stored before that date (a summary request's is stored by
    // its worker, which may come after its file was rewritten).
    virtual bool DropKeptSalePostsBefore(double dateTime) {
        (void)dateTime;
        return true;
    }
    // Whether the back office holds an event-day order a till asked for,
    // of the suite of that number, made with that date (the sale's, to the
    // second); none when it could not be asked.
    virtual std::optional<bool> HoldsEventDayOrder(int32_t suite, double dateTime) {
        (void)suite, (void)dateTime;
        return false;
    }
};

// The program's, bound through the module binder.
SaleLibraries& ProgramSaleLibraries();
// Every binding slot of ProgramSaleLibraries unbound again (tests).
void ResetSaleBindings();

// False for a non-zero result ID, whose message is posted when the library
// has ResultMessage; true for 0.
bool ReportDataAccessResult(int32_t resultId);
// ReportDataAccessResult of the library's ResultID; false without it.
bool CheckDataAccessResult();

// "<CLERKID>n</CLERKID>" and "<MEMBERID>n</MEMBERID>".
QString ClerkElement(uint16_t clerk);
QString MemberElement(uint16_t member);
// A till's amount text: blanks and control characters at both ends
// dropped, the whole of the rest read as a number in the C locale ("." the
// decimal point); 0 when it does not start with one.
double ParseTillAmount(const QByteArray& text);

} // namespace backoffice
