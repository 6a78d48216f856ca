#pragma once
// What "Member Setup" edits, apart from its form: the copies of the customer
// store and the tills (see components/workingstores.h), the member edits
// with the till flags each calls for, and OK's commit. The form binds the
// member list and the detail boxes to the copy and calls the edits from
// their handlers; tests drive the rules here without a widget.
//
// A member edit sets, in the till copy, for every till up to the first till
// ID 0 and only for a member in the member index (a loyalty member or an
// account holder) or a wider edit:
//   per switch that is on (loyalty, account) members pending and the
//   member's number on the member pending list;
//   a wider edit (a switch turned off, a member number changed) also
//   reloads the till whole (tillstore::SetFullReloadFlags) unless the
//   till's member data comes from the host: the till's location's own
//   setting when the location has a number and does not use the global
//   one, else the system's.
//
// The points and balances the tills change all day are read only here: OK
// takes them from the live store, so a till's posting while the dialog is
// open is never lost.
//
// Main thread only.

#include <cstdint>
#include <memory>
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

class MemberWorkingSet {
public:
    // Null stores: nothing to edit (every copy stays null, OK fails).
    // The member copy is started on a worker thread, taken by TakeMembers.
    explicit MemberWorkingSet(tillstore::RecordStores* stores);
    ~MemberWorkingSet();
    MemberWorkingSet(const MemberWorkingSet&) = delete;
    MemberWorkingSet& operator=(const MemberWorkingSet&) = delete;

    // ---- the copies
    // Null until TakeMembers (the member list's load) has taken the copy.
    tillstore::ListStruct* Members() const { return members_.get(); }
    tillstore::ListStruct* TakeMembers();
    // The till copy, with nothing pending, made at the first call (the first
    // edit that flags a till): a dialog closed by OK before that leaves the
    // till store as it is.
    tillstore::ListStruct* Tills() const;

    // The loyalty members' points and the account holders' balances, of the
    // members with a member number.
    struct Totals {
        double points = 0;
        int64_t balance = 0;
    };
    Totals Sum() const;
    // The member list's load: a member as it is listed, its edit marks
    // cleared.
    static void MarkListed(uint8_t* record);

    // ---- edits and the flags they call for
    // `record` (may be null) is marked changed; scope 0 is a plain edit.
    void MemberEdited(uint8_t* record, int scope);
    // What an edit of a member's own boxes leaves for the list to do: the
    // member changed, and when the tills are to learn of it the scope to
    // flag it with (through the list's flag of its active row).
    struct Change {
        bool changed = false;
        bool flagTills = false;
        int scope = 0;
    };
    // The loyalty or account switch. Turning one off makes the edit wider.
    static Change SetActive(uint8_t* record, bool loyalty, bool on);
    // The member number, checked first (CheckMemberNumber). A changed number
    // makes the edit wider by the old one.
    static Change SetMemberNumber(uint8_t* record, uint32_t number);
    // The limit as the tills hold it (negated cents); true when it changed.
    static bool SetAccountLimit(uint8_t* record, int32_t limit);
    static bool SetMemberType(uint8_t* record, uint16_t type);
    // Address (at most 100 characters) and phones (at most 20).
    enum class Detail { Address, HomePhone, OtherPhone };
    static bool SetDetail(uint8_t* record, Detail which, const QString& text);
    // The member-number check: the refusal text, or empty when valid.
    QString CheckMemberNumber(int64_t number, const uint8_t* record) const;
    // A new member in the first free number, marked changed: its number, 0
    // when the store is full.
    uint32_t AddMember();
    static void DeleteMember(uint8_t* record);
    // Moves a member to a free number (its number field too), marked
    // changed, its old slot left empty and changed; the number it had first
    // stays with it until OK. False when the new number is 0, out of range
    // or in use.
    bool RenumberMember(uint32_t from, uint32_t to);

    // ---- OK
    // The customer store OK makes live: the live store with the changed
    // members written over it (renumbered members first), each keeping the
    // points and balance its live counterpart has now; then the changed
    // members' table rows, the till copy (when an edit made one) and the
    // customer store made live. Null query: only the stores.
    void Commit(components::DialogCommit& commit, platform::LocalQuery* q);
    // After a commit that ran: the member index rebuilt from the live store.
    void RebuildMemberIndex();

private:
    tillstore::RecordStores* stores_;
    mutable std::unique_ptr<tillstore::ListStruct> tills_;
    std::unique_ptr<tillstore::ListStruct> members_, committed_;
    // The member copy, made while the form is built.
    components::CopyAhead membersAhead_;
};

} // namespace setup::tills
