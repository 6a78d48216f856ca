/*
 * Sends ECM records to the server and cuts the stream that comes back into items a test can
 * inspect. TCP records go out through send(), while readServer() adds what has arrived to pending_
 * and moves whole records from its front to items_. Datagram answers take their own path into
 * answers_.
 */
#include "tests/support/ecmsim.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include "platform/bytes.h"

namespace testsupport {

using links::Dialect;

EcmSimulator::EcmSimulator(const QHostAddress& local, QObject* parent)
    : ServerPeer(local, parent), udp_(new QUdpSocket(this)) {
    // One signal can stand for several datagrams, so the queue is emptied each time.
    connect(udp_, &QUdpSocket::readyRead, this, [this] {
        while (udp_->hasPendingDatagrams()) answers_.append(udp_->receiveDatagram().data());
    });
}

EcmSimulator::~EcmSimulator() = default;

void EcmSimulator::send(const QByteArray& bytes) {
    socket_->write(bytes);
    socket_->flush();
}
void EcmSimulator::identify(const links::ecm::Identity& identity) { send(links::ecm::MakeIdentity(identity)); }
void EcmSimulator::deviceUp(uint16_t tillId) { send(links::MakeInDeviceUp(Dialect::Ecm, tillId, 1)); }
void EcmSimulator::deviceDown(uint16_t tillId) { send(links::MakeInDeviceDown(Dialect::Ecm, tillId)); }
void EcmSimulator::message(uint16_t tillId, const QByteArray& m) {
    send(links::MakeInMessage(Dialect::Ecm, tillId, 1, m));
}
void EcmSimulator::sendFailed(uint8_t code) { send(links::MakeInSendFailed(Dialect::Ecm, 0, 0, 0, 0, 0, code)); }
void EcmSimulator::syncRequest() { send(QByteArray(1, char(links::inrecord::SyncRequest))); }

void EcmSimulator::discover(const QHostAddress& server, quint16 port, const QByteArray& request) {
    // Bound once, to a port the system picks, so later requests leave from the same port and late
    // answers still arrive.
    if (udp_->state() != QAbstractSocket::BoundState) udp_->bind(local_, 0);
    udp_->writeDatagram(request, server, port);
}

QList<EcmSimulator::Item> EcmSimulator::frames() const {
    QList<Item> out;
    for (const Item& i : items_)
        if (i.kind == links::kTillMessageRecord) out.append(i);
    return out;
}

int EcmSimulator::count(uint8_t kind) const {
    int n = 0;
    for (const Item& i : items_) n += i.kind == kind ? 1 : 0;
    return n;
}

void EcmSimulator::readServer() {
    pending_ += socket_->readAll();
    for (;;) {
        if (pending_.isEmpty() || protocolError_) return;
        const uint8_t kind = uint8_t(pending_[0]);
        Item item;
        item.kind = kind;
        // A frame that came in pieces gets the time of the read that completed it, since each
        // attempt starts a new Item.
        item.atMs = clock_.elapsed();
        if (kind == links::kSyncByte || kind == links::ecm::kIdentifiedByte) {
            item.wire = pending_.left(1);
            pending_.remove(0, 1);
            items_.append(item);
            continue;
        }
        if (kind != links::kTillMessageRecord) {
            // After an unknown kind the next record's start can't be found, so reading stops for
            // good and the rest stays in pending_.
            protocolError_ = true;
            return;
        }
        if (pending_.size() < links::ecm::FramePayload) return;
        const platform::ByteView v(pending_);
        const int length = v.u16(links::ecm::FrameLength);
        if (length < 1 || length > links::kMaxTillMessage) {
            protocolError_ = true;
            return;
        }
        // Nothing is removed until the whole frame is in: kind, till ID and length take 1 + 4 + 2
        // = 7 bytes, so a length of 3 waits for 10.
        if (pending_.size() < links::ecm::FramePayload + length) return;
        item.tillId = v.u32(links::ecm::FrameTillID);
        item.wire = pending_.left(links::ecm::FramePayload + length);
        item.message = item.wire.mid(links::ecm::FramePayload);
        pending_.remove(0, links::ecm::FramePayload + length);
        items_.append(item);
    }
}

} // namespace testsupport
