/*
 * Maps rules, rule items, extra data and upsizes to their tables, each with a manager and a global
 * reference. A rule owns its items as a subject list, linked through the list's Filter.Rule for
 * loading and through each item's Rule for saving. Item rows refer to rules, stock categories and
 * price levels, so those are read before the items are selected. Extra data and upsizes stand
 * alone and are found by number or description. Manager filters exist both as SQL conditions and
 * as Matches tests, and a change to one needs the same change to the other.
 */
#include "objects/venue/rule.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// The four references are made by InstallRuleKinds and are null again after RemoveRuleKinds.
// Constructors below hand them to their base, so an object made before the install passes null.
TmgrRule* RuleRef = nullptr;
TmgrRuleItem* RuleItemRef = nullptr;
TmgrExtraData* ExtraDataRef = nullptr;
TmgrUpsize* UpsizeRef = nullptr;

// ---- rules -------------------------------------------------------------------

const TKindDecl<TRule>& TRule::Kind() {
    using R = TRule;
    static const TKindDecl<R> k{kRuleTable, {Column<&R::Description>("Description"), Column<&R::LogicalID>("LogicalID"),
                                             Column<&R::RuleTypeID>("RuleTypeID")}};
    return k;
}

TRule::TRule() : TKindObject(RuleRef) {}

TRule::~TRule() = default;

// Only the entries go; the manager and its link to this rule stay.
void TRule::ClearRest() {
    if (Items)
        Items->ClearItems();
}

void TRule::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Items = std::make_unique<TmgrRuleItem>();
    // This link limits the list to one rule, in the SQL and in Matches alike. Without it the list
    // would take the items of all rules.
    Items->Filter.Rule = this;
}

void TRule::DestroySubjects() {
    // The items go before the base takes down its part, the reverse of the order in
    // CreateSubjects.
    Items.reset();
    TBASEObject::DestroySubjects();
}

void TRule::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Items)
        return;
    // The rule's ID is bound from this pointer when the query is built, so the rule must have its
    // ID by then.
    Items->Filter.Rule = this;
    Items->Load();
}

void TRule::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TRule*>(source);
    // A source without an item list changes nothing here; this rule's own items stay.
    if (!s || !s->Items)
        return;
    if (!Items) {
        CreateSubjects();
        // CreateSubjects was called directly, so the state has to be set here to mark the subjects
        // as present.
        SubjectState = sbActivated;
    }
    Items->Assign(s->Items.get());
}

void TRule::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Items)
        return;
    {
        // Holds the list still while the items are changed; the enclosing block releases it before
        // the save.
        auto g = Items->LockList();
        for (const auto& o : Items->GetList()) {
            auto* item = static_cast<TRuleItem*>(o.get());
            // Items copied from another rule may still name that rule, so each takes this one
            // before it is written. New and removed items keep their state, since marking them
            // changed would lose the pending insert or delete.
            item->Rule.Assign(this);
            // A loaded item names its rule by this rule's ID, so it is written again.
            if (!item->IsNew() && !item->IsRemoved())
                item->SetChanged();
        }
    }
    // The list itself is marked too, so that the save covers the items marked in the loop.
    Items->SetChanged();
    Items->Save();
}

// Asks for an unused number from 1 to 50. When the query throws, the rule keeps the number it had
// and the caller gets no sign of it, unlike TUpsize::GenerateLogicalID, which returns a result.
void TRule::GenerateLogicalID() {
    try {
        LogicalID = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 50, QString());
    } catch (const std::exception&) {
    }
}

TmgrRule::TmgrRule() : TKindManager(RuleRef) { ReferenceName = QStringLiteral("RULE"); }

// ---- rule items ----------------------------------------------------------------

const TKindDecl<TRuleItem>& TRuleItem::Kind() {
    // The lambda runs once, on the first call; it lets the quantity column be adjusted before the
    // declaration is built.
    static const TKindDecl<TRuleItem> k = [] {
        using I = TRuleItem;
        // Stored at six decimals; a clear keeps it.
        auto quantity = Column<&I::Quantity>("Quantity");
        // 0.12345678 times 1e6 is 123456.78, which rounds to 123457 and is written as 0.123457.
        // NaN and infinity give 0 here, and SetObjectStrings refuses the statement for them.
        quantity.value = [](const I& i) {
            return SqlFloat(std::isfinite(i.Quantity) ? std::round(i.Quantity * 1e6) / 1e6 : 0);
        };
        quantity.clear = [](I&) {};
        return TKindDecl<I>{kRuleItemTable,
                            {CopiedReference<&I::Rule, &RuleRef>("RuleID"), quantity,
                             StockCategoryColumn<&I::Category>(), objects::PriceLevelColumn<&I::PriceLevel>()}};
    }();
    return k;
}

TRuleItem::TRuleItem() : TKindObject(RuleItemRef) {}

void TRuleItemDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // Looks at the field itself, because the column's value function has already replaced a
    // non-finite quantity with 0.
    if (!std::isfinite(static_cast<TRuleItem*>(OwnerObject())->Quantity))
        lines.Refuse(QStringLiteral("The rule item's quantity is not a number."));
}

void TRuleItemDB::GetSelectSQL(TSQLStrings& lines) {
    // The rule column is a copied reference over RuleRef, so that list is loaded before any item
    // row is read. The test allows for a program in which the reference has not been made.
    if (RuleRef)
        RuleRef->Load();
    ReadStockCategories();
    objects::ReadPriceLevels();
    TKindDB::GetSelectSQL(lines);
}

void TRuleItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Without a rule in the filter no condition is added and items of all rules are read.
    if (auto* m = dynamic_cast<TmgrRuleItem*>(OwnerManager()); m && m->Filter.Rule)
        lines.Add(QStringLiteral("  RuleID = ?"), {SqlInt(m->Filter.Rule->ID)});
}

TmgrRuleItem::TmgrRuleItem() : TKindManager(RuleItemRef) { ReferenceName = QStringLiteral("RULEITEM"); }

// Compares IDs, not pointers, so an item passes when its Rule is a separate copy of the filter's
// rule.
bool TmgrRuleItem::Matches(const TRuleItem& i) const { return !Filter.Rule || i.Rule.ID == Filter.Rule->ID; }

// ---- extra data ------------------------------------------------------------------

const TKindDecl<TExtraData>& TExtraData::Kind() {
    using E = TExtraData;
    // IsDeleted is declared as a flag column apart from the mapped fields; the single-object
    // condition in GetWhereSQL relies on it.
    static const TKindDecl<E> k{kExtraDataTable,
                                {Column<&E::LogicalID>("LogicalID"), Column<&E::Description>("Description"),
                                 Column<&E::ExtraDataTypeID>("ExtraDataTypeID")},
                                {{}, {{QStringLiteral("IsDeleted"), TColumnKind::Flag}}}};
    return k;
}

TExtraData::TExtraData() : TKindObject(ExtraDataRef) {}

// Matches by number, so two entries with number 0 match; null or another type does not.
bool TExtraData::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* e = dynamic_cast<const TExtraData*>(other);
    return e && e->LogicalID == LogicalID;
}

void TExtraDataDB::GetWhereSQL(TSQLStrings& lines) {
    // With MatchByKey on and number 12 the row is sought by LogicalID = 12; with number 0 the base
    // condition is used instead.
    if (auto* e = dynamic_cast<TExtraData*>(OwnerObject()); e && e->MatchByKey && e->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(e->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
    // A row whose flag is NULL counts as not deleted, because COALESCE turns NULL into false. A
    // row with the flag set is not found by a single-object read, whichever condition was added
    // above.
    if (IsSingleObject())
        lines.Add(QStringLiteral("  COALESCE(IsDeleted, ?) <> ?"), {SqlBool(false), SqlBool(true)});
}

void TExtraDataDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrExtraData*>(OwnerManager()); m && m->Filter.ExtraDataTypeID != 0)
        lines.Add(QStringLiteral("  ( ExtraDataTypeID = ( ? ) )"), {SqlInt(m->Filter.ExtraDataTypeID)});
}

TmgrExtraData::TmgrExtraData() : TKindManager(ExtraDataRef) { ReferenceName = QStringLiteral("EXTRADATA"); }

// Type 0 stands for no filter, as in GetWhereFilterSQL.
bool TmgrExtraData::Matches(const TExtraData& e) const {
    return Filter.ExtraDataTypeID == 0 || e.ExtraDataTypeID == Filter.ExtraDataTypeID;
}

TExtraData* TmgrExtraData::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TExtraData& e) { return e.LogicalID == logicalID; });
}

// The text must be equal to the letter, including case.
TExtraData* TmgrExtraData::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TExtraData& e) { return e.Description == text; });
}

// ---- upsizes ------------------------------------------------------------------------

const TKindDecl<TUpsize>& TUpsize::Kind() {
    using U = TUpsize;
    // Offset is a reserved word of both engines: the dialect delimits it.
    static const TKindDecl<U> k{kUpsizeTable,
                                {Column<&U::LogicalID>("LogicalID"), Column<&U::Description>("Description"),
                                 StockCategoryColumn<&U::Category>(), Column<&U::Offset>("Offset")}};
    return k;
}

TUpsize::TUpsize() : TKindObject(UpsizeRef) {}

bool TUpsize::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* u = dynamic_cast<const TUpsize*>(other);
    return u && u->LogicalID == LogicalID;
}

bool TUpsize::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 20000, QString());
        // A result outside 1 to 20000 is treated as no free number: 0 or 20001 gives false.
        // LogicalID is written only after this test, so a failed call leaves the old number in
        // place, as does an exception.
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

void TUpsizeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // This filter lists logical numbers, not row IDs, so it is tested against the LogicalID
    // column.
    if (auto* m = dynamic_cast<TmgrUpsize*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrUpsize::TmgrUpsize() : TKindManager(UpsizeRef) { ReferenceName = QStringLiteral("UPSIZE"); }

// With "4,9" an upsize numbered 9 passes and one numbered 5 does not; an empty list lets all pass.
bool TmgrUpsize::Matches(const TUpsize& u) const {
    return Filter.LogicalIDList.isEmpty() || NumberInList(u.LogicalID, Filter.LogicalIDList);
}

TUpsize* TmgrUpsize::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TUpsize& u) { return u.LogicalID == logicalID; });
}

// The probe is never loaded and serves only for its DB object. The id is that of the row being
// edited, so its own value does not count as a duplicate; the three checks below work the same
// way.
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
    DeclareKindTable<TRule>();
    DeclareKindTable<TRuleItem>();
    DeclareKindTable<TExtraData>();
    DeclareKindTable<TUpsize>();
    // The manager type is worked out from the pointer passed in: RuleRef is a TmgrRule pointer, so
    // M is TmgrRule. Variable and type therefore cannot be mismatched.
    auto make = [](auto*& ref) {
        using M = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
        MakeReference<M>(ref);
    };
    // The references are made only after all four tables have been declared.
    make(RuleRef);
    make(RuleItemRef);
    make(ExtraDataRef);
    make(UpsizeRef);
}

// Deletes in the reverse of the order in which the references were made, so the rules go last,
// after the items that refer to them. Each pointer is set to null at once, which makes a second
// call harmless.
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
