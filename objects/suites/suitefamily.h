#pragma once
// Suite families (tblSuiteFamily): a group of suites with its clerk, its
// location and the pantries that prepare its orders (its subject list,
// tblSuiteFamilyPantry). Read through SuiteFamilyRef. The clerk and the
// location are held by ID and load on first use. Family printer categories
// are categorylinks.h (a list of their own, not owned by the family).
//
// Threads: as bobject.h.

#include "objects/suites/suitepantry.h"
#include "objects/venue/location.h"
#include "objects/venue/tillkinds.h"

namespace objects::suites {

inline const QString kSuiteFamilyTable = QStringLiteral("tblSuiteFamily");
inline const QString kSuiteFamilyPantryTable = QStringLiteral("tblSuiteFamilyPantry");

class TSuiteFamilyPantry : public framework::bo::TBASEObject {
public:
    TSuiteFamilyPantry();
    framework::bo::TBASEObject* Family = nullptr; // the owning family (not owned)
    TSuitePantry Pantry;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Pantry.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TSuiteFamilyPantryDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuiteFamilyPantryTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TmgrSuiteFamilyPantry : public framework::bo::TBASEObjectManagerOf<TSuiteFamilyPantry> {
public:
    TmgrSuiteFamilyPantry();
    framework::bo::TBASEObject* Family = nullptr;
    TSuiteFamilyPantry* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // No load; the first entry whose pantry has the pantry's ID.
    TSuiteFamilyPantry* ObjectByPantry(const framework::bo::TBASEObject* pantry) const;
    QString GetPantryIDList() const;
    // As the category lists' SetLogicalIDList, by pantry ID.
    void SetPantryIDList(const QString& text);
    void AddPantryStubByID(qint32 id);
};

class TSuiteFamily : public framework::bo::TBASEObject {
public:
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

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

private:
    qint32 clerkLoaded_ = 0, locationLoaded_ = 0;
};

class TSuiteFamilyDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuiteFamilyTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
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

class TmgrSuiteFamily : public framework::bo::TBASEObjectManagerOf<TSuiteFamily> {
public:
    TmgrSuiteFamily();
    TfltSuiteFamily Filter;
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
