/*
 * Builds one table-backed kind from cooperating classes: an object with the values of a row, a
 * companion that turns them into SQL and reads them back, and a manager with the filter that
 * selects them. Objects reach a manager by two paths: query rows go through NextObject into newly
 * added objects, while objects of the global reference go through LoadFromReferenceObject, which
 * applies the filter in memory. The constructors read SampleRef once, so InstallSampleKind has to
 * run before objects that are to use the reference are made.
 */
#include "tests/framework/bo/samplekind.h"

#include "framework/bo/managerthread.h"
#include "framework/db/schema.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace botest {

TmgrSample* SampleRef = nullptr;

TSample::TSample() {
    DB = std::make_unique<TSampleDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    // An object made while no reference is installed gets a null manager and a false flag, and
    // installing one later does not change them here.
    ReferenceManager = SampleRef;
    LoadFromReferenceFlag = SampleRef != nullptr;
}

void TSample::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    // A source of another kind fails the cast, and the four fields below then keep their values.
    if (auto* s = dynamic_cast<const TSample*>(source)) {
        LogicalID = s->LogicalID;
        Name = s->Name;
        StartDate = s->StartDate;
        Active = s->Active;
    }
}

void TSample::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Name.clear();
    StartDate = 0;
    Active = false;
}

bool TSample::ObjectMatch(const TBASEObject* other, const QString& key) const {
    // Under this key LogicalID alone decides, so two objects whose LogicalID is still 0 match as
    // well.
    if (key == QLatin1String("NONID")) {
        auto* s = dynamic_cast<const TSample*>(other);
        return s && s->LogicalID == LogicalID;
    }
    return TBASEObject::ObjectMatch(other, key);
}

// Names and values are built as two separate lists, so a column added here needs its value at the
// same place in SetObjectStrings.
void TSampleDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Name"));
    lines.Add(QStringLiteral("StartDate"));
    lines.Add(QStringLiteral("Active"));
}

void TSampleDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TSample*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(s->LogicalID));
    lines.AddValue(SqlText(s->Name));
    lines.AddValue(SqlDate(s->StartDate));
    if (!DropLastValue)
        lines.AddValue(SqlBool(s->Active));
}

void TSampleDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TSample*>(OwnerObject());
    s->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    s->Name = query.FieldByName(QStringLiteral("Name")).AsString();
    s->StartDate = query.FieldByName(QStringLiteral("StartDate")).AsDateTime();
    s->Active = query.FieldByName(QStringLiteral("Active")).AsBoolean();
}

void TSampleDB::NextObject(TBASEQuery& query) {
    auto* m = static_cast<TmgrSample*>(OwnerManager());
    // LoadObject writes to its companion's owner object, so the row has to be read by the new
    // object's companion and not by the manager's.
    TSample* s = m->Add();
    s->DB->LoadObject(query);
}

void TSampleDB::NextObject2(TBASEQuery& query, TManagerThread* thread, const QString& directorCode) {
    TBASEObjectDB::NextObject2(query, thread, directorCode);
    // This relies on the base call having appended the row's object: the last item is the one
    // reported.
    if (thread)
        thread->PerformUpdateProcedure(static_cast<TmgrSample*>(OwnerManager())->GetItem(OwnerManager()->GetCount() - 1));
}

void TSampleDB::GetWhereSQL(TSQLStrings& lines) {
    auto* s = static_cast<TSample*>(OwnerObject());
    // The logical ID serves only while there is no database ID: ID 0 with LogicalID 5 gives a
    // condition bound to 5, while ID 3 with LogicalID 5 falls to the base condition.
    if (s->MatchByKey && s->ID == 0 && s->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(s->LogicalID)});
    else
        TBASEObjectDB::GetWhereSQL(lines);
}

void TSampleDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = static_cast<TmgrSample*>(OwnerManager());
    if (!m)
        return;
    // Each condition has its counterpart in TfltSample::Matches. A change to one alone would make
    // database loads and reference loads select different rows.
    const TfltSample& f = m->Filter;
    AddIDListCondition(lines, QStringLiteral("ID"), f.IDList, f.IDListNotIn);
    AddIDListCondition(lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    AddSubstringCondition(lines, QStringLiteral("Name"), f.NamePart);
    AddBooleanCondition(lines, QStringLiteral("Active"), f.Active);
    AddDateAfterCondition(lines, QStringLiteral("StartDate"), f.StartsAfter);
}

void TSampleDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Active = ?"), {SqlBool(false)});
    lines.Add(QStringLiteral(" WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

bool TfltSample::Matches(const TSample& s) const {
    // Equal answers mean rejection. With the list 2,3 and IDListNotIn false, ID 1 gives false ==
    // false and is refused; with the flag true, ID 2 gives true == true and is refused. An empty
    // list lets any ID pass, whatever the flag.
    if (!IDList.isEmpty() && s.IDExistsInIDList(IDList) == IDListNotIn)
        return false;
    if (!LogicalIDList.isEmpty()) {
        // IDExistsInIDList looks at an object's ID, so a bare object carries the logical ID there
        // and the same list test can be used.
        TBASEObject probe;
        probe.ID = s.LogicalID;
        if (!probe.IDExistsInIDList(LogicalIDList))
            return false;
    }
    return MatchSubstring(NamePart, s.Name) && MatchBoolean(Active, s.Active) && MatchDateAfter(StartsAfter, s.StartDate);
}

TmgrSample::TmgrSample() {
    DB = std::make_unique<TSampleDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SampleRef;
    LoadFromReferenceFlag = SampleRef != nullptr;
    ReferenceName = QStringLiteral("SAMPLE");
}

void TmgrSample::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSample*>(object);
    if (!s || !Filter.Matches(*s))
        return;
    // The manager receives its own copy, and the loader thread is told of it only once the values
    // are in.
    TSample* copy = Add();
    copy->Assign(s);
    if (TManagerThread* t = LoaderThread())
        t->PerformUpdateProcedure(copy);
}

void TmgrSample::SetStakList(const QString& list, bool byDatabaseID) {
    // Conditions of an earlier request, IDListNotIn included, would otherwise narrow or invert the
    // new list.
    Filter.Clear();
    if (byDatabaseID)
        Filter.IDList = list;
    else
        Filter.LogicalIDList = list;
}

void InstallSampleKind() {
    DeclareTable({kSampleTable,
                  {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                   {QStringLiteral("Name"), TColumnKind::Text, 40},
                   {QStringLiteral("StartDate"), TColumnKind::DateTime},
                   {QStringLiteral("Active"), TColumnKind::Flag}},
                  {}});
    MakeReference<TmgrSample>(SampleRef);
}

void RemoveSampleKind() {
    delete SampleRef;
    // The constructors test this pointer to choose their source, and a repeated call then deletes
    // null, which does nothing.
    SampleRef = nullptr;
}

} // namespace botest
