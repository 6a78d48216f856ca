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
#include "framework/bo/kind.h"
#include "objects/venue/clerk.h"
#include "objects/venue/location.h"
#include "objects/venue/till.h"

namespace objects::venue {

inline const QString kClerkTypePayTable = QStringLiteral("tblClerkTypePay");
inline const QString kClerkClockTable = QStringLiteral("tblClerkClock");
inline const QString kClerkMovementTable = QStringLiteral("tblClerkMovement");

class TClerkTypePay;
class TClerkClock;
class TClerkMovement;

class TClerkTypePayDB : public framework::bo::TKindDB<TClerkTypePay> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TClerkTypePay : public framework::bo::TKindObject<TClerkTypePay, TClerkTypePayDB> {
public:
    static const framework::bo::TKindDecl<TClerkTypePay>& Kind();
    TClerkTypePay();
    TClerkType ClerkType;
    TLocation Location;
    double FlatPay = 0;
    double OffSet1 = 0;
    double Rate1 = 0;
    double OffSet2 = 0;
    double Rate2 = 0;
    QString DisplayString() const override { return ClerkType.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Load() override;
    void ResolveOwned();
};

class TfltClerkTypePay : public framework::bo::TObjectFilter {
public:
    qint32 ClerkTypeID = 0;
    qint32 LocationID = 0;
    void Clear() { ClerkTypeID = LocationID = 0; }
};

class TmgrClerkTypePay : public framework::bo::TKindManager<TClerkTypePay, TClerkTypePayDB> {
public:
    TmgrClerkTypePay();
    TfltClerkTypePay Filter;
    TClerkTypePay* ObjectByClerkType(const TClerkType& type);

protected:
    bool Matches(const TClerkTypePay& pay) const override;
};

class TClerkClockDB : public framework::bo::TKindDB<TClerkClock> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TClerkClock : public framework::bo::TKindObject<TClerkClock, TClerkClockDB> {
public:
    static const framework::bo::TKindDecl<TClerkClock>& Kind();
    TClerkClock() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TClerk Clerk;
    TLocation Location;
    double ClockOn = 0;
    // 0: still clocked on (stored NULL).
    double ClockOff = 0;
    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    bool IsActive() const { return ClockOn > 0 && ClockOff == 0; }
    TClerk& GetClerk();
    TLocation& GetLocation();
    void SaveTag();
    void LoadLocationFromClerkTypePay();
};

class TfltClerkClock : public framework::bo::TObjectFilter {
public:
    qint32 ClerkID = 0;
    qint32 LocationID = 0;
    bool OpenOnly = false;
    void Clear() {
        ClerkID = LocationID = 0;
        OpenOnly = false;
    }
};

class TmgrClerkClock : public framework::bo::TKindManager<TClerkClock, TClerkClockDB> {
public:
    TmgrClerkClock() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TfltClerkClock Filter;
    TClerkClock* ObjectByClerkClockedOn(const TClerk& clerk);
    TClerkClock* ObjectByClerkLocationClockedOn(const TClerk& clerk, const TLocation& location);

protected:
    bool Matches(const TClerkClock& clock) const override;
};

enum TClerkMovementType : uint8_t { cmUnknown = 0, cmLogon = 1, cmLogoff = 2 };

class TClerkMovementDB : public framework::bo::TKindDB<TClerkMovement> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TClerkMovement : public framework::bo::TKindObject<TClerkMovement, TClerkMovementDB> {
public:
    static const framework::bo::TKindDecl<TClerkMovement>& Kind();
    TClerkMovement() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TClerk Clerk;
    TClerkMovementType MoveType = cmUnknown;
    TLocation Location;
    TTill Till;
    double MoveDate = 0;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    int GetMoveTypeAsInteger() const { return MoveType; }
    void SetMoveTypeAsInteger(int n) { MoveType = n == 1 ? cmLogon : n == 2 ? cmLogoff : cmUnknown; }
    QString GetMoveTypeAsString() const;
    // Exact: "Logon", "Logoff"; anything else is cmUnknown.
    void SetMoveTypeAsString(const QString& text);
    TClerk& GetClerk();
};

class TfltClerkMovement : public framework::bo::TObjectFilter {
public:
    qint32 ClerkID = 0;
    void Clear() { ClerkID = 0; }
};

class TmgrClerkMovement : public framework::bo::TKindManager<TClerkMovement, TClerkMovementDB> {
public:
    TmgrClerkMovement() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TfltClerkMovement Filter;
};

extern TmgrClerkTypePay* ClerkTypePayRef;

void InstallClerkClockKinds();
void RemoveClerkClockKinds();

} // namespace objects::venue
