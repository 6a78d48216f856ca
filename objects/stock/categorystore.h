#pragma once
// The batch stores of stock categories (TCategoryStakkum) and stock
// families (TStockFamilyStakkum) that the data-access batch calls use.
//
// Categories: the store lock is held only while a new batch gets its number
// and joins the store; a batch holds copies of the categories of
// CategoryRef that the cleared filter lets through (no till constants, no
// deleted ones), a set request the listed logical numbers. A failed set
// load is reported ("CreateStakSet : Error occurred while loading: " and
// the list) and answered open and empty; a failed whole load passes to the
// caller.
//
// Families: plain store; a set request lists row keys. A failed whole load
// passes to the caller and frees its number; a failed set load is reported
// as for categories.

#include "framework/bo/stakkum.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"

namespace objects {

class TCategoryStakManager : public TmgrStockCategory {
public:
    void SetStakList(const QString& list, bool) {
        Filter.LogicalIDs = list;
        Filter.LogicalIDFilter = framework::bo::bfFilterYes;
    }
};

class TCategoryStakkum : public framework::bo::TStakkum<TCategoryStakManager> {
public:
    TCategoryStakkum() : TStakkum(QStringLiteral("TCategoryStakkum"), framework::bo::TStakLock::Numbering) {}
};

class TStockFamilyStakManager : public TmgrStockFamily {
public:
    void SetStakList(const QString& list, bool) { Filter.IDList = list; }
};

class TStockFamilyStakkum : public framework::bo::TStakkum<TStockFamilyStakManager> {
public:
    TStockFamilyStakkum() : TStakkum(QStringLiteral("TStockFamilyStakkum"), framework::bo::TStakLock::Plain) {}
};

} // namespace objects
