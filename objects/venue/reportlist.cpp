/*
 * Keeps report lists and their tree entries in two tables, with the entries held as a subject list
 * that follows its owner through create, load, copy, save and remove. An entry is tied to its list
 * by a pointer that SaveSubjects sets just before writing; the owner column uses the pointer first
 * and the ID read from the row otherwise. Node numbers are stored as given, without a check that
 * the parent node exists. Both managers narrow by a list of IDs twice, once in SQL and once in
 * memory, and the two tests have to stay alike.
 */
#include "objects/venue/reportlist.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrReportList* ReportListRef = nullptr;

// ---- entries ------------------------------------------------------------------

const TKindDecl<TReportListReport>& TReportListReport::Kind() {
    // Built once, on the first call. The lambda is there because the owner column has to be given
    // its own value function before it goes into the declaration.
    static const TKindDecl<TReportListReport> k = [] {
        using R = TReportListReport;
        // Written as the owning list's ID when there is one.
        auto owner = Column<&R::ReportListID>("ReportListID");
        // An entry read with ReportListID 4 and then attached to the list with ID 9 is written
        // with 9; with no list attached it keeps 4.
        owner.value = [](const R& r) { return SqlInt(r.ReportList ? r.ReportList->ID : r.ReportListID); };
        return TKindDecl<R>{kReportListReportTable,
                            {owner, Column<&R::Description>("Description", 100), Column<&R::Data>("Data"),
                             Column<&R::NodeIndex>("NodeIndex"), Column<&R::ParentNodeIndex>("ParentNodeIndex")},
                            {{}, {}, {}, {{QStringLiteral("ReportListID")}}}};
    }();
    return k;
}

void TReportListReportDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrReportListReport*>(OwnerManager());
    // An entry read on its own has no manager, so no filter is added.
    if (!m)
        return;
    // Both conditions can apply at once: the entries of one list, narrowed further to certain IDs.
    if (m->ReportList)
        lines.Add(QStringLiteral("  ( ReportListID = ?)"), {SqlInt(m->ReportList->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

// The in-memory side of the ID filter. An empty list lets every entry pass; with "3,8" entry 8
// passes and entry 5 does not. The owning list is not tested here, only in the SQL filter.
bool TmgrReportListReport::Matches(const TReportListReport& r) const {
    return Filter.IDList.isEmpty() || NumberInList(r.ID, Filter.IDList);
}

// Gives the first match in list order, or null. The lock ends on return, so the pointer is good
// only while the entry stays in the list.
TReportListReport* TmgrReportListReport::ObjectByDescription(const QString& text) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* r = static_cast<TReportListReport*>(o.get()); r->Description == text)
            return r;
    return nullptr;
}

// ---- lists --------------------------------------------------------------------

const TKindDecl<TReportList>& TReportList::Kind() {
    using L = TReportList;
    // The marked delete is used only when a caller switches the audit delete on.
    static const TKindDecl<L> k{kReportListTable,
                                {Column<&L::LogicalID>("LogicalID"), Column<&L::Description>("Description", 100)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TReportList::TReportList() : TKindObject(ReportListRef) { GUI->ShowRemovedAsInactive = true; }

// The entries go while this object is still whole, because they and their manager point back to
// it.
TReportList::~TReportList() { Reports.reset(); }

bool TReportList::ObjectMatch(const TBASEObject* other, const QString&) const { return other && other->ID == ID; }

void TReportList::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Reports = std::make_unique<TmgrReportListReport>();
    Reports->ReportList = this;
    // Entries then go through the same director as the list they belong to.
    Reports->DB->DirectorCode = DB->DirectorCode;
}

void TReportList::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Reports.reset();
}

// The filter binds this list's ID, so the ID must be known before the entries load.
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
    // Set whether the entry list was just made or was there already, so the copied entries count
    // as this list's active subjects.
    SubjectState = sbActivated;
    // A copied entry without a list of its own takes over the source's list pointer; SaveSubjects
    // later points it at this list.
    Reports->Assign(s->Reports.get());
}

void TReportList::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Reports)
        return;
    {
        // The pointer outranks ReportListID when the owner column is written, so setting it here
        // moves copied entries under this list. The lock is released before Save.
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

void TReportListDB::GetWhereSQL(TSQLStrings& lines) {
    auto* l = dynamic_cast<TReportList*>(OwnerObject());
    // Number 0 means the list has no number yet, so the look-up falls back to the base condition
    // even with MatchByKey on.
    if (l && l->MatchByKey && l->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(l->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TReportListDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrReportList*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrReportList::TmgrReportList() : TKindManager(ReportListRef) { GUI->ShowRemovedAsInactive = true; }

// Has to give the same answer as the SQL filter above it: an empty list matches all, otherwise the
// ID must be listed.
bool TmgrReportList::Matches(const TReportList& l) const {
    return Filter.IDList.isEmpty() || NumberInList(l.ID, Filter.IDList);
}

// The unloaded probe only supplies the DB object for the query; id is the list being edited, so
// keeping its own name is no clash.
bool ReportListNameExists(qint32 id, const QString& name) {
    TReportList probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallReportListKinds() {
    DeclareKindTable<TReportList>();
    DeclareKindTable<TReportListReport>();
    MakeReference<TmgrReportList>(ReportListRef);
}

// The null keeps later users from a dangling pointer and makes a repeated call harmless.
void RemoveReportListKinds() {
    delete ReportListRef;
    ReportListRef = nullptr;
}

} // namespace objects::venue
