/*
 * Answers a stock handheld's list requests by reading the back office and sending the result as
 * typed, chunked lists. A request arrives through HandheldEngine (from the dispatch) or the
 * startFerrulLocationList service (from the update job), is copied into a StockHandheldRequest and
 * handed to a worker thread, where HandheldWorker picks the query by request kind. Rows become
 * fixed-size entries in ReplyList objects, which pass every chunk to the send function; a refused
 * send ends the reply early. Query failures travel as exceptions up to RunStockHandheldRequest,
 * which journals them with the lists still open. InstallStockHandheld must run before either route
 * leads here.
 */
#include "backoffice/stockhandheld.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <QThread>

#include "backoffice/memberrequest.h"  // AmountToCents
#include "backoffice/sqlupdatethread.h"
#include "dispatch/families.h"
#include "dispatch/processstruct.h"
#include "framework/bo/managerthread.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/stock/stock.h"
#include "objects/venue/clerk.h"
#include "objects/venue/location.h"
#include "platform/bytes.h"
#include "platform/cp1252.h"
#include "platform/mainthread.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilltexts.h"

namespace backoffice {

using framework::db::SqlInt;
using framework::db::SqlText;

namespace {

constexpr int RecordSize = 265;
constexpr qint32 StockAccessArea = 65559;
// List type codes, sent as the second byte of a chunk. They keep the lists apart on the device,
// because chunks of different lists are interleaved.
constexpr uint8_t Locations = 1, Items = 2, Barcodes = 3, Units = 4;

// Converts to CP1252 before cutting, so the width counts bytes. The result has exactly that many
// bytes, which the callers rely on when they copy a fixed width out of it.
QByteArray padded(const QString& s, int width, char fill) {
    return platform::toCp1252(s).left(width).leftJustified(width, fill);
}

// A text field of the record: bytes [from, to) of the message, up to a zero.
QString field(const QByteArray& record, int from, int to) {
    // The 4 skips the till ID in front of the message: field(record, 7, 23) reads record bytes 11
    // to 26. The end is held to the record's size, so a range past it gives a shorter or empty
    // text.
    const int start = 4 + from, end = std::min<int>(4 + to, int(record.size()));
    if (start >= end) return {};
    QByteArray b = record.mid(start, end - start);
    const int zero = b.indexOf('\0');
    if (zero >= 0) b.truncate(zero);
    return platform::fromCp1252(b).trimmed();
}

// Little-endian: bytes 39 30 00 00 (hex) give 12345. The cast to uint8_t keeps a byte above 7F
// from being sign-extended into the higher bits. The caller must keep offset + 3 inside the
// record.
uint32_t recordU32(const QByteArray& r, int offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(r.at(offset + i));
    return v;
}
uint16_t recordU16(const QByteArray& r, int offset) { return uint16_t(uint8_t(r.at(offset)) | (uint8_t(r.at(offset + 1)) << 8)); }

// "%text%" with the LIKE wildcards and the escape character taken literally.
QString likePattern(const QString& text) {
    // A typed "5%_a" becomes "%5\%\_a%". The backslashes work only if the query names the same
    // character in an ESCAPE clause, as the searches here do.
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('%') + out + QLatin1Char('%');
}

// One reply list: entries of one size, sent in chunks as they fill.
class ReplyList {
public:
    ReplyList(uint8_t type, int entrySize, int perMessage, const std::function<bool(const QByteArray&)>& send)
        : type_(type), size_(entrySize), per_(perMessage), send_(send) {}
    // Appends one zero-filled entry and returns a view into the shared buffer. The view must be
    // filled before the next Next or Commit on this list, because appending may move the buffer
    // and sending empties it. Bytes the caller leaves alone go out as zero.
    platform::ByteView Next() {
        entries_.append(QByteArray(size_, '\0'));
        ++count_;
        return platform::ByteView(reinterpret_cast<uint8_t*>(entries_.data()) + size_t(size_) * size_t(count_ - 1),
                                  size_t(size_));
    }
    // After each entry: a full chunk goes out at once.
    bool Commit() {
        // A part-filled chunk waits for more entries or for Finish. With 14 entries a message, 30
        // entries go out as 14 with flag 1, 14 with flag 0, and the last 2 with flag 2 from
        // Finish.
        if (count_ < per_) return true;
        const bool ok = out(flag_ == 2 ? 1 : 0);
        flag_ = 0;
        return ok;
    }
    // Sends what is left with flag 2, the end mark, even when no entry is left: an empty list is
    // one three-byte message, and 28 entries at 14 a message end with an empty third chunk. The
    // list counts as closed before the send, whatever the send answers.
    bool Finish() {
        open_ = false;
        return out(2);
    }
    bool open() const { return open_; }
    uint8_t type() const { return type_; }

private:
    // A chunk is the message type 7, the list type, the flag and then the entries; 14 entries of
    // 18 bytes make 3 + 252 = 255 bytes. The buffer is emptied before the send, so a refused chunk
    // is not kept for another try.
    bool out(uint8_t flag) {
        QByteArray m;
        m.append(char(7)).append(char(type_)).append(char(flag)).append(entries_);
        entries_.clear();
        count_ = 0;
        return send_(m);
    }
    uint8_t type_;
    int size_, per_;
    std::function<bool(const QByteArray&)> send_;
    QByteArray entries_;
    int count_ = 0;
    uint8_t flag_ = 2;  // 2 until a first chunk went: that one carries 1
    bool open_ = true;
};

// Carries out one request on the calling thread and is then thrown away. The query helpers throw
// on failure, while a refused send just makes the running method return, so the two endings
// differ: the first is journalled by the caller, the second stops quietly.
class HandheldWorker {
public:
    HandheldWorker(const StockHandheldRequest& r, HandheldSend send) : r_(r), send_(std::move(send)) {
        // Brings the record to exactly 265 bytes, cut or zero-filled, because the readers index it
        // at fixed offsets without checking. A location list started by the update job comes with
        // an empty record and depends on this.
        r_.Record = r_.Record.left(RecordSize);
        if (r_.Record.size() < RecordSize) r_.Record.append(QByteArray(RecordSize - int(r_.Record.size()), '\0'));
    }
    void Run() {
        // The director is taken here and not in the constructor, so that a failure falls inside
        // the caller's try block and is journalled. It must come before the switch, as every query
        // goes through db_.
        db_ = dynamic_cast<framework::db::TQtDatabaseDirector*>(framework::bo::InitializeNewDB(FerrulThreadContext));
        if (!db_) throw std::runtime_error("no back-office director");
        switch (r_.Kind) {
        case 5: stockOfLocation(); break;
        case 6: locationList(); break;
        case 7: orderItems(); break;
        case 8: stockSearch(); break;
        default: break;
        }
    }
    // Type codes of the lists begun but not finished, for the failure line. An exception while the
    // items of sendItems are being built gives "2,3,4"; one before any list was created gives
    // nothing.
    QStringList OpenLists() const {
        QStringList out;
        for (const auto& l : lists_)
            if (l->open()) out << QString::number(l->type());
        return out;
    }

private:
    bool send(const QByteArray& m) { return send_(r_.Endpoint, m); }
    std::function<bool(const QByteArray&)> sender() {
        return [this](const QByteArray& m) { return send(m); };
    }
    // The request's lists live as long as the worker, so a failure can
    // still name the ones it left open.
    ReplyList& newList(uint8_t type, int entrySize, int perMessage) {
        // Held by pointer so the returned reference stays good when the vector grows: sendItems
        // keeps three of these references at once.
        lists_.push_back(std::make_unique<ReplyList>(type, entrySize, perMessage, sender()));
        return *lists_.back();
    }
    // Throws instead of returning a failed query, so callers need no null check and an unreadable
    // table is not mistaken for an empty one.
    std::unique_ptr<framework::db::TBASEQuery> select(const QString& sql, const framework::db::TSqlValues& v = {}) {
        auto q = db_->Run(sql, v);
        if (!q || !q->IsSuccessful()) throw std::runtime_error("the back office could not be read");
        return q;
    }

    void locationList() {
        ReplyList& list = newList(Locations, 18, 14);
        const qint32 transit = objects::venue::TransitLocationID(), external = objects::venue::ExternalLocationID();
        auto q = select(QStringLiteral("select ID, LogicalID, Description from tblLocation where COALESCE(IsDeleted, 'N') "
                                       "= 'N' order by LogicalID"));
        std::vector<std::pair<uint16_t, QString>> rows;
        for (; !q->GetEOF(); q->Next()) {
            const qint32 id = q->Field(0).AsInteger();
            // The transit and external locations are left out of what the handheld can choose
            // from.
            if (id == transit || id == external) continue;
            rows.emplace_back(uint16_t(q->Field(1).AsInteger()), q->Field(2).AsString());
        }
        // The rows are already copied, so the query is released before the sends, which may block
        // on the main thread.
        q.reset();
        for (const auto& [number, description] : rows) {
            const platform::ByteView e = list.Next();
            e.setU16(0, number);
            e.copyIn(2, padded(description, 16, ' ').constData(), 16);
            if (!list.Commit()) return;
        }
        list.Finish();
    }

    // The clerk may see quantities: a stored clerk with the stock area.
    bool clerkMaySee(uint16_t number) {
        if (number == 0) return false;
        objects::venue::TClerk clerk;
        clerk.DB->DirectorCode = FerrulThreadContext;
        clerk.LoadFromReferenceFlag = false;
        clerk.LogicalID = number;
        clerk.MatchByKey = true;
        clerk.Load();
        return clerk.ID != 0 && objects::venue::CheckAccess(clerk, StockAccessArea);
    }
    struct Place {
        qint32 id = 0, family = 0;
    };
    // Turns the logical number the device uses into the row ID and stock family. An id of 0 stands
    // for no number given or no such location, and callers test for it.
    Place location(uint16_t number) {
        if (number == 0) return {};
        auto q = select(QStringLiteral("select ID, StockFamilyID from tblLocation where LogicalID = ?"), {SqlInt(number)});
        if (q->IsEmpty()) return {};
        return {q->Field(0).AsInteger(), q->Field(1).AsInteger()};
    }

    struct Item {
        qint32 id = 0;
        QString shortDescription;
        QStringList barcodes;
        qint32 base = 0, transfer = 0, stock = 0;  // unit row IDs
        double transferQty = 1, stockQty = 1, cost = 0;
        double quantity = 0, price = 0;  // kind 7: the order line's
    };
    // The order of these columns is fixed by readItem, which reads them by index 0 to 9; change
    // both together. The table must carry the alias S in the query.
    static QString itemColumns() {
        return QStringLiteral("S.ID, S.ShortDescription, S.Description, S.Barcode, S.BaseUnitID, S.TransferUnitID, "
                              "S.StockUnitID, S.TransferUnitBaseQty, S.StockUnitBaseQty, S.BaseUnitCurrentCost");
    }
    static Item readItem(const framework::db::TBASEQuery& q) {
        Item i;
        i.id = q.Field(0).AsInteger();
        i.shortDescription = q.Field(1).AsString().trimmed();
        // An item without a short description shows its full one, later cut to the 16 bytes of the
        // entry.
        if (i.shortDescription.isEmpty()) i.shortDescription = q.Field(2).AsString().trimmed();
        i.barcodes = objects::BarcodesFromText(q.Field(3).AsString());
        i.base = q.Field(4).AsInteger();
        i.transfer = q.Field(5).AsInteger();
        i.stock = q.Field(6).AsInteger();
        i.transferQty = q.Field(7).AsFloat();
        i.stockQty = q.Field(8).AsFloat();
        i.cost = q.Field(9).AsFloat();
        return i;
    }
    // The condition is SQL text put together in this class, so values from the device belong in v
    // as bound parameters, in the order of their question marks.
    std::vector<Item> items(const QString& where, const framework::db::TSqlValues& v) {
        auto q = select(QStringLiteral("select ") + itemColumns() + QStringLiteral(" from tblStock S where ") + where +
                            QStringLiteral(" order by S.ID"),
                        v);
        std::vector<Item> out;
        for (; !q->GetEOF(); q->Next()) out.push_back(readItem(*q));
        return out;
    }
    std::pair<uint8_t, QString> unit(qint32 id) {
        if (id == 0) return {0, {}};
        // Units repeat across items, so each row is read once per request. A unit that is not
        // found is cached too, as number 0 with no text.
        if (auto it = units_.find(id); it != units_.end()) return it->second;
        auto q = select(QStringLiteral("select LogicalID, Description from tblUnit where ID = ?"), {SqlInt(id)});
        std::pair<uint8_t, QString> u{0, {}};
        if (!q->IsEmpty()) u = {uint8_t(q->Field(0).AsInteger()), q->Field(1).AsString()};
        units_[id] = u;
        return u;
    }
    double onHand(qint32 stock, qint32 location) {
        auto q = select(QStringLiteral("select SUM(Quantity) from tblLocationStock where StockID = ? and LocationID = ?"),
                        {SqlInt(stock), SqlInt(location)});
        // SUM over no rows yields one row holding NULL, not an empty result, so the null test is
        // what turns an item without stock records into 0.
        return q->IsEmpty() || q->Field(0).IsNull() ? 0 : q->Field(0).AsFloat();
    }

    // The three lists of a set of items; quantities at the location only
    // when the clerk may see them (kinds 5 and 8), the order's for kind 7.
    void sendItems(std::vector<Item>& found, qint32 locationId, bool quantities, bool order) {
        // All three lists are opened before the first item, so each gets its closing chunk even
        // when nothing was found. Barcode chunks may go out between item chunks as they fill.
        // Items and barcodes are finished before the first unit is sent.
        ReplyList& stock = newList(Items, 39, 6);
        ReplyList& codes = newList(Barcodes, 18, 14);
        ReplyList& unitList = newList(Units, 17, 14);
        std::vector<qint32> seen;
        for (Item& i : found) {
            double quantity = 0, price = 0;
            if (order) {
                quantity = i.quantity;
                price = i.price;
            } else {
                quantity = quantities && locationId != 0 ? onHand(i.id, locationId) : 0;
                price = i.cost;
            }
            const auto base = unit(i.base), transfer = unit(i.transfer), stockUnit = unit(i.stock);
            // Collects unit row IDs in the order met, for the unit list built after the loop.
            for (qint32 u : {i.base, i.transfer, i.stock})
                if (u != 0 && std::find(seen.begin(), seen.end(), u) == seen.end()) seen.push_back(u);
            for (const QString& code : i.barcodes) {
                const platform::ByteView b = codes.Next();
                b.setU32(0, uint32_t(i.id));
                b.copyIn(4, padded(code, 14, '\0').constData(), 14);
                if (!codes.Commit()) return;
            }
            const platform::ByteView e = stock.Next();
            e.setU32(0, uint32_t(i.id));
            e.copyIn(4, padded(i.shortDescription, 16, ' ').constData(), 16);
            // The fraction is dropped toward zero (2.75 gives 2, -2.75 gives -2), and the clamp
            // comes before the cast because converting an out-of-range double to an integer is
            // undefined: 3000000000 is sent as 2147483647.
            e.setI32(20, int32_t(std::clamp(std::trunc(quantity), -2147483648.0, 2147483647.0)));
            e.setI32(24, AmountToCents(price));
            e.setI32(28, int32_t(std::trunc(i.transferQty)));
            e.setI32(32, int32_t(std::trunc(i.stockQty)));
            e.setU8(36, base.first);
            e.setU8(37, transfer.first);
            e.setU8(38, stockUnit.first);
            if (!stock.Commit()) return;
        }
        if (!stock.Finish() || !codes.Finish()) return;
        // Units in the order met, each logical number once.
        std::vector<uint8_t> numbers;
        for (qint32 id : seen) {
            const auto u = unit(id);
            // Different unit rows may share a logical number. The items refer to units by that
            // number, so the first row met supplies the text and later ones are skipped, as is
            // number 0, which means no unit.
            if (u.first == 0 || std::find(numbers.begin(), numbers.end(), u.first) != numbers.end()) continue;
            numbers.push_back(u.first);
            const platform::ByteView e = unitList.Next();
            e.setU8(0, u.first);
            e.copyIn(1, padded(u.second, 16, '\0').constData(), 16);
            if (!unitList.Commit()) return;
        }
        unitList.Finish();
    }

    static QString familyCondition(int n) {
        return QStringLiteral(" and (S.ID in (select StockID from tblStockFamilyStock where StockFamilyID = ?%1) or "
                              "S.CategoryID in (select CategoryID from tblStockFamilyCategory where StockFamilyID = ?%1))")
            .arg(n);
    }

    // The clerk number sits in message bytes 6 and 7. Quantities are those of the first location;
    // if it is unknown they go out as 0.
    void stockOfLocation() {
        const bool quantities = clerkMaySee(recordU16(r_.Record, 4 + 6));
        const Place first = location(r_.First), second = location(r_.Second);
        QString where = QStringLiteral("S.StockType = 'S'");
        framework::db::TSqlValues v;
        for (const Place& p : {first, second}) {
            // A location that was not found adds no condition. With both found, an item must
            // belong to both families, directly or through its category; with neither, all items
            // of type 'S' are listed.
            if (p.id == 0) continue;
            where += QStringLiteral(" and (S.ID in (select StockID from tblStockFamilyStock where StockFamilyID = ?) or "
                                    "S.CategoryID in (select CategoryID from tblStockFamilyCategory where StockFamilyID = ?))");
            // Bound twice because the condition has two question marks: one for the item's own
            // family link, one for its category's.
            v.push_back(SqlInt(p.family));
            v.push_back(SqlInt(p.family));
        }
        std::vector<Item> found = items(where, v);
        sendItems(found, first.id, quantities, false);
    }

    void orderItems() {
        // The reference up to a zero or the record's end.
        const QString ref = field(r_.Record, 2, RecordSize - 4);
        auto q = select(QStringLiteral("select ID from tblPurchaseOrder where Ref = ? and COALESCE(IsDeleted, 'N') = 'N' "
                                       "order by ID"),
                        {SqlText(ref)});
        // If several undeleted orders share the reference, the one with the lowest ID is taken.
        const qint32 order = q->IsEmpty() ? 0 : q->Field(0).AsInteger();
        q.reset();
        QByteArray answer(6, '\0');
        answer[0] = 7;
        answer[1] = 9;
        platform::ByteView(reinterpret_cast<uint8_t*>(answer.data()), 6).setU32(2, uint32_t(order));
        // The header message carrying the order's ID goes ahead of the lists. ID 0 tells the
        // device there is no such order, and no lists follow.
        if (!send(answer) || order == 0) return;
        auto lines = select(QStringLiteral("select I.StockID, I.BaseUnitQuantity, COALESCE(I.BaseUnitQuantityDelivered, 0), "
                                           "I.BaseUnitPrice from tblPurchaseOrderItem I where I.PurchaseOrderID = ? order by I.ID"),
                            {SqlInt(order)});
        std::vector<std::tuple<qint32, double, double>> wanted;
        // Outstanding is ordered less delivered: 10 ordered and 4 delivered give 6. Lines
        // delivered in full stay in the reply with 0, and an over-delivered line goes negative (12
        // less 15 gives -3).
        for (; !lines->GetEOF(); lines->Next())
            wanted.emplace_back(lines->Field(0).AsInteger(), lines->Field(1).AsFloat() - lines->Field(2).AsFloat(),
                                lines->Field(3).AsFloat());
        lines.reset();
        std::vector<Item> found;
        for (const auto& [stock, outstanding, price] : wanted) {
            // One query per order line keeps the order's sequence and lets an item on two lines
            // appear twice, each time with that line's quantity and price. A line whose stock row
            // is gone is dropped.
            std::vector<Item> one = items(QStringLiteral("S.ID = ?"), {SqlInt(stock)});
            if (one.empty()) continue;
            one.front().quantity = outstanding;
            one.front().price = price;
            found.push_back(one.front());
        }
        sendItems(found, 0, false, true);
    }

    // Message byte 2 picks the search: 0 by PLU (bytes 3 to 6), 1 by code or description, 2 by
    // barcode. Clerk and location are at 37 and 39. PLU 0, an empty barcode or another mode gets
    // no reply at all, whereas a search that finds nothing still sends its three empty lists.
    void stockSearch() {
        const uint8_t mode = uint8_t(r_.Record.at(4 + 2));
        const uint32_t plu = recordU32(r_.Record, 4 + 3);
        const bool quantities = clerkMaySee(recordU16(r_.Record, 4 + 37));
        const Place place = location(recordU16(r_.Record, 4 + 39));
        std::vector<Item> found;
        if (mode == 0) {
            if (plu == 0) return;
            // A PLU beyond the column's range names no item (and no query).
            if (plu <= uint32_t(std::numeric_limits<int32_t>::max()))
                found = items(QStringLiteral("S.PLU = ?"), {SqlInt(qint64(plu))});
        } else if (mode == 1) {
            // The same pattern is bound twice, for the code and for the description; a match in
            // either is enough. An empty text becomes "%%", which matches any value that is not
            // NULL.
            const QString like = likePattern(field(r_.Record, 7, 23));
            const auto& dialect = db_->Dialect();
            found = items(QStringLiteral("(") + dialect.LikeNoCase(QStringLiteral("S.Code")) +
                              QStringLiteral(" ESCAPE '\\' or ") + dialect.LikeNoCase(QStringLiteral("S.Description")) +
                              QStringLiteral(" ESCAPE '\\')"),
                          {SqlText(like), SqlText(like)});
        } else if (mode == 2) {
            const QString code = field(r_.Record, 23, 37);
            if (code.isEmpty()) return;
            // Stored as "code;code;": the whole code between separators.
            found = items(QStringLiteral("(S.Barcode = ? or S.Barcode LIKE ? ESCAPE '\\' or S.Barcode LIKE ? ESCAPE '\\')"),
                          {SqlText(code + QLatin1Char(';')), SqlText(likePattern(code + QLatin1Char(';')).mid(1)),
                           SqlText(likePattern(QLatin1Char(';') + code + QLatin1Char(';')))});
            // Checks the parsed codes once more for an exact match, since LIKE ignores case on
            // some databases.
            found.erase(std::remove_if(found.begin(), found.end(), [&](const Item& i) { return !i.barcodes.contains(code); }),
                        found.end());
        } else {
            return;
        }
        sendItems(found, place.id, quantities, false);
    }

    StockHandheldRequest r_;
    HandheldSend send_;
    framework::db::TQtDatabaseDirector* db_ = nullptr;
    std::map<qint32, std::pair<uint8_t, QString>> units_;
    std::vector<std::unique_ptr<ReplyList>> lists_;
};

// The sender used when the caller supplies none. The lambda may capture locals by reference
// because runOnMain waits for it to finish. False means the message was refused or the main thread
// could not run the call, and the reply stops there.
HandheldSend programSend() {
    return [](const tillstore::SRMStruct& ep, const QByteArray& m) {
        bool ok = false;
        auto call = [&] {
            ok = tillstore::QueueTillMessage(18, 0, 0, uint16_t(ep.TillID), int(m.size()),
                                             reinterpret_cast<const uint8_t*>(m.constData()), &ep, 2, ttFerrul);
        };
        if (platform::isMainThread()) call();
        else if (!platform::runOnMain(call)) return false;
        return ok;
    };
}

void journal(const QString& text) {
    auto post = [text] { tillstore::PostActivityLine(text, platform::JournalOnly); };
    if (platform::isMainThread()) post();
    else platform::runOnMain(post);
}

// The update engine with the handheld requests served here.
class HandheldEngine final : public dispatch::UpdateEngine {
public:
    explicit HandheldEngine(dispatch::UpdateEngine* inner) : inner_(inner) {}
    void CloseTillUpdateRecord(uint32_t dbTag, int flag) override {
        if (inner_) inner_->CloseTillUpdateRecord(dbTag, flag);
    }
    bool StartRAMCodeDownload(uint32_t dbTag, const tillstore::TillStruct& till, const tillstore::SRMStruct& ep) override {
        return inner_ && inner_->StartRAMCodeDownload(dbTag, till, ep);
    }
    bool TillHasPendingUpdates(const tillstore::TillStruct& till) override {
        return inner_ && inner_->TillHasPendingUpdates(till);
    }
    void RefreshUpdateColumn() override {
        if (inner_) inner_->RefreshUpdateColumn();
    }
    bool StockHandheldRequest(uint8_t kind, uint16_t first, const dispatch::Process_Struct& msg, uint16_t second,
                              const tillstore::SRMStruct& ep) override {
        // The namespace is needed because inside this class the plain name means the method. The
        // message bytes are copied into the record, so the worker doesn't depend on msg after this
        // call returns. The answer says whether the worker started, not whether the request
        // succeeded.
        backoffice::StockHandheldRequest r;
        r.Kind = kind;
        r.First = first;
        r.Second = second;
        r.Record = HandheldRecord(msg.TillID, msg.Data, msg.Length);
        r.Endpoint = ep;
        return StartStockHandheldRequest(r);
    }
    bool ShowSnapshot(uint16_t t, uint16_t w, uint16_t h, uint8_t f, uint16_t v) override {
        return inner_ && inner_->ShowSnapshot(t, w, h, f, v);
    }
    bool AddSnapshotChunk(uint16_t t, uint16_t c, const uint8_t* d, int n) override {
        return inner_ && inner_->AddSnapshotChunk(t, c, d, n);
    }
    bool RequestUpdates() override { return inner_ && inner_->RequestUpdates(); }
    bool ShowPrinterErrorData(uint16_t t, const uint8_t* d, int n) override {
        return inner_ && inner_->ShowPrinterErrorData(t, d, n);
    }
    bool ShowPrinterErrorMessage(uint16_t t, const uint8_t* m, int n) override {
        return inner_ && inner_->ShowPrinterErrorMessage(t, m, n);
    }
    bool OpenPrinterErrorWindow() override { return inner_ && inner_->OpenPrinterErrorWindow(); }
    bool AddResentPrintMessage(uint16_t t, const uint8_t* s, const uint8_t* c, int n) override {
        return inner_ && inner_->AddResentPrintMessage(t, s, c, n);
    }
    bool SendPLUEnable(bool e, const tillstore::TillStruct& till, uint32_t plu) override {
        return inner_ && inner_->SendPLUEnable(e, till, plu);
    }
    bool SendAreaUpdate(uint16_t t, const tillstore::AreaStruct& a, const tillstore::SRMStruct& ep) override {
        return inner_ && inner_->SendAreaUpdate(t, a, ep);
    }
    bool SendKeypadUpdate(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep) override {
        return inner_ && inner_->SendKeypadUpdate(till, ep);
    }

private:
    // Not owned; it must outlive this object.
    dispatch::UpdateEngine* inner_;
};

} // namespace

QByteArray HandheldRecord(uint32_t tillId, const uint8_t* message, int length) {
    QByteArray r(RecordSize, '\0');
    platform::ByteView(reinterpret_cast<uint8_t*>(r.data()), RecordSize).setU32(0, tillId);
    // Copies at most 261 bytes, the record less its four-byte till ID. A shorter message leaves
    // zeros behind it, which the field readers take as empty text or number 0; a null message
    // leaves just the till ID.
    if (message && length > 0) std::memcpy(r.data() + 4, message, size_t(std::min(length, RecordSize - 4)));
    return r;
}

void RunStockHandheldRequest(const StockHandheldRequest& request, const HandheldSend& send) {
    // Built outside the try block so both handlers can still ask it for its open lists.
    HandheldWorker w(request, send ? send : programSend());
    try {
        w.Run();
    } catch (const std::exception& e) {
        journal(QStringLiteral("Handheld request of till %1 failed: kind %2, lists left open %3, %4")
                    .arg(request.Endpoint.TillID)
                    .arg(request.Kind)
                    .arg(w.OpenLists().join(QLatin1Char(',')), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        journal(QStringLiteral("Handheld request of till %1 failed: kind %2, lists left open %3")
                    .arg(request.Endpoint.TillID)
                    .arg(request.Kind)
                    .arg(w.OpenLists().join(QLatin1Char(','))));
    }
}

bool StartStockHandheldRequest(const StockHandheldRequest& request) {
    // The lambda holds its own copy of the request, as the worker may outlive the caller's object.
    return services::StartRegisteredWorker(FerrulThreadContext, [request] { RunStockHandheldRequest(request); });
}

void InstallStockHandheld() {
    // Each install (a program started again in the same process) wraps the
    // engine in force then.
    static std::unique_ptr<HandheldEngine> engine;
    // Does nothing when this engine is already in force, so a repeated install doesn't make it
    // wrap itself and forward to itself without end. No lock is held here, so installs must not
    // overlap.
    if (!engine || dispatch::Updates() != engine.get()) {
        static std::vector<std::unique_ptr<HandheldEngine>> retired;  // readers may still hold the old one
        if (engine) retired.push_back(std::move(engine));
        engine = std::make_unique<HandheldEngine>(dispatch::Updates());
        dispatch::RegisterUpdateEngine(engine.get());
    }
    // Starts from a copy of the services in force and replaces one entry, so that the others stay
    // installed.
    TUpdateJobServices s = UpdateJobServices();
    s.startFerrulLocationList = [](const tillstore::SRMStruct& ep) {
        backoffice::StockHandheldRequest r;
        r.Kind = 6;
        r.Endpoint = ep;
        StartStockHandheldRequest(r);
    };
    InstallUpdateJobServices(std::move(s));
}

} // namespace backoffice
