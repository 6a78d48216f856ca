// Fuzz target: arbitrary bytes as a run of 255-byte slots (till ID, sale
// block), each sent to the sale intake as a sale message of its till (till
// IDs folded onto four tills). Every sale the buffer posts is walked, and
// every record of every block is decoded. The run starts from empty buffers
// in a program folder of its own, so an input replays alike.

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include "platform/activity.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "sales/salewalk.h"
#include "sales/tempsalesbuffer.h"

namespace {

struct WalkingStores : sales::SaleStores {
    bool StoreFileModeSale(const sales::SaleToStore& s) override {
        sales::ScanInput in = sales::ScanInputFor(s, platform::ByteView(entries));
        in.showSaleLines = true;
        sales::ScanResult r;
        const bool ok = sales::ScanSaleInfo(in, r);
        r.afterCommit.drop();
        // A store that fails now and then keeps sales in the buffer.
        return ok && (r.blocks.size() % 3 != 2);
    }
    bool ExportSqlModeSale(const sales::SaleToStore&) override { return false; }
    // Room for every record index a sale can reach (256 blocks of 31).
    QByteArray entries = QByteArray(8 * 31 * 257, '\0');
};

struct Folder {
    QTemporaryDir dir;
    Folder() {
        platform::setProgramFolder(dir.path() + '/');
        platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});
    }
};

void decode(QByteArray block) {
    const sales::SaleBlock b{platform::ByteView(block)};
    for (int i = 0; i < sales::saleblock::MaxRecords; ++i) {
        const sales::SaleRecord r = b.record(i);
        if (r.kind() == sales::RecordKind::TimeStamp) {
            tillstore::TimeRecord t;
            tillstore::DateRecord d;
            r.timeStamp(t, d);
            if (t.hour > 23 || t.minute > 59 || d.month < 1 || d.month > 12 || d.day < 1) __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    static WalkingStores stores;
    sales::InstallSaleStores(&stores);
    for (uint16_t t = 0; t < 4; ++t) platform::files().remove(platform::programPath(sales::TempSalesBufferName(t)));
    uint16_t area = 1;
    const sales::TillContext till{QStringLiteral("Fuzz"), &area, QStringLiteral("Area")};
    tillstore::SRMStruct endpoint;
    for (size_t at = 0; at < size; at += sales::bufferedblock::Size) {
        const size_t n = std::min(size - at, sales::bufferedblock::Size);
        QByteArray slot(reinterpret_cast<const char*>(data + at), qsizetype(n));
        slot.append(QByteArray(qsizetype(sales::bufferedblock::Size - n), '\0'));
        const uint16_t tillId = platform::ByteView(slot).u16(0) & 3;
        const QByteArray block = slot.mid(2);
        decode(block);
        area = 1;
        sales::HandleTillSaleMessage(tillId, QByteArray(1, char(sales::saleblock::MessageType)) + block, till, endpoint);
    }
    for (uint16_t t = 0; t < 4; ++t) sales::ClearTillSaleBuffer(t, till);
    return 0;
}
