#pragma once
// What "Till Setup" edits, apart from its form: the copies of the till and
// location stores (see components/workingstores.h), the till edits with the
// update kinds each sets, the dialog-wide upgrade values of "Apply to all
// tills", the Update column's letter, and OK's commit. The form binds the
// till list, the ports grid and the check boxes to it; tests drive the
// rules here without a widget.
//
// The kinds an edit sets on the edited till of the copy:
//   any edit          the till (kind 8), also on till 65535 when there is
//                     one; a wider edit reloads the till whole
//                     (tillstore::SetFullReloadFlags);
//   its location      the location (kind 5), as a wider edit;
//   its keypad        the keypad (kind 6);
//   its ports         the till and the location;
//   an upgrade box    code upgrade (1), force update (18) or reset (14) to
//                     the box's state;
//   its device option the location;
//   a monitor port    the location, when its row is moved onto (no edit);
//   print categories  of a port that prints for other tills: the till, on
//                     each till whose remote port prints through it with
//                     categories;
//   a swap            the till on both, and on every till whose port refers
//                     to either; a location whose master till is either
//                     follows it, and its tills get the location.
// A deleted till's locations lose it as master till (their tills get the
// location).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>
#include <QString>

#include "components/workingstores.h"

namespace platform {
class LocalQuery;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

class TillWorkingSet {
public:
    // Null stores: nothing to edit (every copy stays null, OK fails).
    // The till copy is started on a worker thread, taken by TakeTills.
    explicit TillWorkingSet(tillstore::RecordStores* stores);
    ~TillWorkingSet();
    TillWorkingSet(const TillWorkingSet&) = delete;
    TillWorkingSet& operator=(const TillWorkingSet&) = delete;

    tillstore::RecordStores* Stores() const { return stores_; }

    // ---- the copies
    // Null until TakeTills (the ports grid's load) has taken the copy.
    tillstore::ListStruct* Tills() const { return tills_.get(); }
    tillstore::ListStruct* TakeTills();
    // The location copy, made at the first call (the first swap or delete
    // that changes a location's master till): an OK before that leaves the
    // location store as it is.
    tillstore::ListStruct* Areas() const;
    // The locations as the dialog has them: the copy once made, else the
    // live store (null without stores).
    tillstore::ListStruct* AreasAsShown() const;
    // The live record of a till (null when the live store lacks it).
    uint8_t* LiveTill(uint16_t tillId) const;

    // The till list's load: nothing pending in the copy, no dialog-wide
    // value set.
    void StartList();

    // ---- "Apply to all tills": the values OK writes into every listed till
    struct AllTills {
        bool codeUpgrade = false, force = false, reset = false, unsuspend = false;
        QString codeFile;
    };
    AllTills& Wide() { return wide_; }
    const AllTills& Wide() const { return wide_; }

    // ---- edits and the kinds they set
    // `record` (may be null) is a till of the copy; scope 0 is a plain edit.
    void TillEdited(uint8_t* record, int scope);
    void LocationEdited(uint8_t* record);
    void KeypadEdited(uint8_t* record);
    void PortsEdited(uint8_t* record);
    void MonitorPortShown(uint8_t* record);
    // kind: tillstore::ukCodeUpgrade, ukForceUpdate or ukCodeReset.
    void SetUpgradeKind(uint8_t* record, int kind, bool on);
    // The open delay or barcode load as the till is left; true when it
    // changed.
    static bool SetDeviceOption(uint8_t* record, int32_t value);
    // The print categories of a port of `record` were changed: the tills
    // whose remote port above `localPorts` prints through it with
    // categories are told.
    void PrintCategoriesEdited(uint8_t* record, int localPorts);
    // Exchanges two tills of the copy: ID and name always, kind and keypad
    // when the kinds differ, and every reference to either (remote ports,
    // locations' master till).
    void SwapTills(uint8_t* a, uint8_t* b);
    // The till leaves the copy (the sequential store closes the gap: the
    // records after it take new places, their data staying where it is),
    // and its locations lose it as master till.
    void DeleteTill(uint8_t* record);
    // A till the tills' connection added to the live store while the dialog
    // is open, copied in with nothing pending: its record in the copy, null
    // when it could not be added.
    uint8_t* AddFromLive(const uint8_t* live);

    // The Update column's letter of a till of the copy: "w" a big update
    // waits, "u" an update waits, "p" a price level change, "x" its code
    // version differs, empty for none. `allTillsShown`: "Apply to all
    // tills" is on, so a dialog-wide upgrade value counts for every till.
    QString LegendLetter(uint8_t* record, bool allTillsShown) const;

    // ---- OK
    // With `applyToAll`, the dialog-wide upgrade values go into each of
    // `listed` (the till list's rows) first. Then the till table ends as
    // emptying and rewriting it would leave it, and the copies are made
    // live (the location copy only when made). Null query: only the stores.
    void Commit(components::DialogCommit& commit, platform::LocalQuery* q, const std::vector<uint8_t*>& listed,
                bool applyToAll);

private:
    uint8_t* till65535();

    tillstore::RecordStores* stores_;
    std::unique_ptr<tillstore::ListStruct> tills_;
    mutable std::unique_ptr<tillstore::ListStruct> areas_;
    // The till copy, made while the form is built.
    components::CopyAhead tillsAhead_{true};
    AllTills wide_;
    uint8_t* till65535_ = nullptr;
    bool till65535Looked_ = false;
};

} // namespace setup::tills
