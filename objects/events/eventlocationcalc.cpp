/*
 * Works out a stand's cash reconciliation by summing cash-room and till rows in the database and
 * setting them against the sales sums of the stand sheet. The counts all go through one helper,
 * which binds the event and then the location, so each statement handed to it has exactly these
 * two placeholders in this order. Recalculations ties it together: it makes sure the sheet is
 * loaded, reads the sales, then the counts, and derives the total and the differences last. The
 * two validation functions stand apart and only tell whether cash-room counts exist.
 */
#include "objects/events/eventlocationcalc.h"

#include <cmath>

#include "framework/common/exceptions.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// The media of these logical ranges never count as other takings.
const char* const kReservedMedia =
    " and not ( ( M.LogicalID between 99 and 100 ) or ( M.LogicalID between 65025 and 65279 ) or "
    "( M.LogicalID between 65529 and 65534 ) or ( M.LogicalID between 65496 and 65503 ) or "
    "( M.LogicalID between 65488 and 65495 ) )";

// A sum of the stand's: 0 without event or location, for no row and NULL.
double sum(TEventLocation& stand, const QString& sql) {
    // A stand without event or location returns before the director is looked up, so it never
    // raises for a missing database.
    const qint32 event = stand.GetEventID();
    if (event == 0 || stand.LocationID == 0)
        return 0;
    TQtDatabaseDirector* d = venue::QtDirectorOf(*stand.DB);
    if (!d)
        throw framework::Exception(QStringLiteral("No database director for the stand."));
    auto q = d->Run(sql, {SqlInt(event), SqlInt(stand.LocationID)});
    if (!q || !q->IsSuccessful())
        throw framework::Exception(QStringLiteral("The stand's count could not be read."));
    // An aggregate without a group by gives one row even when nothing matched, so the NULL test is
    // what usually catches a stand without counts.
    if (q->GetEOF() || q->FieldCount() == 0 || q->Field(0).IsNull())
        return 0;
    const double v = q->Field(0).AsFloat();
    return std::isfinite(v) ? v : 0;
}

const QString kCashroomLoose = QStringLiteral(
    "select SUM( CRM.LooseQuantity * CM.DenominationAmount ) from tblCashroom C, tblCashroomMedia CRM, tblCashMedia CM "
    "where ( C.ID = CRM.CashroomID ) and ( CRM.CashMediaID = CM.ID ) and ( C.EventID = ? ) and ( C.LocationID = ? ) ");
} // namespace

namespace {
// The largest float recorded with the stand's cash-room counts of bankable
// cash, and with those of other cash media.
double bankableFloat(TEventLocation& stand) {
    // MAX and not SUM, because the join repeats a count's CashFloat for each of its media rows: a
    // float of 200 with five media rows would sum to 1000. A NULL flag reads as 'N'.
    return sum(stand, QStringLiteral("select MAX( C.CashFloat ) from tblCashroom C, tblCashroomMedia CRM, tblCashMedia CM "
                                     "where ( C.ID = CRM.CashroomID ) and ( CRM.CashMediaID = CM.ID ) and ( C.EventID = ? ) "
                                     "and ( C.LocationID = ? ) and ( COALESCE( CM.Denomination , 'N' ) = 'Y' ) "
                                     "and ( COALESCE( CM.Bankable , 'N' ) = 'Y' )"));
}
double otherFloat(TEventLocation& stand) {
    return sum(stand, QStringLiteral("select MAX( C.CashFloat ) from tblCashroom C, tblCashroomMedia CRM, tblCashMedia CM "
                                     "where ( C.ID = CRM.CashroomID ) and ( CRM.CashMediaID = CM.ID ) and ( C.EventID = ? ) "
                                     "and ( C.LocationID = ? ) and ( COALESCE( CM.Bankable , 'N' ) = 'N' )"));
}
} // namespace

double CashroomRecordedFloat(TEventLocation& stand) {
    // Zero stands for no float recorded, so a bankable float of 0 falls through to the other
    // media.
    const double bankable = bankableFloat(stand);
    return bankable != 0 ? bankable : otherFloat(stand);
}

double CalculateCashroomCashCount(TEventLocation& stand) {
    // With 850 loose and a bankable float of 200 the count is 650. It goes negative when the float
    // is larger than the loose cash.
    const double loose = sum(stand, kCashroomLoose + QStringLiteral(" and ( COALESCE( CM.Denomination , 'N' ) = 'Y' ) "
                                                                     "and ( COALESCE( CM.Bankable , 'N' ) = 'Y' )"));
    return loose - bankableFloat(stand);
}

double CalculateCashroomOtherCount(TEventLocation& stand) {
    const double loose = sum(stand, kCashroomLoose + QStringLiteral(" and ( COALESCE( CM.Bankable , 'N' ) = 'N' )"));
    // The float the cash count took off is not taken off again.
    const double floatOff = bankableFloat(stand) != 0 ? 0.0 : otherFloat(stand);
    // Media already included in the cash count and credit cards are left out, as they belong to
    // other figures. With 40 loose, an other float of 10 and 25 from the tills the result is 55,
    // or 65 when a bankable float exists.
    const double tills =
        sum(stand, QStringLiteral("select SUM( COALESCE( ETCM.Amount, 0 ) ) from tblEventTillClerkMedia ETCM "
                                  "left outer join tblMedia M on ( M.ID = ETCM.MediaID ) where ( ETCM.EventID = ? ) and "
                                  "( ETCM.LocationID = ? ) and ( COALESCE( M.IsIncludedInCashCount, 'N' ) = 'N' ) and "
                                  "( COALESCE( M.IsCreditCard, 'N' ) = 'N' )") +
                       QLatin1String(kReservedMedia));
    return loose - floatOff + tills;
}

double CalculateCreditCount(TEventLocation& stand) {
    // The flag test is the opposite of the one in the other count, so no taking lands in both.
    return sum(stand, QStringLiteral("select SUM( COALESCE( ETCM.Amount, 0 ) ) from tblEventTillClerkMedia ETCM "
                                     "left outer join tblMedia M on ( M.ID = ETCM.MediaID ) where ( ETCM.EventID = ? ) and "
                                     "( ETCM.LocationID = ? ) and ( COALESCE( M.IsCreditCard, 'N' ) = 'Y' )"));
}

double CalculateCashroomBankCount(TEventLocation& stand) {
    // No join repeats rows here, so the floats of the tills can simply be added up.
    return sum(stand, QStringLiteral("select SUM( CashFloat ) from tblEventLocationTillFloat where ( EventID = ? ) and ( LocationID = ? )"));
}

bool ValidateCashroomsEntered(TEventLocation& stand, QString& tills) {
    tills.clear();
    // The values are bound location first, then event, the reverse of the order in sum. A count
    // whose CashierID is 0 or NULL leaves its till in the list.
    const auto missing = venue::QueryColumn(
        *stand.DB,
        QStringLiteral("select T.LogicalID from tblTill T where T.LocationID = ? and T.ID not in ( select TillID from tblCashroom "
                       "where EventID = ? and LocationID = T.LocationID and CashierID <> 0 ) order by T.ID"),
        {SqlInt(stand.LocationID), SqlInt(stand.GetEventID())});
    QStringList ids;
    for (const QVariant& v : missing)
        ids << QString::number(v.toInt());
    tills = ids.join(QLatin1Char(','));
    // A location without tills has nothing missing and passes.
    return tills.isEmpty();
}

bool ValidateCashroomEntered(TEventLocation& stand) {
    // Looks at no cashier, unlike the check by till, and is false for a stand without event or
    // location because sum then gives 0.
    return sum(stand, QStringLiteral("select count( ID ) from tblCashroom where EventID = ? and LocationID = ?")) > 0;
}

TEventLocationFigures TEventLocationCalc::Recalculations() {
    TEventLocationFigures f;
    if (!Stand)
        return f;
    // An activated sheet is used as it stands in memory and is not read again.
    if (!Stand->Stocks || Stand->SubjectState != sbActivated)
        Stand->LoadSubjects();
    const TmgrEventLocationStock& sheet = *Stand->Stocks;
    // Tips come first because the sheet's physical and till sums both contain them and have them
    // taken off below: 1050 with 50 of tips gives 1000.
    f.TipSalesValue = sheet.CalculatedTipSalesValue();
    f.PhysicalSalesValue = sheet.CalculatedPhysicalSalesValue() - f.TipSalesValue;
    f.TillSalesValue = sheet.CalculatedTillSalesValue() - f.TipSalesValue;
    f.CashroomCashCount = CalculateCashroomCashCount(*Stand);
    f.CashroomBankCount = CalculateCashroomBankCount(*Stand);
    f.CashroomOtherCount = CalculateCashroomOtherCount(*Stand);
    // An entered count (0 included) stands; only -1 falls back to the
    // cash room. The float comes off once (see the header).
    if (Stand->CashCount != -1)
        f.CashCountValue = Stand->CashCount;
    else
        f.CashCountValue = f.CashroomCashCount - (CashroomRecordedFloat(*Stand) != 0 ? 0.0 : f.CashroomBankCount);
    f.OtherCountValue = f.CashroomOtherCount;
    f.CreditCountValue = CalculateCreditCount(*Stand);
    // Tips leave the total as they left both sales figures, so the differences compare like with
    // like. Cash 650, credit 300, other 55 and tips 50 give 955; against physical sales of 1000
    // and till sales of 980, PhysicalAndCashDiff is 45 and CashAndTillDiff is -25.
    f.CashTotal = f.CashCountValue + f.CreditCountValue + f.OtherCountValue - f.TipSalesValue;
    f.PhysicalAndTillDiff = f.PhysicalSalesValue - f.TillSalesValue;
    f.PhysicalAndCashDiff = f.PhysicalSalesValue - f.CashTotal;
    f.CashAndPhysicalDiff = -f.PhysicalAndCashDiff;
    f.CashAndTillDiff = f.CashTotal - f.TillSalesValue;
    return f;
}

void InstallEventLocationCalcKinds() {
    using K = TColumnKind;
    // Flag columns are the ones the statements compare with 'Y' and 'N'; Float columns are the
    // amounts they add or multiply.
    venue::DeclareBorrowedColumns({QStringLiteral("tblMedia"),
                               {{QStringLiteral("IsCreditCard"), K::Flag}, {QStringLiteral("IsIncludedInCashCount"), K::Flag}},
                               {}});
    venue::DeclareBorrowedColumns({QStringLiteral("tblCashMedia"),
                               {{QStringLiteral("Bankable"), K::Flag}, {QStringLiteral("DenominationAmount"), K::Float}},
                               {}});
    venue::DeclareBorrowedColumns({QStringLiteral("tblCashroom"), {{QStringLiteral("CashFloat"), K::Float}}, {}});
}

} // namespace objects
