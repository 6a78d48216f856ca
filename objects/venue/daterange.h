#pragma once
// Date and time ranges (tblDateRange): the named reporting periods the
// period reports are run over, found by their number.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "platform/datetime.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kDateRangeTable = QStringLiteral("tblDateRange");

class TDateTimeRange : public TBASEObject {
public:
    TDateTimeRange();
    qint32 LogicalID = 0;
    QString Description;
    platform::TDateTime StartDate = 0;
    platform::TDateTime EndDate = 0;

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    // Same number, whatever the key: a range with ID 0 and MatchByKey on
    // loads the reference range of its number.
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;

    // A number from 1 to 20000 no range uses; false, the number unchanged,
    // when the query fails.
    bool GenerateLogicalID();
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TDateTimeRangeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kDateRangeTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltDateTimeRange : public TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrDateTimeRange : public TBASEObjectManagerOf<TDateTimeRange> {
public:
    TmgrDateTimeRange();
    TfltDateTimeRange Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TDateTimeRange* ObjectByLogicalID(qint32 logicalID);
    // Exact text, case-sensitive, no trimming.
    TDateTimeRange* ObjectByDescription(const QString& text);
};

extern TmgrDateTimeRange* DateTimeRangeRef;

bool DateTimeRangeNameExists(qint32 id, const QString& description);
bool DateTimeRangeLogicalIDExists(qint32 id, qint32 logicalID);

void InstallDateRangeKind();
void RemoveDateRangeKind();

} // namespace objects::venue
