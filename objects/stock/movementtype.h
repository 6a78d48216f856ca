#pragma once
// The three reference tables that classify stock movements, as business
// objects: movement types (tblMovementType) with the direction each moves
// stock, adjustment groups (tblAdjustmentGroup) tying a movement type to a
// default adjustment type, and adjustment types (tblAdjustmentType), each
// in one group. Each table has a global reference (MovementTypeRef,
// AdjustmentGroupRef, AdjustmentTypeRef) that the look-ups below load.
//
// The tables are the ones the data-access movement rows of stockkinds.h
// read: the set-up step makes them from the row declarations there, whose
// first columns are the ones each kind below declares.
//
// The fixed movement types are found by their descriptions, exactly as
// written (a "Sale" row is not "SALE"); the fixed adjustment groups by
// their IDs 1 to 4. The look-ups hand out the reference's own object:
// callers copy it with Assign and never free it.
//
// Threads: an object belongs to the thread that uses it; the references
// are locked managers.

#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

class QComboBox;

namespace objects {

inline const QString kMovementTypeTable = QStringLiteral("tblMovementType");
inline const QString kAdjustmentGroupTable = QStringLiteral("tblAdjustmentGroup");
inline const QString kAdjustmentTypeTable = QStringLiteral("tblAdjustmentType");

enum TAdjustmentDirection : quint8 { atNone = 0, atUp = 1, atDown = 2 };
// "N", "U", "D".
QString ReturnAdjustmentDirectionAsChar(TAdjustmentDirection direction);
// Any letter case; anything but "U" and "D" is atNone.
TAdjustmentDirection ReturnCharAsAdjustmentDirection(const QString& code);

// ---- movement types ----------------------------------------------------------

class TMovementType;

class TMovementTypeDB : public framework::bo::TKindDB<TMovementType> {
public:
    using TKindDB::TKindDB;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TMovementType : public framework::bo::TKindObject<TMovementType, TMovementTypeDB> {
public:
    static const framework::bo::TKindDecl<TMovementType>& Kind();
    TMovementType();
    // Held in memory only: no column stores it.
    QString Code;
    QString Description;
    TAdjustmentDirection Adjust = atNone;

    QString DisplayString() const override { return Description; }
    // Equal codes.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TMovementType& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrMovementType : public framework::bo::TKindManager<TMovementType, TMovementTypeDB> {
public:
    TmgrMovementType();
    // Exact comparisons; null when no item matches.
    TMovementType* ObjectByCode(const QString& code);
    TMovementType* ObjectByDescription(const QString& text);
};

// ---- adjustment groups -------------------------------------------------------

class TAdjustmentGroup;

class TAdjustmentGroupDB : public framework::bo::TKindDB<TAdjustmentGroup> {
public:
    using TKindDB::TKindDB;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TAdjustmentGroup : public framework::bo::TKindObject<TAdjustmentGroup, TAdjustmentGroupDB> {
public:
    static const framework::bo::TKindDecl<TAdjustmentGroup>& Kind();
    TAdjustmentGroup();
    QString Description;
    qint32 DefaultTypeID = 0;
    qint32 MovementTypeID = 0;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

// The group table is not filtered.
class TfltAdjustmentGroup : public framework::bo::TObjectFilter {
public:
    void Clear() {}
};

class TmgrAdjustmentGroup : public framework::bo::TKindManager<TAdjustmentGroup, TAdjustmentGroupDB> {
public:
    TmgrAdjustmentGroup();
    TfltAdjustmentGroup Filter;
    // The first group of that movement type; null when none.
    TAdjustmentGroup* ObjectByMovementTypeID(qint32 movementTypeID);
};

// ---- adjustment types --------------------------------------------------------

class TAdjustmentType;

class TAdjustmentTypeDB : public framework::bo::TKindDB<TAdjustmentType> {
public:
    using TKindDB::TKindDB;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
    // The groups of the rows, once the rows are read.
    void ObjectsLoaded() override;
};

class TAdjustmentType : public framework::bo::TKindObject<TAdjustmentType, TAdjustmentTypeDB> {
public:
    static const framework::bo::TKindDecl<TAdjustmentType>& Kind();
    TAdjustmentType();
    QString Description;
    // The group the type belongs to ("AdjustmentGroupID"), loaded with the
    // type; a group that is not there keeps its ID and empty fields.
    TAdjustmentGroup Group;

    void Load() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrAdjustmentType : public framework::bo::TKindManager<TAdjustmentType, TAdjustmentTypeDB> {
public:
    TmgrAdjustmentType();
    // The first type whose group has that ID; null when none.
    TAdjustmentType* ObjectByGroupID(qint32 groupID);
};

extern TmgrMovementType* MovementTypeRef;
extern TmgrAdjustmentGroup* AdjustmentGroupRef;
extern TmgrAdjustmentType* AdjustmentTypeRef;

// The reference's movement type of that fixed description; null when none.
TMovementType* MovementTypeReorder();
TMovementType* MovementTypeMovementIn();
TMovementType* MovementTypeMovementOut();
TMovementType* MovementTypeStockTakeEntry();
TMovementType* MovementTypeStockTakeGain();
TMovementType* MovementTypeStockTakeLoss();
TMovementType* MovementTypeDelivery();
TMovementType* MovementTypeSale();

// The fixed groups (IDs 1 to 4); null when the row is not there.
TAdjustmentGroup* AdjustmentGroupMeals();
TAdjustmentGroup* AdjustmentGroupSpoilage();
TAdjustmentGroup* AdjustmentGroupInventoryIn();
TAdjustmentGroup* AdjustmentGroupInventoryOut();

TAdjustmentGroup* AdjustmentGroupByID(qint32 id);
TAdjustmentType* AdjustmentTypeByID(qint32 id);
TAdjustmentGroup* AdjustmentGroupByMovementTypeID(qint32 movementTypeID);
TAdjustmentType* AdjustmentTypeByGroupID(qint32 groupID);

// Whether another row (ID not the given one) has that description, compared
// without regard to letter case.
bool MovementTypeNameExists(qint32 id, const QString& name);
bool AdjustmentGroupNameExists(qint32 id, const QString& name);
bool AdjustmentTypeNameExists(qint32 id, const QString& name);

void InstallMovementTypeKinds();
void RemoveMovementTypeKinds();

} // namespace objects
