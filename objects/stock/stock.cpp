#include "objects/stock/stock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>

#include "framework/app/appmgr.h"
#include "framework/common/commonconvert.h"
#include "framework/common/strcon.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockstockfamily.h"
#include "objects/stock/stockingredient.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/systemoption.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrStock* StockRef = nullptr;
TmgrStock* StockDynRef = nullptr;

namespace {
constexpr qint32 kGenericStockOption = 106;
const QString kFlagYes = QStringLiteral("Y");

// The ingredient item ids of the recipe's stored rows.
bool ingredientItemIDs(TQtDatabaseDirector& d, qint32 recipeID, QList<qint32>& out) {
    out.clear();
    auto q = d.Run(QStringLiteral("select StockID from tblStockRecipe where ParentStockID = ? order by ID"), {SqlInt(recipeID)});
    if (!q || !q->IsSuccessful())
        return false;
    for (; !q->GetEOF(); q->Next())
        out << q->Field(0).AsInteger();
    return true;
}

QString priceColumn(int level) { return QStringLiteral("PriceLevel%1").arg(level, 2, 10, QLatin1Char('0')); }
bool corporate() { return framework::AppMgr && framework::AppMgr->GetApplicationType() == framework::atOrvaneCorporate; }
TdsdZavarUviager* datasource() { return ApplicationDatasource(); }
} // namespace

// ---- unit functions -----------------------------------------------------

QString ReturnStockTypeAsChar(TStockType type) {
    static const char* codes[] = {"S", "R", "O", "C", "G"};
    return type <= stGeneric ? QLatin1String(codes[type]) : QString();
}

TStockType ReturnCharAsStockType(const QString& text) {
    const QString t = text.toUpper();
    if (t == QLatin1String("S")) return stSupplied;
    if (t == QLatin1String("R")) return stRecipe;
    if (t == QLatin1String("C")) return stCoupon;
    if (t == QLatin1String("G")) return stGeneric;
    return stOther;
}

QString ReturnStockTypeAsString(TStockType type) {
    static const char* texts[] = {"Supplied", "Recipe", "Other", "Coupon", "OPEN ITEM"};
    return type <= stGeneric ? QLatin1String(texts[type]) : QString();
}

QStringList BarcodesFromText(const QString& text) {
    QStringList out;
    for (const QString& b : text.split(QLatin1Char(';')))
        if (!b.trimmed().isEmpty())
            out << b.trimmed();
    return out;
}

QString BarcodesAsText(const QStringList& barcodes) {
    QString out;
    for (const QString& b : barcodes)
        if (!b.isEmpty())
            out += b + QLatin1Char(';');
    return out;
}

QString PriceListText(const std::array<double, kStockPriceLevels>& prices) {
    QStringList parts;
    for (double p : prices)
        parts << QString::number(p, 'f', 2);
    return parts.join(QLatin1Char(','));
}

std::array<double, kStockPriceLevels> PriceListFromText(const QString& text, int* valuesRead) {
    std::array<double, kStockPriceLevels> prices{};
    const QStringList parts = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    const int n = std::min<int>(int(parts.size()), kStockPriceLevels);
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const double v = parts[i].trimmed().toDouble(&ok);
        prices[i] = ok && std::isfinite(v) ? v : 0;
    }
    if (valuesRead)
        *valuesRead = n;
    return prices;
}

void AddPartOfTextCondition(TBASEObjectDB& db, TSQLStrings& where, const QString& column, const QString& text) {
    if (text.isEmpty())
        return;
    TDatabaseDirector* d = db.DatabaseDirector();
    const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    where.Add(QStringLiteral("  ") + dialect.LikeNoCase(column) + QStringLiteral(" ESCAPE '!'"),
              {SqlText(QLatin1Char('%') + escaped + QLatin1Char('%'))});
}

// ---- TStock -----------------------------------------------------------------

namespace {
// An item's price rows are made on first use (GetPriceLevels), so a load of
// many items makes none for the items nobody asks them of. Made under one
// lock: two threads asking at once of one item get the same rows.
std::mutex priceLevelsMaking;

TmgrStockPriceLevel& madePriceLevels(const TStock& stock) {
    auto& levels = const_cast<TStock&>(stock).PriceLevels;
    std::lock_guard<std::mutex> g(priceLevelsMaking);
    if (!levels) {
        levels = std::make_unique<TmgrStockPriceLevel>();
        levels->Stock = const_cast<TStock*>(&stock);
    }
    return *levels;
}

// Empty and new again, as made (nothing to do when not made yet).
void clearPriceLevels(TStock& stock) {
    if (stock.PriceLevels) {
        stock.PriceLevels->Clear();
        stock.PriceLevels->SetNew();
    }
}
} // namespace

TStock::TStock() {
    DB = std::make_unique<TStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    Clear();
    ReferenceManager = StockRef;
    LoadFromReferenceFlag = StockRef != nullptr;
    NamedReferenceFlag = true;
    ReferenceName = kStockReferenceName;
}

TStock::~TStock() = default;

void TStock::Clear() {
    TBASEObject::Clear();
    Code.clear(); ShortDescription.clear(); Description.clear(); Notes.clear(); GraphicPath.clear();
    PLU = 0; Barcodes.Clear(); CategoryID = 0; StockType = stSupplied; DefaultSupplierID = 0;
    DS_SupplierID = 0; DS_SupplierCode.clear(); DS_SupplyUnitCost = 0; DS_SupplyUnitID = 0; DS_SupplyUnitType.clear();
    DS_SupplyUnitBaseQty = DS_SupplyUnitTransferQty = DS_OrderUnitQty = 0;
    BaseUnitID = TransferUnitID = StockUnitID = 0;
    TransferUnitBaseQty = StockUnitBaseQty = 1;
    Saleable = StringPLU = OpenPrice = Base = IsDeleted = ExcludedSuiteServiceCharge = false;
    ChargeableItemID = ChargeableParentID = ChargeableRecipeID = 0;
    ReorderLevel = TotalQuantityOnHand = TotalQuantityOnOrder = 0;
    CriticalFactor = 50;
    SaleableGLCodeID = SuppliedGLCodeID = 0;
    CouponGrossValue = CouponNetValue = 0;
    BaseUnitAverageCost = BaseUnitCurrentCost = 0;
    Prices.fill(0);
    clearPriceLevels(*this);
    if (Families)
        Families->Clear();
    SupplierTaxExempt = true;
    LoadedCategoryID = LoadedPLU = 0;
}

void TStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStock*>(source);
    if (!s)
        return;
    Code = s->Code; ShortDescription = s->ShortDescription; Description = s->Description;
    PLU = s->PLU; CategoryID = s->CategoryID; StockType = s->StockType;
    Barcodes.Assign(s->Barcodes);
    DefaultSupplierID = s->DefaultSupplierID;
    DS_SupplierID = s->DS_SupplierID; DS_SupplierCode = s->DS_SupplierCode; DS_SupplyUnitCost = s->DS_SupplyUnitCost;
    DS_SupplyUnitID = s->DS_SupplyUnitID; DS_SupplyUnitType = s->DS_SupplyUnitType;
    DS_SupplyUnitBaseQty = s->DS_SupplyUnitBaseQty; DS_SupplyUnitTransferQty = s->DS_SupplyUnitTransferQty;
    DS_OrderUnitQty = s->DS_OrderUnitQty;
    BaseUnitID = s->BaseUnitID; TransferUnitID = s->TransferUnitID; StockUnitID = s->StockUnitID;
    TransferUnitBaseQty = s->GetTransferUnitBaseQty();
    StockUnitBaseQty = s->GetStockUnitBaseQty();
    SellingUnitType.Assign(&s->SellingUnitType);
    Saleable = s->Saleable; StringPLU = s->StringPLU; OpenPrice = s->OpenPrice; Base = s->Base;
    ChargeableItemID = s->ChargeableItemID; ChargeableParentID = s->ChargeableParentID;
    ChargeableRecipeID = s->ChargeableRecipeID;
    ReorderLevel = s->ReorderLevel; TotalQuantityOnHand = s->TotalQuantityOnHand;
    TotalQuantityOnOrder = s->TotalQuantityOnOrder; CriticalFactor = s->CriticalFactor; Notes = s->Notes;
    SaleableGLCodeID = s->SaleableGLCodeID; SuppliedGLCodeID = s->SuppliedGLCodeID;
    CouponGrossValue = s->CouponGrossValue; CouponNetValue = s->CouponNetValue; IsDeleted = s->IsDeleted;
    BaseUnitAverageCost = s->BaseUnitAverageCost; BaseUnitCurrentCost = s->BaseUnitCurrentCost;
    Prices = s->Prices; SupplierTaxExempt = s->SupplierTaxExempt;
    if (s->PriceLevels) {
        TmgrStockPriceLevel& levels = madePriceLevels(*this);
        levels.Assign(s->PriceLevels.get());
        for (int i = 0; i < levels.GetCount(); ++i)
            levels.GetItem(i)->Stock = this;
    } else {
        clearPriceLevels(*this); // as a copy of rows never made
    }
    if (s->Families) {
        if (!Families)
            Families = std::make_unique<TmgrStockStockFamily>();
        Families->Filter.Stock = this;
        Families->Assign(s->Families.get());
        for (int i = 0; i < Families->GetCount(); ++i)
            Families->GetItem(i)->Stock = this;
    }
    DataInputUnitType.Assign(&s->DataInputUnitType);
    GraphicPath = s->GraphicPath; ExcludedSuiteServiceCharge = s->ExcludedSuiteServiceCharge;
    LoadedCategoryID = s->LoadedCategoryID; LoadedPLU = s->LoadedPLU;
    PLUUpdatePending = s->PLUUpdatePending; CategoryUpdatePending = s->CategoryUpdatePending;
    LinkChargeablePending = s->LinkChargeablePending; LinkChargeableID = s->LinkChargeableID;
}

bool TStock::ObjectMatch(const TBASEObject* other, const QString& key) const {
    auto* s = dynamic_cast<const TStock*>(other);
    if (s && key == QLatin1String("PLU"))
        return s->PLU == PLU;
    if (s && key == QLatin1String("CODE"))
        return s->Code == Code;
    return TBASEObject::ObjectMatch(other, key);
}

TUnitQuantities TStock::UnitQuantities() const {
    TUnitQuantities q;
    q.transferBaseQty = GetTransferUnitBaseQty();
    q.stockBaseQty = GetStockUnitBaseQty();
    q.supplyBaseQty = DS_SupplyUnitBaseQty;
    q.hasSupplyTerms = DS_SupplierID != 0 || DefaultSupplierID != 0;
    q.dataInput = DataInputUnitType.Value;
    q.selling = SellingUnitType.Value;
    return q;
}

TmgrStockPriceLevel& TStock::GetPriceLevels() const {
    TmgrStockPriceLevel& levels = madePriceLevels(*this);
    if (ID != 0 && levels.State() == msNew && levels.GetCount() == 0) {
        levels.DB->DirectorCode = DB->DirectorCode;
        levels.Load();
    }
    return levels;
}

namespace {
// The n-th price level present (from 1), in the list's level order.
TStockPriceLevel* nthLevel(const TmgrStockPriceLevel& levels, int n) {
    auto g = levels.LockList();
    int at = 0;
    for (const auto& o : levels.GetList())
        if (!o->IsRemoved() && ++at == n)
            return static_cast<TStockPriceLevel*>(o.get());
    return nullptr;
}

TStockPriceLevel* liveLevel(const TmgrStockPriceLevel& levels, qint32 id) {
    TStockPriceLevel* p = levels.ObjectByPriceLevelID(id);
    return p && !p->IsRemoved() ? p : nullptr;
}

void sortByLevel(TmgrStockPriceLevel& levels) {
    levels.Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TStockPriceLevel*>(a)->PriceLevel.ID;
        const qint32 y = static_cast<const TStockPriceLevel*>(b)->PriceLevel.ID;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}
} // namespace

double TStock::Price(int n) const {
    if (corporate()) {
        const TStockPriceLevel* p = nthLevel(GetPriceLevels(), n);
        return p ? p->Price : 0;
    }
    return n >= 1 && n <= kStockPriceLevels ? Prices[n - 1] : 0;
}

double TStock::PriceByPriceLevelID(qint32 id) const {
    if (corporate()) {
        const TStockPriceLevel* p = liveLevel(GetPriceLevels(), id);
        return p ? p->Price : 0;
    }
    return Price(id);
}

double TStock::PriceIncTax(int n) const {
    if (corporate()) {
        const TStockPriceLevel* p = nthLevel(GetPriceLevels(), n);
        return p ? p->Price + p->TaxPrice : 0;
    }
    // The columns carry no tax adjustment.
    return Price(n);
}

void TStock::SetPriceByPriceLevelID(qint32 id, double price) {
    if (!corporate()) {
        if (id >= 1 && id <= kStockPriceLevels)
            Prices[id - 1] = price;
        return;
    }
    TmgrStockPriceLevel& levels = GetPriceLevels();
    TStockPriceLevel* p = levels.ObjectByPriceLevelID(id);
    if (!p) {
        ReadPriceLevels();
        if (!PriceLevelRef)
            return;
        TPriceLevel level;
        {
            auto g = PriceLevelRef->LockList();
            const TBASEObject* known = PriceLevelRef->ObjectByID(id);
            if (!known)
                return; // no such price level on this site
            level.Assign(known);
        }
        p = levels.Add();
        p->Stock = this;
        p->PriceLevel.Assign(&level);
        sortByLevel(levels);
    } else if (p->IsRemoved()) {
        p->SetUnRemoved();
    }
    p->Price = price;
    p->SetChanged();
    levels.SetChanged();
}

QString TStock::GetPriceListAsString() const {
    if (!corporate())
        return PriceListText(Prices);
    std::array<double, kStockPriceLevels> prices{};
    for (int id = 1; id <= kStockPriceLevels; ++id)
        prices[size_t(id - 1)] = PriceByPriceLevelID(id);
    return PriceListText(prices);
}

void TStock::SetPriceListAsString(const QString& text) {
    if (!corporate()) {
        Prices = PriceListFromText(text);
        return;
    }
    int count = 0;
    const std::array<double, kStockPriceLevels> prices = PriceListFromText(text, &count);
    TmgrStockPriceLevel& levels = GetPriceLevels();
    for (int id = 1; id <= count; ++id) {
        TStockPriceLevel* p = levels.ObjectByPriceLevelID(id);
        if (!p) {
            ReadPriceLevels();
            p = levels.Add();
            p->Stock = this;
            LoadPriceLevel(p->PriceLevel, id);
        } else if (p->IsRemoved()) {
            p->SetUnRemoved();
        }
        p->Price = prices[size_t(id - 1)];
        p->SetChanged();
    }
    {
        auto g = levels.LockList();
        for (const auto& o : levels.GetList())
            if (static_cast<TStockPriceLevel*>(o.get())->PriceLevel.ID > count && !o->IsRemoved())
                o->SetRemoved();
    }
    sortByLevel(levels);
    levels.SetChanged();
}

TmgrStockStockFamily& TStock::CreateFamilies() {
    if (!Families)
        Families = std::make_unique<TmgrStockStockFamily>();
    Families->Filter.Stock = this;
    Families->DB->DirectorCode = DB->DirectorCode;
    Families->Load();
    return *Families;
}

void TStock::FreeFamilies() { Families.reset(); }

bool TStock::Save_Families() {
    bool saved = true;
    if (Families) {
        Families->Filter.Stock = this;
        {
            auto g = Families->LockList();
            for (const auto& o : Families->GetList())
                static_cast<TStockStockFamily*>(o.get())->Stock = this;
        }
        Families->Save();
        saved = Families->Saved();
    }
    if (IsRecipe() && Ingredients)
        for (int k = 0; k < Ingredients->GetCount(); ++k)
            saved = Ingredients->GetItem(k)->Quantity.Stock->Save_Families() && saved;
    return saved;
}

QString TStock::GetMaxCode() {
    TSQLStrings lines;
    lines.Add(QStringLiteral("select Code from tblStock where ID in ("));
    lines.Add(QStringLiteral("select max(ID) from tblStock where PLU < ?)"), {SqlInt(kSystemPLUFirst)});
    auto q = DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->GetEOF())
        return {};
    return q->FieldByName(QStringLiteral("Code")).AsString();
}

void TStock::GenerateNewCode() {
    const framework::TCommonConvert convert;
    Code = GetMaxCode();
    // Bounded so that a table full of codes cannot hold the caller forever.
    for (int i = 0; i < 100000; ++i) {
        Code = convert.AlphaNumericIncrement(Code);
        if (!StockCodeExists(ID, Code))
            return;
    }
}

void TStock::SetReferenceForSpeed() {
    NamedReferenceFlag = StockRef && StockRef->State() == msRefLoaded;
}

void TStock::ResetAverageCost() {
    BaseUnitAverageCost = CalculatedBaseUnitCost();
    static_cast<TStockDB*>(DB.get())->WriteAverageCost = true;
}

void TStock::Save() {
    if (BaseUnitAverageCost == 0 && !IsRemoved())
        ResetAverageCost();
    TdsdZavarUviager* ds = datasource();
    if (!ds || !ds->Global()) {
        TBASEObject::Save();
        return;
    }
    const bool pending = DB->State != psLoaded;
    const bool removed = IsRemoved();
    const qint32 idBefore = ID;
    TDbTransaction transaction(*ds->Global());
    auto failed = [this] { DB->State = psSaveErr; }; // the scope rolls back
    // The ingredient items before the save: those that leave the recipe
    // give back the family links it passed them.
    QList<qint32> ingredientsBefore;
    if (idBefore != 0 && !ingredientItemIDs(*ds->Global(), idBefore, ingredientsBefore))
        return failed();
    if ((StockType == stSupplied || StockType == stOther || IsDeleted) && pending) {
        ds->StoredProc_sp_tblStockRecipe_Delete(idBefore);
        ds->StoredProc_sp_tblStock_ClearLinkChargeable(idBefore);
    }
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return; // rolled back with the scope
    if (removed) {
        TSQLStrings lines;
        lines.Add(QStringLiteral("delete from tblStockFamilyStock"));
        lines.Add(QStringLiteral("WHERE "));
        lines.Add(QStringLiteral("  StockID = ?"), {SqlInt(ID)});
        auto q = DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful())
            return failed();
        q.reset();
        TSQLStrings notes;
        notes.Add(QStringLiteral("delete from ") + kStockFamilyRecipeStockTable + QStringLiteral(" where StockID = ?"),
                  {SqlInt(ID)});
        q = DB->ExecuteSQL(notes);
        if (!q || !q->IsSuccessful())
            return failed();
    }
    if (corporate() && PriceLevels && PriceLevels->State() == msChanged) {
        {
            auto g = PriceLevels->LockList();
            for (const auto& o : PriceLevels->GetList())
                static_cast<TStockPriceLevel*>(o.get())->Stock = this;
        }
        PriceLevels->DB->DirectorCode = DB->DirectorCode;
        PriceLevels->Save();
    }
    if (pending && !removed) {
        ReconcileRecipeFamilies();
        if (!Save_Families()) // a removed item's links went with it above
            return failed();
    }
    if (!ingredientsBefore.isEmpty()) {
        QList<qint32> after;
        if (!ingredientItemIDs(*ds->Global(), ID, after))
            return failed();
        QList<qint32> left;
        for (qint32 id : ingredientsBefore)
            if (!after.contains(id) && !left.contains(id))
                left << id;
        if (!left.isEmpty() && !TakeBackRecipeFamilyLinks(*ds->Global(), left))
            return failed();
    }
    if (pending && CategoryID != LoadedCategoryID) {
        const TStockCategory* category = CategoryByID(CategoryID);
        StockFamilyAddTillUpdate_ByCategory(LoadedCategoryID, CategoryID, category ? category->GroupID : 0);
        LoadedCategoryID = CategoryID;
    }
    if (IsRecipe() && LinkChargeablePending) {
        ds->StoredProc_sp_tblStock_LinkChargeable(ID, LinkChargeableID > 0 ? LinkChargeableID : 0);
        LinkChargeablePending = false;
        LinkChargeableID = 0;
    }
    if (IsSupplied())
        ds->StoredProc_sp_tblStock_RecipeCostReset(ID);
    if (pending || PLUUpdatePending || CategoryUpdatePending) {
        if (LoadedPLU != 0 && (removed || PLU != LoadedPLU))
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateRemovedPLU, QString::number(LoadedPLU));
        if (!removed && PLUUpdatePending && PLU != 0)
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateStock, QString::number(PLU));
        PLUUpdatePending = false;
        if (CategoryUpdatePending)
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateCategory, QString::number(CategoryID));
        CategoryUpdatePending = false;
    }
    LoadedPLU = PLU;
    transaction.Commit();
    if (StockDynRef)
        StockDynRef->MarkForReload();
}

// ---- TStockDB ----------------------------------------------------------------

void TStockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Code", "ShortDescription", "Description", "PLU", "Barcode", "CategoryID", "StockType",
                          "DefaultSupplierID", "DS_SupplierID", "DS_SupplierCode", "DS_SupplyUnitCost",
                          "DS_SupplyUnitID", "DS_SupplyUnitType", "DS_SupplyUnitBaseQty", "DS_SupplyUnitTransferQty",
                          "DS_OrderUnitQty", "BaseUnitID", "TransferUnitID", "TransferUnitBaseQty", "StockUnitID",
                          "StockUnitBaseQty", "SellingUnitType", "Saleable", "StringPLU", "OpenPrice", "Base",
                          "ChargeableItemID", "ChargeableParentID", "ChargeableRecipeID", "ReorderLevel"})
        lines.Add(QLatin1String(c));
    if (selecting_) {
        lines.Add(QStringLiteral("TotalQuantityOnHand"));
        lines.Add(QStringLiteral("TotalQuantityOnOrder"));
    }
    for (const char* c : {"CriticalFactor", "Notes", "SaleableGLCodeID", "SuppliedGLCodeID", "CouponGrossValue",
                          "CouponNetValue", "IsDeleted"})
        lines.Add(QLatin1String(c));
    if (WriteAverageCost)
        lines.Add(QStringLiteral("BaseUnitAverageCost"));
    lines.Add(QStringLiteral("BaseUnitCurrentCost"));
    if (!corporate())
        for (int i = 1; i <= kStockPriceLevels; ++i)
            lines.Add(priceColumn(i));
    for (const char* c : {"SupplierTaxExempt", "DataInputUnitType", "GraphicPath", "ExcludedSuiteServiceCharge"})
        lines.Add(QLatin1String(c));
}

void TStockDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TStock*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(s->Code));
    lines.AddValue(SqlText(s->ShortDescription));
    lines.AddValue(SqlText(s->Description));
    lines.AddValue(SqlInt(s->PLU));
    lines.AddValue(SqlText(s->Barcodes.GetAsString()));
    lines.AddValue(SqlInt(s->CategoryID));
    lines.AddValue(SqlText(ReturnStockTypeAsChar(s->StockType)));
    lines.AddValue(SqlInt(s->DefaultSupplierID));
    lines.AddValue(SqlInt(s->DS_SupplierID));
    lines.AddValue(SqlText(s->DS_SupplierCode));
    lines.AddValue(SqlFloat2(s->DS_SupplyUnitCost));
    lines.AddValue(SqlInt(s->DS_SupplyUnitID));
    lines.AddValue(SqlText(s->DS_SupplyUnitType.left(1)));
    lines.AddValue(SqlFloat2(s->DS_SupplyUnitBaseQty));
    lines.AddValue(SqlFloat2(s->DS_SupplyUnitTransferQty));
    lines.AddValue(SqlFloat2(s->DS_OrderUnitQty));
    lines.AddValue(SqlInt(s->BaseUnitID));
    lines.AddValue(SqlInt(s->TransferUnitID));
    lines.AddValue(SqlFloat(s->GetTransferUnitBaseQty()));
    lines.AddValue(SqlInt(s->StockUnitID));
    lines.AddValue(SqlFloat(s->GetStockUnitBaseQty()));
    lines.AddValue(SqlText(s->SellingUnitType.GetAsChar()));
    lines.AddValue(SqlBool(s->Saleable));
    lines.AddValue(SqlBool(s->StringPLU));
    lines.AddValue(SqlBool(s->OpenPrice));
    lines.AddValue(SqlBool(s->Base));
    lines.AddValue(SqlInt(s->ChargeableItemID));
    lines.AddValue(SqlInt(s->ChargeableParentID));
    lines.AddValue(SqlInt(s->ChargeableRecipeID));
    lines.AddValue(SqlFloat2(s->ReorderLevel));
    lines.AddValue(SqlFloat2(s->CriticalFactor));
    {
        QString notes;
        for (const QString& line : s->Notes)
            notes += line + framework::kLineMark;
        lines.AddValue(SqlText(notes));
    }
    lines.AddValue(SqlInt(s->SaleableGLCodeID));
    lines.AddValue(SqlInt(s->SuppliedGLCodeID));
    lines.AddValue(SqlFloat2(s->CouponGrossValue));
    lines.AddValue(SqlFloat2(s->CouponNetValue));
    lines.AddValue(SqlBool(s->IsDeleted));
    if (WriteAverageCost)
        lines.AddValue(SqlFloat(s->BaseUnitAverageCost));
    s->Calc->Mode = cmAlways;
    s->BaseUnitCurrentCost = s->GetBaseUnitCurrentCost();
    lines.AddValue(SqlFloat(s->BaseUnitCurrentCost));
    if (!corporate())
        for (int i = 1; i <= kStockPriceLevels; ++i)
            lines.AddValue(SqlFloat(s->Price(i)));
    lines.AddValue(SqlBool(s->SupplierTaxExempt));
    // A data-input type read as default is written as base.
    const TEnumStockUnitType input = s->DataInputUnitType.Value;
    lines.AddValue(SqlText(input == suUnknown || input == suDefault ? QStringLiteral("B") : s->DataInputUnitType.GetAsChar()));
    lines.AddValue(SqlText(s->GraphicPath));
    lines.AddValue(SqlBool(s->ExcludedSuiteServiceCharge));
}

namespace {
// The stock columns a load reads, in the order of the places below; the
// price levels follow them.
constexpr const char* kLoadedColumns[] = {
    "Code",
    "ShortDescription",
    "Description",
    "PLU",
    "Barcode",
    "CategoryID",
    "StockType",
    "DefaultSupplierID",
    "DS_SupplierID",
    "DS_SupplierCode",
    "DS_SupplyUnitCost",
    "DS_SupplyUnitID",
    "DS_SupplyUnitType",
    "DS_SupplyUnitBaseQty",
    "DS_SupplyUnitTransferQty",
    "DS_OrderUnitQty",
    "BaseUnitID",
    "TransferUnitID",
    "StockUnitID",
    "TransferUnitBaseQty",
    "StockUnitBaseQty",
    "SellingUnitType",
    "BaseUnitAverageCost",
    "BaseUnitCurrentCost",
    "Saleable",
    "StringPLU",
    "OpenPrice",
    "Base",
    "ChargeableItemID",
    "ChargeableParentID",
    "ChargeableRecipeID",
    "ReorderLevel",
    "TotalQuantityOnHand",
    "TotalQuantityOnOrder",
    "CriticalFactor",
    "Notes",
    "SaleableGLCodeID",
    "SuppliedGLCodeID",
    "CouponGrossValue",
    "CouponNetValue",
    "IsDeleted",
    "SupplierTaxExempt",
    "DataInputUnitType",
    "GraphicPath",
    "ExcludedSuiteServiceCharge",
};
constexpr int kLoadedColumnCount = int(std::size(kLoadedColumns));

// The place of a column in kLoadedColumns, worked out when compiled (a name
// not in the list does not compile).
consteval int loaded(std::string_view column) {
    for (int k = 0; k < kLoadedColumnCount; ++k)
        if (column == kLoadedColumns[k])
            return k;
    throw "not a loaded column";
}

// Where each loaded column sits in a result (-1: not selected). A manager
// load reads every row of one result: the places are found by name once for
// each shape of result a thread reads, not once a row and column.
struct TStockColumnPlaces {
    QStringList names; // the result's columns, as it spells them
    std::array<int, kLoadedColumnCount + kStockPriceLevels> at{};
    // The query and statement the places were last found for. The kept
    // copy of the statement holds its storage, so a statement of the same
    // storage is the same statement, not a later one at a freed address.
    const TBASEQuery* query = nullptr;
    QStringList sql;
};

// True when the query answers the same result the places were found for:
// the same query, statement, column count and the storage of its first and
// last column names (kept in names, so never reused for another text).
bool sameResult(const TStockColumnPlaces& places, const TBASEQuery& query, int n) {
    if (places.query != &query || n == 0 || places.names.size() != n)
        return false;
    const QStringList& sql = query.GetSQL();
    if (sql.isEmpty() || sql.constData() != places.sql.constData())
        return false;
    return query.FieldName(0).constData() == places.names.front().constData() &&
           query.FieldName(n - 1).constData() == places.names.back().constData();
}

const TStockColumnPlaces& columnPlaces(const TBASEQuery& query) {
    thread_local TStockColumnPlaces places;
    const int n = query.FieldCount();
    if (sameResult(places, query, n))
        return places;
    places.query = &query;
    places.sql = query.GetSQL();
    bool same = places.names.size() == n;
    // The kept names hold their texts: a name of the same storage is the
    // same name, and the rows of one result all answer the same storage.
    for (int i = 0; same && i < n; ++i) {
        const QString name = query.FieldName(i);
        same = name.constData() == places.names[i].constData() || name == places.names[i];
    }
    if (same)
        return places;
    places.names.clear();
    for (int i = 0; i < n; ++i)
        places.names << query.FieldName(i);
    const auto find = [&](const QString& column) {
        for (int i = 0; i < n; ++i)
            if (places.names[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (int k = 0; k < kLoadedColumnCount; ++k)
        places.at[size_t(k)] = find(QLatin1String(kLoadedColumns[k]));
    for (int i = 1; i <= kStockPriceLevels; ++i)
        places.at[size_t(kLoadedColumnCount + i - 1)] = find(priceColumn(i));
    return places;
}

// A column's value as TFieldValue reads it, the kinds the drivers answer for
// numbers taken straight from the value; any other goes through the field.
qint32 readInteger(const TFieldValue& f) {
    const QVariant v = f.Value();
    switch (v.typeId()) {
    case QMetaType::Int: return v.isNull() ? 0 : *static_cast<const int*>(v.constData());
    case QMetaType::LongLong: return v.isNull() ? 0 : qint32(*static_cast<const qlonglong*>(v.constData()));
    default: return f.AsInteger();
    }
}

// A float column's value (a double, a whole number or a null as 0) read in
// place: its kind matches without converting, and no copy of the value is made.
double readFloat(const TFieldValue& f) { return f.AsFloat(); }

// True when the text begins with 1, T, Y, t or y. A text starting with a
// plain character starts with it whatever the engine's reading of the text.
bool readBoolean(const TFieldValue& f) {
    const QVariant v = f.Value();
    if (v.typeId() == QMetaType::QString) {
        if (v.isNull())
            return false;
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.isEmpty())
            return false;
        const char16_t c = s.front().unicode();
        if (c < 0x80)
            return c == u'1' || c == u'T' || c == u'Y' || c == u't' || c == u'y';
    }
    return f.AsBoolean();
}
} // namespace

void TStockDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TStock*>(OwnerObject());
    // A copy: nothing read below may change the places under this row.
    const auto places = columnPlaces(query).at;
    // A column the result lacks is looked for by name, which raises as
    // before; one it has is read by its place.
    auto f = [&](int k) { return places[size_t(k)] >= 0 ? query.Field(places[size_t(k)]) : FieldByLatin1Name(query, kLoadedColumns[k]); };
    auto has = [&](int k) { return places[size_t(k)] >= 0; };
    auto text = [&](int k) { return f(k).AsString(); };
    auto integer = [&](int k) { return readInteger(f(k)); };
    auto real = [&](int k) { return readFloat(f(k)); };
    auto flag = [&](int k) { return readBoolean(f(k)); };
    s->Code = text(loaded("Code"));
    s->ShortDescription = text(loaded("ShortDescription"));
    s->Description = text(loaded("Description"));
    s->PLU = s->LoadedPLU = integer(loaded("PLU"));
    s->Barcodes.SetAsString(text(loaded("Barcode")));
    s->CategoryID = s->LoadedCategoryID = integer(loaded("CategoryID"));
    s->StockType = ReturnCharAsStockType(text(loaded("StockType")));
    s->DefaultSupplierID = integer(loaded("DefaultSupplierID"));
    s->DS_SupplierID = integer(loaded("DS_SupplierID"));
    s->DS_SupplierCode = text(loaded("DS_SupplierCode"));
    s->DS_SupplyUnitCost = real(loaded("DS_SupplyUnitCost"));
    s->DS_SupplyUnitID = integer(loaded("DS_SupplyUnitID"));
    s->DS_SupplyUnitType = text(loaded("DS_SupplyUnitType"));
    s->DS_SupplyUnitBaseQty = real(loaded("DS_SupplyUnitBaseQty"));
    s->DS_SupplyUnitTransferQty = real(loaded("DS_SupplyUnitTransferQty"));
    s->DS_OrderUnitQty = real(loaded("DS_OrderUnitQty"));
    s->BaseUnitID = integer(loaded("BaseUnitID"));
    s->TransferUnitID = integer(loaded("TransferUnitID"));
    s->StockUnitID = integer(loaded("StockUnitID"));
    s->TransferUnitBaseQty = real(loaded("TransferUnitBaseQty"));
    s->StockUnitBaseQty = real(loaded("StockUnitBaseQty"));
    s->SellingUnitType.SetAsChar(text(loaded("SellingUnitType")));
    if (has(loaded("BaseUnitAverageCost")))
        s->BaseUnitAverageCost = real(loaded("BaseUnitAverageCost"));
    s->BaseUnitCurrentCost = real(loaded("BaseUnitCurrentCost"));
    s->Saleable = flag(loaded("Saleable"));
    s->StringPLU = flag(loaded("StringPLU"));
    s->OpenPrice = flag(loaded("OpenPrice"));
    s->Base = flag(loaded("Base"));
    s->ChargeableItemID = integer(loaded("ChargeableItemID"));
    s->ChargeableParentID = integer(loaded("ChargeableParentID"));
    s->ChargeableRecipeID = integer(loaded("ChargeableRecipeID"));
    s->ReorderLevel = real(loaded("ReorderLevel"));
    if (has(loaded("TotalQuantityOnHand"))) {
        s->TotalQuantityOnHand = real(loaded("TotalQuantityOnHand"));
        s->TotalQuantityOnOrder = real(loaded("TotalQuantityOnOrder"));
    }
    s->CriticalFactor = real(loaded("CriticalFactor"));
    // No notes: no list to split.
    if (const QString notes = text(loaded("Notes")); notes.isEmpty()) {
        s->Notes.clear();
    } else {
        s->Notes = notes.split(framework::kLineMark);
        if (!s->Notes.isEmpty() && s->Notes.last().isEmpty())
            s->Notes.removeLast();
    }
    s->SaleableGLCodeID = integer(loaded("SaleableGLCodeID"));
    s->SuppliedGLCodeID = integer(loaded("SuppliedGLCodeID"));
    s->CouponGrossValue = real(loaded("CouponGrossValue"));
    s->CouponNetValue = real(loaded("CouponNetValue"));
    s->IsDeleted = flag(loaded("IsDeleted"));
    s->SupplierTaxExempt = flag(loaded("SupplierTaxExempt"));
    const QString input = text(loaded("DataInputUnitType"));
    if (input.isEmpty() || input.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        s->DataInputUnitType.Value = suBase;
    else
        s->DataInputUnitType.SetAsChar(input);
    s->GraphicPath = text(loaded("GraphicPath"));
    s->ExcludedSuiteServiceCharge = flag(loaded("ExcludedSuiteServiceCharge"));
    if (!corporate()) {
        for (int i = 1; i <= kStockPriceLevels; ++i)
            if (const int at = places[size_t(kLoadedColumnCount + i - 1)]; at >= 0)
                s->Prices[i - 1] = readFloat(query.Field(at));
            else
                s->Prices[i - 1] = 0;
    } else {
        // The price rows of this item are read on first use (no statement
        // may run while rows are read).
        clearPriceLevels(*s);
    }
}

void TStockDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrStock*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TStockDB::GetSelectSQL(TSQLStrings& lines) {
    WriteAverageCost = true;
    selecting_ = true;
    GetSelectSQLFromFields(lines);
    selecting_ = false;
}

void TStockDB::GetCreateSQL(TSQLStrings& lines) {
    GetCreateSQLFromFields(lines);
    WriteAverageCost = false;
}

void TStockDB::GetUpdateSQL(TSQLStrings& lines) {
    GetUpdateSQLFromFields(lines);
    WriteAverageCost = false;
}

void TStockDB::GetWhereSQL(TSQLStrings& lines) {
    auto* s = static_cast<TStock*>(OwnerObject());
    if (s && s->MatchByKey && s->PLU != 0)
        lines.Add(QStringLiteral("  (PLU = ?) and (COALESCE(IsDeleted, 'N') = 'N') "), {SqlInt(s->PLU)});
    else if (s && s->MatchByKey && !s->Code.isEmpty())
        lines.Add(QStringLiteral("  (Code = ?) and (COALESCE(IsDeleted, 'N') = 'N')"), {SqlText(s->Code)});
    else
        TBASEObjectDB::GetWhereSQL(lines);
}

void TStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStock*>(OwnerManager());
    if (!m)
        return;
    const TfltStock& f = m->Filter;
    if (!f.CategoryIDs.isEmpty()) {
        const QList<qint64> ids = [&] {
            QList<qint64> out;
            for (const QString& e : f.CategoryIDs.split(QLatin1Char(','))) {
                bool ok = false;
                const qint64 v = e.trimmed().toLongLong(&ok);
                if (ok && v >= 0)
                    out << v;
            }
            return out;
        }();
        if (ids.isEmpty()) {
            lines.Add(QStringLiteral("  1 = 0"));
        } else {
            QStringList marks;
            TSqlValues values;
            for (qint64 v : ids) { marks << QStringLiteral("?"); values.push_back(SqlInt(v)); }
            lines.Add(QStringLiteral("  CategoryID in ( ") + marks.join(QStringLiteral(", ")) + QStringLiteral(" ) "), values);
        }
    }
    if (!f.StockIDs.isEmpty())
        AddIDListCondition(lines, QStringLiteral("ID"), f.StockIDs);
    AddIDListCondition(lines, QStringLiteral("PLU"), f.PLUs);
    if (f.HasPLU)
        lines.Add(QStringLiteral("  ( COALESCE( PLU, 0 ) <> 0 )"));
    AddPartOfTextCondition(*this, lines, QStringLiteral("Description"), f.Description);
    AddTextCondition(lines, QStringLiteral("Code"), f.Code);
    AddIntegerCondition(lines, QStringLiteral("PLU"), f.PLU);
    AddIntegerCondition(lines, QStringLiteral("ChargeableItemID"), f.ChargeableItemID);
    // In the table a barcode is a part of the column's text: any item whose
    // text holds it (in memory only a whole barcode matches).
    AddPartOfTextCondition(*this, lines, QStringLiteral("Barcode"), f.Barcode);
    // A missing mark counts as 'N'. Said on the column itself, not through
    // COALESCE, so the engine can tell how many rows pass from the column's
    // statistics: a list of every item that is not deleted is then read in
    // ID order along the key (PostgreSQL otherwise guesses few rows, sorts
    // the whole table first and sends no row before the sort is done).
    if (f.DeletedFilter == bfFilterYes)
        lines.Add(QStringLiteral("  (IsDeleted = ?)"), {SqlText(kFlagYes)});
    else if (f.DeletedFilter == bfFilterNo)
        lines.Add(QStringLiteral("  (IsDeleted = ? OR IsDeleted IS NULL)"), {SqlText(QStringLiteral("N"))});
    AddBooleanCondition(lines, QStringLiteral("Saleable"), f.SaleableFilter);
    const QString member = QStringLiteral("( ID in ( select StockID from tblStockFamilyItem where FamilyID = ?) )");
    if (f.FamiliesAnyOf && f.Family && f.Family2)
        lines.Add(QStringLiteral("  ( ") + member + QStringLiteral(" OR ") + member + QStringLiteral(" )"),
                  {SqlInt(f.Family->ID), SqlInt(f.Family2->ID)});
    else
        for (const TStockFamily* family : {f.Family, f.Family2})
            if (family)
                lines.Add(QStringLiteral("  ") + member, {SqlInt(family->ID)});
}

void TStockDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("order by ID"));
    auto* m = dynamic_cast<TmgrStock*>(OwnerManager());
    TdsdZavarUviager* ds = datasource();
    if (m && m->Filter.QueryLimit > 0 && ds && ds->Global())
        lines.Add(ds->Global()->Dialect().Limit(m->Filter.QueryLimit));
}

void TStockDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + kStockTable + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = ?"), {SqlText(kFlagYes)});
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

// ---- TStockStub -------------------------------------------------------------

TStockStub::TStockStub() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

void TStockStub::Clear() {
    TBASEObject::Clear();
    Code.clear(); ShortDescription.clear(); Description.clear();
    PLU = CategoryID = 0;
    StockType = stSupplied;
    TransferUnitBaseQty = StockUnitBaseQty = SupplyUnitBaseQty = 0;
    HasSupplyTerms = false;
    SellingUnitType.Clear();
    DataInputUnitType.Clear();
    IsDeleted = false;
}

void TStockStub::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockStub*>(source)) {
        Code = s->Code; ShortDescription = s->ShortDescription; Description = s->Description;
        PLU = s->PLU; CategoryID = s->CategoryID; StockType = s->StockType;
        TransferUnitBaseQty = s->TransferUnitBaseQty; StockUnitBaseQty = s->StockUnitBaseQty;
        SupplyUnitBaseQty = s->SupplyUnitBaseQty; HasSupplyTerms = s->HasSupplyTerms;
        SellingUnitType.Assign(&s->SellingUnitType); DataInputUnitType.Assign(&s->DataInputUnitType);
        IsDeleted = s->IsDeleted;
    } else if (auto* st = dynamic_cast<const TStock*>(source)) {
        AssignFromStock(*st);
    }
}

void TStockStub::AssignFromStock(const TStock& s) {
    ID = s.ID;
    Code = s.Code; ShortDescription = s.ShortDescription; Description = s.Description;
    PLU = s.PLU; CategoryID = s.CategoryID; StockType = s.StockType;
    TransferUnitBaseQty = s.TransferUnitBaseQty; StockUnitBaseQty = s.StockUnitBaseQty;
    SupplyUnitBaseQty = s.DS_SupplyUnitBaseQty; HasSupplyTerms = s.DS_SupplierID != 0 || s.DefaultSupplierID != 0;
    SellingUnitType.Assign(&s.SellingUnitType); DataInputUnitType.Assign(&s.DataInputUnitType);
    IsDeleted = s.IsDeleted;
}

TUnitQuantities TStockStub::UnitQuantities() const {
    TUnitQuantities q;
    q.transferBaseQty = TransferUnitBaseQty;
    q.stockBaseQty = StockUnitBaseQty;
    q.supplyBaseQty = SupplyUnitBaseQty;
    q.hasSupplyTerms = HasSupplyTerms;
    q.dataInput = DataInputUnitType.Value;
    q.selling = SellingUnitType.Value;
    return q;
}

std::unique_ptr<TStock> TStockStub::GetStockObject() const {
    auto s = std::make_unique<TStock>();
    s->ID = ID;
    s->LoadFromReferenceFlag = false;
    s->NamedReferenceFlag = false;
    s->Load();
    if (!s->DB->IsLoaded())
        return nullptr;
    return s;
}

// ---- filter and manager ----------------------------------------------------

void TfltStock::Clear() {
    CategoryIDs.clear(); StockIDs.clear(); PLUs.clear(); Description.clear(); Code.clear(); Barcode.clear();
    PLU = 0; ChargeableItemID = 0;
    HasPLU = false;
    DeletedFilter = bfFilterNo;
    SaleableFilter = bfUnfiltered;
    QueryLimit = 0;
    Family = Family2 = nullptr;
    FamiliesAnyOf = false;
    members_.clear();
}

bool TfltStock::MatchFamilies(const TStock& s) const {
    QList<const TStockFamily*> set;
    for (const TStockFamily* family : {Family, Family2})
        if (family)
            set << family;
    if (set.isEmpty())
        return true;
    auto holds = [&](const TStockFamily* family) {
        auto found = members_.constFind(family->ID);
        if (found == members_.constEnd()) {
            TStockFamily probe;
            probe.ID = family->ID;
            const QList<qint32> ids = probe.MemberStockIDs();
            found = members_.insert(family->ID, QSet<qint32>(ids.begin(), ids.end()));
        }
        return found->contains(s.ID);
    };
    // With one family set the alternative is that family alone, as in the table.
    if (FamiliesAnyOf)
        return std::any_of(set.begin(), set.end(), holds);
    return std::all_of(set.begin(), set.end(), holds);
}

bool TfltStock::Matches(const TStock& s) const {
    if (!CategoryIDs.isEmpty()) {
        bool found = false;
        for (const QString& e : CategoryIDs.split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 v = e.trimmed().toLongLong(&ok);
            if (ok && v == s.CategoryID) { found = true; break; }
        }
        if (!found)
            return false;
    }
    if (!StockIDs.isEmpty() && !s.IDExistsInIDList(StockIDs))
        return false;
    if (!PLUs.isEmpty() && !IDListNumbers(PLUs).contains(s.PLU))
        return false;
    if (HasPLU && s.PLU == 0)
        return false;
    if (!MatchSubstring(Description, s.Description) || !MatchString(Code, s.Code) || !MatchInteger(PLU, s.PLU) ||
        !MatchInteger(ChargeableItemID, s.ChargeableItemID))
        return false;
    // In memory a barcode matches a whole barcode of the item, exactly.
    if (!Barcode.isEmpty() && !s.Barcodes.HasCode(Barcode))
        return false;
    return MatchBoolean(DeletedFilter, s.IsDeleted) && MatchBoolean(SaleableFilter, s.Saleable) && MatchFamilies(s);
}

TmgrStock::TmgrStock() {
    DB = std::make_unique<TStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = StockRef;
    LoadFromReferenceFlag = StockRef != nullptr;
    ReferenceName = kStockReferenceName;
}

void TmgrStock::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TStock*>(object);
    // A pass over the cache starts at its first item.
    if (s && s->OwnerManager && s->OwnerManager->ObjectByIndex(0) == s)
        Filter.BeginPass();
    if (!s || !Filter.Matches(*s))
        return;
    if (Filter.QueryLimit > 0 && GetCount() >= Filter.QueryLimit)
        return;
    Add()->Assign(s);
}

TStock* TmgrStock::ObjectByPLU(qint32 plu) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStock*>(o.get())->PLU == plu)
            return static_cast<TStock*>(o.get());
    return nullptr;
}

TStock* TmgrStock::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStock*>(o.get())->Code == code)
            return static_cast<TStock*>(o.get());
    return nullptr;
}

QString TmgrStock::StockNames() {
    Load();
    QStringList names;
    auto g = LockList();
    for (const auto& o : GetList())
        names << static_cast<TStock*>(o.get())->Description;
    return names.join(QLatin1Char('\n'));
}

// ---- look-ups ----------------------------------------------------------------

namespace {
bool existsElsewhere(const QString& condition, const TSqlValue& value, qint32 id) {
    TStock probe;
    TSQLStrings where;
    where.Add(condition, {value});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    where.Add(QStringLiteral("and (COALESCE(IsDeleted, 'N') <> 'Y')"));
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}
} // namespace

bool StockCodeExists(qint32 id, const QString& code) {
    return existsElsewhere(QStringLiteral("(Code = ?)"), SqlText(code), id);
}

bool StockPLUExists(qint32 id, qint32 plu) { return existsElsewhere(QStringLiteral("(PLU = ?)"), SqlInt(plu), id); }

TStock* StockByID(qint32 id) {
    if (!StockRef)
        return nullptr;
    StockRef->Load();
    return StockRef->ByID(id);
}

QString StockDescriptionByPLU(qint32 plu, bool shortDescription) {
    for (TmgrStock* ref : {StockDynRef, StockRef}) {
        if (!ref)
            continue;
        ref->Load();
        auto g = ref->LockList();
        for (const auto& o : ref->GetList()) {
            auto* s = static_cast<const TStock*>(o.get());
            if (s->PLU == plu)
                return shortDescription ? s->ShortDescription : s->Description;
        }
    }
    return {};
}

std::vector<std::pair<QString, qint32>> SaleableStockPLUs(bool suppliedOrOther) {
    std::vector<std::pair<QString, qint32>> out;
    TmgrStock stock;
    stock.LoadFromReferenceFlag = false;
    stock.Filter.Clear();
    stock.Filter.SaleableFilter = bfFilterYes;
    stock.Filter.HasPLU = true;
    try {
        stock.Reload();
    } catch (const std::exception&) {
        // The lists that ask for these show what was read.
    }
    for (int i = 0; i < stock.GetCount(); ++i) {
        const TStock& s = *stock.GetItem(i);
        if (s.PLU == 0 || !s.Saleable) continue;
        if (suppliedOrOther && s.StockType != stSupplied && s.StockType != stOther) continue;
        out.emplace_back(s.Description, s.PLU);
    }
    return out;
}

qint32 GenericStockID() {
    bool ok = false;
    const qint32 id = objects::SystemOptionValueByID(kGenericStockOption).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

bool GenericStock(TStock* stock) {
    if (!stock)
        return false;
    stock->Clear();
    stock->ID = GenericStockID();
    stock->NamedReferenceFlag = false;
    stock->LoadFromReferenceFlag = false;
    if (stock->ID == 0)
        return false;
    stock->Load();
    return stock->DB->IsLoaded();
}

std::unique_ptr<TStock> CreateGenericStock(qint32 categoryID, const QString& categoryDescription) {
    const framework::TStringCollection strings;
    auto s = std::make_unique<TStock>();
    s->CategoryID = categoryID;
    s->StockType = stGeneric;
    s->IsDeleted = true;
    s->Description = categoryDescription + QStringLiteral(" (GENERIC)");
    s->ShortDescription = strings.PadCut(s->Description, 16);
    s->Save();
    return s;
}

} // namespace objects
