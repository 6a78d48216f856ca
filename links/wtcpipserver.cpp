/*
 * Accepts till interface connections, cuts their byte streams into records, hands these on as till
 * events and sends queued records back. A new socket goes from acceptor_ to clientConnect, which
 * checks the allow-list and the caps, then wires the socket's signals and three timers to one
 * client object. Incoming bytes run through dataAvailable, garbage and dispatch; outgoing records
 * leave through Pump and SendQueuedRecord. However a connection ends, clientDisconnect takes it
 * off clients_, and the object is deleted later, so callers up the stack may still touch it. The
 * closing flag stops further work on it in between.
 */
#include "links/wtcpipserver.h"

#include <exception>
#include <sys/socket.h>
#include <QTcpServer>
#include <QTcpSocket>

#include "links/connectionlines.h"
#include "links/listenacceptor.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "platform/sockets.h"
#include "services/modulebinder.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"

namespace links {

namespace {

const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
constexpr int DumpBytes = 300;
constexpr int CodeUpgradeVersion = 200;

void postLine(const QString& text) { platform::postActivity(text, platform::Listed); }

// Why a whole record is garbage no interface sends, or empty: a device up
// for till 0, a till number beyond 16 bits, or a slot beyond the nine.
// (A kind the interfaces do not send is one byte without action.)
QString garbage(const QByteArray& record) {
    // Needs a record of at least one byte. Other kinds pass unchecked. For a device up, till 65535
    // in slot 8 passes, while till 65536 or slot 9 is named in the returned text.
    if (uint8_t(record[0]) != links::inrecord::DeviceUp) return {};
    QByteArray copy = record;
    const platform::ByteView v(copy);
    const uint32_t till = v.u32(links::inrecord::TillID);
    const uint8_t slot = v.u8(links::inrecord::CurrentDeviceSlot);
    if (till == 0 || till > 0xFFFF || slot >= TTcpSrvClient::QueueCount)
        return QStringLiteral("device up for till %1 slot %2").arg(till).arg(slot);
    return {};
}

} // namespace

TTcpSrvClient::TTcpSrvClient(QTcpSocket* socket, const QString& peerAddress, QObject* parent)
    : QObject(parent), EthernetConnection(tillstore::esInterface, peerAddress), socket_(socket) {
    // The client owns the socket from here, so deleting the client deletes both.
    socket_->setParent(this);
    for (auto& q : queues_) q = std::make_unique<links::TTCPIPQueueNew>();
}

TTcpSrvClient::~TTcpSrvClient() = default;

// A snapshot: other threads may push while the nine counts are added up.
int TTcpSrvClient::queuedRecords() const {
    int n = 0;
    for (const auto& q : queues_) n += q->Count();
    return n;
}

links::TCPIPQueueBase* TTcpSrvClient::queue(int slot) {
    return slot >= 0 && slot < QueueCount ? queues_[size_t(slot)].get() : nullptr;
}

TWTCPIPServer::Options TWTCPIPServer::OptionsFromSettings() {
    Options o;
    ReadListenPlace(QStringLiteral("EthernetInterfaceAddress"), QStringLiteral("EthernetInterfacePort"), o.address,
                    o.port);
    const platform::SettingsStore& m = platform::SettingsStore::machine();
    o.allowedHosts = ReadHostList(QStringLiteral("EthernetInterfaceHosts"));
    // An absent, zero or negative setting keeps the default already in the field, so 0 does not
    // switch a cap or a time-out off.
    const auto positive = [&](const char* name, int& into) {
        if (auto v = m.readInteger(SettingsKey, QString::fromLatin1(name)); v && *v > 0) into = *v;
    };
    positive("EthernetInterfaceMaxPerHost", o.maxPerHost);
    positive("EthernetInterfaceMaxConnections", o.maxConnections);
    positive("EthernetInterfaceFrameTimeout", o.frameTimeoutMs);
    positive("EthernetInterfaceIdentifyTimeout", o.identifyTimeoutMs);
    positive("EthernetInterfaceTillUpTimeout", o.tillUpTimeoutMs);
    positive("EthernetInterfaceMaxQueuedRecords", o.maxQueuedRecords);
    return o;
}

TWTCPIPServer::TWTCPIPServer(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)),
      acceptor_(new ListenAcceptor(*server_, AcceptBatch, [this](QTcpSocket* s) { clientConnect(s); }, this)) {
    // Qt uses the backlog size only if it is set before listen().
    server_->setListenBacklogSize(ListenBacklog);
}

TWTCPIPServer::~TWTCPIPServer() { Close(); }

// Can be called again to move to another address or port: accepting stops first, and connections
// already open stay. The new options are kept even when listening fails; acceptor_ then remains
// stopped.
bool TWTCPIPServer::Listen(const Options& options, QString& error) {
    options_ = options;
    acceptor_->stop();
    if (server_->isListening()) server_->close();
    if (!platform::socketLayer().listen(*server_, options.address, options.port, error)) return false;
    acceptor_->start();
    return true;
}

bool TWTCPIPServer::listening() const { return server_->isListening(); }
quint16 TWTCPIPServer::serverPort() const { return server_->serverPort(); }

void TWTCPIPServer::Close() {
    // Each abort raises the disconnect, which takes the client off the list.
    const std::vector<TTcpSrvClient*> open = clients_;
    // The loop runs over a copy because clientDisconnect erases from clients_ while abort() is
    // still on the stack.
    for (TTcpSrvClient* c : open) c->socket()->abort();
    while (!clients_.empty()) clientDisconnect(clients_.front());
    acceptor_->stop();
    server_->close();
}

// Counts the live connections, then closes at most one for the address cap and one for the total.
// clients_ is in accept order, so the first candidate noted is the oldest. With 512 live, 64 of
// them from this address, closing one of the 64 leaves 511 and the total cap asks for nothing
// more.
bool TWTCPIPServer::makeRoom(const QString& address) {
    // What may go, in this order: the oldest superseded connection, then the
    // oldest that has brought no till up; of that address for its cap, of
    // any for the total.
    struct Oldest {
        TTcpSrvClient* dup = nullptr;
        TTcpSrvClient* tillLess = nullptr;
        TTcpSrvClient* pick() const { return dup ? dup : tillLess; }
        void note(TTcpSrvClient* c) {
            if (c->Tag.load() != 0) {
                if (!dup) dup = c;
            } else if (!c->tillUp && !tillLess) {
                tillLess = c;
            }
        }
    } here, any;
    int fromHost = 0, live = 0;
    for (TTcpSrvClient* c : clients_) {
        if (c->closing) continue;
        ++live;
        any.note(c);
        if (c->peerAddress() != address) continue;
        ++fromHost;
        here.note(c);
    }
    if (fromHost >= options_.maxPerHost) {
        TTcpSrvClient* out = here.pick();
        if (!out) return false;
        closeClient(*out, QStringLiteral("too many connections from that address"));
        --live;
        // The client just closed may also be the pick for the total. Picking it again would make
        // no room, as closeClient returns at once for it, so the candidates are gathered anew.
        any = {};
        for (TTcpSrvClient* c : clients_)
            if (!c->closing) any.note(c);
    }
    if (live >= options_.maxConnections) {
        TTcpSrvClient* out = any.pick();
        if (!out) return false;
        closeClient(*out, QStringLiteral("too many connections"));
    }
    return true;
}

void TWTCPIPServer::closeClient(TTcpSrvClient& c, const QString& why) {
    if (c.closing) return;
    PostConnectionLine(c.peerAddress(),
                       QStringLiteral("Closing Ethernet connection (%1): ").arg(why) + ConnectionText(c));
    // Set before abort(), which can raise the disconnect from within the call; whatever runs then
    // already sees the connection as not routable.
    c.closing = true;
    c.socket()->abort();
}

void TWTCPIPServer::clientConnect(QTcpSocket* s) {
    {
        const QString address = PeerText(s->peerAddress());
        // The allow-list comes before makeRoom, so an address that is refused cannot push out an
        // existing connection.
        if (!HostAllowed(options_.allowedHosts, address)) {
            PostConnectionLine(address,
                               QStringLiteral("Ethernet connection refused (address not in EthernetInterfaceHosts): ") +
                                   address);
            s->abort();
            s->deleteLater();
            return;
        }
        if (!makeRoom(address)) {
            PostConnectionLine(address,
                               QStringLiteral("Ethernet connection refused (too many connections): ") + address);
            s->abort();
            s->deleteLater();
            return;
        }
        s->setReadBufferSize(ReadBufferBytes);
        auto* c = new TTcpSrvClient(s, address, this);
        SupersedeOlder(*c, QStringLiteral("TCP"));
        PostConnectionLine(address, QStringLiteral("Ethernet Up") + ConnectionText(*c), platform::JournalOnly);
        clients_.push_back(c);
        EthernetConnections().add(c);
        c->frameTimer.setSingleShot(true);
        c->identifyTimer.setSingleShot(true);
        c->tillUpTimer.setSingleShot(true);
        connect(&c->frameTimer, &QTimer::timeout, c,
                [this, c] { closeClient(*c, QStringLiteral("record not completed in time")); });
        connect(&c->identifyTimer, &QTimer::timeout, c,
                [this, c] { closeClient(*c, QStringLiteral("no record since it connected")); });
        connect(&c->tillUpTimer, &QTimer::timeout, c,
                [this, c] { closeClient(*c, QStringLiteral("no till up since it connected")); });
        // Both clocks start at the accept. With the defaults a silent connection meets the till-up
        // limit at 30 seconds, before the identify limit at 60; sending a version stops the
        // identify clock only.
        c->identifyTimer.start(options_.identifyTimeoutMs);
        c->tillUpTimer.start(options_.tillUpTimeoutMs);
        connect(s, &QTcpSocket::readyRead, c, [this, c] { dataAvailable(c); });
        connect(s, &QTcpSocket::disconnected, c, [this, c] { clientDisconnect(c); });
        connect(s, &QTcpSocket::errorOccurred, c, [address](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError) return;
            PostConnectionLine(address, QStringLiteral("Winsock error: ") + QString::number(int(e)));
        });
        RefreshPortStatus(PortSlots().EthernetSlot());
    }
}

// Reached from the socket's signal and from Close. A client no longer on the list has been dealt
// with, so a second call does nothing.
void TWTCPIPServer::clientDisconnect(TTcpSrvClient* c) {
    const auto it = std::find(clients_.begin(), clients_.end(), c);
    if (it == clients_.end()) return;
    try {
        c->closing = true;
        c->frameTimer.stop();
        c->identifyTimer.stop();
        c->tillUpTimer.stop();
        // Off the list before EthernetConnectionDown, so that an exception from there cannot leave
        // it listed, which would keep the loop in Close from ending.
        clients_.erase(it);
        EthernetConnectionDown(*c);
    } catch (...) {
        // The connection is going either way; what failed was a refresh.
    }
    c->socket()->disconnect(c);
    // Deleted later, not here: the call may come from a signal of the socket c owns, and callers
    // of closeClient still read c afterwards.
    c->deleteLater();
}

void TWTCPIPServer::dataAvailable(TTcpSrvClient* c) {
    c->readQueued = false;
    if (c->closing) return;
    // A connection that sends faster than its answers can go out waits with
    // its bytes in the kernel (TCP slows the sender) instead of queueing
    // without bound; a record half read does not run out of time meanwhile.
    if (c->readHeld) return;
    if (c->queuedRecords() >= options_.maxQueuedRecords) {
        c->readHeld = true;
        c->frameTimer.stop();
        return;
    }
    // Takes at most 16 KB a turn, so a full 64 KB buffer needs four turns, with other connections
    // served between them.
    const QByteArray bytes = c->socket()->read(ReadChunkBytes);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    size_t pos = 0;
    bool completed = false;
    while (pos < size_t(bytes.size()) && !c->closing) {
        const EthernetFrameBuffer::Step step = c->frame.feed(data, size_t(bytes.size()), pos);
        if (step == EthernetFrameBuffer::Step::NeedMore) break;
        if (step == EthernetFrameBuffer::Step::FramingError) {
            lostFraming(*c, bytes.mid(qsizetype(pos)));
            return;
        }
        const QByteArray record = c->frame.record();
        // Checked before identified is set, so a garbage record does not count as the first whole
        // record.
        if (const QString why = garbage(record); !why.isEmpty()) {
            closeClient(*c, why);
            return;
        }
        completed = true;
        c->identified = true;
        c->identifyTimer.stop();
        try {
            dispatch(*c, record);
        } catch (const std::exception& e) {
            postLine(QStringLiteral("Exception in ClientDataAvailable: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    if (c->closing) return;
    // A record begun must complete in time; the clock runs from its first byte.
    if (c->frame.idle())
        c->frameTimer.stop();
    else if (completed || !c->frameTimer.isActive())
        c->frameTimer.start(options_.frameTimeoutMs);
    // What is left waits for a later turn, after the other connections.
    if (c->socket()->bytesAvailable() > 0 && !c->readQueued) {
        c->readQueued = true;
        // readyRead is not raised again for bytes already in the socket's buffer, so the next turn
        // is queued here. With c as context the call is dropped if c is deleted first.
        QMetaObject::invokeMethod(c, [this, c] { dataAvailable(c); }, Qt::QueuedConnection);
    }
}

void TWTCPIPServer::lostFraming(TTcpSrvClient& c, const QByteArray& rest) {
    const QByteArray dump = (c.frame.framingHeader() + rest).left(DumpBytes);
    QString text = QStringLiteral("WTCPDEBUG: ReceivedData: Length %1, Data: ").arg(c.frame.framingLength());
    for (char b : dump) text += QLatin1Char('|') + QString::number(uint8_t(b));
    PostConnectionLine(c.peerAddress(), text);
    PostConnectionLine(c.peerAddress(),
                       QStringLiteral("Closing Ethernet connection (lost framing): ") + ConnectionText(c));
    c.closing = true;
    c.socket()->abort();
}

void TWTCPIPServer::dispatch(TTcpSrvClient& c, const QByteArray& record) {
    const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Current, 0, record);
    switch (r.kind) {
    case links::inrecord::Version:
        c.IcmVersion = r.version;
        if (r.version < CodeUpgradeVersion)
            PostConnectionLine(c.peerAddress(), QStringLiteral("Unable to do Code upgrades with this version of "
                                                               "ZUVAvazer. Requires v2.0.13+ or v2.1.0.1+"));
        break;
    case links::inrecord::DeviceUp:
        // garbage() passed it: a till this connection carries.
        c.tillUp = true;
        // Nothing here clears tillUp again, so this connection is no longer a till-less candidate
        // in makeRoom, even once the till has gone.
        c.tillUpTimer.stop();
        DeliverInRecord(r, c);
        break;
    case links::inrecord::UpdateRequest:
        if (tillstore::SqlModeActive()) services::RequestTillUpdatesNow();
        break;
    default:
        DeliverInRecord(r, c);
        break;
    }
}

bool TWTCPIPServer::SendQueuedRecord(TTcpSrvClient& c) {
    try {
        QByteArray record;
        int size = 0;
        // Tries each of the nine queues at most once, from where the previous call stopped,
        // whichever connection that was for. With sendIndex_ 7 and a record only in slot 2 it
        // tries 7, 8, 0, 1 and 2 and leaves 3.
        for (int tries = 0; tries < TTcpSrvClient::QueueCount && size == 0; ++tries) {
            const int slot = sendIndex_;
            sendIndex_ = (sendIndex_ + 1) % TTcpSrvClient::QueueCount;
            size = c.queue(slot)->Pop(record);
        }
        if (size == 0) return false;
        const qint64 sent = platform::socketLayer().write(*c.socket(), record.constData(), size);
        // A negative result counts as short too. After part of a record the peer would take the
        // next one for the remainder, so the sending side is shut; the popped record is not put
        // back.
        if (sent < size) {
            ::shutdown(int(c.socket()->socketDescriptor()), SHUT_WR);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        postLine(QStringLiteral("Exception in WTCPIPServerSendData: ") + QString::fromLocal8Bit(e.what()) +
                 QString::number(c.socket()->bytesToWrite()));
        return false;
    }
}

void TWTCPIPServer::Pump() {
    if (clients_.empty()) return;
    const std::vector<TTcpSrvClient*> open = clients_;
    for (TTcpSrvClient* c : open) {
        if (c->closing || c->socket()->bytesToWrite() > 0) continue;
        for (int i = 0; i < RecordsPerTick; ++i)
            if (!SendQueuedRecord(*c)) break;
        // Holding starts at the limit and ends at half of it, 50000 and 25000 by default, so
        // reading does not flip on and off around one value.
        if (c->readHeld && c->queuedRecords() <= options_.maxQueuedRecords / 2) {
            c->readHeld = false;
            // The clock was stopped while reading was held, so a half-read record gets its full
            // time afresh.
            if (!c->frame.idle()) c->frameTimer.start(options_.frameTimeoutMs);
            if (!c->readQueued) {
                c->readQueued = true;
                QMetaObject::invokeMethod(c, [this, c] { dataAvailable(c); }, Qt::QueuedConnection);
            }
        }
    }
    RefreshPortStatus(PortSlots().EthernetSlot());
}

} // namespace links
