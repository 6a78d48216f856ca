/*
 * Supplies a location's price levels, timed price level periods, member types and the price level
 * given to a member type, as link rows that a location loads, saves and copies. The installer at
 * the end declares the four tables and registers the four list kinds; from then on the location
 * code drives the lists through their common interface. Comma-separated texts go in and out of
 * three of the lists: setting one marks missing rows removed and adds the new ones, and the
 * database changes only at the next save. Periods are judged against the platform clock by weekday
 * and time of day.
 */
#include "objects/venue/locationpricing.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

namespace {

// Time of day in whole milliseconds, so that two moments compare exactly despite the rounding of
// day fractions: 0.75 gives 64800000, which is 18:00. A fraction that rounds up to a full day,
// 86400000, wraps to 0 and the result stays below one day.
qint64 dayMs(double moment) {
    const double frac = moment - std::floor(moment);
    return std::llround(frac * 86400000.0) % 86400000;
}

// The current moment as a day number whose fraction is the time of day. It is read through the
// platform clock, so the period rules follow whatever that clock answers.
double now() { return platform::toDateTimeValue(platform::clock().now()); }

// The parts of a list text as numbers compared by value (non-numbers left out).
QList<qint32> numbersOf(const QString& list) { return ListNumbers(list); }

} // namespace

// Counts Sunday as 0 and Saturday as 6. Qt numbers Monday to Sunday as 1 to 7, and the remainder
// turns only Sunday's 7 into 0. The floor drops the time of day first.
int PeriodDayOfWeek(double moment) { return platform::fromDateValue(std::floor(moment)).dayOfWeek() % 7; }

// This spec and the three after it are built at the first call and live until the program ends, so
// the returned reference can be kept.
const TLinkSpec& LocationPriceLevelSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationPriceLevel"), QStringLiteral("LocationID"),
                             QStringLiteral("PriceLevelID"), {}, true, QStringLiteral("PriceLevelID")};
    return s;
}
const TLinkSpec& LocationPriceLevelPeriodSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationPriceLevelPeriod"), QStringLiteral("LocationID"),
                             QStringLiteral("PriceLevelID"), {}, false};
    return s;
}
const TLinkSpec& LocationMemberTypeSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationMemberType"), QStringLiteral("LocationID"),
                             QStringLiteral("MemberTypeID")};
    return s;
}
const TLinkSpec& LocationMemberTypePriceLevelSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationMemberTypePriceLevel"), QStringLiteral("LocationID"),
                             QStringLiteral("MemberTypeID")};
    return s;
}

// ---- price levels -----------------------------------------------------------------

QString TmgrLocationPriceLevel::GetLogicalIDList() const {
    // A price level goes by its ID here, whereas the member type lists below go by LogicalID.
    return Joined([](const TLocationPriceLevel& l) { return l.Linked.ID; }, false, QStringLiteral(","));
}

// Brings the links in line with the text. With links 1, 2, 3 and the text "2,3,4", link 1 is
// marked removed, 2 and 3 stay as they are and 4 is added. A text without numbers marks every link
// removed. The list counts as changed afterwards even when nothing differed.
void TmgrLocationPriceLevel::SetLogicalIDList(const QString& list) {
    const QList<qint32> numbers = numbersOf(list);
    {
        // The lock covers only the marking and is released at the end of this block, before the
        // adding starts. Rows are marked and not taken out, so the loop can run over the list
        // undisturbed and the save still finds what to delete.
        auto g = LockList();
        for (const auto& o : GetList())
            if (!numbers.contains(static_cast<TLocationPriceLevel*>(o.get())->Linked.ID))
                o->SetRemoved();
    }
    for (qint32 n : numbers)
        if (n != 0)
            AddPriceLevelStubByID(n);
    SetChanged();
}

// Only the ID is set; no query checks that the price level exists. A second call with the same
// number finds the first row and adds nothing.
void TmgrLocationPriceLevel::AddPriceLevelStubByID(qint32 id) {
    if (ObjectByLinkedID(id))
        return;
    TLocationPriceLevel* l = Add();
    l->Linked.ID = id;
    l->Active = true;
    SetChanged();
}

// Turns a position into a price level ID. 49 and 50 stand for themselves, 21 to 41 go through
// discount types 1 to 21, and other numbers count the active links from 1. With links 4 (active),
// 7 (inactive) and 9 (active), position 2 gives 9. Zero, a negative number or a position past the
// last active link gives 1.
qint32 TmgrLocationPriceLevel::IDByActiveIndex(int n) const {
    if (n == 49 || n == 50)
        return n;
    // Tested before the links are counted, so a location's 21st active link cannot be reached by
    // its position. Position 23 asks for discount type 3 and answers with that type's price level.
    if (n >= 21 && n <= 41) {
        objects::TDiscountType discount;
        discount.ID = n - 20;
        discount.Load();
        // The ID is compared again after the load, so that the price level is used only if the
        // discount type asked for was really read; otherwise the answer is 1.
        return discount.DB->IsLoaded() && discount.ID == n - 20 ? discount.PriceLevel.ID : 1;
    }
    int seen = 0;
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* l = static_cast<TLocationPriceLevel*>(o.get());
        if (l->Active && ++seen == n)
            return l->Linked.ID;
    }
    return 1;
}

int TmgrLocationPriceLevel::PriceLevelCompare(const TBASEObject* a, const TBASEObject* b) {
    const qint32 x = static_cast<const TLocationPriceLevel*>(a)->Linked.ID;
    const qint32 y = static_cast<const TLocationPriceLevel*>(b)->Linked.ID;
    // Compared and not subtracted, since the difference of two 32-bit IDs can overflow.
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- periods ------------------------------------------------------------------------

TLocationPriceLevelPeriod::TLocationPriceLevelPeriod() {
    DB = std::make_unique<TLocationPriceLevelPeriodDB>(this, LinkSpec());
}

void TLocationPriceLevelPeriod::Assign(const TBASEObject* source) {
    TOwnedLink::Assign(source);
    // The cast gives null for a source of another type, and then only the base part is copied.
    // RemoveMark is not among the copied fields, being a result of SetValidRemovePeriods and not
    // part of the period's settings.
    if (auto* s = dynamic_cast<const TLocationPriceLevelPeriod*>(source)) {
        StartDayOfWeek = s->StartDayOfWeek;
        EndDayOfWeek = s->EndDayOfWeek;
        StartTime = s->StartTime;
        EndTime = s->EndTime;
        IsPermanent = s->IsPermanent;
        IsActive = s->IsActive;
        LocationID = s->LocationID;
    }
}

// A cleared period runs from day 0 to day 0, which is a valid range of one day, Sunday.
void TLocationPriceLevelPeriod::Clear() {
    TOwnedLink::Clear();
    StartDayOfWeek = EndDayOfWeek = 0;
    StartTime = EndTime = 0;
    IsPermanent = IsActive = false;
    LocationID = 0;
    RemoveMark = 0;
}

void TLocationPriceLevelPeriod::Save() {
    // A row marked removed skips the check, so that a period with bad days can still be deleted.
    if (!IsRemoved() && !DaysValid()) {
        // Such a row comes from another program; a copy of its location is
        // left without it, so the line names the location that lacks it.
        const QString of = Location ? QStringLiteral(" of location %1 (%2)").arg(Location->Description).arg(Location->LogicalID)
                                    : QString();
        LogLine(QStringLiteral("Price level period"), QStringLiteral("Period of price level %1%2 not saved: days %3 to %4 are not 0 to 6")
                                                          .arg(PriceLevel.ID)
                                                          .arg(of)
                                                          .arg(StartDayOfWeek)
                                                          .arg(EndDayOfWeek));
        // Save returns nothing, so this state is how the failure shows on the row. The base Save
        // is not reached and nothing is written.
        DB->State = psSaveErr;
        return;
    }
    TLinkBase::Save();
}

// The days from start to end inclusive, running over the week's end where needed: 5 to 1 gives
// "5,6,0,1", and 3 to 3 gives "3". A whole week is written as 1 to 0, for example. Invalid days
// give an empty text.
QString TLocationPriceLevelPeriod::GetActiveDays() const {
    if (!DaysValid())
        return {};
    QStringList days;
    // The loop ends only on meeting EndDayOfWeek, so it relies on the check above: an end day of 9
    // would never be met, as the day stays within 0 to 6.
    for (int d = StartDayOfWeek;; d = (d + 1) % 7) {
        days << QString::number(d);
        if (d == EndDayOfWeek)
            break;
    }
    return days.join(QLatin1Char(','));
}

// The order of these names must match the order of the values in SetObjectStrings, which are
// paired with them by position only. A new column needs a line in both.
void TLocationPriceLevelPeriodDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LocationID", "PriceLevelID", "StartDayOfWeek", "EndDayOfWeek", "StartTime", "EndTime",
                          "IsPermanent", "IsActive", "ActiveDays"})
        lines.Add(QLatin1String(c));
}

void TLocationPriceLevelPeriodDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TLocationPriceLevelPeriod*>(OwnerObject());
    lines.Clear();
    // The owning location's ID wins over the LocationID that was read, so a row copied to another
    // location is stored under its new owner. LocationID serves a period that has no owner, such
    // as one loaded outside a location.
    lines.AddValue(SqlInt(p->Owner ? p->Owner->ID : p->LocationID));
    lines.AddValue(SqlInt(p->Linked.ID));
    lines.AddValue(SqlInt(p->StartDayOfWeek));
    lines.AddValue(SqlInt(p->EndDayOfWeek));
    lines.AddValue(SqlDate(p->StartTime));
    lines.AddValue(SqlDate(p->EndTime));
    lines.AddValue(SqlBool(p->IsPermanent));
    lines.AddValue(SqlBool(p->IsActive));
    // Worked out afresh from the start and end day at each save, so it cannot drift from them.
    // LoadObject does not read it back; it is stored for the DueToday filter to search.
    lines.AddValue(SqlText(p->GetActiveDays()));
}

void TLocationPriceLevelPeriodDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* p = static_cast<TLocationPriceLevelPeriod*>(OwnerObject());
    p->Linked.Clear();
    // Only the ID is set, so reading the row starts no further query for the price level.
    p->Linked.ID = q.FieldByName(QStringLiteral("PriceLevelID")).AsInteger();
    p->StartDayOfWeek = q.FieldByName(QStringLiteral("StartDayOfWeek")).AsInteger();
    p->EndDayOfWeek = q.FieldByName(QStringLiteral("EndDayOfWeek")).AsInteger();
    const double start = q.FieldByName(QStringLiteral("StartTime")).AsDateTime();
    const double end = q.FieldByName(QStringLiteral("EndTime")).AsDateTime();
    // The columns hold a date and a time, of which only the time counts: 45000.75 becomes 0.75.
    // The comparisons rely on the day alone coming from the day-of-week fields.
    p->StartTime = start - std::floor(start);
    p->EndTime = end - std::floor(end);
    p->IsPermanent = q.FieldByName(QStringLiteral("IsPermanent")).AsBoolean();
    p->IsActive = q.FieldByName(QStringLiteral("IsActive")).AsBoolean();
    p->LocationID = q.FieldByName(QStringLiteral("LocationID")).AsInteger();
    // The row is logged but kept in the list. Its list of active days is empty, so
    // SetValidCreatePeriods gives it ID 0 and SetValidRemovePeriods marks it.
    if (!p->DaysValid())
        LogLine(QStringLiteral("Price level period"),
                QStringLiteral("Period %1 has days %2 to %3 (not 0 to 6): it never starts")
                    .arg(p->ID).arg(p->StartDayOfWeek).arg(p->EndDayOfWeek));
}

// The extra conditions apply only to a load through the period manager; a period loaded by itself
// has no such filter.
void TLocationPriceLevelPeriodDB::GetWhereFilterSQL(TSQLStrings& lines) {
    TLinkDB::GetWhereFilterSQL(lines);
    auto* m = dynamic_cast<TmgrLocationPriceLevelPeriod*>(OwnerManager());
    if (!m)
        return;
    // Each day is a single digit, so looking for "%3%" in "1,2,3" can match only day 3 itself. A
    // NULL in IsActive counts as not active here and in the next filter.
    if (m->Filter.DueToday)
        lines.Add(QStringLiteral("( ActiveDays LIKE ? and COALESCE(IsActive , 'N') = 'N')"),
                  {SqlText(QLatin1Char('%') + QString::number(PeriodDayOfWeek(now())) + QLatin1Char('%'))});
    if (m->Filter.ActiveOnly)
        lines.Add(QStringLiteral(" COALESCE(IsActive , 'N') = 'Y'"));
}

TmgrLocationPriceLevelPeriod::TmgrLocationPriceLevelPeriod() { UseDB<TLocationPriceLevelPeriodDB>(); }

// False only on the start day itself, up to and including the start time. For a start on Monday at
// 18:00, Monday 17:00 is false, while Monday 19:00 and any time on Tuesday are true.
bool TmgrLocationPriceLevelPeriod::StartValid(const TLocationPriceLevelPeriod& p, double moment) {
    return !(PeriodDayOfWeek(moment) == p.StartDayOfWeek && dayMs(p.StartTime) >= dayMs(moment));
}

// False only on the end day, from the end time onwards. Other days are true, even those after the
// period, so this test alone does not show that a period is running.
bool TmgrLocationPriceLevelPeriod::EndValid(const TLocationPriceLevelPeriod& p, double moment) {
    return !(PeriodDayOfWeek(moment) == p.EndDayOfWeek && dayMs(p.EndTime) <= dayMs(moment));
}

bool TmgrLocationPriceLevelPeriod::StartValid(const TLocationPriceLevelPeriod& p) const { return StartValid(p, now()); }
bool TmgrLocationPriceLevelPeriod::EndValid(const TLocationPriceLevelPeriod& p) const { return EndValid(p, now()); }

// Periods that should not start now get ID 0 and stay in the list, so a caller has to pass over
// those rows. Neither time test asks whether today is one of the period's days; that selection
// comes from loading with DueToday. The moment is read once, so all rows are judged by the same
// time.
void TmgrLocationPriceLevelPeriod::SetValidCreatePeriods() {
    const double moment = now();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* p = static_cast<TLocationPriceLevelPeriod*>(o.get());
        if (!p->DaysValid() || !StartValid(*p, moment) || !EndValid(*p, moment))
            p->ID = 0;
    }
}

// Sets RemoveMark to 2 on a period outside its days and times and to 0 on one inside. For days 5
// to 1 from 18:00 to 02:00, Friday 17:00 gives 2, Saturday gives 0 at any hour, Monday 01:00 gives
// 0 and Monday 03:00 gives 2. The exact start and end times count as inside, unlike in StartValid
// and EndValid.
void TmgrLocationPriceLevelPeriod::SetValidRemovePeriods() {
    const double moment = now();
    const int d = PeriodDayOfWeek(moment);
    const qint64 t = dayMs(moment);
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* p = static_cast<TLocationPriceLevelPeriod*>(o.get());
        if (!ListNumbers(p->GetActiveDays()).contains(d)) {
            p->RemoveMark = 2;
            continue;
        }
        p->RemoveMark = 0;
        if (d == p->StartDayOfWeek && t < dayMs(p->StartTime))
            p->RemoveMark = 2;
        if (d == p->EndDayOfWeek && t > dayMs(p->EndTime))
            p->RemoveMark = 2;
    }
}

// ---- member types -------------------------------------------------------------------

QString TmgrLocationMemberType::GetLogicalIDList() const {
    return Joined([](const TLocationMemberType& l) { return l.Linked.LogicalID; }, false, QStringLiteral(","));
}

// Works as the price level list does, but matches rows by the member type's LogicalID.
void TmgrLocationMemberType::SetLogicalIDList(const QString& list) {
    const QList<qint32> numbers = numbersOf(list);
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!numbers.contains(static_cast<TLocationMemberType*>(o.get())->Linked.LogicalID))
                o->SetRemoved();
    }
    for (qint32 n : numbers)
        if (n != 0)
            AddMemberTypeStubByID(n);
    SetChanged();
}

namespace {
// The member type with that number into the link's; false when none has it.
bool loadMemberType(TMemberType& type, qint32 logicalID) {
    // The object is emptied first, so that a nonzero ID after the load can only come from a row
    // that was found. MatchByKey makes the load go by LogicalID, as no ID is known yet.
    type.Clear();
    type.LogicalID = logicalID;
    type.MatchByKey = true;
    type.Load();
    if (type.ID != 0)
        return true;
    LogLine(QStringLiteral("Location links"), QStringLiteral("Member type %1 does not exist: not linked").arg(logicalID));
    return false;
}
} // namespace

// Unlike a price level, the member type must be looked up at once: the text gives its LogicalID,
// while the link row stores its ID.
void TmgrLocationMemberType::AddMemberTypeStubByID(qint32 logicalID) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TLocationMemberType*>(o.get())->Linked.LogicalID == logicalID)
                return;
    }
    // The row is added before the lookup because the member type is loaded into the row's own
    // Linked object. When the lookup fails the row is taken out again, and the caller learns of it
    // only from the log.
    TLocationMemberType* l = Add();
    if (!loadMemberType(l->Linked, logicalID)) {
        RemoveObject(l);
        return;
    }
    l->Active = true;
    SetChanged();
}

TLocationMemberTypePriceLevel::TLocationMemberTypePriceLevel() {
    DB = std::make_unique<TLocationMemberTypePriceLevelDB>(this, LinkSpec());
}

void TLocationMemberTypePriceLevel::Assign(const TBASEObject* source) {
    TOwnedLink::Assign(source);
    if (auto* s = dynamic_cast<const TLocationMemberTypePriceLevel*>(source)) {
        PriceLevelType = s->PriceLevelType;
        PriceLevel.Assign(&s->PriceLevel);
    }
}

void TLocationMemberTypePriceLevel::Clear() {
    TOwnedLink::Clear();
    PriceLevelType = ptPriceLevel;
    PriceLevel.Clear();
}

QString TLocationMemberTypePriceLevel::GetPriceLevelTypeAsString() const {
    switch (PriceLevelType) {
    case ptPriceLevel:
        return QStringLiteral("P");
    case ptOpenDrawer:
        return QStringLiteral("D");
    case ptCurrentPriceLevel:
        return QStringLiteral("C");
    }
    return {};
}

// An unknown or empty code leaves the type as it was, so a freshly cleared row stays at
// ptPriceLevel. The codes are matched in capitals only.
void TLocationMemberTypePriceLevel::SetPriceLevelTypeAsString(const QString& code) {
    if (code == QLatin1String("P"))
        PriceLevelType = ptPriceLevel;
    else if (code == QLatin1String("D"))
        PriceLevelType = ptOpenDrawer;
    else if (code == QLatin1String("C"))
        PriceLevelType = ptCurrentPriceLevel;
}

void TLocationMemberTypePriceLevelDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LocationID", "MemberTypeID", "PriceLevelType", "PriceLevelID"})
        lines.Add(QLatin1String(c));
}

void TLocationMemberTypePriceLevelDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TLocationMemberTypePriceLevel*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(l->OwnerID()));
    lines.AddValue(SqlInt(l->Linked.ID));
    lines.AddValue(SqlText(l->GetPriceLevelTypeAsString()));
    lines.AddValue(SqlInt(l->PriceLevel.ID));
}

void TLocationMemberTypePriceLevelDB::LoadObject(TBASEQuery& q) {
    TLinkDB::LoadObject(q);
    auto* l = static_cast<TLocationMemberTypePriceLevel*>(OwnerObject());
    l->SetPriceLevelTypeAsString(q.FieldByName(QStringLiteral("PriceLevelType")).AsString());
    l->PriceLevel.Clear();
    l->PriceLevel.ID = q.FieldByName(QStringLiteral("PriceLevelID")).AsInteger();
}

// LoadObject sets just the price level's ID, and the level itself is read here when the row's
// objects are needed. An ID of 0 means no level, and a level already loaded is not read twice.
void TLocationMemberTypePriceLevel::ResolveOwned() {
    TLinkBase::ResolveOwned();
    if (PriceLevel.ID != 0 && !PriceLevel.DB->IsLoaded())
        PriceLevel.Load();
}

// Writes member type number and price level as pairs, such as "12:3,14:D,15:C", where D is the
// open drawer and C the current price level. SetLogicalIDList reads the same form.
QString TmgrLocationMemberTypePriceLevel::GetLogicalIDList() const {
    QStringList parts;
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* l = static_cast<TLocationMemberTypePriceLevel*>(o.get());
        QString level = l->PriceLevelType == ptOpenDrawer          ? QStringLiteral("D")
                        : l->PriceLevelType == ptCurrentPriceLevel ? QStringLiteral("C")
                                                                   : QString::number(l->PriceLevel.ID);
        parts << QString::number(l->Linked.LogicalID) + QLatin1Char(':') + level;
    }
    return parts.join(QLatin1Char(','));
}

// Reads the whole text into parts before touching the rows. "12:3,14:D,7" gives 12 with level 3,
// 14 with the open drawer, and a part with number 0, because "7" has no colon; parts with number 0
// are passed over.
void TmgrLocationMemberTypePriceLevel::SetLogicalIDList(const QString& list) {
    struct TPart {
        qint32 logicalID = 0;
        TPriceLevelType type = ptPriceLevel;
        qint32 level = 0;
    };
    std::vector<TPart> parts;
    for (const QString& text : list.split(QLatin1Char(','))) {
        const QStringList pieces = text.split(QLatin1Char(':'));
        TPart p;
        if (pieces.size() == 2) {
            p.logicalID = LogicalIDFromText(pieces[0]);
            const QString code = pieces[1].trimmed();
            p.type = code == QLatin1String("D") ? ptOpenDrawer : code == QLatin1String("C") ? ptCurrentPriceLevel : ptPriceLevel;
            if (p.type == ptPriceLevel)
                p.level = LogicalIDFromText(pieces[1]);
        }
        parts.push_back(p);
    }
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            const qint32 n = static_cast<TLocationMemberTypePriceLevel*>(o.get())->Linked.LogicalID;
            // Without the test for 0, a part that could not be read would match a row whose member
            // type has no number, and so keep it.
            if (std::none_of(parts.begin(), parts.end(), [&](const TPart& p) { return p.logicalID != 0 && p.logicalID == n; }))
                o->SetRemoved();
        }
    }
    for (const TPart& p : parts)
        if (p.logicalID != 0)
            AddMemberTypePriceLevelStubByID(p.logicalID, p.type, p.level);
    SetChanged();
}

// Updates the row of that member type or adds one. With "12:1,12:4" the second part finds the row
// made by the first, and level 4 remains. A member type that does not exist is logged and leaves
// no row behind.
void TmgrLocationMemberTypePriceLevel::AddMemberTypePriceLevelStubByID(qint32 logicalID, TPriceLevelType type,
                                                                       qint32 priceLevelID) {
    TLocationMemberTypePriceLevel* found = nullptr;
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TLocationMemberTypePriceLevel*>(o.get())->Linked.LogicalID == logicalID)
                found = static_cast<TLocationMemberTypePriceLevel*>(o.get());
    }
    if (found) {
        if (!found->IsRemoved())
            found->SetChanged();
    } else {
        found = Add();
        if (!loadMemberType(found->Linked, logicalID)) {
            RemoveObject(found);
            return;
        }
    }
    found->PriceLevelType = type;
    found->PriceLevel.Clear();
    // The open drawer and current price level types carry no level of their own, so any number
    // passed with them is dropped and 0 is stored.
    found->PriceLevel.ID = type == ptPriceLevel ? priceLevelID : 0;
    if (found->PriceLevel.ID != 0)
        found->PriceLevel.Load();
    found->Active = true;
    SetChanged();
}

const framework::db::TTableDecl& LocationPriceLevelPeriodTable() {
    using K = TColumnKind;
    // ActiveDays needs at most seven digits and six commas, 13 characters, which fits its 20.
    static const framework::db::TTableDecl t{LocationPriceLevelPeriodSpec().table,
                                             {{QStringLiteral("LocationID"), K::Integer},
                                              {QStringLiteral("PriceLevelID"), K::Integer},
                                              {QStringLiteral("StartDayOfWeek"), K::Integer},
                                              {QStringLiteral("EndDayOfWeek"), K::Integer},
                                              {QStringLiteral("StartTime"), K::DateTime},
                                              {QStringLiteral("EndTime"), K::DateTime},
                                              {QStringLiteral("IsPermanent"), K::Flag},
                                              {QStringLiteral("IsActive"), K::Flag},
                                              {QStringLiteral("ActiveDays"), K::Text, 20}},
                                             {},
                                             {{QStringLiteral("LocationID")}}};
    return t;
}

void InstallLocationPricingKinds() {
    using K = TColumnKind;
    DeclareMergedTable({LocationPriceLevelSpec().table,
                        {{QStringLiteral("LocationID"), K::Integer}, {QStringLiteral("PriceLevelID"), K::Integer}},
                        {},
                        {{QStringLiteral("LocationID")}}});
    DeclareMergedTable(LocationPriceLevelPeriodTable());
    DeclareMergedTable({LocationMemberTypeSpec().table,
                        {{QStringLiteral("LocationID"), K::Integer}, {QStringLiteral("MemberTypeID"), K::Integer}},
                        {},
                        {{QStringLiteral("LocationID")}}});
    DeclareMergedTable({LocationMemberTypePriceLevelSpec().table,
                        {{QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("MemberTypeID"), K::Integer},
                         {QStringLiteral("PriceLevelType"), K::Text, 1},
                         {QStringLiteral("PriceLevelID"), K::Integer}},
                        {},
                        {{QStringLiteral("LocationID")}}});
    // A location handles its lists in the order of these calls, so moving a line changes the order
    // in which the lists are loaded, saved and copied.
    RegisterLocationLinks<TmgrLocationPriceLevel>(kLocationPriceLevelLinks);
    RegisterLocationLinks<TmgrLocationPriceLevelPeriod>(kLocationPriceLevelPeriodLinks);
    RegisterLocationLinks<TmgrLocationMemberType>(kLocationMemberTypeLinks);
    RegisterLocationLinks<TmgrLocationMemberTypePriceLevel>(kLocationMemberTypePriceLevelLinks);
    // The location code sees only the general list interface, so this function casts back to the
    // price level list to get its numbers. A list of another kind gives an empty text.
    RegisterPriceLevelLinkList([](const TLocationLinkList& list) {
        auto* links = dynamic_cast<const TLocationLinks<TmgrLocationPriceLevel>*>(&list);
        return links ? links->List.GetLogicalIDList() : QString();
    });
}

} // namespace objects::venue
