#pragma once
// A program folder with fresh record stores, a recording till queue and a
// port slot table that the test fills, for the update senders.

#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "tests/support/hex.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "updates/senders.h"

namespace senderfixture {

using testsupport::hex;

// Slot n: a serial or modem line on com port n + 1, unless set otherwise.
struct FakeSlots : updates::PortSlotDirectory {
    std::map<int, updates::PortSlotLine> table;
    updates::PortSlotLine Line(int slot) const override {
        auto it = table.find(slot);
        return it == table.end() ? updates::PortSlotLine{} : it->second;
    }
};

class SenderTest : public ::testing::Test {
protected:
    SenderTest() {
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        updates::InstallPortSlotDirectory(&lines_);
        endpoint.TillID = 7;
        endpoint.Port = 0;
        endpoint.Online = 1;
    }
    ~SenderTest() override {
        updates::InstallPortSlotDirectory(nullptr);
        tillstore::RecordStores::install(nullptr);
        tillstore::SystemSettings().SetDefaults();
    }
    // Port slot 0 on com port 1, of that kind and maximum message length.
    void serialLine(int kind, int maxLength) {
        lines_.table[0] = {true, false, 1};
        auto p = tillstore::SystemSettings().portSlot(1);
        p.setPortType(uint8_t(kind));
        p.setMaxMessageLength(maxLength);
    }
    tillstore::ListStruct& store(tillstore::StoreKind k) { return tillstore::RecordStores::instance()->store(k); }
    template <class L>
    void put(tillstore::StoreKind k, const tillstore::Record<L>& r) {
        store(k).AddRecord(r.data(), r.data(), true);
    }
    // A PLU of that number, description and category, the rest as constructed.
    void plu(uint16_t n, const char* name, uint16_t category) {
        tillstore::Record<tillstore::ProdStruct> p;
        p.Construct();
        p.setNumber(n);
        p.setDescription(QString::fromLatin1(name));
        p.setCategoryID(category);
        put(tillstore::StoreKind::PLU, p);
    }
    // The payloads queued, in order.
    QList<QByteArray> payloads() const {
        QList<QByteArray> out;
        for (const auto& m : queue.messages) out << m.payload;
        return out;
    }
    QList<int> tag1s() const {
        QList<int> out;
        for (const auto& m : queue.messages) out << m.tag1;
        return out;
    }

    testsupport::TempProgramFolder home;
    FakeSlots lines_;  // the port slot table
    tillfakes::RecordingQueue queue;
    tillstore::SRMStruct endpoint;
};

// A queue that refuses the n-th message (from 1) and every later one.
struct RefuseFrom : tillstore::TillMessageQueue {
    explicit RefuseFrom(int n) : n_(n) { tillstore::InstallTillMessageQueue(this); }
    ~RefuseFrom() override { tillstore::InstallTillMessageQueue(nullptr); }
    bool QueueTillMessage(int, int, int, uint16_t, int length, const uint8_t* data, const tillstore::SRMStruct*, int,
                          int) override {
        if (++count_ >= n_) return false;
        payloads << QByteArray(reinterpret_cast<const char*>(data), length);
        return true;
    }
    QList<QByteArray> payloads;
    int n_, count_ = 0;
};

} // namespace senderfixture
