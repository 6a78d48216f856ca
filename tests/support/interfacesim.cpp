/*
 * Plays the interface's end of the connection: the senders have links build a record and write it
 * to the socket at once, while readServer cuts the incoming stream into records_. Bytes that do
 * not yet make a whole record stay in pending_ for the next read. earlierRecordsArrived joins the
 * two directions: it sends through message() and watches records_ grow while waitFor runs.
 */
#include "tests/support/interfacesim.h"

#include <chrono>
#include <QTcpSocket>

#include "platform/bytes.h"
#include "links/ethernetrecord.h"
#include "tests/support/waitfor.h"

namespace testsupport {

using links::Dialect;

InterfaceSimulator::InterfaceSimulator(const QHostAddress& local, QObject* parent) : ServerPeer(local, parent) {}

InterfaceSimulator::~InterfaceSimulator() = default;

void InterfaceSimulator::send(const QByteArray& bytes) { socket_->write(bytes); }

void InterfaceSimulator::sendBytewise(const QByteArray& bytes) {
    // Each byte is handed to the kernel and the event loop runs a little
    // before the next, so a server in this thread reads them one by one.
    for (char b : bytes) {
        socket_->write(&b, 1);
        socket_->flush();
        QElapsedTimer t;
        t.start();
        // The 2 ms are a minimum for each byte, so 100 bytes take at least 200 ms. The result is
        // not looked at: a wait that runs out goes on to the next byte.
        waitFor([&] { return socket_->bytesToWrite() == 0 && t.elapsed() >= 2; }, 1000);
    }
}

void InterfaceSimulator::deviceUp(uint16_t tillId, uint8_t slot) {
    send(links::MakeInDeviceUp(Dialect::Current, tillId, slot));
}
void InterfaceSimulator::deviceDown(uint16_t tillId) { send(links::MakeInDeviceDown(Dialect::Current, tillId)); }
void InterfaceSimulator::message(uint16_t tillId, uint8_t slot, const QByteArray& m) {
    send(links::MakeInMessage(Dialect::Current, tillId, slot, m));
}
void InterfaceSimulator::version(uint16_t v) { send(links::MakeInVersion(v)); }
void InterfaceSimulator::sendFailed(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t code) {
    send(links::MakeInSendFailed(Dialect::Current, 0, count, dbTag, type, tillId, code));
}
void InterfaceSimulator::sent(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t slotByte,
                              uint32_t linkTime, uint32_t replyTime) {
    send(links::MakeInSent(Dialect::Current, 0, count, dbTag, type, tillId, slotByte, linkTime, replyTime));
}

bool InterfaceSimulator::earlierRecordsArrived(uint16_t tillId, const std::function<void()>& between) {
    // Counts this till's answers so far: a message of exactly one byte, 0x8A.
    const auto answers = [&] {
        qsizetype n = 0;
        for (const Record& r : records_)
            n += r.kind == links::kTillMessageRecord && r.tillId == tillId && r.message == QByteArray(1, char(0x8A));
        return n;
    };
    for (int check = 0; check < 2; ++check) {
        // Counted before sending, so an answer left from an earlier check does not pass for this
        // one. `between` must not clear the records: with one answer counted here and the list
        // then emptied, the new answer makes one again, which is not more.
        const qsizetype before = answers();
        message(tillId, 0, QByteArray(1, char(0x0A)));
        if (!waitFor([&] {
                if (between) between();
                return answers() > before;
            }))
            return false;
    }
    return true;
}

void InterfaceSimulator::readServer() {
    pending_ += socket_->readAll();
    for (;;) {
        if (pending_.isEmpty() || protocolError_) return;
        const uint8_t kind = uint8_t(pending_[0]);
        int size = 0;
        if (kind == links::kTillMessageRecord) {
            // The length can be read only once the fixed part is in; a length of 5 then makes the
            // record Payload + 5 bytes.
            if (pending_.size() < links::newrecord::Payload) return;
            const platform::ByteView v(pending_);
            const int length = v.u16(links::newrecord::Length);
            if (length < 1 || length > links::kMaxTillMessage) {
                protocolError_ = true;
                return;
            }
            size = links::newrecord::Payload + length;
        } else if (kind == links::kDequeueNoticeRecord) {
            size = links::newrecord::NoticeSize;
        } else {
            // The size follows from the kind, so after an unknown kind the next record's start
            // cannot be found and reading ends for good.
            protocolError_ = true;
            return;
        }
        if (pending_.size() < size) return;
        Record r;
        r.wire = pending_.left(size);
        pending_.remove(0, size);
        // Read from the record's own copy, as pending_ has already lost these bytes.
        const platform::ByteView v(r.wire);
        r.kind = kind;
        r.count = v.u32(links::newrecord::Tag1);
        r.dbTag = v.u32(links::newrecord::Tag2);
        r.type = v.u32(links::newrecord::KindTag);
        r.tillId = v.u32(links::newrecord::TillID);
        if (kind == links::kTillMessageRecord) {
            r.priority = v.u8(links::newrecord::Priority);
            r.message = r.wire.mid(links::newrecord::Payload);
        } else if (r.count != 0 || r.dbTag != 0) {
            // The notice is still appended below; the loop stops at its next turn.
            protocolError_ = true;
        }
        r.atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
        r.atMs = clock_.elapsed();
        records_.append(r);
    }
}

} // namespace testsupport
