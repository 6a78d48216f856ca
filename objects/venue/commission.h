#pragma once
// Commission groups (tblCommissionGroup): named commission scales of
// quantity ranges (tblCommissionGroupRange), each with its rate, the last
// open-ended (end -1). ReconcileRanges makes the ranges contiguous: each
// starts one above the previous end, the first at 1, the infinite range
// after the highest finite end.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

#include <QStringList>

namespace objects::venue {

inline const QString kCommissionGroupTable = QStringLiteral("tblCommissionGroup");
inline const QString kCommissionGroupRangeTable = QStringLiteral("tblCommissionGroupRange");
// An infinite end counted as a quantity.
constexpr double kInfiniteRangeQty = 99999999999.0;

class TCommissionGroup;
class TmgrCommissionGroupRange;

class TCommissionGroupRange;

class TCommissionGroupRangeDB : public framework::bo::TKindDB<TCommissionGroupRange> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCommissionGroupRange : public framework::bo::TKindObject<TCommissionGroupRange, TCommissionGroupRangeDB> {
public:
    static const framework::bo::TKindDecl<TCommissionGroupRange>& Kind();
    TCommissionGroupRange();
    // The owning group, not owned; an assign and a clear keep it, as they
    // keep the mark.
    TCommissionGroup* CommissionGroup = nullptr;
    double RangeStartQty = 0;
    double RangeEndQty = 0;
    double CommissionRate = 0;
    bool Reconciled = false;

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    bool IsRangeEndQtyInfinite() const { return RangeEndQty == -1; }
    // "21+" for an infinite range starting at 21, else the end ("20").
    QString RangeEndQtyDisplayString() const;
    double MaximumPreviousRangeEndQty() const { return RangeEndQty - 1; }
    double IdealPreviousRangeEndQty() const { return RangeStartQty - 1; }
    double IdealNextRangeStartQty() const { return RangeEndQty + 1; }
};

class TfltCommissionGroupRange : public framework::bo::TObjectFilter {
public:
    TCommissionGroup* CommissionGroup = nullptr;
    void Clear() { CommissionGroup = nullptr; }
};

class TmgrCommissionGroupRange : public framework::bo::TKindManager<TCommissionGroupRange, TCommissionGroupRangeDB> {
public:
    TmgrCommissionGroupRange();
    TfltCommissionGroupRange Filter;
    // A copy has no group.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override {
        framework::bo::TBASEObjectManagerOf<TCommissionGroupRange>::Add()->Assign(object);
    }

    void SortByRangeEndQty();
    TCommissionGroupRange* ObjectByInfiniteRangeEndQty() const;
    TCommissionGroupRange* ObjectByNextHighestRangeEndQty(double quantity, bool followOn) const;
    double GetHighestRangeStartQty() const;
    double GetHighestFiniteRangeEndQty() const;
    // True when every range but the last ends exactly one below the next
    // one's start (list order): ranges that abut, with no gap and no
    // overlap. Fewer than two ranges are valid.
    bool ValidateRanges() const;
    void ReconcileRanges();
    void ReconcileRanges_Infinity();
    void ReconcileRanges_StartQtys();
    void ClearAllReconciledFlags();

protected:
    // A range read belongs to the filter's group.
    void Added(TCommissionGroupRange& range) override { range.CommissionGroup = Filter.CommissionGroup; }
};

int RangeEndQtyCompare(const TCommissionGroupRange* a, const TCommissionGroupRange* b);

class TCommissionGroupDB : public framework::bo::TKindDB<TCommissionGroup> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCommissionGroup : public framework::bo::TKindObject<TCommissionGroup, TCommissionGroupDB> {
public:
    static const framework::bo::TKindDecl<TCommissionGroup>& Kind();
    TCommissionGroup();
    ~TCommissionGroup() override;
    QString Description;
    std::unique_ptr<TmgrCommissionGroupRange> Ranges;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void ClearRest() override {
        if (Ranges)
            Ranges->Clear();
    }
};

class TfltCommissionGroup : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrCommissionGroup : public framework::bo::TKindManager<TCommissionGroup, TCommissionGroupDB> {
public:
    TmgrCommissionGroup();
    TfltCommissionGroup Filter;
    TCommissionGroup* ObjectByDescription(const QString& text);
    bool ExportDescriptionsToStrings(QStringList* list) const;

protected:
    bool Matches(const TCommissionGroup& group) const override;
};

extern TmgrCommissionGroup* CommissionGroupRef;

bool CommissionGroupNameExists(qint32 id, const QString& description);

void InstallCommissionKinds();
void RemoveCommissionKinds();

} // namespace objects::venue
