#include "objects/venue/uniit.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrUniit* UniitRef = nullptr;

TUniit::TUniit() {
    DB = std::make_unique<TUniitDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = UniitRef;
    LoadFromReferenceFlag = UniitRef != nullptr;
}

QString TUniit::GetDescription() const { return Description.isEmpty() ? QStringLiteral("unit") : Description; }

QString TUniit::GetPluralDescription() const {
    return PluralDescription.isEmpty() ? GetDescription() + QStringLiteral("(s)") : PluralDescription;
}

void TUniit::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TUniit*>(source)) {
        Description = s->GetDescription();
        PluralDescription = s->GetPluralDescription();
        Symbol = s->Symbol;
        IsLocked = s->IsLocked;
        LogicalID = s->LogicalID;
    }
}

void TUniit::Clear() {
    TBASEObject::Clear();
    Description.clear();
    PluralDescription.clear();
    Symbol.clear();
    IsLocked = false;
    LogicalID = 0;
}

bool TUniit::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* u = dynamic_cast<const TUniit*>(other);
    return u && u->Description == Description;
}

void TUniitDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "PluralDescription", "Symbol", "IsLocked", "LogicalID"})
        lines.Add(QLatin1String(c));
}

void TUniitDB::SetObjectStrings(TSQLStrings& lines) {
    auto* u = static_cast<TUniit*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(u->GetDescription()));
    lines.AddValue(SqlText(u->GetPluralDescription()));
    lines.AddValue(SqlText(u->Symbol));
    lines.AddValue(SqlBool(u->IsLocked));
    lines.AddValue(SqlInt(u->LogicalID));
}

void TUniitDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* u = static_cast<TUniit*>(OwnerObject());
    u->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    u->PluralDescription = query.FieldByName(QStringLiteral("PluralDescription")).AsString();
    u->Symbol = query.FieldByName(QStringLiteral("Symbol")).AsString();
    u->IsLocked = query.FieldByName(QStringLiteral("IsLocked")).AsBoolean();
    u->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
}

void TUniitDB::NextObject(TBASEQuery& query) { static_cast<TmgrUniit*>(OwnerManager())->Add()->DB->LoadObject(query); }

void TUniitDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Description = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

TmgrUniit::TmgrUniit() {
    DB = std::make_unique<TUniitDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = UniitRef;
    LoadFromReferenceFlag = UniitRef != nullptr;
}

TUniit* TmgrUniit::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TUniit*>(o.get())->GetDescription() == text)
            return static_cast<TUniit*>(o.get());
    return nullptr;
}

void TUniitQuantity::Assign(const TUniitQuantity& other) {
    Unit.Assign(&other.Unit);
    Quantity = other.Quantity;
    Cost = other.Cost;
}

TUniit* UniitItem() { return UniitRef ? UniitRef->ObjectByDescription(QStringLiteral("Each")) : nullptr; }

bool UniitNameExists(qint32 id, const QString& description) {
    TUniit probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallUniitKind() {
    DeclareMergedTable({kUniitTable,
                        {{QStringLiteral("Description"), TColumnKind::Text, 50},
                         {QStringLiteral("PluralDescription"), TColumnKind::Text, 50},
                         {QStringLiteral("Symbol"), TColumnKind::Text, 10},
                         {QStringLiteral("IsLocked"), TColumnKind::Flag},
                         {QStringLiteral("LogicalID"), TColumnKind::Integer}},
                        {}});
    if (!UniitRef) {
        UniitRef = new TmgrUniit();
        UniitRef->SetAsReference();
    }
}

void RemoveUniitKind() {
    delete UniitRef;
    UniitRef = nullptr;
}

} // namespace objects::venue
