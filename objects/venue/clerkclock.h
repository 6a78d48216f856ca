#pragma once
// Clerk pay rates (tblClerkTypePay), clock records (tblClerkClock: one per
// period a clerk is clocked on at a location) and movements
// (tblClerkMovement: one per log-on or log-off at a till).
//
// Saving a clock record that stored puts a tag on the clerk (clocked on)
// or takes it off (clocked off) for the first event in progress at the
// clock's location; with no such event tags are left alone.
//
// Clock and movement lists load from the table by their filter (one
// clerk's rows), so a clerk's history costs the same however long the
// table grows. Owned clerk, location and till load when asked for.
//
// Threads: used by the thread that creates them.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/clerk.h"
#include "objects/venue/location.h"
#include "objects/venue/till.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kClerkTypePayTable = QStringLiteral("tblClerkTypePay");
inline const QString kClerkClockTable = QStringLiteral("tblClerkClock");
inline const QString kClerkMovementTable = QStringLiteral("tblClerkMovement");

class TClerkTypePay : public TBASEObject {
public:
    TClerkTypePay();
    TClerkType ClerkType;
    TLocation Location;
    double FlatPay = 0;
    double OffSet1 = 0;
    double Rate1 = 0;
    double OffSet2 = 0;
    double Rate2 = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return ClerkType.Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    void Load() override;
    void ResolveOwned();
};

class TClerkTypePayDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kClerkTypePayTable; }
    void ObjectsLoaded() override;
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltClerkTypePay : public TObjectFilter {
public:
    qint32 ClerkTypeID = 0;
    qint32 LocationID = 0;
    void Clear() { ClerkTypeID = LocationID = 0; }
};

class TmgrClerkTypePay : public TBASEObjectManagerOf<TClerkTypePay> {
public:
    TmgrClerkTypePay();
    TfltClerkTypePay Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TClerkTypePay* ObjectByClerkType(const TClerkType& type);
};

class TClerkClock : public TBASEObject {
public:
    TClerkClock();
    TClerk Clerk;
    TLocation Location;
    double ClockOn = 0;
    // 0: still clocked on (stored NULL).
    double ClockOff = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }

    bool IsActive() const { return ClockOn > 0 && ClockOff == 0; }
    TClerk& GetClerk();
    TLocation& GetLocation();
    void SaveTag();
    void LoadLocationFromClerkTypePay();
};

class TClerkClockDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kClerkClockTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltClerkClock : public TObjectFilter {
public:
    qint32 ClerkID = 0;
    qint32 LocationID = 0;
    bool OpenOnly = false;
    void Clear() {
        ClerkID = LocationID = 0;
        OpenOnly = false;
    }
};

class TmgrClerkClock : public TBASEObjectManagerOf<TClerkClock> {
public:
    TmgrClerkClock();
    TfltClerkClock Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TClerkClock* ObjectByClerkClockedOn(const TClerk& clerk);
    TClerkClock* ObjectByClerkLocationClockedOn(const TClerk& clerk, const TLocation& location);
};

enum TClerkMovementType : uint8_t { cmUnknown = 0, cmLogon = 1, cmLogoff = 2 };

class TClerkMovement : public TBASEObject {
public:
    TClerkMovement();
    TClerk Clerk;
    TClerkMovementType MoveType = cmUnknown;
    TLocation Location;
    TTill Till;
    double MoveDate = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }

    int GetMoveTypeAsInteger() const { return MoveType; }
    void SetMoveTypeAsInteger(int n) { MoveType = n == 1 ? cmLogon : n == 2 ? cmLogoff : cmUnknown; }
    QString GetMoveTypeAsString() const;
    // Exact: "Logon", "Logoff"; anything else is cmUnknown.
    void SetMoveTypeAsString(const QString& text);
    TClerk& GetClerk();
};

class TClerkMovementDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kClerkMovementTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltClerkMovement : public TObjectFilter {
public:
    qint32 ClerkID = 0;
    void Clear() { ClerkID = 0; }
};

class TmgrClerkMovement : public TBASEObjectManagerOf<TClerkMovement> {
public:
    TmgrClerkMovement();
    TfltClerkMovement Filter;
};

extern TmgrClerkTypePay* ClerkTypePayRef;

void InstallClerkClockKinds();
void RemoveClerkClockKinds();

} // namespace objects::venue
