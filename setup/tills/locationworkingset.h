#pragma once
// What "Locations" edits of the locations, apart from its form: the copies
// of the location, till, price-level schedule and keypad schedule stores
// (see components/workingstores.h), the location edits with the update
// kinds each sets on the location's tills, adding, copying, renumbering and
// deleting locations, and OK's commit. The form binds the location list
// and its pages to the copies and calls the edits from their handlers; the
// stock pages write their own tables. Tests drive the rules here without a
// widget.
//
// An edit of a location marks it changed and tells the tills of that
// location (every till up to the first till ID 0 whose location number is
// the edited one) what it touched: Settings the location (kind 5), PLUReset
// kind 21, PLUs kind 9 with the PLU list "all", Members kind 11 with the
// member list "all", Clerks kind 12 with the clerk list "all", PriceLevels
// kind 22, Keypads kind 6. A renumbered location takes its tills along
// (their location number, kind 5).
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "components/workingstores.h"

namespace platform {
class LocalQuery;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

class LocationWorkingSet {
public:
    // What an edit tells the location's tills (the location list's flag
    // value).
    enum Learn : int { Settings = 0, PLUReset = 1, PLUs = 2, Members = 3, Clerks = 4, PriceLevels = 5, Keypads = 6 };

    // Null stores: nothing to edit (every copy stays null, OK fails).
    // The location copy is started on a worker thread, taken by TakeAreas.
    explicit LocationWorkingSet(tillstore::RecordStores* stores);
    ~LocationWorkingSet();
    LocationWorkingSet(const LocationWorkingSet&) = delete;
    LocationWorkingSet& operator=(const LocationWorkingSet&) = delete;

    // ---- the copies
    // The location list's load: the location copy taken, then the two
    // schedule copies made. Null until then.
    void TakeAreas();
    void TakeSchedules();
    tillstore::ListStruct* Areas() const { return areas_.get(); }
    tillstore::ListStruct* PriceLevelSchedules() const { return plcs_.get(); }
    tillstore::ListStruct* KeypadSchedules() const { return kpcs_.get(); }
    // The till copy, with nothing pending, made at the first call (the first
    // edit that flags a till): a dialog closed by OK before that leaves the
    // till store as it is.
    tillstore::ListStruct* Tills() const;
    // Null while no edit has made the till copy.
    tillstore::ListStruct* TillsIfMade() const { return tills_.get(); }
    // The location list's load: a location as it is listed, its edit marks
    // cleared.
    static void MarkListed(uint8_t* record);

    // ---- edits and the kinds they set
    // `record` (may be null) is marked changed; `location` is its number.
    void LocationEdited(uint32_t location, uint8_t* record, int learn);
    // A new location in the first free number, marked changed: its number,
    // 0 when the store is full.
    uint32_t AddLocation();
    // A copy of `source` in the first free number (its name made from the
    // number), new to the table: its number, 0 when the store is full.
    uint32_t CopyLocation(const uint8_t* source);
    // The slot stays, changed, so OK removes the location's row by it.
    static void DeleteLocation(uint8_t* record);
    // Moves a location to a free number, its old slot left empty and
    // changed, its tills along. False when the new number is 0, out of
    // range or in use.
    bool RenumberLocation(uint32_t from, uint32_t to);

    // ---- OK
    // Deleted schedule entries in force are undone on the till copy (a
    // keypad schedule gives keypad 0, a price-level one the location's
    // default level as the copy has it); then tblLocation (a changed
    // location written, a changed empty slot deleting its row) and the
    // copies made live, the till copy when an edit made one. Null query:
    // only the stores.
    void Commit(components::DialogCommit& commit, platform::LocalQuery* q);

private:
    tillstore::RecordStores* stores_;
    mutable std::unique_ptr<tillstore::ListStruct> tills_;
    std::unique_ptr<tillstore::ListStruct> areas_, plcs_, kpcs_;
    // The location copy, made while the form is built.
    components::CopyAhead areasAhead_;
};

} // namespace setup::tills
