#pragma once
// Suite families (tblSuiteFamily): a group of suites with its clerk, its
// location and the pantries that prepare its orders (its subject list,
// tblSuiteFamilyPantry). Read through SuiteFamilyRef. The clerk and the
// location are held by ID and load on first use. Family printer categories
// are categorylinks.h (a list of their own, not owned by the family).
//
// Threads: as bobject.h.

#include "framework/bo/kind.h"
#include "objects/suites/suitepantry.h"
#include "objects/venue/location.h"
#include "objects/venue/tillkinds.h"

namespace objects::suites {

inline const QString kSuiteFamilyTable = QStringLiteral("tblSuiteFamily");
inline const QString kSuiteFamilyPantryTable = QStringLiteral("tblSuiteFamilyPantry");

class TSuiteFamilyPantry;
class TSuiteFamilyPantryDB : public framework::bo::TKindDB<TSuiteFamilyPantry> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteFamilyPantry : public framework::bo::TKindObject<TSuiteFamilyPantry, TSuiteFamilyPantryDB> {
public:
    static const framework::bo::TKindDecl<TSuiteFamilyPantry>& Kind();
    TSuiteFamilyPantry() : TKindObject(nullptr) {}
    framework::bo::TBASEObject* Family = nullptr; // the owning family (not owned)
    TSuitePantry Pantry;
    QString DisplayString() const override { return Pantry.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrSuiteFamilyPantry : public framework::bo::TKindManager<TSuiteFamilyPantry, TSuiteFamilyPantryDB> {
public:
    TmgrSuiteFamilyPantry() : TKindManager(nullptr) {}
    framework::bo::TBASEObject* Family = nullptr;
    // No load; the first entry whose pantry has the pantry's ID.
    TSuiteFamilyPantry* ObjectByPantry(const framework::bo::TBASEObject* pantry) const;
    QString GetPantryIDList() const;
    // As the category lists' SetLogicalIDList, by pantry ID.
    void SetPantryIDList(const QString& text);
    void AddPantryStubByID(qint32 id);

protected:
    // A new entry is the list's family's.
    void Added(TSuiteFamilyPantry& p) override { p.Family = Family; }
};

class TSuiteFamily;
class TSuiteFamilyDB : public framework::bo::TKindDB<TSuiteFamily> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteFamily : public framework::bo::TKindObject<TSuiteFamily, TSuiteFamilyDB> {
public:
    static const framework::bo::TKindDecl<TSuiteFamily>& Kind();
    TSuiteFamily();
    ~TSuiteFamily() override;
    QString Description;
    rows::TClerk Clerk;
    venue::TLocation Location;
    std::unique_ptr<TmgrSuiteFamilyPantry> Pantries;

    rows::TClerk& GetClerk();
    venue::TLocation& GetLocation();
    // Position n counted from 1; null outside the list.
    TSuiteFamilyPantry* PantryByIndex(int n);
    QString PantryNames(int count);

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void AssignRest(const TSuiteFamily& s) override;
    // The loaded marks go, and the pantries with them.
    void ClearRest() override;

private:
    qint32 clerkLoaded_ = 0, locationLoaded_ = 0;
};

class TfltSuiteFamily : public framework::bo::TObjectFilter {
public:
    QString IDList;
    const framework::bo::TBASEObject* Clerk = nullptr;  // matched by ID
    const framework::bo::TBASEObject* Pantry = nullptr; // matched by ID
    void Clear() {
        IDList.clear();
        Clerk = Pantry = nullptr;
    }
    // No clerk or a clerk of ID 0 accepts every family.
    bool MatchClerk(const TSuiteFamily& f) const;
    bool MatchPantry(TSuiteFamily& f) const;
};

class TmgrSuiteFamily : public framework::bo::TKindManager<TSuiteFamily, TSuiteFamilyDB> {
public:
    TmgrSuiteFamily();
    TfltSuiteFamily Filter;
    // A copy the pantry filter does not let through is dropped.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteFamily* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
};

extern TmgrSuiteFamily* SuiteFamilyRef;

bool SuiteFamilyNameExists(qint32 id, const QString& name);

void InstallSuiteFamilyKind();
void RemoveSuiteFamilyKind();

} // namespace objects::suites
