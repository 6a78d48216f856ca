#pragma once
// Sale blocks built record by record, a sale store that records what it was
// handed, and a fresh program folder with a till store and a message queue.

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QStringList>

#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "sales/tempsalesbuffer.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace salestest {

inline QByteArray rec(uint16_t code, uint16_t value, int32_t amount) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, value);
    v.setI32(4, amount);
    return r;
}

inline QByteArray media(uint16_t m, int32_t amount) { return rec(sales::salerecord::Media, m, amount); }

// A record's 8-byte time stamp.
inline QByteArray stamp(int h, int m, int s, int day, int month, int year) {
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), {uint16_t(s), uint16_t(m), uint16_t(h)},
                                       {uint16_t(day), uint16_t(month), uint16_t(year)});
    return r;
}

// A 253-byte sale block: header, then the records (count = records given
// unless told).
inline QByteArray block(uint16_t sale, uint8_t part, const std::vector<QByteArray>& records = {},
                        int count = -1, uint8_t area = 0) {
    QByteArray b(int(sales::saleblock::Size), '\0');
    const sales::SaleBlock v{platform::ByteView(b)};
    v.setSaleNumber(sale);
    v.setPartNumber(part);
    v.setAreaNumber(area);
    v.setRecordCount(uint8_t(count < 0 ? int(records.size()) : count));
    for (size_t i = 0; i < records.size() && i < size_t(sales::saleblock::MaxRecords); ++i)
        v.record(int(i)).bytes().copyIn(0, records[i].constData(), 8);
    return b;
}
// n plain item records (PLU 1, quantity 1, 100 cents).
inline QByteArray itemsBlock(uint16_t sale, uint8_t part, int n) {
    return block(sale, part, std::vector<QByteArray>(size_t(n), rec(1, 1, 100)));
}
inline QByteArray message(const QByteArray& blk) { return QByteArray(1, char(0x53)) + blk; }

// What a store was handed: the sale and the bytes of its slotBytes (read
// from the handle), and whether its slots came read already.
struct PostedSale {
    uint16_t tillId, saleNumber;
    uint32_t blockCount;
    std::vector<QByteArray> slotBytes;
    bool slotsGiven = false;
};

struct RecordingStores : sales::SaleStores {
    RecordingStores() { sales::InstallSaleStores(this); }
    ~RecordingStores() override { sales::InstallSaleStores(nullptr); }
    bool StoreFileModeSale(const sales::SaleToStore& s) override { return take(s); }
    bool ExportSqlModeSale(const sales::SaleToStore& s) override { return take(s); }
    bool take(const sales::SaleToStore& s) {
        PostedSale p{s.sale.tillId, s.sale.saleNumber, s.sale.blockCount, {}, s.sale.readSlots != nullptr};
        QByteArray read;
        for (uint32_t i = 0; i < s.sale.blockCount; ++i) {
            QByteArray slot(int(sales::bufferedblock::Size), '\0');
            if (!platform::readExact(s.sale.bufferHandle, slot.data(), slot.size())) break;
            p.slotBytes.push_back(slot);
            read += slot;
        }
        // Slots handed over read already are the ones the handle holds.
        if (s.sale.readSlots) { EXPECT_EQ(s.sale.readSlots->toHex(), read.toHex()); }
        posted.push_back(p);
        *s.clerk = clerk;
        return answer;
    }
    std::vector<PostedSale> posted;
    bool answer = true;
    uint16_t clerk = 0;
};

// A program folder of its own, a till store with the given tills in area 1
// and a queue that records every message.
struct Intake {
    testsupport::TempProgramFolder folder;
    tillfakes::RecordingQueue queue;
    RecordingStores stores;
    uint16_t area = 1;
    sales::TillContext till{QStringLiteral("Bar 1"), &area, QStringLiteral("Bar")};
    tillstore::SRMStruct endpoint;
    explicit Intake(std::vector<uint16_t> ids = {7}) {
        platform::takeUnsunkActivity();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        for (uint16_t id : ids) tillfakes::addTill(tills(), id, 1, 1);
        endpoint.TillID = ids.empty() ? 0 : ids[0];
    }
    ~Intake() { tillstore::RecordStores::install(nullptr); }
    static tillstore::ListStruct& tills() { return tillstore::RecordStores::instance()->tills(); }
    static tillstore::TillStruct tillRecord(uint16_t id) {
        return tillstore::TillStruct(platform::ByteView(tills().FindRecord(id), tillstore::TillStruct::Size));
    }
    bool send(uint16_t till, const QByteArray& blk) {
        return sales::HandleTillSaleMessage(till, message(blk), this->till, endpoint);
    }
    QByteArray buffer(uint16_t till = 7) const { return folder.read(QString::number(till) + ".sls"); }
    QByteArray header(uint16_t till = 7) const { return buffer(till).left(5); }
    QStringList journal() { return platform::takeUnsunkActivity(); }
};

} // namespace salestest
