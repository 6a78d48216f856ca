/*
 * Plays the interface side of one server connection: calls become records written to the socket,
 * and the server's byte stream is cut back into till message records and sync bytes. Incoming
 * bytes gather in pending_, from which readServer() takes whole units. The shared version_ decides
 * both how outgoing reports are built and how incoming headers are measured.
 */
#include "tests/support/threadedsim.h"

#include <chrono>
#include <QTcpSocket>

#include "platform/bytes.h"
#include "links/ethernetrecord.h"

namespace testsupport {

using links::Dialect;

ThreadedInterfaceSimulator::ThreadedInterfaceSimulator(const QHostAddress& local, int linkVersion, QObject* parent)
    : ServerPeer(local, parent), version_(linkVersion) {}

ThreadedInterfaceSimulator::~ThreadedInterfaceSimulator() = default;

void ThreadedInterfaceSimulator::send(const QByteArray& bytes) {
    socket_->write(bytes);
    // Without the flush the bytes would wait in the socket's buffer for the event loop.
    socket_->flush();
}
void ThreadedInterfaceSimulator::poll() { send(QByteArray(1, char(links::inrecord::Poll))); }
void ThreadedInterfaceSimulator::deviceUp(uint16_t tillId, uint8_t slot) {
    send(links::MakeInDeviceUp(Dialect::Threaded, tillId, slot));
}
void ThreadedInterfaceSimulator::deviceDown(uint16_t tillId) {
    send(links::MakeInDeviceDown(Dialect::Threaded, tillId));
}
void ThreadedInterfaceSimulator::message(uint16_t tillId, uint8_t slot, const QByteArray& m) {
    send(links::MakeInMessage(Dialect::Threaded, tillId, slot, m));
}
void ThreadedInterfaceSimulator::version(uint16_t v) {
    send(links::MakeInVersion(v));
    // Changed only after the report is written. A lower version is reported but leaves the layout
    // alone; an incomplete record still in pending_ is later read in the new one.
    if (v > links::linkversion::FullTagsAbove) version_ = v;
}
void ThreadedInterfaceSimulator::sendFailed(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                                            uint8_t code) {
    send(links::MakeInSendFailed(Dialect::Threaded, version_, count, dbTag, type, tillId, code));
}
void ThreadedInterfaceSimulator::sent(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                                      uint8_t slotByte, uint32_t linkTime, uint32_t replyTime) {
    send(links::MakeInSent(Dialect::Threaded, version_, count, dbTag, type, tillId, slotByte, linkTime, replyTime));
}

int ThreadedInterfaceSimulator::syncCount() const {
    int n = 0;
    for (const Item& i : items_) n += i.sync ? 1 : 0;
    return n;
}

// An incomplete record stays in pending_ untouched, and its header is measured afresh on the next
// call. After a protocol error bytes still gather, but nothing more is parsed.
void ThreadedInterfaceSimulator::readServer() {
    pending_ += socket_->readAll();
    for (;;) {
        if (pending_.isEmpty() || protocolError_) return;
        const uint8_t kind = uint8_t(pending_[0]);
        if (kind == links::kSyncByte) {
            pending_.remove(0, 1);
            items_.append({true, -1, clock_.elapsed()});
            continue;
        }
        if (kind != links::kTillMessageRecord) {
            protocolError_ = true;
            return;
        }
        // The header of a till message record at this link version.
        const bool full = version_ > links::linkversion::FullTagsAbove;
        // Offsets count the kind byte: full tags put the till ID at 13, the length at 16 and the
        // message at 18; a two-byte tag gives 3, 6 and 8.
        const int tagBytes = full ? 12 : version_ < links::linkversion::Combined16Below ? 2 : 4;
        const int dbBytes = !full && version_ == links::linkversion::WithDBTag ? 4 : 0;
        const int tillAt = 1 + tagBytes + dbBytes;
        const int lengthAt = tillAt + 3;
        const int header = lengthAt + 2;
        if (pending_.size() < header) return;
        const platform::ByteView v(pending_);
        const int length = v.u16(size_t(lengthAt));
        // Checked before waiting for the message, so a bad length fails at once instead of
        // stalling on bytes that may not come.
        if (length < 1 || length > links::kMaxTillMessage) {
            protocolError_ = true;
            return;
        }
        if (pending_.size() < header + length) return;
        Record r;
        r.wire = pending_.left(header + length);
        pending_.remove(0, header + length);
        // The removal has changed pending_ under v, so the fields are read from the record's own
        // copy.
        const platform::ByteView w(r.wire);
        if (full) {
            r.count = w.u32(links::oldrecord::Tag1);
            r.dbTag = w.u32(links::oldrecord::Tag2);
            r.type = w.u32(links::oldrecord::KindTag);
        } else {
            r.combined = tagBytes == 2 ? w.u16(1) : w.u32(1);
            // The low six bits are the type, the rest the count: 323 is count 5, type 3.
            r.count = r.combined >> 6;
            r.type = r.combined & 63;
            r.dbTag = dbBytes ? w.u32(5) : 0;
        }
        r.tillId = w.u16(size_t(tillAt));
        r.priority = w.u8(size_t(tillAt + 2));
        r.message = r.wire.mid(header);
        r.atMs = clock_.elapsed();
        r.atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
        records_.append(r);
        // The index stays valid because clear() empties both lists together.
        items_.append({false, int(records_.size() - 1), r.atMs});
        if (autoAck && version_ >= 110) send(QByteArray(version_ < links::linkversion::Combined16Below ? 2 : 4, '\0'));
    }
}

} // namespace testsupport
