#include "objects/venue/reportlist.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrReportList* ReportListRef = nullptr;

// ---- entries ------------------------------------------------------------------

TReportListReport::TReportListReport() {
    DB = std::make_unique<TReportListReportDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    LoadFromReferenceFlag = false;
}

void TReportListReport::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TReportListReport*>(source);
    if (!s)
        return;
    if (!ReportList)
        ReportList = s->ReportList;
    Description = s->Description;
    Data = s->Data;
    ReportListID = s->ReportListID;
    NodeIndex = s->NodeIndex;
    ParentNodeIndex = s->ParentNodeIndex;
}

void TReportListReport::Clear() {
    TBASEObject::Clear();
    ReportList = nullptr;
    Description.clear();
    Data = ReportListID = NodeIndex = ParentNodeIndex = 0;
}

void TReportListReportDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"ReportListID", "Description", "Data", "NodeIndex", "ParentNodeIndex"})
        lines.Add(QLatin1String(c));
}

void TReportListReportDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TReportListReport*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(r->ReportList ? r->ReportList->ID : r->ReportListID));
    lines.AddValue(SqlText(r->Description));
    lines.AddValue(SqlInt(r->Data));
    lines.AddValue(SqlInt(r->NodeIndex));
    lines.AddValue(SqlInt(r->ParentNodeIndex));
}

void TReportListReportDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* r = static_cast<TReportListReport*>(OwnerObject());
    r->ReportListID = query.FieldByName(QStringLiteral("ReportListID")).AsInteger();
    r->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    r->Data = query.FieldByName(QStringLiteral("Data")).AsInteger();
    r->NodeIndex = query.FieldByName(QStringLiteral("NodeIndex")).AsInteger();
    r->ParentNodeIndex = query.FieldByName(QStringLiteral("ParentNodeIndex")).AsInteger();
}

void TReportListReportDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrReportListReport*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TReportListReportDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrReportListReport*>(OwnerManager());
    if (!m)
        return;
    if (m->ReportList)
        lines.Add(QStringLiteral("  ( ReportListID = ?)"), {SqlInt(m->ReportList->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrReportListReport::TmgrReportListReport() {
    DB = std::make_unique<TReportListReportDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    LoadFromReferenceFlag = false;
}

void TmgrReportListReport::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TReportListReport*>(object);
    if (r && (Filter.IDList.isEmpty() || NumberInList(r->ID, Filter.IDList)))
        Add()->Assign(r);
}

TReportListReport* TmgrReportListReport::ObjectByDescription(const QString& text) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* r = static_cast<TReportListReport*>(o.get()); r->Description == text)
            return r;
    return nullptr;
}

// ---- lists --------------------------------------------------------------------

TReportList::TReportList() {
    DB = std::make_unique<TReportListDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ReportListRef;
    LoadFromReferenceFlag = ReportListRef != nullptr;
}

TReportList::~TReportList() { Reports.reset(); }

void TReportList::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TReportList*>(source)) {
        Description = s->Description;
        LogicalID = s->LogicalID;
    }
}

void TReportList::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
}

bool TReportList::ObjectMatch(const TBASEObject* other, const QString&) const { return other && other->ID == ID; }

void TReportList::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Reports = std::make_unique<TmgrReportListReport>();
    Reports->ReportList = this;
    Reports->DB->DirectorCode = DB->DirectorCode;
}

void TReportList::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Reports.reset();
}

void TReportList::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Reports)
        return;
    Reports->ReportList = this;
    Reports->Load();
}

void TReportList::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TReportList*>(source);
    if (!s || !s->Reports)
        return;
    if (!Reports)
        CreateSubjects();
    SubjectState = sbActivated;
    Reports->Assign(s->Reports.get());
}

void TReportList::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Reports)
        return;
    {
        auto g = Reports->LockList();
        for (const auto& o : Reports->GetList())
            static_cast<TReportListReport*>(o.get())->ReportList = this;
    }
    Reports->Save();
}

void TReportList::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Reports)
        Reports->SetNew();
}

void TReportList::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Reports)
        Reports->SetAllRemoved();
}

void TReportListDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
}

void TReportListDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TReportList*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(l->LogicalID));
    lines.AddValue(SqlText(l->Description));
}

void TReportListDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TReportList*>(OwnerObject());
    l->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    l->Description = query.FieldByName(QStringLiteral("Description")).AsString();
}

void TReportListDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrReportList*>(OwnerManager())->Add()->DB->LoadObject(query);
}

// Used only when a caller switches the audit delete on.
void TReportListDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    AuditDeleteByCode(*this, lines);
}

void TReportListDB::GetWhereSQL(TSQLStrings& lines) {
    auto* l = dynamic_cast<TReportList*>(OwnerObject());
    if (l && l->MatchByKey && l->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(l->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TReportListDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrReportList*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrReportList::TmgrReportList() {
    DB = std::make_unique<TReportListDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ReportListRef;
    LoadFromReferenceFlag = ReportListRef != nullptr;
}

void TmgrReportList::LoadFromReferenceObject(const TBASEObject* object) {
    auto* l = dynamic_cast<const TReportList*>(object);
    if (l && (Filter.IDList.isEmpty() || NumberInList(l->ID, Filter.IDList)))
        Add()->Assign(l);
}

bool ReportListNameExists(qint32 id, const QString& name) {
    TReportList probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

void InstallReportListKinds() {
    DeclareMergedTable({kReportListTable,
                        {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                         {QStringLiteral("Description"), TColumnKind::Text, 100}}, {}, {}, {}});
    DeclareMergedTable({kReportListReportTable,
                        {{QStringLiteral("ReportListID"), TColumnKind::Integer},
                         {QStringLiteral("Description"), TColumnKind::Text, 100},
                         {QStringLiteral("Data"), TColumnKind::Integer},
                         {QStringLiteral("NodeIndex"), TColumnKind::Integer},
                         {QStringLiteral("ParentNodeIndex"), TColumnKind::Integer}},
                        {},
                        {{QStringLiteral("ReportListID")}}, {}});
    if (!ReportListRef) {
        ReportListRef = new TmgrReportList();
        ReportListRef->SetAsReference();
    }
}

void RemoveReportListKinds() {
    delete ReportListRef;
    ReportListRef = nullptr;
}

} // namespace objects::venue
