#pragma once
// Filters and named references.
//
// TObjectFilter is the base of every filter class TfltXxx: the criteria of
// one manager. The manager's companion turns them into bound conditions
// (TBASEObjectDB::Add…Condition) and its LoadFromReferenceObject applies the
// same criteria in memory with the match helpers below.
//
// TmgrReference is the registry of named reference managers of one
// director (References(director name)); it owns its entries, never the
// managers they point to. Registration happens at start-up through the
// units' install functions; look-ups may come from any thread (the list is
// locked).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <QString>

#include "framework/bo/bobject.h"

namespace framework::bo {

enum TBooleanFilter : uint8_t { bfUnfiltered = 0, bfFilterYes = 1, bfFilterNo = 2 };

class TObjectFilter : public TABSTRACTObject {
public:
    static bool MatchBASE(const TBASEObject* filterObject, const TBASEObject* object);
    static bool MatchInteger(qint64 filterValue, qint64 value) { return filterValue == 0 || filterValue == value; }
    static bool MatchString(const QString& filterText, const QString& text);
    static bool MatchSubstring(const QString& filterText, const QString& text);
    static bool MatchBoolean(TBooleanFilter filter, bool flag);
    // A date below 1.0 is unset.
    static bool MatchDate(double filterDate, double date);
    static bool MatchDateAfter(double filterDate, double date);
    static bool MatchDateBefore(double filterDate, double date);
};

enum TReferenceType : uint8_t { rtFull = 0, rtSubset = 1, rtDynamic = 2 };

class TReference {
public:
    TReferenceType ReferenceType = rtFull;
    QString Name;
    TBASEObjectManager* Manager = nullptr;
};

class TmgrReference {
public:
    int Count() const;
    TReference* GetItem(int i) const;
    void SetItem(int i, const TReference& reference);
    // SetAsReference on the manager, then an rtFull entry under the
    // manager's reference name.
    TReference* AddReference(TBASEObjectManager* manager);
    bool DeleteObject(TReference* reference);
    void ClearList();
    // Exact, case-sensitive name and the type.
    TBASEObjectManager* Reference(const QString& name, TReferenceType type) const;
    TBASEObjectManager* FullReference(const QString& name) const { return Reference(name, rtFull); }
    TBASEObjectManager* SubSetReference(const QString& name) const { return Reference(name, rtSubset); }
    TBASEObjectManager* DynamicReference(const QString& name) const { return Reference(name, rtDynamic); }

private:
    mutable std::recursive_mutex lock_;
    std::vector<std::unique_ptr<TReference>> items_;
};

// The named references of the director of that name.
TmgrReference& References(const QString& directorName);

} // namespace framework::bo
