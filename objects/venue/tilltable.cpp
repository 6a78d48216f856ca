#include "objects/venue/tilltable.h"

#include <algorithm>

#include "framework/bo/managerthread.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrTillTable* TillTableRef = nullptr;

TTillTable::TTillTable() {
    DB = std::make_unique<TTillTableDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TillTableRef;
    LoadFromReferenceFlag = TillTableRef != nullptr;
}

TTillTable::~TTillTable() { Items.reset(); }

void TTillTable::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTillTable*>(source)) {
        LogicalID = s->LogicalID;
        TotalValue = s->TotalValue;
        LastPacket = s->LastPacket;
        TillLogicalID = s->TillLogicalID;
        ClerkLogicalID = s->ClerkLogicalID;
    }
}

void TTillTable::Clear() {
    TBASEObject::Clear();
    LogicalID = TotalValue = LastPacket = TillLogicalID = ClerkLogicalID = 0;
    if (Items)
        Items->Clear();
}

bool TTillTable::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TTillTable*>(other);
    return t && t->LogicalID == LogicalID;
}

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
    Items->Table = this;
    Items->Load();
}

void TTillTable::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TTillTable*>(source);
    if (!s || !s->Items)
        return;
    if (!Items)
        CreateSubjects();
    SubjectState = sbActivated;
    Items->Assign(s->Items.get());
}

void TTillTable::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Items)
        return;
    {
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

void TTillTable::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

bool TTillTable::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TTillTableDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "TotalValue", "LastPacket", "TillLogicalID", "ClerkLogicalID"})
        lines.Add(QLatin1String(c));
}

void TTillTableDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TTillTable*>(OwnerObject());
    lines.Clear();
    for (qint32 v : {t->LogicalID, t->TotalValue, t->LastPacket, t->TillLogicalID, t->ClerkLogicalID})
        lines.AddValue(SqlInt(v));
}

void TTillTableDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = static_cast<TTillTable*>(OwnerObject());
    t->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    t->TotalValue = query.FieldByName(QStringLiteral("TotalValue")).AsInteger();
    t->LastPacket = query.FieldByName(QStringLiteral("LastPacket")).AsInteger();
    t->TillLogicalID = query.FieldByName(QStringLiteral("TillLogicalID")).AsInteger();
    t->ClerkLogicalID = query.FieldByName(QStringLiteral("ClerkLogicalID")).AsInteger();
}

void TTillTableDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrTillTable*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TTillTableDB::NextObject2(TBASEQuery& query, TManagerThread* thread, const QString& directorCode) {
    DirectorCode = directorCode;
    TTillTable* t = static_cast<TmgrTillTable*>(OwnerManager())->Add();
    t->DB->LoadObject(query);
    if (thread)
        thread->PerformUpdateProcedure(t);
}

void TTillTableDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TTillTable*>(OwnerObject());
    if (t && t->MatchByKey && t->LogicalID != 0 && t->TillLogicalID != 0)
        lines.Add(QStringLiteral("(  (LogicalID = ?) and (TillLogicalID = ?) )"), {SqlInt(t->LogicalID), SqlInt(t->TillLogicalID)});
    else if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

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

TmgrTillTable::TmgrTillTable() {
    DB = std::make_unique<TTillTableDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TillTableRef;
    LoadFromReferenceFlag = TillTableRef != nullptr;
}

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
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TTillTable*>(t));
}

void TmgrTillTable::SortByLogicalID() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TTillTable*>(a)->LogicalID, y = static_cast<const TTillTable*>(b)->LogicalID;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}

TTillTableItem::TTillTableItem() {
    DB = std::make_unique<TTillTableItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TTillTableItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTillTableItem*>(source);
    if (!s)
        return;
    if (!Table)
        Table = s->Table;
    PLU = s->PLU;
    Quantity = s->Quantity;
    Price = s->Price;
    State = s->State;
    TimeOut = s->TimeOut;
    PacketNumber = s->PacketNumber;
    SortOrder = s->SortOrder;
    TillLogicalID = s->TillLogicalID;
    TillPacketNumber = s->TillPacketNumber;
}

void TTillTableItem::Clear() {
    TBASEObject::Clear();
    Table = nullptr;
    PLU = Quantity = Price = State = PacketNumber = SortOrder = TillLogicalID = TillPacketNumber = 0;
    TimeOut = 0;
}

void TTillTableItemDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"TableID", "PLU", "Quantity", "Price", "State", "TimeOut", "PacketNumber", "SortOrder",
                          "TillLogicalID", "TillPacketNumber"})
        lines.Add(QLatin1String(c));
}

void TTillTableItemDB::SetObjectStrings(TSQLStrings& lines) {
    auto* i = static_cast<TTillTableItem*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(i->Table ? i->Table->ID : 0));
    for (qint32 v : {i->PLU, i->Quantity, i->Price, i->State})
        lines.AddValue(SqlInt(v));
    lines.AddValue(SqlDate(i->TimeOut));
    for (qint32 v : {i->PacketNumber, i->SortOrder, i->TillLogicalID, i->TillPacketNumber})
        lines.AddValue(SqlInt(v));
}

void TTillTableItemDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* i = static_cast<TTillTableItem*>(OwnerObject());
    i->PLU = query.FieldByName(QStringLiteral("PLU")).AsInteger();
    i->Quantity = query.FieldByName(QStringLiteral("Quantity")).AsInteger();
    i->Price = query.FieldByName(QStringLiteral("Price")).AsInteger();
    i->State = query.FieldByName(QStringLiteral("State")).AsInteger();
    i->TimeOut = query.FieldByName(QStringLiteral("TimeOut")).AsDateTime();
    i->PacketNumber = query.FieldByName(QStringLiteral("PacketNumber")).AsInteger();
    i->SortOrder = query.FieldByName(QStringLiteral("SortOrder")).AsInteger();
    i->TillLogicalID = query.FieldByName(QStringLiteral("TillLogicalID")).AsInteger();
    i->TillPacketNumber = query.FieldByName(QStringLiteral("TillPacketNumber")).AsInteger();
}

void TTillTableItemDB::NextObject(TBASEQuery& query) {
    TTillTableItem* i = static_cast<TmgrTillTableItem*>(OwnerManager())->Add();
    if (columnsOf_ != &query || columnCount_ != query.FieldCount()) {
        // The columns LoadObject reads, in its order.
        static const char* const names[kLoadedColumns] = {"ID",           "PLU",       "Quantity",     "Price",
                                                          "State",        "TimeOut",   "PacketNumber", "SortOrder",
                                                          "TillLogicalID", "TillPacketNumber"};
        columnsOf_ = &query;
        columnCount_ = query.FieldCount();
        columnsFound_ = FindColumnPlaces(query, names, kLoadedColumns, columns_);
    }
    if (!columnsFound_) {
        i->DB->LoadObject(query);
        return;
    }
    i->ID = query.Field(columns_[0]).AsInteger();
    i->PLU = query.Field(columns_[1]).AsInteger();
    i->Quantity = query.Field(columns_[2]).AsInteger();
    i->Price = query.Field(columns_[3]).AsInteger();
    i->State = query.Field(columns_[4]).AsInteger();
    i->TimeOut = query.Field(columns_[5]).AsDateTime();
    i->PacketNumber = query.Field(columns_[6]).AsInteger();
    i->SortOrder = query.Field(columns_[7]).AsInteger();
    i->TillLogicalID = query.Field(columns_[8]).AsInteger();
    i->TillPacketNumber = query.Field(columns_[9]).AsInteger();
    i->DB->SetLoaded();
}

void TTillTableItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    columnsOf_ = nullptr;
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTillTableItem*>(OwnerManager()); m && m->Table)
        lines.Add(QStringLiteral("  ( TableID = ?)"), {SqlInt(m->Table->ID)});
}

TmgrTillTableItem::TmgrTillTableItem() {
    DB = std::make_unique<TTillTableItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TmgrTillTableItem::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* i = dynamic_cast<const TTillTableItem*>(object))
        Add()->Assign(i);
}

void TmgrTillTableItem::SortBySortOrder() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TTillTableItem*>(a)->SortOrder, y = static_cast<const TTillTableItem*>(b)->SortOrder;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}

bool TillTableLogicalIDExists(qint32 id, qint32 logicalID) {
    TTillTable probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(LogicalID = ?)"), {SqlInt(logicalID)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

bool TillTableNameExists(qint32, const QString&) { return false; }

void InstallTillTableKinds() {
    DeclareMergedTable({kTillTableTable,
                        {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                         {QStringLiteral("TotalValue"), TColumnKind::Integer},
                         {QStringLiteral("LastPacket"), TColumnKind::Integer},
                         {QStringLiteral("TillLogicalID"), TColumnKind::Integer},
                         {QStringLiteral("ClerkLogicalID"), TColumnKind::Integer}},
                        {},
                        {{QStringLiteral("LogicalID"), QStringLiteral("TillLogicalID")}}});
    DeclareMergedTable({kTillTableItemTable,
                        {{QStringLiteral("TableID"), TColumnKind::Integer},
                         {QStringLiteral("PLU"), TColumnKind::Integer},
                         {QStringLiteral("Quantity"), TColumnKind::Integer},
                         {QStringLiteral("Price"), TColumnKind::Integer},
                         {QStringLiteral("State"), TColumnKind::Integer},
                         {QStringLiteral("TimeOut"), TColumnKind::DateTime},
                         {QStringLiteral("PacketNumber"), TColumnKind::Integer},
                         {QStringLiteral("SortOrder"), TColumnKind::Integer},
                         {QStringLiteral("TillLogicalID"), TColumnKind::Integer},
                         {QStringLiteral("TillPacketNumber"), TColumnKind::Integer}},
                        {},
                        {{QStringLiteral("TableID")}}});
    if (!TillTableRef) {
        TillTableRef = new TmgrTillTable();
        TillTableRef->SetAsReference();
    }
}

void RemoveTillTableKinds() {
    delete TillTableRef;
    TillTableRef = nullptr;
}

} // namespace objects::venue
