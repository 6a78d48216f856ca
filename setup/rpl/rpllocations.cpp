// The Location section's lines and their export:
//   eR, ID (1-255), "Name", Subtotal on display, Clerk mode, Active price levels, Default price level,
//       Member lookup mode, "Input mask", Master till, "Idle string", Idle delay, Scroll mode, Scroll rate,
//       Display mode, "Header", "Trailer", "Instruction escape", "Normal escape", Family ID
//   dR, ID | -1 | , "Name"
//   eRP, Location ID, Member type ID (1-100), Price level (-1, 1-10, 48)
// A line without a location number (or one above 255) names its location
// and creates it when missing. A changed location goes to its tills.
#include <cstring>
#include <vector>

#include "localdb/writers.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::AreaStruct;
using tillstore::Record;
using tillstore::TillStruct;

// Highest member type ID with a price level per location. Import uses it as the reading limit for
// the type and export skips types above it, so both ends cover 1 to 100.
constexpr int MemberTypes = 100;

tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }
tillstore::ListStruct& areas() { return stores().store(tillstore::StoreKind::Area); }

// Reads one quoted field into a fixed-width text slot of the record. The limit allows three
// characters per stored one, since a byte may be written as \xx, plus four more: 40 characters
// give 124. The cut to length comes after unescaping, so an escape counts as one character and is
// not split. The callers pass a width larger than the length.
bool readText(const Record<AreaStruct>& rec, size_t offset, size_t width, const char*& c, int length) {
    QByteArray t = rec.bytes().rawText(offset, width);
    if (!ReadRPLQuotedText(t, c, length * 3 + 4)) return false;
    UnescapeRPLText(t);
    rec.bytes().setRawText(offset, width, t.left(length));
    return true;
}

// A byte field that keeps the stored value unless the read value lies in
// [low, high].
bool readByteIn(const Record<AreaStruct>& rec, size_t offset, const char*& c, uint8_t low, uint8_t high) {
    // Starting from the stored byte lets a field that yields no new value keep the old one.
    uint8_t v = rec.bytes().u8(offset);
    if (!ReadRPLByte(v, c, high)) return false;
    // A value below low is dropped without failing the line. With the range 1 to 10 of the default
    // price level, a read 0 leaves the stored level in place and reading goes on with the next
    // field.
    if (v >= low) rec.bytes().setU8(offset, v);
    return true;
}

bool readByte(const Record<AreaStruct>& rec, size_t offset, const char*& c, uint8_t high) {
    return readByteIn(rec, offset, c, 0, high);
}

bool readInteger(const Record<AreaStruct>& rec, size_t offset, const char*& c, int32_t high) {
    int32_t v = rec.bytes().i32(offset);
    if (!ReadRPLInteger(v, c, high)) return false;
    rec.bytes().setI32(offset, v);
    return true;
}

bool readShort(const Record<AreaStruct>& rec, size_t offset, const char*& c, uint32_t high) {
    uint16_t v = rec.bytes().u16(offset);
    if (!ReadRPLShort(v, c, high)) return false;
    rec.bytes().setU16(offset, v);
    return true;
}

// Copies the record to the local database, only when AnalysisEditionQuery gives a query. The
// number is passed separately because a deletion sends a record of zeros, which no longer carries
// it.
void mirror(const Record<AreaStruct>& rec, uint16_t number) {
    if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::SaveLocationToDB(*q, rec.bytes(), number);
}

// The tills of the location lose it and get the Area update.
void clearTerminalsArea(uint16_t location) {
    tillstore::ListStruct& tills = stores().tills();
    tillstore::GroupedWrites group(tills);
    Record<TillStruct> till;
    int32_t cursor;
    tills.First(cursor);
    // Each till is read as a copy, so a change reaches the store only through AddRecord. The first
    // till with ID 0 ends the scan.
    while (tills.ReadNext(cursor, till.data(), 0, TillStruct::Size)) {
        if (till.tillId() == 0) break;
        if (till.areaNumber() != int32_t(location)) continue;
        till.setAreaNumber(0);
        till.setUpdate(tillstore::ukArea, 1);
        tills.AddRecord(till.data(), till.data(), true);
    }
    // The writes of the whole loop belong to one group, committed once here.
    group.Commit();
}

// Takes the location from its tills first, so none of them still points at a number that is gone.
// The record is only a search key with the number set; it is zeroed again before it goes to the
// database copy.
void deleteLocation(uint16_t number) {
    clearTerminalsArea(number);
    Record<AreaStruct> key;
    std::memset(key.data(), 0, AreaStruct::Size);
    key.setNumber(number);
    areas().DeleteRecord(key.data());
    std::memset(key.data(), 0, AreaStruct::Size);
    mirror(key, number);
}

// The stored location of that name, 0 when there is none.
uint16_t locationNamed(const QByteArray& name) {
    // Walks the location list and returns the first match. The comparison is exact, including
    // case, so the caller must pass a name already unescaped and cut to 16 characters, as it is
    // stored. Records numbered 0 are skipped, which keeps 0 free to mean no match.
    int32_t cursor;
    areas().First(cursor);
    while (uint8_t* r = areas().Next(cursor)) {
        const platform::ByteView v(r, AreaStruct::Size);
        if (v.u16(0) != 0 && v.rawText(3, 17) == name) return v.u16(0);
    }
    return 0;
}

// Handles both modes of the R line. A delete takes -1 for all, a number or a name. An edit works
// on a copy of the stored or a new record and stores it only after the last field has been read,
// so a malformed line leaves the store as it was.
RplResult importLocation(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 255)) return RplResult::Malformed;
    if (line.mode == ModeDelete) {
        if (id < 0) {
            std::vector<uint16_t> numbers;
            int32_t cursor;
            // The numbers are gathered before the list is emptied, because the tills of each
            // location must be found and cleared by number.
            areas().First(cursor);
            while (uint8_t* r = areas().Next(cursor)) numbers.push_back(platform::ByteView(r, 2).u16(0));
            for (uint16_t n : numbers) clearTerminalsArea(n);
            areas().FreeRecords();
            if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::ClearLocationsInDB(*q);
            return RplResult::Accepted;
        }
        if (id == 0) {
            QByteArray name;
            if (!ReadRPLQuotedText(name, c, 16 * 3 + 4)) return RplResult::Malformed;
            UnescapeRPLText(name);
            // An empty name gives 0 and so deletes nothing.
            id = name.isEmpty() ? 0 : locationNamed(name.left(16));
        }
        // Deleting a location that is not stored is accepted and changes nothing.
        if (id > 0 && areas().FindRecord(uint16_t(id))) deleteLocation(uint16_t(id));
        return RplResult::Accepted;
    }
    if (id < 0) return RplResult::Malformed;

    Record<AreaStruct> rec;
    if (const uint8_t* stored = id ? areas().FindRecord(uint16_t(id)) : nullptr) {
        std::memcpy(rec.data(), stored, AreaStruct::Size);
    } else {
        rec.Clear();
        // A number that is given but not stored creates the location under that number. With 0 the
        // record is only a placeholder until the name has been looked up below.
        rec.setNumber(uint16_t(id));
    }
    QByteArray name = rec.bytes().rawText(3, 17);
    if (!ReadRPLQuotedText(name, c, 16 * 3 + 4)) return RplResult::Malformed;
    UnescapeRPLText(name);
    name = name.left(16);
    // A location needs a name, even when its number is given.
    if (name.isEmpty()) return RplResult::Malformed;
    bool existed = id != 0 && areas().FindRecord(uint16_t(id)) != nullptr;
    if (id == 0) {
        const uint16_t found = locationNamed(name);
        if (found) {
            // The whole stored record replaces the placeholder, so fields the line does not change
            // keep their stored values.
            std::memcpy(rec.data(), areas().FindRecord(found), AreaStruct::Size);
            existed = true;
        } else {
            // The first free number with the location defaults; stored with
            // the rest of the line.
            uint16_t free = 0;
            // Takes the lowest slot that has no record or holds number 0: with 1, 2 and 4 in use
            // the new location gets 3. Number 0 is never handed out, and a full list refuses the
            // line.
            for (uint32_t n = 1; n < areas().Capacity() && free == 0; ++n) {
                uint8_t* slot = nullptr;
                areas().GetRecordPointer(n, slot);
                if (!slot || platform::ByteView(slot, 2).u16(0) == 0) free = uint16_t(n);
            }
            if (free == 0) return RplResult::Malformed;
            rec.Clear();
            rec.setNumber(free);
        }
    }
    // The snapshot is taken before the name is written, so a rename alone counts as a change. For
    // a new location it stays empty and therefore differs from any record, which makes the tills
    // get the update.
    const QByteArray before = existed ? rec.toByteArray() : QByteArray();
    rec.bytes().setRawText(3, 17, name);

    // The calls follow the order of fields in the line, not the order of offsets in the record,
    // and each one moves the cursor to the next field. They must stay in step with the order
    // written by writeLocationSection. The first failure stops the chain.
    if (!readByte(rec, 914, c, 1) || !readByte(rec, 21, c, 4) || !readShort(rec, 962, c, 65535) ||
        !readByteIn(rec, 20, c, 1, 10) || !readByte(rec, 915, c, 4) || !readText(rec, 916, 41, c, 40) ||
        !readShort(rec, 958, c, 99999) || !readText(rec, 22, 110, c, 108) || !readInteger(rec, 132, c, 255) ||
        !readByte(rec, 137, c, 2) || !readInteger(rec, 140, c, 255) || !readByte(rec, 136, c, 2) ||
        !readText(rec, 144, 257, c, 256) || !readText(rec, 401, 257, c, 256) || !readText(rec, 966, 41, c, 40) ||
        !readText(rec, 1007, 41, c, 40) || !readShort(rec, 2704, c, 255))
        return RplResult::Malformed;

    const uint16_t number = rec.number();
    areas().PutRecord(number, rec.data(), 0, uint32_t(AreaStruct::Size), true);
    // Importing an unchanged location stores it again but flags no tills and leaves the database
    // copy alone.
    if (rec.toByteArray() != before) {
        tillstore::SetTerminalsAreaFlag(number, stores().tills());
        mirror(rec, number);
    }
    return RplResult::Accepted;
}

// Sets the price level of one member type at a location that must already be stored. It changes
// the stored record in place, so all checks come before the first write. A delete line is accepted
// without touching the record.
RplResult importMemberTypePriceLevel(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Accepted;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 255)) return RplResult::Malformed;
    uint8_t* stored = id > 0 ? areas().FindRecord(uint16_t(id)) : nullptr;
    if (!stored) return RplResult::Malformed;
    uint16_t type = 0;
    if (!ReadRPLShort(type, c, MemberTypes)) return RplResult::Malformed;
    // A type that is still 0 after reading names nothing to change, so the line is passed over as
    // accepted.
    if (type == 0) return RplResult::Accepted;
    int32_t level = -1;
    if (!ReadRPLInteger(level, c, 48)) return RplResult::Malformed;
    // Allows no level (-1), the levels 1 to 10 and 48. The reading limit of 48 alone would let 0
    // or 12 through; here they refuse the line.
    if (!(level == -1 || (level >= 1 && level <= 10) || level == 48)) return RplResult::Malformed;
    const AreaStruct area(platform::ByteView(stored, AreaStruct::Size));
    // An unchanged level ends here, which spares the location's tills from sending all members
    // again.
    if (area.memberTypePriceLevel(type) == level) return RplResult::Accepted;
    area.setMemberTypePriceLevel(type, level);
    // The location's tills send every member again, changed in memory.
    tillstore::ListStruct& tills = stores().tills();
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* r = tills.Next(cursor)) {
        const TillStruct till(platform::ByteView(r, TillStruct::Size));
        if (till.tillId() == 0) break;
        if (till.areaNumber() != id) continue;
        till.setUpdate(tillstore::ukMembers, 1);
        tillstore::SetPendingListAll(till, TillStruct::PendingMembers);
    }
    // The record was already changed through the pointer into the list; this call hands the same
    // bytes back to the store.
    areas().PutRecord(uint16_t(id), stored, 0, uint32_t(AreaStruct::Size), true);
    return RplResult::Accepted;
}

// Export counterpart of readText; the offset and width must be the same as those used there.
QByteArray quoted(const platform::ByteView& v, size_t offset, size_t width) {
    return QuotedRPLText(v.rawText(offset, width));
}

// Writes the comment block, then for each exported location its eR line followed by its eRP lines.
void writeLocationSection(QByteArray& out, RplExportRun& run) {
    AppendRPLCommentBlock(
        out, "Location",
        {"Locations = <e,d>R, ID (1-255), \"Name\" (16 characters), Subtotal on display (0=off, 1 = on), Clerk Mode "
         "(0=off, 1=single, 2=multi, 3=fast), Active Price Levels (bit 0 = unused, bit 1 = PriceLevel 1, bit 2 = "
         "PriceLevel 2, ...., bit 10 = Pricelevel 10), Default price level (1-10), Member Lookup Mode (1=Must exist, "
         "2=All are valid, 4=security), InputMask (\"---XXXXX-----\" upto 40 characters), MasterTill (Till id), "
         "\"Idle String\" (upto 100 characters), Idle String Delay (0-255 seconds), Scroll Mode (0=None, 1=On, 2 = "
         "Auto), Scroll Rate (x0.1 seconds), Display Mode (0=None, 1=On, 2 = Auto), \"Receipt Header\" (upto 256 "
         "charaters), \"Receipt Trailer\" (upto 256 charaters), \"Instruction Escape Code\" (upto 40 characters), "
         "\"Normal Escape Code\" (upto 40 characters), FamilyID(1-255)",
         "Note: hex codes are entered into the header, trailer & escape codes by using the \\xx format.",
         "Delete all = dR, -1",
         "Member Type Price levels by Location = eRP, LocationID (1-255), MemberTypeID (1-100), Price Level (-1= No "
         "Price Level, 1 = Price level 1), 2 = Price level 2, 3 = Price level 3, 4 = Price level 4, 5 = Price level "
         "5, 6 = Price level 6, 7 = Price level 7, 8 = Price level 8, 9 = Price level 9, 10 = Price level 10, 48 = "
         "Open Drawer",
         "Note: The Location must exist otherwise an invalid line error will be generated."});
    const tillstore::ListStruct& memberTypes = stores().store(tillstore::StoreKind::MemberType);
    int32_t cursor = 0;
    areas().First(cursor);
    QByteArray record;
    // A local copy goes into the loop, so run.singleArea keeps its value.
    uint16_t single = run.singleArea;
    while (NextAreaForExport(cursor, record, run.sections[SectionLocation], single)) {
        const platform::ByteView v(reinterpret_cast<uint8_t*>(record.data()), AreaStruct::Size);
        const AreaStruct a(v);
        if (a.number() == 0) continue;  // a single location that is not stored
        // The fields from here on are in the order in which importLocation reads them back.
        QByteArray text = QString::asprintf("eR, %hu, ", a.number()).toLatin1() + quoted(v, 3, 17);
        text += QString::asprintf(", %i, %i, %i, %i, %i, ", int(a.runningSubtotal()), int(a.clerkMode()),
                                  int(a.activePriceLevels()), int(a.defaultPriceLevel()), int(a.memberLookupMode()))
                    .toLatin1() +
                quoted(v, 916, 41);
        text += QString::asprintf(", %hu, ", a.masterTill()).toLatin1() + quoted(v, 22, 110);
        text += QString::asprintf(", %i, %i, %i, %i, ", int(a.idleDelay()), int(a.scrollMode()), int(a.scrollRate()),
                                  int(a.displayMode()))
                    .toLatin1() +
                quoted(v, 144, 257) + ", " + quoted(v, 401, 257) + ", " + quoted(v, 966, 41) + ", " +
                quoted(v, 1007, 41) + QString::asprintf(",%hu", a.familyNumber()).toLatin1();
        // The eR line has to come before the location's eRP lines, because import refuses an eRP
        // line whose location is not stored.
        AppendRPLLine(out, text);
        int32_t typeCursor;
        memberTypes.First(typeCursor);
        // Every stored member type from 1 to 100 gets a line, also when its level is -1. Importing
        // the file therefore also takes away a level set in the meantime: "eRP, 3, 7, -1" clears
        // type 7 at location 3.
        while (uint8_t* t = memberTypes.Next(typeCursor)) {
            const uint16_t type = platform::ByteView(t, 2).u16(0);
            if (type == 0 || type > MemberTypes) continue;
            AppendRPLLine(out, QString::asprintf("eRP, %hu, %hu, %i", a.number(), type,
                                                 int(a.memberTypePriceLevel(type)))
                                   .toLatin1());
        }
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterLocationLineKinds() {
    // Deleting a location already flags the tills that used it, and the R kind is registered with
    // no full reset on delete. For RP a delete changes nothing in the importer, but its Accepted
    // result is what the WhenAccepted setting goes by.
    RegisterRPLLineKind("R", SectionBit(SectionLocation), FullResetOnDelete::Never, importLocation);
    RegisterRPLLineKind("RP", SectionBit(SectionStock), FullResetOnDelete::WhenAccepted, importMemberTypePriceLevel);
}

void RegisterLocationExportSection() { RegisterRPLExportSection(RplExportSection::Location, writeLocationSection); }

} // namespace setup::rpl
