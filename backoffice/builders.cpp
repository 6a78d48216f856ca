/*
 * Builds the messages that carry back-office data to a till, and brings the record stores behind
 * them up to date with the database. A typical send resolves the till's area, loads its till
 * record where needed, refreshes the record caches it draws on, and only then hands over to a
 * sender or packs entries into a series itself. Database reads go through SQLUpdateContext or the
 * job's own director, while the stores and the stored till records are touched only inside OnMain.
 * A false answer reports a failure to the caller; a job that cannot apply to the till closes its
 * row and answers true. Cache refreshes compare change stamps, build records aside and swap them
 * in with the new stamp.
 */
#include "backoffice/builders.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <mutex>

#include "backoffice/recordimages.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/events/event.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockmini.h"
#include "objects/venue/clerk.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/exchangerate.h"
#include "objects/venue/keypadparts.h"
#include "objects/venue/rule.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/tillkinds.h"
#include "platform/cp1252.h"
#include "tillstore/bitsets.h"
#include "tillstore/devicerecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"
#include "updates/keypadupdate.h"
#include "updates/plusources.h"
#include "updates/senders.h"
#include "updates/tillarea.h"
#include "updates/updateframe.h"

namespace backoffice {

using framework::db::SqlInt;
using objects::rows::TRowColumn;
using objects::rows::TRowSpec;
using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {
using K = framework::db::TColumnKind;

// The spec is a function-local static, built once on first use, so the reference handed out stays
// valid and DeclareBuilderRows and the clerk loads share one description.
const TRowSpec& ClerkRowSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TClerk>(
        {"LogicalID", "FullName", "FirstName", "LastName", "ClerkTypeID", "Password"});
    return s;
}
const TRowSpec& ClerkTypeAccessLevelSpec() {
    // The clerk type's own link table.
    static const TRowSpec s = [] {
        // Table and column names come from the venue's link spec, so a renamed link table needs no
        // change here. Both columns are plain integers: the owning clerk type's ID and the access
        // level's ID.
        const objects::venue::TLinkSpec& link = objects::venue::ClerkTypeAccessLevelSpec();
        return TRowSpec{link.table, {{link.ownerColumn, K::Integer}, {link.linkedColumn, K::Integer}}};
    }();
    return s;
}

// The decimal number of a text; 0 when it is not one.
uint32_t decimal(const QString& s) {
    bool ok = false;
    // Surrounding blanks are dropped and the whole rest must be a number: " 0042 " gives 42, while
    // "12a", "-5" and anything above 4294967295 give 0.
    const uint v = s.trimmed().toUInt(&ok);
    return ok ? v : 0;
}

// Fits a text to exactly `width` bytes. It converts to the code page first, so cutting and filling
// count bytes as the till stores them: "Bar" at width 16 becomes three letters and thirteen
// spaces.
QByteArray padded(const QString& s, int width) {
    return platform::toCp1252(s).left(width).leftJustified(width, ' ');
}

// The till's stored record copied out on the main thread; false when the
// store has none.
bool storedTillCopy(TThreadSQLTillUpdate& t, const TillStruct& out) {
    bool found = false;
    const uint16_t till = t.TillID();
    t.OnMain([&] {
        // The pointer belongs to the store and is used only inside this call; the worker gets a
        // copy, so later changes to the store cannot reach the record it is working on.
        uint8_t* rec = nullptr;
        tillstore::FindTillRecord(rec, till);
        if (rec) {
            out.bytes().copyIn(0, rec, TillStruct::Size);
            found = true;
        }
    });
    return found;
}
void writeBackTill(TThreadSQLTillUpdate& t, const TillStruct& rec) {
    const uint16_t till = t.TillID();
    t.OnMain([&] {
        // The record is looked up again instead of reusing an earlier pointer, since the store may
        // have changed between the two main-thread calls. When the till has no record any more,
        // nothing is written.
        uint8_t* stored = nullptr;
        tillstore::FindTillRecord(stored, till);
        if (stored) std::memcpy(stored, rec.data(), TillStruct::Size);
    });
}

// The common first step: the area, or the row closed as passed with the
// error line (answer false, the builder then answers true).
bool commonArea(TThreadSQLTillUpdate& t, const AreaStruct& area, const TillStruct* till = nullptr) {
    // On success the row is left alone and the caller goes on to send. On failure the row is
    // closed here, so a caller has only to return true and must not close it again.
    if (LoadTillAreaFromSQL(t, area, till)) return true;
    area.bytes().fill(0, AreaStruct::Size, 0);
    t.CloseUpdate(t.UpdateID(), true, false);
    PostOrdinaryLine(QStringLiteral("Error: Location not assigned to till %1").arg(t.TillID()));
    return false;
}

// The common till-record step: the stored record reloaded from the back
// office without ports; false with the line when the store has none.
bool commonTill(TThreadSQLTillUpdate& t, const TillStruct& rec, const char* who, bool ordinary) {
    // Unlike commonArea, a failure here does not close the row; the callers pass it on by
    // returning false. `ordinary` only chooses which of the two logs gets the line.
    if (!storedTillCopy(t, rec)) {
        const QString line = QStringLiteral("Unable  to load till struct, %1, Till %2").arg(QLatin1String(who)).arg(t.TillID());
        ordinary ? PostOrdinaryLine(line) : PostStatusLine(line);
        return false;
    }
    LoadTillRecordFromSQL(SQLUpdateContext, t.TillID(), rec, false);
    return true;
}

// The table's change stamp; 0 when it has no row. Throws when the server
// fails.
double tableStamp(TThreadSQLTillUpdate& t, const QString& table) {
    // Bound parameters go through Run, which is called on the concrete Qt director, so another
    // kind of director is refused by exception rather than skipped.
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(t.Director());
    if (!d) throw std::runtime_error("no back-office director");
    auto q = d->Run(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = ?"),
                    {framework::db::SqlText(table)});
    if (!q || !q->IsSuccessful()) throw std::runtime_error("table states could not be read");
    // With 0 for a table that has no stamp row, a store whose stamp is -1 is still built once, and
    // from then on its stamp of 0 counts as current.
    if (q->IsEmpty()) return 0;
    return q->Field(0).AsDateTime();
}

// Replaces (or, with `add`, adds to) a store's records and sets its stamp,
// in one main-thread call: the stores belong to the main thread, so this is
// the one place a reload meets their readers, and the records were built
// aside beforehand, so a failed load never leaves a store half written.
// Keyed stores take each record at its number; sequential ones in the
// order given. `also` runs inside the same call, after the records.
// The records a cache builds aside before they replace the store's, one
// after another in one buffer. The building thread keeps the buffer from
// one build to the next, so a reload of 20,000 PLUs neither allocates per
// record nor takes fresh pages every time.
class BuiltRecords {
public:
    // Claims the thread's kept buffer when it is free. If another BuiltRecords on the same thread
    // already holds it, this one falls back to its own vector, so two builds alive at once never
    // write into each other. Clearing keeps the capacity, which is what makes the reuse pay.
    BuiltRecords() {
        if (!kept().inUse) {
            bytes_ = &kept().bytes;
            kept().inUse = true;
        } else {
            bytes_ = &own_;
        }
        bytes_->clear();
    }
    // Only the object that points at the kept buffer may release it; one using its own vector must
    // leave the flag as it is.
    ~BuiltRecords() {
        if (bytes_ == &kept().bytes) kept().inUse = false;
    }
    BuiltRecords(const BuiltRecords&) = delete;
    BuiltRecords& operator=(const BuiltRecords&) = delete;
    // A plain copy of the pointer would be wrong for a private buffer, because own_ lives at a new
    // address after the move. The source is then pointed at its own vector, so its destructor does
    // not release the kept buffer the new object now holds.
    BuiltRecords(BuiltRecords&& other) noexcept : own_(std::move(other.own_)), spans_(std::move(other.spans_)) {
        bytes_ = other.bytes_ == &other.own_ ? &own_ : other.bytes_;
        other.bytes_ = &other.own_;
    }

    void Reserve(size_t count, size_t size) {
        // Room for every record is taken up front, so the Adds that follow stay within it as long
        // as no more than `count` records of `size` bytes are made. It is a hint only: Add grows
        // the buffer when needed.
        bytes_->reserve(count * size);
        spans_.reserve(count);
    }
    // A zeroed record of `size` bytes at the end; its view holds until the next Add.
    platform::ByteView Add(size_t size) {
        const size_t at = bytes_->size();
        // The resize writes zeroes over bytes left from an earlier build, so a field a copier does
        // not set reads as 0. It may also move the buffer, which is why spans hold offsets and not
        // pointers.
        bytes_->resize(at + size, 0);
        spans_.push_back({at, size});
        return platform::ByteView(bytes_->data() + at, size);
    }
    // Takes back the record Add made last.
    void DropLast() {
        // Needs at least one record. The buffer is cut back to where the last record began, so a
        // builder can Add first, try to fill the record in place, and withdraw it if the copier
        // refuses.
        bytes_->resize(spans_.back().first);
        spans_.pop_back();
    }
    void Push(const QByteArray& record) {
        // Copies a record that was finished elsewhere; it may be of any length, since each span
        // keeps its own size.
        Add(size_t(record.size())).copyIn(0, record.constData(), size_t(record.size()));
    }
    size_t Count() const { return spans_.size(); }
    // The pointer is good until the next Add, which may move the buffer.
    const uint8_t* Data(size_t i) const { return bytes_->data() + spans_[i].first; }
    uint32_t Size(size_t i) const { return uint32_t(spans_[i].second); }

private:
    struct Kept {
        std::vector<uint8_t> bytes;
        bool inUse = false;
    };
    // One buffer for each thread, so the inUse flag needs no lock.
    static Kept& kept() {
        thread_local Kept k;
        return k;
    }
    // Points either at the thread's kept bytes or at own_, and is never null once constructed.
    std::vector<uint8_t>* bytes_ = nullptr;
    std::vector<uint8_t> own_;
    // Offset and size of each record, in the order they were added.
    std::vector<std::pair<size_t, size_t>> spans_;
};

// The records must already be complete, since the store is emptied before they go in. `second`
// picks which of the store's two stamps is set and leaves the other alone, which lets two tables
// feed one store. `also` runs last and may still change the stamps.
void swapIntoStore(TThreadSQLTillUpdate& t, tillstore::StoreKind kind, const BuiltRecords& records, bool add,
                   double stamp, bool second, const std::function<void(tillstore::ListStruct&)>& also = {}) {
    t.OnMain([&] {
        auto* stores = tillstore::RecordStores::instance();
        if (!stores) return;
        tillstore::ListStruct& store = stores->store(kind);
        if (!add) store.FreeRecords();
        uint32_t slot = 0;
        for (size_t i = 0; i < records.Count(); ++i) {
            const uint8_t* r = records.Data(i);
            // Every record starts with its number as a little-endian word: bytes 2C 01 read as
            // 300. The number places the record only in a keyed store; a sequential one counts its
            // slots up from 0.
            const uint16_t number = uint16_t(r[0] | (r[1] << 8));
            store.PutRecord(store.IsKeyed() ? number : slot++, r, 0, records.Size(i));
        }
        // One write for the whole reload, never one per record.
        if (!store.IsMemoryOnly()) store.SaveFile();
        (second ? store.CacheStamp2 : store.CacheStamp) = stamp;
        if (also) also(store);
    });
}

// A bound select on the update thread's director; throws when it fails.
std::unique_ptr<framework::db::TBASEQuery> selectOn(TThreadSQLTillUpdate& t, const QString& sql,
                                                    const framework::db::TSqlValues& values) {
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(t.Director());
    if (!d) throw std::runtime_error("no back-office director");
    auto q = d->Run(sql, values);
    // The exception carries the statement itself, so a cache that fails on it has the SQL in its
    // journal line.
    if (!q || !q->IsSuccessful()) throw std::runtime_error(sql.toStdString());
    return q;
}

// The numbers a tax level's exclusion table links it to: category logical
// numbers, or price level IDs.
std::vector<qint32> linkedNumbers(TThreadSQLTillUpdate& t, const char* table, const char* column, qint32 taxLevel,
                                  bool categoryNumbers) {
    // Table and column names cannot be bound, so they are put into the text, and they come from
    // literals in this code; the tax level goes as a bound value. Category exclusions hold row IDs
    // and are joined to tblCategory for their logical numbers, while price level IDs are used as
    // they are.
    const QString sql = categoryNumbers
                            ? QStringLiteral("select C.LogicalID from %1 X, tblCategory C where X.TaxLevelID = ? and C.ID = X.%2")
                            : QStringLiteral("select X.%2 from %1 X where X.TaxLevelID = ?");
    auto q = selectOn(t, sql.arg(QLatin1String(table), QLatin1String(column)), {SqlInt(taxLevel)});
    std::vector<qint32> out;
    for (q->First(); !q->GetEOF(); q->Next()) out.push_back(q->Field(0).AsInteger());
    return out;
}

bool styleIncluded(TThreadSQLTillUpdate& t, qint32 style) {
    // Style 0 means none is set, which saves a query; a style whose row is gone also counts as not
    // included.
    if (style == 0) return false;
    auto q = selectOn(t, QStringLiteral("select IncludedInItemPrice from tblTaxStyle where ID = ?"), {SqlInt(style)});
    return !q->IsEmpty() && q->Field(0).AsBoolean();
}

// The caches a builder sends from, each brought up to date. One that could
// not be (the back office failed under it) ends the job as an exception, so
// the row stays open for the module to deliver again: a store that may be
// stale, or still empty, is never sent as the whole update.
void requireCaches(std::initializer_list<bool> refreshed) {
    // The caller's braces have already run every refresh, in the order written, before this loop
    // looks at the first answer. One failed cache therefore does not keep the others from being
    // refreshed.
    for (bool ok : refreshed)
        if (!ok) throw std::runtime_error("a record cache could not be brought up to date");
}

double storeStamp(TThreadSQLTillUpdate& t, tillstore::StoreKind kind, bool second) {
    // The -1 survives when there are no stores, and refreshCache takes any negative stamp as out
    // of date.
    double stamp = -1;
    t.OnMain([&] {
        if (auto* stores = tillstore::RecordStores::instance())
            stamp = second ? stores->store(kind).CacheStamp2 : stores->store(kind).CacheStamp;
    });
    return stamp;
}
} // namespace

void DeclareBuilderRows() {
    // Registers the two row layouts this code reads by itself, so they are known to the row layer
    // along with their columns.
    objects::rows::DeclareRowTable(ClerkRowSpec());
    objects::rows::DeclareRowTable(ClerkTypeAccessLevelSpec());
}

bool LoadTillAreaFromSQL(TThreadSQLTillUpdate& t, const AreaStruct& area, const TillStruct* till) {
    area.bytes().fill(0, AreaStruct::Size, 0);
    // A till without a location and a location that cannot be copied give the same answer, false.
    // The area may then be partly filled, so callers that go on without one clear it first.
    const std::optional<int32_t> location = TillLocationID(SQLUpdateContext, t.TillID());
    if (!location || !CopyLocationToArea(SQLUpdateContext, *location, area)) return false;
    uint16_t word = 0;
    // Folds the job's active price levels into one 16-bit flag word. It is set after the location
    // has been copied, so the area carries the levels of this job.
    for (int i = 0; i < t.ActivePriceLevels().count; ++i) tillstore::SetFlag16(t.ActivePriceLevels().levels[size_t(i)], word);
    area.setActivePriceLevels(word);
    (void)till;
    return true;
}

// ---- clerks -------------------------------------------------------------------------------

bool SQLSendClerks(TThreadSQLTillUpdate& t, const QString& idList, bool full) {
    // 256 bits, one for each clerk type number from 0 to 255 that the till's location is linked
    // to.
    uint8_t allowed[32];
    FillLocationLinkSet(SQLUpdateContext, t.TillID(), lkClerkType, allowed);
    // A full send resets the till's clerks only while till resets are permitted; otherwise it
    // sends the same clerks with the ordinary header.
    const bool reset = full && !t.NoTillResets();
    const std::vector<uint32_t> ids = ReadIDList(idList, 0x7FFFFFFF);
    std::vector<std::unique_ptr<objects::rows::TVenueRow>> clerks;
    // An empty list, a list starting with 0 and a full send all mean every clerk. A 0 further back
    // in the list does not; it is only passed over below.
    if (ids.empty() || ids.front() == 0 || full) {
        clerks = LoadRowsOn(SQLUpdateContext, ClerkRowSpec(), {});
    } else {
        for (uint32_t n : ids) {
            if (n == 0) continue;
            // A number without a clerk row is left out without an error, so one deleted clerk does
            // not stop the rest.
            if (auto c = LoadRowOn(SQLUpdateContext, ClerkRowSpec(), {{QStringLiteral("LogicalID"), SqlInt(qint32(n))}}))
                clerks.push_back(std::move(c));
        }
    }
    updates::UpdateSeries s(&t, tillstore::ukClerks, t.UpdateID(), t.TillID(), &t.Endpoint(), t.TerminalType());
    updates::EntryBatch batch(s, updates::MessageHeader('a', reset ? 103 : 3), ClerkEntryBytes);
    // Filled as types turn up, so clerks sharing a type cost one pair of reads between them.
    std::map<qint32, std::pair<int32_t, int32_t>> types;  // type ID -> logical number, access mask
    for (const auto& c : clerks) {
        if (t.Terminated()) break;
        const qint32 number = c->Int(QStringLiteral("LogicalID"));
        if (number == 0) continue;
        const qint32 typeId = c->Int(QStringLiteral("ClerkTypeID"));
        int32_t typeNumber = 0, mask = 0;
        if (typeId != 0) {
            auto it = types.find(typeId);
            if (it == types.end()) {
                static const TRowSpec typeSpec{QStringLiteral("tblClerkType"), {{QStringLiteral("LogicalID"), K::Integer}}};
                auto type = LoadRowOn(SQLUpdateContext, typeSpec, {{QStringLiteral("ID"), SqlInt(typeId)}});
                int32_t m = 0;
                for (const auto& level : LoadRowsOn(SQLUpdateContext, ClerkTypeAccessLevelSpec(), {{QStringLiteral("ClerkTypeID"), SqlInt(typeId)}})) {
                    const int n = level->Int(QStringLiteral("AccessLevelID"));
                    // Access level n sets bit n-1: levels 1 and 3 give 0x5. The shift is done
                    // unsigned because level 32 lands on the sign bit; levels outside 1 to 32 have
                    // no bit and are dropped.
                    if (n >= 1 && n <= 32) m |= int32_t(1u << (n - 1));
                }
                // A type whose row is missing is remembered too, with number 0, so it is not
                // looked up again for the next clerk.
                it = types.emplace(typeId, std::make_pair(type ? type->Int(QStringLiteral("LogicalID")) : 0, m)).first;
            }
            typeNumber = it->second.first;
            mask = it->second.second;
        }
        // The range test must come first, as the bit set has no place for numbers beyond 255. A
        // clerk without a type is tested as number 0 like any other, and a clerk who fails the
        // test takes no entry in the batch.
        if (typeNumber < 0 || typeNumber > 255 || !tillstore::TestBit(unsigned(typeNumber), allowed)) continue;
        const platform::ByteView e = batch.Next();
        // Entry layout: clerk number in bytes 0 to 3, name in 4 to 19, access mask in 20 to 23,
        // numeric password in 24 to 27.
        e.setU32(0, uint32_t(number));
        // The clerk objects keep the name in FullName; rows written before
        // it carry first and last names.
        QString full = c->Text(QStringLiteral("FullName")).trimmed();
        if (full.isEmpty())
            full = (c->Text(QStringLiteral("FirstName")).trimmed() + QLatin1Char(' ') + c->Text(QStringLiteral("LastName")).trimmed()).trimmed();
        const QByteArray name = padded(full, 16);
        e.copyIn(4, name.constData(), 16);
        e.setI32(20, mask);
        e.setU32(24, decimal(c->Text(QStringLiteral("Password"))));
        if (!batch.Commit()) return false;
    }
    // The last, partly filled message leaves only here; without it the clerks after the last full
    // message would be lost.
    if (!batch.Flush()) return false;
    // This terminal type gets one more short message, sent through the same series so that it is
    // counted before FinishSeries takes the counter.
    if (t.TerminalType() == ttRovane) {
        const uint8_t m[3] = {0x06, 0x7F, 0x01};
        if (!s.Send(m, 3)) return false;
    }
    return t.FinishSeries(tillstore::ukClerks, s.counter());
}

// ---- tax ----------------------------------------------------------------------------------

bool SQLSendTax(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    // In the suite form every tax level goes as a name only, with no rate, categories or price
    // level cells.
    const bool suite = area.bytes().u16(2704) == 256;
    objects::venue::TmgrTaxLevel levels;
    levels.DB->DirectorCode = SQLUpdateContext;
    levels.LoadFromReferenceFlag = false;  // read on this thread's director, not the shared list
    levels.Reload();
    updates::UpdateMessage tax('j');
    // A leading ':' and sixteen cells: a row of four tax entries for each of up to four active
    // price levels. Cells not written below stay 0.
    uint8_t table[17] = {':'};
    // Position of the last active level plus one, not the number of active levels. With levels on,
    // off, on it ends at 3, so the inactive one in between keeps its place and its name, while
    // inactive ones at the end are cut off.
    int count = 0;
    uint32_t sum = 0;
    int i = 0;
    const tillstore::PriceLevelSet& active = t.ActivePriceLevels();
    for (const auto& o : levels.GetList()) {
        auto* level = static_cast<objects::venue::TTaxLevel*>(o.get());
        if (t.Terminated()) break;
        if (i >= MaxTaxEntries) {
            // Its entry would carry the message past 256 bytes.
            if (level->Active && !suite)
                PostJournalLine(QStringLiteral("Tax level %1 (%2) not sent to till %3: no room in the tax message")
                                    .arg(level->LogicalID).arg(level->Description).arg(t.TillID()));
            // The position still moves on, so later levels are also seen as out of room, but count
            // does not rise and the message keeps its length.
            ++i;
            continue;
        }
        const platform::ByteView e = tax.v().sub(1 + size_t(TaxEntryBytes) * size_t(i), TaxEntryBytes);
        // An inactive level keeps its slot, since the cells of the price level table are addressed
        // by the same position.
        if (!level->Active || suite) {
            e.copyIn(7, padded(level->Description, 16).constData(), 16);
        } else {
            count = i + 1;
            // A tax that is part of the item price and is not displayed separately is marked by a
            // leading space in its name, which leaves fifteen characters for the description.
            const bool included = styleIncluded(t, level->TaxStyle.ID) && !level->DisplayTax;
            e.copyIn(7, padded((included ? QStringLiteral(" ") : QString()) + level->Description, 16).constData(), 16);
            // The entry counts styles from 0 where the database counts from 1, so style 1 goes as
            // 0. A level with no style, ID 0, wraps round to 255.
            e.setU8(0, uint8_t(level->TaxStyle.ID - 1));
            // Rates travel in hundredths, so 12.5 becomes 1250.
            uint32_t rate = uint16_t(uint32_t(level->Rate * 100));
            if (level->IsGross) {
                rate = rate * (sum + 10000) / 10000;
            } else {
                sum += uint32_t(level->Rate);
            }
            e.setU16(1, uint16_t(rate));
            e.setU32(3, uint16_t(uint32_t(level->MinThreshold * 100)));
            uint8_t* set = e.data() + 23;
            // The database lists exclusions but the till is sent the categories that are taxed, so
            // every number from 1 to 255 starts set and the linked ones are then cleared. Bit 0 is
            // no category and is not set here.
            for (unsigned n = 1; n < 256; ++n) tillstore::SetBit(n, set);
            for (qint32 n : linkedNumbers(t, "tblTaxLevelCategoryEx", "CategoryID", level->ID, true))
                if (n > 0 && n < 256) tillstore::ClearBit(unsigned(n), set);
            // This table lists exclusions as well: a price level found in it gets 0, any other
            // active one gets 1.
            const std::vector<qint32> excluded = linkedNumbers(t, "tblTaxLevelPriceLevelEx", "PriceLevelID", level->ID, false);
            for (int n = 0; n < active.count && n < 4; ++n) {
                const bool linked =
                    std::find(excluded.begin(), excluded.end(), qint32(active.levels[size_t(n)])) != excluded.end();
                // The second active price level (n = 1) and the third tax entry (i = 2) meet in
                // cell 1 + 4 + 2 = 7. The stride of 4 holds only while i stays below 4, which the
                // room check above has to guarantee.
                table[1 + 4 * n + i] = linked ? 0 : 1;
            }
        }
        ++i;
    }
    // The name-only form counts no active levels, so the length is set to take in every slot.
    if (suite) count = MaxTaxEntries;
    tax.setLength(1 + TaxEntryBytes * count);
    updates::UpdateSeries s(&t, tillstore::ukTax, t.UpdateID(), t.TillID(), &t.Endpoint(), t.TerminalType());
    if (!s.Send(tax)) return false;
    // The price level table follows the tax message in the same series, and only to tills from
    // version 581 on; older ones get the tax entries alone.
    if (t.Version() >= 581 && !s.Send(table, 17)) return false;
    return t.FinishSeries(tillstore::ukTax, s.counter());
}

// ---- price level change -----------------------------------------------------------

bool SQLSendPriceLevelChange(TThreadSQLTillUpdate& t, const QString& idList) {
    // Only the first number matters; an empty list gives level 0.
    const std::vector<uint32_t> read = ReadIDList(idList, 10, 1);
    const int level = read.empty() ? 0 : int(read.front());
    int counter = level - 1;
    // The till knows a price level by its place among its active levels, so the back-office number
    // is translated before it is sent.
    const uint8_t m[2] = {'L', updates::MapPriceLevelToTill(level, t.ActivePriceLevels())};
    if (!t.SendCounted(tillstore::ukPriceLevelChange, &counter, t.UpdateID(), t.TillID(), &t.Endpoint(), 2, m))
        return false;
    // SendCounted works on the counter passed by address. If it stands at 0 afterwards, no end
    // marker follows and the row is closed here; otherwise the marker goes out under the same row
    // ID and this function leaves the row open.
    if (counter == 0) {
        t.CloseUpdate(t.UpdateID(), true, true);
        return true;
    }
    const uint8_t end = updates::SeriesEnd;
    t.SendWithPriority(tillstore::ukPriceLevelChange, 0, 2, &t.Endpoint(), &end, 1, t.TillID(), t.UpdateID());
    return true;
}

// ---- table names, printer text --------------------------------------------------

QString TableNameLabel(const QString& suiteCode, const QString& customerCode, bool currentEvent) {
    // The suite code comes first and so survives the cut to sixteen characters; the customer code
    // gets what is left. "12A" and "SMITH" give "12A SMITH" filled up with blanks, or "OLD 12A
    // SMITH" when the order is not for the current event.
    QString label = suiteCode.trimmed().left(16) + QLatin1Char(' ') + customerCode.trimmed();
    if (!currentEvent) label = QStringLiteral("OLD ") + label;
    return label.left(16).leftJustified(16, QLatin1Char(' '));
}

bool SQLSendTableNames(TThreadSQLTillUpdate& t) {
    const std::optional<int32_t> location = TillLocationID(SQLUpdateContext, t.TillID());
    // The open event of the till's location, by its ID alone: read on the
    // job's connection, it needs none of the event's other columns and no
    // event list of the process.
    qint32 openEvent = 0;
    if (location) {
        auto q = selectOn(t, QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                            "where EL.LocationID = ? and E.ProgressStateID = ?"),
                          {SqlInt(*location), SqlInt(objects::esProgress)});
        // min() answers one row even when no event matches, with a null in it, so both tests are
        // needed. openEvent then stays 0 and every label is marked OLD.
        if (!q->IsEmpty() && !q->Field(0).IsNull()) openEvent = q->Field(0).AsInteger();
    }
    objects::suites::TmgrSuiteOrder orders;
    orders.DB->DirectorCode = SQLUpdateContext;
    orders.LoadFromReferenceFlag = false;
    // The filter is emptied first so that only the conditions added below decide which orders
    // load.
    orders.Filter.Clear();
    orders.Filter.OrderTypes.AddEventDayOrder();
    orders.Filter.RequestTypes.AddTill();
    orders.Filter.TableNumberExists = framework::bo::bfFilterYes;
    orders.Reload();
    // Without this check a failed load would look like a venue with no orders, and the till would
    // be sent an empty list as if it were complete.
    if (!orders.IsLoaded()) throw std::runtime_error("the suite orders did not load");
    // Codes by row ID, each read once.
    std::map<std::pair<int, qint32>, QString> codes;
    // `which` is 0 for a suite and 1 for a customer; it is part of the key because the two tables
    // may use the same row IDs. An ID without a row is remembered as an empty code.
    auto code = [&](int which, qint32 id) -> QString {
        const auto key = std::make_pair(which, id);
        if (auto it = codes.find(key); it != codes.end()) return it->second;
        auto q = selectOn(t, QStringLiteral("select Code from %1 where ID = ?").arg(which == 0 ? QStringLiteral("tblSuite")
                                                                                            : QStringLiteral("tblCustomer")),
                          {SqlInt(id)});
        return codes[key] = q->IsEmpty() ? QString() : q->Field(0).AsString();
    };
    updates::UpdateSeries s(&t, TableNamesKind, t.UpdateID(), t.TillID(), &t.Endpoint(), t.TerminalType());
    updates::EntryBatch batch(s, QByteArray(1, '2'), TableNameEntryBytes);
    for (const objects::suites::TSuiteOrder* o : orders.All()) {
        if (t.Terminated()) break;
        if (o->TableNumber == 0) continue;
        // The test for 0 keeps an order that has no event from matching a location that has none
        // in progress.
        const bool current = openEvent != 0 && o->Event.ID == openEvent;
        const platform::ByteView e = batch.Next();
        e.setU16(0, uint16_t(o->TableNumber));
        const QByteArray label = platform::toCp1252(TableNameLabel(code(0, o->Suite.ID), code(1, o->Customer.ID), current));
        // Two bytes of table number are followed by the sixteen of the label, which TableNameLabel
        // has already cut and filled to that length.
        e.copyIn(2, label.constData(), 16);
        if (!batch.Commit()) return false;
    }
    if (!batch.Flush()) return false;
    return t.FinishSeries(TableNamesKind, s.counter());
}

bool SQLSendPrinterText(TThreadSQLTillUpdate& t, const QString& idList) {
    // isDigit also accepts digits of other scripts, which all lie above '9', so the second test
    // leaves just 0 to 9 and the subtraction below gives a single digit. The empty test must come
    // first, as the others read the first character.
    if (idList.isEmpty() || !idList[0].isDigit() || idList[0].unicode() > '9') {
        PostOrdinaryLine(QStringLiteral("Printer text for till %1 refused: it does not start with a printer number")
                             .arg(t.TillID()));
        t.CloseUpdate(t.UpdateID(), false, true);
        return true;
    }
    const int line = idList[0].unicode() - '0';
    const SRMStruct endpoint = t.Endpoint();
    // The first character picks the printer and the rest is the text: "2Closed" sends "Closed" to
    // printer 2.
    tillstore::SendLongTextToTill(&t, endpoint, line, idList.mid(1));
    t.CloseUpdate(t.UpdateID(), true, true);
    return true;
}

// ---- wrappers of the update engine's builders -----------------------------------------

bool SQLSendPrompts(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    // Does the same as commonArea when there is no location: the area is cleared, the row closed
    // and true returned, so the job is not offered again.
    if (!LoadTillAreaFromSQL(t, area)) {
        area.bytes().fill(0, AreaStruct::Size, 0);
        t.CloseUpdate(t.UpdateID(), true, false);
        PostOrdinaryLine(QStringLiteral("Error: Location not assigned to till %1").arg(t.TillID()));
        return true;
    }
    updates::SendPromptUpdate(&t, t.TillID(), &t.Endpoint(), t.UpdateID(), 4, area);
    return true;
}

bool SQLSendTill(TThreadSQLTillUpdate& t) {
    tillstore::Record<TillStruct> till;
    // Starts from defaults and not from the stored record, so a till the store does not know yet
    // can still be sent. The load's last argument is true here, which brings in the ports that
    // commonTill leaves out.
    till.SetDefaults();
    if (!LoadTillRecordFromSQL(SQLUpdateContext, t.TillID(), till, true)) return false;
    // The record is sent as it stands, so the PLU reset mark is cleared to keep a till update from
    // starting a PLU reset.
    till.setUpdate(tillstore::ukPLUReset, 0);
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area, &till)) return true;
    return updates::SendTillUpdate(&t, till, &t.Endpoint(), t.UpdateID(), &area);
}

bool SQLSendLocation(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    // SendAreaUpdate reports through this whether the area changed; the answer is not used here.
    bool changed = false;
    return updates::SendAreaUpdate(&t, area, t.UpdateID(), t.TillID(), t.TerminalType(), t.Version(),
                                   t.ActivePriceLevels(), &t.Endpoint(), changed);
}

bool SQLSendSystem(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    return updates::SendSystemUpdate(&t, area, t.TillID(), t.Version(), t.TerminalType(), t.ActivePriceLevels(),
                                     &t.Endpoint(), t.UpdateID());
}

bool SQLSendCategories(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    // The sender reads these four stores, so they must be current before it starts; a failed one
    // throws and the row stays open.
    requireCaches({RefreshStockCache(t), RefreshCategoryCache(t), RefreshGroupCache(t), RefreshRuleCache(t)});
    return updates::SendCategoryUpdate(&t, t.UpdateID(), t.TillID(), t.TerminalType(), t.Version(), area,
                                       &t.Endpoint(), t.ActivePriceLevels());
}

bool SQLSendKeypad(TThreadSQLTillUpdate& t, int kind) {
    // The two kinds of keypad job share this path and differ in the kind passed on and in whether
    // the change is announced to the till.
    const bool announce = kind == tillstore::ukKeypadChange;
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    tillstore::Record<TillStruct> till;
    if (!commonTill(t, till, "SQLSendKeypad", false)) return false;
    till.setUpdate(tillstore::ukPLUReset, 0);
    requireCaches({RefreshStockCache(t), RefreshCategoryCache(t), RefreshGroupCache(t), RefreshUpsizeCache(t),
                   RefreshExchangeRateCache(t)});
    // Only these two terminal types wait for the graphics, so a failed graphic load cannot hold up
    // a keypad for another type.
    if (t.TerminalType() == ttTouchScreen || t.TerminalType() == ttSorrel) requireCaches({RefreshGraphicCache(t)});
    bool ok = false;
    // For this terminal type the whole send runs on the main thread; the others build and send on
    // the update thread and leave the main thread free.
    if (t.TerminalType() == ttSorrel) {
        t.OnMain([&] { ok = updates::SendKeypadUpdate(&t, t.UpdateID(), till, t.Endpoint(), t.ActivePriceLevels(), area, kind, announce); });
    } else {
        ok = updates::SendKeypadUpdate(&t, t.UpdateID(), till, t.Endpoint(), t.ActivePriceLevels(), area, kind, announce);
    }
    // A failed keypad send closes its row as well as answering false, unlike the till record
    // failure above, which leaves it open.
    if (!ok) t.CloseUpdate(t.UpdateID(), true, false);
    return ok;
}

bool SQLSendPLU(TThreadSQLTillUpdate& t, const QString& idList, bool full) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    tillstore::Record<TillStruct> till;
    if (!commonTill(t, till, "SQLSendPLU", false)) return false;
    // The reset mark travels in the till record, and this is how SendPLUUpdate learns whether the
    // job is full.
    till.setUpdate(tillstore::ukPLUReset, full ? 1 : 0);
    if (!full) {
        // The list is emptied before it is filled, so numbers left from an earlier job are not
        // sent along with this one. A full send leaves the list as it was loaded.
        for (int i = 0; i < TillStruct::PendingListLength; ++i) till.setPending(TillStruct::PendingPLUs, i, 0);
        const std::vector<uint32_t> plus = ReadIDList(idList, 0x7FFFFFFF, size_t(TillStruct::PendingListLength) * 100);
        bool all = plus.empty();
        int at = 0;
        for (uint32_t n : plus) {
            if (n == 0) {
                all = true;
                break;
            }
            if (at < TillStruct::PendingListLength) till.setPending(TillStruct::PendingPLUs, at++, int32_t(n));
        }
        // -1 in the first place stands for all PLUs. An empty list and a 0 anywhere among the
        // numbers read both lead here, and the -1 overwrites whatever the loop had put there.
        if (all) till.setPending(TillStruct::PendingPLUs, 0, -1);
    }
    // The stored record gets the new pending list and reset mark before anything is sent, so the
    // store and the record handed to the sender agree.
    writeBackTill(t, till);
    requireCaches({RefreshCategoryCache(t), RefreshStockCache(t)});
    return updates::SendPLUUpdate(&t, t.UpdateID(), till, area, t.ActivePriceLevels(), &t.Endpoint());
}

bool SQLSendPLUPrice(TThreadSQLTillUpdate& t, const QString& idList, bool enable) {
    tillstore::Record<AreaStruct> area;
    // Without an area the prices go all the same.
    if (!LoadTillAreaFromSQL(t, area)) area.bytes().fill(0, AreaStruct::Size, 0);
    tillstore::Record<TillStruct> till;
    if (!commonTill(t, till, "SQLSendPLUPrice", true)) return false;
    requireCaches({RefreshStockCache(t)});
    int counter = 0;
    const std::vector<uint32_t> plus = ReadIDList(idList, LastPLU);
    if (!updates::SendPLUPriceUpdate(&t, enable, t.UpdateID(), till, area, t.ActivePriceLevels(), &t.Endpoint(), counter, plus))
        return false;
    // The sender counts its messages into counter. At 0 nothing went out that could close the row
    // later, so it is closed here.
    if (counter == 0) t.CloseUpdate(t.UpdateID(), true, true);
    return true;
}

// ---- record caches -----------------------------------------------------------------

namespace {

// Thrown by a cache's build when its list did not load.
struct CacheLoadFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Callers fill this by position, so the order of the fields is part of its use: name, table,
// store, then the two flags that only the cash media set.
struct CacheSpec {
    const char* name;  // for the journal
    QString table;
    tillstore::StoreKind kind;
    bool second = false;  // the PLU store's cash-media stamp
    bool add = false;     // adds to the store instead of replacing it
};

// The common steps of every cache: one read of the table's stamp; while
// the store's stamp is not older, nothing more. Otherwise the records are
// built aside and swapped in with the new stamp. A failed build keeps the
// store's records and stamp, so the next use tries again.
bool refreshCache(TThreadSQLTillUpdate& t, const CacheSpec& c, const std::function<BuiltRecords()>& build,
                  const std::function<void(tillstore::ListStruct&)>& also = {}) {
    try {
        // The stamp is read before the rows. A change saved while the build is running gives the
        // table a later stamp than the one stored here, so the next use loads it again; read
        // afterwards, it could hide that change.
        const double stamp = tableStamp(t, c.table);
        const double have = storeStamp(t, c.kind, c.second);
        // A store stamped -1 is always rebuilt, even when the table's stamp is 0.
        if (have >= 0 && have >= stamp) return true;
        const BuiltRecords records = build();
        // A build may stop early when the job is terminated and hand back only part of the
        // records. Leaving here keeps that part out of the store and its stamp unchanged.
        if (t.Terminated()) return false;
        swapIntoStore(t, c.kind, records, c.add, stamp, c.second, also);
        return true;
    } catch (const std::exception& e) {
        // Failures end here as a journal line and a false answer; it is requireCaches that turns
        // the answer into an exception for the job.
        PostJournalLine(QStringLiteral("%1: %2, kept as it was").arg(QLatin1String(c.name), QString::fromLocal8Bit(e.what())));
        return false;
    }
}

template <class Manager>
void reloadOnThread(Manager& m, const char* what) {
    m.DB->DirectorCode = SQLUpdateContext;
    // With the flag off the manager reads on this thread's director and not from the shared
    // reference list.
    m.LoadFromReferenceFlag = false;
    m.Reload();
    // Reload does not throw for every failure, and an unloaded manager would otherwise pass for an
    // empty table and wipe the store.
    if (!m.IsLoaded()) throw CacheLoadFailed(std::string("the ") + what + " list did not load");
}

// ID -> LogicalID of every row of a table.
std::map<qint32, qint32> logicalNumbers(TThreadSQLTillUpdate& t, const QString& table, const char* column = "LogicalID") {
    std::map<qint32, qint32> out;
    auto q = selectOn(t, QStringLiteral("select ID, %1 from %2").arg(QLatin1String(column), table), {});
    for (q->First(); !q->GetEOF(); q->Next()) out[q->Field(0).AsInteger()] = q->Field(1).AsInteger();
    return out;
}

// An ID with no row, including 0 for no link, gives 0, which the records use for none.
qint32 lookUp(const std::map<qint32, qint32>& m, qint32 id) {
    const auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
}

} // namespace

bool RefreshStockCache(TThreadSQLTillUpdate& t) {
    const bool ok = refreshCache(
        t, {"Stock cache", QStringLiteral("tblStock"), tillstore::StoreKind::PLU},
        [&] {
            objects::TmgrStockMini stock;
            // Clears whatever the filter starts with, so that having a PLU is the only condition.
            stock.Filter.Clear();
            stock.Filter.HasPLU = true;
            reloadOnThread(stock, "stock");
            BuiltRecords records;
            records.Reserve(size_t(stock.GetCount()), tillstore::ProdStruct::Size);
            for (const auto& o : stock.GetList()) {
                if (t.Terminated()) break;
                auto* s = static_cast<objects::TStockMini*>(o.get());
                // Numbers outside the till's PLU range are left out before Add, so no record has
                // to be taken back.
                if (s->PLU < qint32(FirstPLU) || s->PLU > qint32(LastPLU)) continue;
                CopyStockMiniToProduct(*s, tillstore::ProdStruct(records.Add(tillstore::ProdStruct::Size)));
            }
            return records;
        },
        [](tillstore::ListStruct& store) {
            // The sorted list is built again from the new store, and the
            // cash media go in again on top of the new stock.
            std::lock_guard<std::recursive_mutex> g(updates::PLUListLock());
            // The sorted list is dropped under its own lock, because other threads may be reading
            // it, and after the new records are in, so whoever builds it next sees the new stock.
            updates::DropAllPLUList();
            // Replacing the stock has thrown the cash media out of the shared store. The -1 makes
            // RefreshCashMediaCache put them back even if their own table has not changed.
            store.CacheStamp2 = -1;
        });
    // The cash media share the PLU store: the store is current only when
    // both are.
    const bool media = RefreshCashMediaCache(t);
    // The media are refreshed even when the stock failed, since they go in beside the stock that
    // was kept.
    return ok && media;
}

bool RefreshCashMediaCache(TThreadSQLTillUpdate& t) {
    // Uses the PLU store's second stamp and adds its records, so the stock already there is
    // neither freed nor marked as newly loaded.
    return refreshCache(t, {"Cash media cache", QStringLiteral("tblCashMedia"), tillstore::StoreKind::PLU, true, true}, [&] {
        BuiltRecords records;
        for (const auto& row : LoadRowsOn(SQLUpdateContext, objects::rows::CashMediaSpec(), {})) {
            objects::rows::TCashMedia media;
            media.Assign(row.get());
            // The copier decides whether a medium has a place among the products; when it refuses,
            // the record just added is taken back.
            if (!CopyCashMediaToProduct(media, tillstore::ProdStruct(records.Add(tillstore::ProdStruct::Size))))
                records.DropLast();
        }
        return records;
    });
}

bool RefreshCategoryCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Category cache", QStringLiteral("tblCategory"), tillstore::StoreKind::Category}, [&] {
        objects::TmgrStockCategory categories;
        reloadOnThread(categories, "category");
        // Categories refer to groups, rules and each other by row ID, while the till wants logical
        // numbers. The three maps are read once for all categories.
        const std::map<qint32, qint32> groups = logicalNumbers(t, QStringLiteral("tblGroup"));
        const std::map<qint32, qint32> rules = logicalNumbers(t, QStringLiteral("tblRule"));
        const std::map<qint32, qint32> numbers = logicalNumbers(t, QStringLiteral("tblCategory"));
        std::map<qint32, qint32> plus;  // stock ID -> PLU of the products categories link to
        for (const auto& o : categories.GetList()) {
            auto* c = static_cast<objects::TStockCategory*>(o.get());
            // First only the stock IDs are gathered, each with 0, so a product linked from several
            // categories is queried once. A product whose row is missing keeps the 0.
            for (const auto* l : {&c->Link1, &c->Link2})
                if (l->LinkType == objects::ltStock && l->LinkID != 0) plus[l->LinkID] = 0;
        }
        for (auto& [id, plu] : plus) {
            auto q = selectOn(t, QStringLiteral("select PLU from tblStock where ID = ?"), {SqlInt(id)});
            if (!q->IsEmpty()) plu = q->Field(0).AsInteger();
        }
        std::map<qint32, QStringList> modifiers;
        {
            auto q = selectOn(t, QStringLiteral("select CategoryID, Description, DefaultMod from tblCategoryModifier "
                                                "order by CategoryID, Position, ID"), {});
            // The default modifier is marked by a leading underscore, and the query's order is the
            // order on the till: a default "Large" and a plain "Small" become "_Large,Small".
            for (q->First(); !q->GetEOF(); q->Next())
                modifiers[q->Field(0).AsInteger()] << (q->Field(2).AsBoolean() ? QStringLiteral("_") : QString()) +
                                                          q->Field(1).AsString();
        }
        // Turns a link into the one number the record holds. A product gives its PLU, but only as
        // first link; a category gives its number plus 20000, so category 12 goes as 20012.
        // Unknown targets and other link types give 0.
        auto link = [&](const objects::TStockCategoryLink& l, bool first) -> uint16_t {
            if (l.LinkType == objects::ltStock) return first ? uint16_t(lookUp(plus, l.LinkID)) : 0;
            if (l.LinkType == objects::ltCategory) {
                const qint32 n = lookUp(numbers, l.LinkID);
                return n ? uint16_t(n + 20000) : 0;
            }
            return 0;
        };
        BuiltRecords records;
        for (const auto& o : categories.GetList()) {
            if (t.Terminated()) break;
            auto* c = static_cast<objects::TStockCategory*>(o.get());
            if (c->LogicalID < 1 || c->LogicalID > 255) continue;
            TCategoryNumbers n;
            n.group = uint16_t(lookUp(groups, c->GroupID));
            n.rule = uint16_t(lookUp(rules, c->RuleID));
            n.firstLink = link(c->Link1, true);
            n.secondLink = link(c->Link2, false);
            n.modifiers = modifiers[c->ID].join(QLatin1Char(','));
            // The record's length depends on its modifiers, so they are counted before Add: the
            // fixed part plus one element for each entry.
            const qsizetype count = CategoryModifierEntries(n.modifiers).size();
            CopyStockCategoryToCategory(
                *c, n,
                tillstore::CategoryStruct(
                    records.Add(tillstore::CategoryStruct::Size + tillstore::CategoryStruct::ElementSize * size_t(count))));
        }
        return records;
    });
}

bool RefreshGroupCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Group cache", QStringLiteral("tblGroup"), tillstore::StoreKind::Group}, [&] {
        objects::TmgrGroup groups;
        reloadOnThread(groups, "group");
        // Fifteen places by logical ID, then those filled in number order.
        std::array<QByteArray, 15> places;
        for (const auto& o : groups.GetList()) {
            auto* g = static_cast<objects::TGroup*>(o.get());
            // Numbers outside 1 to 15 have no place and are left out.
            if (g->LogicalID < 1 || g->LogicalID > 15) continue;
            QByteArray r(qsizetype(tillstore::GroupStruct::Size), '\0');
            CopyGroupToGroup(*g, tillstore::GroupStruct(platform::ByteView(r)));
            // Should two groups carry the same number, the later one in the list takes the place.
            places[size_t(g->LogicalID - 1)] = std::move(r);
        }
        BuiltRecords records;
        // An empty array marks a number without a group. Such gaps are skipped, so the records
        // follow each other in number order whatever order the list had.
        for (const QByteArray& r : places)
            if (!r.isEmpty()) records.Push(r);
        return records;
    });
}

bool RefreshUpsizeCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Upsize cache", QStringLiteral("tblUpsize"), tillstore::StoreKind::Upsize}, [&] {
        objects::venue::TmgrUpsize upsizes;
        reloadOnThread(upsizes, "upsize");
        const std::map<qint32, qint32> categories = logicalNumbers(t, QStringLiteral("tblCategory"));
        BuiltRecords records;
        for (const auto& o : upsizes.GetList()) {
            auto* u = static_cast<objects::venue::TUpsize*>(o.get());
            if (u->LogicalID < 1 || u->LogicalID > 15) continue;
            // The category's number as this connection reads it.
            u->Category.LogicalID = lookUp(categories, u->Category.ID);
            CopyUpsizeToRecord(*u, tillstore::UpsizeStruct(records.Add(tillstore::UpsizeStruct::Size)));
        }
        return records;
    });
}

bool RefreshRuleCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Rule cache", QStringLiteral("tblRule"), tillstore::StoreKind::Rule}, [&] {
        objects::venue::TmgrRule rules;
        reloadOnThread(rules, "rule");
        const std::map<qint32, qint32> categories = logicalNumbers(t, QStringLiteral("tblCategory"));
        std::map<qint32, std::vector<TRuleItemValues>> items;
        auto q = selectOn(t, QStringLiteral("select RuleID, Quantity, CategoryID, PriceLevelID from tblRuleItem order by RuleID, ID"), {});
        // Each item keeps its quantity and price level ID, but its category is turned into the
        // logical number. Sorting by rule and then row ID fixes the order of the items within a
        // rule.
        for (q->First(); !q->GetEOF(); q->Next())
            items[q->Field(0).AsInteger()].push_back(
                {q->Field(1).AsFloat(), lookUp(categories, q->Field(2).AsInteger()), q->Field(3).AsInteger()});
        BuiltRecords records;
        for (const auto& o : rules.GetList()) {
            auto* r = static_cast<objects::venue::TRule*>(o.get());
            if (r->LogicalID < 1 || r->LogicalID > 50) continue;
            const tillstore::RuleStruct rule(records.Add(tillstore::RuleStruct::Size));
            // A rule without items gets an empty list here, and the copier decides what that makes
            // of the record.
            CopyRuleToRecord(*r, items[r->ID], rule);
            // A record left with number 0 has no place in the store, so it is taken back. The view
            // is read before the next Add, while it still holds.
            if (rule.number() == 0) records.DropLast();
        }
        return records;
    });
}

bool RefreshExchangeRateCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Exchange rate cache", QStringLiteral("tblExchangeRate"), tillstore::StoreKind::ExchangeRate}, [&] {
        objects::venue::TmgrExchangeRate rates;
        reloadOnThread(rates, "exchange rate");
        BuiltRecords records;
        for (const auto& o : rates.GetList()) {
            auto* e = static_cast<objects::venue::TExchangeRate*>(o.get());
            // The record's number is worked out from the rate and not taken from a column;
            // checking it before Add means rates outside 1 to 16 never enter the buffer.
            const qint32 number = ExchangeRateRecordNumber(*e);
            if (number < 1 || number > 16) continue;
            CopyExchangeRateToRecord(*e, tillstore::ExchangeRateStruct(records.Add(tillstore::ExchangeRateStruct::Size)));
        }
        return records;
    });
}

bool RefreshGraphicCache(TThreadSQLTillUpdate& t) {
    return refreshCache(t, {"Graphic cache", QStringLiteral("tblKeypadGraphic"), tillstore::StoreKind::Graphic}, [&] {
        objects::venue::TmgrKeypadGraphic graphics;
        reloadOnThread(graphics, "keypad graphic");
        BuiltRecords records;
        for (const auto& o : graphics.GetList()) {
            auto* g = static_cast<objects::venue::TKeypadGraphic*>(o.get());
            // Graphics are chosen by row ID, not by a logical number, and only IDs 1 to 15 are
            // taken.
            if (g->ID < 1 || g->ID > 15) continue;
            CopyKeypadGraphicToRecord(*g, tillstore::GraphicStruct(records.Add(tillstore::GraphicStruct::Size)));
        }
        return records;
    });
}

} // namespace backoffice
