#include "objects/venue/terminaltype.h"

#include "objects/venue/numberlinks.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTerminalType* TerminalTypeRef = nullptr;
TmgrPortType* PortTypeRef = nullptr;

bool THardwareType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const THardwareType*>(other);
    return t && t->Code == Code;
}

namespace {
template <class T>
TKindDecl<T> hardwareKind(const QString& table, std::vector<TColumnDecl> tableOnly = {}) {
    return {table,
            {Column<&T::Description, T>("Description"), Column<&T::Disabled, T>("Disabled")},
            {{}, std::move(tableOnly)}};
}
} // namespace

const TKindDecl<TTerminalType>& TTerminalType::Kind() {
    // The table carries a LogicalID that the type does not read: the
    // data-access row kind of the table selects it.
    static const TKindDecl<TTerminalType> k =
        hardwareKind<TTerminalType>(kTerminalTypeTable, {{QStringLiteral("LogicalID"), TColumnKind::Integer}});
    return k;
}

const TKindDecl<TPortType>& TPortType::Kind() {
    static const TKindDecl<TPortType> k = hardwareKind<TPortType>(kPortTypeTable);
    return k;
}

TTerminalType::TTerminalType() : THardwareTypeOf(TerminalTypeRef) {}

TPortType::TPortType() : THardwareTypeOf(PortTypeRef) {}

TmgrTerminalType::TmgrTerminalType() : TmgrHardwareType(TerminalTypeRef, QStringLiteral("TERMINALTYPE")) {}

TmgrPortType::TmgrPortType() : TmgrHardwareType(PortTypeRef, QStringLiteral("PORTTYPE")) {}

bool TerminalTypeNameExists(qint32 id, const QString& description) {
    TTerminalType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool PortTypeNameExists(qint32 id, const QString& description) {
    TPortType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

// ---- till port categories ---------------------------------------------

const TKindDecl<TTillPortCategory>& TTillPortCategory::Kind() {
    using L = TTillPortCategory;
    static const TKindDecl<L> k{kTillPortCategoryTable,
                                {Owner<&L::TillPort>("TillPortID"), StockCategoryColumn<&L::Category>()}};
    return k;
}

TTillPortCategory::TTillPortCategory() : TKindObject(nullptr) {}

void TTillPortCategory::Save() {
    if (!Selected && !IsRemoved())
        SetRemoved();
    TBASEObject::Save();
}

void TTillPortCategoryDB::LoadObject(TBASEQuery& query) {
    TNamesStockCategoriesDB::LoadObject(query);
    if (auto* l = static_cast<TTillPortCategory*>(OwnerObject()))
        l->Selected = true;
}

void TTillPortCategoryDB::ListRowAdded(TTillPortCategory& link) {
    link.TillPort = static_cast<TmgrTillPortCategory*>(OwnerManager())->TillPort;
}

void TTillPortCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTillPortCategory*>(OwnerManager()); m && m->TillPort)
        lines.Add(QStringLiteral("  ( TillPortID = ?)"), {SqlInt(m->TillPort->ID)});
}

TmgrTillPortCategory::TmgrTillPortCategory() : TKindManager(nullptr) {}

namespace {
qint32 portCategoryNumberOf(const TTillPortCategory& l) { return l.Category.LogicalID; }
} // namespace

TTillPortCategory* TmgrTillPortCategory::ObjectByCategory(const TStockCategory& category) const {
    return FirstWhere([&](const TTillPortCategory& l) { return l.Category.ID == category.ID; });
}

QString TmgrTillPortCategory::GetLogicalIDList() const { return LinkNumberList<TTillPortCategory>(*this, portCategoryNumberOf); }

void TmgrTillPortCategory::SetLogicalIDList(const QString& list) {
    SetLinkNumbers<TTillPortCategory>(*this, ListNumbers(list), portCategoryNumberOf, [&](qint32 n) { AddCategoryStubByID(n); });
}

void TmgrTillPortCategory::AddCategoryStubByID(qint32 logicalID) {
    if (LinksNumber<TTillPortCategory>(*this, logicalID, portCategoryNumberOf))
        return;
    TStockCategory probe;
    FindStockCategoryByLogicalID(probe, logicalID);
    if (probe.ID == 0)
        return; // no category of that number: no link to category 0
    TTillPortCategory* l = Add();
    l->TillPort = TillPort;
    l->Category.Assign(&probe);
    l->Selected = true;
    SetChanged();
}

void InstallTerminalTypeKinds() {
    DeclareKindTable<TTerminalType>();
    DeclareKindTable<TPortType>();
    DeclareKindTable<TTillPortCategory>();
    MakeReference<TmgrTerminalType>(TerminalTypeRef);
    MakeReference<TmgrPortType>(PortTypeRef);
}

void RemoveTerminalTypeKinds() {
    delete TerminalTypeRef;
    TerminalTypeRef = nullptr;
    delete PortTypeRef;
    PortTypeRef = nullptr;
}

} // namespace objects::venue
