#include "objects/venue/glcode.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrGLCode* GLCodeRef = nullptr;

TGLCode::TGLCode() {
    DB = std::make_unique<TGLCodeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = GLCodeRef;
    LoadFromReferenceFlag = GLCodeRef != nullptr;
}

void TGLCode::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TGLCode*>(source)) {
        Code = s->Code;
        Description = s->Description;
        SubContractor = s->SubContractor;
        NoAdjustments = s->NoAdjustments;
        NoCoupons = s->NoCoupons;
    }
}

void TGLCode::Clear() {
    TBASEObject::Clear();
    Code.clear();
    Description.clear();
    SubContractor = NoAdjustments = NoCoupons = false;
}

bool TGLCode::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* g = dynamic_cast<const TGLCode*>(other);
    return g && g->Code == Code;
}

void TGLCodeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Code", "Description", "SubContractor", "NoAdjustments", "NoCoupons"})
        lines.Add(QLatin1String(c));
}

void TGLCodeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TGLCode*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(g->Code));
    lines.AddValue(SqlText(g->Description));
    lines.AddValue(SqlBool(g->SubContractor));
    lines.AddValue(SqlBool(g->NoAdjustments));
    lines.AddValue(SqlBool(g->NoCoupons));
}

void TGLCodeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* g = static_cast<TGLCode*>(OwnerObject());
    g->Code = query.FieldByName(QStringLiteral("Code")).AsString();
    g->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    g->SubContractor = query.FieldByName(QStringLiteral("SubContractor")).AsBoolean();
    g->NoAdjustments = query.FieldByName(QStringLiteral("NoAdjustments")).AsBoolean();
    g->NoCoupons = query.FieldByName(QStringLiteral("NoCoupons")).AsBoolean();
}

void TGLCodeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrGLCode*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TGLCodeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrGLCode*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrGLCode::TmgrGLCode() {
    DB = std::make_unique<TGLCodeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = GLCodeRef;
    LoadFromReferenceFlag = GLCodeRef != nullptr;
    ReferenceName = QStringLiteral("GLCODE");
}

void TmgrGLCode::LoadFromReferenceObject(const TBASEObject* object) {
    auto* g = dynamic_cast<const TGLCode*>(object);
    if (!g || (!Filter.IDList.isEmpty() && !NumberInList(g->ID, Filter.IDList)))
        return;
    Add()->Assign(g);
}

TGLCode* TmgrGLCode::ObjectByCode(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TGLCode*>(o.get())->Code == text)
            return static_cast<TGLCode*>(o.get());
    return nullptr;
}

bool GLCodeNameExists(qint32 id, const QString& code) {
    TGLCode probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Code"), SqlText(code), id);
}

void InstallGLCodeKind() {
    DeclareMergedTable({kGLCodeTable,
                        {{QStringLiteral("Code"), TColumnKind::Text, 50},
                         {QStringLiteral("Description"), TColumnKind::Text, 50},
                         {QStringLiteral("SubContractor"), TColumnKind::Flag},
                         {QStringLiteral("NoAdjustments"), TColumnKind::Flag},
                         {QStringLiteral("NoCoupons"), TColumnKind::Flag}},
                        {}});
    if (!GLCodeRef) {
        GLCodeRef = new TmgrGLCode();
        GLCodeRef->SetAsReference();
    }
}

void RemoveGLCodeKind() {
    delete GLCodeRef;
    GLCodeRef = nullptr;
}

} // namespace objects::venue
