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
#include "framework/bo/kind.h"
#include "objects/venue/department.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kVolunteerGroupTable = QStringLiteral("tblVolunteerGroup");
inline const QString kVolunteerGroupCategoryTable = QStringLiteral("tblVolunteerGroupCategory");
inline const QString kVolunteerGroupExpenseTable = QStringLiteral("tblVolunteerGroupExpense");
inline const QString kEventLocationVolunteerGroupExpenseTable = QStringLiteral("tblEventLocationVolunteerGroupExpense");

class TVolunteerGroup;
class TmgrStockCategory;

class TVolunteerGroupCategory;

class TVolunteerGroupCategoryDB : public framework::bo::TKindDB<TVolunteerGroupCategory> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TVolunteerGroupCategory : public framework::bo::TKindObject<TVolunteerGroupCategory, TVolunteerGroupCategoryDB> {
public:
    static const framework::bo::TKindDecl<TVolunteerGroupCategory>& Kind();
    TVolunteerGroupCategory();
    TVolunteerGroup* VolunteerGroup = nullptr; // the owning group, not owned; kept by an assign
    TStockCategory Category;
    double CommissionPercentage = 0;

    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrVolunteerGroupCategory : public framework::bo::TKindManager<TVolunteerGroupCategory, TVolunteerGroupCategoryDB> {
public:
    TmgrVolunteerGroupCategory();
    TVolunteerGroup* VolunteerGroup = nullptr; // the owning group; none loads every link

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

class TVolunteerGroupDB : public framework::bo::TKindDB<TVolunteerGroup> {
public:
    explicit TVolunteerGroupDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TVolunteerGroup : public framework::bo::TKindObject<TVolunteerGroup, TVolunteerGroupDB> {
public:
    static const framework::bo::TKindDecl<TVolunteerGroup>& Kind();
    TVolunteerGroup();
    ~TVolunteerGroup() override;
    QString Description;
    TDepartment Department;
    TVolunteerTypeDouble VolunteerType;
    std::unique_ptr<TmgrVolunteerGroupCategory> Categories;
    bool IsDeleted = false;

    void Load() override;
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // Looks up the department and volunteer type the row named.
    void ResolveOwned();

protected:
    void ClearRest() override {
        if (Categories)
            Categories->Clear();
    }
};

class TfltVolunteerGroup : public framework::bo::TObjectFilter {
public:
    QString IDList;
    const framework::bo::TBASEObject* Department = nullptr;    // not owned
    const framework::bo::TBASEObject* VolunteerType = nullptr; // not owned
    // 0 any, 1 deleted only, 2 not deleted; in memory too, so a list filled
    // from the reference (which holds no deleted group) has none with 1.
    framework::bo::TBooleanFilter Deleted = framework::bo::bfFilterNo;
    void Clear() {
        IDList.clear();
        Department = VolunteerType = nullptr;
        Deleted = framework::bo::bfFilterNo;
    }
};

class TmgrVolunteerGroup : public framework::bo::TKindManager<TVolunteerGroup, TVolunteerGroupDB> {
public:
    TmgrVolunteerGroup();
    TfltVolunteerGroup Filter;
    // Loads first; exact, case-sensitive.
    TVolunteerGroup* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TVolunteerGroup& group) const override;
};

class TVolunteerGroupExpense : public framework::bo::TKindObject<TVolunteerGroupExpense> {
public:
    static const framework::bo::TKindDecl<TVolunteerGroupExpense>& Kind();
    TVolunteerGroupExpense();
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrVolunteerGroupExpense : public framework::bo::TKindManager<TVolunteerGroupExpense> {
public:
    TmgrVolunteerGroupExpense();
};

// One expense amount of a group at a stand. The owner is the stand's
// volunteer group (objects/events), written as its ID.
class TEventLocationVolunteerGroupExpense;

class TEventLocationVolunteerGroupExpenseDB : public framework::bo::TKindDB<TEventLocationVolunteerGroupExpense> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TEventLocationVolunteerGroupExpense
    : public framework::bo::TKindObject<TEventLocationVolunteerGroupExpense, TEventLocationVolunteerGroupExpenseDB> {
public:
    static const framework::bo::TKindDecl<TEventLocationVolunteerGroupExpense>& Kind();
    TEventLocationVolunteerGroupExpense();
    // Not owned; not read back by a load; an assign keeps its own.
    const framework::bo::TBASEObject* EventLocationVolunteerGroup = nullptr;
    TVolunteerGroupExpense VolunteerGroupExpense;
    double Expense = 0;

    QString DisplayString() const override { return VolunteerGroupExpense.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrEventLocationVolunteerGroupExpense
    : public framework::bo::TKindManager<TEventLocationVolunteerGroupExpense, TEventLocationVolunteerGroupExpenseDB> {
public:
    TmgrEventLocationVolunteerGroupExpense();
    const framework::bo::TBASEObject* EventLocationVolunteerGroup = nullptr; // the owner; none loads every row
    TEventLocationVolunteerGroupExpense* ObjectByVolunteerGroupExpense(const TVolunteerGroupExpense& expense) const;

protected:
    bool Matches(const TEventLocationVolunteerGroupExpense& expense) const override;
};

extern TmgrVolunteerGroup* VolunteerGroupRef;
extern TmgrVolunteerGroupExpense* VolunteerGroupExpenseRef;

// Another row, deleted ones included, has exactly that description.
bool VolunteerGroupNameExists(qint32 id, const QString& name);

void InstallVolunteerGroupKinds();
void RemoveVolunteerGroupKinds();

} // namespace objects::venue
