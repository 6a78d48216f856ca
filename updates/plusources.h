#pragma once
// The PLU source lists a PLU or category update walks: every PLU of the PLU
// store, or the PLUs of one family (the local table tblPLUFamily). Both are
// built on first use and kept for later updates; the PLU set-up drops them
// under PLUListLock when it replaces the PLU store, and the next update
// builds them again.
//
// Entries are sorted by name, case-insensitively. File-mode entries stand
// for the stored PLU of their number; an entry with its own data (the
// back-office stock list of SQL mode) carries its own image fields.
//
// Threads: the lists are built and read under PLUListLock. An update takes a
// copy of the list it walks under the lock and sends after releasing it, so
// no lock is held while messages are queued.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <QString>

#include "tillstore/prodrecords.h"

namespace platform {
class LocalQuery;
}

namespace updates {

struct TSendPLUData {
    uint32_t number = 0;
    QString name;
    bool fromStore = true;
    int32_t category = 0;
    QString barcode;
    std::array<int32_t, 10> prices{};

    // The image of the entry into `out` (a zeroed 572-byte record): for a
    // from-store entry the stored PLU of its number, false when the store
    // has none, read under PLUListLock (any thread; the lock is let go
    // before it answers).
    bool GetRecord(const tillstore::ProdStruct& out) const;
};
using PLUSourceList = std::vector<TSendPLUData>;

// Case-insensitive order of the names.
bool CompareSendPLUDataByName(const TSendPLUData& a, const TSendPLUData& b);

std::recursive_mutex& PLUListLock();

// One from-store entry per stored PLU with a non-zero number.
void LoadAllPLUList(PLUSourceList& list);
// The PLUs of a family, from tblPLUFamily on the query given (left closed
// and unprepared, also when it throws).
void LoadFamilyPLUList(PLUSourceList& list, int family, platform::LocalQuery& query);

// The cached lists (call under PLUListLock). AllPLUList builds the list on
// first use; FamilyPLUList builds the family's list from the program's
// local database when its slot is empty (none for families of 256 on, or
// while the database is closed).
const PLUSourceList& AllPLUList();
const PLUSourceList* FamilyPLUList(int family);
// The copy a PLU or category update of an area with that family walks,
// taken under PLUListLock (which is released again before it returns):
// the all-PLU list for family 0, a family of 256 or more, or in SQL mode
// (allList set); otherwise the family's list, empty when it cannot be built.
PLUSourceList SnapshotPLUSourceList(int family, bool& allList);
// The PLU set-up's drops: the next update builds the list again.
void DropAllPLUList();
void DropFamilyPLUList(int family);

} // namespace updates
