#pragma once
// Suite pantries (tblSuitePantry): the kitchen stations that prepare suite
// orders, with the printer of their dockets (a named printer, or a till's
// printer) and the stock family they prepare. Read through SuitePantryRef.
// A pantry read from a row holds its till and stock family by ID only
// (GetTill, GetStockFamily load them). Pantry categories are
// categorylinks.h. Names compare ignoring case.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/categorylinks.h"
#include "objects/venue/till.h"

namespace objects::suites {

inline const QString kSuitePantryTable = QStringLiteral("tblSuitePantry");

class TSuitePantry;
class TSuitePantryDB : public framework::bo::TKindDB<TSuitePantry> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuitePantry : public framework::bo::TKindObject<TSuitePantry, TSuitePantryDB> {
public:
    static const framework::bo::TKindDecl<TSuitePantry>& Kind();
    TSuitePantry();
    QString Description;
    QString PrinterPath;
    bool ReceiptPrinter = false;
    TStockFamily StockFamily;
    int PrinterType = 0; // 0 "W" a named printer, 1 "T" a till's printer
    venue::TTill Till;
    QString PrinterTrailer;

    QString GetSuitePrinterTypeAsString() const;
    // "T" is the till type; "W" and anything else the named printer.
    void SetSuitePrinterTypeAsString(const QString& text) { PrinterType = text == QLatin1String("T") ? 1 : 0; }
    // Whether the pantry's dockets print: through its till, or on its
    // named printer when it has one and prints there.
    bool PrintsDockets() const;
    TStockFamily& GetStockFamily();
    venue::TTill& GetTill();

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TSuitePantry& s) override;
    void ClearRest() override { familyLoaded_ = tillLoaded_ = 0; }

private:
    qint32 familyLoaded_ = 0, tillLoaded_ = 0;
};

class TfltSuitePantry : public framework::bo::TObjectFilter {
public:
    QString IDList;
    framework::bo::TBooleanFilter ReceiptPrinter = framework::bo::bfUnfiltered;
    void Clear() {
        IDList.clear();
        ReceiptPrinter = framework::bo::bfUnfiltered;
    }
    bool MatchReceiptPrinter(const TSuitePantry& p) const { return MatchBoolean(ReceiptPrinter, p.ReceiptPrinter); }
};

class TmgrSuitePantry : public framework::bo::TKindManager<TSuitePantry, TSuitePantryDB> {
public:
    TmgrSuitePantry();
    TfltSuitePantry Filter;
    TSuitePantry* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // The batch stores' selection: pantry IDs.
    void SetStakList(const QString& list, bool) { Filter.IDList = list; }

protected:
    bool Matches(const TSuitePantry& p) const override;
};

extern TmgrSuitePantry* SuitePantryRef;

bool SuitePantryNameExists(qint32 id, const QString& name);

void InstallSuitePantryKind();
void RemoveSuitePantryKind();

} // namespace objects::suites
