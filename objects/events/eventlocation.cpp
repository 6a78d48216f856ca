/*
 * Keeps one location's part in one event: its counts, its status and its stand sheet, and the list
 * of such stands belonging to an event. The column declaration maps a stand to its table, with its
 * own handling for the event, the calculation type and the status. The sheet is created empty,
 * loaded or saved through the subject methods, which tie it to the stand's event and location.
 * Validation moves Status between open and validated, and Save compares it with LoadedStatus to
 * decide whether the stock adjustment must run. The Copy methods fill in counts on the sheet in
 * memory; nothing is stored until the stand or sheet is saved.
 */
#include "objects/events/eventlocation.h"
#include "objects/events/eventvalues.h"
#include "objects/events/eventlocationcalc.h"

#include "framework/common/exceptions.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "framework/db/appservices.h"
#include "objects/events/event.h"
#include "objects/events/eventlocationstock.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

QString EventLocationStatusToChar(TEventLocationStatus status) {
    switch (status) {
    case elValidated: return QStringLiteral("V");
    case elPosted: return QStringLiteral("P");
    default: return QStringLiteral("O");
    }
}

// Wording for people, not for storage: the posted status reads "Closed" here while its stored
// letter is "P".
QString EventLocationStatusToString(TEventLocationStatus status) {
    switch (status) {
    case elValidated: return QStringLiteral("Validated");
    case elPosted: return QStringLiteral("Closed");
    default: return QStringLiteral("Open");
    }
}

// Case counts here, unlike in the calculation type's SetAsChar: a lower-case "v" reads as open.
TEventLocationStatus CharToEventLocationStatus(const QString& text) {
    if (text == QLatin1String("V"))
        return elValidated;
    if (text == QLatin1String("P"))
        return elPosted;
    return elOpen;
}

QString TEventLocationCalculationType::GetAsChar() const {
    return Value == elcManager ? QStringLiteral("Y") : Value == elcManagerExt ? QStringLiteral("E") : QStringLiteral("N");
}

// Text other than Y or E, empty text included, gives the normal type, so reading a row always sets
// a value.
void TEventLocationCalculationType::SetAsChar(const QString& text) {
    const QString t = text.toUpper();
    Value = t == QLatin1String("Y") ? elcManager : t == QLatin1String("E") ? elcManagerExt : elcNormal;
}

void TEventLocationCalculationType::SetAsInteger(qint64 n) {
    // Tested on the full number before the cast: the enum is one byte wide, so 258 would otherwise
    // turn into 2.
    if (n >= 0 && n <= 2)
        Value = TEnumEventLocationCalculationType(n);
}

// The order follows the enum values 0, 1, 2, so GetAsInteger can serve as the index into this
// list.
QStringList TEventLocationCalculationType::AsStrings() {
    return {QStringLiteral("Begin Count"), QStringLiteral("Manager Count"),
            QStringLiteral("Manager Count after pre-event transfers")};
}

// ---- TEventLocation ---------------------------------------------------------

namespace {
// A count stored with two decimals.
template <auto M>
TKindColumn<TEventLocation> countColumn(const char* name) {
    // The member is cast to double when written, so the helper serves the integer ClerkCount as
    // well as the money counts.
    auto c = Column<M>(name, 0, crPlain, TColumnKind::Float);
    c.value = [](const TEventLocation& s) { return venue::SqlAmount(double(s.*M)); };
    return c;
}
} // namespace

// The event is written as the stand's event, read only by a stand without
// one; a copy takes the source's event only when it has none, and a clear
// keeps it. Reading the status also makes it the status loaded.
const TKindDecl<TEventLocation>& TEventLocation::Kind() {
    using E = TEventLocation;
    static const TKindDecl<E> k{
        kEventLocationTable,
        {Custom<E>(
             "EventID", TColumnKind::Integer, 0, [](const E& s) { return SqlInt(s.GetEventID()); },
             [](E& s, const TFieldValue& f) {
                 if (!s.Event)
                     s.EventID = f.AsInteger();
             },
             [](E& to, const E& from) {
                 // A stand already attached to event 9 stays with event 9 when a stand of event 7
                 // is copied into it.
                 if (!to.Event)
                     to.Event = from.Event;
                 if (to.EventID == 0)
                     to.EventID = from.EventID;
             },
             [](E&) {}),
         Column<&E::LocationID>("LocationID"), countColumn<&E::CashCount>("CashCount"),
         countColumn<&E::CreditCount>("CreditCount"), countColumn<&E::ClerkCount>("ClerkCount"),
         Custom<E>(
             "ManagerCountBased", TColumnKind::Text, 1, [](const E& s) { return SqlText(s.CalculationType.GetAsChar()); },
             [](E& s, const TFieldValue& f) { s.CalculationType.SetAsChar(f.AsString()); },
             [](E& to, const E& from) { to.CalculationType.Value = from.CalculationType.Value; },
             [](E& s) { s.CalculationType.Clear(); }),
         Custom<E>(
             "Status", TColumnKind::Text, 1, [](const E& s) { return SqlText(s.GetStatusAsChar()); },
             [](E& s, const TFieldValue& f) {
                 s.SetStatusAsChar(f.AsString());
                 // Without this a stand read as posted would look newly posted, and its next save
                 // would run the stock adjustment again.
                 s.LoadedStatus = s.Status;
             },
             [](E& to, const E& from) {
                 // Both are copied, so a copy of a stand posted but not yet saved still counts as
                 // newly posted when it is saved.
                 to.Status = from.Status;
                 to.LoadedStatus = from.LoadedStatus;
             },
             [](E& s) { s.Status = s.LoadedStatus = elOpen; }),
         Column<&E::UnitType>("UnitType", 1)},
        {{},
         {{QStringLiteral("Code"), TColumnKind::Text, 20}},
         {},
         {{QStringLiteral("LocationID"), QStringLiteral("EventID")}, {QStringLiteral("EventID")}}},
        {.deletedByCode = true}};
    return k;
}

TEventLocation::TEventLocation() : TKindObject(nullptr) { Clear(); }

// Defined here because the header only forward-declares the stock list, and the unique_ptr needs
// the complete type to delete it.
TEventLocation::~TEventLocation() = default;

void TEventLocation::ClearRest() {
    // -1 means not entered, which ValidateCashCountEntered tests for; 0 is a real count and cannot
    // serve as the blank.
    CashCount = -1;
    ZeroCashCountAccepted = false;
    InsertExists = ieIgnore;
}

// The attached event's ID is read at each call, so a stand added before its event had an ID picks
// it up later; the stand's own number counts only without an event.
qint32 TEventLocation::GetEventID() const { return Event ? Event->ID : EventID; }

// Reads no lines. An existing list is kept, and its filter is set again each time because the
// stand's event or location may have changed since.
void TEventLocation::CreateSubjects() {
    if (!Stocks)
        Stocks = std::make_unique<TmgrEventLocationStock>();
    Stocks->DB->DirectorCode = DB->DirectorCode;
    Stocks->Filter.EventLocation = this;
    Stocks->Filter.EventID = GetEventID();
    Stocks->Filter.LocationID = LocationID;
    SubjectState = sbCreated;
}

void TEventLocation::LoadSubjects() {
    // Sets the filter first; the reload relies on it to fetch this stand's lines.
    CreateSubjects();
    ReloadFromDB(*Stocks);
    SubjectState = sbActivated;
}

void TEventLocation::DestroySubjects() {
    Stocks.reset();
    SubjectState = sbUncreated;
}

void TEventLocation::SaveSubjects() {
    if (!Stocks)
        return;
    // Every line is stamped again before saving, so lines made before the event had an ID, or
    // taken over from another stand, are stored under this one.
    for (int i = 0; i < Stocks->GetCount(); ++i) {
        Stocks->GetItem(i)->EventLocation = this;
        Stocks->GetItem(i)->EventID = GetEventID();
        Stocks->GetItem(i)->LocationID = LocationID;
    }
    Stocks->Save();
}

void TEventLocation::SetSubjectsNew() {
    if (Stocks)
        Stocks->SetAllNew();
    SubjectState = sbCreated;
}

void TEventLocation::SetSubjectsRemoved() {
    if (Stocks)
        Stocks->SetAllRemoved();
}

// Gives callers a list to work with, empty if none existed; a list already there keeps its lines.
void TEventLocation::ActivateSubjectsWithoutLoad() {
    if (!Stocks)
        CreateSubjects();
}

void TEventLocation::Save() {
    // The stored credit count is the tills' credit-card takings as they are now.
    if (!IsRemoved() && GetEventID() != 0 && LocationID != 0)
        CreditCount = CalculateCreditCount(*this);
    TBASEObject::Save();
    // Leaves LoadedStatus as it was, so a posting whose save failed is still seen as new next
    // time.
    if (DB->IsSaveErr())
        return;
    const qint32 event = GetEventID();
    // Example: loaded V and now P runs the adjustment; saving again finds P against P and does
    // not. It comes after the save, once the stand itself is stored without error.
    if (Status == elPosted && LoadedStatus != elPosted && event != 0) {
        TdsdZavarUviager* ds = ApplicationDatasource();
        // The exception leaves before LoadedStatus is updated, so the next save tries the
        // adjustment again.
        if (!ds || !ds->StoredProc_sp_tblEventLocation_Adjust(event, LocationID))
            throw framework::Exception(QStringLiteral("Error posting event location stock quantities"));
    }
    // The stored status is what the next save is measured against, so a
    // stand posted again after an unposting runs the adjustment again.
    LoadedStatus = Status;
}

// The four status steps change memory only and answer whether the stand is now in the wanted
// state, not whether it moved. A posted stand stays posted here and gives false; it has to be
// unposted first.
bool TEventLocation::UpdateStatusOpen() {
    if (Status == elValidated) {
        Status = elOpen;
        SetChanged();
    }
    return Status == elOpen;
}

bool TEventLocation::UpdateStatusValidated() {
    if (Status == elOpen) {
        Status = elValidated;
        SetChanged();
    }
    // A posted stand has been validated already, so it also answers true.
    return Status == elValidated || Status == elPosted;
}

// An open stand is not moved and gives false: validation cannot be skipped.
bool TEventLocation::UpdateStatusPosted() {
    if (Status == elValidated) {
        Status = elPosted;
        SetChanged();
    }
    return Status == elPosted;
}

bool TEventLocation::UpdateStatusUnposted() {
    if (Status == elPosted) {
        Status = elValidated;
        SetChanged();
    }
    return Status == elValidated;
}

bool TEventLocation::ValidateStocks() {
    ActivateSubjectsWithoutLoad();
    // The cash count is checked only once all end quantities have passed.
    const bool ok = Stocks->ValidateAllEndQuantity() && Stocks->ValidateCashCount();
    Status = ok ? elValidated : elOpen;
    return ok;
}

bool TEventLocation::UpdateStatus() {
    // ValidateStocks overwrites Status whatever it was, so a posted stand must be turned away
    // before it is reached.
    if (Status == elPosted)
        return true;
    return ValidateStocks();
}

// Goes to the datasource by the stand's ID and not through Save, so LoadedStatus keeps its value
// and no stock adjustment runs. False also when there is no datasource.
bool TEventLocation::SaveStatus() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    return ds && ds->Query_tblEventLocation_Status(ID, GetStatusAsChar());
}

// Without a stock list the answer is false with an empty text, which tells "no sheet" apart from
// "counts missing". A sheet without lines passes.
bool TEventLocation::ValidateEndingCountsEntered(QString& list) {
    list.clear();
    if (!Stocks)
        return false;
    int count = 0;
    for (int i = 0; i < Stocks->GetCount(); ++i) {
        TEventLocationStock* line = Stocks->GetItem(i);
        if (line->PhysicalEndQtyPosted)
            continue;
        ++count;
        // With 12 uncounted lines, ten codes are listed, the eleventh adds ",..." and the twelfth
        // adds nothing.
        if (count <= 10)
            list += (list.isEmpty() ? QString() : QStringLiteral(",")) + line->StockCode;
        else if (count == 11)
            list += QStringLiteral(",...");
    }
    return list.isEmpty();
}

namespace {
// Runs f on each line of the sheet; f answers whether it altered the line, and only those lines
// are marked changed. The list itself is marked in either case. Without a sheet nothing happens.
template <class F>
void eachLine(TEventLocation& stand, F f) {
    if (!stand.Stocks)
        return;
    for (int i = 0; i < stand.Stocks->GetCount(); ++i) {
        TEventLocationStock* line = stand.Stocks->GetItem(i);
        if (f(*line))
            line->SetChanged();
    }
    stand.Stocks->SetChanged();
}
} // namespace

// Replaces end counts already entered too, unlike the copies to blank counts below.
void TEventLocation::CopyBeginToEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.PhysicalEndQty = l.OpeningCount();
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyBeginToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        // The flag decides what is blank, not the quantity, so a counted 0 is kept.
        if (l.PhysicalEndQtyPosted)
            return false;
        l.PhysicalEndQty = l.OpeningCount();
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyZeroesToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        if (l.PhysicalEndQtyPosted)
            return false;
        l.PhysicalEndQty = 0;
        // Marks the 0 as a count made, so the line no longer shows up in
        // ValidateEndingCountsEntered.
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyExpectedToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        if (l.PhysicalEndQtyPosted)
            return false;
        const double expected = l.GetEndQtyDynamicAdjusted();
        // A count cannot be below zero: an expected -2 is entered as 0, while 3.5 stays 3.5.
        l.PhysicalEndQty = expected > 0 ? expected : 0;
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

// Sets the close-out quantity on every line, whatever it held before: an end count of 4 gives 4, a
// negative one gives 0.
void TEventLocation::CopyEndCountsToBlankCloseOut() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.CloseOutQty = l.PhysicalEndQty > 0 ? l.PhysicalEndQty : 0;
        return true;
    });
}

void TEventLocation::CopyZeroesToBlankCloseOut() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.CloseOutQty = 0;
        return true;
    });
}

// ---- TEventLocationDB ---------------------------------------------------------

void TEventLocationDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // Comes after the base call because it checks the values that call has put into the lines.
    RefuseImpossibleValues(lines, TableName());
}

// Event and location together identify a stand, so this finds a row already stored for the same
// pair.
void TEventLocationDB::GetValidateSQL(TSQLStrings& lines) {
    auto* s = static_cast<TEventLocation*>(OwnerObject());
    lines.Add(QStringLiteral("select ID from tblEventLocation where EventID = ? and LocationID = ?"),
              {SqlInt(s->GetEventID()), SqlInt(s->LocationID)});
}

// Without a manager, or with one that has no event, the condition stays empty and the select is
// not narrowed to one event.
void TEventLocationDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventLocation*>(OwnerManager()); m && m->Event)
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(m->Event->ID)});
}

// ---- TmgrEventLocation ---------------------------------------------------------

TmgrEventLocation::TmgrEventLocation(TEvent* event) : TKindManager(nullptr), Event(event) {}

// Sets the number beside the pointer, so code reading EventID directly sees the list's event too.
void TmgrEventLocation::Added(TEventLocation& s) {
    s.Event = Event;
    s.EventID = Event ? Event->ID : 0;
}

// Location 0 matches nothing, even if a stand in the list has no location yet. The first match is
// returned; the lock covers the search, not the later use of the pointer.
TEventLocation* TmgrEventLocation::ObjectByLocationID(qint32 locationID) const {
    if (locationID == 0)
        return nullptr;
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->LocationID == locationID)
            return GetItem(i);
    return nullptr;
}

// Pieces that are not numbers or are negative are skipped, not treated as errors: "x, -3, 7" looks
// only for location 7. Empty text gives false.
bool TmgrEventLocation::LocationIDExistsInIDList(const QString& text) const {
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            continue;
        if (ObjectByLocationID(qint32(n)))
            return true;
    }
    return false;
}

QString TmgrEventLocation::GetLocationLogicalIDList() const {
    QStringList ids;
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i) {
        // One query per stand, run while the list is locked.
        const QVariant v = venue::QueryScalar(*GetItem(i)->DB, QStringLiteral("select LogicalID from tblLocation where ID = ?"),
                                              {SqlInt(GetItem(i)->LocationID)});
        // A result that does not convert to a number becomes 0, so the text keeps one entry per
        // stand in list order, as in "3,0,12".
        ids << QString::number(v.toInt());
    }
    return ids.join(QLatin1Char(','));
}

void InstallEventLocationKind() { DeclareTable(TEventLocation::Kind().Table()); }

} // namespace objects
