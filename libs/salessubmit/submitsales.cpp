#include "libs/salessubmit/submitsales.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/cp1252.h"
#include "sales/loyaltyservice.h"

namespace {
using namespace sales::loyalty;

QString text(const char* p) { return p ? platform::fromCp1252(p, qsizetype(strnlen(p, 4096))) : QString(); }

// The whole part of a quantity, when the service's Integer can carry it.
std::optional<int32_t> wholeQty(double qty) {
    if (!std::isfinite(qty)) return std::nullopt;
    const double whole = std::trunc(qty);
    if (whole < double(std::numeric_limits<int32_t>::min()) || whole > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(whole);
}

// The service's form of the sale; none when a quantity does not fit it.
std::optional<KLSSale> saleOf(const KelvoSaleRecord& r) {
    KLSSale s;
    s.Day = r.Day;
    s.Month = r.Month;
    s.Year = r.Year;
    s.Hour = r.Hour;
    s.Minute = r.Minute;
    s.Second = r.Second;
    s.ID = r.ID;
    s.LoyaltyID = r.LoyaltyID;
    s.TerminalID = r.TerminalID;
    s.RevenueCenterID = r.RevenueCenterID;
    for (int32_t i = 0; i < r.SaleItemCount && r.SaleItems; ++i) {
        const KLSSaleItemRecord& l = r.SaleItems[i];
        KLSSaleItem item;
        item.ID = l.ID;
        const std::optional<int32_t> qty = wholeQty(l.Qty);
        if (!qty) return std::nullopt;
        item.Qty = *qty;
        item.LineTotal = double(l.LineTotal) * 0.01;
        item.StringData = text(l.StringData);
        item.Misc1 = l.Misc1;
        item.Misc2 = l.Misc2;
        item.Misc3 = l.Misc3;
        s.SaleItems.push_back(item);
    }
    for (int32_t i = 0; i < r.TaxItemCount && r.TaxItems; ++i)
        s.TaxItems.push_back({r.TaxItems[i].ID, double(r.TaxItems[i].Amount) * 0.01});
    for (int32_t i = 0; i < r.TenderCount && r.Tenders; ++i) {
        const KLSTenderRecord& t = r.Tenders[i];
        s.Tenders.push_back({t.ID, double(t.Amount) * 0.01, text(t.CardNumber), t.Misc1, t.Misc2});
    }
    return s;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int32_t SubmitSQLSale(const KelvoSaleRecord* sale, const char*,
                                                                        const char*, const char*, int32_t) {
    if (!sale || sale->Size != sizeof(KelvoSaleRecord)) return 2;
    try {
        const std::optional<KLSSale> klsSale = saleOf(*sale);
        if (!klsSale) return 2;
        std::unique_ptr<LoyaltyServiceSoap> service = GetLoyaltyServiceSoap(false, QString());
        const SoapResult<Nothing> r = service->SubmitSale(*klsSale);
        if (r.ok) return 0;
        const int status = service->LastExchange().httpStatus;
        return status == 0 ? 4 : 3;
    } catch (...) {
        return 4;
    }
}
