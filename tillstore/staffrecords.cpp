/*
 * Sets staff, customer and job records to their empty state, and moves the clerk and job records
 * between their byte layout and database rows. A load opens the dataset and copies columns into
 * the record one after another; an exception ends the copying quietly, so the caller gets no sign
 * of a failed load. Saves share one open, edit, write and post sequence and pass failures on.
 * Neither looks a row up by ID: ID is just one of the columns read or written, so which row is
 * meant is up to the dataset handed in.
 */
#include "tillstore/staffrecords.h"

#include "platform/datetime.h"
#include "platform/translate.h"

namespace tillstore {

using platform::TranslateText;

namespace {
double todayValue() { return platform::toDateValue(today()); }

// The cut keeps a text within its record field. Clerk texts are cut one character short of the
// field size (Name at 16 for 17 bytes), job names at the full 32.
QString column(RowDataset& ds, const char* name, int cut) {
    return ds.value(QString::fromLatin1(name)).toString().left(cut);
}
int64_t integer(RowDataset& ds, const char* name) { return rowInteger(ds.value(QString::fromLatin1(name))); }
double number(RowDataset& ds, const char* name) { return rowDouble(ds.value(QString::fromLatin1(name))); }

// Opens, edits, writes and posts; a failing step cancels the edit and the
// failure goes on to the caller.
template <class F>
void saveRow(RowDataset& ds, F write) {
    // Opening is inside the try as well, so cancel also runs when open fails or when write throws
    // halfway through the columns; a half-written row is not posted.
    try {
        ds.open();
        ds.edit();
        write();
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}
} // namespace

// The name is built from the current ID, so the ID has to be set first, as Clear does.
void ClerkStruct::formatName() const { setName(numberedName(TranslateText(QStringLiteral("Clerk")), ID(), true)); }

// Leaves the record marked as changed, whereas clerk types and member types are cleared with the
// mark at 0.
void ClerkStruct::Clear() const {
    setID(0);
    setChanged(1);
    v_.setU16(4, 0);
    formatName();
    setAddress(QStringLiteral("None"));
    setPhoneH(QStringLiteral("0"));
    setPhoneW(QStringLiteral("0"));
    setType(0);
    setPassword(0);
    setMode(-1);
    v_.setI32(180, 0);
    setClockOnLocation(0);
    setDefaultJobType(0);
    setDOB(todayValue());
    // -1 means that there is no file position; LoadFromTable gives a null column the same value.
    setTAClockOnFilePos(-1);
    setTAClockOffFilePos(-1);
}

// The casts keep the low bits of a column: an ID of 65537 would arrive as 1. The changed mark is
// left as it was.
void ClerkStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setName(column(ds, "Name", 16));
        setAddress(column(ds, "Address", 100));
        setPhoneH(column(ds, "PhoneH", 20));
        setPhoneW(column(ds, "PhoneW", 20));
        setType(int32_t(integer(ds, "Type")));
        setPassword(uint32_t(integer(ds, "Password")));
        setMode(int32_t(integer(ds, "Mode")));
        setClockOnLocation(int32_t(integer(ds, "ClockOnLocation")));
        setTALastClockOn(number(ds, "TALastClockOn"));
        setTALastClockOff(number(ds, "TALastClockOff"));
        setDefaultJobType(int32_t(integer(ds, "DefaultJobType")));
        const double dob = number(ds, "DOB");
        // A stored 0 counts as no date of birth and becomes today, the same default as in Clear.
        setDOB(dob == 0 ? todayValue() : dob);
        // Null is tested before the conversion, so that an empty column becomes -1 and stays
        // distinct from a stored 0.
        const QVariant on = ds.value(QStringLiteral("TAClockOnFilePos"));
        setTAClockOnFilePos(on.isNull() ? -1 : int32_t(rowInteger(on)));
        const QVariant off = ds.value(QStringLiteral("TAClockOffFilePos"));
        setTAClockOffFilePos(off.isNull() ? -1 : int32_t(rowInteger(off)));
    } catch (const std::exception&) {
        // The fields read so far stay; the caller sees a partly filled clerk.
    }
}

// The clock-on location, the last clock times and the two file positions are loaded but not
// written here, so changing them in the record does not change the row.
void ClerkStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("Name"), Name());
        ds.setValue(QStringLiteral("Address"), Address());
        ds.setValue(QStringLiteral("PhoneH"), PhoneH());
        ds.setValue(QStringLiteral("PhoneW"), PhoneW());
        ds.setValue(QStringLiteral("Type"), Type());
        // Widened first because the field is unsigned: 3000000000 would turn negative as a 32-bit
        // int.
        ds.setValue(QStringLiteral("Password"), qlonglong(Password()));
        ds.setValue(QStringLiteral("Mode"), Mode());
        ds.setValue(QStringLiteral("DefaultJobType"), DefaultJobType());
        ds.setValue(QStringLiteral("DOB"), DOB());
    });
}

void ClerkTypeStruct::Clear() const {
    setNumber(0);
    setChanged(0);
    setName(QString());
    // Bytes 25 and 26 follow directly on the name, which starts at 4 and takes 21 bytes.
    v_.setU8(25, 255);
    v_.setU8(26, 0);
    setUserGroups(0);
    v_.setI32(132, 0);
    // The rights are cleared in place, through a pointer into the record's own bytes.
    ClearAccessRights(v_.sub(AccessRights, AccessRightCount).data());
}

// Leaves number, name and address alone, so the defaults can be applied without losing them; Clear
// sets those three itself.
void CustomerStruct::setFieldDefaults() const {
    v_.setU16(4, 0);
    setChanged(1);
    setHomePhone(QStringLiteral("0"));
    setOtherPhone(QStringLiteral("0"));
    setLoyaltyMember(0);
    v_.setU8(168, 0);
    setMemberID(0);
    v_.setI32(176, 0);
    v_.setI32(180, 0);
    setMemberType(0);
    setAccountHolder(0);
    v_.setI32(188, 0);
    v_.setU8(192, 255);
    v_.setU8(193, 0);
    setAccountLimit(0);
    setAccountBalance(0);
    v_.setI32(204, 0);
    v_.setI32(208, 0);
    // Both dates start as today, not as empty; firstDate and secondDate read them back from the
    // same offsets, 212 and 252.
    setDateWords(v_, 212, today());
    v_.setI32(220, 0);
    v_.setI32(224, 0);
    v_.setTextZ(228, 20, QString());
    v_.setI32(248, 0);
    setDateWords(v_, 252, today());
    v_.setI32(260, 0);
    v_.setI32(264, 0);
    v_.setTextZ(268, 20, QString());
    setPointsBalance(0);
    // Bytes 296 to 303, the last eight of the 304-byte record.
    v_.fill(296, 8, 0);
}

void CustomerStruct::Clear() const {
    setNumber(0);
    setFieldDefaults();
    // A translation can be longer than the English word, so it is cut to 16 characters for the
    // 17-byte field.
    setName(TranslateText(QStringLiteral("Customer")).left(16));
    setAddress(QStringLiteral(" <None>"));
}

void MemberTypeStruct::Clear() const {
    setNumber(0);
    setChanged(0);
    setName(QString());
    v_.setU8(25, 255);
}

void JobCodeStruct::Clear() const {
    setID(0);
    setName(QString());
    setChanged(1);
    v_.setI32(36, 0);
}

// After a failure the fields already read stay: the ID can be the new one while the name is still
// the old one.
void JobCodeStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setName(column(ds, "Name", 32));
    } catch (const std::exception&) {
    }
}

void JobCodeStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("Name"), Name());
    });
}

void JobGroupStruct::Clear() const {
    setID(0);
    setName(QString());
    setChanged(1);
    v_.setI32(36, 0);
}

void JobGroupStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setName(column(ds, "Name", 32));
    } catch (const std::exception&) {
    }
}

void JobGroupStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("Name"), Name());
    });
}

void JobCodeDataStruct::Clear() const {
    setID(0);
    setChanged(1);
    setJobCodeID(0);
    setClerkID(0);
    setRate(0);
    setName(QString());
}

void JobCodeDataStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setJobCodeID(int32_t(integer(ds, "JobCodeID")));
        setClerkID(int32_t(integer(ds, "ClerkID")));
        setRate(number(ds, "Rate"));
        setName(column(ds, "Name", 32));
    } catch (const std::exception&) {
    }
}

void JobCodeDataStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("JobCodeID"), JobCodeID());
        ds.setValue(QStringLiteral("ClerkID"), ClerkID());
        ds.setValue(QStringLiteral("Name"), Name());
        ds.setValue(QStringLiteral("Rate"), Rate());
    });
}

void JobGroupDataStruct::Clear() const {
    setID(0);
    setChanged(1);
    setJobGroupID(0);
    setJobCodeID(0);
}

void JobGroupDataStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setJobGroupID(int32_t(integer(ds, "JobGroupID")));
        setJobCodeID(int32_t(integer(ds, "JobCodeID")));
    } catch (const std::exception&) {
    }
}

void JobGroupDataStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("JobCodeID"), JobCodeID());
        ds.setValue(QStringLiteral("JobGroupID"), JobGroupID());
    });
}

void JobScheduleStruct::Clear() const {
    setID(0);
    setClerkID(0);
    setJobCodeID(0);
    setName(QString());
    setChanged(1);
    // DateTime and day hold the same date in two forms and are set together; code that changes one
    // has to change the other.
    setDateTime(todayValue());
    setDay(platform::toGridDay(today()));
}

void JobScheduleStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(integer(ds, "ID")));
        setClerkID(int32_t(integer(ds, "ClerkID")));
        setName(column(ds, "Name", 32));
        setDateTime(number(ds, "DateTime"));
        // Has to follow setDateTime, because the day is worked out from the value just stored and
        // has no column of its own.
        setDay(platform::toGridDay(platform::fromDateValue(DateTime())));
        setJobCodeID(int32_t(integer(ds, "JobCodeID")));
    } catch (const std::exception&) {
    }
}

// The saved date comes from day(), so a new DateTime without a matching setDay would not reach the
// row.
void JobScheduleStruct::SaveToTable(RowDataset& ds) const {
    saveRow(ds, [&] {
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("ClerkID"), ClerkID());
        ds.setValue(QStringLiteral("JobCodeID"), JobCodeID());
        ds.setValue(QStringLiteral("Name"), Name());
        // The day alone: a time of day in DateTime is not kept.
        ds.setValue(QStringLiteral("DateTime"), platform::toDateValue(platform::fromGridDay(day())));
    });
}

} // namespace tillstore
