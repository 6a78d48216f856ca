#pragma once
// Departments (tblDepartment): the named divisions of the venue's trade that
// clerk types, volunteer groups and stock groups belong to. DepartmentRef
// holds the departments not deleted; a removed department keeps its row,
// marked IsDeleted. The department batch store (venuestores.h) serves them
// to the data-access batch calls.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kDepartmentTable = QStringLiteral("tblDepartment");

class TDepartment : public TBASEObject {
public:
    TDepartment();
    QString Description;
    bool IsDeleted = false; // kept by Clear

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TDepartmentDB : public TFieldListObjectDB {
public:
    explicit TDepartmentDB(TABSTRACTObject* owner) : TFieldListObjectDB(owner) { AuditDelete = true; }
    QString TableName() const override { return kDepartmentTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltDepartment : public TObjectFilter {
public:
    QString IDList;
    quint8 IDListMode = 1; // 1: only the listed IDs; 2: all but them
    // A part of the description, letter case ignored; % and _ are plain
    // characters.
    QString DescriptionLike;
    const TDepartment* Department = nullptr; // not owned
    TBooleanFilter Deleted = bfFilterNo;
    void Clear() {
        IDList.clear();
        IDListMode = 1;
        DescriptionLike.clear();
        Department = nullptr;
        Deleted = bfFilterNo;
    }
};

class TmgrDepartment : public TBASEObjectManagerOf<TDepartment> {
public:
    TmgrDepartment();
    TfltDepartment Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

extern TmgrDepartment* DepartmentRef;

bool DepartmentNameExists(qint32 id, const QString& name);

void InstallDepartmentKind();
void RemoveDepartmentKind();

} // namespace objects::venue
