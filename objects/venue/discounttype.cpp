#include "objects/venue/discounttype.h"

#include <cmath>

#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects {

TmgrDiscountType* DiscountTypeRef = nullptr;

TDiscountType::TDiscountType() {
    DB = std::make_unique<TDiscountTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DiscountTypeRef;
    LoadFromReferenceFlag = DiscountTypeRef != nullptr;
}

void TDiscountType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDiscountType*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        PriceLevel.Assign(&s->PriceLevel);
        Percentage = s->Percentage;
    }
}

void TDiscountType::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    PriceLevel.Clear();
    Percentage = 0;
}

bool TDiscountType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* d = dynamic_cast<const TDiscountType*>(other);
    return d && d->LogicalID == LogicalID;
}

void TDiscountType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TDiscountType::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

bool TDiscountType::GenerateLogicalID() {
    try {
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20, QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDiscountTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("PriceLevelID"));
    lines.Add(QStringLiteral("Percentage"));
}

void TDiscountTypeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* d = static_cast<TDiscountType*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(d->LogicalID));
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(SqlInt(d->PriceLevel.ID));
    if (!std::isfinite(d->Percentage))
        lines.Refuse(QStringLiteral("The discount percentage is not a number."));
    lines.AddValue(SqlFloat(d->Percentage));
}

void TDiscountTypeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TDiscountType*>(OwnerObject());
    d->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    LoadPriceLevel(d->PriceLevel, query.FieldByName(QStringLiteral("PriceLevelID")).AsInteger());
    d->Percentage = query.FieldByName(QStringLiteral("Percentage")).AsFloat();
}

void TDiscountTypeDB::GetSelectSQL(TSQLStrings& lines) {
    ReadPriceLevels();
    GetSelectSQLFromFields(lines);
}

void TDiscountTypeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDiscountType*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TDiscountTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = static_cast<TmgrDiscountType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrDiscountType::TmgrDiscountType() {
    DB = std::make_unique<TDiscountTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DiscountTypeRef;
    LoadFromReferenceFlag = DiscountTypeRef != nullptr;
    ReferenceName = QStringLiteral("DISCOUNTTYPE");
}

void TmgrDiscountType::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TDiscountType*>(object);
    if (!d || (!Filter.LogicalIDList.isEmpty() && !d->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        return;
    Add()->Assign(d);
}

TDiscountType* TmgrDiscountType::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TDiscountType*>(o.get())->LogicalID == logicalID)
            return static_cast<TDiscountType*>(o.get());
    return nullptr;
}

bool DiscountTypeNameExists(qint32 id, const QString& description) {
    TDiscountType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool DiscountTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TDiscountType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallDiscountTypeKind() {
    DeclareTable({kDiscountTypeTable,
                  {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                   {QStringLiteral("Description"), TColumnKind::Text, 50},
                   {QStringLiteral("PriceLevelID"), TColumnKind::Integer},
                   {QStringLiteral("Percentage"), TColumnKind::Float}},
                  {}});
    if (!DiscountTypeRef) {
        DiscountTypeRef = new TmgrDiscountType();
        DiscountTypeRef->SetAsReference();
    }
}

void RemoveDiscountTypeKind() {
    delete DiscountTypeRef;
    DiscountTypeRef = nullptr;
}

} // namespace objects
