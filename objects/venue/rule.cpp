#include "objects/venue/rule.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrRule* RuleRef = nullptr;
TmgrRuleItem* RuleItemRef = nullptr;
TmgrExtraData* ExtraDataRef = nullptr;
TmgrUpsize* UpsizeRef = nullptr;

namespace {
template <class T>
T* firstWhere(TBASEObjectManager& m, const std::function<bool(const T&)>& match) {
    m.Load();
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (match(*static_cast<T*>(o.get())))
            return static_cast<T*>(o.get());
    return nullptr;
}

template <class T>
void copyFrom(TBASEObjectManager* ref, T& into, qint32 id) {
    into.Clear();
    into.ID = id;
    if (!ref || id == 0)
        return;
    auto g = ref->LockList();
    if (TBASEObject* o = ref->ObjectByID(id))
        into.Assign(o);
}
} // namespace

// ---- rules -------------------------------------------------------------------

TRule::TRule() {
    DB = std::make_unique<TRuleDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = RuleRef;
    LoadFromReferenceFlag = RuleRef != nullptr;
}

TRule::~TRule() = default;

void TRule::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TRule*>(source)) {
        Description = s->Description;
        LogicalID = s->LogicalID;
        RuleTypeID = s->RuleTypeID;
    }
}

void TRule::Clear() {
    TBASEObject::Clear();
    Description.clear();
    LogicalID = 0;
    RuleTypeID = 0;
    if (Items)
        Items->ClearItems();
}

void TRule::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Items = std::make_unique<TmgrRuleItem>();
    Items->Filter.Rule = this;
}

void TRule::DestroySubjects() {
    Items.reset();
    TBASEObject::DestroySubjects();
}

void TRule::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Items)
        return;
    Items->Filter.Rule = this;
    Items->Load();
}

void TRule::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TRule*>(source);
    if (!s || !s->Items)
        return;
    if (!Items) {
        CreateSubjects();
        SubjectState = sbActivated;
    }
    Items->Assign(s->Items.get());
}

void TRule::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Items)
        return;
    {
        auto g = Items->LockList();
        for (const auto& o : Items->GetList()) {
            auto* item = static_cast<TRuleItem*>(o.get());
            item->Rule.Assign(this);
            // A loaded item names its rule by this rule's ID, so it is written again.
            if (!item->IsNew() && !item->IsRemoved())
                item->SetChanged();
        }
    }
    Items->SetChanged();
    Items->Save();
}

void TRule::GenerateLogicalID() {
    try {
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 50, QString());
    } catch (const std::exception&) {
    }
}

void TRuleDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "LogicalID", "RuleTypeID"})
        lines.Add(QLatin1String(c));
}

void TRuleDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TRule*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(r->Description));
    lines.AddValue(SqlInt(r->LogicalID));
    lines.AddValue(SqlInt(r->RuleTypeID));
}

void TRuleDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* r = static_cast<TRule*>(OwnerObject());
    r->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    r->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    r->RuleTypeID = query.FieldByName(QStringLiteral("RuleTypeID")).AsInteger();
}

void TRuleDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrRule*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrRule::TmgrRule() {
    DB = std::make_unique<TRuleDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = RuleRef;
    LoadFromReferenceFlag = RuleRef != nullptr;
    ReferenceName = QStringLiteral("RULE");
}

void TmgrRule::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* r = dynamic_cast<const TRule*>(object))
        Add()->Assign(r);
}

// ---- rule items ----------------------------------------------------------------

TRuleItem::TRuleItem() {
    DB = std::make_unique<TRuleItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = RuleItemRef;
    LoadFromReferenceFlag = RuleItemRef != nullptr;
}

void TRuleItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TRuleItem*>(source)) {
        Rule.Assign(&s->Rule);
        Category.Assign(&s->Category);
        PriceLevel.Assign(&s->PriceLevel);
        Quantity = s->Quantity;
    }
}

void TRuleItem::Clear() {
    TBASEObject::Clear();
    Rule.Clear();
    Category.Clear();
    PriceLevel.Clear();
}

void TRuleItemDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"RuleID", "Quantity", "CategoryID", "PriceLevelID"})
        lines.Add(QLatin1String(c));
}

void TRuleItemDB::SetObjectStrings(TSQLStrings& lines) {
    auto* i = static_cast<TRuleItem*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(i->Rule.ID));
    if (!std::isfinite(i->Quantity))
        lines.Refuse(QStringLiteral("The rule item's quantity is not a number."));
    // Stored at six decimals.
    lines.AddValue(SqlFloat(std::isfinite(i->Quantity) ? std::round(i->Quantity * 1e6) / 1e6 : 0));
    lines.AddValue(SqlInt(i->Category.ID));
    lines.AddValue(SqlInt(i->PriceLevel.ID));
}

void TRuleItemDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* i = static_cast<TRuleItem*>(OwnerObject());
    copyFrom(RuleRef, i->Rule, query.FieldByName(QStringLiteral("RuleID")).AsInteger());
    i->Quantity = query.FieldByName(QStringLiteral("Quantity")).AsFloat();
    i->Category.Clear();
    i->Category.ID = query.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    LoadStockCategory(i->Category);
    objects::LoadPriceLevel(i->PriceLevel, query.FieldByName(QStringLiteral("PriceLevelID")).AsInteger());
}

void TRuleItemDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrRuleItem*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TRuleItemDB::GetSelectSQL(TSQLStrings& lines) {
    if (RuleRef)
        RuleRef->Load();
    ReadStockCategories();
    objects::ReadPriceLevels();
    GetSelectSQLFromFields(lines);
}

void TRuleItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrRuleItem*>(OwnerManager()); m && m->Filter.Rule)
        lines.Add(QStringLiteral("  RuleID = ?"), {SqlInt(m->Filter.Rule->ID)});
}

TmgrRuleItem::TmgrRuleItem() {
    DB = std::make_unique<TRuleItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = RuleItemRef;
    LoadFromReferenceFlag = RuleItemRef != nullptr;
    ReferenceName = QStringLiteral("RULEITEM");
}

void TmgrRuleItem::LoadFromReferenceObject(const TBASEObject* object) {
    auto* i = dynamic_cast<const TRuleItem*>(object);
    if (!i || (Filter.Rule && i->Rule.ID != Filter.Rule->ID))
        return;
    Add()->Assign(i);
}

// ---- extra data ------------------------------------------------------------------

TExtraData::TExtraData() {
    DB = std::make_unique<TExtraDataDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ExtraDataRef;
    LoadFromReferenceFlag = ExtraDataRef != nullptr;
}

void TExtraData::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TExtraData*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        ExtraDataTypeID = s->ExtraDataTypeID;
    }
}

void TExtraData::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    ExtraDataTypeID = 0;
}

bool TExtraData::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* e = dynamic_cast<const TExtraData*>(other);
    return e && e->LogicalID == LogicalID;
}

void TExtraDataDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "ExtraDataTypeID"})
        lines.Add(QLatin1String(c));
}

void TExtraDataDB::SetObjectStrings(TSQLStrings& lines) {
    auto* e = static_cast<TExtraData*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(e->LogicalID));
    lines.AddValue(SqlText(e->Description));
    lines.AddValue(SqlInt(e->ExtraDataTypeID));
}

void TExtraDataDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* e = static_cast<TExtraData*>(OwnerObject());
    e->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    e->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    e->ExtraDataTypeID = query.FieldByName(QStringLiteral("ExtraDataTypeID")).AsInteger();
}

void TExtraDataDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrExtraData*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TExtraDataDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* e = dynamic_cast<TExtraData*>(OwnerObject()); e && e->MatchByKey && e->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(e->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
    if (IsSingleObject())
        lines.Add(QStringLiteral("  COALESCE(IsDeleted, ?) <> ?"), {SqlBool(false), SqlBool(true)});
}

void TExtraDataDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrExtraData*>(OwnerManager()); m && m->Filter.ExtraDataTypeID != 0)
        lines.Add(QStringLiteral("  ( ExtraDataTypeID = ( ? ) )"), {SqlInt(m->Filter.ExtraDataTypeID)});
}

TmgrExtraData::TmgrExtraData() {
    DB = std::make_unique<TExtraDataDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ExtraDataRef;
    LoadFromReferenceFlag = ExtraDataRef != nullptr;
    ReferenceName = QStringLiteral("EXTRADATA");
}

void TmgrExtraData::LoadFromReferenceObject(const TBASEObject* object) {
    auto* e = dynamic_cast<const TExtraData*>(object);
    if (!e || (Filter.ExtraDataTypeID != 0 && e->ExtraDataTypeID != Filter.ExtraDataTypeID))
        return;
    Add()->Assign(e);
}

TExtraData* TmgrExtraData::ObjectByLogicalID(qint32 logicalID) {
    return firstWhere<TExtraData>(*this, [&](const TExtraData& e) { return e.LogicalID == logicalID; });
}

TExtraData* TmgrExtraData::ObjectByDescription(const QString& text) {
    return firstWhere<TExtraData>(*this, [&](const TExtraData& e) { return e.Description == text; });
}

// ---- upsizes ------------------------------------------------------------------------

TUpsize::TUpsize() {
    DB = std::make_unique<TUpsizeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = UpsizeRef;
    LoadFromReferenceFlag = UpsizeRef != nullptr;
}

void TUpsize::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TUpsize*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        Category.Assign(&s->Category);
        Offset = s->Offset;
    }
}

void TUpsize::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    Category.Clear();
    Offset = 0;
}

bool TUpsize::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* u = dynamic_cast<const TUpsize*>(other);
    return u && u->LogicalID == LogicalID;
}

bool TUpsize::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20000, QString());
        if (n < 1 || n > 20000)
            return false;
        LogicalID = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TUpsize::SetLogicalIDAsString(const QString& text) { LogicalID = objects::LogicalIDFromText(text); }

bool TUpsize::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TUpsizeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "CategoryID", "Offset"})
        lines.Add(QLatin1String(c));
}

void TUpsizeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* u = static_cast<TUpsize*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(u->LogicalID));
    lines.AddValue(SqlText(u->Description));
    lines.AddValue(SqlInt(u->Category.ID));
    lines.AddValue(SqlInt(u->Offset));
}

void TUpsizeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* u = static_cast<TUpsize*>(OwnerObject());
    u->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    u->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    u->Category.Clear();
    u->Category.ID = query.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    LoadStockCategory(u->Category);
    u->Offset = query.FieldByName(QStringLiteral("Offset")).AsInteger();
}

void TUpsizeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrUpsize*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TUpsizeDB::GetSelectSQL(TSQLStrings& lines) {
    ReadStockCategories();
    GetSelectSQLFromFields(lines);
}

void TUpsizeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrUpsize*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrUpsize::TmgrUpsize() {
    DB = std::make_unique<TUpsizeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = UpsizeRef;
    LoadFromReferenceFlag = UpsizeRef != nullptr;
    ReferenceName = QStringLiteral("UPSIZE");
}

void TmgrUpsize::LoadFromReferenceObject(const TBASEObject* object) {
    auto* u = dynamic_cast<const TUpsize*>(object);
    if (!u || (!Filter.LogicalIDList.isEmpty() && !NumberInList(u->LogicalID, Filter.LogicalIDList)))
        return;
    Add()->Assign(u);
}

TUpsize* TmgrUpsize::ObjectByLogicalID(qint32 logicalID) {
    return firstWhere<TUpsize>(*this, [&](const TUpsize& u) { return u.LogicalID == logicalID; });
}

bool UpsizeNameExists(qint32 id, const QString& name) {
    TUpsize probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool UpsizeLogicalIDExists(qint32 id, qint32 logicalID) {
    TUpsize probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool RuleDescriptionExists(qint32 id, const QString& description) {
    TRule probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool RuleLogicalIDExists(qint32 id, qint32 logicalID) {
    TRule probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallRuleKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kRuleTable,
                        {{QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("RuleTypeID"), K::Integer}},
                        {}});
    DeclareMergedTable({kRuleItemTable,
                        {{QStringLiteral("RuleID"), K::Integer},
                         {QStringLiteral("Quantity"), K::Float},
                         {QStringLiteral("CategoryID"), K::Integer},
                         {QStringLiteral("PriceLevelID"), K::Integer}},
                        {}});
    DeclareMergedTable({kExtraDataTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("ExtraDataTypeID"), K::Integer},
                         {QStringLiteral("IsDeleted"), K::Flag}},
                        {}});
    // Offset is a reserved word of both engines: the dialect delimits it.
    DeclareMergedTable({kUpsizeTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("CategoryID"), K::Integer},
                         {QStringLiteral("Offset"), K::Integer}},
                        {}});
    auto make = [](auto*& ref) {
        using M = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
        if (!ref) {
            ref = new M();
            ref->SetAsReference();
        }
    };
    make(RuleRef);
    make(RuleItemRef);
    make(ExtraDataRef);
    make(UpsizeRef);
}

void RemoveRuleKinds() {
    delete UpsizeRef;
    UpsizeRef = nullptr;
    delete ExtraDataRef;
    ExtraDataRef = nullptr;
    delete RuleItemRef;
    RuleItemRef = nullptr;
    delete RuleRef;
    RuleRef = nullptr;
}

} // namespace objects::venue
