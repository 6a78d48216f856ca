#pragma once
// Historical event groups (tblHistoricalEventGroup): the past events from
// which a coming event's stock is estimated, either up to three percentage
// events (one of them the default, with its percentage) or up to ten
// events averaged. Read through HistoricalEventGroupRef. An event counts as
// set when it was loaded from a non-zero ID; the events load on first use.
// Percentages are stored with two decimals; names compare ignoring case.
//
// Threads: as bobject.h.

#include <array>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/events/eventkinds.h"
#include "objects/suites/suitecommon.h"

namespace objects::suites {

inline const QString kHistoricalEventGroupTable = QStringLiteral("tblHistoricalEventGroup");

enum THistoricalEventGroupType : uint8_t { gtPercentage = 0, gtAverage = 1 };
QString ReturnHistoricalEventGroupTypeAsChar(int type);
THistoricalEventGroupType ReturnCharAsHistoricalEventGroupType(const QString& text);

class THistoricalEventGroup;
class THistoricalEventGroupDB : public framework::bo::TKindDB<THistoricalEventGroup> {
public:
    using TKindDB::TKindDB;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class THistoricalEventGroup : public framework::bo::TKindObject<THistoricalEventGroup, THistoricalEventGroupDB> {
public:
    static const framework::bo::TKindDecl<THistoricalEventGroup>& Kind();
    THistoricalEventGroup();
    QString Description;
    THistoricalEventGroupType GroupType = gtPercentage;
    qint32 PercEventDefault = 1;
    rows::TEvent PercEvent1, PercEvent2, PercEvent3;
    double PercEvent1Percent = 100, PercEvent2Percent = 100, PercEvent3Percent = 100;
    std::array<rows::TEvent, 10> AvgEvents; // AvgEvent1 .. AvgEvent10
    bool IsDefault = false;

    QString GetGroupTypeAsChar() const { return ReturnHistoricalEventGroupTypeAsChar(GroupType); }
    void SetGroupTypeAsChar(const QString& text) { GroupType = ReturnCharAsHistoricalEventGroupType(text); }
    // The n-th set average event; null when fewer are set.
    rows::TEvent* AvgEventValid(int n);
    rows::TEvent* PercEventDefaultEvent();
    double PercEventDefaultPercentage();
    // True when the event was loaded from a non-zero ID.
    bool IsEventSet(rows::TEvent& event);

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const THistoricalEventGroup& s) override { resolved_ = s.resolved_; }
    void ClearRest() override;

private:
    friend class THistoricalEventGroupDB;
    std::vector<qint32> resolved_; // per event: the ID its load was tried for
    rows::TEvent* eventAt(int index);
};

class TfltHistoricalEventGroup : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrHistoricalEventGroup : public framework::bo::TKindManager<THistoricalEventGroup, THistoricalEventGroupDB> {
public:
    TmgrHistoricalEventGroup();
    TfltHistoricalEventGroup Filter;
    THistoricalEventGroup* ObjectByDescription(const QString& text);
    THistoricalEventGroup* DefaultObject();
    // On the listed groups: only the one of that ID stays default; all are written.
    void SetDefaultById(qint32 id);

protected:
    bool Matches(const THistoricalEventGroup& g) const override;
};

extern TmgrHistoricalEventGroup* HistoricalEventGroupRef;

bool HistoricalEventGroupNameExists(qint32 id, const QString& name);

void InstallHistoricalEventGroupKind();
void RemoveHistoricalEventGroupKind();

} // namespace objects::suites
