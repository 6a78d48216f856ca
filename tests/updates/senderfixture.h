#pragma once
// A program folder with fresh record stores, a recording till queue and
// real port objects in the links' port slot table, for the update senders.

#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "links/fcom.h"
#include "links/portslots.h"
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

// A 16-bit number as a record holds it, low byte first.
inline QByteArray word(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }

using testsupport::hex;

// Port objects the test puts into the links' port slot table (never opened),
// taken out of it again when the test ends.
class PortObjects {
public:
    PortObjects() = default;
    PortObjects(const PortObjects&) = delete;
    PortObjects& operator=(const PortObjects&) = delete;
    ~PortObjects() { clear(); }
    // A serial or modem port on that com port.
    links::TBKelvoNet2& serial(int slot, int comPort) {
        links::TBKelvoNet2& p = put(slot);
        p.SetComPort(uint8_t(comPort));
        return p;
    }
    // The port object of the slot every TCP connection shares.
    links::TBKelvoNet2& ethernet(int slot) {
        links::TBKelvoNet2& p = put(slot);
        p.PortKind = links::TBKelvoNet2::EthernetKind;
        return p;
    }
    // Every slot empty.
    void clear() {
        for (const auto& [slot, port] : ports_) links::PortSlots().set(slot, nullptr);
        ports_.clear();
    }

private:
    links::TBKelvoNet2& put(int slot) {
        auto port = std::make_unique<links::TBKelvoNet2>();
        port->Tag = slot;
        links::PortSlots().set(slot, port.get());
        std::unique_ptr<links::TBKelvoNet2>& held = ports_[slot];
        held = std::move(port);
        return *held;
    }
    std::map<int, std::unique_ptr<links::TBKelvoNet2>> ports_;
};

class SenderTest : public ::testing::Test {
protected:
    SenderTest() {
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        endpoint.TillID = 7;
        endpoint.Port = 0;
        endpoint.Online = 1;
    }
    ~SenderTest() override {
        lines_.clear();
        tillstore::RecordStores::install(nullptr);
        tillstore::SystemSettings().SetDefaults();
    }
    // Port slot 0 on com port 1, of that kind and maximum message length.
    void serialLine(int kind, int maxLength) {
        lines_.serial(0, 1);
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
    PortObjects lines_;  // the port slot table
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
