/*
 * Routes till messages to the connection that carries the till, and turns records arriving on a
 * connection into till events. Connections sit in one registry, by number and by peer address. An
 * outgoing message goes from EthernetRouter through findConnection into one of that connection's
 * queues, and pushed() then tells the connection. An incoming record enters at DeliverInRecord,
 * which puts the connection's number in the socket data so that an answer can find its way back.
 * Tag is shared state: 0 means live, 1 superseded or down. QueueLock is taken before the
 * registry's lock.
 */
#include "links/ethernetlinks.h"

#include <algorithm>
#include <QByteArray>
#include <QHostAddress>
#include <QRegularExpression>

#include "links/connectionlines.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "links/tcpipqueue.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"

namespace links {

using tillstore::EthernetServerKind;
using tillstore::SRMStruct;

PortSlotTable& PortSlots() {
    static PortSlotTable table;
    return table;
}

namespace {

// Numbers start at 1 because an endpoint with connection 0 is read as naming no connection.
std::atomic<uint32_t> nextConnectionNumber{1};
std::mutex QueueLock;

constexpr int TillSlots = 9;
constexpr uint8_t SaleDelete = 'A';
constexpr int InformationKind = 18;

void postLine(const QString& text) { platform::postActivity(text, platform::Listed); }

QString tagsText(uint16_t tillId, int type, int count, int dbTag) {
    return QStringLiteral("TillID: %1 Type:%2 Count:%3 DBTag:%4").arg(tillId).arg(type).arg(count).arg(dbTag);
}

bool slotInRange(const SRMStruct& e) { return e.Socket.Slot < TillSlots; }

// Whether a connection of that server can take the endpoint's till: its slot
// must name one of the nine queues (an ECM has one queue for every slot).
bool slotFits(const EthernetConnection& c, const SRMStruct& e) {
    return c.server() == tillstore::esEcm || slotInRange(e);
}

enum class Use { Queue, Dequeue };

// The connection that carries the endpoint's till. The connection the till
// came up on is taken while it is open, even when a newer one from the same
// address superseded it (two interface programs on one host); by address only
// live connections match. Dequeueing looks at superseded connections too
// (their queues still hold the till's records), and passes over a
// thread-per-connection match that has no queues.
EthernetConnection* findConnection(EthernetRegistry& reg, const SRMStruct& e, Use use) {
    EthernetConnection* found = nullptr;
    // A threaded connection is judged without its Tag: for queueing it matches even with no queue,
    // and the push then fails in the caller. The other kinds need Tag 0, but for queueing only.
    const auto usable = [&](EthernetConnection& c) {
        if (!slotFits(c, e)) return false;
        if (c.server() == tillstore::esThreaded) return use == Use::Queue || c.queue(e.Socket.Slot) != nullptr;
        return use == Use::Dequeue || c.Tag.load() == 0;
    };
    // The number must still belong to a connection of the same server kind. If it is gone, not
    // routable or has no queue for the slot, the search goes on by address.
    if (e.Socket.Server != tillstore::esNone && e.Socket.Connection != 0) {
        EthernetConnection* c = reg.find(e.Socket.Connection);
        if (c && c->server() == EthernetServerKind(e.Socket.Server) && c->routable() && slotFits(*c, e)) return c;
    }
    // By peer address: threaded connections in accept order, the others
    // newest first.
    reg.forEachFrom(e.Socket.Address, tillstore::esThreaded, [&](EthernetConnection& c) {
        // Connections come in the order they were registered, so keeping the first hit picks the
        // oldest.
        if (!found && usable(c)) found = &c;
    });
    for (EthernetServerKind kind : {tillstore::esInterface, tillstore::esEcm}) {
        if (found) break;
        reg.forEachFrom(e.Socket.Address, kind, [&](EthernetConnection& c) {
            // Overwriting the hit keeps the last one registered: with interfaces 4 and 7 both
            // usable, 7 is taken.
            if (usable(c)) found = &c;
        });
    }
    return found;
}

// Tells whether a queued record is a till message for this till; a null type matches any type. The
// till ID is 16 bits wide in the threaded layout and 32 in the other, so the server kind decides
// how to read it. The size is checked before a field is read, as a short record would be read past
// its end.
bool isTillRecord(const EthernetConnection& c, const QByteArray& r, uint16_t tillId, const uint32_t* type) {
    if (r.isEmpty() || uint8_t(r[0]) != links::kTillMessageRecord) return false;
    QByteArray copy = r;
    const platform::ByteView v(copy);
    if (c.server() == tillstore::esThreaded) {
        if (r.size() < links::oldrecord::Payload || v.u16(links::oldrecord::TillID) != tillId) return false;
        return !type || v.u32(links::oldrecord::KindTag) == *type;
    }
    if (r.size() < links::newrecord::Payload || v.u32(links::newrecord::TillID) != tillId) return false;
    return !type || v.u32(links::newrecord::KindTag) == *type;
}

// Takes a till's waiting messages out of its queue, all or one type. The registry's lock is held
// from lookup to last push, as the connection found is a bare pointer.
void dequeue(uint16_t tillId, const uint32_t* type, const SRMStruct* endpoint) {
    if (!endpoint) return;
    EthernetRegistry& reg = EthernetConnections();
    std::lock_guard lk(reg.lock());
    EthernetConnection* c = findConnection(reg, *endpoint, Use::Dequeue);
    if (!c) return;
    links::TCPIPQueueBase* q = c->queue(endpoint->Socket.Slot);
    if (!q) return;
    q->RemoveIf([&](const QByteArray& r) { return isTillRecord(*c, r, tillId, type); });
    // An interface of that version or later is also sent a notice, even when nothing was removed
    // here; without a type it carries NoticeKindTag.
    if (c->server() == tillstore::esInterface && c->dequeueVersion() >= DequeueNoticeVersion)
        q->Push(links::MakeNewDequeueNotice(0, 0, tillId, type ? *type : links::newrecord::NoticeKindTag), 2);
}

} // namespace

EthernetConnection::EthernetConnection(EthernetServerKind server, QString peerAddress)
    : server_(server), number_(nextConnectionNumber.fetch_add(1)), peerAddress_(std::move(peerAddress)) {}

int EthernetConnection::QueuedCount() {
    int n = 0;
    for (int s = 0; s < queueSlots(); ++s)
        if (links::TCPIPQueueBase* q = queue(s)) n += q->Count();
    return n;
}

void EthernetRegistry::add(EthernetConnection* c) {
    std::lock_guard lk(mu_);
    // Adding a connection twice changes nothing; a second entry would be visited twice and outlive
    // its removal.
    if (byNumber_.count(c->number())) return;
    // The map keeps the position in list_, so remove() needs no search there; those positions must
    // stay valid while other entries come and go.
    byNumber_.emplace(c->number(), list_.insert(list_.end(), c));
    perAddress_[c->peerAddress()].push_back(c);
}

void EthernetRegistry::remove(EthernetConnection* c) {
    std::lock_guard lk(mu_);
    const auto it = byNumber_.find(c->number());
    // The pointer is compared too, so only the very connection registered under the number is
    // taken out.
    if (it == byNumber_.end() || *it->second != c) return;
    list_.erase(it->second);
    byNumber_.erase(it);
    const auto n = perAddress_.find(c->peerAddress());
    if (n == perAddress_.end()) return;
    std::vector<EthernetConnection*>& from = n.value();
    from.erase(std::remove(from.begin(), from.end(), c), from.end());
    if (from.empty()) perAddress_.erase(n);
}

EthernetConnection* EthernetRegistry::find(uint32_t number) {
    std::lock_guard lk(mu_);
    const auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : *it->second;
}

// Visits the connections of one server kind, or all of them for esNone. f runs with mu_ held and
// must not add or remove connections, which would break the walk; the same goes for forEachFrom.
void EthernetRegistry::forEach(EthernetServerKind server, const std::function<void(EthernetConnection&)>& f) {
    std::lock_guard lk(mu_);
    for (EthernetConnection* c : list_)
        if (server == tillstore::esNone || c->server() == server) f(*c);
}

void EthernetRegistry::forEachFrom(const QString& address, EthernetServerKind server,
                                   const std::function<void(EthernetConnection&)>& f) {
    std::lock_guard lk(mu_);
    const auto n = perAddress_.constFind(address);
    if (n == perAddress_.constEnd()) return;
    for (EthernetConnection* c : n.value())
        if (server == tillstore::esNone || c->server() == server) f(*c);
}

int EthernetRegistry::Count() {
    std::lock_guard lk(mu_);
    return int(list_.size());
}

int EthernetRegistry::CountFrom(const QString& address) {
    std::lock_guard lk(mu_);
    const auto n = perAddress_.constFind(address);
    return n == perAddress_.constEnd() ? 0 : int(n.value().size());
}

int EthernetRegistry::LiveCount() {
    int n = 0;
    forEach(tillstore::esNone, [&](EthernetConnection& c) { n += c.Tag.load() == 0 ? 1 : 0; });
    return n;
}

int EthernetRegistry::QueuedCount() {
    int n = 0;
    forEach(tillstore::esNone, [&](EthernetConnection& c) { n += c.QueuedCount(); });
    return n;
}

EthernetRegistry& EthernetConnections() {
    static EthernetRegistry registry;
    return registry;
}

// Finds the endpoint's connection, builds the record in its layout and queues it. The answer is
// false when there is no connection, no queue for the slot or no record could be built; true means
// queued, not delivered.
bool QueueEthernetTillMessage(uint32_t type, uint32_t count, uint32_t dbTag, uint16_t tillId, int length,
                              const uint8_t* data, const SRMStruct& endpoint, int priority) {
    EthernetRegistry& reg = EthernetConnections();
    std::lock_guard lk(reg.lock());
    EthernetConnection* c = findConnection(reg, endpoint, Use::Queue);
    if (!c) return false;
    links::TCPIPQueueBase* q = c->queue(endpoint.Socket.Slot);
    if (!q) return false;
    const QByteArray message(reinterpret_cast<const char*>(data), length);
    const QByteArray record =
        c->server() == tillstore::esThreaded
            ? links::MakeOldTillMessage(count, dbTag, type, tillId, priority != 0, message)
            : links::MakeNewTillMessage(count, dbTag, type, tillId, priority != 0, message);
    if (record.isEmpty()) return false;
    q->Push(record, priority);
    // Called after the push, so that a sender started by it finds the record in the queue.
    c->pushed();
    return true;
}

namespace {
// "<tick>Send sale delete <till> Sale ID <sale>, Items <items>", sent with
// every sale's acknowledgement: written in one go rather than by a chain
// of argument replacements, each a new text.
void postSaleDeleteLine(uint16_t tillId, const uint8_t* data) {
    QString line;
    line.reserve(64);
    line += QString::number(platform::tickCount());
    line += QLatin1String("Send sale delete ");
    line += QString::number(tillId);
    line += QLatin1String(" Sale ID ");
    // Low byte first: 0x2C and 0x01 give sale 300. The caller has made sure of four bytes.
    line += QString::number(data[1] | (data[2] << 8));
    line += QLatin1String(", Items ");
    line += QString::number(data[3]);
    platform::postActivity(line, platform::JournalOnly);
}
} // namespace

// Hands a till message to the port's Net for port kind 0, and to an Ethernet queue otherwise. A
// bad port, an empty message or a failed push is logged and gives false; an exception while
// pushing is logged, not passed on.
bool EthernetRouter::QueueTillMessage(int type, int count, int dbTag, uint16_t tillId, int length,
                                      const uint8_t* data, const SRMStruct* endpoint, int priority, int) {
    // Made only for a line that names the message: most messages need none.
    const auto tags = [&] { return tagsText(tillId, type, count, dbTag); };
    if (!endpoint || !endpoint->portInRange()) {
        postLine(QStringLiteral("Invalid PortNum, Error pushing Msg to queue, ") + tags());
        return false;
    }
    TBKelvoNet2* port = PortSlots().at(endpoint->Port);
    if (!port) {
        postLine(QStringLiteral("Invalid port, Error pushing Msg to queue, ") + tags());
        return false;
    }
    // Declared outside the try so that an exception after a successful push, from the port status
    // display say, still returns true.
    bool result = false;
    bool alreadySaid = false;
    try {
        // This test must come before data[0] is read below, in the log line as well.
        if (length < 1 || !data) {
            postLine(QStringLiteral("Error pushing Msg to queue, ") + tags());
            return false;
        }
        if (length > links::kMaxTillMessage) {
            postLine(QStringLiteral("Error: Msg length greater than %1. Actual length =  %2, Till ID:%3 Type:%4 "
                                    "Count:%5 DBTag:%6 Msg ID:%7")
                         .arg(links::kMaxTillMessage)
                         .arg(length)
                         .arg(tillId)
                         .arg(type)
                         .arg(count)
                         .arg(dbTag)
                         .arg(data[0]));
            // The message is cut, not refused: its first kMaxTillMessage bytes still go to the
            // queue.
            length = links::kMaxTillMessage;
        }
        {
            std::lock_guard lk(QueueLock);
            if (data[0] == SaleDelete && length >= 4) postSaleDeleteLine(tillId, data);
            if (port->PortKind == 0) {
                // The queue layer takes the high bit off a type once (such a
                // type is not resent) and awaits the reply of the type sent.
                result = port->Net && port->Net->SendRx(uint32_t(count), uint32_t(dbTag), uint32_t(type), tillId,
                                                        priority, length, data);
            } else {
                result = QueueEthernetTillMessage(uint32_t(type), uint32_t(count), uint32_t(dbTag), tillId, length,
                                                  data, *endpoint, priority);
                // The first failure for a till is listed and repeats go to the journal only, until
                // a push succeeds and clears the mark. Three failures in a row for till 12 give
                // one listed line and two journal lines.
                if (result)
                    unreachable_.erase(tillId);
                else
                    alreadySaid = !unreachable_.insert(tillId).second;
            }
        }
        if (port->PortKind == 0 && !tillstore::SqlModeActive())
            if (const auto& show = portServices().showPortStatus) show(endpoint->Port);
    } catch (...) {
        postLine(QStringLiteral("Exception pushing Msg to queue, ") + tags());
        return result;
    }
    if (!result) {
        const QString line = QStringLiteral("Error pushing Msg to queue, ") + tags();
        // Ports of kind 0 never set alreadySaid, so each of their failures is listed.
        if (alreadySaid)
            platform::postActivity(line, platform::JournalOnly);
        else
            postLine(line);
    }
    return result;
}

void DequeueEthernetTill(uint16_t tillId, const SRMStruct* endpoint, int) { dequeue(tillId, nullptr, endpoint); }

void DequeueEthernetTillKind(uint16_t tillId, uint32_t type, const SRMStruct* endpoint, int) {
    dequeue(tillId, &type, endpoint);
}

// Empties every queue of every registered connection, superseded ones included. Unlike dequeue(),
// it queues no notice for interfaces.
void ClearAllEthernetQueues() {
    EthernetConnections().forEach(tillstore::esNone, [](EthernetConnection& c) {
        for (int s = 0; s < c.queueSlots(); ++s)
            if (links::TCPIPQueueBase* q = c.queue(s)) q->RemoveIf([](const QByteArray&) { return true; });
    });
}

bool SendGetInformation(uint16_t tillId, const SRMStruct& endpoint, int deviceType) {
    const uint8_t getInformation = 'R';
    tillstore::QueueTillMessage(InformationKind, 0, 0, tillId, 1, &getInformation, &endpoint, 0, deviceType);
    return true;
}

bool QueueTillMessageCallback(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                              const SRMStruct* endpoint, int priority, int, int deviceType) {
    return tillstore::QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, deviceType);
}

// The number after "Address" is the connection's number, not part of its network address.
QString ConnectionText(const EthernetConnection& c) {
    return c.peerAddress() + QStringLiteral(", Address ") + QString::number(c.number());
}

// An IPv4 peer seen in IPv4-mapped IPv6 form is turned back to plain dotted form, so both
// spellings give one text; the registry compares addresses as text.
QString PeerText(const QHostAddress& peer) {
    bool ok = false;
    const quint32 v4 = peer.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : peer.toString();
}

namespace {
const QString SystemSettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
} // namespace

// A missing setting gives an empty list, which HostAllowed takes as no restriction. Commas,
// semicolons and white space separate in any mix: "a, b;;c" gives three entries.
QStringList ReadHostList(const QString& name) {
    const auto h = platform::SettingsStore::machine().readString(SystemSettingsKey, name);
    if (!h) return {};
    return h->split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
}

// Compares addresses, not text, so an IPv4 entry also matches the same address in its IPv4-mapped
// IPv6 form. Entries are parsed as addresses; host names are not looked up.
bool HostAllowed(const QStringList& hosts, const QString& address) {
    if (hosts.isEmpty()) return true;
    const QHostAddress peer(address);
    for (const QString& h : hosts)
        if (QHostAddress(h).isEqual(peer, QHostAddress::TolerantConversion)) return true;
    return false;
}

// address and port come in holding the defaults and keep them when a setting is missing, blank or,
// for the port, outside 0 to 65535; 70000 leaves the port as it was.
void ReadListenPlace(const QString& addressName, const QString& portName, QHostAddress& address, quint16& port) {
    const QString& key = SystemSettingsKey;
    const platform::SettingsStore& m = platform::SettingsStore::machine();
    if (auto a = m.readString(key, addressName); a && !a->trimmed().isEmpty()) address = QHostAddress(a->trimmed());
    if (auto p = m.readInteger(key, portName); p && *p >= 0 && *p < 65536) port = quint16(*p);
}

// Marks the live connections of the same server kind and address as superseded. They are neither
// closed nor unregistered here, so dequeueing can still search their queues. With 4 and 7 live
// when 9 comes, 7 is marked first, then 4; one already marked is passed over and not reported
// again.
void SupersedeOlder(EthernetConnection& fresh, const QString& serverTag) {
    std::vector<EthernetConnection*> same;
    EthernetConnections().forEachFrom(fresh.peerAddress(), fresh.server(), [&](EthernetConnection& c) {
        if (&c != &fresh && c.Tag.load() == 0) same.push_back(&c);
    });
    // Done after the walk, which holds the registry's lock while it runs, so that no line is
    // posted from inside it.
    for (auto it = same.rbegin(); it != same.rend(); ++it) {
        (*it)->Tag.store(1);
        PostConnectionLine(fresh.peerAddress(),
                           QStringLiteral("Ignoring existing Ethernet connection{%1} (DUP connection): %2, "
                                          "Addresses {New}%3, {Old}%4")
                     .arg(serverTag)
                     .arg(fresh.peerAddress())
                     .arg(fresh.number())
                     .arg((*it)->number()));
    }
}

void EthernetConnectionDown(EthernetConnection& c) {
    PostConnectionLine(c.peerAddress(), QStringLiteral("Ethernet Down") + ConnectionText(c), platform::JournalOnly);
    c.Tag.store(1);
    // No push can reach it once it is off the registry.
    EthernetConnections().remove(&c);
    // The connection must have left the registry before this count, or it would count itself and
    // the host's tills would stay listed. While another connection from the address remains, they
    // are kept.
    if (EthernetConnections().CountFrom(c.peerAddress()) == 0)
        if (tillstore::TActiveTills* online = tillstore::OnlineTills()) online->RemoveHost(c.peerAddress());
    RefreshPortStatus(PortSlots().EthernetSlot());
}

namespace {
// Whether the online-till list has the till on connection c: the connection
// it came up on, or, when that one is no longer registered, any of the same
// address (an interface that reconnected carries its tills on).
bool tillUpOn(uint16_t tillId, const EthernetConnection& c) {
    const tillstore::TActiveTills* online = tillstore::OnlineTills();
    SRMStruct up;
    if (!online || !online->FindTill(tillId, up)) return false;
    if (up.Socket.Server == c.server() && up.Socket.Connection == c.number()) return true;
    if (up.Socket.Address != c.peerAddress()) return false;
    // A number that is still registered belongs to another connection, which then keeps the till.
    return up.Socket.Connection == 0 || !EthernetConnections().find(up.Socket.Connection);
}
} // namespace

// Passes a decoded record on as a till event, with the socket data that findConnection later reads
// to reach the same connection. Without a sink, a till message leaves a journal line, while
// failure and sent reports are dropped.
void DeliverInRecord(const links::EthernetInRecord& r, const EthernetConnection& c) {
    const int port = PortSlots().EthernetSlot();
    tillstore::EthernetSocket socket;
    socket.Address = c.peerAddress();
    socket.Slot = r.slot;
    socket.Server = c.server();
    socket.Connection = c.number();
    TillEventSink* sink = tillEventSink();
    switch (r.kind) {
    case links::inrecord::DeviceUp:
        TillDeviceUp(port, r.tillId, c.peerAddress(), r.slot, socket);
        break;
    case links::inrecord::DeviceDown:
        // A late report from an old connection must not take down a till that has moved. With till
        // 12 up on connection 9, a device-down from 7 at the same address is ignored while 9 is
        // registered; once 9 is gone, it counts.
        if (tillUpOn(r.tillId, c))
            TillDeviceDown(r.tillId);
        else
            PostConnectionLine(c.peerAddress(),
                               QStringLiteral("Device Down %1 ignored (the till is not up on this connection): ")
                                       .arg(r.tillId) +
                                   ConnectionText(c),
                               platform::JournalOnly);
        break;
    case links::inrecord::Message:
        if (sink)
            sink->TillMessageReceived(port, r.tillId, socket, int(r.message.size()),
                                      reinterpret_cast<const uint8_t*>(r.message.constData()));
        else
            platform::postActivity(
                QStringLiteral("Till message not handled, TillID: %1 Type:%2").arg(r.tillId).arg(uint8_t(r.message[0])),
                platform::JournalOnly);
        break;
    case links::inrecord::SendFailed:
        if (sink) sink->TillSendFailed(port, r.count, r.dbTag, r.type, r.tillId, r.failCode);
        break;
    case links::inrecord::Sent:
        if (sink)
            sink->TillMessageSent(port, r.count, r.dbTag, r.type, r.tillId, r.linkTime, r.replyTime, r.slotByte,
                                  c.peerAddress());
        break;
    default:
        break;
    }
}

} // namespace links
