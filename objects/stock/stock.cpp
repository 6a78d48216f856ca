/*
 * Maps stock items to tblStock and keeps what hangs on them in step: price rows, family links,
 * recipe rows and till updates. TStock::Kind ties columns to members, and TStockDB adds keys,
 * filters and order to the statements made from it. TStock::Save runs the whole chain in one
 * transaction and reports failure through DB->State. Prices sit in ten columns, except on
 * corporate sites, where they are rows loaded on first use. A filter exists twice, as SQL in
 * TStockDB and in memory in TfltStock::Matches, so a change to one needs the same change in the
 * other.
 */
#include "objects/stock/stock.h"

#include <algorithm>
#include <array>
#include <mutex>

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

// Shared lists of items, either of which can be null, so users check first. StockRef is what items
// and managers take as their reference; StockDynRef is marked for reload after a committed save.
TmgrStock* StockRef = nullptr;
TmgrStock* StockDynRef = nullptr;

namespace {
// GenericStockID reads this system option's value as an item ID.
constexpr qint32 kGenericStockOption = 106;
const QString kFlagYes = QStringLiteral("Y");

// The ingredient item ids of the recipe's stored rows.
bool ingredientItemIDs(TQtDatabaseDirector& d, qint32 recipeID, QList<qint32>& out) {
    // An empty list with true means no ingredients; with false the select failed. Save needs to
    // tell the two apart.
    out.clear();
    auto q = d.Run(QStringLiteral("select StockID from tblStockRecipe where ParentStockID = ? order by ID"), {SqlInt(recipeID)});
    if (!q || !q->IsSuccessful())
        return false;
    for (; !q->GetEOF(); q->Next())
        out << q->Field(0).AsInteger();
    return true;
}

bool corporate() { return framework::AppMgr && framework::AppMgr->GetApplicationType() == framework::atOrvaneCorporate; }
TdsdZavarUviager* datasource() { return ApplicationDatasource(); }
} // namespace

// ---- unit functions -----------------------------------------------------

QString ReturnStockTypeAsChar(TStockType type) {
    // Indexed by the enum's value, so the letters have to stand in the order of TStockType. A
    // value past stGeneric gives an empty text.
    static const char* codes[] = {"S", "R", "O", "C", "G"};
    return type <= stGeneric ? QLatin1String(codes[type]) : QString();
}

// Takes either case. Empty and unknown letters become stOther, as "O" itself does.
TStockType ReturnCharAsStockType(const QString& text) {
    const QString t = text.toUpper();
    if (t == QLatin1String("S")) return stSupplied;
    if (t == QLatin1String("R")) return stRecipe;
    if (t == QLatin1String("C")) return stCoupon;
    if (t == QLatin1String("G")) return stGeneric;
    return stOther;
}

QString ReturnStockTypeAsString(TStockType type) {
    // In the same enum order as the letters in ReturnStockTypeAsChar.
    static const char* texts[] = {"Supplied", "Recipe", "Other", "Coupon", "OPEN ITEM"};
    return type <= stGeneric ? QLatin1String(texts[type]) : QString();
}

// Blank pieces drop out, so "123; ;456;" gives two barcodes and the closing semicolon of
// BarcodesAsText adds none.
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
    // QString::number writes a decimal point whatever the locale, so the comma is free to part the
    // prices.
    for (double p : prices)
        parts << QString::number(p, 'f', 2);
    return parts.join(QLatin1Char(','));
}

// Reads up to kStockPriceLevels prices and leaves the rest at 0. valuesRead counts the pieces
// taken, readable or not: "5,x,7" gives 5, 0, 7 and a count of 3.
std::array<double, kStockPriceLevels> PriceListFromText(const QString& text, int* valuesRead) {
    std::array<double, kStockPriceLevels> prices{};
    // Splitting an empty text would give one empty piece and so a count of 1; it has to be 0.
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
    // Without a director the SQLite form of the condition is used.
    const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
    QString escaped;
    // The wildcards, and the escape sign itself, get a "!" in front so that they match as plain
    // characters: "5%_a" becomes "5!%!_a", searched for as "%5!%!_a%".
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

// Const getters end up here, hence the const_cast. The lock covers only the making of the list;
// work on its rows afterwards needs the list's own lock.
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
        // GetPriceLevels loads only a list that is new and empty, so without this the rows would
        // not be read again.
        stock.PriceLevels->SetNew();
    }
}
} // namespace

// ---- the declaration -----------------------------------------------------

namespace {
using S = TStock;

// The ten price columns are in the statements outside corporate sites only
// (there the prices are rows of their own); the table keeps them always.
bool pricesInColumns() { return !corporate(); }
const char* const kPriceColumns[kStockPriceLevels] = {"PriceLevel01", "PriceLevel02", "PriceLevel03", "PriceLevel04",
                                                      "PriceLevel05", "PriceLevel06", "PriceLevel07", "PriceLevel08",
                                                      "PriceLevel09", "PriceLevel10"};
// A price another kind's select lacks reads as 0.
template <size_t... I>
std::vector<TKindColumn<S>> priceColumns(std::index_sequence<I...>) {
    return {Element<&S::Prices, I>(kPriceColumns[I], 0, crClearedWhenAbsent)...};
}

// A float written with two decimals as it stands (not rounded first).
template <auto M>
TKindColumn<S> twoPlaces(const char* name) {
    auto c = Column<M>(name);
    c.value = [](const S& s) { return SqlFloat2(s.*M); };
    return c;
}
// A column cleared to V (a figure whose empty value is not 0).
template <auto M, auto V>
TKindColumn<S> clearedTo(TKindColumn<S> c) {
    c.clear = [](S& s) { s.*M = V; };
    return c;
}
// A PLU or category read also as the one loaded, which a save compares with.
template <auto M, auto Loaded>
TKindColumn<S> loadedAs(const char* name) {
    auto c = Column<M>(name);
    // One read fills both members, so a later difference means the value was changed since the
    // load.
    c.read = [](S& s, const TFieldValue& f) { s.*M = s.*Loaded = f.AsInteger(); };
    return c;
}
// A unit type kept as its letter; a clear leaves it as it is.
template <auto M>
TKindColumn<S> unitLetter(const char* name) {
    return Custom<S>(
        name, TColumnKind::Text, 1, [](const S& s) { return SqlText((s.*M).GetAsChar()); },
        [](S& s, const TFieldValue& f) { (s.*M).SetAsChar(f.AsString()); },
        [](S& to, const S& from) { (to.*M).Assign(&(from.*M)); }, [](S&) {});
}
// A unit quantity written, and copied, as read: a stored 0 counts as 1.
template <auto M, double (S::*Get)() const>
TKindColumn<S> unitQuantity(const char* name) {
    // The member clears to 1, while writing and copying go through the getter and so give out its
    // corrected value.
    auto c = clearedTo<M, 1.0>(Column<M>(name));
    c.value = [](const S& s) { return SqlFloat((s.*Get)()); };
    c.copy = [](S& to, const S& from) { to.*M = (from.*Get)(); };
    return c;
}
} // namespace

const TKindDecl<TStock>& TStock::Kind() {
    // Built once on the first call and shared by the items from then on. That is why the condition
    // on the price columns is passed as a function and not as a value settled here.
    static const TKindDecl<S> k{
        kStockTable,
        Joined<S>(
            {{Column<&S::Code>("Code", 20), Column<&S::ShortDescription>("ShortDescription", 20),
              Column<&S::Description>("Description", 50), loadedAs<&S::PLU, &S::LoadedPLU>("PLU"),
              Custom<S>(
                  "Barcode", TColumnKind::Text, 255, [](const S& s) { return SqlText(s.Barcodes.GetAsString()); },
                  [](S& s, const TFieldValue& f) { s.Barcodes.SetAsString(f.AsString()); },
                  [](S& to, const S& from) { to.Barcodes.Assign(from.Barcodes); }, [](S& s) { s.Barcodes.Clear(); }),
              loadedAs<&S::CategoryID, &S::LoadedCategoryID>("CategoryID"),
              Custom<S>(
                  "StockType", TColumnKind::Text, 1, [](const S& s) { return SqlText(ReturnStockTypeAsChar(s.StockType)); },
                  [](S& s, const TFieldValue& f) { s.StockType = ReturnCharAsStockType(f.AsString()); },
                  [](S& to, const S& from) { to.StockType = from.StockType; }, [](S& s) { s.StockType = stSupplied; }),
              Column<&S::DefaultSupplierID>("DefaultSupplierID"), Column<&S::DS_SupplierID>("DS_SupplierID"),
              Column<&S::DS_SupplierCode>("DS_SupplierCode", 30), twoPlaces<&S::DS_SupplyUnitCost>("DS_SupplyUnitCost"),
              Column<&S::DS_SupplyUnitID>("DS_SupplyUnitID"),
              [] {
                  auto c = Column<&S::DS_SupplyUnitType>("DS_SupplyUnitType", 1);
                  // The member may hold a longer text; the column takes one letter.
                  c.value = [](const S& s) { return SqlText(s.DS_SupplyUnitType.left(1)); };
                  return c;
              }(),
              twoPlaces<&S::DS_SupplyUnitBaseQty>("DS_SupplyUnitBaseQty"),
              twoPlaces<&S::DS_SupplyUnitTransferQty>("DS_SupplyUnitTransferQty"),
              twoPlaces<&S::DS_OrderUnitQty>("DS_OrderUnitQty"), Column<&S::BaseUnitID>("BaseUnitID"),
              Column<&S::TransferUnitID>("TransferUnitID"),
              unitQuantity<&S::TransferUnitBaseQty, &S::GetTransferUnitBaseQty>("TransferUnitBaseQty"),
              Column<&S::StockUnitID>("StockUnitID"),
              unitQuantity<&S::StockUnitBaseQty, &S::GetStockUnitBaseQty>("StockUnitBaseQty"),
              unitLetter<&S::SellingUnitType>("SellingUnitType"), Column<&S::Saleable>("Saleable"),
              Column<&S::StringPLU>("StringPLU"), Column<&S::OpenPrice>("OpenPrice"), Column<&S::Base>("Base"),
              Column<&S::ChargeableItemID>("ChargeableItemID"), Column<&S::ChargeableParentID>("ChargeableParentID"),
              Column<&S::ChargeableRecipeID>("ChargeableRecipeID"), twoPlaces<&S::ReorderLevel>("ReorderLevel"),
              // Kept by the stock postings; the selects of other kinds may lack them.
              Column<&S::TotalQuantityOnHand>("TotalQuantityOnHand", 0, crReadOnly | crOptional),
              Column<&S::TotalQuantityOnOrder>("TotalQuantityOnOrder", 0, crReadOnly | crOptional),
              clearedTo<&S::CriticalFactor, 50.0>(twoPlaces<&S::CriticalFactor>("CriticalFactor")),
              Lines<&S::Notes>("Notes", 2000), Column<&S::SaleableGLCodeID>("SaleableGLCodeID"),
              Column<&S::SuppliedGLCodeID>("SuppliedGLCodeID"), twoPlaces<&S::CouponGrossValue>("CouponGrossValue"),
              twoPlaces<&S::CouponNetValue>("CouponNetValue"), Column<&S::IsDeleted>("IsDeleted"),
              WrittenWhile<&TStockDB::WriteAverageCost>(
                  Column<&S::BaseUnitAverageCost>("BaseUnitAverageCost", 0, crOptional)),
              Column<&S::BaseUnitCurrentCost>("BaseUnitCurrentCost")},
             IncludedIf<S>(&pricesInColumns, priceColumns(std::make_index_sequence<kStockPriceLevels>{})),
             {clearedTo<&S::SupplierTaxExempt, true>(Column<&S::SupplierTaxExempt>("SupplierTaxExempt")),
              Custom<S>(
                  "DataInputUnitType", TColumnKind::Text, 1,
                  // A data-input type read as default is written as base.
                  [](const S& s) {
                      const TEnumStockUnitType input = s.DataInputUnitType.Value;
                      return SqlText(input == suUnknown || input == suDefault ? QStringLiteral("B")
                                                                              : s.DataInputUnitType.GetAsChar());
                  },
                  [](S& s, const TFieldValue& f) {
                      // Empty text and "D" in either case read as base, so a loaded item does not
                      // hold the default type.
                      const QString input = f.AsString();
                      if (input.isEmpty() || input.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
                          s.DataInputUnitType.Value = suBase;
                      else
                          s.DataInputUnitType.SetAsChar(input);
                  },
                  [](S& to, const S& from) { to.DataInputUnitType.Assign(&from.DataInputUnitType); }, [](S&) {}),
              Column<&S::GraphicPath>("GraphicPath", 255),
              Column<&S::ExcludedSuiteServiceCharge>("ExcludedSuiteServiceCharge")}})};
    return k;
}

TStock::TStock() : TKindObject(StockRef) {
    GUI->ShowRemovedAsInactive = true;
    // Gives the members their declared empty values, which are not all 0: CriticalFactor starts at
    // 50 and the unit quantities at 1.
    Clear();
    NamedReferenceFlag = true;
    ReferenceName = kStockReferenceName;
}

TStock::~TStock() = default;

// A LoadedPLU of 0 stands for no PLU loaded, so a save of a cleared and refilled item queues no
// removal of an old PLU at the tills.
void TStock::ClearRest() {
    clearPriceLevels(*this);
    if (Families)
        Families->Clear();
    LoadedCategoryID = LoadedPLU = 0;
}

// Copies what the columns do not cover: price rows, family links and the pending marks of a save.
void TStock::AssignRest(const TStock& s) {
    if (s.PriceLevels) {
        TmgrStockPriceLevel& levels = madePriceLevels(*this);
        levels.Assign(s.PriceLevels.get());
        // The copied rows have to name this item as their owner, not the source, which may be gone
        // before they are saved.
        for (int i = 0; i < levels.GetCount(); ++i)
            levels.GetItem(i)->Stock = this;
    } else {
        clearPriceLevels(*this); // as a copy of rows never made
    }
    if (s.Families) {
        if (!Families)
            Families = std::make_unique<TmgrStockStockFamily>();
        Families->Filter.Stock = this;
        Families->Assign(s.Families.get());
        for (int i = 0; i < Families->GetCount(); ++i)
            Families->GetItem(i)->Stock = this;
    }
    LoadedCategoryID = s.LoadedCategoryID; LoadedPLU = s.LoadedPLU;
    // Pending marks go along, so saving the copy queues the same updates the source would have.
    PLUUpdatePending = s.PLUUpdatePending; CategoryUpdatePending = s.CategoryUpdatePending;
    LinkChargeablePending = s.LinkChargeablePending; LinkChargeableID = s.LinkChargeableID;
}

// "PLU" and "CODE" compare those fields; other keys, and objects that are no TStock, are left to
// the base class.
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
    // Taken through the getters, which turn a stored 0 into 1, so that unit conversions have a
    // usable factor.
    q.transferBaseQty = GetTransferUnitBaseQty();
    q.stockBaseQty = GetStockUnitBaseQty();
    q.supplyBaseQty = DS_SupplyUnitBaseQty;
    // Either supplier field alone is enough.
    q.hasSupplyTerms = DS_SupplierID != 0 || DefaultSupplierID != 0;
    q.dataInput = DataInputUnitType.Value;
    q.selling = SellingUnitType.Value;
    return q;
}

// Gives the item's price rows and loads them on first use. Rows a caller has already added, or a
// list past its new state, are left alone, and an item with ID 0 has nothing to read.
TmgrStockPriceLevel& TStock::GetPriceLevels() const {
    TmgrStockPriceLevel& levels = madePriceLevels(*this);
    if (ID != 0 && levels.State() == msNew && levels.GetCount() == 0) {
        // The rows have to come from the same database as the item.
        levels.DB->DirectorCode = DB->DirectorCode;
        levels.Load();
    }
    return levels;
}

namespace {
// The n-th price level present (from 1), in the list's level order.
TStockPriceLevel* nthLevel(const TmgrStockPriceLevel& levels, int n) {
    // Removed rows do not count: with levels 1, 2 (removed) and 3, n = 2 gives level 3.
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
    // nthLevel counts in list order, so the rows have to be sorted by level ID after one is added.
    levels.Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TStockPriceLevel*>(a)->PriceLevel.ID;
        const qint32 y = static_cast<const TStockPriceLevel*>(b)->PriceLevel.ID;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}
} // namespace

// On corporate sites n is a place among the live rows, elsewhere the number of the price column.
// Use PriceByPriceLevelID for a given level. A missing or out-of-range price is 0.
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
    // Without price rows the level ID is the column number: ID 3 is PriceLevel03, kept in
    // Prices[2].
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

// Sets one level's price. An ID outside the columns, or unknown to a corporate site, is passed
// over without a sign to the caller.
void TStock::SetPriceByPriceLevelID(qint32 id, double price) {
    if (!corporate()) {
        if (id >= 1 && id <= kStockPriceLevels)
            Prices[id - 1] = price;
        return;
    }
    TmgrStockPriceLevel& levels = GetPriceLevels();
    TStockPriceLevel* p = levels.ObjectByPriceLevelID(id);
    if (!p) {
        // The list of known levels is read first; PriceLevelRef can still be null afterwards.
        ReadPriceLevels();
        if (!PriceLevelRef)
            return;
        TPriceLevel level;
        {
            // The level is copied out under the lock, so the shared list is free again before this
            // item's rows change.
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
        // The removed row is revived, so a level does not get a second row.
        p->SetUnRemoved();
    }
    p->Price = price;
    p->SetChanged();
    // Save writes the price rows only when the list's state is msChanged, so marking the row alone
    // is not enough.
    levels.SetChanged();
}

QString TStock::GetPriceListAsString() const {
    if (!corporate())
        return PriceListText(Prices);
    std::array<double, kStockPriceLevels> prices{};
    // Goes by level ID, not by place, so a missing level leaves a 0 in its own position and the
    // later prices do not move up.
    for (int id = 1; id <= kStockPriceLevels; ++id)
        prices[size_t(id - 1)] = PriceByPriceLevelID(id);
    return PriceListText(prices);
}

// Replaces all prices from a comma-separated text. On corporate sites the pieces stand for levels
// 1, 2 and on, and levels past the last piece are marked removed: "10,12" on an item with levels 1
// to 3 sets two and removes the third. An empty text removes all with an ID above 0. Elsewhere the
// columns without a piece become 0.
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
        // Runs after the prices are set. Only live rows above the last given level are marked.
        auto g = levels.LockList();
        for (const auto& o : levels.GetList())
            if (static_cast<TStockPriceLevel*>(o.get())->PriceLevel.ID > count && !o->IsRemoved())
                o->SetRemoved();
    }
    sortByLevel(levels);
    levels.SetChanged();
}

// Loads the links afresh on each call, so unsaved changes in an existing list may be lost. The
// filter and the director code have to be set before Load, which uses them to find this item's
// links.
TmgrStockStockFamily& TStock::CreateFamilies() {
    if (!Families)
        Families = std::make_unique<TmgrStockStockFamily>();
    Families->Filter.Stock = this;
    Families->DB->DirectorCode = DB->DirectorCode;
    Families->Load();
    return *Families;
}

void TStock::FreeFamilies() { Families.reset(); }

// Saves this item's family links and, for a recipe, those of its ingredients. False means at least
// one list did not save; the caller then rolls back.
bool TStock::Save_Families() {
    bool saved = true;
    if (Families) {
        Families->Filter.Stock = this;
        {
            auto g = Families->LockList();
            // The links take their item from this pointer, so it is set again just before they are
            // written.
            for (const auto& o : Families->GetList())
                static_cast<TStockStockFamily*>(o.get())->Stock = this;
        }
        Families->Save();
        saved = Families->Saved();
    }
    // The call comes before "&& saved", so the remaining ingredients are still saved after one has
    // failed. An ingredient that is a recipe goes through its own ingredients in turn.
    if (IsRecipe() && Ingredients)
        for (int k = 0; k < Ingredients->GetCount(); ++k)
            saved = Ingredients->GetItem(k)->Quantity.Stock->Save_Families() && saved;
    return saved;
}

// Gives the code of the newest item below the system PLUs, going by the highest ID. That is not
// the highest code. Empty when there is no such item or the select fails.
QString TStock::GetMaxCode() {
    TSQLStrings lines;
    lines.Add(QStringLiteral("select Code from tblStock where ID in ("));
    lines.Add(QStringLiteral("select max(ID) from tblStock where PLU < ?)"), {SqlInt(kSystemPLUFirst)});
    auto q = DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->GetEOF())
        return {};
    return q->FieldByName(QStringLiteral("Code")).AsString();
}

// Counts up from the newest item's code until one is free among the items not deleted. Each try
// costs a query, and reaching the bound leaves the last code tried in Code.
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
    // Looking up by name in the reference list pays only once that list is loaded.
    NamedReferenceFlag = StockRef && StockRef->State() == msRefLoaded;
}

// Works the average cost out anew and raises the flag that lets the next insert or update write
// it; without the flag the column stays out of that statement.
void TStock::ResetAverageCost() {
    BaseUnitAverageCost = CalculatedBaseUnitCost();
    KindDB().WriteAverageCost = true;
}

// Writes the item and what depends on it in one transaction. Leaving before Commit rolls
// everything back, and the caller learns of it from DB->State, not from an exception raised here.
// The order matters: old recipe rows are read and cleared first, then the item is saved, then its
// prices and links, and the till updates come last.
void TStock::Save() {
    // A cost of 0 counts as not worked out yet. This has to come before the base Save, which
    // builds the statement.
    if (BaseUnitAverageCost == 0 && !IsRemoved())
        ResetAverageCost();
    TdsdZavarUviager* ds = datasource();
    // Without a back office connection only the item itself is saved; links, recipe rows and till
    // updates are left out.
    if (!ds || !ds->Global()) {
        TBASEObject::Save();
        return;
    }
    // The three values are taken now because the base Save changes the state and gives a new item
    // its ID.
    const bool pending = DB->State != psLoaded;
    const bool removed = IsRemoved();
    const qint32 idBefore = ID;
    TDbTransaction transaction(*ds->Global());
    auto failed = [this] { DB->State = psSaveErr; }; // the scope rolls back
    // The ingredient items before the save: those that leave the recipe
    // give back the family links it passed them.
    QList<qint32> ingredientsBefore;
    // A new item has ID 0 and no recipe rows to look for.
    if (idBefore != 0 && !ingredientItemIDs(*ds->Global(), idBefore, ingredientsBefore))
        return failed();
    // A supplied or other item has no recipe, and a deleted one gives its up, so stored recipe
    // rows and chargeable links go before the item is written.
    if ((StockType == stSupplied || StockType == stOther || IsDeleted) && pending) {
        ds->StoredProc_sp_tblStockRecipe_Delete(idBefore);
        ds->StoredProc_sp_tblStock_ClearLinkChargeable(idBefore);
    }
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return; // rolled back with the scope
    if (removed) {
        // A removed item leaves no family links behind, neither its own nor the notes of links
        // passed on through recipes.
        TSQLStrings lines;
        lines.Add(QStringLiteral("delete from tblStockFamilyStock"));
        lines.Add(QStringLiteral("WHERE "));
        lines.Add(QStringLiteral("  StockID = ?"), {SqlInt(ID)});
        auto q = DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful())
            return failed();
        // Lets go of the first query before the next statement runs on the same connection.
        q.reset();
        TSQLStrings notes;
        notes.Add(QStringLiteral("delete from ") + kStockFamilyRecipeStockTable + QStringLiteral(" where StockID = ?"),
                  {SqlInt(ID)});
        q = DB->ExecuteSQL(notes);
        if (!q || !q->IsSuccessful())
            return failed();
    }
    // Comes after the item's own save, so the rows of a new item find its ID. Rows not made or not
    // changed are left alone.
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
        // Runs before Save_Families so that links it changes are written by that call.
        ReconcileRecipeFamilies();
        if (!Save_Families()) // a removed item's links went with it above
            return failed();
    }
    if (!ingredientsBefore.isEmpty()) {
        QList<qint32> after;
        if (!ingredientItemIDs(*ds->Global(), ID, after))
            return failed();
        // The ingredients no longer in the recipe, each once: with 4, 7, 7 before and 4 after, the
        // list holds just 7.
        QList<qint32> left;
        for (qint32 id : ingredientsBefore)
            if (!after.contains(id) && !left.contains(id))
                left << id;
        if (!left.isEmpty() && !TakeBackRecipeFamilyLinks(*ds->Global(), left))
            return failed();
    }
    // Both the old and the new category are passed on, as the families of either may be affected.
    // LoadedCategoryID then moves up, so a second save does not report the same change again.
    if (pending && CategoryID != LoadedCategoryID) {
        const TStockCategory* category = CategoryByID(CategoryID);
        StockFamilyAddTillUpdate_ByCategory(LoadedCategoryID, CategoryID, category ? category->GroupID : 0);
        LoadedCategoryID = CategoryID;
    }
    if (IsRecipe() && LinkChargeablePending) {
        // A negative LinkChargeableID is passed as 0.
        ds->StoredProc_sp_tblStock_LinkChargeable(ID, LinkChargeableID > 0 ? LinkChargeableID : 0);
        LinkChargeablePending = false;
        LinkChargeableID = 0;
    }
    if (IsSupplied())
        ds->StoredProc_sp_tblStock_RecipeCostReset(ID);
    if (pending || PLUUpdatePending || CategoryUpdatePending) {
        // Changing PLU 100 to 200 queues the removal of 100 and, with PLUUpdatePending set, an
        // update for 200. A removed item queues only the removal of the PLU it was loaded with.
        if (LoadedPLU != 0 && (removed || PLU != LoadedPLU))
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateRemovedPLU, QString::number(LoadedPLU));
        if (!removed && PLUUpdatePending && PLU != 0)
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateStock, QString::number(PLU));
        PLUUpdatePending = false;
        if (CategoryUpdatePending)
            ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateCategory, QString::number(CategoryID));
        CategoryUpdatePending = false;
    }
    // The saved PLU becomes the one the next save compares with.
    LoadedPLU = PLU;
    transaction.Commit();
    // After the commit, so that a reload finds the new rows.
    if (StockDynRef)
        StockDynRef->MarkForReload();
}

// ---- TStockDB ----------------------------------------------------------------

void TStockDB::BeforeBind(TStock& s) {
    // The current cost is worked out just before the values are bound, so the stored figure
    // follows the item as it is being saved.
    s.Calc->Mode = cmAlways;
    s.BaseUnitCurrentCost = s.GetBaseUnitCurrentCost();
}

void TStockDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    // The price rows of this item are read on first use (no statement may
    // run while rows are read).
    if (corporate())
        if (auto* s = static_cast<TStock*>(OwnerObject()))
            clearPriceLevels(*s);
}

void TStockDB::GetSelectSQL(TSQLStrings& lines) {
    // The average cost column takes part in a statement only while this flag is up, so a select
    // raises it to have the cost read.
    WriteAverageCost = true;
    TKindDB::GetSelectSQL(lines);
}

void TStockDB::GetCreateSQL(TSQLStrings& lines) {
    TKindDB::GetCreateSQL(lines);
    // Lowered only after the text is built, since the base call still looks at it. A later save
    // leaves the stored average cost alone unless a select or ResetAverageCost raises the flag
    // again.
    WriteAverageCost = false;
}

void TStockDB::GetUpdateSQL(TSQLStrings& lines) {
    TKindDB::GetUpdateSQL(lines);
    WriteAverageCost = false;
}

// With MatchByKey an item is found by its PLU, or by its Code when the PLU is 0, among rows not
// deleted; a missing mark counts as not deleted. With neither key set the base class's condition
// applies.
void TStockDB::GetWhereSQL(TSQLStrings& lines) {
    auto* s = static_cast<TStock*>(OwnerObject());
    if (s && s->MatchByKey && s->PLU != 0)
        lines.Add(QStringLiteral("  (PLU = ?) and (COALESCE(IsDeleted, 'N') = 'N') "), {SqlInt(s->PLU)});
    else if (s && s->MatchByKey && !s->Code.isEmpty())
        lines.Add(QStringLiteral("  (Code = ?) and (COALESCE(IsDeleted, 'N') = 'N')"), {SqlText(s->Code)});
    else
        TBASEObjectDB::GetWhereSQL(lines);
}

// Turns the manager's filter into conditions; each one is bound with values, not written into the
// text. TfltStock::Matches has to give the same answer for items taken from the cache.
void TStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStock*>(OwnerManager());
    if (!m)
        return;
    const TfltStock& f = m->Filter;
    if (!f.CategoryIDs.isEmpty()) {
        // Pieces that are no number, or are negative, drop out: "5, x,-2,9" becomes CategoryID in
        // (?, ?) with 5 and 9.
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
        // A list without one usable number has to match nothing. Leaving the condition out would
        // give every category.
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
    // The OR needs both families. With one set, the loop below adds that family alone whichever
    // way FamiliesAnyOf stands; with two it asks for membership in both.
    if (f.FamiliesAnyOf && f.Family && f.Family2)
        lines.Add(QStringLiteral("  ( ") + member + QStringLiteral(" OR ") + member + QStringLiteral(" )"),
                  {SqlInt(f.Family->ID), SqlInt(f.Family2->ID)});
    else
        for (const TStockFamily* family : {f.Family, f.Family2})
            if (family)
                lines.Add(QStringLiteral("  ") + member, {SqlInt(family->ID)});
}

void TStockDB::GetOrderSQL(TSQLStrings& lines) {
    // The fixed order also settles which rows a limit keeps: those with the lowest IDs.
    lines.Add(QStringLiteral("order by ID"));
    auto* m = dynamic_cast<TmgrStock*>(OwnerManager());
    TdsdZavarUviager* ds = datasource();
    if (m && m->Filter.QueryLimit > 0 && ds && ds->Global())
        lines.Add(ds->Global()->Dialect().Limit(m->Filter.QueryLimit));
}

// Marks the row as deleted and keeps it, so rows elsewhere that hold its ID still find it.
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
    // Unlike in TStock, an empty quantity here is 0 and not 1.
    TransferUnitBaseQty = StockUnitBaseQty = SupplyUnitBaseQty = 0;
    HasSupplyTerms = false;
    SellingUnitType.Clear();
    DataInputUnitType.Clear();
    IsDeleted = false;
}

// Takes another stub or a full TStock; from any other object only the base fields come over.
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
    // The members are copied as they stand, not through the getters, so a 0 in the item stays 0 in
    // the stub.
    TransferUnitBaseQty = s.TransferUnitBaseQty; StockUnitBaseQty = s.StockUnitBaseQty;
    // The stub keeps no supplier IDs, only whether there was one.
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

// Reads the full item from the database, with both ways into the reference list switched off. The
// caller owns the result; null means the row could not be loaded.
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
    // A cleared filter is not an open one: it hides deleted items until DeletedFilter is changed.
    DeletedFilter = bfFilterNo;
    SaleableFilter = bfUnfiltered;
    QueryLimit = 0;
    Family = Family2 = nullptr;
    FamiliesAnyOf = false;
    // Drops the remembered family members, so the next match reads them again.
    members_.clear();
}

// Checks the item against the families set, none of which means a match. Each family's member IDs
// are read once and kept in members_, so a pass over 5000 items with two families costs two reads
// and not 10000.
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

// The same filter as GetWhereFilterSQL, applied to an item in memory. The family check stands last
// because it may need a query, which the cheaper tests often save.
bool TfltStock::Matches(const TStock& s) const {
    if (!CategoryIDs.isEmpty()) {
        bool found = false;
        for (const QString& e : CategoryIDs.split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 v = e.trimmed().toLongLong(&ok);
            // A list without a usable number leaves found false, which matches the "1 = 0" of the
            // SQL form.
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

TmgrStock::TmgrStock() : TKindManager(StockRef) { ReferenceName = kStockReferenceName; }

// Takes one item from the cache into this list when it passes the filter, as a copy of its own.
void TmgrStock::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TStock*>(object);
    // A pass over the cache starts at its first item.
    if (s && s->OwnerManager && s->OwnerManager->ObjectByIndex(0) == s)
        Filter.BeginPass();
    if (!s || !Filter.Matches(*s))
        return;
    // Tested after the match, so the limit counts items that passed, as it does in the SQL form.
    if (Filter.QueryLimit > 0 && GetCount() >= Filter.QueryLimit)
        return;
    Add()->Assign(s);
}

// The pointer belongs to this list and is good only as long as the item stays in it. The first
// match wins, so a PLU of 0 finds the first item without one.
TStock* TmgrStock::ObjectByPLU(qint32 plu) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStock*>(o.get())->PLU == plu)
            return static_cast<TStock*>(o.get());
    return nullptr;
}

// The whole code has to match, in the same case.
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
// Counts the rows that hold the value under another ID. Deleted items are left out, so their codes
// and PLUs can be used again; a new item passes ID 0 and is compared with all the others.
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

// Gives the item inside the shared reference list, which keeps ownership. Null without that list.
TStock* StockByID(qint32 id) {
    if (!StockRef)
        return nullptr;
    StockRef->Load();
    return StockRef->ByID(id);
}

QString StockDescriptionByPLU(qint32 plu, bool shortDescription) {
    // StockDynRef is asked first. The first item with the PLU decides, even if its text is empty.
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
    // A list of its own, read from the table, so neither the cache nor another list's filter plays
    // a part.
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
        // The same conditions are checked again on the items read.
        if (s.PLU == 0 || !s.Saleable) continue;
        if (suppliedOrOther && s.StockType != stSupplied && s.StockType != stOther) continue;
        out.emplace_back(s.Description, s.PLU);
    }
    return out;
}

// A missing, unreadable, zero or negative option value all give 0, which callers take as no
// generic item.
qint32 GenericStockID() {
    bool ok = false;
    const qint32 id = objects::SystemOptionValueByID(kGenericStockOption).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// Loads the generic item into the caller's object, which is cleared first and so loses its
// contents even when the result is false.
bool GenericStock(TStock* stock) {
    if (!stock)
        return false;
    stock->Clear();
    stock->ID = GenericStockID();
    // Both flags go off before Load, so the item comes from the table. Clear has to come earlier,
    // as it would wipe the ID.
    stock->NamedReferenceFlag = false;
    stock->LoadFromReferenceFlag = false;
    if (stock->ID == 0)
        return false;
    stock->Load();
    return stock->DB->IsLoaded();
}

// Makes and saves an open item for a category: "Wine" gives "Wine (GENERIC)". The item comes back
// even if the save failed, so the caller looks at DB->State.
std::unique_ptr<TStock> CreateGenericStock(qint32 categoryID, const QString& categoryDescription) {
    const framework::TStringCollection strings;
    auto s = std::make_unique<TStock>();
    s->CategoryID = categoryID;
    s->StockType = stGeneric;
    // Marked deleted from the start, which keeps it out of lists whose filter hides deleted items.
    s->IsDeleted = true;
    s->Description = categoryDescription + QStringLiteral(" (GENERIC)");
    s->ShortDescription = strings.PadCut(s->Description, 16);
    s->Save();
    return s;
}

} // namespace objects
