#include "objects/stock/stockmini.h"

#include <algorithm>

#include "framework/common/exceptions.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
QString priceColumn(int level) { return QStringLiteral("PriceLevel%1").arg(level, 2, 10, QLatin1Char('0')); }

// The stock-type part of the filter: supplied and recipe criteria joined
// by OR when both are set.
QString stockTypePart(int supplied, int recipe, TSqlValues& values) {
    QString line;
    if (supplied == 1 || supplied == 2) {
        line = QStringLiteral("( S.StockType ") + (supplied == 1 ? QStringLiteral("=") : QStringLiteral("<>")) +
               QStringLiteral(" ? ) ");
        values.push_back(SqlText(QStringLiteral("S")));
    }
    if (recipe == 1 || recipe == 2) {
        if (!line.isEmpty())
            line += QStringLiteral(" OR ");
        line += QStringLiteral(" ( S.StockType ") + (recipe == 1 ? QStringLiteral("=") : QStringLiteral("<>")) +
                QStringLiteral(" ? ) ");
        values.push_back(SqlText(QStringLiteral("R")));
    }
    return line;
}

QString familyCondition() { return QStringLiteral("( S.ID in ( select StockID from tblStockFamilyItem where FamilyID = ? ) )"); }
} // namespace

// ---- TStockMini ---------------------------------------------------------------

TStockMini::TStockMini() {
    DB = std::make_unique<TStockMiniDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

void TStockMini::Clear() {
    TBASEObject::Clear();
    Code.clear(); ShortDescription.clear(); Description.clear(); Barcode.clear();
    PLU = CategoryLogicalID = 0;
    Saleable = StringPLU = Base = false;
    Prices.fill(0);
}

void TStockMini::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockMini*>(source)) {
        Code = s->Code; ShortDescription = s->ShortDescription; Description = s->Description;
        PLU = s->PLU; Barcode = s->Barcode; CategoryLogicalID = s->CategoryLogicalID;
        Saleable = s->Saleable; StringPLU = s->StringPLU; Base = s->Base;
        Prices = s->Prices;
    }
}

void TStockMini::SetPriceListAsString(const QString& text) { Prices = PriceListFromText(text); }

double TStockMini::PriceByPriceLevelID(qint32 id) const {
    return id >= 1 && id <= kStockPriceLevels ? Prices[size_t(id - 1)] : 0;
}

// ---- TStockMiniDB ---------------------------------------------------------------

void TStockMiniDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"S.Code", "S.ShortDescription", "S.Description", "S.PLU", "S.Barcode", "S.CategoryID",
                          "S.StockType", "S.StringPLU", "S.Base", "S.Saleable"})
        lines.Add(QLatin1String(c));
    for (int i = 1; i <= kStockPriceLevels; ++i)
        lines.Add(QStringLiteral("S.") + priceColumn(i));
    lines.Add(QStringLiteral("SC.LogicalID"));
}

void TStockMiniDB::GetSelectSQL(TSQLStrings& lines) {
    TSQLStrings fields;
    SetFieldStrings(fields);
    lines.Add(QStringLiteral("select"));
    lines.Add(QStringLiteral("S.ID,"));
    for (int i = 0; i < fields.Count(); ++i)
        lines.Add(fields.Lines[i] + (i + 1 < fields.Count() ? QStringLiteral(",") : QString()));
    lines.Add(QStringLiteral("from tblStock S LEFT JOIN tblCategory SC ON (S.CategoryID = SC.ID)"));
}

void TStockMiniDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockMini*>(OwnerManager());
    if (!m)
        return;
    const TfltStockMini& f = m->Filter;
    AddIDListCondition(lines, QStringLiteral("S.ID"), f.IDList);
    AddIDListCondition(lines, QStringLiteral("S.PLU"), f.PLUList);
    if (f.Saleable)
        lines.Add(QStringLiteral("  ( S.Saleable = ? )"), {SqlText(QStringLiteral("Y"))});
    if (f.HasPLU)
        lines.Add(QStringLiteral("  ( COALESCE( S.PLU, 0 ) <> 0 )"));
    if (!f.IncludeDeleted)
        lines.Add(QStringLiteral("  COALESCE(S.IsDeleted, 'N') = ?"), {SqlText(QStringLiteral("N"))});
    if (f.MaxPLU != 0)
        lines.Add(QStringLiteral("  S.PLU <= ?"), {SqlInt(f.MaxPLU)});
    AddIDListCondition(lines, QStringLiteral("S.ID"), f.NotInIDList, true);
    if (f.CategoryID != 0)
        lines.Add(QStringLiteral("  ( SC.ID = ? )"), {SqlInt(f.CategoryID)});
    if (f.FamiliesOr && f.FamilyID != 0 && f.Family2ID != 0) {
        lines.Add(QStringLiteral("( ") + familyCondition() + QStringLiteral(" OR ") + familyCondition() + QStringLiteral(" )"),
                  {SqlInt(f.FamilyID), SqlInt(f.Family2ID)});
    } else {
        for (qint32 family : {f.FamilyID, f.Family2ID})
            if (family != 0)
                lines.Add(QStringLiteral("  ") + familyCondition(), {SqlInt(family)});
    }
    // An item without a stock type is no Generic item.
    if (f.GenericType == 1)
        lines.Add(QStringLiteral("  COALESCE(S.StockType, '') = ?"), {SqlText(QStringLiteral("G"))});
    else if (f.GenericType == 2)
        lines.Add(QStringLiteral("  COALESCE(S.StockType, '') <> ?"), {SqlText(QStringLiteral("G"))});
    TSqlValues values;
    const QString types = stockTypePart(f.SuppliedType, f.RecipeType, values);
    if (!types.trimmed().isEmpty())
        lines.Add(QStringLiteral("( ") + types + QStringLiteral(")"), values);
}

void TStockMiniDB::LoadObject(TBASEQuery& query) {
    auto* s = static_cast<TStockMini*>(OwnerObject());
    try {
        TBASEObjectDB::LoadObject(query);
        auto f = [&](const char* c) { return FieldByLatin1Name(query, c); };
        s->Code = f("Code").AsString();
        s->ShortDescription = f("ShortDescription").AsString();
        s->Description = f("Description").AsString();
        s->PLU = f("PLU").AsInteger();
        s->Barcode = f("Barcode").AsString();
        s->CategoryLogicalID = f("LogicalID").AsInteger();
        s->StringPLU = f("StringPLU").AsBoolean();
        s->Base = f("Base").AsBoolean();
        s->Saleable = f("Saleable").AsBoolean();
        for (int i = 1; i <= kStockPriceLevels; ++i)
            s->Prices[size_t(i - 1)] = query.FieldByName(priceColumn(i)).AsFloat();
    } catch (const std::exception& e) {
        throw framework::Exception(QStringLiteral("Error loading stockmin ; ") + QString::fromLocal8Bit(e.what()));
    }
}

namespace {
// The columns a list row is read from, in the order of the places.
const std::array<QString, 20>& placeNames() {
    static const std::array<QString, 20> names = [] {
        std::array<QString, 20> n;
        const char* fixed[] = {"ID",   "Code",      "ShortDescription", "Description", "PLU",
                               "Barcode", "LogicalID", "StringPLU",    "Base",        "Saleable"};
        for (size_t i = 0; i < 10; ++i) n[i] = QLatin1String(fixed[i]);
        for (int i = 1; i <= kStockPriceLevels; ++i) n[size_t(9 + i)] = priceColumn(i);
        return n;
    }();
    return names;
}
} // namespace

void TStockMiniDB::NextObject(TBASEQuery& query) {
    TStockMini* s = static_cast<TmgrStockMini*>(OwnerManager())->Add();
    if (placesOf_ != &query || placesCount_ != query.FieldCount()) {
        placesOf_ = &query;
        placesCount_ = query.FieldCount();
        placed_ = true;
        for (size_t k = 0; k < places_.size(); ++k) {
            // As FieldByName finds a name: as the result spells it first,
            // then regardless of letter case.
            places_[k] = -1;
            for (int i = 0; i < placesCount_ && places_[k] < 0; ++i)
                if (query.FieldName(i) == placeNames()[k]) places_[k] = i;
            for (int i = 0; i < placesCount_ && places_[k] < 0; ++i)
                if (query.FieldName(i).compare(placeNames()[k], Qt::CaseInsensitive) == 0) places_[k] = i;
            placed_ = placed_ && places_[k] >= 0;
        }
    }
    if (!placed_) {
        s->DB->LoadObject(query);
        s->DB->SetLoaded();
        return;
    }
    try {
        auto f = [&](size_t k) { return query.Field(places_[k]); };
        s->ID = f(0).AsInteger();
        s->Code = f(1).AsString();
        s->ShortDescription = f(2).AsString();
        s->Description = f(3).AsString();
        s->PLU = f(4).AsInteger();
        s->Barcode = f(5).AsString();
        s->CategoryLogicalID = f(6).AsInteger();
        s->StringPLU = f(7).AsBoolean();
        s->Base = f(8).AsBoolean();
        s->Saleable = f(9).AsBoolean();
        for (size_t i = 0; i < size_t(kStockPriceLevels); ++i) s->Prices[i] = f(10 + i).AsFloat();
    } catch (const std::exception& e) {
        throw framework::Exception(QStringLiteral("Error loading stockmin ; ") + QString::fromLocal8Bit(e.what()));
    }
    s->DB->SetLoaded();
}

void TStockMiniDB::ObjectsLoaded() {
    TBASEObjectDB::ObjectsLoaded();
    placesOf_ = nullptr;
}

// ---- TfltStockMini / TmgrStockMini ------------------------------------------

void TfltStockMini::Clear() {
    IDList.clear(); PLUList.clear(); NotInIDList.clear();
    SuppliedType = RecipeType = 0;
    GenericType = 2;
    Saleable = HasPLU = IncludeDeleted = FamiliesOr = false;
    CategoryID = FamilyID = Family2ID = 0;
    MaxPLU = 0;
}

TmgrStockMini::TmgrStockMini() {
    DB = std::make_unique<TStockMiniDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TStockMini* TmgrStockMini::AddToTop() {
    TStockMini* s = Add();
    auto g = LockList();
    std::rotate(list_.begin(), list_.end() - 1, list_.end());
    return s;
}

void TmgrStockMini::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        return static_cast<const TStockMini*>(a)->Description.compare(static_cast<const TStockMini*>(b)->Description,
                                                                      Qt::CaseInsensitive);
    });
}

TStockMini* TmgrStockMini::ObjectByPLU(qint32 plu) {
    auto g = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (TStockMini* s = GetItem(i); s && s->PLU == plu)
            return s;
    return nullptr;
}

} // namespace objects
