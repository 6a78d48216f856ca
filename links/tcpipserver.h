#pragma once
// TTCPIPServer: the threaded till server. Ethernet till interfaces of the
// older dialect (services/ethernetrecord.h, Dialect::Threaded) connect to it.
// A listening thread accepts; each connection gets nine send queues (one per
// till slot) and its reading state (TTCPRead), which reads the interface's
// records and, when the interface polls (kind 10), writes out queued records
// in the layout of the connection's link version, each followed by the
// interface's acknowledgement, and the sync byte 10 after them.
//
// One reader thread serves every connection of the server: it waits on all
// their sockets at once (epoll) and takes each connection a step further
// whenever its socket or its clock allows, never blocking on one of them.
// What each connection reads, writes and hands over, and in which order, is
// what a thread of its own with blocking reads would do: every wait of that
// reader (for data, for the rest of a record, for an acknowledgement, the
// pause after a poll, a hold) is a state of the connection the thread looks
// at again when its socket has something or its time is up. So an idle
// interface that polls costs a few system calls a poll, not a thread woken
// and put to sleep for each.
//
// The link version starts from the settings block's link version ("Brontel"
// of "System Settings", 118 when absent); a version record above 120 raises
// it. About 10 s without a byte from the interface closes the connection.
//
// A reader hands at most HandOverBound records to the main thread before they
// are taken; with that many waiting it stops reading, so a streaming
// interface is slowed by TCP itself instead of queueing without end. A record
// begun must complete within the frame time-out ("ThreadedTillServerFrameTimeout",
// ms, 10000), however slowly its bytes trickle in. A device up for till 0 or a
// slot beyond the nine is garbage: the connection closes and adds no till.
// In both modes a message from a till that has no record and has not come up
// from the connection's address is dropped (one line per connection), so
// bytes that happen to parse as a till's first message add no till: a new
// till always sends its device up first.
//
// A connection whose own queues hold EthernetInterfaceMaxQueuedRecords
// answers (the bound of the interface server, 50,000) and that has sent
// HoldAfterUnpolled records or more since its last poll is not read further
// until they fall to half: an interface that sends without polling for its
// answers waits in the kernel instead of growing the server. Here the queues
// empty only through the interface's polls, so one that keeps polling is
// never held, however much the server has queued for it (a large update).
// A peer that hangs up while held ends the reader.
//
// Nothing written waits on the peer: what its socket does not take at once
// waits with the connection, which goes no further until it has gone out;
// what it leaves unsent for the stream time-out (30 s) closes the connection,
// as a record cut short would leave the interface out of step.
//
// Interfaces may be limited to an allow-list of addresses (machine setting
// "System Settings" / "ThreadedTillServerHosts", as the interface server's
// "EthernetInterfaceHosts": empty lets every address in); a connection from
// any other is closed at once with a line. The lines about connections go
// through links/connectionlines.h.
//
// Connections are capped in all ("EthernetInterfaceMaxConnections", 512, the
// interface server's setting, counted here for this server alone): beyond it
// a connection from an address with no open connection here is refused with
// a line; one from an address that has one is taken in, as it supersedes
// that one, so an interface that reconnects is never locked out. At most
// PendingBound accepted connections wait for the main thread to take them in;
// with that many waiting the listening thread accepts nothing more and the
// kernel's backlog holds the rest, so a flood of connects cannot pile work
// up in front of the records of the connections already open.
//
// Threading: the listening thread accepts and hands each connection to the
// reader thread; that reads nothing of it until the main thread has taken
// the connection in (its link version, the line, the newest-per-address
// rule). A connection's reading ends on the reader thread, which then lets
// go of it; nobody waits for that but Close. So a flood of connects and
// closes puts no thread start or join anywhere, and each connect and
// disconnect on the main thread finds the address's connection through an
// index, not by walking all of them. The reader thread touches no till
// record, database or widget. Everything it hands over (accept, device up
// and down, messages, send results, disconnect) is queued to the main
// thread in the order it was read and handled there; a connection's events
// that arrive after it was closed are dropped, so no till comes up on a
// connection that is gone. The queues take pushes from any thread under
// their own locks.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "links/ethernetframe.h"
#include "links/ethernetlinks.h"
#include "links/tcpipqueue.h"

namespace links {

class TTCPIPServer;
class TTCPReaders;

// One accepted connection: its socket, its nine queues and what the reader
// thread and the main thread tell each other about it.
class TTCPReadConnection : public EthernetConnection {
public:
    static constexpr int QueueCount = 9;

    TTCPReadConnection(int fd, const QString& peerAddress, int linkVersion);
    ~TTCPReadConnection() override;

    links::TCPIPQueueBase* queue(int slot) override;
    int queueSlots() const override { return QueueCount; }
    bool routable() const override { return !closing.load(); }

    int fd() const { return fd_; }
    // Reader thread: sends what the socket takes now and keeps the rest,
    // which goes out (in order, before anything later) through flush();
    // false when the socket failed.
    bool send(const char* data, size_t size);
    // Reader thread: sends what was kept; false when the socket failed.
    bool flush();
    // Bytes kept for the socket (reader thread).
    size_t unsent() const { return unsent_.size(); }
    // What goes out at once or not at all: no wait for room in the socket,
    // and nothing while bytes the reader sent are still kept. For the sync
    // byte sent as the server closes (main thread).
    bool trySend(const char* data, size_t size);
    // Ends the reading: both directions of the socket are shut down.
    void shutdownSocket();

    std::atomic<int> LinkVersion;
    // Set by the reader when it ends, or by the main thread when it closes
    // the connection: no longer routed to.
    std::atomic<bool> closing{false};
    // Set on the main thread once the disconnect was handled.
    bool disconnected = false;
    std::atomic<bool> terminated{false};

    // The main thread took the connection in (or refused it): reading may
    // start. The server then wakes the reader for it.
    void admit() { admit_.store(true); }
    bool mayRead() const { return admit_.load(); }
    // Main thread: the connection is registered and indexed.
    bool admitted = false;
    // Main thread: a message of a till unknown here was dropped and said so.
    bool strangerSaid = false;

    // The records waiting in the connection's queues, all slots.
    int queuedRecords() const;
    // Whether any slot's queue holds a record (no lock taken).
    bool anyQueued() const;
    // Set while the reader waits for its queues to empty (tests read it).
    std::atomic<bool> readHeld{false};
    // The times the held reader looked at its queues and stayed held (tests
    // wait on it to know the hold was kept after a change).
    std::atomic<int> heldLooks{0};

    // Records handed to the main thread and not yet taken.
    int handedOver() const;
    // Counts one more handed over when fewer than bound are; otherwise
    // false, and the next handOverTaken asks for the reader to be woken.
    bool reserveHandOver(int bound);
    // Main thread: one was taken; true when the reader waits for it.
    bool handOverTaken();

private:
    int fd_;
    std::mutex writeMu_;
    QByteArray unsent_; // under writeMu_
    mutable std::mutex handMu_;
    int handedOver_ = 0;        // under handMu_
    bool wakeOnTaken_ = false;  // under handMu_
    std::atomic<bool> admit_{false};
    std::array<std::unique_ptr<links::TTCPIPQueueOld>, QueueCount> queues_;
};

// The turn over a connection's nine slots that every connection of the
// server shares: each call answers the next slot, 0 to 8 and round again, in
// order however many calls there have been and from whatever threads.
class SlotTurn {
public:
    explicit SlotTurn(int at = 0) : at_(((at % TTCPReadConnection::QueueCount) + TTCPReadConnection::QueueCount) %
                                        TTCPReadConnection::QueueCount) {}
    int next() {
        int at = at_.load(std::memory_order_relaxed);
        while (!at_.compare_exchange_weak(at, at + 1 == TTCPReadConnection::QueueCount ? 0 : at + 1,
                                          std::memory_order_relaxed))
            ;
        return at;
    }

private:
    std::atomic<int> at_;
};

class TTCPIPServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8888;
    // The reader's waits: 102 waits of 100 ms without a byte give up; an
    // acknowledgement begun, or bytes the socket has not taken, time out
    // after 30 s; an answer with nothing to send pauses 20 ms unless the
    // interface has sent more meanwhile; a held connection looks at its
    // queues again every 100 ms.
    static constexpr int WaitSliceMs = 100, WaitSlices = 102, StreamTimeoutMs = 30000, IdleSleepMs = 20,
                         HeldLookMs = 100, RecordsPerPoll = 100, HandOverBound = 64,
                         HoldAfterUnpolled = 2 * RecordsPerPoll, PendingBound = 64;

    struct Options {
        QHostAddress address = QHostAddress::AnyIPv4;
        quint16 port = DefaultPort;
        int frameTimeoutMs = 10000;
        int maxQueuedRecords = 50000;
        int maxConnections = 512;
        // Empty: every address may connect.
        QStringList allowedHosts;
    };
    // Machine settings "System Settings" values "ThreadedTillServerAddress"
    // and "ThreadedTillServerPort" (0.0.0.0 and 8888 when absent, port 0 for
    // any free one) and "ThreadedTillServerFrameTimeout"; the queue bound is
    // the interface server's "EthernetInterfaceMaxQueuedRecords", the cap its
    // "EthernetInterfaceMaxConnections"; the allow-list "ThreadedTillServerHosts".
    static Options OptionsFromSettings();

    explicit TTCPIPServer(QObject* parent = nullptr);
    ~TTCPIPServer() override;

    // Listens and starts the listening and reader threads; false with the reason.
    bool Listen(const Options& options, QString& error);
    bool listening() const { return listenFd_ >= 0; }
    quint16 serverPort() const { return port_; }
    // Closes every connection (the sync byte goes first, as on every close of
    // the servers), joins every thread, then closes the listening socket.
    void Close();

    // Connections in accept order (main thread).
    std::vector<std::shared_ptr<TTCPReadConnection>> clients() const;
    // Connections whose reading has not ended, of every server (tests: none
    // after Close).
    static int RunningReaders();
    // Accepted connections the main thread has not taken in yet (any thread).
    int pendingConnections() const;
    // The times the listening thread found its bound of those reached and
    // waited on without accepting (any thread; tests wait on it).
    int boundLooks() const { return boundLooks_.load(); }

private:
    friend class TTCPRead;
    friend class TTCPReaders;
    void listenLoop();
    // Listening thread: the connection, handed to the reader thread.
    void startReader(int fd, const QString& address);
    // The reader thread looks at c again (none after Close).
    void wakeReader(const TTCPReadConnection& c);
    // Reader thread: the connection's reading ended.
    void readerEnded(const std::shared_ptr<TTCPReadConnection>& c);
    // Listening thread: whether the cap lets a connection from address in.
    bool roomFor(const QString& address);
    // Listening thread: waits while PendingBound connections wait to be
    // taken in; false once the server stops.
    bool waitForPendingRoom();
    void clientConnect(const std::shared_ptr<TTCPReadConnection>& c);
    void clientDisconnect(const std::shared_ptr<TTCPReadConnection>& c);
    // Runs f on the main thread after everything queued before it.
    void toMain(std::function<void()> f);
    void dispatch(const std::shared_ptr<TTCPReadConnection>& c, const QByteArray& record, int linkVersion);
    // Main thread: whether a message of that till is taken from c (see the
    // rule above); posts the line of a dropped one.
    static bool fromKnownTill(TTCPReadConnection& c, uint16_t tillId);
    int nextSlot() { return sendIndex_.next(); }

    SlotTurn sendIndex_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    quint16 port_ = 0;
    int frameTimeoutMs_ = 10000;
    int maxQueuedRecords_ = 50000;
    int maxConnections_ = 512;
    QStringList allowedHosts_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> boundLooks_{0};
    std::atomic<int> liveReaders_{0}; // connections of this server whose reading has not ended
    std::thread listener_;
    std::unique_ptr<TTCPReaders> readers_;
    // Main thread: the connections taken in, by number (which is accept
    // order), and the newest of each address.
    std::map<uint32_t, std::shared_ptr<TTCPReadConnection>> clients_;
    QHash<QString, TTCPReadConnection*> newestFrom_;
    // Accepted by the listening thread, not yet taken in by the main thread.
    mutable std::mutex pendingMu_;
    std::map<uint32_t, std::shared_ptr<TTCPReadConnection>> pending_;
    // Connections whose reading has not ended, by peer address (under liveMu_).
    std::mutex liveMu_;
    QHash<QString, int> liveFrom_;
};

} // namespace links
