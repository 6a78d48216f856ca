#include "objects/venue/promoitem.h"

#include "framework/bo/managerthread.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrPromoItem* PromoItemRef = nullptr;

// ---- promotion items ---------------------------------------------------------

TPromoItem::TPromoItem() {
    DB = std::make_unique<TPromoItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = PromoItemRef;
    LoadFromReferenceFlag = PromoItemRef != nullptr;
    Stock.LoadFromReferenceFlag = false;
}

TPromoItem::~TPromoItem() = default;

void TPromoItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TPromoItem*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        Amount = s->Amount;
        Stock.DB->DirectorCode = DB->DirectorCode;
        Stock.Assign(&s->Stock);
    }
}

void TPromoItem::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    Stock.Clear();
    Amount = 0;
    if (Categories)
        Categories->ClearItems();
}

void TPromoItem::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TPromoItem::ResolveOwned() {
    if (Stock.ID != 0 && !Stock.IsLoaded()) {
        Stock.DB->DirectorCode = DB->DirectorCode;
        Stock.Load();
    }
}

bool TPromoItem::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* p = dynamic_cast<const TPromoItem*>(other);
    return p && p->LogicalID == LogicalID;
}

bool TPromoItem::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TPromoItem::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Categories = std::make_unique<TmgrPromoItemCategory>();
    Categories->PromoItem = this;
}

void TPromoItem::DestroySubjects() {
    Categories.reset();
    TBASEObject::DestroySubjects();
}

void TPromoItem::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Categories)
        return;
    Categories->PromoItem = this;
    Categories->Load();
}

void TPromoItem::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TPromoItem*>(source);
    if (!s || !s->Categories)
        return;
    if (!Categories) {
        CreateSubjects();
        SubjectState = sbActivated;
    }
    Categories->Assign(s->Categories.get());
    Categories->PromoItem = this;
}

void TPromoItem::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Categories)
        return;
    Categories->PromoItem = this;
    {
        auto g = Categories->LockList();
        for (const auto& o : Categories->GetList())
            static_cast<TPromoItemCategory*>(o.get())->PromoItem = this;
    }
    Categories->Save();
}

void TPromoItem::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Categories)
        Categories->SetAllNew();
}

void TPromoItem::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Categories)
        Categories->SetAllRemoved();
}

void TPromoItemDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "StockID", "Amount"})
        lines.Add(QLatin1String(c));
}

void TPromoItemDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TPromoItem*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(p->LogicalID));
    lines.AddValue(SqlText(p->Description));
    lines.AddValue(SqlInt(p->Stock.ID));
    if (!std::isfinite(p->Amount))
        lines.Refuse(QStringLiteral("The promotion item's amount is not a number."));
    lines.AddValue(SqlAmount(std::isfinite(p->Amount) ? p->Amount : 0));
}

void TPromoItemDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* p = static_cast<TPromoItem*>(OwnerObject());
    p->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    p->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    p->Stock.Clear();
    // Read once the rows are all read (ObjectsLoaded, or Load of a single item).
    p->Stock.ID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
    p->Amount = query.FieldByName(QStringLiteral("Amount")).AsFloat();
}

void TPromoItemDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrPromoItem*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TPromoItemDB::ObjectsLoaded() {
    if (auto* m = OwnerManager()) {
        auto g = m->LockList();
        for (const auto& o : m->GetList())
            static_cast<TPromoItem*>(o.get())->ResolveOwned();
    }
}

TmgrPromoItem::TmgrPromoItem() {
    DB = std::make_unique<TPromoItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = PromoItemRef;
    LoadFromReferenceFlag = PromoItemRef != nullptr;
    ReferenceName = QStringLiteral("PROMOITEM");
}

void TmgrPromoItem::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TPromoItem*>(object);
    if (!p)
        return;
    Add()->Assign(p);
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TPromoItem*>(p));
}

TPromoItem* TmgrPromoItem::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TPromoItem*>(o.get())->Description == text)
            return static_cast<TPromoItem*>(o.get());
    return nullptr;
}

TPromoItem* TmgrPromoItem::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TPromoItem*>(o.get())->LogicalID == logicalID)
            return static_cast<TPromoItem*>(o.get());
    return nullptr;
}

void TmgrPromoItem::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        return QString::compare(static_cast<const TPromoItem*>(a)->Description,
                                static_cast<const TPromoItem*>(b)->Description, Qt::CaseInsensitive);
    });
}

// ---- the categories of a promotion item ----------------------------------------------

TPromoItemCategory::TPromoItemCategory() {
    DB = std::make_unique<TPromoItemCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TPromoItemCategory::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TPromoItemCategory*>(source)) {
        Category.Assign(&s->Category);
        if (!PromoItem)
            PromoItem = s->PromoItem;
    }
}

void TPromoItemCategory::Clear() {
    TBASEObject::Clear();
    PromoItem = nullptr;
    Category.Clear();
}

void TPromoItemCategoryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("PromoItemID"));
    lines.Add(QStringLiteral("CategoryID"));
}

void TPromoItemCategoryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* e = static_cast<TPromoItemCategory*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(e->PromoItem ? e->PromoItem->ID : 0));
    lines.AddValue(SqlInt(e->Category.ID));
}

void TPromoItemCategoryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* e = static_cast<TPromoItemCategory*>(OwnerObject());
    e->Category.Clear();
    e->Category.ID = query.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    LoadStockCategory(e->Category);
}

void TPromoItemCategoryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrPromoItemCategory*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TPromoItemCategoryDB::GetSelectSQL(TSQLStrings& lines) {
    // The categories are copied while the rows are read: no second query then.
    ReadStockCategories();
    GetSelectSQLFromFields(lines);
}

void TPromoItemCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrPromoItemCategory*>(OwnerManager()); m && m->PromoItem)
        lines.Add(QStringLiteral("  ( PromoItemID = ?)"), {SqlInt(m->PromoItem->ID)});
}

void TPromoItemCategoryDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("ORDER BY"));
    lines.Add(QStringLiteral("  CategoryID"));
}

TmgrPromoItemCategory::TmgrPromoItemCategory() {
    DB = std::make_unique<TPromoItemCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TPromoItemCategory* TmgrPromoItemCategory::ObjectByCategory(const TStockCategory& category) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TPromoItemCategory*>(o.get())->Category.ID == category.ID)
            return static_cast<TPromoItemCategory*>(o.get());
    return nullptr;
}

QString TmgrPromoItemCategory::GetLogicalIDList() const {
    QStringList parts;
    auto g = LockList();
    for (const auto& o : GetList())
        parts << QString::number(static_cast<TPromoItemCategory*>(o.get())->Category.LogicalID);
    return parts.join(QLatin1Char(','));
}

void TmgrPromoItemCategory::SetLogicalIDList(const QString& list) {
    const QList<qint32> numbers = ListNumbers(list);
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!numbers.contains(static_cast<TPromoItemCategory*>(o.get())->Category.LogicalID) && !o->IsRemoved())
                o->SetRemoved();
    }
    for (qint32 n : numbers)
        if (n != 0)
            AddCategoryStubByID(n);
    SetChanged();
}

void TmgrPromoItemCategory::AddCategoryStubByID(qint32 logicalID) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TPromoItemCategory*>(o.get())->Category.LogicalID == logicalID)
                return;
    }
    ReadStockCategories();
    TStockCategory probe;
    probe.LogicalID = logicalID;
    probe.MatchByKey = true;
    LoadStockCategory(probe);
    if (probe.ID == 0)
        return; // no category of that number: no row linking category 0
    TPromoItemCategory* entry = Add();
    entry->PromoItem = PromoItem;
    entry->Category.Assign(&probe);
    entry->Category.MatchByKey = true;
    SetChanged();
}

bool PromoItemNameExists(qint32 id, const QString& name) {
    TPromoItem probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool PromoItemLogicalIDExists(qint32 id, qint32 logicalID) {
    TPromoItem probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallPromoItemKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kPromoItemTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("StockID"), K::Integer},
                         {QStringLiteral("Amount"), K::Float}},
                        {}});
    DeclareMergedTable({kPromoItemCategoryTable,
                        {{QStringLiteral("PromoItemID"), K::Integer}, {QStringLiteral("CategoryID"), K::Integer}},
                        {},
                        {{QStringLiteral("PromoItemID")}}});
    TStockMiniDouble().Declare();
    if (!PromoItemRef) {
        PromoItemRef = new TmgrPromoItem();
        PromoItemRef->SetAsReference();
    }
}

void RemovePromoItemKinds() {
    delete PromoItemRef;
    PromoItemRef = nullptr;
}

} // namespace objects::venue
