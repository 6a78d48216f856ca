#pragma once
// What "Clerk Setup" edits of the clerks, apart from its form: the clerk
// store (the Clerks table's rows, memory only) and the till copy (see
// components/workingstores.h), the clerk edits with the till flags each
// calls for, and the till copy's part of OK. The form binds the clerk list
// to the store and calls the edits from its callbacks; the job and clock
// pages keep their own stores.
//
// A clerk edit sets, in the till copy, for every till up to the first till
// ID 0: clerks pending and the clerk on the clerk pending list; a wider
// edit (a renumbering of a clerk the table holds) reloads the till whole
// (tillstore::SetFullReloadFlags).
//
// Main thread only.

#include <cstdint>
#include <memory>

namespace components {
class DialogCommit;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

class ClerkWorkingSet {
public:
    // Clerk numbers run from 1 to below this.
    static constexpr uint32_t Capacity = 60000;

    ClerkWorkingSet();
    ~ClerkWorkingSet();
    ClerkWorkingSet(const ClerkWorkingSet&) = delete;
    ClerkWorkingSet& operator=(const ClerkWorkingSet&) = delete;

    // A new empty clerk store (the clerk list's load fills it).
    tillstore::ListStruct& NewClerks();
    tillstore::ListStruct* Clerks() const { return clerks_.get(); }
    // The till copy, with nothing pending, made at the first call (the first
    // edit that flags a till) from the program's stores (null without them):
    // a dialog closed by OK before that leaves the till store as it is.
    tillstore::ListStruct* Tills() const;

    // `record` (may be null) is marked changed; scope 0 is a plain edit.
    void ClerkEdited(uint32_t clerk, uint8_t* record, int scope);
    // A new clerk in the first free number, marked changed: its number, 0
    // when there is none below Capacity.
    uint32_t AddClerk();
    // Moves a clerk to a free number (its number field too), its old slot
    // left empty and changed.
    // False when the new number is 0, out of range or in use.
    bool RenumberClerk(uint32_t from, uint32_t to);

    // OK: the till copy made live, when an edit made one.
    void MakeTillsLive(components::DialogCommit& commit, tillstore::RecordStores& stores);

private:
    mutable std::unique_ptr<tillstore::ListStruct> tills_;
    std::unique_ptr<tillstore::ListStruct> clerks_;
};

} // namespace setup::tills
