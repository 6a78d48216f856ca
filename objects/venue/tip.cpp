/*
 * Keeps the tips that tills report as rows of tblTips and ties them to the sales they belong to. A
 * report comes in through VenueTipOffice, whose AddTipObject turns the till, location and clerk
 * numbers into objects and saves a row only when all three are found. Later state changes and
 * deletions go straight to the table as SQL, past any TTip already in memory. VerifyDownloaded
 * looks for the sale that carries the tip's key and notes the result on the tip. InstallTipKind
 * supplies the table declaration, the sale lookups and the shared TipRef, which is null before it
 * runs and after RemoveTipKind.
 */
#include "objects/venue/tip.h"

#include "framework/bo/boservices.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "platform/clock.h"
#include "services/cardmask.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Read at the moment a TTip or TmgrTip is constructed, so one built before InstallTipKind is
// handed null.
TmgrTip* TipRef = nullptr;

// Code 1 is the one value told apart; any other number, known or not, becomes a credit card tip
// here and a pending one below.
TTipType IntegerAsTipType(int value) { return value == 1 ? ttCash : ttCreditCard; }
TTipState IntegerAsTipState(int value) { return value == 1 ? tsValidated : tsPending; }

QString TipTypeAsString(TTipType type) {
    switch (type) {
    case ttCreditCard:
        return QStringLiteral("Credit Card");
    case ttCash:
        return QStringLiteral("Cash");
    }
    // Reached only by a value outside the two enumerators; the caller then gets a null string.
    return {};
}

const TKindDecl<TTip>& TTip::Kind() {
    using T = TTip;
    // State and TipType get their own readers so that a stored number outside the enum still ends
    // up as one of its values.
    auto state = Column<&T::State>("State");
    state.read = [](T& t, const TFieldValue& f) { t.State = IntegerAsTipState(f.AsInteger()); };
    auto tipType = Column<&T::TipType>("TipType");
    tipType.read = [](T& t, const TFieldValue& f) { t.TipType = IntegerAsTipType(f.AsInteger()); };
    // A row read into a list names its till, location and clerk by ID only;
    // a single row loads them at once.
    auto clerk = Reference<&T::Clerk>("ClerkID", crPlain);
    // LoadOwned works from the till and location IDs as well, which is why ClerkID stands behind
    // TillID and LocationID in the column list below: with columns read in that order, both IDs
    // are set by the time this reader loads them.
    clerk.read = [](T& t, const TFieldValue& f) {
        t.Clerk.ID = f.AsInteger();
        t.OwnedPending = true;
        if (!t.OwnerManager)
            t.LoadOwned();
    };
    // Built on the first call and shared from then on; the readers set up above are taken into it
    // that one time.
    static const TKindDecl<T> k{
        kTipTable,
        {Column<&T::DateTime>("DateTime", 0, crPlain, TColumnKind::DateTime), state, Column<&T::RefID>("RefID"),
         Reference<&T::Till>("TillID", crPlain), Reference<&T::Location>("LocationID", crPlain), clerk,
         Column<&T::CardNumber>("CardNumber", 40, crSecret), Column<&T::ExpiryString>("ExpiryString", 10),
         Column<&T::Authorisation>("Authorisation"), Column<&T::SaleTotal>("SaleTotal"),
         Column<&T::Tendered>("Tendered"), Column<&T::TaxTotal>("TaxTotal"), Column<&T::TipAmount>("TipAmount"),
         Column<&T::PriorAuthAmount>("PriorAuthAmount"), tipType, Column<&T::TableID>("TableID"),
         Column<&T::TipEntered>("TipEntered"), Column<&T::Downloaded>("Downloaded"),
         Column<&T::MediaMatch>("MediaMatch"), Column<&T::SaleID>("SaleID"), Column<&T::Handled>("Handled")},
        {{}, {}, {}, {{QStringLiteral("TillID"), QStringLiteral("RefID")}}}};
    return k;
}

TTip::TTip() : TKindObject(TipRef) { GUI->ShowRemovedAsInactive = true; }

// Does nothing unless a row's ClerkID was read since the last call, so callers may repeat it
// freely. A tip filled by hand, as in AddTipObject, never has the flag set and loads its parts
// itself.
void TTip::LoadOwned() {
    if (!OwnedPending)
        return;
    // Cleared before the loads, so a call arriving while they run returns at once.
    OwnedPending = false;
    if (Till.ID != 0)
        Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
}

// Builds the text by which a sale item names this tip: till number, then reference, each padded to
// five digits. Till 12 with reference 345 gives "0001200345". Padding never cuts, so a reference
// of 123456 makes the key eleven characters long. OwnedPending stays set here, leaving the
// location and clerk for LoadOwned to fetch later.
QString TTip::TipLineKey() {
    // The key needs the till alone: a list's location and clerk stay for
    // whoever asks for them (LoadOwned).
    if (OwnedPending && Till.ID != 0)
        Till.Load();
    return QString::number(Till.LogicalID).rightJustified(5, QLatin1Char('0')) +
           QString::number(RefID).rightJustified(5, QLatin1Char('0'));
}

// True means a sale with this tip's key, dated at or after the tip, was found; MediaMatch may
// still be false then. Without a data source or a sale the tip is left unchanged and unsaved.
bool TTip::VerifyDownloaded() {
    TdsdZavarUviager* source = ApplicationDatasource();
    if (!source)
        return false;
    const qint64 sale = source->Query_tblSale_TipLineExists(TipLineKey(), DateTime);
    if (sale <= 0)
        return false;
    Downloaded = true;
    SaleID = qint32(sale);
    // The two amounts are added as doubles, so the sum cannot overflow 32 bits and the division
    // keeps the fraction: 2000 tendered with a tip of 350 is looked up as 23.5.
    MediaMatch = source->Query_tblSaleTransaction_CCMatch(sale, (double(Tendered) + double(TipAmount)) / 100.0);
    SetChanged();
    Save();
    return true;
}

// Returns 0 both for a tip not yet tied to a sale and when there is no data source to ask.
qint32 TTip::GetSaleNumber() const {
    if (SaleID == 0)
        return 0;
    TdsdZavarUviager* source = ApplicationDatasource();
    return source ? qint32(source->Query_tblSale_Number(SaleID)) : 0;
}

// Turns the owning list's filter into SQL conditions; a TTipDB whose owner is not a TmgrTip gets
// none and so reads unfiltered. TmgrTip::Matches applies the same criteria in memory, so a change
// to one needs the same change in the other.
void TTipDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTip*>(OwnerManager());
    if (!m)
        return;
    const TfltTip& f = m->Filter;
    AddDateAfterCondition(lines, QStringLiteral("DateTime"), f.DateFrom);
    if (f.PendingOnly)
        lines.Add(QStringLiteral("  State = 0 "));
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), f.ClerkID);
    AddIntegerCondition(lines, QStringLiteral("TillID"), f.TillID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), f.LocationID);
    AddSubstringCondition(lines, QStringLiteral("Authorisation"), f.AuthorisationLike);
    AddSubstringCondition(lines, QStringLiteral("CardNumber"), f.CardNumberLike);
    // COALESCE makes a null flag count as false. A tip with Downloaded null passes by the first
    // half, one with Downloaded true and MediaMatch null by the second, and only a tip with both
    // true is left out. The six values are bound in the order of the question marks.
    if (f.Unreconciled)
        lines.Add(QStringLiteral("  ( COALESCE( Downloaded, ? ) = ? or ( COALESCE( Downloaded, ? ) = ? and COALESCE( MediaMatch, ? ) = ? ) )"),
                  {SqlBool(false), SqlBool(false), SqlBool(false), SqlBool(true), SqlBool(false), SqlBool(false)});
}

// A tip list reads tblTips through its filter.
TmgrTip::TmgrTip() : TKindManager(TipRef, false) { GUI->ShowRemovedAsInactive = true; }

// A criterion left at 0, empty or false rejects nothing, and a DateFrom below 1.0 counts as no
// date. A tip exactly at DateFrom stays in. Authorisation is searched as decimal text, so "23"
// keeps 1234.
bool TmgrTip::Matches(const TTip& tip) const {
    const TTip* t = &tip;
    const TfltTip& f = Filter;
    return !((f.DateFrom >= 1.0 && t->DateTime < f.DateFrom) || (f.PendingOnly && t->State != tsPending) ||
             (f.TillID != 0 && t->Till.ID != f.TillID) || (f.ClerkID != 0 && t->Clerk.ID != f.ClerkID) ||
             (f.LocationID != 0 && t->Location.ID != f.LocationID) ||
             (!f.AuthorisationLike.isEmpty() &&
              !QString::number(t->Authorisation).contains(f.AuthorisationLike, Qt::CaseInsensitive)) ||
             (!f.CardNumberLike.isEmpty() && !t->CardNumber.contains(f.CardNumberLike, Qt::CaseInsensitive)) ||
             (f.Unreconciled && t->Downloaded && t->MediaMatch));
}

// Returns true only when the row was stored. The till, location and clerk arrive as the numbers
// users know, not as table IDs, and one that cannot be found refuses the whole tip with a line in
// the log.
bool AddTipObject(platform::TDateTime dateTime, int stateCode, qint32 refID, qint32 tillNumber, qint32 locationNumber,
                  qint32 clerkNumber, const char* cardNumber, const char* expiry, qint32 authorisation,
                  qint32 saleTotal, qint32 tendered, qint32 taxTotal, qint32 tipAmount, qint32 priorAuthAmount,
                  int tipTypeCode, qint32 table) {
    auto tip = std::make_unique<TTip>();
    tip->DateTime = dateTime;
    tip->State = IntegerAsTipState(stateCode);
    tip->RefID = refID;
    tip->Till.LogicalID = tillNumber;
    // Makes Load search by the LogicalID just set, since the ID is still unknown; an ID of 0
    // afterwards means there is no such till.
    tip->Till.MatchByKey = true;
    tip->Till.Load();
    const bool tillFound = tip->Till.ID != 0;
    // A location number that was given is used alone: if it is unknown the tip is refused, with no
    // falling back to the till's location. Only the number 0 takes the location from the till,
    // which therefore has to be loaded first.
    if (locationNumber != 0) {
        tip->Location.LogicalID = locationNumber;
        tip->Location.LoadFromLocationReferenceByLogicalID();
    } else if (tillFound) {
        tip->Location.ID = tip->Till.Location.ID;
        tip->Location.LoadFromLocationReference();
    }
    const bool locationFound = tip->Location.ID != 0 && tip->Location.LocationReference();
    tip->Clerk.LogicalID = clerkNumber;
    tip->Clerk.MatchByKey = true;
    tip->Clerk.Load();
    // A null pointer is taken as empty text.
    tip->CardNumber = QString::fromLatin1(cardNumber ? cardNumber : "");
    tip->ExpiryString = QString::fromLatin1(expiry ? expiry : "");
    tip->Authorisation = authorisation;
    tip->SaleTotal = saleTotal;
    tip->Tendered = tendered;
    tip->TaxTotal = taxTotal;
    tip->TipAmount = tipAmount;
    tip->PriorAuthAmount = priorAuthAmount;
    tip->TipType = IntegerAsTipType(tipTypeCode);
    tip->TableID = table;
    if (!tillFound || !locationFound || !tip->Clerk.IsLoaded()) {
        // Only the first missing part is named, in the order till, location, clerk. The card
        // number is masked before it reaches the log. The last arg call fills %4 and %5 in one
        // pass, so nothing in the card text can be mistaken for a place marker.
        LogLine(QStringLiteral("TTip"), QStringLiteral("Card tip of till %1 (location %2, clerk %3, card %4) not stored: %5")
                                            .arg(tillNumber)
                                            .arg(locationNumber)
                                            .arg(clerkNumber)
                                            .arg(services::MaskedCardNumber(tip->CardNumber),
                                                 !tillFound       ? QStringLiteral("no such till")
                                                 : !locationFound ? QStringLiteral("no such location")
                                                                  : QStringLiteral("no such clerk")));
        return false;
    }
    tip->SetNew();
    tip->Save();
    // A save without an error is not enough: the row must also have received its ID.
    return !tip->DB->IsSaveErr() && tip->ID != 0;
}

namespace {
// Runs one statement through the DB object of a throwaway TTip. True says that the statement ran,
// not that it touched a row, since no row count is looked at; an exception of any kind turns into
// false.
bool runTipStatement(const QString& sql, const TSqlValues& values) {
    try {
        TTip probe;
        TSQLStrings lines;
        lines.Add(sql, values);
        auto q = probe.DB->ExecuteSQL(lines);
        return q && q->IsSuccessful();
    } catch (...) {
        return false;
    }
}
} // namespace

// The subselect translates the till's number into the ID that tblTips stores. For an unknown till
// it yields null, which equals nothing, so no row changes.
bool UpdateTipObject(qint32 tillNumber, qint32 refID, int state) {
    return runTipStatement(QStringLiteral("update tblTips set State = ? where TillID = (select ID from tblTill where "
                                          "LogicalID = ?) and RefID = ?"),
                           {SqlInt(state), SqlInt(tillNumber), SqlInt(refID)});
}

// Asks for the authorisation as well as the till and reference, so a row that differs in any of
// them stays. The values follow the question marks (till, authorisation, reference), not the
// parameter order.
bool DeleteTipObject(qint32 authorisation, qint32 tillNumber, qint32 refID) {
    return runTipStatement(QStringLiteral("delete from tblTips where TillID = (select ID from tblTill where LogicalID = ?) "
                                          "and Authorisation = ? and RefID = ?"),
                           {SqlInt(tillNumber), SqlInt(authorisation), SqlInt(refID)});
}

// The tip is dated with the clock's current time, not with anything from the row. The outcome is
// not passed on, so a refused tip shows only in the log.
void VenueTipOffice::AddTipObject(const dispatch::TipRow& tip) {
    // Held in named variables because constData points into them and must stay valid throughout
    // the call.
    const QByteArray card = tip.CardNumber.toLatin1(), expiry = tip.Expiry.toLatin1();
    // The venue:: prefix reaches the free function; the bare name would find this member instead.
    venue::AddTipObject(platform::toDateTimeValue(platform::clock().now()), tip.State, qint32(tip.RefID), tip.TillID,
                        qint32(tip.LocationID), qint32(tip.ClerkID), card.constData(), expiry.constData(),
                        tip.Authorisation, tip.SaleTotal, tip.Tendered, tip.TaxTotal, tip.TipAmount, tip.PriorAuthAmount,
                        tip.TipType, qint32(tip.TableID));
}

void VenueTipOffice::UpdateTipObject(uint16_t tillId, uint32_t reference, int state) {
    venue::UpdateTipObject(tillId, qint32(reference), state);
}

// The office is created on the first call, and each caller shares that one object.
VenueTipOffice& TipOffice() {
    static VenueTipOffice office;
    return office;
}

// A lookup that is already provided is kept, so the two below are registered only where none
// exists. TipRef is created last, once the table and the columns it relies on are declared.
void InstallTipKind() {
    // The sale carrying a tip line: the key against characters 7 to 22 of
    // the item's StringData, trailing blanks ignored on both sides.
    if (!ProcedureProvided(QStringLiteral("Query_tblSale_TipLineExists")))
        RegisterReadProcedure(QStringLiteral("Query_tblSale_TipLineExists"), [](TProcContext& c, const TSqlValues& a) {
            // A key of "0001200345" fills characters 7 to 16 of StringData, and the blanks up to
            // 22 are trimmed away. Conditions on S and SA in the where clause drop items lacking a
            // stock row or a sale, despite the outer joins. The earliest matching sale comes
            // first.
            return c.Select(QStringLiteral("select SA.ID as SaleID from tblSaleItem SI "
                                           "left outer join tblStock S on (S.ID = SI.StockID) "
                                           "left outer join tblSale SA on (SA.ID = SI.SaleID) "
                                           "where S.PLU = 19502 and rtrim(substr(SI.StringData, 7, 16)) = rtrim(?) "
                                           "and SA.SaleDate >= ? order by SA.SaleDate, SA.ID"),
                            {a[0], a[1]});
        });
    if (!ProcedureProvided(QStringLiteral("Query_tblSale_Number")))
        RegisterReadProcedure(QStringLiteral("Query_tblSale_Number"), [](TProcContext& c, const TSqlValues& a) {
            return c.Select(QStringLiteral("select SaleNumber from tblSale where ID = ?"), {a[0]});
        });
    DeclareKindTable<TTip>();
    DeclareBorrowedColumns({QStringLiteral("tblSaleItem"),
                        {{QStringLiteral("SaleID"), TColumnKind::Integer},
                         {QStringLiteral("StockID"), TColumnKind::Integer},
                         {QStringLiteral("StringData"), TColumnKind::Text, 255}},
                        {}});
    DeclareBorrowedColumns({QStringLiteral("tblStock"), {{QStringLiteral("PLU"), TColumnKind::Integer}}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblSale"),
                        {{QStringLiteral("SaleNumber"), TColumnKind::Text, 20}, {QStringLiteral("SaleDate"), TColumnKind::DateTime}},
                        {}});
    DeclareBorrowedColumns({QStringLiteral("tblSaleTransaction"),
                        {{QStringLiteral("SaleID"), TColumnKind::Integer},
                         {QStringLiteral("MediaID"), TColumnKind::Integer},
                         {QStringLiteral("Amount"), TColumnKind::Float}},
                        {}});
    MakeReference<TmgrTip>(TipRef);
}

// Undoes only the shared reference; the registered lookups and declared tables remain. Setting the
// pointer to null makes a second call harmless and lets InstallTipKind create a new one.
void RemoveTipKind() {
    delete TipRef;
    TipRef = nullptr;
}

} // namespace objects::venue
