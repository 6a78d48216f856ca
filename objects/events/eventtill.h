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
#include "framework/bo/kind.h"
#include "objects/events/eventvalues.h"

namespace objects {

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

class TEventTillClerk;
class TEventTillClerkDB : public TCheckedKindDB<TEventTillClerk> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventTillClerk : public framework::bo::TKindObject<TEventTillClerk, TEventTillClerkDB> {
public:
    static const framework::bo::TKindDecl<TEventTillClerk>& Kind();
    TEventTillClerk();
    TEventTillKey Key;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    QString InformationString() const;
    // "Cash Count  (Till n)  hh:nn, dd-mm-yyyy" and a rule; true.
    bool WriteReceipt(QStringList& lines) const { return WriteReceiptDetailed(lines); }
    bool WriteReceiptDetailed(QStringList& lines) const;
    bool WriteReceiptSummary(QStringList& lines) const;
    // The stored row of this record's four IDs, copied in; false when none.
    bool LoadByEventTillLocationClerk();
};

class TmgrEventTillClerk : public framework::bo::TKindManager<TEventTillClerk, TEventTillClerkDB> {
public:
    TmgrEventTillClerk();
    // Each 0 (or empty) for no condition.
    QString IDList;
    TEventTillKey Filter;
    bool Matches(const TEventTillClerk& row) const override;
};

class TEventTillClerkMedia;
class TEventTillClerkMediaDB : public TCheckedKindDB<TEventTillClerkMedia> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventTillClerkMedia : public framework::bo::TKindObject<TEventTillClerkMedia, TEventTillClerkMediaDB> {
public:
    static const framework::bo::TKindDecl<TEventTillClerkMedia>& Kind();
    TEventTillClerkMedia();
    TEventTillKey Key;
    qint32 MediaID = 0;
    qint32 Qty = 0;
    double Amount = 0;
    double FirstSale = 0, LastSale = 0;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // No tenders: the row goes.
    void Save() override;
};

struct TfltEventTillClerkMedia {
    QString IDList;
    TEventTillKey Key;
    qint32 MediaID = 0, MediaIDFrom = 0, MediaIDTo = 0;
    QString MediaIDList, MediaIDExceptList;
    void Clear() { *this = TfltEventTillClerkMedia(); }
};

class TmgrEventTillClerkMedia : public framework::bo::TKindManager<TEventTillClerkMedia, TEventTillClerkMediaDB> {
public:
    TmgrEventTillClerkMedia();
    TfltEventTillClerkMedia Filter;
    bool Matches(const TEventTillClerkMedia& row) const override;
    TEventTillClerkMedia* ObjectByMedia(qint32 mediaID) const;
    // Every row's Amount (removed ones too) but the bookkeeping media's.
    double CalculatedTotal();
    bool CalculationsByMedia(qint32 mediaID, double& quantity, double& amount) const;
};

class TEventTillMedia;
class TEventTillMediaDB : public TCheckedKindDB<TEventTillMedia> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventTillMedia : public framework::bo::TKindObject<TEventTillMedia, TEventTillMediaDB> {
public:
    static const framework::bo::TKindDecl<TEventTillMedia>& Kind();
    TEventTillMedia();
    // Set by the list that adds the row; written, but not read back, nor
    // kept by Assign or Clear.
    qint32 EventID = 0;
    qint32 TillID = 0, LocationID = 0, CashMediaID = 0;
    double Quantity = 0;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Save() override;
};

class TmgrEventTillMedia : public framework::bo::TKindManager<TEventTillMedia, TEventTillMediaDB> {
public:
    TmgrEventTillMedia();
    QString IDList;
    qint32 TillID = 0, EventID = 0, LocationID = 0;
    // The list's event: rows added get it, loads keep to it.
    qint32 ListEventID = 0;
    // A copy keeps the row's own event.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TEventTillMedia* ObjectByCashMedia(qint32 cashMediaID) const;

protected:
    void Added(TEventTillMedia& row) override { row.EventID = ListEventID; }
};

class TFloat;

class TFloatMedia;
class TFloatMediaDB : public TCheckedKindDB<TFloatMedia> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TFloatMedia : public framework::bo::TKindObject<TFloatMedia, TFloatMediaDB> {
public:
    static const framework::bo::TKindDecl<TFloatMedia>& Kind();
    TFloatMedia();
    TFloat* Float = nullptr;
    qint32 CashMediaID = 0;
    double LooseQuantity = 0;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrFloatMedia : public framework::bo::TKindManager<TFloatMedia, TFloatMediaDB> {
public:
    explicit TmgrFloatMedia(TFloat* owner = nullptr);
    TFloat* Float;
    TFloatMedia* ObjectByCashMedia(qint32 cashMediaID) const;

protected:
    void Added(TFloatMedia& row) override { row.Float = Float; }
};

class TFloat;
class TFloatDB : public TCheckedKindDB<TFloat> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TFloat : public framework::bo::TKindObject<TFloat, TFloatDB> {
public:
    static const framework::bo::TKindDecl<TFloat>& Kind();
    TFloat();
    ~TFloat() override;
    qint32 EventID = 0, TillID = 0, LocationID = 0;
    // Assigned, but kept by a clear.
    double CashFloat = 0, Created = 0;
    std::unique_ptr<TmgrFloatMedia> Media;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    QString InformationString() const;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

class TmgrFloat : public framework::bo::TKindManager<TFloat, TFloatDB> {
public:
    TmgrFloat();
    QString IDList;
    qint32 TillID = 0, EventID = 0, LocationID = 0;

protected:
    bool Matches(const TFloat& row) const override;
};

extern TmgrEventTillClerk* EventTillClerkRef;
extern TmgrFloat* FloatRef;

// A till clerk's name is its clerk's: true when a row other than ID names a
// clerk of that full name.
bool EventTillClerkNameExists(qint32 id, const QString& fullName);

void InstallEventTillKinds();
void RemoveEventTillKinds();

} // namespace objects
