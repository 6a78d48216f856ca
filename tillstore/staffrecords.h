/*
 * Lays typed accessors over fixed-size byte records, with a class for each kind of record. The
 * macros give a field's offset and, for texts, its size, so these numbers are the record format
 * itself and not a C++ member layout. Setters and Clear are const because they write to the bytes
 * behind the view, not to the view object. Clerks and the job records can also be loaded from and
 * saved to a RowDataset. Records refer to one another by number, as a schedule does with ClerkID
 * and JobCodeID.
 */
#pragma once
// Staff, member and job records: clerks (rows of the local Clerks table),
// clerk types with their access rights, customers, member types and the
// time-and-attendance job rows.

#include <array>
#include <memory>

#include "tillstore/accessrights.h"
#include "tillstore/recordview.h"
#include "tillstore/rowdataset.h"

namespace tillstore {

class ListStruct;

// Bytes 4-5 and 180-183 have no accessor, yet Clear sets them to 0. The last named field ends at
// byte 231, while the record runs on to 247.
class ClerkStruct : public RecordView {
public:
    static constexpr size_t Size = 248;
    // No two record types in this header share a Code; keep it that way when adding one.
    static constexpr int16_t Code = 9;
    using RecordView::RecordView;

    // Neighbouring texts leave no gap: Name starts at 6 and takes 17 bytes, so Address starts at
    // 23, and its 101 bytes end where PhoneH starts at 124. Changing one size would shift the
    // fields behind it.
    TS_U16(ID, setID, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(Name, setName, 6, 17)
    TS_TEXT(Address, setAddress, 23, 101)
    TS_TEXT(PhoneH, setPhoneH, 124, 21)
    TS_TEXT(PhoneW, setPhoneW, 145, 21)
    TS_I32(Type, setType, 168)
    TS_U32(Password, setPassword, 172)
    TS_I32(Mode, setMode, 176)
    TS_I32(ClockOnLocation, setClockOnLocation, 184)
    TS_F64(TALastClockOn, setTALastClockOn, 192)
    TS_F64(TALastClockOff, setTALastClockOff, 200)
    TS_I32(DefaultJobType, setDefaultJobType, 208)
    TS_F64(DOB, setDOB, 216)
    TS_I32(TAClockOnFilePos, setTAClockOnFilePos, 224)
    TS_I32(TAClockOffFilePos, setTAClockOffFilePos, 228)

    void Clear() const;
    void InitNew(const ListStruct& list) const;
    static uint16_t NextFreeNumber(const ListStruct& list);
    // Returns normally even when the dataset throws a standard exception, so a caller cannot tell
    // a partial load from a full one.
    void LoadFromTable(RowDataset& ds) const;
    // Throws on failure, after the edit has been cancelled.
    void SaveToTable(RowDataset& ds) const;

private:
    void formatName() const;
};

class ClerkTypeStruct : public RecordView {
public:
    static constexpr size_t Size = 188;
    static constexpr int16_t Code = 35;
    // One byte for each right, starting here; the block has to fit into the 52 bytes that remain
    // up to Size.
    static constexpr size_t AccessRights = 136;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 21)
    TS_I32(userGroups, setUserGroups, 128)
    uint8_t accessRight(int n) const { return v_.u8(AccessRights + size_t(n)); }
    // The index is not checked here and must lie between 0 and AccessRightCount - 1: right 3 is
    // byte 139.
    void setAccessRight(int n, uint8_t denied) const { v_.setU8(AccessRights + size_t(n), denied); }
    // A view of the record's own bytes, not a copy, so it must not outlive them.
    platform::ByteView accessRights() const { return v_.sub(AccessRights, AccessRightCount); }

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class CustomerStruct : public RecordView {
public:
    // The last named field, pointsBalance, ends at byte 295; the eight bytes after it are set to 0
    // by setFieldDefaults.
    static constexpr size_t Size = 304;
    static constexpr int16_t Code = 8;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(name, setName, 6, 17)
    TS_TEXT(address, setAddress, 23, 101)
    TS_TEXT(homePhone, setHomePhone, 124, 21)
    TS_TEXT(otherPhone, setOtherPhone, 145, 21)
    TS_U8(loyaltyMember, setLoyaltyMember, 166)
    TS_U32(MemberID, setMemberID, 172)
    TS_U16(memberType, setMemberType, 184)
    TS_U8(accountHolder, setAccountHolder, 186)
    TS_I32(accountLimit, setAccountLimit, 196)
    TS_I32(accountBalance, setAccountBalance, 200)
    QDate firstDate() const { return dateWords(v_, 212); }
    // The two dates are read-only through this class; setFieldDefaults writes them with
    // setDateWords.
    QDate secondDate() const { return dateWords(v_, 252); }
    TS_F64(pointsBalance, setPointsBalance, 288)
    // Whether the member index holds the customer.
    bool indexed() const { return loyaltyMember() != 0 || accountHolder() != 0; }

    void Clear() const;
    void InitNew(const ListStruct& store) const;

private:
    // The part of Clear that leaves number, name and address untouched.
    void setFieldDefaults() const;
};

class MemberTypeStruct : public RecordView {
public:
    // The 21-byte name at 4 ends at byte 24, so one byte without an accessor follows; Clear sets
    // it to 255.
    static constexpr size_t Size = 26;
    static constexpr int16_t Code = 28;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 21)

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class JobCodeStruct : public RecordView {
public:
    static constexpr size_t Size = 40;
    static constexpr int16_t Code = 43;
    using RecordView::RecordView;
    // The name uses its full 32 bytes, 4 to 35, and is loaded with up to 32 characters. Bytes
    // 36-39 have no accessor.
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT_FULL(Name, setName, 4, 32)
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

// The job codes of one job group.
struct JobGroupCodeHolder {
    // The braces set the entries to 0, so a new holder starts out empty.
    std::array<uint32_t, 256> entries{};
};

// The stored bytes 36-39 of a job group row stay 0 here: a 64-bit address
// does not fit them, so the group's code holder is owned by JobGroupRow.
class JobGroupStruct : public RecordView {
public:
    static constexpr size_t Size = 40;
    static constexpr int16_t Code = 44;
    using RecordView::RecordView;
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT_FULL(Name, setName, 4, 32)
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

// Ties a group record to its code holder and frees the holder with the row. The unique_ptr makes
// the row impossible to copy.
struct JobGroupRow {
    // A new row starts cleared, with its changed mark set to 1.
    JobGroupRow() { record.Clear(); }
    Record<JobGroupStruct> record;
    std::unique_ptr<JobGroupCodeHolder> holder;  // null until the dialog fills it
};

// Rate is an 8-byte double at offset 12, which is not a multiple of 8. Read it through the
// accessor and not through a struct laid over the bytes, where padding could move it.
class JobCodeDataStruct : public RecordView {
public:
    static constexpr size_t Size = 52;
    static constexpr int16_t Code = 45;
    using RecordView::RecordView;
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(JobCodeID, setJobCodeID, 4)
    TS_I32(ClerkID, setClerkID, 8)
    TS_F64(Rate, setRate, 12)
    TS_TEXT_FULL(Name, setName, 20, 32)
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

// Links one job code to one job group; a group with three codes takes three of these records.
class JobGroupDataStruct : public RecordView {
public:
    static constexpr size_t Size = 12;
    static constexpr int16_t Code = 46;
    using RecordView::RecordView;
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(JobGroupID, setJobGroupID, 4)
    TS_I32(JobCodeID, setJobCodeID, 8)
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

// DateTime and day carry the same date. Loading derives day from DateTime, and saving writes
// DateTime from day.
class JobScheduleStruct : public RecordView {
public:
    static constexpr size_t Size = 56;
    static constexpr int16_t Code = 47;
    using RecordView::RecordView;
    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_I32(ClerkID, setClerkID, 4)
    TS_TEXT_FULL(Name, setName, 8, 32)
    TS_F64(DateTime, setDateTime, 40)
    TS_I32(day, setDay, 48)  // days counted from 1 January 1600
    TS_I32(JobCodeID, setJobCodeID, 52)
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

} // namespace tillstore
