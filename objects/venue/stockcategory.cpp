#include "objects/venue/stockcategory.h"

#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrStockCategory* StockCategoryRef = nullptr;

TStockCategory::TStockCategory() {
    DB = std::make_unique<TStockCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = StockCategoryRef;
    LoadFromReferenceFlag = StockCategoryRef != nullptr;
}

void TStockCategory::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockCategory*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
    }
}

void TStockCategory::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
}

bool TStockCategory::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TStockCategory*>(other);
    return c && c->LogicalID == LogicalID;
}

void TStockCategoryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
}

void TStockCategoryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TStockCategory*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->Description));
}

void TStockCategoryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TStockCategory*>(OwnerObject());
    c->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    c->Description = query.FieldByName(QStringLiteral("Description")).AsString();
}

void TStockCategoryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrStockCategory*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrStockCategory::TmgrStockCategory() {
    DB = std::make_unique<TStockCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = StockCategoryRef;
    LoadFromReferenceFlag = StockCategoryRef != nullptr;
    ReferenceName = QStringLiteral("CATEGORY");
}

void TmgrStockCategory::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* c = dynamic_cast<const TStockCategory*>(object))
        Add()->Assign(c);
}

void LoadStockCategory(TStockCategory& category) {
    if (!StockCategoryRef)
        return;
    auto g = StockCategoryRef->LockList();
    TBASEObject* found = nullptr;
    if (category.ID != 0)
        found = StockCategoryRef->ObjectByID(category.ID);
    else if (category.MatchByKey)
        found = StockCategoryRef->ObjectByObject(&category, QStringLiteral("NONID"));
    if (found) {
        const bool matchByKey = category.MatchByKey;
        category.Assign(found);
        category.MatchByKey = matchByKey;
    }
}

void ReadStockCategories() {
    if (StockCategoryRef)
        StockCategoryRef->Load();
}

void InstallStockCategoryKind() {
    DeclareMergedTable({kStockCategoryTable,
                        {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                         {QStringLiteral("Description"), TColumnKind::Text, 50}},
                        {}});
    if (!StockCategoryRef) {
        StockCategoryRef = new TmgrStockCategory();
        StockCategoryRef->SetAsReference();
    }
}

void RemoveStockCategoryKind() {
    delete StockCategoryRef;
    StockCategoryRef = nullptr;
}

} // namespace objects::venue
