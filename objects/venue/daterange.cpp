/*
 * Keeps numbered, named date ranges as rows of tblDateRange and answers lookups and duplicate
 * checks over them. The columns listed in Kind tie the fields to the table, and the DB class adds
 * a check before a write and a condition to a select. The manager's Matches applies that same
 * condition to objects in memory, so the two must change together. Objects made between
 * InstallDateRangeKind and RemoveDateRangeKind are handed the shared reference; at other times
 * they get null.
 */
#include "objects/venue/daterange.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrDateTimeRange* DateTimeRangeRef = nullptr;

const TKindDecl<TDateTimeRange>& TDateTimeRange::Kind() {
    using R = TDateTimeRange;
    constexpr auto date = TColumnKind::DateTime;
    // Built once, on the first call; later calls return the same object, so the reference handed
    // out stays valid.
    static const TKindDecl<R> k{kDateRangeTable,
                                {Column<&R::LogicalID>("LogicalID"), Column<&R::Description>("Description"),
                                 Column<&R::StartDate>("StartDate", 0, crPlain, date),
                                 Column<&R::EndDate>("EndDate", 0, crPlain, date)}};
    return k;
}

TDateTimeRange::TDateTimeRange() : TKindObject(DateTimeRangeRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

bool TDateTimeRange::ObjectMatch(const TBASEObject* other, const QString&) const {
    // A null pointer or an object of another type casts to null and so does not match.
    auto* r = dynamic_cast<const TDateTimeRange*>(other);
    return r && r->LogicalID == LogicalID;
}

bool TDateTimeRange::GenerateLogicalID() {
    try {
        // Changes only this object; the number reaches the table when the range is saved.
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20000, QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDateTimeRange::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TDateTimeRangeDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* r = static_cast<TDateTimeRange*>(OwnerObject());
    // Catches NaN and both infinities. The initial value 0 is finite and passes.
    if (!std::isfinite(r->StartDate) || !std::isfinite(r->EndDate))
        lines.Refuse(QStringLiteral("The range's start or end is not a date."));
}

void TDateTimeRangeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Without a manager of this type as owner the lines stay empty, and no condition is added.
    if (auto* m = dynamic_cast<TmgrDateTimeRange*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrDateTimeRange::TmgrDateTimeRange() : TKindManager(DateTimeRangeRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("DATERANGE");
}

bool TmgrDateTimeRange::Matches(const TDateTimeRange& r) const {
    // An empty list lets every range through. With 7 in the list, range 7 passes and range 8 does
    // not.
    return Filter.LogicalIDList.isEmpty() || r.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TDateTimeRange* TmgrDateTimeRange::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TDateTimeRange& r) { return r.LogicalID == logicalID; });
}

TDateTimeRange* TmgrDateTimeRange::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TDateTimeRange& r) { return r.Description == text; });
}

bool DateTimeRangeNameExists(qint32 id, const QString& description) {
    // A throwaway range, made only for its DB object; the id passed on is the row to leave out of
    // the search.
    TDateTimeRange probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool DateTimeRangeLogicalIDExists(qint32 id, qint32 logicalID) {
    TDateTimeRange probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallDateRangeKind() {
    DeclareKindTable<TDateTimeRange>();
    MakeReference<TmgrDateTimeRange>(DateTimeRangeRef);
}

void RemoveDateRangeKind() {
    delete DateTimeRangeRef;
    // Set to null so that ranges made later do not receive a dangling pointer, and a second call
    // deletes nothing.
    DateTimeRangeRef = nullptr;
}

} // namespace objects::venue
