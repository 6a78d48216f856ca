#include "objects/venue/workstation.h"

#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects {

TmgrWorkstation* WorkstationRef = nullptr;

namespace {
QString simplifiedLower(const QString& s) { return s.simplified().toLower(); }
} // namespace

TWorkstation::TWorkstation() {
    DB = std::make_unique<TWorkstationDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = WorkstationRef;
    LoadFromReferenceFlag = WorkstationRef != nullptr;
}

void TWorkstation::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TWorkstation*>(source)) {
        ComputerName = s->ComputerName;
        LanguageID = s->LanguageID;
    }
}

void TWorkstation::Clear() {
    TBASEObject::Clear();
    ComputerName.clear();
    LanguageID.clear();
}

bool TWorkstation::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* w = dynamic_cast<const TWorkstation*>(other);
    return w && w->ComputerName == ComputerName;
}

void TWorkstationDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("ComputerName"));
    lines.Add(QStringLiteral("LanguageID"));
}

void TWorkstationDB::SetObjectStrings(TSQLStrings& lines) {
    auto* w = static_cast<TWorkstation*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(w->ComputerName));
    lines.AddValue(SqlText(w->LanguageID));
}

void TWorkstationDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* w = static_cast<TWorkstation*>(OwnerObject());
    w->ComputerName = query.FieldByName(QStringLiteral("ComputerName")).AsString();
    w->LanguageID = query.FieldByName(QStringLiteral("LanguageID")).AsString();
}

void TWorkstationDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrWorkstation*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TWorkstationDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrWorkstation::TmgrWorkstation() {
    DB = std::make_unique<TWorkstationDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = WorkstationRef;
    LoadFromReferenceFlag = WorkstationRef != nullptr;
    ReferenceName = QStringLiteral("WORKSTATION");
}

void TmgrWorkstation::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* w = dynamic_cast<const TWorkstation*>(object))
        Add()->Assign(w);
}

TWorkstation* TmgrWorkstation::ObjectByCode(const QString& name) {
    Load();
    const QString wanted = simplifiedLower(name);
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* w = static_cast<TWorkstation*>(o.get());
        if (simplifiedLower(w->ComputerName) == wanted)
            return w;
    }
    return nullptr;
}

bool WorkstationNameExists(qint32 id, const QString& computerName) {
    TWorkstation probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("ComputerName"), SqlText(computerName), id);
}

qint32 WorkstationIDByName(const QString& name) {
    if (!WorkstationRef)
        return 0;
    auto g = WorkstationRef->LockList();
    TWorkstation* w = WorkstationRef->ObjectByCode(name);
    return w ? w->ID : 0;
}

TWorkstationIdentity FindOrAddWorkstation(const QString& computerName) {
    TWorkstationIdentity result;
    if (!WorkstationRef)
        return result;
    try {
        {
            auto g = WorkstationRef->LockList();
            if (TWorkstation* w = WorkstationRef->ObjectByCode(computerName)) {
                result.id = w->ID;
                result.languageID = w->LanguageID;
                return result;
            }
        }
        TWorkstation w;
        w.ComputerName = computerName;
        w.Save();
        if (w.DB->IsSaveErr() || w.ID <= 0)
            return {};
        WorkstationRef->MarkForReload();
        result.id = w.ID;
        result.languageID = w.LanguageID;
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

void InstallWorkstationKind() {
    // tblWorkstation is declared with the connection's own tables.
    if (!WorkstationRef) {
        WorkstationRef = new TmgrWorkstation();
        WorkstationRef->SetAsReference();
    }
}

void RemoveWorkstationKind() {
    delete WorkstationRef;
    WorkstationRef = nullptr;
}

} // namespace objects
