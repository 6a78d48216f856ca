#include "objects/suites/volunteertype.h"

#include "framework/db/schema.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/vending.h"

using namespace framework::db;

namespace objects::suites {

TmgrVolunteerType* VolunteerTypeRef = nullptr;

namespace {

const char* const kContactParts[] = {"Name", "Phone", "Fax", "Mobile", "Pager", "Email", "Web"};

QString* contactField(TVolunteerContact& c, int part) {
    QString* fields[] = {&c.Name, &c.Phone, &c.Fax, &c.Mobile, &c.Pager, &c.Email, &c.Web};
    return fields[part];
}

QStringList columns() {
    QStringList c{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("DepartmentID"),
                  QStringLiteral("AddressLine1"), QStringLiteral("AddressLine2"), QStringLiteral("AddressLine3"),
                  QStringLiteral("State"), QStringLiteral("Postcode")};
    for (int n = 1; n <= 3; ++n)
        for (const char* p : kContactParts)
            c << QStringLiteral("Contact%1%2").arg(n).arg(QLatin1String(p));
    c << QStringLiteral("ABN") << QStringLiteral("GeneralLedger") << QStringLiteral("Notes") << QStringLiteral("IsDeleted");
    return c;
}

} // namespace

TVolunteerType::TVolunteerType() {
    DB = std::make_unique<TVolunteerTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = VolunteerTypeRef;
    LoadFromReferenceFlag = VolunteerTypeRef != nullptr;
}

void TVolunteerType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* t = dynamic_cast<const TVolunteerType*>(source)) {
        Code = t->Code;
        Description = t->Description;
        DepartmentID = t->DepartmentID;
        AddressLine1 = t->AddressLine1;
        AddressLine2 = t->AddressLine2;
        AddressLine3 = t->AddressLine3;
        State = t->State;
        Postcode = t->Postcode;
        Contacts = t->Contacts;
        ABN = t->ABN;
        GeneralLedger = t->GeneralLedger;
        Notes = t->Notes;
        IsDeleted = t->IsDeleted;
    }
}

void TVolunteerType::Clear() {
    TBASEObject::Clear();
    Code.clear();
    Description.clear();
    DepartmentID = 0;
    AddressLine1.clear();
    AddressLine2.clear();
    AddressLine3.clear();
    State.clear();
    Postcode.clear();
    Contacts = {};
    ABN.clear();
    GeneralLedger.clear();
    Notes.clear();
    IsDeleted = false;
}

bool TVolunteerType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TVolunteerType*>(other);
    return t && t->Code == Code;
}

void TVolunteerTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const QString& c : columns())
        lines.Add(c);
}

void TVolunteerTypeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TVolunteerType*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(t->Code));
    lines.AddValue(SqlText(t->Description));
    lines.AddValue(SqlInt(t->DepartmentID));
    for (const QString* s : {&t->AddressLine1, &t->AddressLine2, &t->AddressLine3, &t->State, &t->Postcode})
        lines.AddValue(SqlText(*s));
    for (TVolunteerContact& c : t->Contacts)
        for (int p = 0; p < 7; ++p)
            lines.AddValue(SqlText(*contactField(c, p)));
    lines.AddValue(SqlText(t->ABN));
    lines.AddValue(SqlText(t->GeneralLedger));
    QString notes;
    for (const QString& n : t->Notes)
        notes += n + QStringLiteral("<C!R>");
    lines.AddValue(SqlText(notes));
    lines.AddValue(SqlText(t->IsDeleted ? QStringLiteral("Y") : QStringLiteral("N")));
}

void TVolunteerTypeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = static_cast<TVolunteerType*>(OwnerObject());
    auto text = [&](const QString& c) { return query.FieldByName(c).AsString(); };
    t->Code = text(QStringLiteral("Code"));
    t->Description = text(QStringLiteral("Description"));
    t->DepartmentID = query.FieldByName(QStringLiteral("DepartmentID")).AsInteger();
    t->AddressLine1 = text(QStringLiteral("AddressLine1"));
    t->AddressLine2 = text(QStringLiteral("AddressLine2"));
    t->AddressLine3 = text(QStringLiteral("AddressLine3"));
    t->State = text(QStringLiteral("State"));
    t->Postcode = text(QStringLiteral("Postcode"));
    for (int n = 0; n < 3; ++n)
        for (int p = 0; p < 7; ++p)
            *contactField(t->Contacts[size_t(n)], p) = text(QStringLiteral("Contact%1%2").arg(n + 1).arg(QLatin1String(kContactParts[p])));
    t->ABN = text(QStringLiteral("ABN"));
    t->GeneralLedger = text(QStringLiteral("GeneralLedger"));
    t->Notes = text(QStringLiteral("Notes")).split(QStringLiteral("<C!R>"), Qt::SkipEmptyParts);
    t->IsDeleted = query.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
}

void TVolunteerTypeDB::NextObject(TBASEQuery& query) {
    auto* t = static_cast<TmgrVolunteerType*>(OwnerManager())->Add();
    t->DB->LoadObject(query);
    t->DB->SetLoaded();
}

void TVolunteerTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrVolunteerType*>(OwnerManager());
    if (!m)
        return;
    const TfltVolunteerType& f = m->Filter;
    if (!f.IDList.trimmed().isEmpty()) {
        QStringList marks;
        TSqlValues values;
        for (qint32 id : ParseIDList(f.IDList)) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        if (marks.isEmpty())
            lines.Add(QStringLiteral("  1 = 0"));
        else
            lines.Add(QStringLiteral("  ID in ( %1 ) ").arg(marks.join(QLatin1Char(','))), values);
    }
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( DepartmentID = ? ) "), {SqlInt(f.DepartmentID)});
    if (f.IsDeleted == bfFilterYes)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'Y' ) "));
    else if (f.IsDeleted == bfFilterNo)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'N' ) "));
}

void TVolunteerTypeDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update tblVolunteerType set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrVolunteerType::TmgrVolunteerType() {
    DB = std::make_unique<TVolunteerTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = VolunteerTypeRef;
    LoadFromReferenceFlag = VolunteerTypeRef != nullptr;
    Filter.Clear();
}

void TmgrVolunteerType::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TVolunteerType*>(object);
    if (!t)
        return;
    if (!Filter.IDList.trimmed().isEmpty() && !IDInList(t->ID, Filter.IDList))
        return;
    if (Filter.DepartmentID != 0 && t->DepartmentID != Filter.DepartmentID)
        return;
    Add()->Assign(t);
}

TVolunteerType* TmgrVolunteerType::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TVolunteerType*>(o.get())->Description == text)
            return static_cast<TVolunteerType*>(o.get());
    return nullptr;
}

bool VolunteerTypeNameExists(qint32 id, const QString& description) {
    TVolunteerType probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(description)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

void InstallVolunteerTypeKind() {
    std::vector<TColumnDecl> cols;
    for (const QString& c : columns())
        cols.push_back({c, c == QStringLiteral("DepartmentID") ? TColumnKind::Integer
                           : c == QStringLiteral("IsDeleted")  ? TColumnKind::Flag
                                                               : TColumnKind::Text,
                        c == QStringLiteral("Notes") ? 4000 : 0});
    DeclareOwnTable({kVolunteerTypeTable, cols});
    if (!VolunteerTypeRef) {
        VolunteerTypeRef = new TmgrVolunteerType();
        VolunteerTypeRef->SetAsReference();
    }
}

void RemoveVolunteerTypeKind() {
    delete VolunteerTypeRef;
    VolunteerTypeRef = nullptr;
}

} // namespace objects::suites
