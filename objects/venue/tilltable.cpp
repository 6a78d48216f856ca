/*
 * Loads, filters, copies and saves a till's tables together with their items, which hang off each
 * table as a subject list. A table builds its item manager in CreateSubjects, and that manager's
 * Table pointer both narrows the item select to one TableID and gives each saved item its owner.
 * The filter exists twice, as SQL for a select and as comparisons for copying from the reference,
 * and both must pick the same rows. InstallTillTableKinds declares the two tables and then makes
 * the shared reference, which RemoveTillTableKinds deletes.
 */
#include "objects/venue/tilltable.h"

#include <algorithm>

#include "framework/bo/managerthread.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTillTable* TillTableRef = nullptr;

const TKindDecl<TTillTable>& TTillTable::Kind() {
    using T = TTillTable;
    // The column names here are the ones the SQL conditions below spell out as text, so a rename
    // has to be made in both places. The last list pairs LogicalID with TillLogicalID, as the key
    // match in GetWhereSQL does.
    static const TKindDecl<T> k{kTillTableTable,
                                {Column<&T::LogicalID>("LogicalID"), Column<&T::TotalValue>("TotalValue"),
                                 Column<&T::LastPacket>("LastPacket"), Column<&T::TillLogicalID>("TillLogicalID"),
                                 Column<&T::ClerkLogicalID>("ClerkLogicalID")},
                                {{}, {}, {}, {{QStringLiteral("LogicalID"), QStringLiteral("TillLogicalID")}}}};
    return k;
}

TTillTable::TTillTable() : TKindObject(TillTableRef) { GUI->ShowRemovedAsInactive = true; }

// Defined here because TmgrTillTableItem is only forward-declared where the header declares this
// class, and unique_ptr needs the complete type to delete it.
TTillTable::~TTillTable() { Items.reset(); }

void TTillTable::ClearRest() {
    if (Items)
        Items->Clear();
}

bool TTillTable::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TTillTable*>(other);
    return t && t->LogicalID == LogicalID;
}

// Builds a fresh, empty item manager in place of any earlier one. It takes over the table's
// DirectorCode, so the items go to the same database as the table.
void TTillTable::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Items = std::make_unique<TmgrTillTableItem>();
    Items->Table = this;
    Items->DB->DirectorCode = DB->DirectorCode;
}

void TTillTable::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Items.reset();
}

void TTillTable::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Items)
        return;
    // The owner is set again before loading because the item select takes its TableID from it;
    // with no owner the select would carry no condition.
    Items->Table = this;
    Items->Load();
}

// A source without an item list leaves this table's own items as they are.
void TTillTable::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TTillTable*>(source);
    if (!s || !s->Items)
        return;
    if (!Items)
        CreateSubjects();
    // The list is filled from the source instead of by LoadSubjects, so the state is set by hand.
    SubjectState = sbActivated;
    Items->Assign(s->Items.get());
}

void TTillTable::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Items)
        return;
    {
        // Items copied from another table may still point at that table. Each is pointed here
        // first, so its TableID is written as this table's ID; the list lock is released before
        // the save starts.
        auto g = Items->LockList();
        for (const auto& o : Items->GetList())
            static_cast<TTillTableItem*>(o.get())->Table = this;
    }
    Items->Save();
}

void TTillTable::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Items)
        Items->SetNew();
}

void TTillTable::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Items)
        Items->SetAllRemoved();
}

// Spaces around the number are allowed, and text that is not a whole number gives 0: " 12 " gives
// 12, while "12a" and an empty text give 0.
void TTillTable::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

bool TTillTable::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

// Each row read becomes a new object in the owning manager, which must be a TmgrTillTable because
// the cast is unchecked. The row is loaded before the thread's procedure sees it.
void TTillTableDB::NextObject2(TBASEQuery& query, TManagerThread* thread, const QString& directorCode) {
    DirectorCode = directorCode;
    TTillTable* t = static_cast<TmgrTillTable*>(OwnerManager())->Add();
    t->DB->LoadObject(query);
    if (thread)
        thread->PerformUpdateProcedure(t);
}

void TTillTableDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TTillTable*>(OwnerObject());
    // A logical number can repeat between tills, so the till number joins the key when it is
    // known. With MatchByKey off or LogicalID 0, the base class's condition applies.
    if (t && t->MatchByKey && t->LogicalID != 0 && t->TillLogicalID != 0)
        lines.Add(QStringLiteral("(  (LogicalID = ?) and (TillLogicalID = ?) )"), {SqlInt(t->LogicalID), SqlInt(t->TillLogicalID)});
    else if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

// A zero or empty filter field adds no condition. Clerk and till are upper limits: a
// ClerkLogicalID of 5 selects clerks 3 and 5 but not 6. A changed test must change in
// LoadFromReferenceObject too.
void TTillTableDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTillTable*>(OwnerManager());
    if (!m)
        return;
    const TfltTillTable& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    if (f.MinimumLogicalID != 0)
        lines.Add(QStringLiteral(" ( LogicalID >= ? ) "), {SqlInt(f.MinimumLogicalID)});
    if (f.MaximumLogicalID != 0)
        lines.Add(QStringLiteral(" ( LogicalID <= ? ) "), {SqlInt(f.MaximumLogicalID)});
    if (f.ClerkLogicalID != 0)
        lines.Add(QStringLiteral(" ( ClerkLogicalID <= ? ) "), {SqlInt(f.ClerkLogicalID)});
    if (f.TillLogicalID != 0)
        lines.Add(QStringLiteral(" ( TillLogicalID <= ? ) "), {SqlInt(f.TillLogicalID)});
}

void TfltTillTable::Clear() {
    LogicalIDList.clear();
    MinimumLogicalID = MaximumLogicalID = ClerkLogicalID = TillLogicalID = 0;
}

TmgrTillTable::TmgrTillTable() : TKindManager(TillTableRef) { GUI->ShowRemovedAsInactive = true; }

void TmgrTillTable::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TTillTable*>(object);
    if (!t)
        return;
    const TfltTillTable& f = Filter;
    if (!f.LogicalIDList.isEmpty() && !t->LogicalIDExistsInIDList(f.LogicalIDList))
        return;
    // The same tests as the SQL filter.
    if ((f.MinimumLogicalID != 0 && t->LogicalID < f.MinimumLogicalID) ||
        (f.MaximumLogicalID != 0 && t->LogicalID > f.MaximumLogicalID) ||
        (f.ClerkLogicalID != 0 && t->ClerkLogicalID > f.ClerkLogicalID) ||
        (f.TillLogicalID != 0 && t->TillLogicalID > f.TillLogicalID))
        return;
    Add()->Assign(t);
    // The procedure is handed the object that was read, not the copy just added.
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TTillTable*>(t));
}

void TmgrTillTable::SortByLogicalID() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        // Compared rather than subtracted, since the difference of two distant qint32 values could
        // overflow.
        const qint32 x = static_cast<const TTillTable*>(a)->LogicalID, y = static_cast<const TTillTable*>(b)->LogicalID;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}

const TKindDecl<TTillTableItem>& TTillTableItem::Kind() {
    using I = TTillTableItem;
    static const TKindDecl<I> k{
        kTillTableItemTable,
        {Owner<&I::Table>("TableID"), Column<&I::PLU>("PLU"), Column<&I::Quantity>("Quantity"), Column<&I::Price>("Price"),
         Column<&I::State>("State"), Column<&I::TimeOut>("TimeOut", 0, crPlain, TColumnKind::DateTime),
         Column<&I::PacketNumber>("PacketNumber"), Column<&I::SortOrder>("SortOrder"),
         Column<&I::TillLogicalID>("TillLogicalID"), Column<&I::TillPacketNumber>("TillPacketNumber")},
        {{}, {}, {}, {{QStringLiteral("TableID")}}}};
    return k;
}

void TTillTableItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTillTableItem*>(OwnerManager()); m && m->Table)
        lines.Add(QStringLiteral("  ( TableID = ?)"), {SqlInt(m->Table->ID)});
}

void TmgrTillTableItem::SortBySortOrder() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TTillTableItem*>(a)->SortOrder, y = static_cast<const TTillTableItem*>(b)->SortOrder;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}

// The probe is never saved; it lends its DB for the query. The row with the given id is left out,
// so a table does not clash with itself, and the number is compared across all tills.
bool TillTableLogicalIDExists(qint32 id, qint32 logicalID) {
    TTillTable probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool TillTableNameExists(qint32, const QString&) { return false; }

void InstallTillTableKinds() {
    DeclareKindTable<TTillTable>();
    DeclareKindTable<TTillTableItem>();
    // Items get no shared reference: their constructors pass nullptr.
    MakeReference<TmgrTillTable>(TillTableRef);
}

void RemoveTillTableKinds() {
    delete TillTableRef;
    // Later TTillTable and TmgrTillTable constructors read this pointer, so it must not keep the
    // deleted address.
    TillTableRef = nullptr;
}

} // namespace objects::venue
