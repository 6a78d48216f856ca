/*
 * Describes the stock, recipe, unit and movement tables as plain row kinds and answers questions
 * about a stock row, mostly about its units. Stored unit letters become unit types in one helper,
 * which both the row methods and the bulk read use, so blank codes mean the same everywhere. The
 * narrow line loads and the bulk count read fetch only some of the columns. InstallStockKinds
 * declares the tables, after the stock objects have declared theirs.
 */
#include "objects/stock/stockkinds.h"

#include <algorithm>

#include "framework/bo/bobjectdb.h"
#include "framework/db/director.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/stock.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::rows {

namespace {
using K = TColumnKind;
// Short builders that keep the column lists below readable. Text columns are 50 wide unless a
// width is given.
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }
} // namespace

const TRowSpec& StockSpec() {
    // The columns of tblStock as the stock objects write them (stock.h),
    // those the movement calls read.
    static const TRowSpec s{QStringLiteral("tblStock"),
                            {T("Code", 20), T("ShortDescription", 20), T("Description"), I("PLU"), I("CategoryID"),
                             T("StockType", 1), F("DS_SupplyUnitBaseQty"), I("DS_SupplyUnitID"), I("BaseUnitID"),
                             I("TransferUnitID"), F("TransferUnitBaseQty"), I("StockUnitID"), F("StockUnitBaseQty"),
                             T("SellingUnitType", 1), I("ChargeableItemID"), I("ChargeableParentID"),
                             I("ChargeableRecipeID"), F("TotalQuantityOnHand"), F("TotalQuantityOnOrder"),
                             Y("IsDeleted"), T("DataInputUnitType", 1)}};
    return s;
}
const TRowSpec& StockRecipeSpec() {
    static const TRowSpec s{QStringLiteral("tblStockRecipe"),
                            {I("ParentStockID"), I("StockID"), F("Amount"), Y("DoPrint")}};
    return s;
}
const TRowSpec& UnitSpec() {
    static const TRowSpec s{QStringLiteral("tblUnit"),
                            {T("Description"), T("PluralDescription"), T("Symbol", 10), Y("IsLocked"), I("LogicalID")}};
    return s;
}
// The movement tables are one declaration for the movement objects
// (movementtype.h, locationstockmovement.h) and the rows of the movement
// calls: the objects' columns first, in their order, then what only the
// rows read and write.
const TRowSpec& MovementTypeSpec() {
    static const TRowSpec s{QStringLiteral("tblMovementType"), {T("Description"), T("Adjust", 1)}};
    return s;
}
const TRowSpec& LocationStockMovementSpec() {
    // Built on the first call by copying the columns of the movement object's own declaration, so
    // a column added there appears here as well. The seven added below are those that only the
    // rows use.
    static const TRowSpec s = [] {
        TRowSpec spec{QStringLiteral("tblLocationStockMovement"), {}};
        for (const auto& c : objects::TLocationStockMovement::Kind().Table().columns)
            spec.columns.push_back({c.name, c.kind, c.width});
        for (const TRowColumn& c : {I("MediaID"), I("PriceLevelID"), F("TotalPrice"), I("MemberID"), I("AccountID"),
                                    I("SaleNumber"), I("EventID")})
            spec.columns.push_back(c);
        return spec;
    }();
    return s;
}
const TRowSpec& AdjustmentGroupSpec() {
    static const TRowSpec s{QStringLiteral("tblAdjustmentGroup"),
                            {T("Description"), I("DefaultTypeID"), I("MovementTypeID"), I("AdjustmentTypeID"),
                             I("GroupTypeID")}};
    return s;
}
const TRowSpec& AdjustmentTypeSpec() {
    static const TRowSpec s{QStringLiteral("tblAdjustmentType"), {T("Description"), I("AdjustmentGroupID")}};
    return s;
}

// A transfer or stock quantity that is zero or negative becomes 1.0, so one such unit counts as
// one base unit. The supply quantity stays as stored, and hasSupplyTerms tells whether it can be
// used: a stored 0 gives 0 and false.
TUnitQuantities TStock::Quantities() const {
    TUnitQuantities q;
    const double transfer = Float(QStringLiteral("TransferUnitBaseQty"));
    const double stock = Float(QStringLiteral("StockUnitBaseQty"));
    q.transferBaseQty = transfer > 0 ? transfer : 1.0;
    q.stockBaseQty = stock > 0 ? stock : 1.0;
    q.supplyBaseQty = Float(QStringLiteral("DS_SupplyUnitBaseQty"));
    q.hasSupplyTerms = q.supplyBaseQty > 0;
    q.dataInput = static_cast<TEnumStockUnitType>(DataInputUnitType());
    q.selling = static_cast<TEnumStockUnitType>(SellingUnitType());
    return q;
}

namespace {
// The columns of a movement line's stock, in the order its selects answer them.
constexpr const char* kLineColumns[] = {"ShortDescription", "SellingUnitType", "DataInputUnitType", "TransferUnitBaseQty",
                                        "StockUnitBaseQty", "DS_SupplyUnitBaseQty"};
// Finds where each line column sits in StockSpec, so that the values of the short select land in
// the right columns of the row. Both this and lineSelect walk kLineColumns, which keeps the two
// orders the same; ID comes first in the select and has no place here.
const std::vector<int>& linePlaces() {
    static const std::vector<int> places = [] {
        std::vector<int> p;
        for (const char* c : kLineColumns)
            p.push_back(StockSpec().IndexOf(QLatin1String(c)));
        return p;
    }();
    return places;
}
// The condition becomes part of the statement as a column name, so it must be a fixed name from
// the code. The value compared with it is bound separately.
QStringList lineSelect(const char* condition) {
    QString sql = QStringLiteral("select ID");
    for (const char* c : kLineColumns)
        sql += QStringLiteral(", ") + QLatin1String(c);
    return {sql + QStringLiteral(" from tblStock where (") + QLatin1String(condition) + QStringLiteral(" = ?)")};
}
} // namespace

// Reads only the ID and the six line columns. StockType and the unit IDs are not among them, so
// AsStockUnitDescription needs a row loaded more fully.
bool TStock::LoadLineByLogicalID(qint32 plu) {
    static const QStringList select = lineSelect("PLU");
    return LoadColumns(select, {{QStringLiteral("PLU"), SqlInt(plu)}}, linePlaces());
}

bool TStock::LoadLineByID(qint32 id) {
    // ID 0 names no row: the object is emptied and no query is run.
    if (id == 0) {
        Clear();
        return false;
    }
    static const QStringList select = lineSelect("ID");
    return LoadColumns(select, {{QStringLiteral("ID"), SqlInt(id)}}, linePlaces());
}

qint32 TStock::StockType() const { return ReturnCharAsStockType(Text(QStringLiteral("StockType"))); }

namespace {
// A stored "D" or empty type holds base units.
qint32 storedUnitType(const QString& code) {
    // Trimming lets a code padded with spaces be recognised, and a code of spaces alone counts as
    // empty.
    const TEnumStockUnitType t = ReturnCharAsStockUnitType(code.trimmed());
    return (t == suUnknown || t == suDefault) ? utBase : qint32(t);
}
} // namespace

qint32 TStock::DataInputUnitType() const { return storedUnitType(Text(QStringLiteral("DataInputUnitType"))); }
qint32 TStock::SellingUnitType() const { return storedUnitType(Text(QStringLiteral("SellingUnitType"))); }

void TStock::SetDataInputUnitType(qint32 unitType) {
    Set(QStringLiteral("DataInputUnitType"), ReturnStockUnitTypeAsChar(static_cast<TEnumStockUnitType>(unitType)));
}

// Always above zero, so callers can divide by it.
double TStock::SellingUnitQuantity() const {
    const double q = Quantities().SellingBaseQty();
    return q > 0 ? q : 1.0;
}

// Base units in one unit of the given type, with 1.0 where the row has no usable quantity, so this
// too can be a divisor.
double TStock::UnitFactor(qint32 unitType) const {
    const double f = Quantities().BaseQtyOf(static_cast<TEnumStockUnitType>(unitType));
    return f > 0 ? f : 1.0;
}

// Gives the name of the unit in which quantities of this stock are entered, cut to ten characters.
// A row that does not exist gives empty text, while an existing row whose unit is missing or
// unnamed gives "unit".
QString TStock::AsStockUnitDescription() const {
    if (!Exists())
        return QString();
    qint32 type = DataInputUnitType();
    // "Selling" only refers to another unit, so it is resolved once: data input by selling unit
    // with selling unit "transfer" reads TransferUnitID. If the selling type is again utSelling,
    // the base unit is used.
    if (type == utSelling)
        type = SellingUnitType();
    QString column;
    switch (type) {
    case utTransfer: column = QStringLiteral("TransferUnitID"); break;
    case utStockUnit: column = QStringLiteral("StockUnitID"); break;
    case utPurchase: column = QStringLiteral("DS_SupplyUnitID"); break;
    default: column = QStringLiteral("BaseUnitID"); break;
    }
    TUnit unit;
    QString text;
    if (Int(column) > 0 && unit.LoadByID(Int(column)))
        text = unit.Description().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unit");
    return text.left(10);
}

QString TStock::ShortDescription() const {
    const QString s = Text(QStringLiteral("ShortDescription")).trimmed();
    return s.isEmpty() ? Description().trimmed() : s;
}

// Asks the database on each call. A failed query gives false, just as a missing membership does.
bool TStock::InFamily(qint32 familyID) const {
    if (familyID == 0 || !Exists())
        return false;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select count(*) as N from tblStockFamilyStock where StockFamilyID = ? and StockID = ?"),
              {SqlInt(familyID), SqlInt(ID)});
    auto q = DB->ExecuteSQL(lines);
    return q && q->IsSuccessful() && !q->GetEOF() && q->FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

// Reads the count columns for many PLUs in statements of at most 500 values; 1200 PLUs take three,
// with 500, 500 and 200. A PLU without a row is absent from the result, and an empty input runs no
// statement.
std::map<qint32, TStockCountRow> LoadStockCountRows(const TSqlValues& plus, bool withDescription) {
    constexpr size_t chunk = 500;
    std::map<qint32, TStockCountRow> out;
    TStock probe;
    for (size_t at = 0; at < plus.size(); at += chunk) {
        const size_t n = std::min(plus.size(), at + chunk) - at;
        // The optional description comes last, so the cell numbers used below are the same with or
        // without it.
        QString sql = QStringLiteral("select ID, PLU, StockType, DataInputUnitType, TransferUnitBaseQty, StockUnitBaseQty, "
                                     "DS_SupplyUnitBaseQty%1 from tblStock where PLU in (")
                          .arg(withDescription ? QStringLiteral(", ShortDescription") : QString());
        for (size_t i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        TSQLStrings lines;
        lines.Add(sql, TSqlValues(plus.begin() + qsizetype(at), plus.begin() + qsizetype(at + n)));
        // The rows are taken as they are read; a read run again starts
        // this statement's rows again.
        std::vector<TStockCountRow> read;
        TRowSink sink;
        sink.start = [&read] { read.clear(); };
        sink.row = [&read, withDescription](const TRowCells& c) {
            TStockCountRow& r = read.emplace_back();
            r.id = c.Integer(0);
            r.plu = c.Integer(1);
            r.stockType = ReturnCharAsStockType(c.Text(2));
            r.dataInputUnitType = storedUnitType(c.Text(3));
            // The quantities are kept as stored, without the 1.0 that Quantities() puts in place
            // of zero, so whoever uses them must handle zero.
            r.transferUnitBaseQty = c.Float(4);
            r.stockUnitBaseQty = c.Float(5);
            r.supplyUnitBaseQty = c.Float(6);
            if (withDescription)
                r.shortDescription = c.Text(7);
        };
        auto q = probe.DB->ExecuteSQL(lines, sink);
        // A failed read throws and the rows gathered so far are dropped, so a PLU missing from the
        // result means that no row was found, not that the read broke off.
        if (!q || !q->IsSuccessful()) {
            TDatabaseDirector* d = probe.DB->DatabaseDirector();
            throw TRowLoadError(QStringLiteral("tblStock could not be read: %1").arg(d ? d->LastError : QStringLiteral("no connection")));
        }
        for (TStockCountRow& r : read) {
            // Of a PLU's rows the lowest ID is kept, in whatever order they
            // come (no sort in the statement).
            auto [found, made] = out.try_emplace(r.plu, r);
            // Rows of PLU 40 arriving with IDs 12, 7 and 9 leave 7: it replaces 12, and 9 is not
            // lower. A PLU repeated in a later statement brings the same ID again and changes
            // nothing.
            if (!made && r.id < found->second.id)
                found->second = std::move(r);
        }
    }
    return out;
}

bool AdjustmentGroupByMovementTypeID(qint32 movementTypeID, TAdjustmentGroup& group) {
    return group.LoadWhere(QStringLiteral("MovementTypeID"), SqlInt(movementTypeID));
}

// The default type wins when it is set. The result is 0 when neither column holds a type.
qint32 AdjustmentGroupTypeID(const TAdjustmentGroup& group) {
    const qint32 byDefault = group.Int(QStringLiteral("DefaultTypeID"));
    return byDefault != 0 ? byDefault : group.Int(QStringLiteral("AdjustmentTypeID"));
}

// Without a stored type, a group whose ID lies from agMeals to agInventoryOut is its own type, as
// the IDs in that range match the type values; any other becomes agOther.
qint32 AdjustmentGroupType(const TAdjustmentGroup& group) {
    const qint32 stored = group.Int(QStringLiteral("GroupTypeID"));
    if (stored != 0)
        return stored;
    return group.ID >= agMeals && group.ID <= agInventoryOut ? group.ID : agOther;
}

bool AdjustmentTypeByID(qint32 id, TAdjustmentType& type) { return type.LoadByID(id); }

void InstallStockKinds() {
    // The stocktake close writes through the stock objects: their tables
    // (and procedures) come with the movement rows.
    InstallStockObjects();
    // Comes after InstallStockObjects so that the object declaration of tblStock sets the form of
    // the shared columns and the row kind only adds what is missing.
    for (auto spec : {StockSpec, StockRecipeSpec, UnitSpec, MovementTypeSpec, LocationStockMovementSpec, AdjustmentGroupSpec, AdjustmentTypeSpec})
        DeclareRowTable(spec());
}

} // namespace objects::rows
