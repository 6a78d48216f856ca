#include "objects/suites/suitefamily.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

TmgrSuiteFamily* SuiteFamilyRef = nullptr;

// ---- family pantries ------------------------------------------------------------

TSuiteFamilyPantry::TSuiteFamilyPantry() {
    DB = std::make_unique<TSuiteFamilyPantryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TSuiteFamilyPantry::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteFamilyPantry*>(source)) {
        if (!Family)
            Family = s->Family;
        Pantry.Assign(&s->Pantry);
    }
}

void TSuiteFamilyPantry::Clear() {
    TBASEObject::Clear();
    Family = nullptr;
    Pantry.Clear();
}

void TSuiteFamilyPantryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("SuiteFamilyID"));
    lines.Add(QStringLiteral("SuitePantryID"));
}

void TSuiteFamilyPantryDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* p = static_cast<TSuiteFamilyPantry*>(OwnerObject());
    lines.AddValue(SqlInt(p->Family ? p->Family->ID : 0));
    lines.AddValue(SqlInt(p->Pantry.ID));
}

void TSuiteFamilyPantryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* p = static_cast<TSuiteFamilyPantry*>(OwnerObject());
    p->Pantry.Clear();
    p->Pantry.ID = query.FieldByName(QStringLiteral("SuitePantryID")).AsInteger();
}

void TSuiteFamilyPantryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteFamilyPantry*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSuiteFamilyPantryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSuiteFamilyPantry*>(OwnerManager()); m && m->Family)
        lines.Add(QStringLiteral("  ( SuiteFamilyID = ? )"), {SqlInt(m->Family->ID)});
}

TmgrSuiteFamilyPantry::TmgrSuiteFamilyPantry() {
    DB = std::make_unique<TSuiteFamilyPantryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TSuiteFamilyPantry* TmgrSuiteFamilyPantry::Add() {
    TSuiteFamilyPantry* p = TBASEObjectManagerOf<TSuiteFamilyPantry>::Add();
    p->Family = Family;
    return p;
}

void TmgrSuiteFamilyPantry::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TSuiteFamilyPantry* TmgrSuiteFamilyPantry::ObjectByPantry(const TBASEObject* pantry) const {
    if (!pantry)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSuiteFamilyPantry*>(o.get())->Pantry.ID == pantry->ID)
            return static_cast<TSuiteFamilyPantry*>(o.get());
    return nullptr;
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

TSuiteFamily::TSuiteFamily() {
    DB = std::make_unique<TSuiteFamilyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuiteFamilyRef;
    LoadFromReferenceFlag = SuiteFamilyRef != nullptr;
}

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

venue::TLocation& TSuiteFamily::GetLocation() {
    if (Location.ID != 0 && Location.ID != locationLoaded_) {
        const qint32 id = Location.ID;
        Location.DB->DirectorCode = DB->DirectorCode;
        Location.Load();
        if (Location.ID == 0)
            Location.ID = id;
        locationLoaded_ = id;
    }
    return Location;
}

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

void TSuiteFamily::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteFamily*>(source)) {
        Description = s->Description;
        Clerk.Assign(&s->Clerk);
        Location.DB->DirectorCode = DB->DirectorCode;
        Location.Assign(&s->Location);
        clerkLoaded_ = s->clerkLoaded_;
        locationLoaded_ = s->locationLoaded_;
    }
}

void TSuiteFamily::Clear() {
    TBASEObject::Clear();
    Description.clear();
    Clerk.Clear();
    Location.Clear();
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

void TSuiteFamilyDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("ClerkID"));
    lines.Add(QStringLiteral("LocationID"));
}

void TSuiteFamilyDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* f = static_cast<TSuiteFamily*>(OwnerObject());
    lines.AddValue(SqlText(f->Description));
    lines.AddValue(SqlInt(f->Clerk.ID));
    lines.AddValue(SqlInt(f->Location.ID));
}

void TSuiteFamilyDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* f = static_cast<TSuiteFamily*>(OwnerObject());
    f->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    f->Clerk.Clear();
    f->Clerk.ID = query.FieldByName(QStringLiteral("ClerkID")).AsInteger();
    f->Location.Clear();
    f->Location.ID = query.FieldByName(QStringLiteral("LocationID")).AsInteger();
}

void TSuiteFamilyDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteFamily*>(OwnerManager())->Add()->DB->LoadObject(query);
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

TmgrSuiteFamily::TmgrSuiteFamily() {
    DB = std::make_unique<TSuiteFamilyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuiteFamilyRef;
    LoadFromReferenceFlag = SuiteFamilyRef != nullptr;
}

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
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, T = TColumnKind::Text;
    DeclareOwnTable({kSuiteFamilyTable,
                     {C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("ClerkID"), I}, C{QStringLiteral("LocationID"), I}},
                     {}, {}});
    DeclareOwnTable({kSuiteFamilyPantryTable,
                     {C{QStringLiteral("SuiteFamilyID"), I}, C{QStringLiteral("SuitePantryID"), I}},
                     {}, {{QStringLiteral("SuiteFamilyID")}}});
    if (!SuiteFamilyRef) {
        SuiteFamilyRef = new TmgrSuiteFamily();
        SuiteFamilyRef->SetAsReference();
    }
}

void RemoveSuiteFamilyKind() {
    delete SuiteFamilyRef;
    SuiteFamilyRef = nullptr;
}

} // namespace objects::suites
