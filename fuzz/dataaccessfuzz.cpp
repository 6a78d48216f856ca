// Fuzz target: the data-access library's datapacket readers (the scanner,
// the sale packet before its look-ups, the suite-order packet's shape and
// its item fields, the till-online packet), the interchange records' text
// fields, and the records made from rows of random values (the converter's
// From calls; columns that name another row are left 0, since naming one
// is a look-up in the back office). Every input must read without a
// crash, a read past a buffer or undefined behaviour; a packet either
// reads whole or is refused as cut short, and a record field read back
// never exceeds its width.
#include <cstdint>
#include <cstring>
#include <span>
#include <algorithm>
#include <vector>
#include <QString>

#include "dataaccess/ioconverter.h"
#include "dataaccess/iorecords.h"
#include "dataaccess/xmlsale.h"
#include "dataaccess/xmlscan.h"
#include "dataaccess/xmltillonline.h"

using namespace dataaccess;

namespace {

// Every column of the row from the input: texts and numbers cut from it
// in turn, columns ending in "ID" (links and keys) left 0.
template <class TRowKind>
void fill(TRowKind& row, const QString& text, size_t& at) {
    for (const objects::rows::TRowColumn& c : row.Spec().columns) {
        if (c.name.endsWith(QLatin1String("ID")) && c.name != QLatin1String("LogicalID"))
            continue;
        const qsizetype n = text.isEmpty() ? 0 : qsizetype(at % size_t(text.size() + 1));
        const QString part = text.mid(qsizetype(at % size_t(text.size() + 1)), n);
        at += size_t(n) + 7;
        if (c.kind == framework::db::TColumnKind::Integer)
            row.Set(c.name, part.toLongLong());
        else if (c.kind == framework::db::TColumnKind::Float || c.kind == framework::db::TColumnKind::DateTime)
            row.Set(c.name, part.toDouble());
        else
            row.Set(c.name, part);
    }
}

// A record of the size made from a row: never written beyond its size,
// every text field within its width.
template <class TRowKind, class TFrom>
void fromRow(int size, std::span<const io::TIOField> fields, const QString& text, size_t& at, TFrom from) {
    TRowKind row;
    fill(row, text, at);
    std::vector<uint8_t> record(size_t(size) + 1, 0xA5);
    from(io::TIOView(record.data(), size), row);
    if (record.back() != 0xA5)
        __builtin_trap();
    const io::TIOView v(record.data(), size);
    for (const io::TIOField& f : fields)
        if (f.kind == io::TIOKind::Text && v.Text(f).size() > f.width)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    const TSalePacket sale = ReadSalePacket(text);
    if (sale.read == TSalePacket::rdRead && sale.sale.CreditCard.size() > 20)
        __builtin_trap();

    TXMLTillOnline online;
    online.XML = text;
    if (online.ImportXMLToObject())
        for (const TTillOnlineHolder& h : online.Holders)
            if (h.Kind != 1 && h.TillID <= 0)
                __builtin_trap();

    // The suite-order packet: its shape, then each item's fields as the
    // reader takes them.
    const TSuiteOrderPacket order = ReadSuiteOrderPacket(text);
    if (order.read == TSalePacket::rdRead && order.hasSale) {
        xml::FieldValueAsInt(QStringLiteral("TagID"), order.attributes);
        xml::FieldValueAsFloat(QStringLiteral("SaleDate"), order.attributes);
        xml::FieldValue(QStringLiteral("SuiteOrderType"), order.attributes);
        QString rest = order.items;
        for (int i = 0; i < 256; ++i) {
            bool itemCut = false;
            const QString item = xml::ExtractFirst(QStringLiteral("<SALEITEM"), QStringLiteral("/>"), rest, itemCut);
            if (itemCut || item.isEmpty())
                break;
            xml::FieldValueAsInt(QStringLiteral("StockID"), item);
            xml::FieldValueAsFloat(QStringLiteral("Quantity"), item);
            xml::FieldValueAsFloat(QStringLiteral("Price"), item);
        }
    } else if (order.read == TSalePacket::rdRead && (!order.attributes.isEmpty() || !order.items.isEmpty())) {
        __builtin_trap(); // nothing is handed on from a packet without a sale
    }

    // Records made from rows of random values.
    const TIOConverter c;
    size_t at = size;
#define CORVIX_RECORD(R) io::R::Size, io::R::Fields
    fromRow<TClerkRecord>(CORVIX_RECORD(TIOClerk), text, at, [&](io::TIOView r, const TClerkRecord& o) { c.IOClerkFromClerk(r, o); });
    fromRow<TCashMedia>(CORVIX_RECORD(TIOCashMedia), text, at, [&](io::TIOView r, const TCashMedia& o) { c.IOCashMediaFromCashMedia(r, o); });
    fromRow<TLocationPriceLevelPeriod>(
        CORVIX_RECORD(TIOLocationPriceLevelPeriod), text, at, [&](io::TIOView r, const TLocationPriceLevelPeriod& o) {
            c.IOLocationPriceLevelPeriodFromLocationPriceLevelPeriod(r, o);
        });
#undef CORVIX_RECORD

    QString copy = text;
    bool cut = false;
    for (int i = 0; i < 64 && !xml::ExtractAll(QStringLiteral("<A"), QStringLiteral("/>"), copy, cut).isEmpty(); ++i) {
    }

    // Records: any bytes as a till record, every text field read and
    // written back within its width.
    std::vector<uint8_t> record(size_t(io::TIOTill::Size), 0);
    std::memcpy(record.data(), data, std::min(size, record.size()));
    io::TIOView v(record.data(), io::TIOTill::Size);
    for (const io::TIOField& f : io::TIOTill::Fields) {
        if (f.kind != io::TIOKind::Text)
            continue;
        const QString t = v.Text(f);
        if (t.size() > f.width)
            __builtin_trap();
        v.SetText(f, t + text);
    }
    return 0;
}
