#pragma once
// Suites (tblSuite): the private boxes hired for events, numbered 1 to 255,
// each with its suite family, the location its stock comes from, the stock
// family it orders from and its captain clerk. The four owned objects hold
// only their ID after a row is read; their getters load them on demand.
// Saving a suite queues no till update.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kSuiteTable = QStringLiteral("tblSuite");

class TSuite;

class TSuiteDB : public framework::bo::TKindDB<TSuite> {
public:
    using TKindDB::TKindDB;
    // The loader thread's update procedure runs on each row read.
    void NextObject2(framework::db::TBASEQuery& query, framework::bo::TManagerThread* thread, const QString& directorCode) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuite : public framework::bo::TKindObject<TSuite, TSuiteDB> {
public:
    static const framework::bo::TKindDecl<TSuite>& Kind();
    TSuite();
    qint32 LogicalID = 0;
    QString Code;
    QString Description;
    QString SuiteTypeDescription;
    // Read by ID only: each loads when asked for.
    TSuiteFamilyDouble SuiteFamily;
    TLocationStub TransferFromLocation;
    TStockFamilyDouble StockFamily;
    TClerkDouble CaptainClerk;
    bool CustomerOwnedStock = false;

    // "* " before the code in the both display mode.
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    // An unused number from 1 to 255; false (LogicalID kept) on any failure.
    bool GenerateLogicalID();
    // "Suite_" and the code with blanks as "_", then only 0-9 and A-z kept.
    QString SuiteColumnName() const;
    TClerkDouble& GetCaptainClerk();
    TSuiteFamilyDouble& GetSuiteFamily();
    TStockFamilyDouble& GetStockFamily();
    void SetCaptainClerk(const framework::bo::TBASEObject* clerk) { CaptainClerk.Assign(clerk); }
    void SetSuiteFamily(const framework::bo::TBASEObject* family) { SuiteFamily.Assign(family); }
    void SetStockFamily(const framework::bo::TBASEObject* family) { StockFamily.Assign(family); }
    // Writes only CaptainClerkID, and only for a suite in the loaded state.
    void DB_SaveCaptainClerkOnly();
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TfltSuite : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    QString DescriptionLike;
    qint32 StockFamilyID = 0;
    qint32 SuiteFamilyID = 0;
    qint32 CustomerID = 0;
    qint32 CaptainClerkID = 0;
    void Clear() {
        LogicalIDList.clear();
        DescriptionLike.clear();
        StockFamilyID = SuiteFamilyID = CustomerID = CaptainClerkID = 0;
    }
};

class TmgrSuite : public framework::bo::TKindManager<TSuite, TSuiteDB> {
public:
    TmgrSuite();
    TfltSuite Filter;
    // The filter as the select applies it; the loader thread's update
    // procedure runs on each copy.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Exact code; null when none.
    TSuite* ObjectByCode(const QString& text);
    TSuite* ObjectByLogicalID(qint32 number);
    // The codes (descriptions) in list order joined by ", ".
    QString CodeList() const;
    QString DescriptionList() const;
    void AddUniqueSuites(const TmgrSuite* other);
    bool ExportExclusiveSuites(const TmgrSuite* other, TmgrSuite* target) const;
};

extern TmgrSuite* SuiteRef;

bool SuiteLogicalIDExists(qint32 id, qint32 number);
// Tests the Code column (tblSuite has no FullName).
bool SuiteNameExists(qint32 id, const QString& name);
QString SuiteCodeByID(qint32 id);
QString SuiteCodeByLogicalID(qint32 number);
bool LoadUniqueSuiteTypeDescriptions(QStringList* list);

void InstallSuiteKind();
void RemoveSuiteKind();

} // namespace objects::venue
