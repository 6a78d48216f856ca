#include "objects/suites/categorylinks.h"

#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

const TCategoryLinkTable& SuiteDiscountCategoryTable() {
    static const TCategoryLinkTable t{QStringLiteral("tblSuiteDiscountCategoryEx"), QStringLiteral("SuiteDiscountID"), false};
    return t;
}
const TCategoryLinkTable& SuiteFamilyCategoryTable() {
    static const TCategoryLinkTable t{QStringLiteral("tblSuiteFamilyCategory"), QStringLiteral("SuiteFamilyID"), true};
    return t;
}
const TCategoryLinkTable& SuitePantryCategoryTable() {
    static const TCategoryLinkTable t{QStringLiteral("tblSuitePantryCategory"), QStringLiteral("SuitePantryID"), false};
    return t;
}

TCategoryLink::TCategoryLink(const TCategoryLinkTable& table) : Table(table) {
    DB = std::make_unique<TCategoryLinkDB>(this, table);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TCategoryLink::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCategoryLink*>(source)) {
        if (!Owner)
            Owner = s->Owner;
        Category.Assign(&s->Category);
        PrinterTypeID = s->PrinterTypeID;
    }
}

void TCategoryLink::Clear() {
    TBASEObject::Clear();
    Owner = nullptr;
    Category.Clear();
    PrinterTypeID = 1;
}

void TCategoryLinkDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(table_.ownerColumn);
    lines.Add(QStringLiteral("CategoryID"));
    if (table_.printerType)
        lines.Add(QStringLiteral("PrinterTypeID"));
}

void TCategoryLinkDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* l = static_cast<TCategoryLink*>(OwnerObject());
    lines.AddValue(SqlInt(l->Owner ? l->Owner->ID : 0));
    lines.AddValue(SqlInt(l->Category.ID));
    if (table_.printerType)
        lines.AddValue(SqlInt(l->PrinterTypeID));
}

void TCategoryLinkDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TCategoryLink*>(OwnerObject());
    l->Category.Clear();
    l->Category.ID = query.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    venue::LoadStockCategory(l->Category);
    if (table_.printerType)
        l->PrinterTypeID = query.FieldByName(QStringLiteral("PrinterTypeID")).AsInteger();
}

void TCategoryLinkDB::NextObject(TBASEQuery& query) {
    static_cast<TCategoryLinkList*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TCategoryLinkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TCategoryLinkList*>(OwnerManager()); m && m->Owner)
        lines.Add(QStringLiteral("  ( ") + table_.ownerColumn + QStringLiteral(" = ? )"), {SqlInt(m->Owner->ID)});
}

TCategoryLinkList::TCategoryLinkList(const TCategoryLinkTable& table) : Table(table) {
    DB = std::make_unique<TCategoryLinkDB>(this, table);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCategoryLink* TCategoryLinkList::Add() {
    auto* l = static_cast<TCategoryLink*>(adopt(std::make_unique<TCategoryLink>(Table)));
    l->Owner = Owner;
    return l;
}

void TCategoryLinkList::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TCategoryLink* TCategoryLinkList::ObjectByCategory(const venue::TStockCategory& category) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCategoryLink*>(o.get())->Category.ID == category.ID)
            return static_cast<TCategoryLink*>(o.get());
    return nullptr;
}

QString TCategoryLinkList::GetLogicalIDList() const {
    QStringList out;
    auto g = LockList();
    for (const auto& o : GetList())
        out << QString::number(static_cast<TCategoryLink*>(o.get())->Category.LogicalID);
    return out.join(QLatin1Char(','));
}

void TCategoryLinkList::SetLogicalIDList(const QString& text) {
    QList<qint32> wanted;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto n = ListNumber(piece); n && *n != 0)
            wanted << *n;
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!wanted.contains(static_cast<TCategoryLink*>(o.get())->Category.LogicalID))
                o->SetRemoved();
            else if (o->IsRemoved())
                o->SetUnRemoved(); // asked for again: the link stays
    }
    for (qint32 n : wanted)
        AddCategoryStubByLogicalID(n);
    SetChanged();
}

void TCategoryLinkList::AddCategoryStubByLogicalID(qint32 logicalID) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TCategoryLink*>(o.get())->Category.LogicalID == logicalID)
                return;
    }
    TCategoryLink* l = Add();
    l->Owner = Owner;
    l->Category.Clear();
    l->Category.LogicalID = logicalID;
    l->Category.MatchByKey = true;
    venue::LoadStockCategory(l->Category);
}

void TCategoryLinkList::SaveForOwner() {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            static_cast<TCategoryLink*>(o.get())->Owner = Owner;
    }
    Save();
}

void InstallCategoryLinkTables() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer;
    for (const TCategoryLinkTable* t : {&SuiteDiscountCategoryTable(), &SuiteFamilyCategoryTable(), &SuitePantryCategoryTable()}) {
        std::vector<C> columns{C{t->ownerColumn, I}, C{QStringLiteral("CategoryID"), I}};
        if (t->printerType)
            columns.push_back(C{QStringLiteral("PrinterTypeID"), I});
        DeclareOwnTable({t->table, columns, {}, {{t->ownerColumn}}});
    }
}

} // namespace objects::suites
