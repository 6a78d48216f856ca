// The System section's record and setting lines and the section's export:
//   <e,d>DT, ID (1-20), "Name", Percentage, Price level (1-10)   discount types
//   <e,d>CT, ID (1-100), "Name", User groups                    clerk types
//   <e,d>MT, ID (1-100), "Name"                                  member types
//   <e,d>ME, Media number, "Name", "Type"                        Normal media only
//   <e,d>ER, ID (1-16), "Name", Rate                             exchange rates
//   <e,d>PL, Level (0-11), "Name", Alias                         price level names
//   eLR, Divisor                                                 points redemption
//   <e,d>PN, PLU, "Notes"                                        PLU notes library
//   LG                                                           described, ignored
// Percentages and rates travel with three decimals both ways.
#include <cstring>
#include <mutex>
#include <vector>

#include "localdb/writers.h"
#include "platform/localtables.h"
#include "sales/plunotes.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "setup/rpl/rplprompts.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::Record;
using tillstore::StoreKind;

tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }
tillstore::ListStruct& storeOf(StoreKind k) { return stores().store(k); }

// A name read into an emptied field: false when unreadable or empty.
bool readName(const platform::ByteView& v, size_t offset, size_t width, const char*& c) {
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, 16) || name.isEmpty()) return false;
    v.setRawText(offset, width, name);
    return true;
}

void invalidId(uint16_t line) { ReportRPLLine("Invalid ID", line); }

// The stored record of a keyed store copied into `rec`; false when there is none.
bool stored(tillstore::ListStruct& s, uint16_t number, uint8_t* rec, size_t size) {
    const uint8_t* r = s.FindRecord(number);
    // A record whose number is 0 counts as missing even when the store hands back a pointer. On
    // false `rec` is left as it was, so the callers fill it themselves.
    if (!r || platform::ByteView(const_cast<uint8_t*>(r), 2).u16(0) == 0) return false;
    std::memcpy(rec, r, size);
    return true;
}

// A negative ID empties the whole store, 0 does nothing, and a positive ID deletes one record. The
// key is a zeroed record of full size with just the number set: for ID 7 it holds 7 in its first
// two bytes.
void deleteKeyed(tillstore::ListStruct& s, int32_t id, size_t size) {
    if (id < 0) {
        s.FreeRecords();
    } else if (id > 0) {
        std::vector<uint8_t> key(size, 0);
        platform::ByteView(key.data(), size).setU16(0, uint16_t(id));
        s.DeleteRecord(key.data());
    }
}

void put(tillstore::ListStruct& s, uint16_t number, const uint8_t* data, size_t size) {
    s.PutRecord(number, data, 0, uint32_t(size), true);
}

// ---- DT
RplResult importDiscountType(RplLine& line) {
    using tillstore::DiscountTypeStruct;
    // Each field is read into a variable that starts with the stored value, so a field that the
    // reader leaves alone keeps what the record had. All edits go to a local copy. A malformed
    // field therefore returns before `put` and leaves the store unchanged.
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 255)) return RplResult::Malformed;
    tillstore::ListStruct& s = storeOf(StoreKind::DiscountType);
    if (line.mode == ModeDelete) {
        deleteKeyed(s, id, DiscountTypeStruct::Size);
        return RplResult::Accepted;
    }
    // The upper bound is exclusive and comes from the store: a capacity of 21 takes IDs 1 to 20.
    // An ID outside the range is reported, yet the line still answers Accepted.
    if (id < 1 || id >= int32_t(s.Capacity())) {
        invalidId(line.number);
        return RplResult::Accepted;
    }
    Record<DiscountTypeStruct> rec;
    const bool existed = stored(s, uint16_t(id), rec.data(), DiscountTypeStruct::Size);
    if (!existed) rec.Clear();
    rec.setNumber(uint16_t(id));
    // The snapshot is taken after the number is set, so the number alone never counts as a change.
    // A record that did not exist is covered by `existed` below.
    const QByteArray before = rec.toByteArray();
    QByteArray name = rec.bytes().rawText(4, 21);
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
    rec.bytes().setRawText(4, 21, name);
    double pct = rec.percentage();
    if (!ReadRPLDouble(pct, c)) return RplResult::Malformed;
    rec.setPercentage(pct);
    uint16_t level = rec.priceLevel();
    if (!ReadRPLShort(level, c, 10)) return RplResult::Malformed;
    // A price level of 0 is readable but not stored: the record then keeps the level it had.
    if (level >= 1) rec.setPriceLevel(level);
    put(s, uint16_t(id), rec.data(), DiscountTypeStruct::Size);
    // The record is put back in either case, but the system request is raised just for a new or
    // altered one. Importing an identical line again causes no update.
    if (!existed || rec.toByteArray() != before) line.run->systemRequest = true;
    return RplResult::Accepted;
}

// ---- CT
// The clerks of a clerk type, from the Clerks table; rows numbered 0 are
// removed on the way.
std::vector<uint16_t> clerksOfType(int32_t type) {
    // Collects the numbers in full before returning, so the caller sets its terminal flags after
    // the query is closed and the table lock released. Without a database the list is empty.
    std::vector<uint16_t> out;
    platform::LocalDatabase* db = tillstore::ClerkDatabase();
    if (!db) return out;
    // Held for the delete and the select together, so no other holder of this lock can change the
    // table between them. The mutex is recursive, so a thread that already owns it can enter here.
    std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
    platform::LocalQuery q(*db);
    try {
        localdb::RunStatement(q, {QStringLiteral("delete from Clerks where ID = 0")});
        localdb::FinishQuery(q);
        // The query object is used twice. The delete statement has to be finished and its text
        // cleared before the select is built in the same object.
        q.clear();
        q.add(QStringLiteral("select ID from Clerks where Type = :t order by ID"));
        q.bind(QStringLiteral("t"), type);
        q.Open();
        while (!q.eof()) {
            out.push_back(uint16_t(q.field(0).toInt()));
            q.Next();
        }
    } catch (const std::exception&) {
        // The clerks read so far are flagged.
    }
    q.Close();
    return out;
}

RplResult importClerkType(RplLine& line) {
    using tillstore::ClerkTypeStruct;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 20000)) return RplResult::Malformed;
    tillstore::ListStruct& s = storeOf(StoreKind::ClerkType);
    if (line.mode == ModeDelete) {
        deleteKeyed(s, id, ClerkTypeStruct::Size);
        return RplResult::Accepted;
    }
    if (id < 1 || id > 100) {
        invalidId(line.number);
        return RplResult::Accepted;
    }
    Record<ClerkTypeStruct> rec;
    if (!stored(s, uint16_t(id), rec.data(), ClerkTypeStruct::Size)) rec.Clear();
    const QByteArray before = rec.toByteArray();
    rec.setNumber(uint16_t(id));
    // The name is mandatory here, unlike in a discount type line: an empty one makes the line
    // malformed before anything is stored.
    if (!readName(rec.bytes(), 4, 21, c)) return RplResult::Malformed;
    // The groups are a 32-bit mask held in a signed field. They pass through uint32_t so that the
    // top bit survives: a stored -1 is the text 4294967295, and the export prints it the same way.
    uint32_t groups = uint32_t(rec.userGroups());
    if (!ReadRPLUnsigned(groups, c, 0xFFFFFFFFu)) return RplResult::Malformed;
    rec.setUserGroups(int32_t(groups));
    put(s, uint16_t(id), rec.data(), ClerkTypeStruct::Size);
    // It is the clerks of the type that get flagged, one by one, and just when the type's bytes
    // changed. The record is already in the store by then.
    if (rec.toByteArray() != before)
        for (uint16_t clerk : clerksOfType(id)) tillstore::SetTerminalsClerkFlag(stores().tills(), clerk);
    return RplResult::Accepted;
}

// ---- MT
RplResult importMemberType(RplLine& line) {
    using tillstore::MemberTypeStruct;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 20000)) return RplResult::Malformed;
    tillstore::ListStruct& s = storeOf(StoreKind::MemberType);
    // May be null. Each use below tests it, and the store is changed whether or not there is a
    // database to follow it.
    platform::LocalQuery* q = AnalysisEditionQuery();
    if (line.mode == ModeDelete) {
        deleteKeyed(s, id, MemberTypeStruct::Size);
        if (q && id < 0) localdb::ClearMemberTypesInDB(*q);
        // A single delete reaches the database as a save of an all-zero record under that ID,
        // whereas a negative ID clears the whole table. An ID of 0 touches neither the store nor
        // the table.
        if (q && id > 0) {
            Record<MemberTypeStruct> empty;
            std::memset(empty.data(), 0, MemberTypeStruct::Size);
            localdb::SaveMemberTypeToDB(*q, empty.bytes(), id);
        }
        return RplResult::Accepted;
    }
    if (id < 1 || id > 100) {
        invalidId(line.number);
        return RplResult::Accepted;
    }
    Record<MemberTypeStruct> rec;
    const bool existed = stored(s, uint16_t(id), rec.data(), MemberTypeStruct::Size);
    if (!existed) rec.Clear();
    const QByteArray before = rec.toByteArray();
    rec.setNumber(uint16_t(id));
    if (!readName(rec.bytes(), 4, 21, c)) return RplResult::Malformed;
    // An unchanged member type leaves before both writes, so neither the store nor the database is
    // touched. A new one goes on even if its bytes happen to equal the snapshot.
    if (existed && rec.toByteArray() == before) return RplResult::Accepted;
    put(s, uint16_t(id), rec.data(), MemberTypeStruct::Size);
    if (q) localdb::SaveMemberTypeToDB(*q, rec.bytes(), id);
    return RplResult::Accepted;
}

// ---- ME
// The first media record of that number, walking from the start; a record
// numbered 0 ends the walk.
bool findMedia(uint8_t* out, uint16_t number) {
    // Searches by walking the records instead of asking for the number directly. The match is
    // copied to `out`, which must have room for MediaStruct::Size bytes, so the caller edits a
    // copy and not the store. When nothing matches, `out` is not written.
    const tillstore::ListStruct& s = storeOf(StoreKind::Media);
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* r = s.Next(cursor)) {
        const uint16_t n = platform::ByteView(r, 2).u16(0);
        if (n == 0) return false;
        if (n == number) {
            std::memcpy(out, r, tillstore::MediaStruct::Size);
            return true;
        }
    }
    return false;
}

bool normalMedia(int32_t number) {
    // The range test must come before the cast: -1 would otherwise turn into 4294967295 and be
    // classified as a media number. The short-circuit keeps such values away from
    // MediaNumberClass.
    return number > 0 && number <= 65535 && tillstore::MediaNumberClass(uint32_t(number)) == tillstore::mcNormal;
}

RplResult importMedia(RplLine& line) {
    using tillstore::MediaStruct;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 65535)) return RplResult::Malformed;
    tillstore::ListStruct& s = storeOf(StoreKind::Media);
    platform::LocalQuery* q = AnalysisEditionQuery();
    if (line.mode == ModeDelete) {
        // The order matters. Store and table are emptied first, then the defaults are added to the
        // store, and last they are copied to the table. Copying without the clear would leave rows
        // behind for media that no longer exist.
        if (id < 0) {
            s.FreeRecords();
            if (q) localdb::ClearMediaInDB(*q);
            tillstore::AddDefaultMedia(s);
            if (q) {
                int32_t cursor;
                s.First(cursor);
                while (uint8_t* r = s.Next(cursor)) {
                    const platform::ByteView v(r, MediaStruct::Size);
                    if (v.u16(0) == 0) break;
                    localdb::SaveMediaToDB(*q, v, v.u16(0));
                }
            }
        } else if (id > 0) {
            // A single delete is refused for media that are not normal. The reset of all media
            // above needs no such test because it puts the defaults back itself.
            if (!normalMedia(id)) {
                ReportRPLLine("Unable to modify system media, line#", line.number);
                return RplResult::Accepted;
            }
            Record<MediaStruct> key;
            std::memset(key.data(), 0, MediaStruct::Size);
            key.setNumber(uint16_t(id));
            s.DeleteRecord(key.data());
            if (q) {
                // The key still carries the media number after the delete. It is zeroed again so
                // that the database gets an entirely empty record, with `id` naming the row.
                std::memset(key.data(), 0, MediaStruct::Size);
                localdb::SaveMediaToDB(*q, key.bytes(), id);
            }
        }
        return RplResult::Accepted;
    }
    if (!normalMedia(id)) {
        ReportRPLLine("Unable to modify system media, line#", line.number);
        return RplResult::Accepted;
    }
    Record<MediaStruct> rec;
    // A media that is not found starts from zeroes with its number filled in. The number is thus
    // already part of the snapshot below.
    if (!findMedia(rec.data(), uint16_t(id))) {
        std::memset(rec.data(), 0, MediaStruct::Size);
        rec.setNumber(uint16_t(id));
    }
    const QByteArray before = rec.toByteArray();
    // The name follows the two-byte number directly, at offset 2 and 18 bytes wide, not at offset
    // 4 as in the type records. The line's type text after it is not read.
    if (!readName(rec.bytes(), 2, 18, c)) return RplResult::Malformed;
    // The database is written after the store has taken the record, so a full store leaves the
    // table without a media that the store lacks.
    if (!s.AddRecord(rec.data(), rec.data(), true)) {
        ReportRPLLine("Media store full, media not stored: #", line.number);
        return RplResult::Accepted;
    }
    // A new media always passes this test: its snapshot has a zeroed name, and readName refuses an
    // empty one.
    if (q && rec.toByteArray() != before) localdb::SaveMediaToDB(*q, rec.bytes(), id);
    return RplResult::Accepted;
}

// ---- ER
RplResult importExchangeRate(RplLine& line) {
    using tillstore::ExchangeRateStruct;
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 20000)) return RplResult::Malformed;
    tillstore::ListStruct& s = storeOf(StoreKind::ExchangeRate);
    if (line.mode == ModeDelete) {
        deleteKeyed(s, id, ExchangeRateStruct::Size);
        return RplResult::Accepted;
    }
    if (id < 1 || id > 16) {
        invalidId(line.number);
        return RplResult::Accepted;
    }
    Record<ExchangeRateStruct> rec;
    if (!stored(s, uint16_t(id), rec.data(), ExchangeRateStruct::Size)) {
        // Zeroed before the defaults are set, so that bytes the defaults do not cover have a known
        // value when the records are compared and stored.
        std::memset(rec.data(), 0, ExchangeRateStruct::Size);
        rec.SetDefaults();
    }
    const QByteArray before = rec.toByteArray();
    rec.setNumber(uint16_t(id));
    if (!readName(rec.bytes(), 4, 17, c)) return RplResult::Malformed;
    double rate = rec.rate();
    if (!ReadRPLDouble(rate, c)) return RplResult::Malformed;
    rec.setRate(rate);
    put(s, uint16_t(id), rec.data(), ExchangeRateStruct::Size);
    // The whole record is compared, so a new name is enough to flag the terminals, not just a new
    // rate. A line that leaves every byte equal is still put into the store but flags nothing.
    if (rec.toByteArray() != before) tillstore::SetTerminalsKeypadFlagForKind(stores().tills(), 0);
    return RplResult::Accepted;
}

// ---- PL
// The analysis edition's price level row, written as every price level name
// is: the writer takes level 0 (the zero level) as the removal of row 0, so
// the table holds no row for it; the percentage and price level columns
// of a named level are 0.
void savePriceLevelName(int level, const QByteArray& name, int32_t alias) {
    platform::LocalQuery* q = AnalysisEditionQuery();
    if (!q) return;
    // A failed write leaves the settings block holding the name; the table
    // follows at the next save.
    localdb::SavePLVToDB(*q, QString::fromLatin1(name), alias, level, 0, 0.0f, 0);
}

RplResult importPriceLevelName(RplLine& line) {
    const char* c = line.cursor;
    int32_t level = 0;
    if (!ReadRPLInteger(level, c, 20000)) return RplResult::Malformed;
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    if (line.mode == ModeDelete) {
        // Any negative level is folded to -1, so -5 acts like -1. A level above 11 changes nothing
        // and is accepted without a message.
        if (level <= 11) {
            settings.SetPriceLevelName(level < 0 ? -1 : level);
            line.run->systemRequest = true;
        }
        return RplResult::Accepted;
    }
    if (level > 11) {
        invalidId(line.number);
        return RplResult::Accepted;
    }
    uint8_t* field = settings.PriceLevelName(level);
    // A level for which the settings hold no name field ends here. The check above covers just the
    // upper bound.
    if (!field) return RplResult::Malformed;
    // This view lies directly on the settings block, with no record copy between. Name and alias
    // are therefore both read before the name is written, and a bad alias leaves the settings as
    // they were.
    const platform::ByteView v(field, 21);
    QByteArray name = v.rawText(0, 17);
    const QByteArray before = name;
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
    // Stays -1 when the line has no alias, and is handed to the database like that.
    int32_t alias = -1;
    if (!ReadRPLInteger(alias, c, 50)) return RplResult::Malformed;
    v.setRawText(0, 17, name);
    // Saved even when the name is the same, because the alias may have changed and goes to the
    // database alone. The system request below depends on the name and ignores the alias.
    savePriceLevelName(level, name, alias);
    if (name != before) line.run->systemRequest = true;
    return RplResult::Accepted;
}

// ---- LR
RplResult importRedemptionDivisor(RplLine& line) {
    const char* c = line.cursor;
    // Starts from the current divisor, so an empty field sets the same value again. The line mode
    // is not looked at: a delete line is handled like an enter line.
    uint16_t divisor = tillstore::SystemSettings().pointsRedemptionDivisor();
    if (!ReadRPLShort(divisor, c, 255)) return RplResult::Malformed;
    if (divisor == 0) {
        // A divisor of 0 would divide the points by nothing at the tills.
        ReportRPLLine("Invalid Redemption Divisor: #", line.number);
        return RplResult::Accepted;
    }
    tillstore::SystemSettings().setPointsRedemptionDivisor(divisor);
    return RplResult::Accepted;
}

// ---- PN
RplResult importPLUNote(RplLine& line) {
    const char* c = line.cursor;
    uint16_t plu = 0;
    // A missing number leaves 0 and is refused together with an explicit 0. Failures in this line
    // kind answer Dropped, where the others answer Malformed.
    if (!ReadRPLShort(plu, c, 99999) || plu == 0) return RplResult::Dropped;
    // Deleting a note means storing an empty text through the same call that writes one.
    if (line.mode == ModeDelete)
        return sales::PennockSetMethod(plu, "") ? RplResult::Accepted : RplResult::Dropped;
    QByteArray notes;
    if (!ReadRPLEscapedText(notes, c, sales::PluNotesBufferSize)) return RplResult::Dropped;
    return sales::PennockSetMethod(plu, notes.constData()) ? RplResult::Accepted : RplResult::Dropped;
}

// ---- the section
void writeSystemSection(QByteArray& out, RplExportRun&) {
    // These descriptions are literal text and are not derived from the checks in the import
    // functions. A changed limit or field has to be changed here as well.
    AppendRPLCommentBlock(
        out, "System",
        {"Till Prompts= <e,d>N, Prompt ID, \"Prompt Text\" (upto 16 characters)",
         "Language Strings= <e,d>LG, String ID, \"Default Description\", \"Current Description\" (upto 120 characters)",
         "Note: The Default Description is ignored on the import.",
         "Discount Type= <e,d>DT, ID (1-100), \"Name\" (upto 16 characters), Percentage (0 - 200%), Price Level (1-10)",
         "PLU Notes= <e,d>PN, PLU ID, \"Description\" (upto 300 characters)",
         "Clerk Type= <e,d>CT, ID (1-100), \"Name\" (upto 16 characters), User Groups (0-127)",
         "Member Type= <e,d>MT, ID (1-100), \"Name\" (upto 16 characters)",
         "Media= <e,d>ME, Media ID (1- 65535), \"Name\" (upto 16 characters), \"Type Descriptor\"",
         "Note: The Type Descriptor is ignored on the import. Also default media will be recreated if it is deleted.",
         "Price Level Names= <e,d>PL, ID (1- 10), \"Name\" (upto 16 characters)",
         "Redemption Divisor= eLR, Divisor (1-255)",
         "Exchange Rates= <e,d>ER, ID (1-16), \"Name\" (upto 16 characters), Rate()"});
    // Each prompt line brings its own leading CR LF, so the block is appended directly and not
    // through AppendRPLLine. Called without a handle, it uses the running import's file if there
    // is one.
    out += ExportRPLPromptLines();
    AppendRPLLine(out, "");
    AppendRPLLine(out, "");

    // Walks a store of any kind, taking the record size from the store itself. A record numbered 0
    // is skipped and the walk goes on, unlike the media walk further down, which stops there.
    auto each = [](StoreKind k, const std::function<void(const platform::ByteView&)>& f) {
        const tillstore::ListStruct& s = storeOf(k);
        int32_t cursor;
        s.First(cursor);
        while (uint8_t* r = s.Next(cursor)) {
            const platform::ByteView v(r, s.BaseSize());
            if (v.u16(0) != 0) f(v);
        }
    };
    // The name is read at the same offset and width that the import writes, 4 and 21; both places
    // must change together. Three decimals are printed, so 12.5 appears as 12.500.
    each(StoreKind::DiscountType, [&](const platform::ByteView& v) {
        const tillstore::DiscountTypeStruct d(v);
        AppendRPLLine(out, QString::asprintf("eDT, %hu, ", d.number()).toLatin1() + QuotedRPLText(v.rawText(4, 21)) +
                               QString::asprintf(", %.3lf, %hu", d.percentage(), d.priceLevel()).toLatin1());
    });
    AppendRPLLine(out, "");

    // One byte longer than the size given to the library, so the terminator set in the loop fits
    // behind a note that fills the buffer completely.
    char buffer[sales::PluNotesBufferSize + 1] = {};
    // A PLU of 0 ends the loop. The second call is given no PLU, so the position is kept outside
    // this function, and the loop body must not start another search.
    for (int32_t plu = sales::PennockFindFirstMethod(buffer, sales::PluNotesBufferSize); plu != 0;
         plu = sales::PennockFindNextMethod(buffer, sales::PluNotesBufferSize)) {
        buffer[sales::PluNotesBufferSize] = '\0';
        const QByteArray text(buffer);
        // An empty note is what a delete stores, so it is not exported as a line.
        if (!text.isEmpty())
            AppendRPLLine(out, QString::asprintf("ePN, %i, ", int(plu)).toLatin1() + QuotedRPLText(text));
    }
    AppendRPLLine(out, "");

    each(StoreKind::ClerkType, [&](const platform::ByteView& v) {
        const tillstore::ClerkTypeStruct t(v);
        AppendRPLLine(out, QString::asprintf("eCT,%5u, ", unsigned(t.number())).toLatin1() +
                               QuotedRPLText(v.rawText(4, 21)) +
                               QString::asprintf(", %lu", (unsigned long)uint32_t(t.userGroups())).toLatin1());
    });
    AppendRPLLine(out, "");
    each(StoreKind::MemberType, [&](const platform::ByteView& v) {
        AppendRPLLine(out, QString::asprintf("eMT,%5u, ", unsigned(v.u16(0))).toLatin1() +
                               QuotedRPLText(v.rawText(4, 21)));
    });
    AppendRPLLine(out, "");
    {
        const tillstore::ListStruct& media = storeOf(StoreKind::Media);
        int32_t cursor;
        media.First(cursor);
        while (uint8_t* r = media.Next(cursor)) {
            const platform::ByteView v(r, tillstore::MediaStruct::Size);
            // Stops at number 0 just as findMedia does, so the export lists no media that the
            // import's search could not reach.
            if (v.u16(0) == 0) break;
            // Other media are left out because the import refuses to modify them. That is also why
            // the type text can be the constant "Normal".
            if (!normalMedia(v.u16(0))) continue;
            AppendRPLLine(out, QString::asprintf("eME, %hu, ", v.u16(0)).toLatin1() + QuotedRPLText(v.rawText(2, 18)) +
                                   ", \"Normal\"");
        }
    }
    AppendRPLLine(out, "");
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // All twelve levels are written, the unnamed ones with an empty text, so the number of lines
    // does not depend on the settings.
    for (int level = 0; level <= 11; ++level) {
        const uint8_t* f = settings.PriceLevelName(level);
        const QByteArray name = f ? platform::ByteView(const_cast<uint8_t*>(f), 21).rawText(0, 17) : QByteArray();
        AppendRPLLine(out, QString::asprintf("ePL, %hu, ", uint16_t(level)).toLatin1() + QuotedRPLText(name));
    }
    AppendRPLLine(out, "");
    AppendRPLLine(out, QString::asprintf("eLR, %u", unsigned(settings.pointsRedemptionDivisor())).toLatin1());
    AppendRPLLine(out, "");
    AppendRPLLine(out, "");
    each(StoreKind::ExchangeRate, [&](const platform::ByteView& v) {
        const tillstore::ExchangeRateStruct e(v);
        AppendRPLLine(out, QString::asprintf("eER,%5u, ", unsigned(e.number())).toLatin1() +
                               QuotedRPLText(v.rawText(4, 17)) + QString::asprintf(", %.3lf", e.rate()).toLatin1());
    });
}

} // namespace

// Ties each line code to the sections it belongs to and to its import function. The import
// functions are local to this file, so they are reached through this registration.
void RegisterSystemLineKinds() {
    const uint16_t system = SectionBit(SectionSystem);
    RegisterRPLLineKind("DT", system, FullResetOnDelete::WhenAccepted, importDiscountType);
    RegisterRPLLineKind("CT", system, FullResetOnDelete::WhenAccepted, importClerkType);
    // Member types belong to two sections, so their bits are combined. The cast is needed because
    // `|` on two uint16_t values yields an int.
    RegisterRPLLineKind("MT", uint16_t(system | SectionBit(SectionMember)), FullResetOnDelete::WhenAccepted,
                        importMemberType);
    RegisterRPLLineKind("ME", system, FullResetOnDelete::WhenAccepted, importMedia);
    RegisterRPLLineKind("ER", system, FullResetOnDelete::WhenAcceptedInSection, importExchangeRate);
    RegisterRPLLineKind("PL", system, FullResetOnDelete::WhenAccepted, importPriceLevelName);
    RegisterRPLLineKind("LR", system, FullResetOnDelete::WhenAccepted, importRedemptionDivisor);
    RegisterRPLLineKind("PN", system, FullResetOnDelete::WhenAccepted, importPLUNote);
    // Registered under the tax section, not the system section. The handler accepts the line
    // without reading its fields.
    RegisterRPLLineKind("LG", SectionBit(SectionTax), FullResetOnDelete::WhenAccepted,
                        [](RplLine&) { return RplResult::Accepted; });
}

void RegisterSystemExportSection() { RegisterRPLExportSection(RplExportSection::System, writeSystemSection); }

} // namespace setup::rpl
