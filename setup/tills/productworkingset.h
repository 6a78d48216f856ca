#pragma once
// What "Product Setup" edits, apart from its form: the working copies of the
// till, PLU, category, group, rules and upsize stores (see
// components/workingstores.h), the edits made to them with the till flags
// each calls for, and their part of OK's commit. The form binds its grids
// to these copies and calls the edits from its callbacks; tests drive the
// rules here without a widget.
//
// The till flags an edit sets, in the till copy, for every till up to the
// first till ID 0:
//   a PLU edit        PLUs pending, the PLU on its pending list; keypads
//                     too on tills of kind 9 and 15; a wider edit (a
//                     renumbering of a PLU the tills know) reloads the till
//                     whole (tillstore::SetFullReloadFlags);
//   a category edit   kind 253 (a device that holds categories as PLUs):
//                     PLUs and categories pending, its PLU list "all";
//                     others: categories pending (keypads too on kinds 9
//                     and 15), with scope 2 also PLUs and the PLU list
//                     "all", with any other wider scope a whole reload;
//   a modifier edit   keypads and PLUs pending, the PLU list "all";
//   the group flags   categories pending.
// OK further resets the tills' PLUs (tillstore::ResetPLUFlags) when a PLU
// lost a barcode.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

#include "components/gridcells.h"
#include "components/workingstores.h"

namespace platform {
class LocalQuery;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

// Barcodes of a Barcode field: the first up to a blank, ";", apostrophe or
// line feed (at most 14 characters), then one per further ";" until an
// empty one.
int CountBarcodes(const QString& barcodeField);

class ProductWorkingSet {
public:
    // Null stores: nothing to edit (every copy stays null, OK fails).
    // The category copy is made here with no category marked changed; the
    // PLU copy is started on a worker thread, taken by TakePLUs.
    explicit ProductWorkingSet(tillstore::RecordStores* stores);
    ~ProductWorkingSet();
    ProductWorkingSet(const ProductWorkingSet&) = delete;
    ProductWorkingSet& operator=(const ProductWorkingSet&) = delete;

    tillstore::RecordStores* Stores() const { return stores_; }

    // ---- the copies
    // The till copy, with nothing pending, made at the first call (the first
    // edit that flags a till): a dialog closed by OK before that leaves the
    // till store as it is.
    tillstore::ListStruct* Tills() const;
    // Null until TakePLUs (the PLU list's load) has taken the copy.
    tillstore::ListStruct* PLUs() const { return plus_.get(); }
    tillstore::ListStruct* TakePLUs();
    // The PLU list's rows (after TakePLUs): every PLU of the copy of a
    // number other than 0, in store order, each marked unchanged with its
    // long at 568 cleared; `ascending` set when the numbers rise from each
    // row to the next. The first call gives the rows gathered as the copy
    // was made; each later one (a reload) gathers them from the copy anew.
    std::vector<components::GridRowEntry> ListPLUs(bool& ascending);
    tillstore::ListStruct* Categories() const { return cats_.get(); }
    // Made at the first call (the combo wizard's).
    tillstore::ListStruct* Rules();
    tillstore::ListStruct* Upsizes();
    // The PLU of that number in the copy, null for a free or deleted slot.
    uint8_t* PLU(uint32_t number) const;

    // ---- edits and the flags they call for
    // `record` (may be null) is marked changed; scope 0 is a plain edit.
    void PLUEdited(uint32_t plu, uint8_t* record, int scope);
    void CategoryEdited(uint8_t* record, int scope);
    void ModifiersEdited();
    // A new PLU in the first free number: its number, 0 when the store is
    // full.
    uint32_t AddPLU();
    // Moves a PLU to a free number (its number field too), its old slot
    // left empty and changed.
    // False when the new number is 0, out of range or in use. `wider`: the
    // live store knows the old number, so the tills must forget it.
    bool RenumberPLU(uint32_t from, uint32_t to, bool& wider);

    // ---- OK
    // The table writes and the settings of these stores, in OK's order:
    // the groups rebuilt from the rows (24-byte records, in that order);
    // the group flags when they differ from the live settings (the tills'
    // categories flagged); the changed PLUs (a PLU of number 0 deletes its
    // slot's row), with the PLU reset when one lost a barcode; the changed
    // categories. Null query: only the stores and the settings.
    void CommitEdits(components::DialogCommit& commit, platform::LocalQuery* q,
                     const std::vector<std::unique_ptr<QByteArray>>& groupRows, uint8_t autoInsert,
                     uint8_t autoSort);
    // The copies made live. `tillsFlaggedInCommit`: table writes of the
    // commit flag tills as they run, so the till copy is made now.
    void MakeLive(components::DialogCommit& commit, bool tillsFlaggedInCommit);

private:
    tillstore::RecordStores* stores_;
    mutable std::unique_ptr<tillstore::ListStruct> tills_;
    std::unique_ptr<tillstore::ListStruct> plus_, cats_, rules_, upsizes_, groups_;
    // The rows the copy's worker gathers from the store it copies (started),
    // until the first ListPLUs.
    const tillstore::ListStruct* started_ = nullptr;
    std::vector<components::GridRowEntry> listed_;
    uint16_t lastListed_ = 0;
    bool listedAscending_ = true, listedTaken_ = false;
    void listCopied(uint32_t slot, uint8_t* record);
    // The PLU copy and its rows, made while the form is built (last: it is
    // waited for before the rows go).
    components::CopyAhead plusAhead_;
};

} // namespace setup::tills
