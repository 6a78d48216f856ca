#include "objects/stock/supplier.h"

#include "framework/common/commonconvert.h"
#include "framework/db/schema.h"
#include "objects/stock/purchasingsql.h"
#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects {

TmgrSupplier* SupplierRef = nullptr;

namespace {
const char* const kContactFields[7] = {"Name", "Phone", "Fax", "Mobile", "Pager", "Email", "Web"};

QString contactColumn(int contact, int field) {
    return QStringLiteral("Contact%1%2").arg(contact + 1).arg(QLatin1String(kContactFields[field]));
}

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines)
        out += l + framework::kLineMark;
    return out;
}

QStringList splitLines(const QString& text) {
    QStringList out = text.split(framework::kLineMark);
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

bool pieceListHolds(const QString& list, qint32 value) {
    for (const QString& piece : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = piece.trimmed().toLongLong(&ok);
        if (ok && n >= 0 && n == value)
            return true;
    }
    return false;
}
} // namespace

TSupplier::TSupplier() {
    DB = std::make_unique<TSupplierDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = SupplierRef;
    LoadFromReferenceFlag = SupplierRef != nullptr;
    Clear();
}

void TSupplier::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear(); Description.clear();
    DepartmentID = 0;
    AddressLine1.clear(); AddressLine2.clear(); AddressLine3.clear(); State.clear(); Postcode.clear();
    for (auto& c : Contact)
        for (QString& f : c)
            f.clear();
    ABN.clear(); GeneralLedger.clear();
    LeadTimeDays = 1;
    LastDelivery = 0;
    RetailOrder = false;
    Notes.clear();
}

void TSupplier::Assign(const TBASEObject* source) {
    const bool deleted = IsDeleted;
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TSupplier*>(source);
    if (!s || s == this)
        return;
    LogicalID = s->LogicalID; Code = s->Code; Description = s->Description; DepartmentID = s->DepartmentID;
    AddressLine1 = s->AddressLine1; AddressLine2 = s->AddressLine2; AddressLine3 = s->AddressLine3;
    State = s->State; Postcode = s->Postcode;
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f < 7; ++f)
            Contact[c][f] = s->Contact[c][f];
    ABN = s->ABN; GeneralLedger = s->GeneralLedger; LeadTimeDays = s->LeadTimeDays; LastDelivery = s->LastDelivery;
    RetailOrder = s->RetailOrder; Notes = s->Notes;
    IsDeleted = deleted;
}

bool TSupplier::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* s = dynamic_cast<const TSupplier*>(other);
    return s && s->Code == Code;
}

bool TSupplier::LogicalIDExistsInIDList(const QString& list) const { return pieceListHolds(list, LogicalID); }

void TSupplier::Save() {
    // The soft delete and the removal of the supplier's terms stand or fall together.
    const bool removing = IsRemoved() && ID != 0;
    purchasing::TJoinedTransaction tx;
    const qint32 id = ID;
    TBASEObject::Save();
    if (removing) {
        purchasing::RunBound(*DB, QStringLiteral("delete from tblStockSupplier where SupplierID = ?"), {SqlInt(id)});
        IsDeleted = true;
    }
    tx.Commit();
}

void TSupplierDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Code", "Description", "DepartmentID", "AddressLine1", "AddressLine2", "AddressLine3",
                          "State", "Postcode"})
        lines.Add(QLatin1String(c));
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f < 7; ++f)
            lines.Add(contactColumn(c, f));
    for (const char* c : {"ABN", "GeneralLedger", "LeadTimeDays", "LastDelivery", "RetailOrder", "Notes", "IsDeleted"})
        lines.Add(QLatin1String(c));
}

void TSupplierDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TSupplier*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(s->LogicalID));
    for (const QString* t : {&s->Code, &s->Description})
        lines.AddValue(SqlText(*t));
    lines.AddValue(SqlInt(s->DepartmentID));
    for (const QString* t : {&s->AddressLine1, &s->AddressLine2, &s->AddressLine3, &s->State, &s->Postcode})
        lines.AddValue(SqlText(*t));
    for (auto& c : s->Contact)
        for (const QString& f : c)
            lines.AddValue(SqlText(f));
    lines.AddValue(SqlText(s->ABN));
    lines.AddValue(SqlText(s->GeneralLedger));
    lines.AddValue(SqlInt(s->LeadTimeDays));
    lines.AddValue(SqlDate(s->LastDelivery));
    lines.AddValue(SqlBool(s->RetailOrder));
    lines.AddValue(SqlText(joinLines(s->Notes)));
    lines.AddValue(SqlBool(s->IsDeleted));
}

void TSupplierDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TSupplier*>(OwnerObject());
    auto f = [&](const char* n) { return FieldByLatin1Name(query, n); };
    s->LogicalID = f("LogicalID").AsInteger();
    s->Code = f("Code").AsString();
    s->Description = f("Description").AsString();
    s->DepartmentID = f("DepartmentID").AsInteger();
    s->AddressLine1 = f("AddressLine1").AsString();
    s->AddressLine2 = f("AddressLine2").AsString();
    s->AddressLine3 = f("AddressLine3").AsString();
    s->State = f("State").AsString();
    s->Postcode = f("Postcode").AsString();
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 7; ++k)
            s->Contact[c][k] = query.FieldByName(contactColumn(c, k)).AsString();
    s->ABN = f("ABN").AsString();
    s->GeneralLedger = f("GeneralLedger").AsString();
    s->LeadTimeDays = f("LeadTimeDays").AsInteger();
    s->LastDelivery = f("LastDelivery").AsDateTime();
    s->RetailOrder = f("RetailOrder").AsBoolean();
    s->Notes = splitLines(f("Notes").AsString());
    s->IsDeleted = f("IsDeleted").AsBoolean();
}

void TSupplierDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSupplier*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSupplierDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSupplier*>(OwnerManager());
    if (!m)
        return;
    AddIDListCondition(lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
    if (m->Filter.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( ( COALESCE(DepartmentID,0) = 0 ) or ( DepartmentID = ? ) ) "), {SqlInt(m->Filter.DepartmentID)});
    if (m->Filter.DeletedMode == bfFilterYes)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'Y' ) "));
    else if (m->Filter.DeletedMode == bfFilterNo)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'N' ) "));
}

void TSupplierDB::GetOrderSQL(TSQLStrings& lines) { lines.Add(QStringLiteral("  ORDER BY Description ")); }

void TSupplierDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

bool TfltSupplier::Matches(const TSupplier& s) const {
    if (!LogicalIDList.isEmpty() && !s.LogicalIDExistsInIDList(LogicalIDList))
        return false;
    if (DepartmentID != 0 && s.DepartmentID != 0 && s.DepartmentID != DepartmentID)
        return false;
    return MatchBoolean(DeletedMode, s.IsDeleted);
}

TmgrSupplier::TmgrSupplier() {
    DB = std::make_unique<TSupplierDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SupplierRef;
    LoadFromReferenceFlag = SupplierRef != nullptr;
}

void TmgrSupplier::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSupplier*>(object);
    if (!s || !Filter.Matches(*s))
        return;
    TSupplier* copy = Add();
    copy->IsDeleted = s->IsDeleted;
    copy->Assign(s);
}

TSupplier* TmgrSupplier::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* s = static_cast<TSupplier*>(o.get()); s->Code == code)
            return s;
    return nullptr;
}

bool SupplierNameExists(qint32 id, const QString& name) {
    TSupplier probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    where.Add(QStringLiteral("and COALESCE(IsDeleted , 'N')"));
    where.Add(QStringLiteral("      <> 'Y'"));
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

bool SupplierLogicalIDExists(qint32 id, qint32 logicalID) {
    TSupplier probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(LogicalID = ?)"), {SqlInt(logicalID)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

TSupplierStakkum& SupplierStakkum() {
    static TSupplierStakkum store;
    return store;
}

void InstallSupplierKind() {
    using K = TColumnKind;
    TTableDecl t{kSupplierTable,
                 {{QStringLiteral("LogicalID"), K::Integer, 0}, {QStringLiteral("Code"), K::Text, 20},
                  {QStringLiteral("Description"), K::Text, 100}, {QStringLiteral("DepartmentID"), K::Integer, 0}},
                 {}};
    for (const char* c : {"AddressLine1", "AddressLine2", "AddressLine3", "State", "Postcode"})
        t.columns.push_back({QLatin1String(c), K::Text, 100});
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f < 7; ++f)
            t.columns.push_back({contactColumn(c, f), K::Text, 100});
    t.columns.push_back({QStringLiteral("ABN"), K::Text, 50});
    t.columns.push_back({QStringLiteral("GeneralLedger"), K::Text, 50});
    t.columns.push_back({QStringLiteral("LeadTimeDays"), K::Integer, 0});
    t.columns.push_back({QStringLiteral("LastDelivery"), K::DateTime, 0});
    t.columns.push_back({QStringLiteral("RetailOrder"), K::Flag, 0});
    t.columns.push_back({QStringLiteral("Notes"), K::Text, 4000});
    t.columns.push_back({QStringLiteral("IsDeleted"), K::Flag, 0});
    t.indexes = {{QStringLiteral("LogicalID")}};
    DeclareTable(t);
    if (!SupplierRef) {
        SupplierRef = new TmgrSupplier();
        SupplierRef->ReferenceManager = nullptr;
        SupplierRef->LoadFromReferenceFlag = false;
        SupplierRef->SetAsReference();
    }
}

void RemoveSupplierKind() {
    SupplierStakkum().ClearList();
    delete SupplierRef;
    SupplierRef = nullptr;
}

} // namespace objects
