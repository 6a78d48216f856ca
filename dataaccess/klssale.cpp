// A till's ordinary sale handed over as a flat record: checked, copied into
// a captured sale and posted in its one transaction.
#include <cmath>
#include <cstring>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include "dataaccess/capturedsale.h"
#include "dataaccess/module.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"

namespace dataaccess {

namespace {
// More lines than any till block sequence can carry: a count beyond it is a
// broken record, not a sale.
constexpr int32_t kMaxLines = 256 * 31;

QString text(const char* p) { return p ? platform::fromCp1252(p, qsizetype(strnlen(p, 4096))) : QString(); }
double currency(int64_t cents) { return double(cents) / 100.0; }
} // namespace

int32_t TDataAccessModuleInterface::SubmitKLSSale(const KelvoSaleRecord* s) {
    const QString name = QStringLiteral("SubmitKLSSale");
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    auto refuse = [&](const QString& why) {
        SetResult(name + QStringLiteral(" Failed - ") + why, rSaveFailed);
        return ResultID();
    };
    if (!s) return refuse(QStringLiteral("no sale."));
    if (s->Size != sizeof(KelvoSaleRecord)) return refuse(QStringLiteral("the sale record has size %1, not %2.").arg(s->Size).arg(sizeof(KelvoSaleRecord)));
    auto count = [](int32_t n, const void* p) { return n >= 0 && n <= kMaxLines && (n == 0 || p); };
    if (!count(s->SaleItemCount, s->SaleItems) || !count(s->TaxItemCount, s->TaxItems) ||
        !count(s->TenderCount, s->Tenders))
        return refuse(QStringLiteral("a line count is out of range."));
    const QDate day(s->Year, s->Month, s->Day);
    const QTime time(s->Hour, s->Minute, s->Second);
    if (!day.isValid() || !time.isValid()) return refuse(QStringLiteral("the sale's date or time is not valid."));
    for (int32_t i = 0; i < s->SaleItemCount; ++i)
        if (!std::isfinite(s->SaleItems[i].Qty) || !std::isfinite(s->SaleItems[i].Misc3))
            return refuse(QStringLiteral("item %1 has a quantity that is not a number.").arg(i + 1));

    // A till the back office does not know would be stored as till 0: it is
    // refused, named, and the host keeps the sale. Its row ID goes to the
    // posting, which writes it without reading it again.
    qint32 tillRow = 0;
    {
        framework::db::TQtDatabaseDirector* d = Datasource().Global();
        auto q = d ? d->Run(QStringLiteral("select ID from tblTill where LogicalID = ?"),
                            {framework::db::SqlInt(qint32(s->TerminalID))})
                   : nullptr;
        if (!q || !q->IsSuccessful()) return refuse(QStringLiteral("the till could not be read."));
        if (q->IsEmpty() || q->Field(0).AsInteger() == 0)
            return refuse(QStringLiteral("Till %1 is not in the back office.").arg(s->TerminalID));
        tillRow = q->Field(0).AsInteger();
    }

    TCapturedSale sale;
    sale.Clear();
    sale.KnownTillRowID = tillRow;
    const double when = platform::toDateTimeValue(QDateTime(day, time));
    sale.SetSale(0, qint32(s->ID), when, qint32(s->TerminalID), qint32(s->RevenueCenterID), qint32(s->ClerkID),
                 qint32(s->TableNumber), text(s->CreditCard));
    sale.Sale.MemberID = qint32(s->MemberID);
    sale.Sale.ClerkClockOn = qint32(s->ClerkClockOnID);
    sale.Sale.ClerkClockOff = qint32(s->ClerkClockOffID);
    sale.Sale.Redemption = currency(s->Redemption);
    double itemsTotal = 0;
    for (int32_t i = 0; i < s->SaleItemCount; ++i) {
        const KLSSaleItemRecord& r = s->SaleItems[i];
        sale.AddSaleItem(qint32(s->ClerkID), qint32(r.ID), qint32(r.Misc2), r.Qty, currency(r.LineTotal));
        sale.Items.back().StringData = text(r.StringData);
        itemsTotal += currency(r.LineTotal);
    }
    sale.Sale.ItemsTotal = itemsTotal;
    for (int32_t i = 0; i < s->TaxItemCount; ++i)
        sale.AddSaleTransaction(qint32(s->TaxItems[i].ID), currency(s->TaxItems[i].Amount), 0, 0);
    for (int32_t i = 0; i < s->TenderCount; ++i) {
        const KLSTenderRecord& r = s->Tenders[i];
        // A charge to the sale's account or member goes to its tag.
        const bool charge = IsTagChargeMedia(qint32(r.ID)) && s->LoyaltyID != 0;
        const qint32 tag = charge ? qint32(s->LoyaltyID) : 0;
        sale.AddSaleTransaction(qint32(r.ID), currency(r.Amount), tag, tag);
        if (charge) sale.TagChargeTotal += currency(r.Amount);
    }
    QString topUp;
    const int result = sale.SaveToDatabase(topUp);
    if (result & sdSaleNumber)
        SetResult(name + QStringLiteral(" Failed - Sale Number is zero."), rSaleNumberZero);
    else if (result & sdSale)
        SetResult(name + QStringLiteral(" Failed - Captured sale could not be saved."), rSaveFailed);
    else if (result & sdItem)
        SetResult(name + QStringLiteral(" Failed - Captured sale item could not be saved."), rSaveFailed);
    else if (result & sdTransaction)
        SetResult(name + QStringLiteral(" Failed - Captured sale transaction could not be saved."), rSaveFailed);
    return ResultID();
}

} // namespace dataaccess
