#pragma once
// A manager's rows saved as its own save does (TBASEObjectManager::Save),
// except that each run of consecutive new rows keyed by the identity their
// insert answers is written by inserts of several rows each, every one
// answering its rows' keys, instead of by one insert a row: fewer round
// trips, and on PostgreSQL inside a transaction one statement savepoint for
// each insert instead of one for each row. Where the dialect has no such
// insert (InsertRowsKeys, insertrows.h), every row saves by its own save.
//
// What is stored is what the rows' own saves store: each row's columns and
// values as its kind gives them (SetFieldStrings, SetObjectStrings, taken
// for the rows of a run before its first insert), and keys in list order
// (an engine numbers the rows of one insert in the order they are listed:
// the keys it answers, in no set order, are taken in ascending order, or
// counted back from the last row's).
// Rows that are not new, rows whose values are refused, a run of one, and
// rows of any other class save by their own save, in their place in the
// list. Inserts take 32 rows at most, then 16, 8, 4, 2 and 1
// (RowsInNextInsert), so few statement shapes are prepared.
//
// Failures: an insert refused for a duplicate key is done again row by row,
// as the rows' own saves do it (a new key each try). Any other refusal
// leaves every row of that insert in the save-error state without a key and
// none of them stored (the engine takes the whole statement back), and the
// save goes on with the next rows, as a manager's save goes on past a
// failed row. The refusal is reported once for its insert, where a row's
// own save reports each failed row.
//
// Threads: as the manager's own save.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "framework/bo/bmanager.h"

namespace framework::bo {

// How many of `left` rows still to write the next insert takes.
inline size_t RowsInNextInsert(size_t left) {
    size_t n = 32;
    while (n > left)
        n /= 2;
    return n;
}

namespace detail {
void SaveRowsTogether(TBASEObjectManager& manager, const std::function<bool(const TBASEObject&)>& ofTheKind);
} // namespace detail

// For a kind T (its companion TDB, its manager M) that saves as the base
// classes do: the build checks that T keeps TBASEObject's Save and
// SaveSubjects, TDB the field-list insert and no validating select, and M
// the manager's save, so the rows' own saves would run exactly the inserts
// written here.
template <class T, class TDB, class M>
void SaveRowsTogether(M& manager) {
    static_assert(std::is_same_v<decltype(&M::Save), void (TBASEObjectManager::*)()> &&
                      std::is_same_v<decltype(&M::SaveIndex), void (TBASEObjectManager::*)(int)>,
                  "the manager saves in its own way");
    static_assert(std::is_same_v<decltype(&T::Save), void (TBASEObject::*)()>, "the kind saves in its own way");
    static_assert(std::is_same_v<decltype(&T::SaveSubjects), void (TBASEObject::*)()>, "the kind saves subjects");
    static_assert(std::is_same_v<decltype(&TDB::GetCreateSQL), void (TFieldListObjectDB::*)(TSQLStrings&)>,
                  "the kind writes its own insert");
    static_assert(std::is_same_v<decltype(&TDB::GetValidateSQL), void (TBASEObjectDB::*)(TSQLStrings&)>,
                  "the kind validates before its insert");
    detail::SaveRowsTogether(manager, [](const TBASEObject& o) {
        return typeid(o) == typeid(T) && o.DB && typeid(*o.DB) == typeid(TDB);
    });
}

} // namespace framework::bo
