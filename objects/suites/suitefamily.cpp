#include "objects/suites/suitefamily.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrSuiteFamily* SuiteFamilyRef = nullptr;

// ---- family pantries ------------------------------------------------------------

// The family is the list's (a copy keeps its own, a clear drops it); the
// pantry is held by its ID, cleared as a row is read.
const TKindDecl<TSuiteFamilyPantry>& TSuiteFamilyPantry::Kind() {
    using P = TSuiteFamilyPantry;
    static const TKindDecl<P> k{kSuiteFamilyPantryTable,
                                {Owner<&P::Family>("SuiteFamilyID"), Reference<&P::Pantry>("SuitePantryID")},
                                {{}, {}, {}, {{QStringLiteral("SuiteFamilyID")}}}};
    return k;
}

void TSuiteFamilyPantryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSuiteFamilyPantry*>(OwnerManager()); m && m->Family)
        lines.Add(QStringLiteral("  ( SuiteFamilyID = ? )"), {SqlInt(m->Family->ID)});
}

TSuiteFamilyPantry* TmgrSuiteFamilyPantry::ObjectByPantry(const TBASEObject* pantry) const {
    if (!pantry)
        return nullptr;
    return FirstWhere([&](const TSuiteFamilyPantry& p) { return p.Pantry.ID == pantry->ID; });
}

QString TmgrSuiteFamilyPantry::GetPantryIDList() const {
    QStringList out;
    auto g = LockList();
    for (const auto& o : GetList())
        out << QString::number(static_cast<TSuiteFamilyPantry*>(o.get())->Pantry.ID);
    return out.join(QLatin1Char(','));
}

void TmgrSuiteFamilyPantry::SetPantryIDList(const QString& text) {
    QList<qint32> wanted;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto n = ListNumber(piece); n && *n != 0)
            wanted << *n;
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!wanted.contains(static_cast<TSuiteFamilyPantry*>(o.get())->Pantry.ID))
                o->SetRemoved();
            else if (o->IsRemoved())
                o->SetUnRemoved();
    }
    for (qint32 n : wanted)
        AddPantryStubByID(n);
    SetChanged();
}

void TmgrSuiteFamilyPantry::AddPantryStubByID(qint32 id) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TSuiteFamilyPantry*>(o.get())->Pantry.ID == id)
                return;
    }
    TSuiteFamilyPantry* p = Add();
    p->Pantry.ID = id;
    p->Pantry.Load();
    if (p->Pantry.ID == 0)
        p->Pantry.ID = id;
}

// ---- families ----------------------------------------------------------------------

// The clerk and location are held by their IDs, cleared as a row is read;
// a copied location reads through the family's director.
const TKindDecl<TSuiteFamily>& TSuiteFamily::Kind() {
    using F = TSuiteFamily;
    static const TKindDecl<F> k = [] {
        auto location = Reference<&F::Location>("LocationID");
        location.copy = [](F& to, const F& from) {
            to.Location.DB->DirectorCode = to.DB->DirectorCode;
            to.Location.Assign(&from.Location);
        };
        return TKindDecl<F>{kSuiteFamilyTable,
                            {Column<&F::Description>("Description"), Reference<&F::Clerk>("ClerkID"), location},
                            {},
                            {.deletedByCode = true}};
    }();
    return k;
}

TSuiteFamily::TSuiteFamily() : TKindObject(SuiteFamilyRef) {}

TSuiteFamily::~TSuiteFamily() { DestroySubjects(); }

rows::TClerk& TSuiteFamily::GetClerk() {
    if (Clerk.ID != 0 && Clerk.ID != clerkLoaded_) {
        const qint32 id = Clerk.ID;
        if (!Clerk.LoadByID(id))
            Clerk.ID = id;
        clerkLoaded_ = id;
    }
    return Clerk;
}

venue::TLocation& TSuiteFamily::GetLocation() { return LoadedOnce(Location, locationLoaded_, &DB->DirectorCode); }

TSuiteFamilyPantry* TSuiteFamily::PantryByIndex(int n) {
    if (SubjectState == sbNone || SubjectState == sbUncreated)
        ActivateSubjects(true, false);
    if (!Pantries || n < 1)
        return nullptr;
    return static_cast<TSuiteFamilyPantry*>(Pantries->ObjectByIndex(n - 1));
}

QString TSuiteFamily::PantryNames(int count) {
    QString text;
    int p = 1;
    for (int k = 0; k < count; ++k) {
        TSuiteFamilyPantry* e = PantryByIndex(p);
        while (e && e->IsRemoved())
            e = PantryByIndex(++p);
        if (e && !e->Pantry.Description.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral(" , ");
            text += e->Pantry.Description;
        }
        ++p;
    }
    if (TSuiteFamilyPantry* next = PantryByIndex(p); next && !next->IsRemoved())
        text += QStringLiteral(" ...");
    return text;
}

void TSuiteFamily::AssignRest(const TSuiteFamily& s) {
    clerkLoaded_ = s.clerkLoaded_;
    locationLoaded_ = s.locationLoaded_;
}

void TSuiteFamily::ClearRest() {
    clerkLoaded_ = locationLoaded_ = 0;
    if (Pantries)
        Pantries->Clear();
}

void TSuiteFamily::CreateSubjects() {
    if (!Pantries) {
        Pantries = std::make_unique<TmgrSuiteFamilyPantry>();
        Pantries->DB->DirectorCode = DB->DirectorCode;
    }
    Pantries->Family = this;
    TBASEObject::CreateSubjects();
}

void TSuiteFamily::DestroySubjects() {
    Pantries.reset();
    TBASEObject::DestroySubjects();
}

void TSuiteFamily::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TSuiteFamily*>(source);
    CreateSubjects();
    Pantries->Clear();
    if (s && s->Pantries) {
        auto g = s->Pantries->LockList();
        for (const auto& o : s->Pantries->GetList()) {
            TSuiteFamilyPantry* p = Pantries->Add();
            p->Assign(o.get());
            p->Family = this;
        }
    }
    TBASEObject::AssignSubjects(source);
}

void TSuiteFamily::LoadSubjects() {
    CreateSubjects();
    Pantries->Reload();
    // The pantries themselves, out of their reference.
    std::vector<TSuiteFamilyPantry*> entries;
    {
        auto g = Pantries->LockList();
        for (const auto& o : Pantries->GetList())
            entries.push_back(static_cast<TSuiteFamilyPantry*>(o.get()));
    }
    for (TSuiteFamilyPantry* e : entries) {
        const qint32 id = e->Pantry.ID;
        e->Pantry.Load();
        if (e->Pantry.ID == 0)
            e->Pantry.ID = id;
    }
    TBASEObject::LoadSubjects();
}

void TSuiteFamily::SaveSubjects() {
    if (!Pantries)
        return;
    {
        auto g = Pantries->LockList();
        for (const auto& o : Pantries->GetList())
            static_cast<TSuiteFamilyPantry*>(o.get())->Family = this;
    }
    Pantries->Family = this;
    Pantries->Save();
}

void TSuiteFamily::SetSubjectsNew() {
    if (Pantries)
        Pantries->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TSuiteFamily::SetSubjectsRemoved() {
    if (Pantries)
        Pantries->SetAllRemoved();
}

void TSuiteFamilyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteFamily*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Clerk)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(m->Filter.Clerk->ID)});
    if (m->Filter.Pantry)
        lines.Add(QStringLiteral("  ( ID IN (select SuiteFamilyID from tblSuiteFamilyPantry where SuitePantryID = ?))"),
                  {SqlInt(m->Filter.Pantry->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

bool TfltSuiteFamily::MatchClerk(const TSuiteFamily& f) const { return !Clerk || Clerk->ID == 0 || f.Clerk.ID == Clerk->ID; }

bool TfltSuiteFamily::MatchPantry(TSuiteFamily& f) const {
    if (!Pantry)
        return true;
    if (f.SubjectState == sbNone || f.SubjectState == sbUncreated)
        f.ActivateSubjects(true, false);
    return f.Pantries && f.Pantries->ObjectByPantry(Pantry);
}

TmgrSuiteFamily::TmgrSuiteFamily() : TKindManager(SuiteFamilyRef) {}

void TmgrSuiteFamily::LoadFromReferenceObject(const TBASEObject* object) {
    auto* f = dynamic_cast<const TSuiteFamily*>(object);
    if (!f || (!Filter.IDList.isEmpty() && !NumberInList(f->ID, Filter.IDList)) || !Filter.MatchClerk(*f))
        return;
    TSuiteFamily* copy = Add();
    copy->Assign(f);
    if (!Filter.MatchPantry(*copy))
        RemoveObject(copy);
}

bool SuiteFamilyNameExists(qint32 id, const QString& name) {
    TSuiteFamily probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuiteFamilyKind() {
    DeclareOwnTable(TSuiteFamily::Kind().Table());
    DeclareOwnTable(TSuiteFamilyPantry::Kind().Table());
    MakeReference<TmgrSuiteFamily>(SuiteFamilyRef);
}

void RemoveSuiteFamilyKind() {
    delete SuiteFamilyRef;
    SuiteFamilyRef = nullptr;
}

} // namespace objects::suites
