#include "links/wtcpipserver.h"

#include <exception>
#include <sys/socket.h>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "platform/sockets.h"
#include "shell/fMainWiring.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"

namespace links {

namespace {

const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
constexpr int DumpBytes = 300;
constexpr int CodeUpgradeVersion = 200;

void postLine(const QString& text) { platform::postActivity(text, {false, false, true, false}); }
void journal(const QString& text) { platform::postActivity(text, {false, false, false, false}); }

QString connectionText(const EthernetConnection& c) {
    return c.peerAddress() + QStringLiteral(", Address ") + QString::number(c.number());
}

// The peer address as the routing and the online-till list know it: IPv4
// dotted, also for a v4 address that reached a dual-stack socket.
QString peerText(const QTcpSocket& s) {
    bool ok = false;
    const quint32 v4 = s.peerAddress().toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : s.peerAddress().toString();
}

} // namespace

TTcpSrvClient::TTcpSrvClient(QTcpSocket* socket, const QString& peerAddress, QObject* parent)
    : QObject(parent), EthernetConnection(tillstore::esInterface, peerAddress), socket_(socket) {
    socket_->setParent(this);
    for (auto& q : queues_) q = std::make_unique<shell::TTCPIPQueueNew>();
}

TTcpSrvClient::~TTcpSrvClient() = default;

shell::TCPIPQueueBase* TTcpSrvClient::queue(int slot) {
    return slot >= 0 && slot < QueueCount ? queues_[size_t(slot)].get() : nullptr;
}

TWTCPIPServer::Options TWTCPIPServer::OptionsFromSettings() {
    Options o;
    const platform::SettingsStore& m = platform::SettingsStore::machine();
    if (auto a = m.readString(SettingsKey, QStringLiteral("EthernetInterfaceAddress")); a && !a->trimmed().isEmpty())
        o.address = QHostAddress(a->trimmed());
    if (auto p = m.readInteger(SettingsKey, QStringLiteral("EthernetInterfacePort")); p && *p >= 0 && *p < 65536)
        o.port = quint16(*p);
    if (auto h = m.readString(SettingsKey, QStringLiteral("EthernetInterfaceHosts")))
        o.allowedHosts = h->split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    return o;
}

TWTCPIPServer::TWTCPIPServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &TWTCPIPServer::clientConnect);
    connect(server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        postLine(QStringLiteral("Server exception occured: QTcpServer: ") + server_->errorString());
    });
}

TWTCPIPServer::~TWTCPIPServer() { Close(); }

bool TWTCPIPServer::Listen(const Options& options, QString& error) {
    options_ = options;
    if (server_->isListening()) server_->close();
    return platform::socketLayer().listen(*server_, options.address, options.port, error);
}

bool TWTCPIPServer::listening() const { return server_->isListening(); }
quint16 TWTCPIPServer::serverPort() const { return server_->serverPort(); }

void TWTCPIPServer::Close() {
    // Each abort raises the disconnect, which takes the client off the list.
    const std::vector<TTcpSrvClient*> open = clients_;
    for (TTcpSrvClient* c : open) c->socket()->abort();
    while (!clients_.empty()) clientDisconnect(clients_.front());
    server_->close();
}

bool TWTCPIPServer::allowed(const QString& address) const {
    if (options_.allowedHosts.isEmpty()) return true;
    const QHostAddress peer(address);
    for (const QString& h : options_.allowedHosts)
        if (QHostAddress(h).isEqual(peer, QHostAddress::TolerantConversion)) return true;
    return false;
}

void TWTCPIPServer::clientConnect() {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        const QString address = peerText(*s);
        if (!allowed(address)) {
            postLine(QStringLiteral("Ethernet connection refused (address not in EthernetInterfaceHosts): ") +
                     address);
            s->abort();
            s->deleteLater();
            continue;
        }
        auto* c = new TTcpSrvClient(s, address, this);
        for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
            TTcpSrvClient* old = *it;
            if (old->Tag.load() != 0 || old->peerAddress() != address) continue;
            old->Tag.store(1);
            postLine(QStringLiteral("Ignoring existing Ethernet connection{TCP} (DUP connection): %1, Addresses {New}%2, {Old}%3")
                         .arg(address)
                         .arg(c->number())
                         .arg(old->number()));
        }
        journal(QStringLiteral("Ethernet Up") + connectionText(*c));
        clients_.push_back(c);
        EthernetConnections().add(c);
        connect(s, &QTcpSocket::readyRead, c, [this, c] { dataAvailable(c); });
        connect(s, &QTcpSocket::disconnected, c, [this, c] { clientDisconnect(c); });
        connect(s, &QTcpSocket::errorOccurred, c, [](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError) return;
            postLine(QStringLiteral("Winsock error: ") + QString::number(int(e)));
        });
        RefreshPortStatus(PortSlots().EthernetSlot());
    }
}

void TWTCPIPServer::clientDisconnect(TTcpSrvClient* c) {
    const auto it = std::find(clients_.begin(), clients_.end(), c);
    if (it == clients_.end()) return;
    try {
        journal(QStringLiteral("Ethernet Down") + connectionText(*c));
        c->Tag.store(1);
        c->closing = true;
        clients_.erase(it);
        // No push can reach it once it is off the registry.
        EthernetConnections().remove(c);
        if (EthernetConnections().CountFrom(c->peerAddress()) == 0)
            if (tillstore::TActiveTills* online = tillstore::OnlineTills()) online->RemoveHost(c->peerAddress());
        RefreshPortStatus(PortSlots().EthernetSlot());
    } catch (...) {
        // The connection is going either way; what failed was a refresh.
    }
    c->socket()->disconnect(c);
    c->deleteLater();
}

void TWTCPIPServer::dataAvailable(TTcpSrvClient* c) {
    const QByteArray bytes = c->socket()->readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    size_t pos = 0;
    while (pos < size_t(bytes.size()) && !c->closing) {
        const EthernetFrameBuffer::Step step = c->frame.feed(data, size_t(bytes.size()), pos);
        if (step == EthernetFrameBuffer::Step::NeedMore) break;
        if (step == EthernetFrameBuffer::Step::FramingError) {
            lostFraming(*c, bytes.mid(qsizetype(pos)));
            return;
        }
        try {
            dispatch(*c, c->frame.record());
        } catch (const std::exception& e) {
            postLine(QStringLiteral("Exception in ClientDataAvailable: ") + QString::fromLocal8Bit(e.what()));
        }
    }
}

void TWTCPIPServer::lostFraming(TTcpSrvClient& c, const QByteArray& rest) {
    const QByteArray dump = (c.frame.framingHeader() + rest).left(DumpBytes);
    QString text = QStringLiteral("WTCPDEBUG: ReceivedData: Length %1, Data: ").arg(c.frame.framingLength());
    for (char b : dump) text += QLatin1Char('|') + QString::number(uint8_t(b));
    postLine(text);
    postLine(QStringLiteral("Closing Ethernet connection (lost framing): ") + connectionText(c));
    c.closing = true;
    c.socket()->abort();
}

void TWTCPIPServer::dispatch(TTcpSrvClient& c, const QByteArray& record) {
    const shell::EthernetInRecord r = shell::DecodeInRecord(shell::Dialect::Current, 0, record);
    const int port = PortSlots().EthernetSlot();
    tillstore::EthernetSocket socket;
    socket.Address = c.peerAddress();
    socket.Slot = r.slot;
    socket.Server = tillstore::esInterface;
    socket.Connection = c.number();
    TillEventSink* sink = tillEventSink();
    switch (r.kind) {
    case shell::inrecord::DeviceUp:
        TillDeviceUp(port, r.tillId, c.peerAddress(), r.slot, socket);
        break;
    case shell::inrecord::DeviceDown:
        TillDeviceDown(r.tillId);
        break;
    case shell::inrecord::Message:
        if (sink)
            sink->TillMessageReceived(port, r.tillId, socket, int(r.message.size()),
                                      reinterpret_cast<const uint8_t*>(r.message.constData()));
        else
            journal(QStringLiteral("Till message not handled, TillID: %1 Type:%2")
                        .arg(r.tillId)
                        .arg(uint8_t(r.message[0])));
        break;
    case shell::inrecord::SendFailed:
        if (sink) sink->TillSendFailed(port, r.count, r.dbTag, r.type, r.tillId, r.failCode);
        break;
    case shell::inrecord::Sent:
        if (sink)
            sink->TillMessageSent(port, r.count, r.dbTag, r.type, r.tillId, r.linkTime, r.replyTime, r.slotByte,
                                  c.peerAddress());
        break;
    case shell::inrecord::Version:
        c.IcmVersion = r.version;
        if (r.version < CodeUpgradeVersion)
            postLine(QStringLiteral(
                "Unable to do Code upgrades with this version of ZUVAvazer. Requires v2.0.13+ or v2.1.0.1+"));
        break;
    case shell::inrecord::UpdateRequest:
        if (tillstore::SqlModeActive()) shell::RequestTillUpdatesNow();
        break;
    default:
        break;
    }
}

bool TWTCPIPServer::SendQueuedRecord(TTcpSrvClient& c) {
    try {
        QByteArray record;
        int size = 0;
        for (int tries = 0; tries < TTcpSrvClient::QueueCount && size == 0; ++tries) {
            const int slot = sendIndex_;
            sendIndex_ = (sendIndex_ + 1) % TTcpSrvClient::QueueCount;
            size = c.queue(slot)->Pop(record);
        }
        if (size == 0) return false;
        const qint64 sent = platform::socketLayer().write(*c.socket(), record.constData(), size);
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
    }
    RefreshPortStatus(PortSlots().EthernetSlot());
}

} // namespace links
