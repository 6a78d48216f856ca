/*
 * Keeps the numbered discounts, each with a percentage and a price level, and answers lookups by
 * number and duplicate checks on number and description. The number list in the manager's filter
 * is applied in two places, as an SQL condition and by Matches on objects in memory, and both must
 * follow the same rule. The reference that the constructors hand on exists from
 * InstallDiscountTypeKind until RemoveDiscountTypeKind.
 */
#include "objects/venue/discounttype.h"

#include <cmath>

#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrDiscountType* DiscountTypeRef = nullptr;

const TKindDecl<TDiscountType>& TDiscountType::Kind() {
    using D = TDiscountType;
    static const TKindDecl<D> k{kDiscountTypeTable,
                                {Column<&D::LogicalID>("LogicalID"), Column<&D::Description>("Description"),
                                 PriceLevelColumn<&D::PriceLevel>(), Column<&D::Percentage>("Percentage")}};
    return k;
}

TDiscountType::TDiscountType() : TKindObject(DiscountTypeRef) { GUI->ShowRemovedAsInactive = true; }

bool TDiscountType::ObjectMatch(const TBASEObject* other, const QString&) const {
    // Only the number decides, not the ID or the description; null or an object of another type
    // gives false.
    auto* d = dynamic_cast<const TDiscountType*>(other);
    return d && d->LogicalID == LogicalID;
}

void TDiscountType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TDiscountType::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

bool TDiscountType::GenerateLogicalID() {
    try {
        // An exception skips the assignment, which is how the old number survives a failed query.
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20, QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDiscountTypeDB::SetObjectStrings(TSQLStrings& lines) {
    TNamesPriceLevelsDB::SetObjectStrings(lines);
    // NaN and the infinities are refused; this tests only that the value is finite, not its size
    // or sign.
    if (!std::isfinite(static_cast<TDiscountType*>(OwnerObject())->Percentage))
        lines.Refuse(QStringLiteral("The discount percentage is not a number."));
}

void TDiscountTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // The static cast is unchecked, so an owning manager must be a TmgrDiscountType. With no
    // manager, no condition is added.
    if (auto* m = static_cast<TmgrDiscountType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrDiscountType::TmgrDiscountType() : TKindManager(DiscountTypeRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("DISCOUNTTYPE");
}

bool TmgrDiscountType::Matches(const TDiscountType& d) const {
    // An empty list means no filter: every discount type matches.
    return Filter.LogicalIDList.isEmpty() || d.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TDiscountType* TmgrDiscountType::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TDiscountType& d) { return d.LogicalID == logicalID; });
}

bool DiscountTypeNameExists(qint32 id, const QString& description) {
    // Made only to reach the table through its DB object; it is never saved.
    TDiscountType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool DiscountTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TDiscountType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallDiscountTypeKind() {
    DeclareKindTable<TDiscountType>();
    MakeReference<TmgrDiscountType>(DiscountTypeRef);
}

void RemoveDiscountTypeKind() {
    delete DiscountTypeRef;
    // Cleared so that a repeated call deletes nothing and later objects get null.
    DiscountTypeRef = nullptr;
}

} // namespace objects
