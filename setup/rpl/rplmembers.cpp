// The Member section's lines over the customer store and the member index:
//   eA, ID (1-999999999), "Name", Balance, Limit, Not used, "Address", "Home phone", "Other phone"
//   eM, ID, "Name", Member type, Points, Not used, "Address", "Home phone", "Other phone"
//   dA / dM, ID | -1 (-1 deletes every customer, both parts)
//   dMA / dML, ID | -1: takes away only the account or only the loyalty part
// One customer record holds both parts; a record with neither is deleted.
// At the analysis edition every change is mirrored into tblCustomer. The
// "Not used" fields carry the record's values at 192 and 296 both ways, so
// an exported file puts them back as they were.
#include <cstring>
#include <vector>

#include "localdb/writers.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::CustomerStruct;
using tillstore::Record;

constexpr int32_t MaxMember = 999999999;
// Byte offsets in the customer record: the account value is read and written as a 32-bit integer,
// the loyalty value as a double.
constexpr size_t AccountValue = 192, LoyaltyValue = 296;

tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }

platform::LocalQuery* customerTable() { return AnalysisEditionQuery(); }

// Does nothing when there is no query, so callers can mirror each change without asking for the
// edition first.
void mirrorCustomer(const Record<CustomerStruct>& rec, uint16_t number) {
    if (platform::LocalQuery* q = customerTable()) localdb::SaveCustomerToDB(*q, rec.bytes(), number);
}

// The record is zeroed throughout and carries no number, which is why the number travels as an
// argument of its own.
void mirrorDeleted(uint16_t number) {
    Record<CustomerStruct> empty;
    std::memset(empty.data(), 0, CustomerStruct::Size);
    mirrorCustomer(empty, number);
}

// The slot comes from the record itself, so its number must be set before this is called.
void storeRecord(const Record<CustomerStruct>& rec) {
    stores().customers().PutRecord(rec.number(), rec.data(), 0, uint32_t(CustomerStruct::Size));
}

// Takes a customer out of all three places that know it: the store by number, the index by member
// ID, the local table by number. The key record holds only the number, so the caller has to supply
// the member ID from its own copy.
void deleteRecord(uint16_t number, uint32_t memberId) {
    Record<CustomerStruct> key;
    key.setNumber(number);
    stores().customers().DeleteRecord(key.data());
    stores().memberIndex().Remove(memberId);
    mirrorDeleted(number);
}

// Clears one part of a stored customer; a record left with neither part is
// deleted. True when the record changed.
bool dropPart(uint16_t number, bool account) {
    // The change is made on a copy; the stored bytes stay as they are until storeRecord or
    // deleteRecord runs.
    uint8_t* stored = stores().customers().FindRecord(number);
    if (!stored) return false;
    Record<CustomerStruct> rec;
    std::memcpy(rec.data(), stored, CustomerStruct::Size);
    const uint8_t before = account ? rec.accountHolder() : rec.loyaltyMember();
    if (account)
        rec.setAccountHolder(0);
    else
        rec.setLoyaltyMember(0);
    // Tested before the unchanged case below, so a record that had neither part to begin with is
    // deleted too and counts as changed. Dropping the account of a customer with only a loyalty
    // part ends at the next test instead: before is 0, nothing is written and the result is false.
    if (!rec.indexed()) {
        deleteRecord(number, rec.MemberID());
        return true;
    }
    if (before == 0) return false;
    storeRecord(rec);
    mirrorCustomer(rec, number);
    return true;
}

// Handles both kinds of line, account choosing the part. All fields are read into a copy of the
// record, and the store, the index and the tills are touched only after the last one has parsed,
// so a Malformed edit line leaves them as they were. An ID out of range or a full store is
// reported and the line still counts as Accepted.
RplResult importMember(RplLine& line, bool account) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxMember)) return RplResult::Malformed;
    if (id == 0 || id > MaxMember || (id < 0 && line.mode != ModeDelete)) {
        ReportRPLLine("Invalid Member ID: #", line.number);
        return RplResult::Accepted;
    }
    tillstore::ListStruct& customers = stores().customers();
    tillstore::HashStruct& index = stores().memberIndex();
    // A reference into the run, so the next free number carries over from line to line; 0 stands
    // for no free record.
    uint16_t& nextFree = line.run->nextFreeCustomer;
    // Any negative ID gets here, not just -1, and the range test above lets one through only on a
    // delete line.
    if (id < 0) {
        customers.FreeRecords();
        index.Clear();
        if (platform::LocalQuery* q = customerTable()) localdb::ClearCustomersInDB(*q);
        // The store is empty now, so the search for a free number starts again from 0 instead of
        // from where the run had got to.
        nextFree = 0;
        AdvanceFreeCustomerNumber(nextFree, customers);
        tillstore::SetTerminalsAllMembersFlag(stores().tills());
        return RplResult::Accepted;
    }
    const uint32_t memberId = uint32_t(id);
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;

    // A known member keeps its record; a new one takes the next free record,
    // which moves on only once the record is stored.
    uint16_t number = 0;
    FindMemberRecord(number, memberId, customers, index, nullptr);
    if (line.mode == ModeDelete) {
        if (number != 0 && dropPart(number, account)) {
            tillstore::SetTerminalsMemberFlag(stores().tills(), memberId);
            // A free number already held stays valid after a delete. Only when the store had been
            // full does the record just given up matter, and the search is then repeated.
            if (nextFree == 0) AdvanceFreeCustomerNumber(nextFree, customers);
        }
        return RplResult::Accepted;
    }
    // Settled before number takes the free slot, because from then on a new member can no longer
    // be told from a known one by its number.
    const bool isNew = number == 0;
    if (isNew) number = nextFree;
    if (number == 0) {
        ReportRPLLine("Member Buffer Exceeded #", line.number);
        return RplResult::Accepted;
    }

    Record<CustomerStruct> rec;
    // A known number whose record is not found in the store starts from a cleared record, as a new
    // member does.
    if (const uint8_t* stored = isNew ? nullptr : customers.FindRecord(number)) {
        std::memcpy(rec.data(), stored, CustomerStruct::Size);
    } else {
        rec.Clear();
        rec.setNumber(number);
    }
    // Taken before any field is set, as the comparison further down needs the record as it was
    // stored.
    const QByteArray before = rec.toByteArray();
    // An empty name keeps the stored one.
    if (!name.isEmpty()) rec.bytes().setRawText(6, 17, name);
    rec.setMemberID(memberId);
    QString override;
    if (account) {
        rec.setAccountHolder(1);
        // Both start from the record's values, so a field that the reader leaves alone keeps what
        // is stored. Amounts are in hundredths: 1250 is 12.50.
        int32_t balance = rec.accountBalance(), limit = rec.accountLimit();
        if (!ReadRPLSignedAmount(balance, c)) return RplResult::Malformed;
        // Only a known member has a previous balance worth noting. The text must be made before
        // setAccountBalance, which overwrites the value it quotes.
        if (balance != rec.accountBalance()) {
            if (!isNew)
                override = QString::asprintf("Acc balance override, #%lu, prev %li, new %li", (unsigned long)memberId,
                                             long(rec.accountBalance()), long(balance));
            rec.setAccountBalance(balance);
        }
        if (!ReadRPLSignedAmount(limit, c)) return RplResult::Malformed;
        rec.setAccountLimit(limit);
        int32_t value = rec.bytes().i32(AccountValue);
        if (!ReadRPLAnyInteger(value, c)) return RplResult::Malformed;
        rec.bytes().setI32(AccountValue, value);
    } else {
        rec.setLoyaltyMember(1);
        uint16_t type = rec.memberType();
        if (!ReadRPLNumber(type, c, 1000)) return RplResult::Malformed;
        rec.setMemberType(type);
        double points = rec.pointsBalance();
        if (!ReadRPLDouble(points, c)) return RplResult::Malformed;
        if (points != rec.pointsBalance()) {
            if (!isNew)
                override = QString::asprintf("Mem balance override, #%lu, prev %lf, new %lf", (unsigned long)memberId,
                                             rec.pointsBalance(), points);
            rec.setPointsBalance(points);
        }
        double value = rec.bytes().f64(LoyaltyValue);
        if (!ReadRPLDouble(value, c)) return RplResult::Malformed;
        rec.bytes().setF64(LoyaltyValue, value);
    }
    QByteArray address = rec.bytes().rawText(23, 101), home = rec.bytes().rawText(124, 21),
               other = rec.bytes().rawText(145, 21);
    if (!ReadRPLEscapedText(address, c, 100) || !ReadRPLEscapedText(home, c, 20) || !ReadRPLEscapedText(other, c, 20)) return RplResult::Malformed;
    rec.bytes().setRawText(23, 101, address);
    rec.bytes().setRawText(124, 21, home);
    rec.bytes().setRawText(145, 21, other);

    // Held back until the whole line has been read, so a line that turns out Malformed leaves no
    // entry about a balance that was not changed.
    if (!override.isEmpty()) tillstore::PostActivityLine(override, platform::Ordinary);
    // An unchanged member is skipped only with this setting on. Otherwise the record is written,
    // mirrored and flagged for the tills even if the line brought nothing new.
    if (tillstore::SystemSettings().tillSideMemberPoints() != 0 && !isNew && rec.toByteArray() == before)
        return RplResult::Accepted;
    storeRecord(rec);
    // The index needs an entry only for a new member. The free number moves on after the record is
    // in the store, since the search looks at the store to see what is taken.
    if (isNew) {
        index.Insert(memberId, number);
        AdvanceFreeCustomerNumber(nextFree, customers);
    }
    mirrorCustomer(rec, number);
    tillstore::SetTerminalsMemberFlag(stores().tills(), memberId);
    return RplResult::Accepted;
}

// Shares dropPart with the ordinary delete, but -1 goes through the customers one by one, because
// each may keep its other part. An edit line or an unreadable ID is Dropped here, where
// importMember answers Malformed.
RplResult importPartDelete(RplLine& line, bool account) {
    if (line.mode != ModeDelete) return RplResult::Dropped;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxMember)) return RplResult::Dropped;
    if (id == 0 || id > MaxMember) {
        ReportRPLLine("Invalid Member ID: #", line.number);
        return RplResult::Accepted;
    }
    tillstore::ListStruct& customers = stores().customers();
    if (id < 0) {
        // The numbers are gathered first because dropPart may delete records, and the cursor would
        // otherwise walk a store that changes under it.
        std::vector<uint16_t> numbers;
        int32_t cursor;
        customers.First(cursor);
        while (uint8_t* r = customers.Next(cursor)) numbers.push_back(platform::ByteView(r, 2).u16(0));
        bool changed = false;
        // dropPart stands on the left so that it runs for each customer; with changed first, the
        // || would skip the rest after the first success.
        for (uint16_t n : numbers) changed = dropPart(n, account) || changed;
        // One flag for all members takes the place of one per customer.
        if (changed) tillstore::SetTerminalsAllMembersFlag(stores().tills());
        AdvanceFreeCustomerNumber(line.run->nextFreeCustomer, customers);
        return RplResult::Accepted;
    }
    uint16_t number = 0;
    FindMemberRecord(number, uint32_t(id), customers, stores().memberIndex(), nullptr);
    if (number != 0 && dropPart(number, account)) {
        tillstore::SetTerminalsMemberFlag(stores().tills(), uint32_t(id));
        if (line.run->nextFreeCustomer == 0) AdvanceFreeCustomerNumber(line.run->nextFreeCustomer, customers);
    }
    return RplResult::Accepted;
}

// A customer with both parts gives two lines, eA and eM, with the same ID, name and contact
// fields. Read back, the second finds the member made by the first and adds its part to the same
// record.
void writeMemberSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Member",
        {"Accounts = <e,d>A, ID (1-999999999), \"Name\" (16 characters), Balance (-21474836.47 to 21474836.47), "
         "Limit (-21474836.47 to 21474836.47), Not Used (leave blank), Address (upto 100 characters), Home Phone # "
         "(upto 20 characters), Other Phone # (upto 20 characters)",
         "Loyalty = <e,d>M, ID (1-999999999), \"Name\" (16 characters), Member Type ID, Points Balance (0 - "
         "4294967295), Not Used (leave blank), Address (upto 100 characters), Home Phone # (upto 20 characters), "
         "Other Phone # (upto 20 characters)",
         "Delete all = dA, -1 or dM, -1",
         "Note: using either delete all command will delete both Account & Loyalty data",
         "Delete accounts only = dMA, ID (1-999999999, or -1 for all)",
         "Delete loyalty only = dML, ID (1-999999999, or -1 for all)"});
    const tillstore::ListStruct& customers = stores().customers();
    int32_t cursor;
    customers.First(cursor);
    while (uint8_t* r = customers.Next(cursor)) {
        const CustomerStruct cu(platform::ByteView(r, CustomerStruct::Size));
        if (cu.number() == 0 || cu.MemberID() == 0) continue;
        const QByteArray name = QuotedRPLText(cu.bytes().rawText(6, 17));
        const QByteArray tail = ", " + QuotedRPLText(cu.bytes().rawText(23, 101)) + ", " +
                                QuotedRPLText(cu.bytes().rawText(124, 21)) + ", " +
                                QuotedRPLText(cu.bytes().rawText(145, 21));
        // The ID is padded to eight places, so 1234 goes out after four blanks, and a nine-digit
        // one simply runs wider. Balance and limit turn from hundredths into amounts: 1250 becomes
        // 12.50.
        if (cu.accountHolder())
            AppendRPLLine(out, QString::asprintf("eA,%8lu, ", (unsigned long)cu.MemberID()).toLatin1() + name +
                                   QString::asprintf(", %.2f, %.2f, %ld", double(cu.accountBalance()) / 100.0,
                                                     double(cu.accountLimit()) / 100.0,
                                                     long(cu.bytes().i32(AccountValue)))
                                       .toLatin1() +
                                   tail);
        if (cu.loyaltyMember())
            AppendRPLLine(out, QString::asprintf("eM,%8lu, ", (unsigned long)cu.MemberID()).toLatin1() + name +
                                   QString::asprintf(", %hu, %lf, %.3f", cu.memberType(), cu.pointsBalance(),
                                                     cu.bytes().f64(LoyaltyValue)).toLatin1() +
                                   tail);
    }
    AppendRPLLine(out, "");
}

} // namespace

// The leading e or d is not part of the kind; the handlers find it in line.mode. Each pair of
// kinds shares one handler, with true for the account part and false for the loyalty part.
void RegisterMemberLineKinds() {
    const uint16_t section = SectionBit(SectionMember);
    RegisterRPLLineKind("A", section, FullResetOnDelete::WhenAccepted, [](RplLine& l) { return importMember(l, true); });
    RegisterRPLLineKind("M", section, FullResetOnDelete::WhenAccepted,
                        [](RplLine& l) { return importMember(l, false); });
    RegisterRPLLineKind("MA", section, FullResetOnDelete::WhenAccepted,
                        [](RplLine& l) { return importPartDelete(l, true); });
    RegisterRPLLineKind("ML", section, FullResetOnDelete::WhenAccepted,
                        [](RplLine& l) { return importPartDelete(l, false); });
}

void RegisterMemberExportSection() { RegisterRPLExportSection(RplExportSection::Member, writeMemberSection); }

} // namespace setup::rpl
