#pragma once
// The runs of an event (tblEventHistory: opened at event start, closed at
// stop) and the deposits taken for events (tblEventDeposit).
//
// A run is open while its EndTime is before day 1. ObjectByTime wants a
// start strictly before the time; the database look-up of the dated event
// (event.h) accepts a start at the time.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"

namespace objects {

using namespace framework::bo;

inline const QString kEventHistoryTable = QStringLiteral("tblEventHistory");
inline const QString kEventDepositTable = QStringLiteral("tblEventDeposit");

class TEvent;

class TEventHistory : public TBASEObject {
public:
    TEventHistory();
    TEvent* Event = nullptr;
    double StartTime = 0, EndTime = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return false; }
    bool IsOpenRun() const { return StartTime > 1 && EndTime < 1; }
};

class TEventHistoryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventHistoryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetOrderSQL(TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TmgrEventHistory : public TBASEObjectManagerOf<TEventHistory> {
public:
    explicit TmgrEventHistory(TEvent* event = nullptr);
    TEvent* Event;
    TEventHistory* Add();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TEventHistory* ObjectByStart();
    TEventHistory* ObjectByStop();
    TEventHistory* ObjectByTime(double time);
};

class TDeposit : public TBASEObject {
public:
    TDeposit();
    qint32 EventID = 0;
    QString Description;
    double Deposit = 0, Created = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TDepositDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventDepositTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TmgrDeposit : public TBASEObjectManagerOf<TDeposit> {
public:
    TmgrDeposit();
    QString IDList;
    qint32 EventID = 0;
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

void InstallEventHistoryKinds();

} // namespace objects
