#pragma once
// Date and time ranges (tblDateRange): the named reporting periods the
// period reports are run over, found by their number.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "platform/datetime.h"

namespace objects::venue {

inline const QString kDateRangeTable = QStringLiteral("tblDateRange");

class TDateTimeRange;

class TDateTimeRangeDB : public framework::bo::TKindDB<TDateTimeRange> {
public:
    using TKindDB::TKindDB;
    // Refused when the start or the end is not a date.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TDateTimeRange : public framework::bo::TKindObject<TDateTimeRange, TDateTimeRangeDB> {
public:
    static const framework::bo::TKindDecl<TDateTimeRange>& Kind();
    TDateTimeRange();
    qint32 LogicalID = 0;
    QString Description;
    platform::TDateTime StartDate = 0;
    platform::TDateTime EndDate = 0;

    QString DisplayString() const override { return Description; }
    // Same number, whatever the key: a range with ID 0 and MatchByKey on
    // loads the reference range of its number.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    // A number from 1 to 20000 no range uses; false, the number unchanged,
    // when the query fails.
    bool GenerateLogicalID();
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TfltDateTimeRange : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrDateTimeRange : public framework::bo::TKindManager<TDateTimeRange, TDateTimeRangeDB> {
public:
    TmgrDateTimeRange();
    TfltDateTimeRange Filter;
    TDateTimeRange* ObjectByLogicalID(qint32 logicalID);
    // Exact text, case-sensitive, no trimming.
    TDateTimeRange* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TDateTimeRange& r) const override;
};

extern TmgrDateTimeRange* DateTimeRangeRef;

bool DateTimeRangeNameExists(qint32 id, const QString& description);
bool DateTimeRangeLogicalIDExists(qint32 id, qint32 logicalID);

void InstallDateRangeKind();
void RemoveDateRangeKind();

} // namespace objects::venue
