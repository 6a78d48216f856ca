/*
 * Decides whether a tax level applies to a sale line and how much tax it gives, and stores levels,
 * styles and the lists of excluded categories and price levels. A TTaxLevel owns its two exclusion
 * lists as subjects: they are created, loaded, copied and saved along with it, and each points
 * back to the level so that its rows load and save under that level's ID. The category link code
 * serves two tables, told apart by the DB object and by ByCategoryID. InstallTaxKinds creates the
 * shared style and level lists; level rows copy their style out of the style list, so that list is
 * loaded before levels are selected.
 */
#include "objects/venue/taxlevel.h"

#include <cmath>

#include "objects/venue/numberlinks.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTaxStyle* TaxStyleRef = nullptr;
TmgrTaxLevel* TaxLevelRef = nullptr;

// One limit for three places that have to agree: the numbers given to new levels, the SQL filter
// and Matches.
qint32 HighestTaxLevel() { return CorporateApplication() ? 50 : 4; }

namespace {
void refuseNonNumber(TSQLStrings& lines, double v, const char* what) {
    // Catches NaN and both infinities.
    if (!std::isfinite(v))
        lines.Refuse(QStringLiteral("The tax level's %1 is not a number.").arg(QLatin1String(what)));
}

// The numbers of a list text as its entries read (blanks allowed), each
// once; 0 and non-numbers left out.
QList<qint32> nonzeroNumbers(const QString& list) {
    // Order of first appearance is kept: "7,3,0,7" gives 7 and 3.
    QList<qint32> out;
    for (qint32 n : ListNumbers(list))
        if (n != 0 && !out.contains(n))
            out << n;
    return out;
}
} // namespace

// ---- tax styles -------------------------------------------------------------

const TKindDecl<TTaxStyle>& TTaxStyle::Kind() {
    static const TKindDecl<TTaxStyle> k{kTaxStyleTable,
                                        {Column<&TTaxStyle::Description>("Description"),
                                         Column<&TTaxStyle::IncludedInItemPrice>("IncludedInItemPrice")}};
    return k;
}

TTaxStyle::TTaxStyle() : TKindObject(TaxStyleRef) { GUI->ShowRemovedAsInactive = true; }

bool TTaxStyle::ObjectMatch(const TBASEObject* other, const QString&) const {
    // A null or an object of another class makes the cast null and so never matches.
    auto* s = dynamic_cast<const TTaxStyle*>(other);
    return s && s->Description == Description;
}

void TTaxStyleDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTaxStyle*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrTaxStyle::TmgrTaxStyle() : TKindManager(TaxStyleRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("TAXSTYLE");
}

bool TmgrTaxStyle::Matches(const TTaxStyle& s) const {
    return Filter.IDList.isEmpty() || NumberInList(s.ID, Filter.IDList);
}

TTaxStyle* TmgrTaxStyle::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TTaxStyle& x) { return x.Description == text; });
}

// ---- category exclusions (and the plain category links) -----------------

const TKindDecl<TTaxLevelCategoryEx>& TTaxLevelCategoryEx::Kind() {
    using E = TTaxLevelCategoryEx;
    static const TKindDecl<E> k{kTaxLevelCategoryExTable,
                                {Owner<&E::TaxLevel>("TaxLevelID", ocKeepOwn), StockCategoryColumn<&E::Category>()}};
    return k;
}

TTaxLevelCategoryEx::TTaxLevelCategoryEx() : TTaxLevelCategoryEx(false) {}

TTaxLevelCategoryEx::TTaxLevelCategoryEx(bool plainLink) : TKindObject(nullptr) {
    // The DB object decides the table. A plain link swaps in the one that names
    // tblTaxLevelCategory and keeps everything else of the kind.
    if (plainLink)
        DB = std::make_unique<TTaxLevelCategoryDB>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TTaxLevelCategoryExDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // The level's ID is read when the statement is built. A manager without a level adds no
    // condition, so its rows are not narrowed to one level.
    if (auto* m = dynamic_cast<TmgrTaxLevelCategoryEx*>(OwnerManager()); m && m->TaxLevel)
        lines.Add(QStringLiteral("  ( TaxLevelID = ?)"), {SqlInt(m->TaxLevel->ID)});
}

TmgrTaxLevelCategoryEx::TmgrTaxLevelCategoryEx() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TmgrTaxLevelCategoryEx::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        AddObject()->Assign(object);
}

namespace {
qint32 categoryIDOf(const TTaxLevelCategoryEx& e) { return e.Category.ID; }
qint32 categoryNumberOf(const TTaxLevelCategoryEx& e) { return e.Category.LogicalID; }
} // namespace

TTaxLevelCategoryEx* TmgrTaxLevelCategoryEx::ObjectByCategory(const TStockCategory& category) const {
    // Compares the ID alone, so a caller may pass a category with nothing but its ID set, as
    // AppliesTo does.
    return FirstWhere([&](const TTaxLevelCategoryEx& e) { return e.Category.ID == category.ID; });
}

QString TmgrTaxLevelCategoryEx::GetLogicalIDList() const {
    // A category with ID 12 and logical number 3 is listed as 3 by the exclusions and as 12 by the
    // plain links.
    return LinkNumberList<TTaxLevelCategoryEx>(*this, ByCategoryID ? categoryIDOf : categoryNumberOf);
}

void TmgrTaxLevelCategoryEx::SetLogicalIDList(const QString& list) {
    // Reads the text by the same key that GetLogicalIDList writes, so a list taken from one can be
    // handed to the other. Mixing the keys would link other categories.
    SetLinkNumbers<TTaxLevelCategoryEx>(*this, nonzeroNumbers(list), ByCategoryID ? categoryIDOf : categoryNumberOf,
                                        [&](qint32 n) { ByCategoryID ? AddCategoryStubByID(n) : AddCategoryStubByLogicalID(n); });
}

void TmgrTaxLevelCategoryEx::AddCategoryStubByID(qint32 id) {
    // An ID the list already links adds nothing.
    if (LinksNumber<TTaxLevelCategoryEx>(*this, id, categoryIDOf))
        return;
    ReadStockCategories();
    if (!StockCategoryRef || !StockCategoryRef->ObjectByID(id))
        return; // no such category: no link to a missing row
    // The category is filled in a probe first, so the list gains its entry only once there is
    // something to put in it.
    TStockCategory probe;
    probe.ID = id;
    LoadStockCategory(probe);
    auto* e = static_cast<TTaxLevelCategoryEx*>(AddObject());
    // The entry needs its level, since TaxLevelID is taken from this pointer.
    e->TaxLevel = TaxLevel;
    e->Category.Assign(&probe);
    SetChanged();
}

void TmgrTaxLevelCategoryEx::AddCategoryStubByLogicalID(qint32 logicalID) {
    if (LinksNumber<TTaxLevelCategoryEx>(*this, logicalID, categoryNumberOf))
        return;
    TStockCategory probe;
    FindStockCategoryByLogicalID(probe, logicalID);
    // The search leaves the probe's ID at 0 when it finds nothing.
    if (probe.ID == 0)
        return; // no category of that number: no link to category 0
    auto* e = static_cast<TTaxLevelCategoryEx*>(AddObject());
    e->TaxLevel = TaxLevel;
    e->Category.Assign(&probe);
    SetChanged();
}

TTaxLevelCategory::TTaxLevelCategory() : TTaxLevelCategoryEx(true) {}

TmgrTaxLevelCategory::TmgrTaxLevelCategory() {
    // The base constructor has already set up the exclusion table's DB; replacing it points this
    // manager at tblTaxLevelCategory. The flag goes with it, as this table is listed by category
    // ID.
    DB = std::make_unique<TTaxLevelCategoryDB>(this);
    ByCategoryID = true;
}

TTaxLevelCategory* TmgrTaxLevelCategory::AddLink() {
    // The list takes ownership through adopt; the returned pointer is for filling in the link and
    // must not be deleted.
    return static_cast<TTaxLevelCategory*>(adopt(std::make_unique<TTaxLevelCategory>()));
}

// ---- price-level exclusions ---------------------------------------------

const TKindDecl<TTaxLevelPriceLevelEx>& TTaxLevelPriceLevelEx::Kind() {
    using E = TTaxLevelPriceLevelEx;
    static const TKindDecl<E> k{kTaxLevelPriceLevelExTable,
                                {Owner<&E::TaxLevel>("TaxLevelID", ocKeepOwn), PriceLevelColumn<&E::PriceLevel>()}};
    return k;
}

TTaxLevelPriceLevelEx::TTaxLevelPriceLevelEx() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TTaxLevelPriceLevelExDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTaxLevelPriceLevelEx*>(OwnerManager()); m && m->TaxLevel)
        lines.Add(QStringLiteral("  ( TaxLevelID = ?)"), {SqlInt(m->TaxLevel->ID)});
}

TmgrTaxLevelPriceLevelEx::TmgrTaxLevelPriceLevelEx() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

namespace {
qint32 priceLevelIDOf(const TTaxLevelPriceLevelEx& e) { return e.PriceLevel.ID; }
} // namespace

TTaxLevelPriceLevelEx* TmgrTaxLevelPriceLevelEx::ObjectByPriceLevel(const TPriceLevel& level) const {
    // As with categories, the ID alone decides.
    return FirstWhere([&](const TTaxLevelPriceLevelEx& e) { return e.PriceLevel.ID == level.ID; });
}

QString TmgrTaxLevelPriceLevelEx::GetLogicalIDList() const { return LinkNumberList<TTaxLevelPriceLevelEx>(*this, priceLevelIDOf); }

void TmgrTaxLevelPriceLevelEx::SetLogicalIDList(const QString& list) {
    // A price level's number is its ID, so one key serves listing, matching and adding.
    SetLinkNumbers<TTaxLevelPriceLevelEx>(*this, nonzeroNumbers(list), priceLevelIDOf,
                                          [&](qint32 n) { AddPriceLevelStubByID(n); });
}

void TmgrTaxLevelPriceLevelEx::AddPriceLevelStubByID(qint32 id) {
    // Keeps a price level from being linked twice.
    if (LinksNumber<TTaxLevelPriceLevelEx>(*this, id, priceLevelIDOf))
        return;
    ReadPriceLevels();
    TTaxLevelPriceLevelEx* e = Add();
    e->TaxLevel = TaxLevel;
    LoadPriceLevel(e->PriceLevel, id);
    SetChanged();
}

// ---- tax levels ---------------------------------------------------------------

const TKindDecl<TTaxLevel>& TTaxLevel::Kind() {
    using T = TTaxLevel;
    // Rates are written with two decimals as they stand.
    const auto twoPlaces = [](TKindColumn<T> c, TSqlValue (*value)(const T&)) {
        // Replaces just how the value is written; the rest of the column's binding stays. The
        // lambdas passed in capture nothing, which lets them convert to the plain function
        // pointer.
        c.value = value;
        return c;
    };
    static const TKindDecl<T> k{
        kTaxLevelTable,
        {Column<&T::LogicalID>("LogicalID"), Column<&T::Description>("Description"),
         // Copied out of the style reference as it stands.
         CopiedReference<&T::TaxStyle, &TaxStyleRef>("TaxStyleID"),
         twoPlaces(Column<&T::Rate>("Rate"), [](const T& t) { return SqlFloat2(t.Rate); }),
         twoPlaces(Column<&T::MinThreshold>("MinThreshold"), [](const T& t) { return SqlFloat2(t.MinThreshold); }),
         Column<&T::DisplayTax>("DisplayTax"), Column<&T::Active>("Active"), Column<&T::IsGross>("IsGross")}};
    return k;
}

TTaxLevel::TTaxLevel() : TKindObject(TaxLevelRef) {
    GUI->ShowRemovedAsInactive = true;
    // Called in a constructor, so virtual calls made from here stop at TTaxLevel's own overrides;
    // a derived class would have to apply its own defaults.
    Clear();
}

TTaxLevel::~TTaxLevel() = default;

// Code is not a column of the kind, so it is emptied by hand. The two flags start true, so a
// cleared level is active and shows its tax.
void TTaxLevel::ClearRest() {
    Code.clear();
    DisplayTax = true;
    Active = true;
}

bool TTaxLevel::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TTaxLevel*>(other);
    return t && t->LogicalID == LogicalID;
}

// The lists start empty and hold a plain pointer back to this level, which owns them and so
// outlives them.
void TTaxLevel::CreateSubjects() {
    TBASEObject::CreateSubjects();
    CategoriesEx = std::make_unique<TmgrTaxLevelCategoryEx>();
    CategoriesEx->TaxLevel = this;
    PriceLevelsEx = std::make_unique<TmgrTaxLevelPriceLevelEx>();
    PriceLevelsEx->TaxLevel = this;
}

void TTaxLevel::DestroySubjects() {
    CategoriesEx.reset();
    PriceLevelsEx.reset();
    TBASEObject::DestroySubjects();
}

void TTaxLevel::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (CategoriesEx)
        CategoriesEx->Load();
    if (PriceLevelsEx)
        PriceLevelsEx->Load();
}

void TTaxLevel::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TTaxLevel*>(source);
    if (!s)
        return;
    // The two lists are made together, so testing one covers both. The comma puts both steps under
    // the if: the state is marked activated only when the lists are made here, because they are
    // filled by copying and not by LoadSubjects.
    if (!CategoriesEx)
        CreateSubjects(), SubjectState = sbActivated;
    if (s->CategoriesEx)
        CategoriesEx->Assign(s->CategoriesEx.get());
    if (s->PriceLevelsEx)
        PriceLevelsEx->Assign(s->PriceLevelsEx.get());
}

void TTaxLevel::SaveSubjects() {
    TBASEObject::SaveSubjects();
    // Readies a list for saving: each entry is pointed at this level, and the list is marked
    // changed if it holds an entry not yet loaded from the table. The owner has to be set because
    // an assigned entry does not take over the source's level; without it a copied entry would
    // lack the right TaxLevelID.
    auto prepare = [this](TBASEObjectManager& list, auto setOwner) {
        auto g = list.LockList();
        bool pending = false;
        for (const auto& o : list.GetList()) {
            setOwner(o.get());
            // One such entry is enough to have the list marked as changed before its Save.
            if (o->DB && !o->DB->IsLoaded())
                pending = true;
        }
        if (pending)
            list.SetChanged();
    };
    if (CategoriesEx) {
        prepare(*CategoriesEx, [this](TBASEObject* o) { static_cast<TTaxLevelCategoryEx*>(o)->TaxLevel = this; });
        CategoriesEx->Save();
    }
    if (PriceLevelsEx) {
        prepare(*PriceLevelsEx, [this](TBASEObject* o) { static_cast<TTaxLevelPriceLevelEx*>(o)->TaxLevel = this; });
        PriceLevelsEx->Save();
    }
}

// A level stored as a new row needs its exclusions stored as new rows too.
void TTaxLevel::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (CategoriesEx)
        CategoriesEx->SetAllNew();
    if (PriceLevelsEx)
        PriceLevelsEx->SetAllNew();
}

// The exclusions are marked removed together with their level.
void TTaxLevel::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (CategoriesEx)
        CategoriesEx->SetAllRemoved();
    if (PriceLevelsEx)
        PriceLevelsEx->SetAllRemoved();
}

bool TTaxLevel::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

bool TTaxLevel::AppliesTo(qint32 categoryID, qint32 priceLevelID) {
    // Tested first, so an inactive level answers without activating its lists.
    if (!Active)
        return false;
    ActivateSubjects(true, false);
    TStockCategory c;
    c.ID = categoryID;
    TPriceLevel p;
    p.ID = priceLevelID;
    // The lookups find removed entries too. An exclusion that has been marked removed, but perhaps
    // not yet saved, no longer excludes.
    auto live = [](TBASEObject* o) { return o && !o->IsRemoved(); };
    return !(CategoriesEx && live(CategoriesEx->ObjectByCategory(c))) &&
           !(PriceLevelsEx && live(PriceLevelsEx->ObjectByPriceLevel(p)));
}

double TTaxLevel::TaxOn(double amount) const {
    // For a price with tax inside, 110 at rate 10 holds 110 * 10 / 110 = 10. A rate of -100 would
    // divide by zero and gives 0.
    if (TaxStyle.IncludedInItemPrice)
        return 100 + Rate == 0 ? 0 : amount * Rate / (100 + Rate);
    // Tax on top of the price: 110 at rate 10 gives 11. The result is not rounded, and
    // MinThreshold and Active play no part.
    return amount * Rate / 100;
}

TIDGenerationType TTaxLevelDB::DBDIDGenType() {
    // The range is set on every call, so it follows the current application type.
    UnusedIDLow = 1;
    UnusedIDHigh = HighestTaxLevel();
    return TIDGenerationType::itFirstUnused;
}

void TTaxLevelDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* t = static_cast<TTaxLevel*>(OwnerObject());
    // Checked after the base has added the column values; either number can refuse the statement.
    refuseNonNumber(lines, t->Rate, "rate");
    refuseNonNumber(lines, t->MinThreshold, "minimum threshold");
}

void TTaxLevelDB::GetSelectSQL(TSQLStrings& lines) {
    // A level's style is copied out of this list as rows are read, so the styles have to be there
    // before the select runs.
    if (TaxStyleRef)
        TaxStyleRef->Load();
    TKindDB::GetSelectSQL(lines);
}

void TTaxLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTaxLevel*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
    // Added with or without a filter, so levels beyond the range stay out of every filtered load.
    lines.Add(QStringLiteral("  ID BETWEEN 1 and ? "), {SqlInt(HighestTaxLevel())});
}

TmgrTaxLevel::TmgrTaxLevel() : TKindManager(TaxLevelRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("TAXLEVEL");
}

bool TmgrTaxLevel::Matches(const TTaxLevel& t) const {
    if (!Filter.LogicalIDList.isEmpty() && !t.LogicalIDExistsInIDList(Filter.LogicalIDList))
        return false;
    // The range goes by ID and the filter by logical number: where the limit is 4, a level with ID
    // 7 and logical number 2 is left out even if the filter names 2.
    return t.ID >= 1 && t.ID <= HighestTaxLevel();
}

TTaxLevel* TmgrTaxLevel::ObjectByCode(const QString& text) {
    // Code is not read from the table, so this finds only levels given a code in memory.
    return LoadedFirstWhere([&](const TTaxLevel& x) { return x.Code == text; });
}

TTaxLevel* TmgrTaxLevel::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TTaxLevel& x) { return x.LogicalID == logicalID; });
}

bool TaxLevelNameExists(qint32 id, const QString& description) {
    // Lends its DB object for the search and is itself neither loaded nor saved.
    TTaxLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool TaxLevelLogicalIDExists(qint32 id, qint32 logicalID) {
    TTaxLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool TaxStyleNameExists(qint32 id, const QString& description) {
    TTaxStyle probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallTaxKinds() {
    DeclareKindTable<TTaxStyle>();
    DeclareKindTable<TTaxLevel>();
    // The plain links' table has the exclusions' columns.
    DeclareKindTable<TTaxLevelCategoryEx>();
    // A copy of the declaration, so renaming it leaves that of the exclusion table as it is.
    TTableDecl links = TTaxLevelCategoryEx::Kind().Table();
    links.name = kTaxLevelCategoryTable;
    DeclareMergedTable(links);
    DeclareKindTable<TTaxLevelPriceLevelEx>();
    MakeReference<TmgrTaxStyle>(TaxStyleRef);
    MakeReference<TmgrTaxLevel>(TaxLevelRef);
}

void RemoveTaxKinds() {
    // Reverse of the order in InstallTaxKinds: levels, which draw on the style list, go before the
    // styles.
    delete TaxLevelRef;
    TaxLevelRef = nullptr;
    delete TaxStyleRef;
    TaxStyleRef = nullptr;
}

} // namespace objects::venue
