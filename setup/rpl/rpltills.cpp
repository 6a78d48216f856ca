// The Till section's line Z and its export:
//   eZ, Till ID, "Name", "Location name", "Keypad name", Receipt mode, Journal mode {, Device type}
//   dZ, Till ID | -1
// A Z line changes a till the store holds; it never creates one. Locations
// and keypads are named and made when missing.
#include <cstring>

#include "localdb/writers.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"

namespace setup::rpl {

namespace {

using tillstore::AreaStruct;
using tillstore::KeypadStruct;
using tillstore::Record;
using tillstore::TillStruct;

// The stores object must exist before a Z line is read or a section written, because the pointer
// is dereferenced at each call.
tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }

// Reads one quoted name. The 16-character cut comes after unescaping, so an escape sequence counts
// as the character it stands for and is not split; the raw field may therefore be longer, up to
// the 52 passed as limit. On failure the caller's text stays as it was.
bool readName(QByteArray& text, const char*& c) {
    QByteArray t = text;
    if (!ReadRPLQuotedText(t, c, 16 * 3 + 4)) return false;
    UnescapeRPLText(t);
    text = t.left(16);
    return true;
}

// The mode the record holds now goes in as the starting value, and a failed read returns before
// anything is written back. The bytes change although the record is passed as const, because the
// view writes through to its buffer.
bool readMode(const Record<TillStruct>& till, size_t offset, const char*& c) {
    uint16_t mode = till.bytes().u16(offset);
    if (!ReadRPLShort(mode, c, 3)) return false;
    till.bytes().setU16(offset, mode);
    return true;
}

// Handles both dZ and eZ. The fields are parsed in full before a location or keypad is entered or
// the till stored, so a malformed eZ line changes nothing in the stores. A line that is well
// formed but cannot be applied, such as one for an unknown till, still counts as accepted.
RplResult importTill(RplLine& line) {
    const char* c = line.cursor;
    tillstore::ListStruct& tills = stores().tills();
    int32_t id = 0;
    ReadRPLInteger(id, c, 65535);
    if (line.mode == ModeDelete) {
        platform::LocalQuery* q = AnalysisEditionQuery();
        // A negative ID empties the whole till list, a positive one deletes that till if it is
        // found, and 0 deletes nothing. The local database follows when there is a query for it.
        if (id < 0) {
            tills.FreeRecords();
            if (q) localdb::ClearTillsInDB(*q);
        } else if (id > 0 && tills.FindRecord(uint16_t(id))) {
            Record<TillStruct> key;
            std::memset(key.data(), 0, TillStruct::Size);
            key.setTillId(uint16_t(id));
            tills.DeleteRecord(key.data());
            if (q) {
                // The key is cleared again, its ID included, so the database gets an all-zero
                // record under the deleted till's number.
                std::memset(key.data(), 0, TillStruct::Size);
                localdb::SaveTillToDB(*q, key.bytes(), id);
            }
        }
        return RplResult::Accepted;
    }
    Record<TillStruct> till;
    // An ID outside 1 to 65535 becomes 0 here instead of being cut to 16 bits, where 65537 would
    // turn into till 1.
    till.setTillId(id > 0 && id <= 65535 ? uint16_t(id) : 0);
    if (!FindTillByID(till, tills)) {
        tillstore::PostActivityLine(
            QString::asprintf("Till %li is not available to be updated on this system, line #%hu", long(id),
                              line.number),
            platform::Ordinary);
        return RplResult::Accepted;
    }
    // The reader starts from the till's present name. The field takes 17 bytes at offset 2, one
    // more than the 16 characters readName keeps.
    QByteArray name = till.bytes().rawText(2, 17);
    if (!readName(name, c)) return RplResult::Malformed;
    // These two start empty, unlike the name: an empty text on the line means that the till keeps
    // the location or keypad number it has.
    QByteArray area, keypad;
    if (!readName(area, c) || !readName(keypad, c)) return RplResult::Malformed;
    // The modes go straight into the local record. If a later field is malformed they are dropped
    // with it, since the store is not written until AddRecord.
    if (!readMode(till, 2133, c) || !readMode(till, 2137, c)) return RplResult::Malformed;
    // The device type is optional on the line and the export below does not write it, so the
    // till's present type is the starting value.
    uint16_t device = till.deviceType();
    if (!ReadRPLShort(device, c, 20)) return RplResult::Malformed;

    // A location or keypad the store has no room for leaves the till as it
    // was rather than taking it off its location or keypad.
    int32_t areaNumber = till.areaNumber(), keypadNumber = till.keypadNumber();
    if (!area.isEmpty()) {
        Record<AreaStruct> a;
        std::memset(a.data(), 0, AreaStruct::Size);
        a.bytes().setRawText(3, 17, area);
        EnterAreaByName(a, stores().store(tillstore::StoreKind::Area));
        // Number 0 after the call means that the location was neither found nor made.
        if (a.number() == 0) {
            ReportRPLLine("Location store full, till not stored: #", line.number);
            return RplResult::Accepted;
        }
        areaNumber = a.number();
    }
    if (!keypad.isEmpty()) {
        // A keypad is entered by its header alone, so a buffer of HeaderSize bytes is enough. h is
        // a view of that buffer, and the number read from it below is the one the call left there.
        QByteArray header(KeypadStruct::HeaderSize, '\0');
        const KeypadStruct h(platform::ByteView(reinterpret_cast<uint8_t*>(header.data()), KeypadStruct::HeaderSize));
        h.bytes().setRawText(3, 20, keypad);
        EnterKeypadByName(h, stores().store(tillstore::StoreKind::Keypad));
        if (h.number() == 0) {
            ReportRPLLine("Keypad store full, till not stored: #", line.number);
            return RplResult::Accepted;
        }
        keypadNumber = h.number();
    }
    till.bytes().setRawText(2, 17, name);
    till.setAreaNumber(areaNumber);
    till.setKeypadNumber(keypadNumber);
    till.setDeviceTypeByte(uint8_t(device));
    // Set before AddRecord so that the stored record and the database copy both carry the mark.
    till.setUpdate(tillstore::ukTill, 1);
    tills.AddRecord(till.data(), till.data(), true);
    if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::SaveTillToDB(*q, till.bytes(), till.tillId());
    return RplResult::Accepted;
}

void writeTillSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Till",
        {"Till = <e,d>Z, Till ID, \"Name\" (16 characters), \"Area Name\", \"Keypad Name\", Receipt Mode (0=Off, 1=On, "
         "2=Auto), Journal Mode (0=Off, 1=On, 2=Auto)",
         "Delete all = dZ, -1",
         "Note: Editing a Till ID that does not exist on the system will result in an invalid line error."});
    const tillstore::ListStruct& tills = stores().tills();
    const tillstore::ListStruct& areas = stores().store(tillstore::StoreKind::Area);
    const tillstore::ListStruct& keypads = stores().store(tillstore::StoreKind::Keypad);
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* r = tills.Next(cursor)) {
        const TillStruct t(platform::ByteView(r, TillStruct::Size));
        // A till with ID 0 ends the section; records behind it are not written.
        if (t.tillId() == 0) break;
        QByteArray area, keypad;
        // A till without a location, or whose location is no longer in the store, is written with
        // an empty name. On import that leaves the location of the existing till alone.
        if (t.areaNumber() > 0)
            if (uint8_t* a = areas.FindRecord(uint32_t(t.areaNumber())))
                area = platform::ByteView(a, AreaStruct::Size).rawText(3, 17);
        if (t.keypadNumber() > 0)
            if (uint8_t* k = keypads.FindRecord(uint32_t(t.keypadNumber())))
                keypad = platform::ByteView(k, KeypadStruct::HeaderSize).rawText(3, 20);
        // Till 7 with receipt mode 1 and journal mode 0 starts with "eZ,    7, " and ends with ",
        // 1, 0". The order of the fields must match the order in which importTill reads them.
        AppendRPLLine(out, QString::asprintf("eZ,%5u, ", unsigned(t.tillId())).toLatin1() +
                               QuotedRPLText(t.bytes().rawText(2, 17)) + ", " + QuotedRPLText(area) + ", " +
                               QuotedRPLText(keypad) +
                               QString::asprintf(", %i, %i", int(t.receiptMode()), int(t.journalMode())).toLatin1());
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterTillLineKind() {
    // Edit and delete lines share the one handler, which tells them apart by line.mode.
    RegisterRPLLineKind("Z", SectionBit(SectionTill), FullResetOnDelete::Never, importTill);
}

void RegisterTillExportSection() { RegisterRPLExportSection(RplExportSection::Till, writeTillSection); }

} // namespace setup::rpl
