#pragma once
// The batch store of stock groups (TGroupStakkum, locked creation): a
// batch holds copies of the groups of GroupRef the cleared filter lets
// through (a set request: the listed logical numbers), always in ascending
// LogicalID whatever the order of the list.

#include "framework/bo/stakkum.h"
#include "objects/stock/stockcategory.h"

namespace objects {

class TGroupStakManager : public TmgrGroup {
public:
    void SetStakList(const QString& list, bool) {
        Filter.LogicalIDs = list;
        Filter.LogicalIDFilter = framework::bo::bfFilterYes;
    }
    void SortByLogicalIDAsc() {
        Sort([](const framework::bo::TBASEObject* a, const framework::bo::TBASEObject* b) {
            const qint32 x = static_cast<const TGroup*>(a)->LogicalID, y = static_cast<const TGroup*>(b)->LogicalID;
            return x < y ? -1 : x > y ? 1 : 0;
        });
    }
};

class TGroupStakkum : public framework::bo::TStakkum<TGroupStakManager> {
public:
    TGroupStakkum() : TStakkum(QStringLiteral("TGroupStakkum"), framework::bo::TStakLock::Creation) {}
    int CreateStak() { return CreateStakWith([](Stak& s) { return sortedLoad(s, nullptr); }); }
    int CreateStakSet(const QString& list) {
        return CreateStakWith([list](Stak& s) { return sortedLoad(s, &list); }, list, true);
    }

private:
    static bool sortedLoad(Stak& stak, const QString* list) {
        if (list)
            stak.Manager.SetStakList(*list, false);
        stak.Manager.Load();
        if (!stak.Manager.IsLoaded())
            return false;
        stak.Manager.SortByLogicalIDAsc();
        return true;
    }
};

} // namespace objects
