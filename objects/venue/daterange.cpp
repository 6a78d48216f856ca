#include "objects/venue/daterange.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrDateTimeRange* DateTimeRangeRef = nullptr;

TDateTimeRange::TDateTimeRange() {
    DB = std::make_unique<TDateTimeRangeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    Clear();
    ReferenceManager = DateTimeRangeRef;
    LoadFromReferenceFlag = DateTimeRangeRef != nullptr;
}

void TDateTimeRange::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDateTimeRange*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        StartDate = s->StartDate;
        EndDate = s->EndDate;
    }
}

void TDateTimeRange::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    StartDate = 0;
    EndDate = 0;
}

bool TDateTimeRange::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* r = dynamic_cast<const TDateTimeRange*>(other);
    return r && r->LogicalID == LogicalID;
}

bool TDateTimeRange::GenerateLogicalID() {
    try {
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20000, QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDateTimeRange::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TDateTimeRangeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "StartDate", "EndDate"})
        lines.Add(QLatin1String(c));
}

void TDateTimeRangeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TDateTimeRange*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(r->LogicalID));
    lines.AddValue(SqlText(r->Description));
    if (!std::isfinite(r->StartDate) || !std::isfinite(r->EndDate))
        lines.Refuse(QStringLiteral("The range's start or end is not a date."));
    lines.AddValue(SqlDate(r->StartDate));
    lines.AddValue(SqlDate(r->EndDate));
}

void TDateTimeRangeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* r = static_cast<TDateTimeRange*>(OwnerObject());
    r->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    r->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    r->StartDate = query.FieldByName(QStringLiteral("StartDate")).AsDateTime();
    r->EndDate = query.FieldByName(QStringLiteral("EndDate")).AsDateTime();
}

void TDateTimeRangeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDateTimeRange*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TDateTimeRangeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrDateTimeRange*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrDateTimeRange::TmgrDateTimeRange() {
    DB = std::make_unique<TDateTimeRangeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DateTimeRangeRef;
    LoadFromReferenceFlag = DateTimeRangeRef != nullptr;
    ReferenceName = QStringLiteral("DATERANGE");
}

void TmgrDateTimeRange::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TDateTimeRange*>(object);
    if (!r || (!Filter.LogicalIDList.isEmpty() && !r->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        return;
    Add()->Assign(r);
}

TDateTimeRange* TmgrDateTimeRange::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TDateTimeRange*>(o.get())->LogicalID == logicalID)
            return static_cast<TDateTimeRange*>(o.get());
    return nullptr;
}

TDateTimeRange* TmgrDateTimeRange::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TDateTimeRange*>(o.get())->Description == text)
            return static_cast<TDateTimeRange*>(o.get());
    return nullptr;
}

bool DateTimeRangeNameExists(qint32 id, const QString& description) {
    TDateTimeRange probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool DateTimeRangeLogicalIDExists(qint32 id, qint32 logicalID) {
    TDateTimeRange probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallDateRangeKind() {
    DeclareMergedTable({kDateRangeTable,
                        {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                         {QStringLiteral("Description"), TColumnKind::Text, 50},
                         {QStringLiteral("StartDate"), TColumnKind::DateTime},
                         {QStringLiteral("EndDate"), TColumnKind::DateTime}},
                        {}});
    if (!DateTimeRangeRef) {
        DateTimeRangeRef = new TmgrDateTimeRange();
        DateTimeRangeRef->SetAsReference();
    }
}

void RemoveDateRangeKind() {
    delete DateTimeRangeRef;
    DateTimeRangeRef = nullptr;
}

} // namespace objects::venue
