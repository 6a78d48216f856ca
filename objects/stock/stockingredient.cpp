/*
 * Keeps a recipe's ingredient rows, the costs worked out over them, and the parts of TStock that
 * load, save and walk a recipe through them. An ingredient's item is at first only an ID;
 * ObjectsLoaded fills it once the rows are in, and the recursive walks then open that item's own
 * ingredients through GetIngredients. SubjectState records whether a recipe's list has been made
 * or activated, and GetIngredients relies on it. Family memberships travel down the same tree,
 * either in memory for a whole recipe or saved at once for one ingredient.
 */
#include "objects/stock/stockingredient.h"

#include <cmath>
#include <QSet>

#include "framework/common/commonmath.h"
#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockstockfamily.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
constexpr int kAmountPlaces = 6;
// Without a datasource the amount is written plainly with two decimals, so costs can still be
// shown with no back office.
QString money(double amount) {
    if (TdsdZavarUviager* d = ApplicationDatasource())
        return d->SystemCurrencyFormatAmount(amount);
    return QString::number(amount, 'f', 2);
}
// Compares IDs, not objects. A null object never matches, while two stocks that both have ID 0 do.
bool sameID(const TStock* criterion, const TBASEObject* object) { return object && criterion->ID == object->ID; }

// The item's memberships as held, read first when it holds none.
TmgrStockStockFamily& heldFamilies(TStock& item) { return item.Families ? *item.Families : item.CreateFamilies(); }

// The families of the item's active memberships, in list order.
QList<const TStockFamily*> activeFamilies(TStock& item) {
    TmgrStockStockFamily& families = heldFamilies(item);
    QList<const TStockFamily*> out;
    // The lock covers only the walk. The pointers returned reach into the membership rows, so they
    // hold only while the item keeps those rows.
    auto g = families.LockList();
    for (const auto& o : families.GetList()) {
        auto* m = static_cast<TStockStockFamily*>(o.get());
        if (!m->IsRemoved() && m->Family.ID != 0)
            out << &m->Family;
    }
    return out;
}

// Family ids an item id has passed to its ingredients in this walk.
using TPassedFamilies = QHash<qint32, QSet<qint32>>;

// Passes the recipe's families to its direct ingredients, then does the same for each ingredient
// that is itself a recipe. An item is walked again only when it arrives with a family not yet
// passed on: recipe 5 met with {1} and later with {1, 2} is walked twice, and a third meeting with
// {1, 2} stops. As the recorded sets only grow, a cycle of saved recipes ends too.
void reconcileRecipeFamilies(TStock& recipe, TPassedFamilies& passed) {
    if (!recipe.IsRecipe())
        return;
    const QList<const TStockFamily*> families = activeFamilies(recipe);
    // An unsaved recipe has no ID to be recorded under, so it is walked each time it is met.
    if (recipe.ID != 0) {
        QSet<qint32> ids;
        for (const TStockFamily* f : families)
            ids.insert(f->ID);
        // Being recorded and holding the same families are both needed to stop. A recipe without
        // families is still walked the first time, since recipes below it may have families of
        // their own.
        const auto met = passed.constFind(recipe.ID);
        if (met != passed.constEnd() && met->contains(ids))
            return;
        passed[recipe.ID].unite(ids);
    }
    TmgrStockIngredient& ingredients = recipe.GetIngredients();
    QList<TStock*> items;
    for (int k = 0; k < ingredients.GetCount(); ++k)
        if (TStockIngredient* i = ingredients.GetItem(k); !i->IsRemoved() && i->Quantity.Stock->ID != 0)
            items << i->Quantity.Stock.get();
    for (const TStockFamily* family : families)
        for (TStock* item : items)
            if (heldFamilies(*item).JoinByRecipe(*family)) {
                // Both marks are set only when JoinByRecipe reports true, so a walk that adds
                // nothing leaves the item and the list unmarked.
                item->SetChanged();
                ingredients.SetChanged();
            }
    // The descent waits until all families are joined, because each call reads the item's
    // memberships afresh and must find those just passed down.
    for (TStock* item : items)
        reconcileRecipeFamilies(*item, passed);
}
} // namespace

// ---- TStockIngredient ------------------------------------------------------

// The recipe is written as its own ID when the row has one; the amount with
// six decimals.
const TKindDecl<TStockIngredient>& TStockIngredient::Kind() {
    using I = TStockIngredient;
    static const TKindDecl<I> k{
        kStockRecipeTable,
        {Custom<I>(
             "ParentStockID", TColumnKind::Integer, 0,
             [](const I& i) { return SqlInt(i.ParentStock ? i.ParentStock->ID : i.ParentStockID); },
             [](I& i, const TFieldValue& f) { i.ParentStockID = f.AsInteger(); },
             [](I& to, const I& from) {
                 // Only the ID follows the source; a row that already has a recipe keeps it. With
                 // ParentStock of ID 7 and a source whose ParentStockID is 3, the field becomes 3
                 // but 7 is what gets written.
                 to.ParentStockID = from.ParentStockID;
                 if (!to.ParentStock)
                     to.ParentStock = from.ParentStock;
             },
             [](I& i) { i.ParentStockID = 0; }),
         Custom<I>(
             "StockID", TColumnKind::Integer, 0, [](const I& i) { return SqlInt(i.Quantity.Stock->ID); },
             [](I& i, const TFieldValue& f) {
                 // The item is emptied first so that nothing of an earlier item stays beside the
                 // new ID. Until ObjectsLoaded runs, the ID is all the item holds. The copy and
                 // clear steps below are empty because AssignRest and ClearRest deal with Quantity
                 // as a whole.
                 i.Quantity.Stock->Clear();
                 i.Quantity.Stock->ID = f.AsInteger();
             },
             [](I&, const I&) {}, [](I&) {}),
         purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::Amount, kAmountPlaces>("Amount"),
         Column<&I::DoPrint>("DoPrint")}};
    return k;
}

TStockIngredient::TStockIngredient() : TKindObject(nullptr) { Clear(); }

TStockIngredient::~TStockIngredient() = default;

void TStockIngredient::ClearRest() {
    Quantity.Stock->Clear();
    Quantity.Clear();
}

QString TStockIngredient::DisplayString() const { return Quantity.Stock->Description; }

void TStockIngredient::Save_ParentFamilies() {
    if (!ParentStock)
        return;
    try {
        TdsdZavarUviager* ds = ApplicationDatasource();
        // Thrown inside the try, so a missing connection reaches the caller with the same message
        // as a failed save.
        if (!ds || !ds->Global())
            throw framework::Exception(QStringLiteral("no back office"));
        TDbTransaction transaction(*ds->Global());
        TStock& item = *Quantity.Stock;
        const QList<const TStockFamily*> families = activeFamilies(*ParentStock);
        for (const TStockFamily* family : families)
            heldFamilies(item).JoinByRecipe(*family);
        // With no families there is nothing to save, and item.Families may still be null. One
        // family is enough to make the dereference below valid, since heldFamilies in the loop
        // above has then created the list.
        if (!families.isEmpty()) {
            TmgrStockStockFamily& own = *item.Families;
            own.SetChanged();
            own.Filter.Stock = &item;
            {
                // Every membership is pointed at this item before the save. The inner block
                // releases the list lock before Save starts.
                auto g = own.LockList();
                for (const auto& o : own.GetList())
                    static_cast<TStockStockFamily*>(o.get())->Stock = &item;
            }
            own.Save();
            // Save's outcome has to be asked for here: without this throw, Commit would also
            // follow a save that did not succeed.
            if (!own.Saved())
                throw framework::Exception(QStringLiteral("membership not saved"));
        }
        transaction.Commit();
    } catch (const std::exception&) {
        throw framework::Exception(QStringLiteral("Error adding ingredient to parent families."));
    }
}

// ---- TStockIngredientDB ----------------------------------------------------

void TStockIngredientDB::ObjectsLoaded() {
    // Rows held by another kind of manager, or by none, keep items that have only an ID.
    auto* m = dynamic_cast<TmgrStockIngredient*>(OwnerManager());
    if (!m)
        return;
    for (int k = 0; k < m->GetCount(); ++k) {
        TStock& s = *m->GetItem(k)->Quantity.Stock;
        if (s.ID == 0)
            continue;
        const qint32 id = s.ID;
        s.SetReferenceForSpeed();
        s.LoadFromReferenceFlag = false; // without the loaded cache: the database
        s.Load();
        s.ID = id; // a missing row leaves the id the ingredient names
    }
}

void TStockIngredientDB::GetWhereFilterSQL(TSQLStrings& lines) {
    // Each filter whose pointer is set adds its own condition, and a null pointer adds none. A
    // filter stock with ID 0 still counts as set.
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockIngredient*>(OwnerManager());
    if (!m)
        return;
    const TfltStockIngredient& f = m->Filter;
    if (f.ParentStock)
        lines.Add(QStringLiteral("  ( ParentStockID = ?)"), {SqlInt(f.ParentStock->ID)});
    if (f.NotParentStock)
        lines.Add(QStringLiteral("  ( ParentStockID <> ?)"), {SqlInt(f.NotParentStock->ID)});
    if (f.Stock)
        lines.Add(QStringLiteral("  ( StockID = ?)"), {SqlInt(f.Stock->ID)});
}

// ---- filter, manager ----------------------------------------------------------


bool TfltStockIngredient::MatchParentStock(const TBASEObject* object) const {
    return !ParentStock || sameID(ParentStock, object);
}
bool TfltStockIngredient::MatchNotParentStock(const TBASEObject* object) const {
    // Unlike an equality test, this must refuse a null object itself, or a missing recipe would
    // pass as a different one.
    return !NotParentStock || (object && NotParentStock->ID != object->ID);
}
bool TfltStockIngredient::MatchStock(const TBASEObject* object) const { return !Stock || sameID(Stock, object); }

TmgrStockIngredient::TmgrStockIngredient() : TKindManager(nullptr) {}

double TmgrStockIngredient::CalculatedCost() {
    double sum = 0;
    for (int k = 0; k < GetCount(); ++k)
        if (TStockIngredient* i = GetItem(k); !i->IsRemoved())
            sum += i->Quantity.CalculatedBaseUnitCost();
    return sum;
}

// Can differ from CalculatedCost: three ingredients costing 0.004 each give 0.012 there, but 0
// here, because each term is rounded before it is added.
double TmgrStockIngredient::CalculatedCostRounded() {
    const framework::TCommonMath math;
    double sum = 0;
    for (int k = 0; k < GetCount(); ++k)
        if (TStockIngredient* i = GetItem(k); !i->IsRemoved())
            sum += math.RoundDecimal(i->Quantity.CalculatedBaseUnitCost(), 2);
    return sum;
}

QString TmgrStockIngredient::CalculatedCostAsString() { return money(CalculatedCost()); }

// ---- TBarcodes -----------------------------------------------------------------

void TBarcodes::SetAsString(const QString& text) {
    // Replaces the whole list. "A;;B" gives "A", an empty entry and "B"; "A;" gives only "A", as
    // the loop ends once nothing is left after the separator. Empty text gives an empty list.
    clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(QLatin1Char(';'));
        if (at < 0) {
            append(rest);
            rest.clear();
        } else {
            append(rest.left(at));
            rest = rest.mid(at + 1);
        }
    }
}

// ---- the recipe operations of TStock ------------------------------------------

void TStock::CreateSubjects() {
    // The filter does two jobs: it limits loading to this recipe's rows, and Added gives each new
    // ingredient its ParentStock from it. The director code is copied so that the list uses the
    // same database as the recipe.
    Ingredients = std::make_unique<TmgrStockIngredient>();
    Ingredients->Filter.ParentStock = this;
    Ingredients->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TStock::LoadSubjects() {
    if (!Ingredients)
        CreateSubjects();
    Ingredients->Clear();
    Ingredients->Filter.ParentStock = this;
    // Other stock types, and items without an ID, end up with an empty list that still counts as
    // activated, so they are not queried.
    if (ID != 0 && (StockType == stRecipe || StockType == stCoupon))
        Ingredients->Load();
    SubjectState = sbActivated;
}

// Frees the list, so a reference obtained earlier from GetIngredients must not be used afterwards.
void TStock::DestroySubjects() {
    Ingredients.reset();
    SubjectState = sbUncreated;
}

void TStock::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TStock*>(source);
    if (s && s->Ingredients) {
        if (!Ingredients)
            CreateSubjects();
        Ingredients->Assign(s->Ingredients.get());
        // Copied rows may still point at the source recipe, and the ParentStockID column writes
        // the ID of whatever ParentStock points at.
        for (int k = 0; k < Ingredients->GetCount(); ++k)
            Ingredients->GetItem(k)->ParentStock = this;
    }
    SubjectState = sbActivated;
}

void TStock::SaveSubjects() {
    // A removed item passes whatever its type, so that the removal of its ingredients is written
    // too.
    if (!Ingredients || (StockType != stRecipe && StockType != stCoupon && !IsRemoved()))
        return;
    // The recipe's ID is taken from ParentStock when each row is written, so a new recipe must
    // have been given its ID before this runs.
    for (int k = 0; k < Ingredients->GetCount(); ++k)
        Ingredients->GetItem(k)->ParentStock = this;
    Ingredients->SetChanged();
    Ingredients->Save();
}

void TStock::SetSubjectsNew() {
    if (Ingredients) {
        Ingredients->SetAllNew();
        Ingredients->SetNew();
    }
    SubjectState = sbCreated;
}

// Marks only the list already held and writes nothing itself; SaveSubjects does the writing.
void TStock::SetSubjectsRemoved() {
    if (Ingredients) {
        Ingredients->SetAllRemoved();
        Ingredients->SetChanged();
    }
}

TmgrStockIngredient& TStock::GetIngredients() {
    if (SubjectState != sbActivated && SubjectState != sbActivatedLock)
        ActivateSubjects(true, false);
    // The state can be activated with no list, for instance after AssignSubjects from a source
    // that had none.
    if (!Ingredients)
        LoadSubjects();
    return *Ingredients;
}

// Returns the deepest level reached, counting this item as depth. Started at 1, a recipe of plain
// items gives 2, and one containing such a recipe gives 3. A cycle that avoids the root ends once
// depth passes maxDepth. Each level may load its ingredients.
int TStock::RecipeTreeDepth(int depth, int maxDepth, qint32 rootID) {
    int result = depth;
    if (depth > maxDepth)
        return result;
    TmgrStockIngredient& ingredients = GetIngredients();
    for (int k = 0; k < ingredients.GetCount(); ++k) {
        TStockIngredient* i = ingredients.GetItem(k);
        int d = 0;
        if (rootID != 0 && i->Quantity.Stock->ID == rootID)
            d = maxDepth; // the tree comes back to its root
        else if (!i->IsRemoved())
            d = i->Quantity.Stock->RecipeTreeDepth(depth + 1, maxDepth, rootID);
        result = std::max(result, d);
    }
    return result;
}

// Reaching the limit already fails. A recipe that contains itself is reported as exactly the
// limit, so the comparison has to be strict.
bool TStock::CheckRecipeTreeDepth() { return RecipeTreeDepth(1, kRecipeTreeDepthLimit, ID) < kRecipeTreeDepthLimit; }

// Asks through a new manager with only the Stock filter set, so ingredient lists held in memory by
// open recipes are not consulted.
bool TStock::IsRecipeIngredient() {
    TmgrStockIngredient m;
    m.Filter.Stock = this;
    return m.LoadCount() > 0;
}

// A null recipe sets no exclusion, which makes the answer the same as IsRecipeIngredient.
bool TStock::IsOtherRecipeIngredient(const TStock* recipe) {
    TmgrStockIngredient m;
    m.Filter.Stock = this;
    m.Filter.NotParentStock = recipe;
    return m.LoadCount() > 0;
}

void TStock::ReconcileRecipeFamilies() {
    TPassedFamilies passed;
    reconcileRecipeFamilies(*this, passed);
}

// Lists the recipes that use this item, directly or through other recipes, nearest level first.
// Duplicates stay in the text: if item 3 is in recipes 5 and 6, and both are in 9, the result is
// "5,6,9,9", although 9 is followed only once.
QString TStock::GetParentsIDsAsString() {
    // Levels are read until none is left; an id seen before is not followed
    // again, so a stored cycle of recipes ends.
    QSet<qint32> seen{ID};
    QList<qint32> level{ID};
    QStringList result;
    while (!level.isEmpty()) {
        TStock probe;
        TSQLStrings lines;
        QStringList marks;
        TSqlValues values;
        for (qint32 id : level) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        lines.Add(QStringLiteral("select ParentStockID from tblStockRecipe "));
        lines.Add(QStringLiteral("where StockID IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(" )"), values);
        lines.Add(QStringLiteral("order by ID"));
        auto q = probe.DB->ExecuteSQL(lines);
        QList<qint32> next;
        QStringList ids;
        // A failed query yields no rows, so the walk ends there and the levels already read are
        // returned.
        for (; q && q->IsSuccessful() && !q->GetEOF(); q->Next()) {
            const qint32 parent = q->FieldByName(QStringLiteral("ParentStockID")).AsInteger();
            ids << QString::number(parent);
            if (!seen.contains(parent)) {
                seen.insert(parent);
                next << parent;
            }
        }
        if (!ids.isEmpty())
            result << ids.join(QLatin1Char(','));
        level = next;
    }
    return result.join(QLatin1Char(','));
}

} // namespace objects
