/*
 * Keeps loyalty conditions, each a weekly window of days and times with points figures and three
 * link lists, and tells whether a moment passes the window's start and end. Kind() maps the fields
 * to columns for loading and saving. The link lists do not exist until CreateSubjects has run;
 * after that the condition passes loading, copying, saving and state changes on to them. The
 * manager filters both in SQL and in memory, and the two must agree. InstallLoyaltyKinds creates
 * the shared manager that LoyaltyConditionRef points to, and RemoveLoyaltyKinds deletes it.
 */
#include "objects/venue/loyalty.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/common/commonconvert.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "platform/datetime.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallLoyaltyKinds has run and again after RemoveLoyaltyKinds, so it may be
// dereferenced only between the two.
TmgrLoyaltyCondition* LoyaltyConditionRef = nullptr;

namespace {

// A time of day in whole milliseconds, so 17:00 read back compares equal.
qint64 dayMs(double moment) {
    // Taking off the floor leaves the part of the day: 17:00 is 0.708333..., which rounds to
    // 61200000. A fraction within half a millisecond of midnight rounds up to 86400000, and the
    // remainder turns that into 0, so the result stays in 0 to 86399999.
    const double frac = moment - std::floor(moment);
    return std::llround(frac * 86400000.0) % 86400000;
}

// A time of day kept in a DateTime column: the date part read is dropped.
template <auto M>
TKindColumn<TLoyaltyCondition> timeOfDay(const char* name) {
    auto c = Column<M>(name, 0, crPlain, TColumnKind::DateTime);
    // Only the read step is replaced, so a stored moment of 45000.75 comes back as 0.75, which is
    // 18:00.
    c.read = [](TLoyaltyCondition& o, const TFieldValue& f) {
        const double t = f.AsDateTime();
        o.*M = t - std::floor(t);
    };
    return c;
}

} // namespace

// The floor drops the time before the date is converted, and taking 1 from Qt's number makes
// Sunday 6. The result is compared directly with StartPeriod and EndPeriod, so all three must keep
// the same numbering.
int LoyaltyDayOfWeek(double moment) {
    // Qt counts 1 = Monday .. 7 = Sunday.
    return platform::fromDateValue(std::floor(moment)).dayOfWeek() - 1;
}

// The spec is a local static, built on the first call and shared by later ones, so the returned
// reference stays valid. The function itself is the template argument that gives the link class
// its table and columns.
const TLinkSpec& LoyaltyConditionLocationSpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionLocation"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("LocationID"), {}, false};
    return s;
}
const TLinkSpec& LoyaltyConditionStockCategorySpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionCategory"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("CategoryID"), {}, false};
    return s;
}
const TLinkSpec& LoyaltyConditionMediaSpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionMedia"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("MediaID"), {}, false};
    return s;
}

TLoyaltyConditionLocation* TmgrLoyaltyConditionLocation::ObjectByLocation(const TLocation& location) {
    Load();
    return ObjectByLinkedID(location.ID);
}

// Searches by the location's own number, not its row ID. Links marked removed are not skipped, so
// a caller that cares must test IsRemoved. The lock covers only the search; the returned object
// still belongs to the list.
TLoyaltyConditionLocation* TmgrLoyaltyConditionLocation::ObjectByLocationLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLoyaltyConditionLocation*>(o.get())->Linked.LogicalID == logicalID)
            return static_cast<TLoyaltyConditionLocation*>(o.get());
    return nullptr;
}

TLoyaltyConditionStockCategory* TmgrLoyaltyConditionStockCategory::ObjectByStockCategory(const TStockCategory& category) {
    Load();
    return ObjectByLinkedID(category.ID);
}

// Goes from PLU to category to link. A stock row whose IsDeleted is null counts as not deleted.
TLoyaltyConditionStockCategory* TmgrLoyaltyConditionStockCategory::ObjectByStockPLU(qint32 plu) {
    const QVariant category = QueryScalar(
        *DB, QStringLiteral("select CategoryID from tblStock where PLU = ? and COALESCE(IsDeleted, 'N') <> 'Y'"),
        {SqlInt(plu)});
    // No matching row gives an invalid value, and a null category converts to 0. Both mean there
    // is no category to look for, so the links are not loaded.
    if (!category.isValid() || category.toInt() == 0)
        return nullptr;
    Load();
    return ObjectByLinkedID(category.toInt());
}

TLoyaltyConditionMedia* TmgrLoyaltyConditionMedia::ObjectByMedia(const TMedia& media) {
    Load();
    return ObjectByLinkedID(media.ID);
}

TLoyaltyConditionMedia* TmgrLoyaltyConditionMedia::ObjectByMediaLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLoyaltyConditionMedia*>(o.get())->Linked.LogicalID == logicalID)
            return static_cast<TLoyaltyConditionMedia*>(o.get());
    return nullptr;
}

// ---- the condition --------------------------------------------------------------

const TKindDecl<TLoyaltyCondition>& TLoyaltyCondition::Kind() {
    static const TKindDecl<TLoyaltyCondition> k = [] {
        using C = TLoyaltyCondition;
        // Written from the window, never read.
        auto days = Custom<C>(
            "ActiveDays", TColumnKind::Text, 50, [](const C& c) { return SqlText(c.GetActiveDays()); },
            [](C&, const TFieldValue&) {}, [](C&, const C&) {}, [](C&) {});
        // The enum is stored as the letter C or M, so both directions go through the text
        // conversions instead of the number.
        auto type = Column<&C::ConditionType>("ConditionType", 1, crPlain, TColumnKind::Text);
        type.value = [](const C& c) { return SqlText(c.GetConditionTypeAsChar()); };
        type.read = [](C& c, const TFieldValue& f) { c.SetConditionTypeAsChar(f.AsString()); };
        return TKindDecl<C>{
            kLoyaltyConditionTable,
            {Column<&C::Description>("Description"), Column<&C::Enabled>("Enabled"), Column<&C::StartPeriod>("StartPeriod"),
             timeOfDay<&C::StartTime>("StartTime"), Column<&C::EndPeriod>("EndPeriod"), timeOfDay<&C::EndTime>("EndTime"),
             Column<&C::PointsPerDollar>("PointsPerDollar"), Column<&C::PointsRedemption>("PointsRedemption"),
             Column<&C::PointsEarned>("PointsEarned"), days, type},
            {{}, {{QStringLiteral("LogicalID"), TColumnKind::Integer}, {QStringLiteral("Code"), TColumnKind::Text, 50}}},
            {.deletedByCode = true}};
    }();
    return k;
}

TLoyaltyCondition::TLoyaltyCondition() : TKindObject(LoyaltyConditionRef) {
    GUI->ShowRemovedAsInactive = true;
    SubjectState = sbUncreated;
}

TLoyaltyCondition::~TLoyaltyCondition() = default;

bool TLoyaltyCondition::ObjectMatch(const TBASEObject* other, const QString&) const { return other && other->ID == ID; }

// A removed condition skips the day check, so bad days cannot stop a deletion. A refused save
// returns before the base Save and reports the failure through DB->State, which callers have to
// look at.
void TLoyaltyCondition::Save() {
    if (!IsRemoved() && (!PeriodValid(StartPeriod) || !PeriodValid(EndPeriod))) {
        LogLine(QStringLiteral("Loyalty condition"),
                QStringLiteral("\"%1\" not saved: its days %2 to %3 are not -1 to 6").arg(Description).arg(StartPeriod).arg(EndPeriod));
        DB->State = psSaveErr;
        return;
    }
    TBASEObject::Save();
}

// The lists hold a plain pointer back to this object. That holds because the condition owns them
// and they go when it does.
void TLoyaltyCondition::CreateSubjects() {
    Locations = std::make_unique<TmgrLoyaltyConditionLocation>();
    StockCategories = std::make_unique<TmgrLoyaltyConditionStockCategory>();
    Media = std::make_unique<TmgrLoyaltyConditionMedia>();
    Locations->Owner = this;
    StockCategories->Owner = this;
    Media->Owner = this;
    TBASEObject::CreateSubjects();
}

void TLoyaltyCondition::DestroySubjects() {
    Locations.reset();
    StockCategories.reset();
    Media.reset();
    TBASEObject::DestroySubjects();
}

void TLoyaltyCondition::LoadSubjects() {
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{Locations.get(), StockCategories.get(), Media.get()}) {
        // Clearing first keeps a second load from adding to links already held; unsaved changes to
        // them are lost.
        m->Clear();
        m->LoadFromDB();
    }
    TBASEObject::LoadSubjects();
}

void TLoyaltyCondition::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TLoyaltyCondition*>(source);
    // A source whose subjects were never created has null lists. Testing Locations is enough,
    // because the three are created and destroyed together.
    if (s && s->Locations) {
        Locations->Assign(s->Locations.get());
        StockCategories->Assign(s->StockCategories.get());
        Media->Assign(s->Media.get());
    }
    TBASEObject::AssignSubjects(source);
}

void TLoyaltyCondition::SaveSubjects() {
    Locations->SaveWithOwner(this);
    StockCategories->SaveWithOwner(this);
    Media->SaveWithOwner(this);
}

void TLoyaltyCondition::SetSubjectsNew() {
    Locations->SetAllNew();
    StockCategories->SetAllNew();
    Media->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TLoyaltyCondition::SetSubjectsRemoved() {
    Locations->SetAllRemoved();
    StockCategories->SetAllRemoved();
    Media->SetAllRemoved();
}

// Lists the days from StartPeriod to EndPeriod, running over the end of the week where needed: 4
// to 1 gives "4,5,6,0,1", and 2 to 2 gives "2". A start of -1 gives the whole week whatever
// EndPeriod holds.
QString TLoyaltyCondition::GetActiveDays() const {
    if (StartPeriod == -1)
        return QStringLiteral("0,1,2,3,4,5,6");
    if (!PeriodValid(StartPeriod) || !PeriodValid(EndPeriod))
        return {};
    QStringList days;
    int s = StartPeriod;
    days << QString::number(s);
    s = (s + 1) % 7;
    // At most two passes of the week: a valid end is always reached.
    for (int guard = 0; s != EndPeriod + 1 && guard < 14; ++guard) {
        days << QString::number(s);
        ++s;
        // The loop stops at EndPeriod + 1, which is 7 for a period ending on Sunday. Wrapping to 0
        // there would step past the stop value: 5 to 6 must leave s at 7 after adding 6.
        if (s == 7 && EndPeriod != 6)
            s = 0;
    }
    return days.join(QLatin1Char(','));
}

// Tests the time only on the start day, or on each day when StartPeriod is -1; other days pass,
// and whether the day lies in the window is not checked here. The comparison is strict: with a
// start of 17:00, 17:00:00.000 fails and 17:00:00.001 passes.
bool TLoyaltyCondition::StartValid(double moment) const {
    if (StartPeriod == LoyaltyDayOfWeek(moment) || StartPeriod == -1)
        return dayMs(StartTime) < dayMs(moment);
    return true;
}

// The counterpart for the end day, also strict, so the moment equal to EndTime is already outside.
// The every-day case is again read from StartPeriod, not EndPeriod.
bool TLoyaltyCondition::EndValid(double moment) const {
    if (EndPeriod == LoyaltyDayOfWeek(moment) || StartPeriod == -1)
        return dayMs(EndTime) > dayMs(moment);
    return true;
}

// Upper or lower case M means media; anything else, empty text included, becomes category.
void TLoyaltyCondition::SetConditionTypeAsChar(const QString& code) {
    ConditionType = code.toUpper() == QLatin1String("M") ? ctMedia : ctCategory;
}

void TLoyaltyConditionDB::LoadObject(TBASEQuery& q) {
    // The base load has to come first, as it fills the day fields checked below.
    TKindDB::LoadObject(q);
    auto* c = static_cast<TLoyaltyCondition*>(OwnerObject());
    if (c && (!TLoyaltyCondition::PeriodValid(c->StartPeriod) || !TLoyaltyCondition::PeriodValid(c->EndPeriod))) {
        // A window that never closes would earn points at any time: the
        // condition is kept off until its days are mended.
        LogLine(QStringLiteral("Loyalty condition"),
                QStringLiteral("Condition %1 has days %2 to %3 (not -1 to 6): read as switched off")
                    .arg(c->ID).arg(c->StartPeriod).arg(c->EndPeriod));
        c->Enabled = false;
        // Both days become -1, which Save accepts, so the object can be edited and saved again;
        // the original days survive only in the log line.
        c->StartPeriod = c->EndPeriod = -1;
    }
}

// Each condition added here needs its match in Matches, or the select and the in-memory test would
// disagree about which objects belong to the list.
void TLoyaltyConditionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLoyaltyCondition*>(OwnerManager());
    if (!m)
        return;
    if (!m->Filter.Description.isEmpty())
        AddSubstringCondition(lines, QStringLiteral("Description"), m->Filter.Description);
    if (m->Filter.Enabled != bfUnfiltered)
        lines.Add(QStringLiteral("  ( Enabled = ?)"), {SqlBool(m->Filter.Enabled == bfFilterYes)});
}

TmgrLoyaltyCondition::TmgrLoyaltyCondition() : TKindManager(LoyaltyConditionRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrLoyaltyCondition::Matches(const TLoyaltyCondition& c) const {
    return TObjectFilter::MatchSubstring(Filter.Description, c.Description) &&
           TObjectFilter::MatchBoolean(Filter.Enabled, c.Enabled);
}

// Exact and case-sensitive, unlike the substring test of the filter.
TLoyaltyCondition* TmgrLoyaltyCondition::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TLoyaltyCondition& c) { return c.Description == text; });
}

void TmgrLoyaltyCondition::StripEmptyTypes() {
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* c = static_cast<TLoyaltyCondition*>(o.get());
            // Locations is null until the subjects exist, so this must precede the lock on it.
            c->ActivateSubjects(true, false);
            bool any = false;
            auto lg = c->Locations->LockList();
            for (const auto& l : c->Locations->GetList())
                any = any || !l->IsRemoved();
            // Only location links count: a condition with categories or media but no remaining
            // location is dropped too.
            if (!any)
                c->SetRemoved();
        }
    }
    // Runs after the block above has released the list lock. Conditions are only marked inside the
    // loop, because taking them out there would change the list being walked.
    StripRemoved();
}

bool LoyaltyConditionNameExists(qint32 id, const QString& name) {
    // The probe is never filled or saved; it only supplies the DB object for the query.
    TLoyaltyCondition probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallLoyaltyKinds() {
    using K = TColumnKind;
    DeclareKindTable<TLoyaltyCondition>();
    for (auto spec : {LoyaltyConditionLocationSpec, LoyaltyConditionStockCategorySpec, LoyaltyConditionMediaSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}, {QStringLiteral("Code"), K::Text, 50}},
                            {},
                            {{s.ownerColumn}}});
    }
    // The tables are declared before the shared manager is created.
    MakeReference<TmgrLoyaltyCondition>(LoyaltyConditionRef);
}

void RemoveLoyaltyKinds() {
    delete LoyaltyConditionRef;
    // Resetting the pointer keeps a second call harmless, since deleting null does nothing.
    LoyaltyConditionRef = nullptr;
}

} // namespace objects::venue
