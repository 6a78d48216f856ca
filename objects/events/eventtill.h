#pragma once
// What happened at the tills of an event, per till, stand location and
// clerk: the clerks who worked a till (tblEventTillClerk), the takings of
// each media (tblEventTillClerkMedia), the counted cash media of a till
// (tblEventTillMedia), and the floats issued to the tills
// (tblEventLocationTillFloat) with their make-up by cash media
// (tblEventLocationTillFloatMedia).
//
// Linked rows are held by ID; texts that name them are read when asked.
// A takings row of no tenders and a counted row of no quantity are deleted
// by their save. The media whose logical IDs lie in 65496..65503 (the
// till's own bookkeeping media) are left out of the takings total.
//
// Threads: as bobject.h.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"

namespace objects {

using namespace framework::bo;

inline const QString kEventTillClerkTable = QStringLiteral("tblEventTillClerk");
inline const QString kEventTillClerkMediaTable = QStringLiteral("tblEventTillClerkMedia");
inline const QString kEventTillMediaTable = QStringLiteral("tblEventTillMedia");
inline const QString kFloatTable = QStringLiteral("tblEventLocationTillFloat");
inline const QString kFloatMediaTable = QStringLiteral("tblEventLocationTillFloatMedia");
constexpr qint32 kFirstBookkeepingMedia = 65496, kLastBookkeepingMedia = 65503;

// The four IDs most of these rows carry.
struct TEventTillKey {
    qint32 EventID = 0, TillID = 0, LocationID = 0, ClerkID = 0;
};

class TEventTillClerk : public TBASEObject {
public:
    TEventTillClerk();
    TEventTillKey Key;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    QString InformationString() const;
    // "Cash Count  (Till n)  hh:nn, dd-mm-yyyy" and a rule; true.
    bool WriteReceipt(QStringList& lines) const { return WriteReceiptDetailed(lines); }
    bool WriteReceiptDetailed(QStringList& lines) const;
    bool WriteReceiptSummary(QStringList& lines) const;
    // The stored row of this record's four IDs, copied in; false when none.
    bool LoadByEventTillLocationClerk();
};

class TEventTillClerkDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventTillClerkTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrEventTillClerk : public TBASEObjectManagerOf<TEventTillClerk> {
public:
    TmgrEventTillClerk();
    // Each 0 (or empty) for no condition.
    QString IDList;
    TEventTillKey Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    bool Matches(const TEventTillClerk& row) const;
};

class TEventTillClerkMedia : public TBASEObject {
public:
    TEventTillClerkMedia();
    TEventTillKey Key;
    qint32 MediaID = 0;
    qint32 Qty = 0;
    double Amount = 0;
    double FirstSale = 0, LastSale = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    // No tenders: the row goes.
    void Save() override;
};

class TEventTillClerkMediaDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventTillClerkMediaTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

struct TfltEventTillClerkMedia {
    QString IDList;
    TEventTillKey Key;
    qint32 MediaID = 0, MediaIDFrom = 0, MediaIDTo = 0;
    QString MediaIDList, MediaIDExceptList;
    void Clear() { *this = TfltEventTillClerkMedia(); }
};

class TmgrEventTillClerkMedia : public TBASEObjectManagerOf<TEventTillClerkMedia> {
public:
    TmgrEventTillClerkMedia();
    TfltEventTillClerkMedia Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TEventTillClerkMedia* ObjectByMedia(qint32 mediaID) const;
    // Every row's Amount (removed ones too) but the bookkeeping media's.
    double CalculatedTotal();
    bool CalculationsByMedia(qint32 mediaID, double& quantity, double& amount) const;
};

class TEventTillMedia : public TBASEObject {
public:
    TEventTillMedia();
    // Set by the list that adds the row; not stored by Assign or Clear.
    qint32 EventID = 0;
    qint32 TillID = 0, LocationID = 0, CashMediaID = 0;
    double Quantity = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    void Save() override;
};

class TEventTillMediaDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventTillMediaTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrEventTillMedia : public TBASEObjectManagerOf<TEventTillMedia> {
public:
    TmgrEventTillMedia();
    QString IDList;
    qint32 TillID = 0, EventID = 0, LocationID = 0;
    // The list's event: rows added get it, loads keep to it.
    qint32 ListEventID = 0;
    TEventTillMedia* Add();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TEventTillMedia* ObjectByCashMedia(qint32 cashMediaID) const;
};

class TFloat;

class TFloatMedia : public TBASEObject {
public:
    TFloatMedia();
    TFloat* Float = nullptr;
    qint32 CashMediaID = 0;
    double LooseQuantity = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TFloatMediaDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kFloatMediaTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrFloatMedia : public TBASEObjectManagerOf<TFloatMedia> {
public:
    explicit TmgrFloatMedia(TFloat* owner = nullptr);
    TFloat* Float;
    TFloatMedia* Add();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TFloatMedia* ObjectByCashMedia(qint32 cashMediaID) const;
};

class TFloat : public TBASEObject {
public:
    TFloat();
    ~TFloat() override;
    qint32 EventID = 0, TillID = 0, LocationID = 0;
    double CashFloat = 0, Created = 0;
    std::unique_ptr<TmgrFloatMedia> Media;
    void Assign(const TBASEObject* source) override;
    // The event, till and location only: the float's figures stay.
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    QString InformationString() const;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

class TFloatDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kFloatTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrFloat : public TBASEObjectManagerOf<TFloat> {
public:
    TmgrFloat();
    QString IDList;
    qint32 TillID = 0, EventID = 0, LocationID = 0;
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

extern TmgrEventTillClerk* EventTillClerkRef;
extern TmgrFloat* FloatRef;

// A till clerk's name is its clerk's: true when a row other than ID names a
// clerk of that full name.
bool EventTillClerkNameExists(qint32 id, const QString& fullName);

void InstallEventTillKinds();
void RemoveEventTillKinds();

} // namespace objects
