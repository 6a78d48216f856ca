#include "backoffice/tablemessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "backoffice/edothread.h"
#include "framework/bo/boservices.h"
#include "framework/bo/sqlstrings.h"
#include "framework/db/sqlvalue.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilltexts.h"
#include "updates/settingreaders.h"

namespace backoffice {

using objects::venue::TTillTable;
using objects::venue::TTillTableItem;
using namespace tablewire;

namespace {

constexpr double OneMinute = 1.0 / 1440.0;

void shown(const QString& text) { tillstore::PostActivityLine(text, platform::Ordinary); }

bool reply(uint16_t till, const QByteArray& bytes, const tillstore::SRMStruct& endpoint) {
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, till, int(bytes.size()),
                                       reinterpret_cast<const uint8_t*>(bytes.constData()), &endpoint, 2, 1);
}

void putU16(QByteArray& b, int at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void appendU16(QByteArray& b, uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void appendI32(QByteArray& b, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) b.append(char((u >> (8 * i)) & 0xFF));
}

struct Entry {
    uint16_t plu = 0, quantity = 0;
    int32_t price = 0;
};
Entry entryAt(const dispatch::Process_Struct& msg, int index) {
    const int at = Header + EntrySize * index;
    Entry e;
    e.plu = msg.u16(at);
    e.quantity = msg.u16(at + 2);
    uint32_t p = 0;
    for (int i = 0; i < 4; ++i) p |= uint32_t(msg.Data[at + 4 + i]) << (8 * i);
    e.price = int32_t(p);
    return e;
}

bool isMedia(qint32 plu) { return plu == MediaPLU || plu == MediaPLU2; }

std::vector<TTillTableItem*> itemsOf(const TTillTable& table) {
    std::vector<TTillTableItem*> out;
    if (!table.Items) return out;
    auto g = table.Items->LockList();
    for (int i = 0; i < table.Items->GetCount(); ++i) out.push_back(table.Items->GetItem(i));
    return out;
}

double now() { return platform::toDateTimeValue(platform::clock().now()); }

// A table's total, item by item in stored order: sale lines by their encoded
// quantity, media lines subtracted except inclusive tax, a text header's two
// text entries skipped; removed items count only for their place.
class TotalScan {
public:
    TotalScan() = default;
    // After `count` items adding up to total, no text group open.
    TotalScan(double total, int count) : total_(total), next_(count) {}
    void add(bool removed, qint32 plu, qint32 quantity, qint32 price) {
        const int pos = next_++;
        if (removed || pos <= limit_) return;
        if (plu < 60000) {
            if (uint16_t(quantity) == TextHeader)
                limit_ = pos + 2;
            else
                total_ = double(int32_t(total_ + tillstore::ScaleByEncodedQuantity(uint16_t(quantity), price)));
        } else if (isMedia(plu)) {
            const uint16_t q = uint16_t(quantity);
            if (q < 0xFFD8 || q > 0xFFDF) total_ -= price;
        }
    }
    int32_t value() const { return int32_t(total_); }

private:
    double total_ = 0;
    int limit_ = -1, next_ = 0;
};

} // namespace

namespace {

// The table's row by number and till, its item list made but not read.
std::unique_ptr<TTillTable> loadTableRow(int32_t number, int32_t till) {
    auto t = std::make_unique<TTillTable>();
    t->LoadFromReferenceFlag = false;
    t->LogicalID = number;
    t->TillLogicalID = till;
    t->MatchByKey = true;
    if (number != 0) t->Load();
    if (t->ID == 0) {
        // Not stored: a fresh table of that number and till.
        t->Clear();
        t->LogicalID = number;
        t->TillLogicalID = till;
    }
    t->CreateSubjects();
    return t;
}

} // namespace

std::unique_ptr<TTillTable> LoadTillTable(int32_t number, int32_t till) {
    std::unique_ptr<TTillTable> t = loadTableRow(number, till);
    t->LoadSubjects();
    if (t->ID != 0) t->Items->SortByID();
    return t;
}

namespace {

// Stored item rows are deleted, and a recall packet's rows marked sent, by
// one statement per RowsPerStatement rows instead of one per row; a short
// list repeats its last ID, so every statement has one text.
constexpr int RowsPerStatement = 32;

// Runs "<head> where ID in (...)" for the IDs with the values of head first;
// false when a statement failed. affected counts the rows changed.
bool forRows(TTillTable& table, const QString& head, const framework::db::TSqlValues& values,
             const std::vector<qint32>& ids, int& affected) {
    static const QString in = [] {
        QString marks = QStringLiteral(" where ID in (?");
        for (int k = 1; k < RowsPerStatement; ++k) marks += QStringLiteral(", ?");
        return marks + QLatin1Char(')');
    }();
    for (size_t at = 0; at < ids.size(); at += RowsPerStatement) {
        framework::db::TSqlValues bound = values;
        bound.reserve(values.size() + RowsPerStatement);
        for (size_t k = 0; k < size_t(RowsPerStatement); ++k)
            bound.push_back(framework::db::SqlInt(ids[std::min(at + k, ids.size() - 1)]));
        framework::bo::TSQLStrings lines;
        lines.Add(head + in, bound);
        auto q = table.Items->DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful()) return false;
        affected += q->GetRowsAffected();
    }
    return true;
}

// The rows of a recall packet's entries, marked sent in the table's save.
struct SentMarks {
    std::vector<qint32> ids;
    qint32 state = 0, packet = 0;
    double timeOut = 0;
};

bool saveTillTable(TTillTable& table, const SentMarks* marks) {
    // The stored items removed: deleted together, their own saves then
    // skipping the row (put back if the save fails, so a later save deletes
    // them again).
    std::vector<TTillTableItem*> deleted;
    if (table.Items) {
        auto g = table.Items->LockList();
        for (int i = 0; i < table.Items->GetCount(); ++i) {
            TTillTableItem* item = table.Items->GetItem(i);
            item->Table = &table;
            if (item->ID != 0 && item->DB && item->DB->IsDeleted()) deleted.push_back(item);
        }
    }
    const qint32 idBefore = table.ID;
    const bool ok = objects::venue::InOneTransaction(*table.DB, [&] {
        if (!deleted.empty()) {
            std::vector<qint32> ids;
            ids.reserve(deleted.size());
            for (const TTillTableItem* item : deleted) ids.push_back(item->ID);
            int affected = 0;
            if (!forRows(table, QStringLiteral("delete from ") + objects::venue::kTillTableItemTable, {}, ids, affected))
                return false;
            for (TTillTableItem* item : deleted) item->DB->State = framework::bo::psLogicallyDeleted;
        }
        if (marks && !marks->ids.empty()) {
            const std::vector<qint32>& ids = marks->ids;
            int affected = 0;
            if (!forRows(table,
                         QStringLiteral("update ") + objects::venue::kTillTableItemTable +
                             QStringLiteral(" set State = ?, TimeOut = ?, PacketNumber = ?"),
                         {framework::db::SqlInt(marks->state), framework::db::SqlDate(marks->timeOut),
                          framework::db::SqlInt(marks->packet)},
                         ids, affected))
                return false;
            // The rows a till dropped meanwhile pass, as an item's own update does.
            if (affected != int(ids.size()))
                framework::bo::LogLine(objects::venue::kTillTableItemTable,
                                       QStringLiteral("Quiet update changed %1 of %2 rows").arg(affected).arg(ids.size()));
        }
        table.Save();
        if (table.DB->IsSaveErr()) return false;
        // A row the save could not write fails the table, so no table is
        // kept without its items.
        if (table.Items) {
            auto g = table.Items->LockList();
            for (int i = 0; i < table.Items->GetCount(); ++i) {
                const TTillTableItem* item = table.Items->GetItem(i);
                if (item->DB && item->DB->IsSaveErr()) return false;
            }
        }
        return true;
    });
    if (!ok) {
        for (TTillTableItem* item : deleted) item->DB->State = framework::bo::psDeleted;
        if (idBefore == 0) table.ID = 0;
    }
    return ok;
}

// A stored item's columns as the table messages read them without making
// the item: the plain read takes ID, PLU, Quantity and Price only.
struct ItemRow {
    qint32 id = 0, plu = 0, quantity = 0, price = 0, state = 0;
    double timeOut = 0;
};

// Item rows are read in ID order a short result at a time (one the engine
// reads whole): a packet's submit reads them all, a recall one packet's worth
// (at most 30 entries) at a time, as it stops reading at a full packet.
constexpr int RowsPerRead = 100;
constexpr int RowsPerRecallRead = 32;

// Hands the stored rows of the table's items to take in ID order (the order
// a load sorts them in) until take answers false or the rows end; false when
// a read failed. A table not stored reads the rows stored without a table,
// as its load does. A recall's read (withState) also takes State and TimeOut.
template <class Take>
bool readItemRows(TTillTable& table, bool withState, Take&& take) {
    static const QString plain = QStringLiteral("select ID, PLU, Quantity, Price from ") +
                                 objects::venue::kTillTableItemTable +
                                 QStringLiteral(" where TableID = ? and ID > ? order by ID limit %1").arg(RowsPerRead);
    static const QString sending =
        QStringLiteral("select ID, PLU, Quantity, Price, State, TimeOut from ") + objects::venue::kTillTableItemTable +
        QStringLiteral(" where TableID = ? and ID > ? order by ID limit %1").arg(RowsPerRecallRead);
    const int most = withState ? RowsPerRecallRead : RowsPerRead;
    qint32 after = std::numeric_limits<qint32>::min();
    for (;;) {
        framework::bo::TSQLStrings lines;
        lines.Add(withState ? sending : plain, {framework::db::SqlInt(table.ID), framework::db::SqlInt(after)});
        auto q = table.Items->DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful()) return false;
        int read = 0;
        for (; !q->GetEOF(); q->Next()) {
            ItemRow r;
            r.id = q->Field(0).AsInteger();
            r.plu = q->Field(1).AsInteger();
            r.quantity = q->Field(2).AsInteger();
            r.price = q->Field(3).AsInteger();
            if (withState) {
                r.state = q->Field(4).AsInteger();
                r.timeOut = q->Field(5).AsDateTime();
            }
            after = r.id;
            ++read;
            if (!take(r)) return true;
        }
        if (read < most) return true;
    }
}

// The entries of one recall packet as they are chosen in stored order.
struct RecallEntries {
    explicit RecallEntries(double at) : at(at) {}
    // Sent and its acknowledgement awaited: not in this packet.
    bool awaited(qint32 state, double timeOut) const { return state != 0 && timeOut > at; }
    // False when the entry waits for the next packet, and so does all after
    // it: a text group never goes over two packets.
    bool fits(qint32 quantity) const { return !(uint16_t(quantity) == TextHeader && entries > 27); }
    // Adds the entry; true when the packet is full.
    bool add(qint32 plu, qint32 quantity, qint32 price) {
        if (uint16_t(quantity) == TextHeader) {
            ++textGroups;
            limit = 30;
        }
        appendU16(bytes, uint16_t(plu));
        appendU16(bytes, uint16_t(quantity));
        appendI32(bytes, price);
        return ++entries >= limit;
    }
    const double at;
    QByteArray bytes;
    int entries = 0, textGroups = 0, limit = 29;
};

// Shows the recall and takes the packet's number.
uint8_t startRecallPacket(uint16_t till, uint16_t number) {
    shown(QStringLiteral("Recall Table %1, Till %2").arg(number).arg(till));
    return uint8_t(TakeTillPacketSequence() & 0xFF);
}

// Sends the packet of the chosen entries; false when it could not be queued.
bool sendRecallPacket(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                      uint16_t number, uint8_t packet, const RecallEntries& chosen) {
    QByteArray p(Header, '\0');
    putU16(p, Till, msg.u16(Till));
    p[SubType] = 'n';
    putU16(p, Table, number);
    p[Packet] = char(packet);
    p.append(chosen.bytes);
    const int items = chosen.entries - 2 * chosen.textGroups;
    p[Items] = char(uint8_t(items));
    shown(QStringLiteral("Sent Recall Table, Table %1, Items %2/%3, Till %4, Packet# %5")
              .arg(number).arg(uint8_t(items)).arg(chosen.entries).arg(till).arg(packet));
    if (reply(till, p, endpoint)) return true;
    shown(QStringLiteral("Error Sending Recall Table, Table%1, Items %2, Till %3, Packet# %4")
              .arg(number).arg(chosen.entries).arg(till).arg(packet));
    return false;
}

// A recall packet of the table from its stored rows, which it reads only up
// to a full packet; the table's row is loaded, its items are not. The rows
// sent are marked in the table's save. False, with nothing shown or sent,
// when the rows could not be read.
bool sendRecallFromRows(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                        TTillTable& table, bool& read) {
    const uint16_t number = uint16_t(table.LogicalID != 0 ? table.LogicalID : msg.u16(Table));
    RecallEntries chosen(now());
    SentMarks sent;
    read = readItemRows(table, true, [&](const ItemRow& r) {
        if (chosen.awaited(r.state, r.timeOut)) return true;
        if (!chosen.fits(r.quantity)) return false;
        sent.ids.push_back(r.id);
        return !chosen.add(r.plu, r.quantity, r.price);
    });
    if (!read) return false;
    const uint8_t packet = startRecallPacket(till, number);
    if (!sendRecallPacket(till, msg, endpoint, number, packet, chosen)) return false;
    // A table that was never stored stays unstored: a recall of a missing
    // table leaves no empty row behind.
    if (table.ID != 0) {
        sent.state = till;
        sent.packet = packet;
        sent.timeOut = chosen.at + OneMinute;
        table.LastPacket = 0;
        table.Items->SetChanged();
        table.SetChanged();
        saveTillTable(table, &sent);
    }
    return true;
}

// The table's row for a packet that adds items: its item list holds only
// the last stored item (the one a packet's first entry may void or merge
// with; its ID, PLU, Quantity and Price are read), and ahead the total of
// the stored items before it. Null when the rows could not be read.
//
// One statement answers the last item (kind 0) and the items before it
// added up by the engine line kind by line kind (kind 1: each kind of sale
// line, by quantity and price, and of payment, with its count). That is the
// item by item scan's sum when no text group is among them and no partial
// sum can leave the 32-bit range (the scan's sale steps truncate to it);
// otherwise the rows are read one by one.
std::unique_ptr<TTillTable> loadTableTail(int32_t number, int32_t till, TotalScan& ahead) {
    std::unique_ptr<TTillTable> t = loadTableRow(number, till);
    static const QString tail = [] {
        const QString items = objects::venue::kTillTableItemTable;
        const QString sale = QStringLiteral("case when PLU < 60000 then 0 else 1 end");
        return QStringLiteral("select 0, ID, PLU, Quantity, Price, 0 from (select ID, PLU, Quantity, Price from ") +
               items + QStringLiteral(" where TableID = ? order by ID desc limit 1) l union all select 1, ") + sale +
               QStringLiteral(", 0, Quantity, Price, count(*) from ") + items +
               QStringLiteral(" where TableID = ? and ID < (select max(ID) from ") + items +
               QStringLiteral(" where TableID = ?) and (PLU < 60000 or PLU = %1 or PLU = %2) group by ")
                   .arg(MediaPLU)
                   .arg(MediaPLU2) +
               sale + QStringLiteral(", Quantity, Price");
    }();
    framework::bo::TSQLStrings lines;
    const framework::db::TSqlValue id = framework::db::SqlInt(t->ID);
    lines.Add(tail, {id, id, id});
    auto q = t->Items->DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful()) return nullptr;
    ItemRow last;
    bool any = false, summed = true;
    double total = 0, bound = 0;
    qint64 counted = 0;
    for (; !q->GetEOF(); q->Next()) {
        const uint16_t quantity = uint16_t(q->Field(3).AsInteger());
        const qint32 price = q->Field(4).AsInteger();
        if (q->Field(0).AsInteger() == 0) {
            any = true;
            last.id = q->Field(1).AsInteger();
            last.plu = q->Field(2).AsInteger();
            last.quantity = q->Field(3).AsInteger();
            last.price = price;
            continue;
        }
        const qint64 count = q->Field(5).AsInt64();
        counted += count;
        double each = 0;
        if (q->Field(1).AsInteger() == 0) {
            if (quantity == TextHeader) summed = false;
            each = tillstore::ScaleByEncodedQuantity(quantity, price);
        } else if (quantity < 0xFFD8 || quantity > 0xFFDF) {
            each = -double(price);
        }
        total += double(count) * each;
        bound += double(count) * std::abs(each);
    }
    q.reset();
    if (summed && bound < 2147483647.0) {
        ahead = TotalScan(total, int(counted));
    } else {
        any = false;
        if (!readItemRows(*t, false, [&](const ItemRow& r) {
                if (any) ahead.add(false, last.plu, last.quantity, last.price);
                last = r;
                any = true;
                return true;
            }))
            return nullptr;
    }
    if (any) {
        TTillTableItem* i = t->Items->Add();
        i->Table = t.get();
        i->ID = last.id;
        i->PLU = last.plu;
        i->Quantity = last.quantity;
        i->Price = last.price;
        i->DB->SetLoaded();
    }
    return t;
}

} // namespace

bool SaveTillTable(TTillTable& table) { return saveTillTable(table, nullptr); }

int CountUnsentTableItems(const TTillTable& table) {
    int n = 0;
    for (const TTillTableItem* i : itemsOf(table))
        if (!i->IsRemoved() && i->State == 0) ++n;
    return n;
}

void CalcTableTotalValue(TTillTable& table) {
    TotalScan scan;
    for (const TTillTableItem* i : itemsOf(table)) scan.add(i->IsRemoved(), i->PLU, i->Quantity, i->Price);
    table.TotalValue = scan.value();
}

TableMessages::TableMessages(PostEDOTableStarter startPostEDOTable)
    : startPostEDOTable_(std::move(startPostEDOTable)) {}

void TableMessages::Handle(uint8_t code, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint) {
    const uint16_t till = uint16_t(msg.TillID);
    switch (code) {
    case 'q': SendTableCovers(till, msg, endpoint); break;
    case 'o': RecallTable(till, msg, endpoint); break;
    case '>': ReceiveRecallTableAck(till, msg, endpoint, msg.Length); break;
    case '=': SendTableList(till, msg, endpoint); break;
    case '5': SendTableList2(till, msg, endpoint); break;
    case 'n': SubmitTable(till, msg, endpoint, msg.Length); break;
    default: break;
    }
}

void TableMessages::SendTableCovers(uint16_t till, const dispatch::Process_Struct& msg,
                                    const tillstore::SRMStruct& endpoint) {
    if (msg.Data[4] != 2) return;
    QByteArray r(7, '\0');
    putU16(r, 1, msg.u16(Till));
    r[3] = 'q';
    r[4] = 2;
    putU16(r, 5, updates::GetCoversPLU());
    if (reply(till, r, endpoint))
        shown(QStringLiteral("Sent Table Covers, Till %1").arg(till));
    else
        shown(QStringLiteral("Error Sending Table Covers"));
}

bool TableMessages::RecallTable(uint16_t till, const dispatch::Process_Struct& msg,
                                const tillstore::SRMStruct& endpoint) {
    try {
        std::unique_ptr<TTillTable> table = loadTableRow(msg.u16(Table), msg.u16(Till));
        bool read = false;
        const bool queued = sendRecallFromRows(till, msg, endpoint, *table, read);
        if (read) return queued;
        // The rows could not be read on their own: the table is loaded whole.
        table = LoadTillTable(msg.u16(Table), msg.u16(Till));
        return SendRecallTablePacket(till, msg, endpoint, *table);
    } catch (...) {
        return false;
    }
}

bool TableMessages::SendRecallTablePacket(uint16_t till, const dispatch::Process_Struct& msg,
                                          const tillstore::SRMStruct& endpoint, TTillTable& table) {
    try {
        const uint16_t number = uint16_t(table.LogicalID != 0 ? table.LogicalID : msg.u16(Table));
        const uint8_t packet = startRecallPacket(till, number);
        RecallEntries chosen(now());
        const double timeOut = chosen.at + OneMinute;
        SentMarks sent;
        sent.state = till;
        sent.packet = packet;
        sent.timeOut = timeOut;
        std::vector<TTillTableItem*> marked;
        for (TTillTableItem* i : itemsOf(table)) {
            if (i->IsRemoved()) continue;
            if (chosen.awaited(i->State, i->TimeOut)) continue;
            if (!chosen.fits(i->Quantity)) break;
            const bool full = chosen.add(i->PLU, i->Quantity, i->Price);
            i->State = till;
            i->TimeOut = timeOut;
            i->PacketNumber = packet;
            // A stored row as loaded takes only the three values, with the
            // packet's other rows; any other is saved whole.
            if (i->ID != 0 && i->DB && i->DB->IsLoaded()) {
                sent.ids.push_back(i->ID);
                marked.push_back(i);
            } else {
                i->SetChanged();
            }
            if (full) break;
        }
        if (!sendRecallPacket(till, msg, endpoint, number, packet, chosen)) return false;
        // A table that was never stored stays unstored: a recall of a
        // missing table leaves no empty row behind.
        if (table.ID != 0) {
            table.LastPacket = 0;
            table.Items->SetChanged();
            table.SetChanged();
            // Rows not stored keep their changes, so a later save writes them.
            if (!saveTillTable(table, &sent))
                for (TTillTableItem* i : marked) i->SetChanged();
        }
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// An acknowledgement on the table loaded whole with its items: the
// acknowledged items removed in its save, the next packet sent while items
// wait or the packet acknowledged was full.
void acknowledgeOnLoadedTable(TableMessages& messages, uint16_t till, const dispatch::Process_Struct& msg,
                              const tillstore::SRMStruct& endpoint, uint8_t packet) {
    std::unique_ptr<TTillTable> table = LoadTillTable(msg.u16(Table), msg.u16(Till));
    if (table->ID == 0) return; // no such table: nothing acknowledged, nothing sent
    int acknowledged = 0, remaining = 0;
    for (TTillTableItem* i : itemsOf(*table)) {
        if (i->State == till && i->PacketNumber == packet) {
            i->SetRemoved();
            ++acknowledged;
        } else {
            ++remaining;
        }
    }
    table->Items->SetChanged();
    if (remaining == 0) table->Items->SetAllRemoved();
    table->SetChanged();
    SaveTillTable(*table);
    if (CountUnsentTableItems(*table) > 0 || acknowledged >= FullPacket)
        messages.SendRecallTablePacket(till, msg, endpoint, *table);
}

} // namespace

void TableMessages::ReceiveRecallTableAck(uint16_t till, const dispatch::Process_Struct& msg,
                                          const tillstore::SRMStruct& endpoint, uint16_t length) {
    if (length < Header) {
        shown(QStringLiteral("Short Table Msg From %1, Length %2").arg(till).arg(length));
        return;
    }
    const uint16_t number = msg.u16(Table);
    const uint8_t packet = msg.Data[Packet];
    shown(QStringLiteral("Received Recall Table Ack, Table %1, Till %2, Packet# %3").arg(number).arg(till).arg(packet));
    std::unique_ptr<TTillTable> table = loadTableRow(number, msg.u16(Till));
    if (table->ID == 0) return; // no such table: nothing acknowledged, nothing sent
    // The acknowledged rows are deleted by one statement with the table's
    // save; a failure there leaves them for the whole table's way.
    int acknowledged = 0;
    const bool removed = objects::venue::InOneTransaction(*table->DB, [&] {
        framework::bo::TSQLStrings lines;
        lines.Add(QStringLiteral("delete from ") + objects::venue::kTillTableItemTable +
                      QStringLiteral(" where TableID = ? and State = ? and PacketNumber = ?"),
                  {framework::db::SqlInt(table->ID), framework::db::SqlInt(till), framework::db::SqlInt(packet)});
        auto q = table->Items->DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful()) return false;
        acknowledged = q->GetRowsAffected();
        table->SetChanged();
        table->Save();
        return !table->DB->IsSaveErr();
    });
    if (!removed) {
        acknowledgeOnLoadedTable(*this, till, msg, endpoint, packet);
        return;
    }
    if (acknowledged < FullPacket) {
        // The next packet goes only while items wait on the server (State 0).
        framework::bo::TSQLStrings lines;
        lines.Add(QStringLiteral("select count(*) from ") + objects::venue::kTillTableItemTable +
                      QStringLiteral(" where TableID = ? and State = 0"),
                  {framework::db::SqlInt(table->ID)});
        auto q = table->Items->DB->ExecuteSQL(lines);
        if (!q || !q->IsSuccessful() || q->GetEOF()) {
            std::unique_ptr<TTillTable> whole = LoadTillTable(number, msg.u16(Till));
            if (CountUnsentTableItems(*whole) > 0) SendRecallTablePacket(till, msg, endpoint, *whole);
            return;
        }
        if (q->Field(0).AsInteger() == 0) return;
    }
    bool read = false;
    sendRecallFromRows(till, msg, endpoint, *table, read);
    if (!read) {
        std::unique_ptr<TTillTable> whole = LoadTillTable(number, msg.u16(Till));
        SendRecallTablePacket(till, msg, endpoint, *whole);
    }
}

void TableMessages::SendTableList(uint16_t till, const dispatch::Process_Struct& msg,
                                  const tillstore::SRMStruct& endpoint) {
    const uint16_t bound = msg.u16(4), direction = msg.u16(6);
    objects::venue::TmgrTillTable tables;
    tables.LoadFromReferenceFlag = false;
    if (direction == 1)
        tables.Filter.MinimumLogicalID = bound;
    else
        tables.Filter.MaximumLogicalID = bound;
    tables.Filter.TillLogicalID = msg.u16(Till);
    tables.Load();
    tables.SortByLogicalID();
    const int count = tables.GetCount();
    const int n = std::min(10, count);
    const int first = direction == 1 ? 0 : count - n;
    QByteArray r(4, '\0');
    putU16(r, 1, msg.u16(Till));
    r[3] = '=';
    for (int k = 0; k < n; ++k) {
        const TTillTable* t = tables.GetItem(first + k);
        appendU16(r, uint16_t(t->LogicalID));
        appendI32(r, t->TotalValue);
    }
    if (n < 10) r.append(QByteArray(6, '\0'));
    reply(till, r, endpoint);
}

void TableMessages::SendTableList2(uint16_t till, const dispatch::Process_Struct& msg,
                                   const tillstore::SRMStruct& endpoint) {
    const uint16_t bound = msg.u16(4), direction = msg.u16(6), clerk = msg.u16(8), count = msg.u16(10);
    // The count is the till's; the reply holds what one message can.
    const int most = std::min<int>(uint16_t(count + 2), MaxList2Entries);
    objects::venue::TmgrTillTable tables;
    tables.LoadFromReferenceFlag = false;
    if (direction == 1)
        tables.Filter.MinimumLogicalID = bound;
    else
        tables.Filter.MaximumLogicalID = bound;
    tables.Filter.TillLogicalID = msg.u16(Till);
    tables.Filter.ClerkLogicalID = clerk;
    tables.Load();
    tables.SortByLogicalID();
    const int loaded = tables.GetCount();
    const int n = std::min(most, loaded);
    const int first = direction == 1 ? 0 : loaded - n;
    QByteArray entries;
    int listed = 0;
    for (int k = 0; k < n; ++k) {
        TTillTable* t = tables.GetItem(first + k);
        if (clerk != 0 && t->ClerkLogicalID != clerk) continue;
        if (t->LogicalID == 0) {
            t->SetRemoved();
            continue;
        }
        appendU16(entries, uint16_t(t->LogicalID));
        appendU16(entries, uint16_t(t->ClerkLogicalID));
        appendI32(entries, t->TotalValue);
        ++listed;
    }
    QByteArray r(6, '\0');
    putU16(r, 1, msg.u16(Till));
    r[3] = '5';
    putU16(r, 4, uint16_t(listed));
    r.append(entries);
    if (reply(till, r, endpoint))
        shown(QStringLiteral("Sent Table List 2, Till %1, Num of Tables %2").arg(till).arg(listed));
    // The tables without a number go now (they have no items a till could recall).
    for (int k = 0; k < tables.GetCount(); ++k) {
        TTillTable* t = tables.GetItem(k);
        if (t->IsRemoved()) {
            t->ActivateSubjects(true, true);
            t->SetRemoved();
            SaveTillTable(*t);
        }
    }
}

namespace {

// Stores a packet's items on the table. With storedAhead the table's list
// holds only its last stored item, and storedAhead the total of the stored
// items before it.
bool storeTableItems(const PostEDOTableStarter& startPostEDOTable, uint16_t till, const dispatch::Process_Struct& msg,
                     const tillstore::SRMStruct& endpoint, uint16_t length, std::unique_ptr<TTillTable> table,
                     const TotalScan* storedAhead) {
    try {
        const int entries = (int(length) - Header) / EntrySize;
        const uint8_t flags = msg.Data[Items];
        const bool finalised = (flags & 0x80) != 0;
        const int items = flags & 0x7F;
        const uint8_t packet = msg.Data[Packet];
        const uint16_t number = msg.u16(Table);
        QByteArray ack(Header, '\0');
        putU16(ack, Till, msg.u16(Till));
        ack[SubType] = '>';
        putU16(ack, Table, number);
        ack[Items] = char(items);
        ack[Packet] = char(packet);
        const auto sendAck = [&] {
            if (reply(till, ack, endpoint)) return true;
            shown(QStringLiteral("Error Sending Msg Ack, Packet %1").arg(packet));
            return false;
        };

        // A duplicate is acknowledged again and stores nothing.
        if (packet != 0 && table->LastPacket == packet) {
            shown(QStringLiteral("Duplicate Table Msg From %1, %2").arg(till).arg(packet));
            shown(QStringLiteral("Invalid Table Msg %1").arg(packet));
            sendAck();
            return false;
        }
        // The packet number is stored with the packet's items in the one
        // save below, so a packet whose table could not be stored leaves
        // neither and is not acknowledged: the till sends it again.
        table->LastPacket = packet;
        table->SetChanged();
        if (table->ID == 0) table->SetNew();
        shown(QStringLiteral("In Submit Table, Table# %1, Till %2, Packet %3").arg(number).arg(till).arg(packet));
        const qint32 clerk = table->ClerkLogicalID;
        if (table->Items->GetCount() == 0) table->ClerkLogicalID = 0;

        if (finalised) {
            shown(QStringLiteral("Storing Table, Table finalised  %1, Till %2, Items %3/%4, Packet# %5")
                      .arg(number).arg(till).arg(items).arg(entries).arg(packet));
        } else {
            int textLimit = -1;
            for (int pos = 0; pos < entries; ++pos) {
                const Entry e = entryAt(msg, pos);
                const bool inText = pos <= textLimit;
                if (!inText && e.plu == TextHeader && e.quantity >= 200) continue;
                TTillTableItem* previous =
                    table->Items->GetCount() > 0 ? table->Items->GetItem(table->Items->GetCount() - 1) : nullptr;
                TTillTableItem* item = table->Items->Add();
                item->Table = table.get();
                item->PLU = e.plu;
                item->Quantity = (!inText && isMedia(e.plu) && e.quantity < 512) ? (e.quantity & 0xFF) : e.quantity;
                item->Price = e.price;
                item->State = 0;
                if (!inText && e.plu < 40000) {
                    item->PLU = e.plu % 20000;
                    if (e.quantity == TextHeader) {
                        textLimit = pos + 2;
                    } else if (previous && previous->PLU == item->PLU && previous->Quantity == item->Quantity &&
                               previous->Price > 0 && previous->Price == -item->Price) {
                        // A void of the line before it.
                        previous->SetRemoved();
                        item->SetRemoved();
                    }
                }
                if (!inText && isMedia(e.plu) && e.quantity < 512 && previous && !previous->IsRemoved() &&
                    previous->PLU == item->PLU && previous->Quantity == item->Quantity) {
                    if (previous->Price > 0 && previous->Price == -item->Price) {
                        previous->SetRemoved();
                        item->SetRemoved();
                    } else {
                        item->Price += previous->Price;
                        previous->SetRemoved();
                    }
                }
                if (table->ClerkLogicalID == 0 && !inText && e.plu == ClerkPLU) table->ClerkLogicalID = e.quantity;
            }
        }
        if (table->ClerkLogicalID == 0) table->ClerkLogicalID = clerk;

        bool stored = true;
        if (finalised) {
            if (entries < FullPacket) table->SetRemoved();
            stored = SaveTillTable(*table);
        } else {
            if (storedAhead) {
                // The stored items before those loaded, then the loaded ones.
                TotalScan scan = *storedAhead;
                for (const TTillTableItem* i : itemsOf(*table)) scan.add(i->IsRemoved(), i->PLU, i->Quantity, i->Price);
                table->TotalValue = scan.value();
            } else {
                CalcTableTotalValue(*table);
            }
            table->Items->SetChanged();
            table->SetChanged();
            stored = SaveTillTable(*table);
        }
        if (!stored) return false;
        shown(QStringLiteral("Stored, Table  %1, Till %2, Items %3/%4, Packet# %5")
                  .arg(number).arg(till).arg(items).arg(entries).arg(packet));

        if (number < 50000 && msg.u16(Till) == 2 && startPostEDOTable) {
            dispatch::EventDayOrderRequestData r;
            r.Kind = PostEDOTable;
            r.Endpoint = endpoint;
            QByteArray data(reinterpret_cast<const char*>(msg.Data), dispatch::Process_Struct::DataSize);
            data[3] = char(!finalised ? 0 : entries >= FullPacket ? 1 : 2);
            // Table number first, till number second.
            std::swap(data[1], data[4]);
            std::swap(data[2], data[5]);
            r.TableMessage = data.left(std::max<int>(length, Header));
            r.Acknowledgement = ack;
            table->Items->StripRemoved();
            if (startPostEDOTable(r, entries, std::move(table))) return true;
        }
        return sendAck();
    } catch (...) {
        return false;
    }
}

} // namespace

bool TableMessages::SubmitTable(uint16_t till, const dispatch::Process_Struct& msg,
                                const tillstore::SRMStruct& endpoint, uint16_t length) {
    if (length < Header) {
        shown(QStringLiteral("Short Table Msg From %1, Length %2").arg(till).arg(length));
        return true;
    }
    // A table first submitted takes its table number as its number, so the
    // later packets, recalls and lists find it.
    //
    // A packet that adds items to a till's own table needs of the stored
    // items only the last one and their total; a finalised table and a
    // suite's table (which goes to the order worker) are loaded whole.
    const bool finalised = (msg.Data[Items] & 0x80) != 0;
    const bool toWorker = msg.u16(Table) < 50000 && msg.u16(Till) == 2 && startPostEDOTable_;
    if (!finalised && !toWorker) {
        TotalScan ahead;
        if (std::unique_ptr<TTillTable> table = loadTableTail(msg.u16(Table), msg.u16(Till), ahead)) {
            storeTableItems(startPostEDOTable_, till, msg, endpoint, length, std::move(table), &ahead);
            return true;
        }
    }
    std::unique_ptr<TTillTable> table = LoadTillTable(msg.u16(Table), msg.u16(Till));
    StoreTableItems(till, msg, endpoint, length, std::move(table));
    return true;
}

bool TableMessages::StoreTableItems(uint16_t till, const dispatch::Process_Struct& msg,
                                    const tillstore::SRMStruct& endpoint, uint16_t length,
                                    std::unique_ptr<TTillTable> table) {
    return storeTableItems(startPostEDOTable_, till, msg, endpoint, length, std::move(table), nullptr);
}

} // namespace backoffice
