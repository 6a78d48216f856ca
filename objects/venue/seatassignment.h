#pragma once
// Seat assignments (tblSeatAssignment): the numbering of a venue area's
// seats in three levels (section, row, seat), each switched on or off, with
// its width, caption and ranges of allowed values
// (tblSeatAssignmentRange, one row per range with its level's letter).
// A level switched off loses its ranges at the next save. A range holds at
// most 101 values (CheckRange). A save with LocationUpdatePending set
// queues a location update for the tills of every location using it.
//
// Threads: an object belongs to the thread that uses it.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kSeatAssignmentTable = QStringLiteral("tblSeatAssignment");
inline const QString kSeatAssignmentRangeTable = QStringLiteral("tblSeatAssignmentRange");

enum TEnumSeatAssignmentRangeType : uint8_t { saSeat = 0, saRow = 1, saSection = 2 };

class TSeatAssignmentRangeType {
public:
    TEnumSeatAssignmentRangeType Value = saSeat;
    // "S", "R" or "C"; empty for anything else.
    QString GetAsChar() const;
    // Upper-cased; anything but "S", "R", "C" (empty too) is saSeat.
    void SetAsChar(const QString& text);
    void Assign(const TSeatAssignmentRangeType& other) { Value = other.Value; }
};

class TSeatAssignment;

class TSeatAssignmentRange;

class TSeatAssignmentRangeDB : public framework::bo::TKindDB<TSeatAssignmentRange> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSeatAssignmentRange : public framework::bo::TKindObject<TSeatAssignmentRange, TSeatAssignmentRangeDB> {
public:
    static const framework::bo::TKindDecl<TSeatAssignmentRange>& Kind();
    TSeatAssignmentRange();
    TSeatAssignment* SeatAssignment = nullptr; // the owner, not owned; kept by an assign and a clear
    TSeatAssignmentRangeType RangeType;
    QString RangeStartQty;
    QString RangeEndQty;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Empty for a range of at most 101 values, else "(start end)".
    QString CheckRange() const;
};

class TfltSeatAssignmentRange : public framework::bo::TObjectFilter {
public:
    TSeatAssignment* SeatAssignment = nullptr;
    QString RangeType;
    void Clear() {
        SeatAssignment = nullptr;
        RangeType.clear();
    }
};

class TmgrSeatAssignmentRange : public framework::bo::TKindManager<TSeatAssignmentRange, TSeatAssignmentRangeDB> {
public:
    TmgrSeatAssignmentRange();
    TfltSeatAssignmentRange Filter;
    // A copy keeps the source's owner.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override {
        framework::bo::TBASEObjectManagerOf<TSeatAssignmentRange>::Add()->Assign(object);
    }
    // The result of the last bad range in list order; empty when all are good.
    QString CheckRanges() const;

protected:
    // A range read belongs to the filter's seat assignment.
    void Added(TSeatAssignmentRange& range) override { range.SeatAssignment = Filter.SeatAssignment; }
};

class TSeatAssignmentDB : public framework::bo::TKindDB<TSeatAssignment> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSeatAssignment : public framework::bo::TKindObject<TSeatAssignment, TSeatAssignmentDB> {
public:
    static const framework::bo::TKindDecl<TSeatAssignment>& Kind();
    TSeatAssignment();
    ~TSeatAssignment() override;
    QString Description;
    bool SeatEnabled = true;
    bool RowEnabled = true;
    bool SectionEnabled = true;
    qint32 SeatLength = 0;
    qint32 RowLength = 0;
    qint32 SectionLength = 0;
    QString SeatDescription;
    QString RowDescription;
    QString SectionDescription;
    std::unique_ptr<TmgrSeatAssignmentRange> SeatRanges;
    std::unique_ptr<TmgrSeatAssignmentRange> RowRanges;
    std::unique_ptr<TmgrSeatAssignmentRange> SectionRanges;
    bool LocationUpdatePending = false;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void Save() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    // At most three lines, one per level with a bad range.
    QStringList CheckRanges() const;
    void DoLocationUpdate();

protected:
    void AssignRest(const TSeatAssignment& source) override { LocationUpdatePending = source.LocationUpdatePending; }
    // The levels on, their captions "Seat", "Row", "Section".
    void ClearRest() override;
};

class TfltSeatAssignment : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrSeatAssignment : public framework::bo::TKindManager<TSeatAssignment, TSeatAssignmentDB> {
public:
    TmgrSeatAssignment();
    TfltSeatAssignment Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSeatAssignment* ObjectByDescription(const QString& text);
};

extern TmgrSeatAssignment* SeatAssignmentRef;

bool SeatAssignmentNameExists(qint32 id, const QString& name);

void InstallSeatAssignmentKinds();
void RemoveSeatAssignmentKinds();

} // namespace objects::venue
