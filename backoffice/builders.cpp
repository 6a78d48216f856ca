#include "backoffice/builders.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "backoffice/recordimages.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/stock/stock.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/tillkinds.h"
#include "platform/cp1252.h"
#include "tillstore/bitsets.h"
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

const TRowSpec& ClerkRowSpec() {
    static const TRowSpec s{QStringLiteral("tblClerk"),
                            {{QStringLiteral("LogicalID"), K::Integer}, {QStringLiteral("FullName"), K::Text, 100},
                             {QStringLiteral("FirstName"), K::Text, 50}, {QStringLiteral("LastName"), K::Text, 50},
                             {QStringLiteral("ClerkTypeID"), K::Integer}, {QStringLiteral("Password"), K::Text, 20}}};
    return s;
}
const TRowSpec& ClerkTypeAccessLevelSpec() {
    static const TRowSpec s{QStringLiteral("tblClerkTypeAccessLevel"),
                            {{QStringLiteral("ClerkTypeID"), K::Integer}, {QStringLiteral("AccessLevelID"), K::Integer}}};
    return s;
}

// The decimal number of a text; 0 when it is not one.
uint32_t decimal(const QString& s) {
    bool ok = false;
    const uint v = s.trimmed().toUInt(&ok);
    return ok ? v : 0;
}

QByteArray padded(const QString& s, int width) {
    return platform::toCp1252(s).left(width).leftJustified(width, ' ');
}

// The till's stored record copied out on the main thread; false when the
// store has none.
bool storedTillCopy(TThreadSQLTillUpdate& t, const TillStruct& out) {
    bool found = false;
    const uint16_t till = t.TillID();
    t.OnMain([&] {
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
        uint8_t* stored = nullptr;
        tillstore::FindTillRecord(stored, till);
        if (stored) std::memcpy(stored, rec.data(), TillStruct::Size);
    });
}

// The common first step: the area, or the row closed as passed with the
// error line (answer false, the builder then answers true).
bool commonArea(TThreadSQLTillUpdate& t, const AreaStruct& area, const TillStruct* till = nullptr) {
    if (LoadTillAreaFromSQL(t, area, till)) return true;
    area.bytes().fill(0, AreaStruct::Size, 0);
    t.CloseUpdate(t.UpdateID(), true, false);
    PostOrdinaryLine(QStringLiteral("Error: Location not assigned to till %1").arg(t.TillID()));
    return false;
}

// The common till-record step: the stored record reloaded from the back
// office without ports; false with the line when the store has none.
bool commonTill(TThreadSQLTillUpdate& t, const TillStruct& rec, const char* who, bool ordinary) {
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
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(t.Director());
    if (!d) throw std::runtime_error("no back-office director");
    auto q = d->Run(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = ?"),
                    {framework::db::SqlText(table)});
    if (!q || !q->IsSuccessful()) throw std::runtime_error("table states could not be read");
    if (q->IsEmpty()) return 0;
    return q->Field(0).AsDateTime();
}

// Replaces (or, with `add`, adds to) a store's records on the main thread,
// then sets the stamp: the records were built aside, so a failed load never
// leaves the store half written.
void swapIntoStore(TThreadSQLTillUpdate& t, tillstore::StoreKind kind, std::vector<QByteArray> records, bool add,
                   double stamp, bool second) {
    t.OnMain([&] {
        auto* stores = tillstore::RecordStores::instance();
        if (!stores) return;
        tillstore::ListStruct& store = stores->store(kind);
        if (!add) store.FreeRecords();
        for (const QByteArray& r : records) {
            const uint16_t number = uint16_t(uint8_t(r[0]) | (uint8_t(r[1]) << 8));
            store.PutRecord(number, r.constData(), 0, uint32_t(r.size()));
        }
        // One write for the whole reload, never one per record.
        if (!store.IsMemoryOnly()) store.SaveFile();
        (second ? store.CacheStamp2 : store.CacheStamp) = stamp;
    });
}

// A bound select on the update thread's director; throws when it fails.
std::unique_ptr<framework::db::TBASEQuery> selectOn(TThreadSQLTillUpdate& t, const QString& sql,
                                                    const framework::db::TSqlValues& values) {
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(t.Director());
    if (!d) throw std::runtime_error("no back-office director");
    auto q = d->Run(sql, values);
    if (!q || !q->IsSuccessful()) throw std::runtime_error(sql.toStdString());
    return q;
}

// The numbers a tax level's exclusion table links it to: category logical
// numbers, or price level IDs.
std::vector<qint32> linkedNumbers(TThreadSQLTillUpdate& t, const char* table, const char* column, qint32 taxLevel,
                                  bool categoryNumbers) {
    const QString sql = categoryNumbers
                            ? QStringLiteral("select C.LogicalID from %1 X, tblCategory C where X.TaxLevelID = ? and C.ID = X.%2")
                            : QStringLiteral("select X.%2 from %1 X where X.TaxLevelID = ?");
    auto q = selectOn(t, sql.arg(QLatin1String(table), QLatin1String(column)), {SqlInt(taxLevel)});
    std::vector<qint32> out;
    for (q->First(); !q->GetEOF(); q->Next()) out.push_back(q->Field(0).AsInteger());
    return out;
}

bool styleIncluded(TThreadSQLTillUpdate& t, qint32 style) {
    if (style == 0) return false;
    auto q = selectOn(t, QStringLiteral("select IncludedInItemPrice from tblTaxStyle where ID = ?"), {SqlInt(style)});
    return !q->IsEmpty() && q->Field(0).AsBoolean();
}

double storeStamp(TThreadSQLTillUpdate& t, tillstore::StoreKind kind, bool second) {
    double stamp = -1;
    t.OnMain([&] {
        if (auto* stores = tillstore::RecordStores::instance())
            stamp = second ? stores->store(kind).CacheStamp2 : stores->store(kind).CacheStamp;
    });
    return stamp;
}
} // namespace

void DeclareBuilderRows() {
    objects::rows::DeclareRowTable(ClerkRowSpec());
    objects::rows::DeclareRowTable(ClerkTypeAccessLevelSpec());
}

bool LoadTillAreaFromSQL(TThreadSQLTillUpdate& t, const AreaStruct& area, const TillStruct* till) {
    area.bytes().fill(0, AreaStruct::Size, 0);
    const std::optional<int32_t> location = TillLocationID(SQLUpdateContext, t.TillID());
    if (!location) return false;
    auto row = LoadRowOn(SQLUpdateContext, objects::rows::LocationSpec(), {{QStringLiteral("ID"), SqlInt(*location)}});
    if (!row || row->Int(QStringLiteral("LogicalID")) == 0) return false;
    area.setNumber(uint16_t(row->Int(QStringLiteral("LogicalID"))));
    area.setName(row->Text(QStringLiteral("Description")).left(16));
    FillLocationLinkSet(SQLUpdateContext, t.TillID(), lkMemberType, area.data() + AreaStruct::MemberTypeSet);
    FillLocationLinkSet(SQLUpdateContext, t.TillID(), lkCategory, area.data() + AreaStruct::CategorySet);
    FillLocationLinkSet(SQLUpdateContext, t.TillID(), lkClerkType, area.data() + AreaStruct::ClerkTypeSet);
    uint16_t word = 0;
    for (int i = 0; i < t.ActivePriceLevels().count; ++i) tillstore::SetFlag16(t.ActivePriceLevels().levels[size_t(i)], word);
    area.setActivePriceLevels(word);
    (void)till;
    return true;
}

// ---- clerks -------------------------------------------------------------------------------

bool SQLSendClerks(TThreadSQLTillUpdate& t, const QString& idList, bool full) {
    uint8_t allowed[32];
    FillLocationLinkSet(SQLUpdateContext, t.TillID(), lkClerkType, allowed);
    const bool reset = full && !t.NoTillResets();
    const std::vector<uint32_t> ids = ReadIDList(idList, 0x7FFFFFFF);
    std::vector<std::unique_ptr<objects::rows::TVenueRow>> clerks;
    if (ids.empty() || ids.front() == 0 || full) {
        clerks = LoadRowsOn(SQLUpdateContext, ClerkRowSpec(), {});
    } else {
        for (uint32_t n : ids) {
            if (n == 0) continue;
            if (auto c = LoadRowOn(SQLUpdateContext, ClerkRowSpec(), {{QStringLiteral("LogicalID"), SqlInt(qint32(n))}}))
                clerks.push_back(std::move(c));
        }
    }
    updates::UpdateSeries s(&t, tillstore::ukClerks, t.UpdateID(), t.TillID(), &t.Endpoint(), t.TerminalType());
    updates::EntryBatch batch(s, updates::MessageHeader('a', reset ? 103 : 3), ClerkEntryBytes);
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
                    if (n >= 1 && n <= 32) m |= int32_t(1u << (n - 1));
                }
                it = types.emplace(typeId, std::make_pair(type ? type->Int(QStringLiteral("LogicalID")) : 0, m)).first;
            }
            typeNumber = it->second.first;
            mask = it->second.second;
        }
        if (typeNumber < 0 || typeNumber > 255 || !tillstore::TestBit(unsigned(typeNumber), allowed)) continue;
        const platform::ByteView e = batch.Next();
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
    if (!batch.Flush()) return false;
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
    const bool suite = area.bytes().u16(2704) == 256;
    objects::venue::TmgrTaxLevel levels;
    levels.DB->DirectorCode = SQLUpdateContext;
    levels.LoadFromReferenceFlag = false;  // read on this thread's director, not the shared list
    levels.Reload();
    updates::UpdateMessage tax('j');
    uint8_t table[17] = {':'};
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
            ++i;
            continue;
        }
        const platform::ByteView e = tax.v().sub(1 + size_t(TaxEntryBytes) * size_t(i), TaxEntryBytes);
        if (!level->Active || suite) {
            e.copyIn(7, padded(level->Description, 16).constData(), 16);
        } else {
            count = i + 1;
            const bool included = styleIncluded(t, level->TaxStyle.ID) && !level->DisplayTax;
            e.copyIn(7, padded((included ? QStringLiteral(" ") : QString()) + level->Description, 16).constData(), 16);
            e.setU8(0, uint8_t(level->TaxStyle.ID - 1));
            uint32_t rate = uint16_t(uint32_t(level->Rate * 100));
            if (level->IsGross) {
                rate = rate * (sum + 10000) / 10000;
            } else {
                sum += uint32_t(level->Rate);
            }
            e.setU16(1, uint16_t(rate));
            e.setU32(3, uint16_t(uint32_t(level->MinThreshold * 100)));
            uint8_t* set = e.data() + 23;
            for (unsigned n = 1; n < 256; ++n) tillstore::SetBit(n, set);
            for (qint32 n : linkedNumbers(t, "tblTaxLevelCategoryEx", "CategoryID", level->ID, true))
                if (n > 0 && n < 256) tillstore::ClearBit(unsigned(n), set);
            const std::vector<qint32> excluded = linkedNumbers(t, "tblTaxLevelPriceLevelEx", "PriceLevelID", level->ID, false);
            for (int n = 0; n < active.count && n < 4; ++n) {
                const bool linked =
                    std::find(excluded.begin(), excluded.end(), qint32(active.levels[size_t(n)])) != excluded.end();
                table[1 + 4 * n + i] = linked ? 0 : 1;
            }
        }
        ++i;
    }
    if (suite) count = MaxTaxEntries;
    tax.setLength(1 + TaxEntryBytes * count);
    updates::UpdateSeries s(&t, tillstore::ukTax, t.UpdateID(), t.TillID(), &t.Endpoint(), t.TerminalType());
    if (!s.Send(tax)) return false;
    if (t.Version() >= 581 && !s.Send(table, 17)) return false;
    return t.FinishSeries(tillstore::ukTax, s.counter());
}

// ---- price level change -----------------------------------------------------------

bool SQLSendPriceLevelChange(TThreadSQLTillUpdate& t, const QString& idList) {
    const std::vector<uint32_t> read = ReadIDList(idList, 10, 1);
    const int level = read.empty() ? 0 : int(read.front());
    int counter = level - 1;
    const uint8_t m[2] = {'L', updates::MapPriceLevelToTill(level, t.ActivePriceLevels())};
    if (!t.SendCounted(tillstore::ukPriceLevelChange, &counter, t.UpdateID(), t.TillID(), &t.Endpoint(), 2, m))
        return false;
    if (counter == 0) {
        t.CloseUpdate(t.UpdateID(), true, true);
        return true;
    }
    const uint8_t end = updates::SeriesEnd;
    t.SendWithPriority(tillstore::ukPriceLevelChange, 0, 2, &t.Endpoint(), &end, 1, t.TillID(), t.UpdateID());
    return true;
}

// ---- table names, printer text --------------------------------------------------

bool SQLSendTableNames(TThreadSQLTillUpdate& t) {
    // The suite orders of the event day are not kept by this back office
    // yet: there is nothing to name, so the row closes at once.
    return t.FinishSeries(17, 0);
}

bool SQLSendPrinterText(TThreadSQLTillUpdate& t, const QString& idList) {
    if (idList.isEmpty() || !idList[0].isDigit() || idList[0].unicode() > '9') {
        PostOrdinaryLine(QStringLiteral("Printer text for till %1 refused: it does not start with a printer number")
                             .arg(t.TillID()));
        t.CloseUpdate(t.UpdateID(), false, true);
        return true;
    }
    const int line = idList[0].unicode() - '0';
    const SRMStruct endpoint = t.Endpoint();
    tillstore::SendLongTextToTill(&t, endpoint, line, idList.mid(1));
    t.CloseUpdate(t.UpdateID(), true, true);
    return true;
}

// ---- wrappers of the update engine's builders -----------------------------------------

bool SQLSendPrompts(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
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
    till.SetDefaults();
    if (!LoadTillRecordFromSQL(SQLUpdateContext, t.TillID(), till, true)) return false;
    till.setUpdate(tillstore::ukPLUReset, 0);
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area, &till)) return true;
    return updates::SendTillUpdate(&t, till, &t.Endpoint(), t.UpdateID(), &area);
}

bool SQLSendLocation(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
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
    RefreshStockCache(t);
    RefreshCategoryCache(t);
    return updates::SendCategoryUpdate(&t, t.UpdateID(), t.TillID(), t.TerminalType(), t.Version(), area,
                                       &t.Endpoint(), t.ActivePriceLevels());
}

bool SQLSendKeypad(TThreadSQLTillUpdate& t) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    tillstore::Record<TillStruct> till;
    if (!commonTill(t, till, "SQLSendKeypad", false)) return false;
    till.setUpdate(tillstore::ukPLUReset, 0);
    RefreshStockCache(t);
    RefreshCategoryCache(t);
    bool ok = false;
    if (t.TerminalType() == ttSorrel) {
        t.OnMain([&] { ok = updates::SendKeypadUpdate(&t, t.UpdateID(), till, t.Endpoint(), t.ActivePriceLevels(), area, 6, false); });
    } else {
        ok = updates::SendKeypadUpdate(&t, t.UpdateID(), till, t.Endpoint(), t.ActivePriceLevels(), area, 6, false);
    }
    if (!ok) t.CloseUpdate(t.UpdateID(), true, false);
    return ok;
}

bool SQLSendPLU(TThreadSQLTillUpdate& t, const QString& idList, bool full) {
    tillstore::Record<AreaStruct> area;
    if (!commonArea(t, area)) return true;
    tillstore::Record<TillStruct> till;
    if (!commonTill(t, till, "SQLSendPLU", false)) return false;
    till.setUpdate(tillstore::ukPLUReset, full ? 1 : 0);
    if (!full) {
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
        if (all) till.setPending(TillStruct::PendingPLUs, 0, -1);
    }
    writeBackTill(t, till);
    RefreshCategoryCache(t);
    RefreshStockCache(t);
    return updates::SendPLUUpdate(&t, t.UpdateID(), till, area, t.ActivePriceLevels(), &t.Endpoint());
}

bool SQLSendPLUPrice(TThreadSQLTillUpdate& t, const QString&, bool) {
    // The price messages that enable or disable single PLUs are sent by the
    // till-request path (SendPLUEnable); a back-office row of this kind has
    // nothing further to send.
    return t.FinishSeries(tillstore::ukPLUs, 0);
}

// ---- record caches -----------------------------------------------------------------

bool RefreshStockCache(TThreadSQLTillUpdate& t) {
    bool ok = true;
    try {
        const double stamp = tableStamp(t, QStringLiteral("tblStock"));
        if (storeStamp(t, tillstore::StoreKind::PLU, false) < stamp || storeStamp(t, tillstore::StoreKind::PLU, false) < 0) {
            objects::TmgrStock stock;
            stock.DB->DirectorCode = SQLUpdateContext;
            stock.LoadFromReferenceFlag = false;
            stock.Filter.Clear();
            stock.Reload();
            if (!stock.IsLoaded()) {
                PostJournalLine(QStringLiteral("Stock cache: the stock list did not load, kept as it was"));
                ok = false;
            } else {
                std::vector<QByteArray> records;
                for (const auto& o : stock.GetList()) {
                    if (t.Terminated()) break;
                    auto* s = static_cast<objects::TStock*>(o.get());
                    if (s->PLU < qint32(FirstPLU) || s->PLU > qint32(LastPLU)) continue;
                    QByteArray r(tillstore::ProdStruct::Size, '\0');
                    CopyStockToProduct(*s, tillstore::ProdStruct(platform::ByteView(r)));
                    records.push_back(std::move(r));
                }
                {
                    // The sorted list is built again from the new store.
                    std::lock_guard<std::recursive_mutex> g(updates::PLUListLock());
                    updates::DropAllPLUList();
                }
                swapIntoStore(t, tillstore::StoreKind::PLU, std::move(records), false, stamp, false);
                // The cash media go in again on top of the new stock.
                t.OnMain([] {
                    if (auto* stores = tillstore::RecordStores::instance()) stores->store(tillstore::StoreKind::PLU).CacheStamp2 = -1;
                });
            }
        }
    } catch (const std::exception& e) {
        PostJournalLine(QStringLiteral("Stock cache: %1, kept as it was").arg(QString::fromLocal8Bit(e.what())));
        ok = false;
    }
    RefreshCashMediaCache(t);
    return ok;
}

bool RefreshCashMediaCache(TThreadSQLTillUpdate& t) {
    try {
        const double stamp = tableStamp(t, QStringLiteral("tblCashMedia"));
        const double have = storeStamp(t, tillstore::StoreKind::PLU, true);
        if (have >= 0 && have >= stamp) return true;
        std::vector<QByteArray> records;
        for (const auto& row : LoadRowsOn(SQLUpdateContext, objects::rows::CashMediaSpec(), {})) {
            QByteArray r(tillstore::ProdStruct::Size, '\0');
            objects::rows::TCashMedia media;
            media.Assign(row.get());
            if (CopyCashMediaToProduct(media, tillstore::ProdStruct(platform::ByteView(r)))) records.push_back(std::move(r));
        }
        swapIntoStore(t, tillstore::StoreKind::PLU, std::move(records), true, stamp, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RefreshCategoryCache(TThreadSQLTillUpdate& t) {
    try {
        const double stamp = tableStamp(t, QStringLiteral("tblCategory"));
        const double have = storeStamp(t, tillstore::StoreKind::Category, false);
        if (have >= 0 && have >= stamp) return true;
        objects::venue::TmgrStockCategory categories;
        categories.DB->DirectorCode = SQLUpdateContext;
        categories.LoadFromReferenceFlag = false;
        categories.Reload();
        if (!categories.IsLoaded()) return false;
        std::vector<QByteArray> records;
        for (const auto& o : categories.GetList()) {
            auto* c = static_cast<objects::venue::TStockCategory*>(o.get());
            if (c->LogicalID < 1 || c->LogicalID > 255) continue;
            QByteArray r(tillstore::CategoryStruct::Size, '\0');
            CopyStockCategoryToCategory(*c, tillstore::CategoryStruct(platform::ByteView(r)));
            records.push_back(std::move(r));
        }
        swapIntoStore(t, tillstore::StoreKind::Category, std::move(records), false, stamp, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RefreshRuleCache(TThreadSQLTillUpdate&) { return true; }

} // namespace backoffice
