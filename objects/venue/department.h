#pragma once
// Departments (tblDepartment): the named divisions of the venue's trade that
// clerk types, volunteer groups and stock groups belong to. DepartmentRef
// holds the departments not deleted; a removed department keeps its row,
// marked IsDeleted. The department batch store (venuestores.h) serves them
// to the data-access batch calls.
//
// A department may name the price levels its own way: its PriceLevels
// subject, one tblDepartmentPriceLevel row per level. The entries are
// written with the department's ID when the department saves them, so a
// new department's entries carry the ID its own insert gave it. Removing a
// department whose subjects exist deletes their rows with its soft delete.
//
// Two system options name special departments: 74 the global one
// (DepartmentGlobal), 122 the corporate one, which DepartmentOrvane makes
// when the option names none.
//
// Threads: an object belongs to the thread that uses it.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/pricelevel.h"

namespace objects::venue {

inline const QString kDepartmentTable = QStringLiteral("tblDepartment");
inline const QString kDepartmentPriceLevelTable = QStringLiteral("tblDepartmentPriceLevel");
inline const QString kOrvaneDepartmentDescription = QStringLiteral("Orvane Corporate Department");
constexpr qint32 kGlobalDepartmentOption = 74;
constexpr qint32 kOrvaneDepartmentOption = 122;

class TmgrDepartmentPriceLevel;
class TDepartment;

class TDepartmentDB : public framework::bo::TKindDB<TDepartment> {
public:
    explicit TDepartmentDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TDepartment : public framework::bo::TKindObject<TDepartment, TDepartmentDB> {
public:
    static const framework::bo::TKindDecl<TDepartment>& Kind();
    TDepartment();
    ~TDepartment() override;
    QString Description;
    bool IsDeleted = false; // kept by Clear
    // Exists only while the subjects do (ActivateSubjects, CompletePriceLevels).
    std::unique_ptr<TmgrDepartmentPriceLevel> PriceLevels;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    // Every entry takes this department, then the list is saved.
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // An entry for every price level: missing ones added under the level's
    // own description (the list marked changed), removed ones restored.
    void CompletePriceLevels();

protected:
    void ClearRest() override;
};

class TDepartmentPriceLevel;

class TDepartmentPriceLevelDB : public TNamesPriceLevelsDB<TDepartmentPriceLevel> {
public:
    using TNamesPriceLevelsDB::TNamesPriceLevelsDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TDepartmentPriceLevel : public framework::bo::TKindObject<TDepartmentPriceLevel, TDepartmentPriceLevelDB> {
public:
    static const framework::bo::TKindDecl<TDepartmentPriceLevel>& Kind();
    TDepartmentPriceLevel();
    // The owning department, not owned; DepartmentID is not read: the
    // owning department sets it on save. An assigned entry keeps its own
    // department when it has one.
    const TDepartment* Department = nullptr;
    objects::TPriceLevel PriceLevel;
    QString PriceLevelDescription;
    QString DisplayString() const override { return PriceLevelDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrDepartmentPriceLevel : public framework::bo::TKindManager<TDepartmentPriceLevel, TDepartmentPriceLevelDB> {
public:
    TmgrDepartmentPriceLevel();
    const TDepartment* Department = nullptr; // not owned
    // Without loading; removed entries are found too.
    TDepartmentPriceLevel* ObjectByPriceLevel(const objects::TPriceLevel& level) const;
    // Adds an entry for every level that has none, under the level's own
    // description, without marking the list changed or restoring removed
    // entries: the additions are saved once something else changes the list.
    void LoadPriceLevels();

protected:
    // Entries of this list's department.
    bool Matches(const TDepartmentPriceLevel& entry) const override;
};

class TfltDepartment : public framework::bo::TObjectFilter {
public:
    QString IDList;
    quint8 IDListMode = 1; // 1: only the listed IDs; 2: all but them
    // A part of the description, letter case ignored; % and _ are plain
    // characters.
    QString DescriptionLike;
    const TDepartment* Department = nullptr; // not owned
    framework::bo::TBooleanFilter Deleted = framework::bo::bfFilterNo;
    void Clear() {
        IDList.clear();
        IDListMode = 1;
        DescriptionLike.clear();
        Department = nullptr;
        Deleted = framework::bo::bfFilterNo;
    }
};

class TmgrDepartment : public framework::bo::TKindManager<TDepartment, TDepartmentDB> {
public:
    TmgrDepartment();
    TfltDepartment Filter;
    // Loads, then the first department of exactly that description (letter
    // case counts, unlike DescriptionLike); null when none.
    TDepartment* ObjectByDescription(const QString& text);

protected:
    // The filter as the select applies it.
    bool Matches(const TDepartment& department) const override;
};

extern TmgrDepartment* DepartmentRef;

// Another department (any for ID 0) of that description, deleted ones included.
bool DepartmentNameExists(qint32 id, const QString& name);
// Another department (any for ID 0) of that description that is not deleted.
bool DepartmentDescriptionExists(qint32 id, const QString& description);

// The department option 74 names, loaded into the department; false (the
// department untouched) when the option is missing, no number or below 1,
// and false with ID 0 when no department that is not deleted has it.
bool DepartmentGlobal(TDepartment& department);
// The department option 122 names. When it names none that is not deleted,
// a department "Orvane Corporate Department" is inserted and its ID stored
// as option 122, both in one transaction: when either write fails the
// answer is false, nothing is kept, option 122 is unchanged and the
// department's ID is 0.
bool DepartmentOrvane(TDepartment& department);

void InstallDepartmentKind();
void RemoveDepartmentKind();

} // namespace objects::venue
