/*
 * Serves the ECMs over TCP and answers their UDP discovery requests. A discovery request from an
 * unknown ID can create a record in the ECM store, which is removed again unless that ID
 * identifies itself over TCP within the grace time. On a connection, received bytes are cut into
 * frames, decoded and dispatched, while outgoing till messages come off the connection's queue one
 * at a time. Ready is the gate between the two: ECMSendNext clears it, and a settling reply, a
 * finished send that awaits no answer or a final failure sets it and pulls the next message. A
 * connection marked closing takes no more input and sends nothing further from its queue.
 */
#include "links/ecmserver.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include "links/connectionlines.h"
#include "links/listenacceptor.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/sockets.h"
#include "links/ethernetrecord.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"

namespace links {

namespace {

constexpr int DumpBytes = 300;
// Compared with a strict "greater than" in identify: version 211 is sent the identified byte,
// version 210 is not.
constexpr int IdentifiedByteAbove = 210;
// Counts only together with a message that starts with '~' and is 4 bytes long; ECMSendNext tests
// the three together.
constexpr uint32_t LongWaitKind = 6;
constexpr int InformationKind = 18;

void postLine(const QString& text) { platform::postActivity(text, platform::Listed); }
EcmWatch& watch() {
    static EcmWatch w;
    return w;
}
void listChanged() {
    if (watch().listChanged) watch().listChanged();
}

// The message types after which no answer is awaited.
bool noReplyType(uint8_t t) {
    // Looked up with the type as it was queued, before ECMSendNext takes off the high bit: 0x41
    // awaits no answer, but 0xC1, which goes out as 0x41, does.
    switch (t) {
    case 0x00: case 0x04: case 0x0A: case 0x41: case 0x42: case 0x51: case 0x8A:
        return true;
    default:
        return false;
    }
}

// These types go out lowered by 128 and are not resent: 0xA1 is sent as 0x21. 0x80 lies below the
// range and 0x8A (138) is left out of it, so both go out unchanged.
bool highBitType(uint8_t t) { return t >= 129 && t != 138; }

void copyAddress(const tillstore::ECMStruct& r, size_t at, const uint8_t* from) { r.bytes().copyIn(at, from, 4); }

} // namespace

// ---- the connection ----

TTcpECMClient::TTcpECMClient(QTcpSocket* socket, const QString& peerAddress, TWEZUZuvuro& server)
    : QObject(&server), EthernetConnection(tillstore::esEcm, peerAddress), ReplyTimer(new QTimer(this)),
      socket_(socket), queue_(std::make_unique<links::TTCPIPQueueNew>()), server_(server) {
    // The connection owns its socket and is itself a child of the server, so deleting the
    // connection deletes the socket with it.
    socket_->setParent(this);
    ReplyTimer->setSingleShot(true);
    ReplyTimer->setTimerType(Qt::PreciseTimer);
    // A missing answer takes the same path as a failure notice from the ECM, with 6 as the failure
    // code.
    connect(ReplyTimer, &QTimer::timeout, this, [this] { server_.ECMSendFailed(*this, 6); });
}

TTcpECMClient::~TTcpECMClient() = default;

// The socket and the reply timer may be used only on the thread this object lives on. A call from
// another thread is therefore queued to that thread; with the connection as its context, the call
// is dropped if the connection is deleted first.
void TTcpECMClient::pushed() {
    if (QThread::currentThread() == thread())
        server_.ECMSendPending(*this);
    else
        QMetaObject::invokeMethod(this, [this] { server_.ECMSendPending(*this); }, Qt::QueuedConnection);
}

// ---- the server ----

TWEZUZuvuro::Options TWEZUZuvuro::OptionsFromSettings() {
    // Each setting that is missing leaves the default of Options in place; a grace time that is
    // zero or negative counts as missing.
    Options o;
    ReadListenPlace(QStringLiteral("ECMServerAddress"), QStringLiteral("ECMServerPort"), o.address, o.port);
    if (auto v = platform::SettingsStore::machine().readInteger(
            QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"), QStringLiteral("ECMDiscoveryIdentifyTimeout"));
        v && *v > 0)
        o.discoveredGraceMs = *v;
    return o;
}

TWEZUZuvuro::TWEZUZuvuro(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)),
      acceptor_(new ListenAcceptor(*server_, AcceptBatch, [this](QTcpSocket* s) { clientConnect(s); }, this)),
      graceTimer_(new QTimer(this)) {
    server_->setListenBacklogSize(ListenBacklog);
    graceTimer_->setInterval(GraceCheckMs);
    connect(graceTimer_, &QTimer::timeout, this, &TWEZUZuvuro::expireUnidentified);
}

TWEZUZuvuro::~TWEZUZuvuro() { Close(); }

// Can be called again to move to another address or port: the old listener is closed first, and
// connections already open are left alone. After a failure nothing listens, the acceptor stays
// stopped and the pending IDs are not read in.
bool TWEZUZuvuro::Listen(const Options& options, QString& error) {
    options_ = options;
    acceptor_->stop();
    if (server_->isListening()) server_->close();
    if (!platform::socketLayer().listen(*server_, options.address, options.port, error)) return false;
    acceptor_->start();
    resumePending();
    return true;
}

bool TWEZUZuvuro::listening() const { return server_->isListening(); }
quint16 TWEZUZuvuro::serverPort() const { return server_->serverPort(); }
QHostAddress TWEZUZuvuro::serverAddress() const { return server_->serverAddress(); }

void TWEZUZuvuro::Close() {
    // A copy, because abort can emit disconnected at once, and clientDisconnect then erases from
    // clients_ in the middle of the loop. The loop below it takes out those whose abort brought no
    // such signal.
    const std::vector<TTcpECMClient*> open = clients_;
    for (TTcpECMClient* c : open) c->socket()->abort();
    while (!clients_.empty()) clientDisconnect(clients_.front());
    acceptor_->stop();
    server_->close();
}

// Tells whether one more connection fits beside the others. Those being closed or with a Tag other
// than 0 take no place. With ecmCount 2 and two other live connections the answer is false. A
// connection already in clients_ passes itself as self so that it is not counted against its own
// place; a new one is asked about before it is added.
bool TWEZUZuvuro::RoomFor(const TTcpECMClient* self) const {
    int live = 0;
    for (const TTcpECMClient* c : clients_)
        if (c != self && c->Tag.load() == 0 && !c->closing) ++live;
    return live < options_.ecmCount;
}

// A store set on the server takes precedence over the shared one. Null when neither exists, which
// the callers have to allow for.
tillstore::ListStruct* TWEZUZuvuro::ecmStore() const {
    if (store_) return store_;
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(tillstore::StoreKind::ECM) : nullptr;
}

// The result points into the store, it is not a copy. ID 0 is treated as no ID and finds nothing.
uint8_t* TWEZUZuvuro::ECMFindRecord(uint32_t ecmId) const {
    tillstore::ListStruct* store = ecmStore();
    return store && ecmId != 0 ? store->FindRecord(ecmId) : nullptr;
}

// Makes a record with default values and only the ID filled in. It is looked up again after the
// add, so that the caller gets the stored record and not the local one that ends with this method.
uint8_t* TWEZUZuvuro::ECMAddRecord(uint32_t ecmId) const {
    tillstore::ListStruct* store = ecmStore();
    if (!store || ecmId == 0) return nullptr;
    tillstore::Record<tillstore::ECMStruct> fresh;
    fresh.SetDefaults();
    fresh.setEcmId(ecmId);
    if (!store->AddRecord(fresh.data(), fresh.data(), true)) return nullptr;
    return ECMFindRecord(ecmId);
}

void TWEZUZuvuro::ExpectIdentification(uint32_t ecmId) {
    // emplace keeps the first entry, so an ECM that repeats its discovery request does not prolong
    // its grace time.
    if (!awaiting_.emplace(ecmId, platform::tickCount()).second) return;
    savePending();
    if (!graceTimer_->isActive()) graceTimer_->start();
}

// The list lies beside the store's own file. For a store that is not kept on disk the path is
// empty, and savePending and resumePending then do nothing.
QString TWEZUZuvuro::pendingFile() const {
    const tillstore::ListStruct* store = ecmStore();
    if (!store || store->IsMemoryOnly() || store->FileName().isEmpty()) return QString();
    return store->FilePath() + QStringLiteral(".pending");
}

void TWEZUZuvuro::savePending() {
    const QString path = pendingFile();
    if (path.isEmpty()) return;
    // Nobody waiting is stored as no file at all, so a later start finds nothing to resume.
    if (awaiting_.empty()) {
        if (platform::files().exists(path) && !platform::files().remove(path))
            postLine(QStringLiteral("Unable to write the ECM records awaiting identification: ") + path);
        return;
    }
    // One decimal ID to a line. The start tick is left out, since a tick count means nothing after
    // a restart.
    QByteArray text;
    for (const auto& [id, since] : awaiting_) text += QByteArray::number(id) + '\n';
    if (!platform::replaceFileAtomic(path, text))
        postLine(QStringLiteral("Unable to write the ECM records awaiting identification: ") + path);
}

void TWEZUZuvuro::resumePending() {
    const QString path = pendingFile();
    if (path.isEmpty() || !platform::files().exists(path)) return;
    // A failed read returns before anything is saved, so the file keeps its IDs for the next try.
    const std::optional<QByteArray> text = platform::readWholeFile(path);
    if (!text) {
        postLine(QStringLiteral("Unable to read the ECM records awaiting identification: ") + path);
        return;
    }
    // Each waits its whole grace time again from this start: the time it
    // waited before the stop is not known here.
    const uint32_t now = platform::tickCount();
    bool changed = false;
    for (const QByteArray& line : text->split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        bool ok = false;
        const uint32_t id = line.trimmed().toUInt(&ok);
        // An unreadable line or ID 0 is dropped, and the file is then written anew without it.
        // Blank lines, such as the one split yields after the last line end, do not count as a
        // change.
        if (!ok || id == 0) {
            changed = true;
            continue;
        }
        // The record may not be read in yet at a slow start: the wait keeps
        // it, and the expiry removes the record only when it is there.
        awaiting_.emplace(id, now);
    }
    if (changed) savePending();
    if (!awaiting_.empty() && !graceTimer_->isActive()) graceTimer_->start();
}

// Run by the grace timer. An entry goes once its time is reached: with a grace time of 60000 ms,
// 59999 ms of waiting keeps it and 60000 removes it. The timer ticks at its own interval, so the
// removal can come up to about one interval late.
void TWEZUZuvuro::expireUnidentified() {
    tillstore::ListStruct* store = ecmStore();
    bool removed = false;
    for (auto it = awaiting_.begin(); it != awaiting_.end();) {
        if (platform::ticksSince(it->second) < uint32_t(options_.discoveredGraceMs)) {
            ++it;
            continue;
        }
        const uint32_t ecmId = it->first;
        // Taken off the list before the record is looked up, so an ID whose record has already
        // gone does not stay waiting. erase yields the next entry, which is why only the kept
        // entries advance the iterator by hand.
        it = awaiting_.erase(it);
        removed = true;
        uint8_t* found = ECMFindRecord(ecmId);
        if (!store || !found) continue;
        store->DeleteRecord(found);
        if (!store->IsMemoryOnly()) store->SaveFile();
        platform::postJournalOnly(QStringLiteral("ECM record removed (never identified after discovery), ID: ") +
                                  QString::number(ecmId));
    }
    if (removed) savePending();
    if (awaiting_.empty()) graceTimer_->stop();
}

void TWEZUZuvuro::clientConnect(QTcpSocket* s) {
    {
        const QString address = PeerText(s->peerAddress());
        auto* c = new TTcpECMClient(s, address, *this);
        // Comes before the count, since a connection that is marked closing no longer takes a
        // place in RoomFor.
        SupersedeOlder(*c, QStringLiteral("ECM"));
        if (!RoomFor(nullptr)) {
            PostConnectionLine(address, QStringLiteral("Closing existing Ethernet connection (Too many ECM "
                                                       "connections): ") +
                                            address);
            // No signal is connected yet and the connection is not in clients_, so
            // clientDisconnect would not clean up here; the connection is deleted directly, and
            // its socket with it.
            s->abort();
            c->deleteLater();
            return;
        }
        // Bounds what Qt buffers for one connection. When the buffer is full the rest stays in the
        // kernel, where unreadBytesWaiting still sees it.
        s->setReadBufferSize(ReadBufferBytes);
        PostConnectionLine(address, QStringLiteral("Ethernet Up") + ConnectionText(*c), platform::JournalOnly);
        clients_.push_back(c);
        EthernetConnections().add(c);
        connect(s, &QTcpSocket::readyRead, c, [this, c] { dataAvailable(c); });
        // bytesWritten also comes for parts of a write. Only when nothing is left in the socket's
        // buffer is the frame taken as sent and the reply time started.
        connect(s, &QTcpSocket::bytesWritten, c, [this, c] {
            if (c->socket()->bytesToWrite() == 0) dataSent(c);
        });
        connect(s, &QTcpSocket::disconnected, c, [this, c] { clientDisconnect(c); });
        connect(s, &QTcpSocket::errorOccurred, c, [address](QAbstractSocket::SocketError e) {
            // The other side closing is an ordinary end, and the disconnected signal deals with
            // it.
            if (e == QAbstractSocket::RemoteHostClosedError) return;
            PostConnectionLine(address, QStringLiteral("Winsock error: ") + QString::number(int(e)));
        });
        RefreshPortStatus(PortSlots().EthernetSlot());
        listChanged();
    }
}

// May be reached twice for one connection, through the signal and from Close. Membership in
// clients_ decides: the second call finds nothing and returns, so the connection is taken down
// once.
void TWEZUZuvuro::clientDisconnect(TTcpECMClient* c) {
    const auto it = std::find(clients_.begin(), clients_.end(), c);
    if (it == clients_.end()) return;
    try {
        c->closing = true;
        c->ReplyTimer->stop();
        clients_.erase(it);
        EthernetConnectionDown(*c);
    } catch (...) {
        // The connection is going either way; what failed was a refresh.
    }
    // Cuts the socket's signals to the connection, so that none reaches it between here and its
    // deletion. deleteLater is needed because this can run inside one of the connection's own
    // handlers, below dataAvailable for example.
    c->socket()->disconnect(c);
    c->deleteLater();
    listChanged();
}

void TWEZUZuvuro::closeClient(TTcpECMClient& c) {
    // Set before the abort, which can run clientDisconnect before it returns. The object itself
    // lives on until the event loop deletes it, so callers may still read its address and text
    // afterwards.
    c.closing = true;
    c.socket()->abort();
}

bool TWEZUZuvuro::SendAndClose(TTcpECMClient& c, const QByteArray& bytes) {
    if (c.closing) return false;
    const bool sent = writeBytes(c, bytes);
    c.closing = true;
    // Unlike abort, this lets the bytes just written go out before the socket closes. closing is
    // already set, so input that arrives meanwhile is ignored.
    c.socket()->disconnectFromHost();
    return sent;
}

void SetEcmWatch(EcmWatch w) { watch() = std::move(w); }

// True only when the socket took the whole of the bytes; a partial write counts as a failure.
bool TWEZUZuvuro::writeBytes(TTcpECMClient& c, const QByteArray& bytes) {
    return platform::socketLayer().write(*c.socket(), bytes.constData(), bytes.size()) == bytes.size();
}

// Reads at most one chunk a turn and feeds it to the frame buffer, which keeps an unfinished frame
// for the next turn. feed moves pos forward, so one chunk can yield several records. Each record
// may close the connection, which is why closing is tested before every step.
void TWEZUZuvuro::dataAvailable(TTcpECMClient* c) {
    c->readQueued = false;
    if (c->closing) return;
    const QByteArray bytes = c->socket()->read(ReadChunkBytes);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    size_t pos = 0;
    while (pos < size_t(bytes.size()) && !c->closing) {
        // idle means that the next byte starts a new frame. That start is what counts as traffic
        // for the Watchdog; later pieces of the same frame do not renew the time.
        if (c->frame.idle()) {
            c->Framed = true;
            c->LastFrameTick = platform::tickCount();
            c->IdleTicks = 0;
        }
        const EthernetFrameBuffer::Step step = c->frame.feed(data, size_t(bytes.size()), pos);
        if (step == EthernetFrameBuffer::Step::NeedMore) break;
        if (step == EthernetFrameBuffer::Step::FramingError) {
            // The header already consumed is put before the unread rest, cut to 300 bytes and
            // written as decimal values: the bytes 0x02 0x41 appear as |2|65.
            const QByteArray dump = (c->frame.framingHeader() + bytes.mid(qsizetype(pos))).left(DumpBytes);
            QString text = QStringLiteral("ECMDEBUG: ReceivedData: Length %1, Data: ").arg(c->frame.framingLength());
            for (char b : dump) text += QLatin1Char('|') + QString::number(uint8_t(b));
            PostConnectionLine(c->peerAddress(), text);
            PostConnectionLine(c->peerAddress(), QStringLiteral("Closing Ethernet connection (lost framing): ") +
                                                     ConnectionText(*c));
            closeClient(*c);
            return;
        }
        // Caught for each record, so one that fails does not cost the records behind it in the
        // same chunk.
        try {
            dispatch(*c, c->frame.record());
        } catch (const std::exception& e) {
            postLine(QStringLiteral("Server exception occured: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // What is left waits for a later turn, after the other connections.
    if (!c->closing && c->socket()->bytesAvailable() > 0 && !c->readQueued) {
        c->readQueued = true;
        QMetaObject::invokeMethod(c, [this, c] { dataAvailable(c); }, Qt::QueuedConnection);
    }
}

void TWEZUZuvuro::dispatch(TTcpECMClient& c, const QByteArray& record) {
    const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Ecm, 0, record);
    switch (r.kind) {
    case links::inrecord::DeviceUp:
    case links::inrecord::DeviceDown:
        DeliverInRecord(r, c);
        break;
    case links::inrecord::SendFailed:
        // Ready decides which message a failure notice concerns: when clear, the outstanding one;
        // when set, at most the last one sent without awaiting an answer.
        if (c.Ready) {
            // Nothing is outstanding. A message that awaits no answer was
            // settled when it went out, and this is the only notice of its
            // failure: it applies to that message, the last one sent.
            if (c.OutFrame.isEmpty() || c.AwaitingReply) {
                platform::postJournalOnly(
                    QStringLiteral("ECM send failure ignored, nothing outstanding (code %1): ").arg(r.failCode) +
                    ConnectionText(c));
                break;
            }
            LastSentFailed(c, r.failCode);
            break;
        }
        ECMSendFailed(c, r.failCode);
        break;
    case links::inrecord::SyncRequest:
        writeBytes(c, QByteArray(1, char(links::kSyncByte)));
        break;
    case links::inrecord::Version:
        identify(c, record);
        break;
    case links::inrecord::Message:
        pairReply(c, r.message, r.tillId);
        break;
    default:
        break;
    }
}

// Binds the connection to an ID and brings its record up to date from what the ECM reports. The
// changes are made on a copy and stored in one go. A refused ECM still gets its record updated,
// but neither the identified byte nor the queued message.
void TWEZUZuvuro::identify(TTcpECMClient& c, const QByteArray& record) {
    const links::ecm::Identity id = links::ecm::DecodeIdentity(record);
    c.ReplyTimeout = TTcpECMClient::IdentifiedReplyTimeout;
    c.ECMID = id.id;
    // The ID counts as identified even if the connection is refused further down, so its record is
    // no longer subject to the expiry.
    if (awaiting_.erase(id.id)) savePending();
    uint8_t* found = ECMFindRecord(id.id);
    if (!found) {
        if (!options_.allowNewEcms) {
            closeClient(c);
            PostConnectionLine(c.peerAddress(), QStringLiteral("Closing existing Ethernet connection (not accepting "
                                                               "new connections): ") +
                                                    c.peerAddress());
            return;
        }
        found = ECMAddRecord(id.id);
        if (!found) return;
    }
    tillstore::Record<tillstore::ECMStruct> rec;
    std::memcpy(rec.data(), found, tillstore::ECMStruct::Size);
    const platform::ByteView v = rec.bytes();
    rec.setFirmwareVersion(id.version);
    v.copyIn(5, id.name.constData(), links::ecm::identity::NameSize);
    // The name fills its field to the full width, so the terminating zero has to be set behind it.
    v.setU8(5 + links::ecm::identity::NameSize, 0);
    copyAddress(rec, 24, id.ownAddress);
    const bool dhcp = id.ownAddress[0] == 0 && id.ownAddress[1] == 0 && id.ownAddress[2] == 0 && id.ownAddress[3] == 0;
    rec.setDhcp(dhcp ? 1 : 0);
    copyAddress(rec, tillstore::ECMStruct::SubnetMask, id.subnet);
    copyAddress(rec, tillstore::ECMStruct::Gateway, id.gateway);
    copyAddress(rec, tillstore::ECMStruct::HostIP, id.host);
    copyAddress(rec, tillstore::ECMStruct::SecondaryHostIP, id.host2);
    rec.setBroadcastForHost(id.broadcast);
    bool refused = false;
    if (rec.allowed() == 0) {
        closeClient(c);
        PostConnectionLine(c.peerAddress(),
                           QStringLiteral("Closing existing Ethernet connection (Flaged not to be accepted): ") +
                               c.peerAddress());
        refused = true;
    } else if (!RoomFor(&c)) {
        closeClient(c);
        PostConnectionLine(c.peerAddress(),
                           QStringLiteral("Closing existing Ethernet connection (Too many connections): ") +
                               c.peerAddress());
        refused = true;
    }
    const QHostAddress peer(c.peerAddress());
    const quint32 ip = peer.toIPv4Address();
    for (int i = 0; i < 4; ++i) v.setU8(size_t(tillstore::ECMStruct::StaticIP + i), uint8_t(ip >> (24 - 8 * i)));
    if (tillstore::ListStruct* store = ecmStore()) {
        store->AddRecord(rec.data(), rec.data(), true);
        if (watch().identified)
            if (const uint8_t* stored = ECMFindRecord(id.id)) watch().identified(stored);
    }
    if (refused) return;
    if (id.version > IdentifiedByteAbove) writeBytes(c, QByteArray(1, char(links::ecm::kIdentifiedByte)));
    tillstore::SRMStruct endpoint;
    endpoint.TillID = 0;
    endpoint.Port = int16_t(PortSlots().EthernetSlot());
    endpoint.Online = 1;
    endpoint.Socket.Address = c.peerAddress();
    endpoint.Socket.Slot = links::inrecord::EcmSlot;
    endpoint.Socket.Server = tillstore::esEcm;
    // The connection's number ties the message to this very connection and not merely to the ECM
    // server's slot.
    endpoint.Socket.Connection = c.number();
    const uint8_t hello[2] = {0x0A, 0x01};
    tillstore::QueueTillMessage(InformationKind, 0, 0, 0, 2, hello, &endpoint, 0, 1);
}

void TWEZUZuvuro::passOn(TTcpECMClient& c, const QByteArray& message, uint16_t tillId) {
    links::EthernetInRecord r;
    r.kind = links::inrecord::Message;
    r.tillId = tillId;
    r.slot = links::inrecord::EcmSlot;
    r.message = message;
    DeliverInRecord(r, c);
}

// Reports the outstanding message as sent, with its tags and the time since it first went out;
// resends do not reset SendTick, so they are included. Must run before the next message is taken,
// because ECMSendNext overwrites these fields.
void TWEZUZuvuro::reportDone(TTcpECMClient& c) {
    if (TillEventSink* sink = tillEventSink())
        sink->TillMessageSent(PortSlots().EthernetSlot(), c.Count, c.DBTag, c.Type, uint16_t(c.TillID), 0,
                              platform::ticksSince(c.SendTick), 0, c.peerAddress());
}

// Matches a received message to the outstanding one and decides two things: whether it is passed
// on, and whether the outstanding one is done, failed or still waiting. With nothing outstanding
// it is simply passed on and the queue is looked at again.
void TWEZUZuvuro::pairReply(TTcpECMClient& c, QByteArray m, uint16_t tillId) {
    if (c.Ready) {
        passOn(c, m, tillId);
        ECMSendPending(c);
        return;
    }
    // From another till, so it cannot answer the outstanding message, whose timer runs on
    // untouched. Only the low 16 bits of the stored ID are compared, as the received one has no
    // more.
    if (tillId != uint16_t(c.TillID)) {
        passOn(c, m, tillId);
        return;
    }
    const uint8_t t = uint8_t(m[0]);
    // Last step of each branch that ends the wait. Ready must be set first, since ECMSendPending
    // does nothing without it.
    const auto settle = [&] {
        c.Ready = true;
        ECMSendPending(c);
    };
    // Passed on without touching the outstanding message or its timer.
    if (t == '9' || t == 'F') {
        passOn(c, m, tillId);
    } else if (t == 'R' || t == 'T' || t == 'U' || t == 0x85) {
        if (!c.AwaitingReply) return;
        c.ReplyTimer->stop();
        // The answer is relabelled with the request's type plus 128, so the receiver can tell what
        // it answers: '!' is 0x21 and gives 0xA1, '@' is 0x40 and gives 0xC0.
        if (c.OutType == '!') m[0] = char(0xA1);
        else if (c.OutType == '@') m[0] = char(0xC0);
        passOn(c, m, tillId);
        reportDone(c);
        settle();
    } else if (t == 'S' || t == 'h') {
        passOn(c, m, tillId);
        if (!c.AwaitingReply) return;
        c.ReplyTimer->stop();
        // For an outstanding 'h' this completes the exchange. For other types it is a sign of
        // progress: the timer starts afresh with its last interval and the wait goes on.
        if (c.OutType == 'h') {
            reportDone(c);
            settle();
        } else {
            c.ReplyTimer->start();
        }
    } else if (t == 'Z') {
        // Ends the outstanding message as failed, with code 7, without a resend.
        if (!c.AwaitingReply) return;
        c.ReplyTimer->stop();
        if (TillEventSink* sink = tillEventSink())
            sink->TillSendFailed(PortSlots().EthernetSlot(), c.Count, c.DBTag, c.Type, uint16_t(c.TillID), 7);
        settle();
    } else if (t == 'J' || t == 0x01 || t >= 0x80) {
        if (!c.AwaitingReply) return;
        c.ReplyTimer->stop();
        reportDone(c);
        settle();
    } else {
        passOn(c, m, tillId);
        if (c.AwaitingReply) c.ReplyTimer->start();
        else ECMSendPending(c);
    }
}

// Takes one queue entry and sends it if it is a till message. False means only that the write
// failed, and makes ECMSendPending try the next entry; true ends its loop, whether a message went
// out or there was nothing to send.
bool TWEZUZuvuro::ECMSendNext(TTcpECMClient& c) {
    QByteArray queued;
    const int size = c.queue(0)->Pop(queued);
    if (size == 0) return true;
    QByteArray q = queued;
    const platform::ByteView v(q);
    if (uint8_t(q[0]) != links::kTillMessageRecord) return true;
    QByteArray message = q.mid(links::newrecord::Payload, std::min<int>(v.u16(links::newrecord::Length),
                                                                        links::kMaxTillMessage));
    if (message.isEmpty()) return true;
    c.Retries = 0;
    c.Ready = false;
    // A reply timer left from the message before belongs to it, not to this one.
    c.ReplyTimer->stop();
    // Keeps the type as queued, while the frame may carry it without the high bit. Later tests on
    // OutType, such as the longer wait for '!', therefore see the queued value.
    c.OutType = uint8_t(message[0]);
    c.OutLength = int(message.size());
    c.AwaitingReply = !noReplyType(c.OutType);
    c.Count = v.u32(links::newrecord::Tag1);
    c.DBTag = v.u32(links::newrecord::Tag2);
    c.Type = v.u32(links::newrecord::KindTag);
    c.TillID = v.u32(links::newrecord::TillID);
    c.SendTick = platform::tickCount();
    c.OutLongWait = c.Type == LongWaitKind && c.OutType == '~' && c.OutLength == 4;
    if (c.OutLongWait) {
        // Keeps the resend rule of the message before it.
    } else if (highBitType(c.OutType)) {
        message[0] = char(c.OutType - 128);
        c.RetryAllowed = false;
    } else {
        c.RetryAllowed = true;
    }
    // Kept whole, so that a resend puts the same bytes on the line again.
    c.OutFrame = links::ecm::MakeFrame(c.TillID, message);
    // Marks that the next emptying of the socket's buffer belongs to a message frame. Single bytes
    // such as the sync byte are written without it, so dataSent starts no reply timer for them.
    c.framePending = true;
    if (!writeBytes(c, c.OutFrame)) {
        c.framePending = false;
        c.Ready = true;
        return false;
    }
    RefreshPortStatus(PortSlots().EthernetSlot());
    return true;
}

void TWEZUZuvuro::ECMSendPending(TTcpECMClient& c) {
    if (c.closing) return;
    while (c.Ready && !ECMSendNext(c)) {
    }
}

// Runs when the socket's buffer has emptied. A message that awaits no answer is finished here and
// the next one follows; for the others the reply time starts only now, so a slow line does not use
// it up.
void TWEZUZuvuro::dataSent(TTcpECMClient* c) {
    try {
        if (!c->framePending) return;
        c->framePending = false;
        if (c->Ready) return;
        if (!c->AwaitingReply) {
            c->Ready = true;
            ECMSendPending(*c);
            return;
        }
        int interval = int(c->ReplyTimeout);
        // '!' and '@' get twice the usual time: with a ReplyTimeout of 3000 ms the timer is set to
        // 6000 ms.
        if (c->OutType == '!' || c->OutType == '@') interval = int(2 * c->ReplyTimeout);
        else if (c->OutLongWait) interval = int(TTcpECMClient::LongReplyTimeout);
        c->ReplyTimer->start(interval);
    } catch (...) {
        // A socket's slot: nothing may escape into the event loop; the connection's next data or its
        // close takes it up.
    }
}

// Resends the outstanding frame until MaxRetries is used up, then reports the failure and moves
// on. With a limit of 3 a frame goes out at most four times. Where RetryAllowed is false the first
// failure is already final.
void TWEZUZuvuro::ECMSendFailed(TTcpECMClient& c, uint8_t failCode) {
    c.ReplyTimer->stop();
    if (c.RetryAllowed && c.Retries < TTcpECMClient::MaxRetries) {
        ++c.Retries;
        c.framePending = true;
        writeBytes(c, c.OutFrame);
        // Starts with the interval used last, so the wait runs even before dataSent sees the bytes
        // leave and sets it anew.
        c.ReplyTimer->start();
        return;
    }
    uint8_t* till = nullptr;
    tillstore::FindTillRecord(till, uint16_t(c.TillID));
    if (TillEventSink* sink = tillEventSink())
        sink->TillSendFailed(PortSlots().EthernetSlot(), c.Count, c.DBTag, c.Type, uint16_t(c.TillID), failCode);
    c.Ready = true;
    ECMSendPending(c);
}

void TWEZUZuvuro::LastSentFailed(TTcpECMClient& c, uint8_t failCode) {
    // Resent as a failure of the outstanding message is, without a reply
    // timer: no answer is awaited, a further failure notice is the ECM's.
    if (c.RetryAllowed && c.Retries < TTcpECMClient::MaxRetries) {
        ++c.Retries;
        // framePending stays clear, so dataSent takes no notice of this write, and Ready stays
        // set, so the queue is not held up.
        writeBytes(c, c.OutFrame);
        return;
    }
    if (TillEventSink* sink = tillEventSink())
        sink->TillSendFailed(PortSlots().EthernetSlot(), c.Count, c.DBTag, c.Type, uint16_t(c.TillID), failCode);
    // Reported once: a later notice finds nothing to apply to.
    c.OutFrame.clear();
}

namespace {

// Bytes the ECM sent that the server has not read yet: in the socket's own
// buffer (read in turns) or still in the kernel (a main thread held up, by
// load or by other work, reads them only after its timers may have run).
bool unreadBytesWaiting(QTcpSocket& socket) {
    if (socket.bytesAvailable() > 0) return true;
    int pending = 0;
    // The descriptor is negative once the socket is closed; FIONREAD then is not asked and the
    // answer is false.
    const qintptr fd = socket.socketDescriptor();
    return fd >= 0 && ::ioctl(int(fd), FIONREAD, &pending) == 0 && pending > 0;
}

} // namespace

// Meant to be called at a steady beat; IdleTicks counts the calls since a frame last started. With
// WatchdogIdleTicks 5, six calls bring the count to 6 and the seventh acts. It works on a copy of
// the list, as closing a connection can remove it from clients_ at once.
void TWEZUZuvuro::Watchdog() {
    const std::vector<TTcpECMClient*> open = clients_;
    const uint32_t now = platform::tickCount();
    for (TTcpECMClient* c : open) {
        if (c->closing) continue;
        if (c->IdleTicks > uint32_t(WatchdogIdleTicks) && unreadBytesWaiting(*c->socket())) {
            // It has talked; its frames are read on the socket's next event.
            c->Framed = true;
            c->LastFrameTick = now;
            c->IdleTicks = 0;
        }
        if (c->IdleTicks > uint32_t(WatchdogIdleTicks)) {
            // The time limit holds only for a connection on which a frame has begun at least once.
            if (c->Framed && platform::ticksBetween(c->LastFrameTick, now) > uint32_t(TTcpECMClient::NoTrafficSeconds) * 1000) {
                PostConnectionLine(c->peerAddress(),
                                   QStringLiteral("Closing Ethernet connection (No traffic on connection): ") +
                                       ConnectionText(*c));
                closeClient(*c);
                continue;
            }
            // With messages queued no sync byte is sent. With an empty queue, a sync byte that
            // cannot be written shows the connection to be dead.
            if (c->queue(0)->Count() == 0 && !writeBytes(*c, QByteArray(1, char(links::kSyncByte)))) {
                closeClient(*c);
                PostConnectionLine(c->peerAddress(),
                                   QStringLiteral("Closing Ethernet connection (Not responding to sync byte): ") +
                                       c->peerAddress());
                continue;
            }
            c->IdleTicks = 0;
        }
        ++c->IdleTicks;
    }
}

// ---- discovery ----

TEcmDiscovery::Options TEcmDiscovery::OptionsFromSettings() {
    Options o;
    ReadListenPlace(QStringLiteral("ECMDiscoveryAddress"), QStringLiteral("ECMDiscoveryPort"), o.address, o.port);
    o.allowedHosts = ReadHostList(QStringLiteral("ECMDiscoveryHosts"));
    return o;
}

TEcmDiscovery::TEcmDiscovery(TWEZUZuvuro& ecmServer, QObject* parent)
    : QObject(parent), ecm_(ecmServer), socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &TEcmDiscovery::dataAvailable);
}

bool TEcmDiscovery::Listen(const Options& options, QString& error) {
    // Frees the socket from an earlier bind, so the place can be changed by calling this again.
    Close();
    allowedHosts_ = options.allowedHosts;
    return platform::socketLayer().bind(*socket_, options.address, options.port, error);
}

bool TEcmDiscovery::listening() const { return socket_->state() == QAbstractSocket::BoundState; }
quint16 TEcmDiscovery::localPort() const { return socket_->localPort(); }
void TEcmDiscovery::Close() { socket_->abort(); }

uint32_t TEcmDiscovery::serverAddress(const QHostAddress& arrivedOn) const {
    // The ECM server's own address when it listens on one; else the address
    // the request arrived on; else the first address of this host that is
    // not a loopback one.
    bool ok = false;
    const QHostAddress listen = ecm_.serverAddress();
    if (listen != QHostAddress::AnyIPv4 && listen != QHostAddress::Any) {
        const quint32 v = listen.toIPv4Address(&ok);
        if (ok) return v;
    }
    const quint32 v = arrivedOn.toIPv4Address(&ok);
    if (ok && v != 0 && arrivedOn != QHostAddress::Broadcast) return v;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toIPv4Address();
    // Reached only when the host has no other IPv4 address; the reply then names 127.0.0.1.
    return QHostAddress(QHostAddress::LocalHost).toIPv4Address();
}

void TEcmDiscovery::dataAvailable() {
    // Reads until nothing is pending, because a datagram left unread would hold back further
    // readyRead signals. Each is taken from the socket before it is checked, so a rejected one
    // does not block those behind it.
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram(1024);
        const QByteArray in = d.data();
        // Dropped without an answer or a line in the log: an invalid or too short datagram, one
        // with another first byte, and any request while the server has no room for a connection.
        if (!d.isValid() || !ecm_.RoomFor(nullptr) || in.size() < links::ecm::discovery::RequestSize ||
            uint8_t(in[0]) != links::ecm::discovery::Request)
            continue;
        QByteArray copy = in;
        const uint32_t id = platform::ByteView(copy).u32(1);
        const QString from = PeerText(d.senderAddress());
        if (!HostAllowed(allowedHosts_, from)) {
            PostConnectionLine(from, QStringLiteral("ECM discovery refused (address not in ECMDiscoveryHosts), ID: ") +
                                         QString::number(id) + QStringLiteral(", from ") + from);
            continue;
        }
        uint8_t* found = ecm_.ECMFindRecord(id);
        if (found && tillstore::ECMStruct(platform::ByteView(found, tillstore::ECMStruct::Size)).allowed() == 0) {
            PostConnectionLine(from,
                               QStringLiteral("ECM Connection refused (Not an allowed ECM), ID: ") + QString::number(id));
            continue;
        }
        if (!found && !ecm_.options().allowNewEcms) {
            PostConnectionLine(from, QStringLiteral("ECM Connection refused (not accepting new connections), ID: ") +
                                         QString::number(id));
            continue;
        }
        if (!found) {
            tillstore::ListStruct* store = ecm_.ecmStore();
            int records = 0;
            int32_t cursor = -1;
            if (store)
                for (store->First(cursor); store->Next(cursor);) ++records;
            // Counts the records stored, not the connections: with ecmCount 4 and four records an
            // unknown ID is refused even if none of them is connected.
            if (records >= ecm_.options().ecmCount) {
                PostConnectionLine(from, QStringLiteral("ECM Connection refused (ECM record limit reached), ID: ") +
                                             QString::number(id));
                continue;
            }
            found = ecm_.ECMAddRecord(id);
            if (!found) continue;
            // Only a record made here starts the wait; a request from an ECM already on record
            // does not put that record up for removal.
            ecm_.ExpectIdentification(id);
        }
        const QString password = tillstore::ECMStruct(platform::ByteView(found, tillstore::ECMStruct::Size)).password();
        // The port is read from the listening socket, so the ECM is told the one really in use.
        const QByteArray reply = links::ecm::MakeDiscoveryReply(ecm_.serverPort(), serverAddress(d.destinationAddress()),
                                                                password.toLatin1());
        socket_->writeDatagram(reply, d.senderAddress(), quint16(d.senderPort()));
        PostConnectionLine(from,
                           QStringLiteral("ECM discovery answered, ID: %1, from %2:%3")
                               .arg(id)
                               .arg(d.senderAddress().toString())
                               .arg(d.senderPort()),
                           platform::JournalOnly);
    }
}

} // namespace links
