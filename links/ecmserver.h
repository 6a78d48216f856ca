#pragma once
// The ECM side of the Ethernet links: TWEZUZuvuro, the ECM server, and
// TEcmDiscovery, the datagram socket ECMs find it by. Record layouts are in
// services/ethernetrecord.h (Dialect::Ecm and links::ecm).
//
// An ECM takes one message at a time: the server sends one frame and waits
// for the till's answer, which the ECM relays, or for the ECM's failure
// record; a reply time-out resends the frame up to twice (when resends are
// allowed) before the failure is reported. The ECM returns no tags, so the
// connection keeps those of the outstanding message. Each connection has one
// send queue; a push from any thread starts the send chain on the main
// thread.
//
// Limits: at most SystemECMCount live ECM connections. The same test guards
// accepting, identification and the discovery answer. Discovery creates a
// record for an unknown ECM only while SystemAllowNewECMs is on and the ECM
// store holds fewer than SystemECMCount records, and every answer is logged.
//
// A record discovery made is removed again, with a journal line, when its ECM
// has not identified itself on the ECM server within the grace time
// ("System Settings" / "ECMDiscoveryIdentifyTimeout", ms, three minutes), so
// strangers sending discovery requests cannot fill the ECM store for good.
// The IDs still waiting are kept beside the ECM store's file in the program
// folder (its name with ".pending", one decimal ID a line; none while nothing waits), so a record
// made before a stop waits again, its whole grace time, from the next start;
// the ECM file itself is unchanged. The wait is read on the steady tick.
//
// The send timer's watchdog (Watchdog, every 500 ms) sends the sync byte to
// an ECM that has been quiet for 11 ticks and has nothing queued, and closes
// one whose last frame is more than 31 s old. The age is read on the steady
// millisecond tick (platform::tickCount), never the wall clock: a clock set
// forward must not close a live ECM, nor one set back keep a dead one. Bytes
// an ECM sent that wait unread (the main thread was held up, and the
// watchdog's tick came before the socket's read) count as traffic: an ECM is
// silent only when nothing of it waits.
//
// The lines about connections and discovery requests go through
// links/connectionlines.h.
//
// Threading: main thread only, but for the pushes into the queues.

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "links/ethernetframe.h"
#include "links/ethernetlinks.h"
#include "links/tcpipqueue.h"

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace tillstore {
class ListStruct;
}

namespace links {

class TWEZUZuvuro;
class ListenAcceptor;

class TTcpECMClient : public QObject, public EthernetConnection {
    Q_OBJECT
public:
    static constexpr uint32_t InitialReplyTimeout = 4000, IdentifiedReplyTimeout = 2000, LongReplyTimeout = 30000;
    static constexpr int MaxRetries = 2;

    TTcpECMClient(QTcpSocket* socket, const QString& peerAddress, TWEZUZuvuro& server);
    ~TTcpECMClient() override;

    QTcpSocket* socket() const { return socket_; }
    links::TCPIPQueueBase* queue(int) override { return queue_.get(); }
    int queueSlots() const override { return 1; }
    bool routable() const override { return !closing; }
    // Starts the send chain on the main thread.
    void pushed() override;

    uint32_t ECMID = 0;
    uint32_t IdleTicks = 0;
    uint32_t ReplyTimeout = InitialReplyTimeout;
    bool Ready = true;
    bool AwaitingReply = false;
    bool RetryAllowed = false;
    int Retries = 0;
    // The outstanding message: its tags, its type and length as queued.
    uint32_t Count = 0, DBTag = 0, Type = 0, TillID = 0;
    uint8_t OutType = 0;
    int OutLength = 0;
    bool OutLongWait = false;   // a '~' message of kind 6 and length 4
    QByteArray OutFrame;
    uint32_t SendTick = 0;
    QTimer* ReplyTimer;
    // The steady tick at the start of the last frame; none before the first.
    bool Framed = false;
    uint32_t LastFrameTick = 0;
    static constexpr int NoTrafficSeconds = 31;
    EthernetFrameBuffer frame{links::Dialect::Ecm};
    bool closing = false;
    // A later read of what is left in the socket's buffer is queued.
    bool readQueued = false;
    // The frame last written has not been reported sent yet.
    bool framePending = false;

private:
    QTcpSocket* socket_;
    std::unique_ptr<links::TTCPIPQueueNew> queue_;
    TWEZUZuvuro& server_;
};

class TWEZUZuvuro : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8884;
    static constexpr int WatchdogIdleTicks = 10;
    // Each socket buffers at most ReadBufferBytes (the kernel holds the rest,
    // slowing a streaming sender by TCP itself); one read event takes at most
    // ReadChunkBytes, the rest on a later turn, so connections take turns.
    static constexpr qint64 ReadBufferBytes = 64 * 1024, ReadChunkBytes = 16 * 1024;
    // Connections accepted per event; out of descriptors, accepting pauses
    // for a second with one line (links/listenacceptor.h).
    static constexpr int AcceptBatch = 32;
    // Connects the kernel completes and holds until they are accepted (a
    // burst of ECMs coming back after a power cut is not dropped).
    static constexpr int ListenBacklog = 1024;
    // How often the records awaiting identification are looked at.
    static constexpr int GraceCheckMs = 250;

    struct Options {
        QHostAddress address = QHostAddress::AnyIPv4;
        quint16 port = DefaultPort;
        int ecmCount = 10;          // SystemECMCount
        bool allowNewEcms = true;   // SystemAllowNewECMs
        int discoveredGraceMs = 180000;
    };
    // "System Settings": "ECMServerAddress" and "ECMServerPort" (0.0.0.0 and
    // 8884, port 0 for any free one). The ECM count and the new-ECM switch
    // are the link settings the start of communications read
    // (CommunicationSettings), filled in by the caller.
    static Options OptionsFromSettings();

    explicit TWEZUZuvuro(QObject* parent = nullptr);
    ~TWEZUZuvuro() override;

    bool Listen(const Options& options, QString& error);
    bool listening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    const Options& options() const { return options_; }
    void Close();

    const std::vector<TTcpECMClient*>& clients() const { return clients_; }
    // Whether one more ECM connection may live besides `self` (null: a new one).
    bool RoomFor(const TTcpECMClient* self) const;

    // The send chain.
    bool ECMSendNext(TTcpECMClient& c);
    void ECMSendPending(TTcpECMClient& c);
    void ECMSendFailed(TTcpECMClient& c, uint8_t failCode);
    // A failure notice while nothing is outstanding, for the last message
    // sent when it awaited no answer: resent while resends are left, then
    // reported failed.
    void LastSentFailed(TTcpECMClient& c, uint8_t failCode);
    // One tick of the send timer's ECM share.
    void Watchdog();

    // The ECM records (the program's ECM store unless a test sets one).
    tillstore::ListStruct* ecmStore() const;
    void setEcmStore(tillstore::ListStruct* store) { store_ = store; }
    // The first ECM record with that ID, or null.
    uint8_t* ECMFindRecord(uint32_t ecmId) const;
    // A new record with the ECM defaults and that ID; null when it could not be stored.
    uint8_t* ECMAddRecord(uint32_t ecmId) const;
    // The record of ecmId was just made by discovery: it goes again unless
    // the ECM identifies within the grace time.
    void ExpectIdentification(uint32_t ecmId);

    // The communications setup's operations on a live connection: drop it
    // at once, or send bytes and close once they are written.
    void Disconnect(TTcpECMClient& c) { closeClient(c); }
    bool SendAndClose(TTcpECMClient& c, const QByteArray& bytes);

private:
    friend class TTcpECMClient;
    void clientConnect(QTcpSocket* socket);
    void clientDisconnect(TTcpECMClient* c);
    void dataAvailable(TTcpECMClient* c);
    void dataSent(TTcpECMClient* c);
    void dispatch(TTcpECMClient& c, const QByteArray& record);
    void identify(TTcpECMClient& c, const QByteArray& record);
    void pairReply(TTcpECMClient& c, QByteArray message, uint16_t tillId);
    void passOn(TTcpECMClient& c, const QByteArray& message, uint16_t tillId);
    void reportDone(TTcpECMClient& c);
    void closeClient(TTcpECMClient& c);
    bool writeBytes(TTcpECMClient& c, const QByteArray& bytes);
    // The side file of the IDs awaiting identification; empty for an ECM
    // store without a file.
    QString pendingFile() const;
    void savePending();
    // Listen: takes up the IDs an earlier run left waiting whose records
    // still exist.
    void resumePending();
    void expireUnidentified();

    QTcpServer* server_;
    ListenAcceptor* acceptor_;
    Options options_;
    std::vector<TTcpECMClient*> clients_;
    tillstore::ListStruct* store_ = nullptr;
    // Made by discovery, not identified yet: ID -> the tick its wait began.
    std::map<uint32_t, uint32_t> awaiting_;
    QTimer* graceTimer_;
};

// What the communications setup watches while it is open: a connection
// came or went, and an ECM's record was updated from its identification
// (the store's record). Empty members are skipped. Main thread.
struct EcmWatch {
    std::function<void()> listChanged;
    std::function<void(const uint8_t* record)> identified;
};
void SetEcmWatch(EcmWatch watch);

// ECM discovery: answers the ECMs that may connect with the ECM server's
// port and address and their password.
class TEcmDiscovery : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8890;

    struct Options {
        QHostAddress address = QHostAddress::AnyIPv4;
        quint16 port = DefaultPort;
        // Empty: every host is answered.
        QStringList allowedHosts;
    };
    // "System Settings": "ECMDiscoveryAddress" and "ECMDiscoveryPort"
    // (0.0.0.0 and 8890, port 0 for any free one); "ECMDiscoveryHosts", the
    // hosts answered (as "EthernetInterfaceHosts"; the answer carries the
    // ECM's password): a request from any other is refused with a line.
    static Options OptionsFromSettings();

    TEcmDiscovery(TWEZUZuvuro& ecmServer, QObject* parent = nullptr);
    bool Listen(const Options& options, QString& error);
    bool listening() const;
    quint16 localPort() const;
    void Close();

private:
    void dataAvailable();
    // The server address the answer names (most significant byte first).
    uint32_t serverAddress(const QHostAddress& arrivedOn) const;

    TWEZUZuvuro& ecm_;
    QUdpSocket* socket_;
    QStringList allowedHosts_;
};

} // namespace links
