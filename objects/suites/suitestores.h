#pragma once
// The batch stores of suites and suite pantries that the data-access calls
// hand out: TSuiteStakkum (by suite logical IDs) and TSuitePantryStakkum
// (by pantry IDs), both the core's store template (framework/bo/stakkum.h)
// in its retrying style: a load that fails is reported for each of its six
// attempts and the batch number is still answered, with the batch open.
// Popping and closing one batch from two threads is safe; the reload mark
// is atomic.
//
// Threads: any thread may call a store.

#include "framework/bo/stakkum.h"
#include "objects/suites/suitepantry.h"
#include "objects/venue/suite.h"

namespace objects::suites {

// The suite list of a batch: the suites' logical IDs select it.
class TSuiteStakList : public venue::TmgrSuite {
public:
    void SetStakList(const QString& list, bool) { Filter.LogicalIDList = list; }
};

using TSuiteStak = framework::bo::TStak<TSuiteStakList>;
using TSuitePantryStak = framework::bo::TStak<TmgrSuitePantry>;

class TSuiteStakkum : public framework::bo::TStakkum<TSuiteStakList> {
public:
    TSuiteStakkum() : TStakkum(QStringLiteral("TSuiteStakkum"), framework::bo::TStakLock::List) {
        GeneratingForLogicalIDs();
        LoadingForLogicalIDs();
    }
};

class TSuitePantryStakkum : public framework::bo::TStakkum<TmgrSuitePantry> {
public:
    // Its set request's load failure names "ids" only.
    TSuitePantryStakkum() : TStakkum(QStringLiteral("TSuitePantryStakkum"), framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
};

} // namespace objects::suites
