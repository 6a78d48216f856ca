#pragma once
// Volunteer groups (tblVolunteerGroup): a group of volunteers of one
// department and volunteer type, with a commission percentage per stock
// category (tblVolunteerGroupCategory, the group's subject list). Expense
// kinds (tblVolunteerGroupExpense) and the amounts a group working a stand
// spends on each (tblEventLocationVolunteerGroupExpense, the subject list
// of the stand's volunteer group in objects/events) live here too.
//
// A removed group keeps its row, marked IsDeleted; VolunteerGroupRef holds
// the groups not deleted. A row read sets the IDs of the department,
// volunteer type and category it names; they are looked up once the rows
// are read (no second statement while a list's rows are read).
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/department.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kVolunteerGroupTable = QStringLiteral("tblVolunteerGroup");
inline const QString kVolunteerGroupCategoryTable = QStringLiteral("tblVolunteerGroupCategory");
inline const QString kVolunteerGroupExpenseTable = QStringLiteral("tblVolunteerGroupExpense");
inline const QString kEventLocationVolunteerGroupExpenseTable = QStringLiteral("tblEventLocationVolunteerGroupExpense");

class TVolunteerGroup;
class TmgrStockCategory;

class TVolunteerGroupCategory : public TBASEObject {
public:
    TVolunteerGroupCategory();
    TVolunteerGroup* VolunteerGroup = nullptr; // the owning group, not owned
    TStockCategory Category;
    double CommissionPercentage = 0;

    // Keeps its own group when it has one.
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TVolunteerGroupCategoryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kVolunteerGroupCategoryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TmgrVolunteerGroupCategory : public TBASEObjectManagerOf<TVolunteerGroupCategory> {
public:
    TmgrVolunteerGroupCategory();
    TVolunteerGroup* VolunteerGroup = nullptr; // the owning group; none loads every link
    void LoadFromReferenceObject(const TBASEObject* object) override;

    TVolunteerGroupCategory* ObjectByCategory(const TStockCategory& category) const;
    // The categories' logical numbers in list order, removed links too.
    QString GetLogicalIDList() const;
    // The links follow the list: numbers compare by value ("03" is 3),
    // entries that are no numbers are skipped, a link whose number is
    // listed again is taken back, and a number no category has links
    // nothing (logged).
    void SetLogicalIDList(const QString& list);
    void AddCategoryByLogicalID(qint32 logicalID);
    void ImportCategories(const TmgrStockCategory* categories);
    void ImportCategoriesExclusive(const TmgrStockCategory* categories);
    void SortByCategoryDescription();
};

class TVolunteerGroup : public TBASEObject {
public:
    TVolunteerGroup();
    ~TVolunteerGroup() override;
    QString Description;
    TDepartment Department;
    TVolunteerTypeDouble VolunteerType;
    std::unique_ptr<TmgrVolunteerGroupCategory> Categories;
    bool IsDeleted = false;

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    void Load() override;
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // Looks up the department and volunteer type the row named.
    void ResolveOwned();
};

class TVolunteerGroupDB : public TFieldListObjectDB {
public:
    explicit TVolunteerGroupDB(TABSTRACTObject* owner) : TFieldListObjectDB(owner) { AuditDelete = true; }
    QString TableName() const override { return kVolunteerGroupTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetOrderSQL(TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TfltVolunteerGroup : public TObjectFilter {
public:
    QString IDList;
    const TBASEObject* Department = nullptr;    // not owned
    const TBASEObject* VolunteerType = nullptr; // not owned
    // 0 any, 1 deleted only, 2 not deleted; in memory too, so a list filled
    // from the reference (which holds no deleted group) has none with 1.
    TBooleanFilter Deleted = bfFilterNo;
    void Clear() {
        IDList.clear();
        Department = VolunteerType = nullptr;
        Deleted = bfFilterNo;
    }
};

class TmgrVolunteerGroup : public TBASEObjectManagerOf<TVolunteerGroup> {
public:
    TmgrVolunteerGroup();
    TfltVolunteerGroup Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Loads first; exact, case-sensitive.
    TVolunteerGroup* ObjectByDescription(const QString& text);
};

class TVolunteerGroupExpense : public TBASEObject {
public:
    TVolunteerGroupExpense();
    QString Description;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TVolunteerGroupExpenseDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kVolunteerGroupExpenseTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrVolunteerGroupExpense : public TBASEObjectManagerOf<TVolunteerGroupExpense> {
public:
    TmgrVolunteerGroupExpense();
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

// One expense amount of a group at a stand. The owner is the stand's
// volunteer group (objects/events), written as its ID.
class TEventLocationVolunteerGroupExpense : public TBASEObject {
public:
    TEventLocationVolunteerGroupExpense();
    const TBASEObject* EventLocationVolunteerGroup = nullptr; // not owned; not read back by a load
    TVolunteerGroupExpense VolunteerGroupExpense;
    double Expense = 0;

    // Keeps its own owner when it has one.
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return VolunteerGroupExpense.DisplayString(); }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TEventLocationVolunteerGroupExpenseDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventLocationVolunteerGroupExpenseTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TmgrEventLocationVolunteerGroupExpense : public TBASEObjectManagerOf<TEventLocationVolunteerGroupExpense> {
public:
    TmgrEventLocationVolunteerGroupExpense();
    const TBASEObject* EventLocationVolunteerGroup = nullptr; // the owner; none loads every row
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TEventLocationVolunteerGroupExpense* ObjectByVolunteerGroupExpense(const TVolunteerGroupExpense& expense) const;
};

extern TmgrVolunteerGroup* VolunteerGroupRef;
extern TmgrVolunteerGroupExpense* VolunteerGroupExpenseRef;

// Another row, deleted ones included, has exactly that description.
bool VolunteerGroupNameExists(qint32 id, const QString& name);

void InstallVolunteerGroupKinds();
void RemoveVolunteerGroupKinds();

} // namespace objects::venue
