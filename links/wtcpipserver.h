#pragma once
// TWTCPIPServer: the till interface server. Ethernet till interfaces connect
// to it and speak the current dialect of the Ethernet till records
// (services/ethernetrecord.h). Each accepted connection is a TTcpSrvClient with
// nine send queues, one per till slot, and its own receive state; a record
// split across any number of reads is dispatched once, whole.
//
// Incoming records become the till events (links/tillevents.h) with the
// Ethernet slot's port number. Outgoing records are put on the queues by the
// message routing (links/ethernetlinks.h) and leave only through Pump, which
// the send timer calls every 500 ms: at most 500 records per connection and
// tick, none to a connection whose socket still holds unsent data.
//
// A connection that loses framing (a message longer than 256 bytes) is
// closed with a line that dumps what it sent; nothing of it is dispatched.
// So is, with a line naming the record, one that sends a device up no
// interface sends: for till 0, a till beyond 16 bits or a slot beyond the
// nine. Nothing after it is taken, so random bytes (whose first device up is
// as good as never well formed) bring no till up and end soon.
// Interfaces may be limited to an allow-list of addresses (machine setting
// "System Settings" / "EthernetInterfaceHosts": addresses separated by
// commas or spaces; empty lets every address in). Every connection accepted
// or refused is logged.
//
// Hostile and unlucky clients: each socket buffers at most ReadBufferBytes
// (the kernel holds the rest, so a streaming sender is slowed by TCP itself)
// and one read event takes at most ReadChunkBytes, the rest being read on a
// later turn of the event loop, so every connection is served in turn.
// Connections are capped per address and in all (machine settings
// "EthernetInterfaceMaxPerHost", 64, and "EthernetInterfaceMaxConnections",
// 512); at a cap the oldest superseded connection of that address (or of any
// address, for the total) is closed first, so an interface that reconnects is
// never locked out; with none, the oldest that has brought no till up, so
// silent connections cannot keep a new interface out; only when neither is
// left is the new one refused. Accepting takes at most AcceptBatch
// connections per event; the kernel completes up to ListenBacklog connects
// meanwhile, so a flood does not drop the SYNs of a till that connects in
// the middle of it. A record begun must complete within
// "EthernetInterfaceFrameTimeout" ms (10000); a connection that has sent no
// whole record within "EthernetInterfaceIdentifyTimeout" ms (60000) of being
// accepted is closed, and so is one that has brought no till up within
// "EthernetInterfaceTillUpTimeout" ms (30000): an interface that only says
// its version holds no room for long. Running out of descriptors pauses
// accepting for a second with one line instead of spinning. The lines about
// connections go through links/connectionlines.h.
//
// Threading: main thread only (socket events and the send timer). The queues
// take pushes from any thread.

#include <array>
#include <memory>
#include <vector>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "links/ethernetframe.h"
#include "links/ethernetlinks.h"
#include "links/tcpipqueue.h"

class QTcpServer;
class QTcpSocket;

namespace links {

class ListenAcceptor;

class TTcpSrvClient : public QObject, public EthernetConnection {
    Q_OBJECT
public:
    static constexpr int QueueCount = 9;

    TTcpSrvClient(QTcpSocket* socket, const QString& peerAddress, QObject* parent);
    ~TTcpSrvClient() override;

    QTcpSocket* socket() const { return socket_; }
    int IcmVersion = 0;
    // Disconnecting: no longer routed to, not even by its number.
    bool closing = false;

    links::TCPIPQueueBase* queue(int slot) override;
    int queueSlots() const override { return QueueCount; }
    int dequeueVersion() const override { return IcmVersion; }
    bool routable() const override { return !closing; }

    EthernetFrameBuffer frame{links::Dialect::Current};
    // A record has come whole since the connection was accepted.
    bool identified = false;
    // A later read of what is left in the socket's buffer is queued.
    bool readQueued = false;
    // Reading waits while the connection's own queues hold too many records
    // (the kernel holds what it sends meanwhile); the sender lifts it.
    bool readHeld = false;
    // The records waiting in the connection's queues, all slots.
    int queuedRecords() const;
    // Runs while a record is begun but not whole.
    QTimer frameTimer;
    // Runs from the accept until the first whole record.
    QTimer identifyTimer;
    // A till came up on the connection; until then tillUpTimer runs.
    bool tillUp = false;
    QTimer tillUpTimer;

private:
    QTcpSocket* socket_;
    std::array<std::unique_ptr<links::TTCPIPQueueNew>, QueueCount> queues_;
};

class TWTCPIPServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8885;
    static constexpr int RecordsPerTick = 500;
    static constexpr qint64 ReadBufferBytes = 64 * 1024, ReadChunkBytes = 16 * 1024;
    static constexpr int AcceptBatch = 32;
    // Connects the kernel completes and holds until they are accepted.
    static constexpr int ListenBacklog = 1024;

    struct Options {
        QHostAddress address = QHostAddress::AnyIPv4;
        quint16 port = DefaultPort;
        // Empty: every address may connect.
        QStringList allowedHosts;
        int maxPerHost = 64;
        int maxConnections = 512;
        int frameTimeoutMs = 10000;
        int identifyTimeoutMs = 60000;
        int tillUpTimeoutMs = 30000;
        // Records a connection's queues may hold before its reading waits
        // ("EthernetInterfaceMaxQueuedRecords"); it reads again below half.
        int maxQueuedRecords = 50000;
    };
    // The options of the machine settings ("System Settings" values
    // "EthernetInterfaceAddress" and "EthernetInterfacePort", 0.0.0.0 and 8885
    // when absent, port 0 for any free one; the allow-list
    // "EthernetInterfaceHosts"; the caps and time-outs above).
    static Options OptionsFromSettings();

    explicit TWTCPIPServer(QObject* parent = nullptr);
    ~TWTCPIPServer() override;

    // Listens; false with the reason in `error`.
    bool Listen(const Options& options, QString& error);
    bool listening() const;
    quint16 serverPort() const;
    // Closes every connection (each raises its disconnect), then the server.
    void Close();

    // The connections in accept order.
    const std::vector<TTcpSrvClient*>& clients() const { return clients_; }
    const ListenAcceptor& acceptor() const { return *acceptor_; }
    // One queued record of the connection, sent whole; false when none was
    // waiting or the socket took less than the whole record.
    bool SendQueuedRecord(TTcpSrvClient& client);
    // The send timer's share: every connection with nothing unsent gets up to
    // RecordsPerTick records.
    void Pump();

private:
    void clientConnect(QTcpSocket* socket);
    void clientDisconnect(TTcpSrvClient* client);
    void dataAvailable(TTcpSrvClient* client);
    void dispatch(TTcpSrvClient& client, const QByteArray& record);
    void lostFraming(TTcpSrvClient& client, const QByteArray& rest);
    // Makes room for one more connection from address; false when the caps
    // leave none.
    bool makeRoom(const QString& address);
    void closeClient(TTcpSrvClient& client, const QString& why);

    QTcpServer* server_;
    ListenAcceptor* acceptor_;
    Options options_;
    std::vector<TTcpSrvClient*> clients_;
    int sendIndex_ = 0;
};

} // namespace links
