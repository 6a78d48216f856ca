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
#include "objects/stock/stockfamily.h"
#include "objects/suites/categorylinks.h"
#include "objects/venue/till.h"

namespace objects::suites {

inline const QString kSuitePantryTable = QStringLiteral("tblSuitePantry");

class TSuitePantry : public framework::bo::TBASEObject {
public:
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

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

private:
    qint32 familyLoaded_ = 0, tillLoaded_ = 0;
};

class TSuitePantryDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuitePantryTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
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

class TmgrSuitePantry : public framework::bo::TBASEObjectManagerOf<TSuitePantry> {
public:
    TmgrSuitePantry();
    TfltSuitePantry Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuitePantry* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // The batch stores' selection: pantry IDs.
    void SetStakList(const QString& list, bool) { Filter.IDList = list; }
};

extern TmgrSuitePantry* SuitePantryRef;

bool SuitePantryNameExists(qint32 id, const QString& name);

void InstallSuitePantryKind();
void RemoveSuitePantryKind();

} // namespace objects::suites
