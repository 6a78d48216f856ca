#include "objects/venue/tip.h"

#include <array>

#include "framework/bo/boservices.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "platform/clock.h"
#include "services/cardmask.h"

using namespace framework::db;

namespace objects::venue {

TmgrTip* TipRef = nullptr;

TTipType IntegerAsTipType(int value) { return value == 1 ? ttCash : ttCreditCard; }
TTipState IntegerAsTipState(int value) { return value == 1 ? tsValidated : tsPending; }

QString TipTypeAsString(TTipType type) {
    switch (type) {
    case ttCreditCard:
        return QStringLiteral("Credit Card");
    case ttCash:
        return QStringLiteral("Cash");
    }
    return {};
}

TTip::TTip() {
    DB = std::make_unique<TTipDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TipRef;
    LoadFromReferenceFlag = TipRef != nullptr;
}

void TTip::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTip*>(source);
    if (!s)
        return;
    DateTime = s->DateTime;
    State = s->State;
    RefID = s->RefID;
    Till.Assign(&s->Till);
    Location.Assign(&s->Location);
    Clerk.Assign(&s->Clerk);
    CardNumber = s->CardNumber;
    ExpiryString = s->ExpiryString;
    Authorisation = s->Authorisation;
    SaleTotal = s->SaleTotal;
    Tendered = s->Tendered;
    TaxTotal = s->TaxTotal;
    TipAmount = s->TipAmount;
    PriorAuthAmount = s->PriorAuthAmount;
    TipType = s->TipType;
    TableID = s->TableID;
    TipEntered = s->TipEntered;
    Downloaded = s->Downloaded;
    MediaMatch = s->MediaMatch;
    SaleID = s->SaleID;
    Handled = s->Handled;
    OwnedPending = s->OwnedPending;
}

void TTip::Clear() {
    TBASEObject::Clear();
    DateTime = 0;
    State = tsPending;
    RefID = 0;
    Till.Clear();
    Location.Clear();
    Clerk.Clear();
    CardNumber.clear();
    ExpiryString.clear();
    Authorisation = SaleTotal = Tendered = TaxTotal = TipAmount = PriorAuthAmount = TableID = SaleID = 0;
    TipType = ttCreditCard;
    TipEntered = Downloaded = MediaMatch = Handled = OwnedPending = false;
}

void TTip::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    if (Till.ID != 0)
        Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
}

QString TTip::TipLineKey() {
    // The key needs the till alone: a list's location and clerk stay for
    // whoever asks for them (LoadOwned).
    if (OwnedPending && Till.ID != 0)
        Till.Load();
    return QString::number(Till.LogicalID).rightJustified(5, QLatin1Char('0')) +
           QString::number(RefID).rightJustified(5, QLatin1Char('0'));
}

bool TTip::VerifyDownloaded() {
    TdsdZavarUviager* source = ApplicationDatasource();
    if (!source)
        return false;
    const qint64 sale = source->Query_tblSale_TipLineExists(TipLineKey(), DateTime);
    if (sale <= 0)
        return false;
    Downloaded = true;
    SaleID = qint32(sale);
    MediaMatch = source->Query_tblSaleTransaction_CCMatch(sale, (double(Tendered) + double(TipAmount)) / 100.0);
    SetChanged();
    Save();
    return true;
}

qint32 TTip::GetSaleNumber() const {
    if (SaleID == 0)
        return 0;
    TdsdZavarUviager* source = ApplicationDatasource();
    return source ? qint32(source->Query_tblSale_Number(SaleID)) : 0;
}

namespace {
// A tip row's columns, in the order the kind writes and reads them.
enum TTipColumn {
    tcDateTime, tcState, tcRefID, tcTillID, tcLocationID, tcClerkID, tcCardNumber, tcExpiryString, tcAuthorisation,
    tcSaleTotal, tcTendered, tcTaxTotal, tcTipAmount, tcPriorAuthAmount, tcTipType, tcTableID, tcTipEntered,
    tcDownloaded, tcMediaMatch, tcSaleID, tcHandled, tcColumnCount
};
constexpr std::array<const char*, tcColumnCount> kTipColumns = {
    "DateTime", "State", "RefID", "TillID", "LocationID", "ClerkID", "CardNumber", "ExpiryString",
    "Authorisation", "SaleTotal", "Tendered", "TaxTotal", "TipAmount", "PriorAuthAmount", "TipType",
    "TableID", "TipEntered", "Downloaded", "MediaMatch", "SaleID", "Handled"};

// Where each tip column sits in a result. A list reads thousands of rows of
// one result, so the names are looked up once (as FieldByName finds a name:
// the first column spelt the same, else the first the same in any letter
// case) and then read by position; a result whose column names differ from
// the ones last seen is looked up afresh. One per thread.
class TTipColumnPositions {
public:
    const std::array<int, tcColumnCount>& Of(const TBASEQuery& query) {
        const int n = query.FieldCount();
        bool same = n == int(seen_.size());
        for (int i = 0; same && i < n; ++i)
            same = query.FieldName(i) == seen_[i];
        if (!same)
            find(query);
        return at_;
    }

private:
    void find(const TBASEQuery& query) {
        seen_.clear();
        for (int i = 0; i < query.FieldCount(); ++i)
            seen_ << query.FieldName(i);
        for (int c = 0; c < tcColumnCount; ++c) {
            const QString name = QLatin1String(kTipColumns[size_t(c)]);
            int at = int(seen_.indexOf(name));
            if (at < 0) {
                const QString lower = name.toLower();
                for (int i = 0; i < seen_.size() && at < 0; ++i)
                    if (seen_[i].toLower() == lower)
                        at = i;
            }
            at_[size_t(c)] = at;
        }
    }
    QStringList seen_;
    std::array<int, tcColumnCount> at_{};
};
} // namespace

void TTipDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : kTipColumns)
        lines.Add(QLatin1String(c));
}

void TTipDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TTip*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlDate(t->DateTime));
    lines.AddValue(SqlInt(t->State));
    lines.AddValue(SqlInt(t->RefID));
    lines.AddValue(SqlInt(t->Till.ID));
    lines.AddValue(SqlInt(t->Location.ID));
    lines.AddValue(SqlInt(t->Clerk.ID));
    lines.AddValue(SqlText(t->CardNumber));
    lines.AddValue(SqlText(t->ExpiryString));
    for (qint32 v : {t->Authorisation, t->SaleTotal, t->Tendered, t->TaxTotal, t->TipAmount, t->PriorAuthAmount})
        lines.AddValue(SqlInt(v));
    lines.AddValue(SqlInt(t->TipType));
    lines.AddValue(SqlInt(t->TableID));
    lines.AddValue(SqlBool(t->TipEntered));
    lines.AddValue(SqlBool(t->Downloaded));
    lines.AddValue(SqlBool(t->MediaMatch));
    lines.AddValue(SqlInt(t->SaleID));
    lines.AddValue(SqlBool(t->Handled));
}

void TTipDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = static_cast<TTip*>(OwnerObject());
    thread_local TTipColumnPositions positions;
    const std::array<int, tcColumnCount>& at = positions.Of(query);
    // A column the result lacks raises as a read by name does.
    auto field = [&](TTipColumn c) {
        const int i = at[size_t(c)];
        return i >= 0 ? query.Field(i) : FieldByLatin1Name(query, kTipColumns[size_t(c)]);
    };
    t->DateTime = field(tcDateTime).AsDateTime();
    t->State = IntegerAsTipState(field(tcState).AsInteger());
    t->RefID = field(tcRefID).AsInteger();
    t->Till.ID = field(tcTillID).AsInteger();
    t->Location.ID = field(tcLocationID).AsInteger();
    t->Clerk.ID = field(tcClerkID).AsInteger();
    t->OwnedPending = true;
    if (!OwnerObject()->OwnerManager) // a single row, not a list's
        t->LoadOwned();
    t->CardNumber = field(tcCardNumber).AsString();
    t->ExpiryString = field(tcExpiryString).AsString();
    t->Authorisation = field(tcAuthorisation).AsInteger();
    t->SaleTotal = field(tcSaleTotal).AsInteger();
    t->Tendered = field(tcTendered).AsInteger();
    t->TaxTotal = field(tcTaxTotal).AsInteger();
    t->TipAmount = field(tcTipAmount).AsInteger();
    t->PriorAuthAmount = field(tcPriorAuthAmount).AsInteger();
    t->TipType = IntegerAsTipType(field(tcTipType).AsInteger());
    t->TableID = field(tcTableID).AsInteger();
    t->TipEntered = field(tcTipEntered).AsBoolean();
    t->Downloaded = field(tcDownloaded).AsBoolean();
    t->MediaMatch = field(tcMediaMatch).AsBoolean();
    t->SaleID = field(tcSaleID).AsInteger();
    t->Handled = field(tcHandled).AsBoolean();
}

void TTipDB::NextObject(TBASEQuery& query) { static_cast<TmgrTip*>(OwnerManager())->Add()->DB->LoadObject(query); }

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
    if (f.Unreconciled)
        lines.Add(QStringLiteral("  ( COALESCE( Downloaded, ? ) = ? or ( COALESCE( Downloaded, ? ) = ? and COALESCE( MediaMatch, ? ) = ? ) )"),
                  {SqlBool(false), SqlBool(false), SqlBool(false), SqlBool(true), SqlBool(false), SqlBool(false)});
}

TmgrTip::TmgrTip() {
    DB = std::make_unique<TTipDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TipRef;
    LoadFromReferenceFlag = false; // a tip list reads tblTips through its filter
}

void TmgrTip::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TTip*>(object);
    if (!t)
        return;
    const TfltTip& f = Filter;
    if ((f.DateFrom >= 1.0 && t->DateTime < f.DateFrom) || (f.PendingOnly && t->State != tsPending) ||
        (f.TillID != 0 && t->Till.ID != f.TillID) || (f.ClerkID != 0 && t->Clerk.ID != f.ClerkID) ||
        (f.LocationID != 0 && t->Location.ID != f.LocationID) ||
        (!f.AuthorisationLike.isEmpty() &&
         !QString::number(t->Authorisation).contains(f.AuthorisationLike, Qt::CaseInsensitive)) ||
        (!f.CardNumberLike.isEmpty() && !t->CardNumber.contains(f.CardNumberLike, Qt::CaseInsensitive)) ||
        (f.Unreconciled && t->Downloaded && t->MediaMatch))
        return;
    Add()->Assign(t);
}

bool AddTipObject(platform::TDateTime dateTime, int stateCode, qint32 refID, qint32 tillNumber, qint32 locationNumber,
                  qint32 clerkNumber, const char* cardNumber, const char* expiry, qint32 authorisation,
                  qint32 saleTotal, qint32 tendered, qint32 taxTotal, qint32 tipAmount, qint32 priorAuthAmount,
                  int tipTypeCode, qint32 table) {
    auto tip = std::make_unique<TTip>();
    tip->DateTime = dateTime;
    tip->State = IntegerAsTipState(stateCode);
    tip->RefID = refID;
    tip->Till.LogicalID = tillNumber;
    tip->Till.MatchByKey = true;
    tip->Till.Load();
    const bool tillFound = tip->Till.ID != 0;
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
    return !tip->DB->IsSaveErr() && tip->ID != 0;
}

namespace {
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

bool UpdateTipObject(qint32 tillNumber, qint32 refID, int state) {
    return runTipStatement(QStringLiteral("update tblTips set State = ? where TillID = (select ID from tblTill where "
                                          "LogicalID = ?) and RefID = ?"),
                           {SqlInt(state), SqlInt(tillNumber), SqlInt(refID)});
}

bool DeleteTipObject(qint32 authorisation, qint32 tillNumber, qint32 refID) {
    return runTipStatement(QStringLiteral("delete from tblTips where TillID = (select ID from tblTill where LogicalID = ?) "
                                          "and Authorisation = ? and RefID = ?"),
                           {SqlInt(tillNumber), SqlInt(authorisation), SqlInt(refID)});
}

void VenueTipOffice::AddTipObject(const dispatch::TipRow& tip) {
    const QByteArray card = tip.CardNumber.toLatin1(), expiry = tip.Expiry.toLatin1();
    venue::AddTipObject(platform::toDateTimeValue(platform::clock().now()), tip.State, qint32(tip.RefID), tip.TillID,
                        qint32(tip.LocationID), qint32(tip.ClerkID), card.constData(), expiry.constData(),
                        tip.Authorisation, tip.SaleTotal, tip.Tendered, tip.TaxTotal, tip.TipAmount, tip.PriorAuthAmount,
                        tip.TipType, qint32(tip.TableID));
}

void VenueTipOffice::UpdateTipObject(uint16_t tillId, uint32_t reference, int state) {
    venue::UpdateTipObject(tillId, qint32(reference), state);
}

VenueTipOffice& TipOffice() {
    static VenueTipOffice office;
    return office;
}

void InstallTipKind() {
    // The sale carrying a tip line: the key against characters 7 to 22 of
    // the item's StringData, trailing blanks ignored on both sides.
    if (!ProcedureProvided(QStringLiteral("Query_tblSale_TipLineExists")))
        RegisterReadProcedure(QStringLiteral("Query_tblSale_TipLineExists"), [](TProcContext& c, const TSqlValues& a) {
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
    DeclareMergedTable({kTipTable,
                        {{QStringLiteral("DateTime"), TColumnKind::DateTime},
                         {QStringLiteral("State"), TColumnKind::Integer},
                         {QStringLiteral("RefID"), TColumnKind::Integer},
                         {QStringLiteral("TillID"), TColumnKind::Integer},
                         {QStringLiteral("LocationID"), TColumnKind::Integer},
                         {QStringLiteral("ClerkID"), TColumnKind::Integer},
                         {QStringLiteral("CardNumber"), TColumnKind::Text, 40},
                         {QStringLiteral("ExpiryString"), TColumnKind::Text, 10},
                         {QStringLiteral("Authorisation"), TColumnKind::Integer},
                         {QStringLiteral("SaleTotal"), TColumnKind::Integer},
                         {QStringLiteral("Tendered"), TColumnKind::Integer},
                         {QStringLiteral("TaxTotal"), TColumnKind::Integer},
                         {QStringLiteral("TipAmount"), TColumnKind::Integer},
                         {QStringLiteral("PriorAuthAmount"), TColumnKind::Integer},
                         {QStringLiteral("TipType"), TColumnKind::Integer},
                         {QStringLiteral("TableID"), TColumnKind::Integer},
                         {QStringLiteral("TipEntered"), TColumnKind::Flag},
                         {QStringLiteral("Downloaded"), TColumnKind::Flag},
                         {QStringLiteral("MediaMatch"), TColumnKind::Flag},
                         {QStringLiteral("SaleID"), TColumnKind::Integer},
                         {QStringLiteral("Handled"), TColumnKind::Flag}},
                        {},
                        {{QStringLiteral("TillID"), QStringLiteral("RefID")}}});
    DeclareMergedTable({QStringLiteral("tblSaleItem"),
                        {{QStringLiteral("SaleID"), TColumnKind::Integer},
                         {QStringLiteral("StockID"), TColumnKind::Integer},
                         {QStringLiteral("StringData"), TColumnKind::Text, 40}},
                        {}});
    DeclareMergedTable({QStringLiteral("tblStock"), {{QStringLiteral("PLU"), TColumnKind::Integer}}, {}});
    DeclareMergedTable({QStringLiteral("tblSale"),
                        {{QStringLiteral("SaleNumber"), TColumnKind::Integer}, {QStringLiteral("SaleDate"), TColumnKind::DateTime}},
                        {}});
    DeclareMergedTable({QStringLiteral("tblSaleTransaction"),
                        {{QStringLiteral("SaleID"), TColumnKind::Integer},
                         {QStringLiteral("MediaID"), TColumnKind::Integer},
                         {QStringLiteral("Amount"), TColumnKind::Float}},
                        {}});
    if (!TipRef) {
        TipRef = new TmgrTip();
        TipRef->SetAsReference();
    }
}

void RemoveTipKind() {
    delete TipRef;
    TipRef = nullptr;
}

} // namespace objects::venue
