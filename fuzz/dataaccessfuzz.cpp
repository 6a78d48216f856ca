// Fuzz target: the data-access library's datapacket readers (the scanner,
// the sale packet before its look-ups, the till-online packet) and the
// interchange records' text fields. Every input must read without a crash,
// a read past a buffer or undefined behaviour; a packet either reads whole
// or is refused as cut short, and a record field read back never exceeds
// its width.
#include <cstdint>
#include <cstring>
#include <vector>
#include <QString>

#include "dataaccess/iorecords.h"
#include "dataaccess/xmlsale.h"
#include "dataaccess/xmlscan.h"
#include "dataaccess/xmltillonline.h"

using namespace dataaccess;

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
