#pragma once
// The sample business kind of the tests: a row of tblSample with a logical
// ID, a name, a start date and a 'Y'/'N' flag. It fills in the whole
// contract a business unit fills (object, companion, manager, filter,
// global reference, batch store), as a unit of the back office would.

#include <optional>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/stakkum.h"

namespace botest {

inline const QString kSampleTable = QStringLiteral("tblSample");

class TSample : public framework::bo::TBASEObject {
public:
    TSample();
    qint32 LogicalID = 0;
    QString Name;
    double StartDate = 0;
    bool Active = false;

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Name; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TSampleDB : public framework::bo::TFieldListObjectDB {
public:
    using framework::bo::TFieldListObjectDB::TFieldListObjectDB;
    // A kind that wants its own ID method sets it; none keeps the director's.
    std::optional<framework::bo::TIDGenerationType> Method;
    // Tests change the value list to provoke a mismatch.
    bool DropLastValue = false;

    QString TableName() const override { return kSampleTable; }
    framework::bo::TIDGenerationType DBDIDGenType() override { return Method ? *Method : framework::bo::TBASEObjectDB::DBDIDGenType(); }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void NextObject2(framework::bo::TBASEQuery& query, framework::bo::TManagerThread* thread, const QString& directorCode) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltSample : public framework::bo::TObjectFilter {
public:
    QString IDList;
    bool IDListNotIn = false;
    QString LogicalIDList;
    QString NamePart;
    framework::bo::TBooleanFilter Active = framework::bo::bfUnfiltered;
    double StartsAfter = 0;
    void Clear() {
        IDList.clear();
        IDListNotIn = false;
        LogicalIDList.clear();
        NamePart.clear();
        Active = framework::bo::bfUnfiltered;
        StartsAfter = 0;
    }
    bool Matches(const TSample& s) const;
};

class TmgrSample : public framework::bo::TBASEObjectManagerOf<TSample> {
public:
    TmgrSample();
    TfltSample Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // For the batch store: the list as the ID or the logical-ID list.
    void SetStakList(const QString& list, bool byDatabaseID);
};

// The unit's global reference (made by InstallSampleKind).
extern TmgrSample* SampleRef;
// Declares the table and makes the global reference; RemoveSampleKind frees it.
void InstallSampleKind();
void RemoveSampleKind();

using TSampleStakkum = framework::bo::TStakkum<TmgrSample>;

} // namespace botest
