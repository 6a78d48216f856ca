#include "objects/venue/department.h"

#include "framework/db/director.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrDepartment* DepartmentRef = nullptr;

TDepartment::TDepartment() {
    DB = std::make_unique<TDepartmentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DepartmentRef;
    LoadFromReferenceFlag = DepartmentRef != nullptr;
}

void TDepartment::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDepartment*>(source)) {
        Description = s->Description;
        IsDeleted = s->IsDeleted;
    }
}

void TDepartment::Clear() {
    TBASEObject::Clear();
    Description.clear();
}

bool TDepartment::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* d = dynamic_cast<const TDepartment*>(other);
    return d && d->Description == Description;
}

void TDepartmentDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("IsDeleted"));
}

void TDepartmentDB::SetObjectStrings(TSQLStrings& lines) {
    auto* d = static_cast<TDepartment*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(SqlBool(d->IsDeleted));
}

void TDepartmentDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TDepartment*>(OwnerObject());
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    d->IsDeleted = query.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
}

void TDepartmentDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDepartment*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TDepartmentDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TDepartmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrDepartment*>(OwnerManager());
    if (!m)
        return;
    const TfltDepartment& f = m->Filter;
    if (!f.IDList.isEmpty()) {
        QStringList parts;
        for (qint32 n : ListNumbers(f.IDList))
            parts << QString::number(n);
        if (!parts.isEmpty())
            AddIDListCondition(lines, QStringLiteral("ID"), parts.join(QLatin1Char(',')), f.IDListMode == 2);
        else if (f.IDListMode != 2)
            lines.Add(QStringLiteral("  1 = 0"));
    }
    if (!f.DescriptionLike.isEmpty()) {
        QString text = f.DescriptionLike;
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        TDatabaseDirector* d = DatabaseDirector();
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("Description")) + QStringLiteral(" ESCAPE '!' "),
                  {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
    }
    if (f.Department)
        lines.Add(QStringLiteral("  ( ID = ? ) "), {SqlInt(f.Department->ID)});
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral("  ( COALESCE( IsDeleted, 'N' ) = ? ) "),
                  {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

TmgrDepartment::TmgrDepartment() {
    DB = std::make_unique<TDepartmentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DepartmentRef;
    LoadFromReferenceFlag = DepartmentRef != nullptr;
}

void TmgrDepartment::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TDepartment*>(object);
    if (!d)
        return;
    const TfltDepartment& f = Filter;
    if (!f.IDList.isEmpty() && NumberInList(d->ID, f.IDList) != (f.IDListMode != 2))
        return;
    if (!f.DescriptionLike.isEmpty() && !d->Description.contains(f.DescriptionLike, Qt::CaseInsensitive))
        return;
    if (f.Department && f.Department->ID != d->ID)
        return;
    if (!TObjectFilter::MatchBoolean(f.Deleted, d->IsDeleted))
        return;
    Add()->Assign(d);
}

bool DepartmentNameExists(qint32 id, const QString& name) {
    TDepartment probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallDepartmentKind() {
    DeclareMergedTable({kDepartmentTable,
                        {{QStringLiteral("Description"), TColumnKind::Text, 100},
                         {QStringLiteral("IsDeleted"), TColumnKind::Flag}}, {}, {}, {}});
    if (!DepartmentRef) {
        DepartmentRef = new TmgrDepartment();
        DepartmentRef->SetAsReference();
    }
}

void RemoveDepartmentKind() {
    delete DepartmentRef;
    DepartmentRef = nullptr;
}

} // namespace objects::venue
