#pragma once
// A stand's cash reconciliation: the counts read from the cash room
// (tblCashroom, tblCashroomMedia, tblCashMedia), the tills' media takings
// (tblEventTillClerkMedia) and the tills' floats (tblEventLocationTillFloat),
// the two cash-room completeness checks, and TEventLocationCalc, which turns
// them and the stand sheet's sums into the stand's figures.
//
// Every count is 0 for a stand without an event or location, for no row
// and for a NULL sum. A count whose statement fails raises.
//
// The float is taken off the counted cash once: the cash-room count is the
// bankable loose cash less the float recorded with the cash-room counts of
// bankable cash; the other count (non-bankable cash media and the tills'
// other media) takes off the float recorded with its own counts only when
// the bankable counts recorded none; and the floats issued to the tills
// (the bank count) come off only when the cash room recorded none.
//
// Threads: the stand's thread and its director.

#include <QString>

namespace objects {

class TEventLocation;

double CalculateCashroomCashCount(TEventLocation& stand);
double CalculateCashroomOtherCount(TEventLocation& stand);
double CalculateCreditCount(TEventLocation& stand);
double CalculateCashroomBankCount(TEventLocation& stand);
// The float recorded with the stand's cash-room counts (their largest):
// with the bankable cash, else with the other cash media.
double CashroomRecordedFloat(TEventLocation& stand);

// True when every till of the stand's location has a cash-room count with a
// cashier for the event; tills lists the logical IDs of those without.
bool ValidateCashroomsEntered(TEventLocation& stand, QString& tills);
// True when the stand has at least one cash-room count for the event.
bool ValidateCashroomEntered(TEventLocation& stand);

struct TEventLocationFigures {
    double TipSalesValue = 0, PhysicalSalesValue = 0, TillSalesValue = 0;
    double CashroomCashCount = 0, CashroomBankCount = 0, CashroomOtherCount = 0;
    double CashCountValue = 0, OtherCountValue = 0, CreditCountValue = 0, CashTotal = 0;
    double PhysicalAndTillDiff = 0, PhysicalAndCashDiff = 0, CashAndPhysicalDiff = 0, CashAndTillDiff = 0;
};

class TEventLocationCalc {
public:
    explicit TEventLocationCalc(TEventLocation* stand) : Stand(stand) {}
    TEventLocation* Stand;
    // Every figure in one pass: the stand sheet and the five statements.
    TEventLocationFigures Recalculations();
    // Each getter recalculates first, so it always answers for the
    // stand as it is; a caller showing every figure reads Recalculations
    // once instead.
    double GetTipSalesValue() { return Recalculations().TipSalesValue; }
    double GetPhysicalSalesValue() { return Recalculations().PhysicalSalesValue; }
    double GetTillSalesValue() { return Recalculations().TillSalesValue; }
    double GetCashCountValue() { return Recalculations().CashCountValue; }
    double GetOtherCountValue() { return Recalculations().OtherCountValue; }
    double GetCreditCountValue() { return Recalculations().CreditCountValue; }
    double GetCashTotal() { return Recalculations().CashTotal; }
    double GetPhysicalAndTillDiff() { return Recalculations().PhysicalAndTillDiff; }
    double GetPhysicalAndCashDiff() { return Recalculations().PhysicalAndCashDiff; }
    double GetCashAndPhysicalDiff() { return Recalculations().CashAndPhysicalDiff; }
    double GetCashAndTillDiff() { return Recalculations().CashAndTillDiff; }
};

// The columns the counts read, joined to their tables.
void InstallEventLocationCalcKinds();

} // namespace objects
