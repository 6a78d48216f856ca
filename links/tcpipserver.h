#pragma once
// TTCPIPServer: the threaded till server. Ethernet till interfaces of the
// older dialect (services/ethernetrecord.h, Dialect::Threaded) connect to it.
// A listening thread accepts; each connection gets nine send queues (one per
// till slot) and one TTCPRead thread that reads the interface's records with
// blocking reads and, when the interface polls (kind 10), writes out queued
// records in the layout of the connection's link version, each followed by
// the interface's acknowledgement, and the sync byte 10 after them.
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
// Threading: the listening thread accepts and starts each connection's
// reader; the reader reads nothing until the main thread has taken the
// connection in (its link version, the line, the newest-per-address rule).
// A reader ends on its own, holding its connection, and nobody waits for it
// but Close. So a flood of connects and closes puts no thread start or join
// on the main thread, and each connect and disconnect there finds the
// address's connection through an index, not by walking all of them.
// The reader threads touch no till record, database or widget.
// Everything they hand over (accept, device up and down, messages, send
// results, disconnect) is queued to the main thread in the order it was read
// and handled there; a connection's events that arrive after it was closed
// are dropped, so no till comes up on a connection that is gone. The queues
// take pushes from any thread under their own locks.

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "links/ethernetframe.h"
#include "links/ethernetlinks.h"
#include "links/tcpipqueue.h"

namespace links {

class TTCPIPServer;

// One accepted connection: its socket, its nine queues and its reader.
class TTCPReadConnection : public EthernetConnection {
public:
    static constexpr int QueueCount = 9;

    TTCPReadConnection(int fd, const QString& peerAddress, int linkVersion);
    ~TTCPReadConnection() override;

    links::TCPIPQueueBase* queue(int slot) override;
    int queueSlots() const override { return QueueCount; }
    bool routable() const override { return !closing.load(); }

    int fd() const { return fd_; }
    // Writes all of it (under the connection's write lock); false when the
    // socket took less.
    bool writeAll(const char* data, size_t size);
    // What goes out at once or not at all: no wait for the write lock (the
    // reader may hold it, blocked on a peer that does not read) nor for room
    // in the socket. For the sync byte sent as the server closes.
    bool trySend(const char* data, size_t size);
    // Ends the reader: both directions of the socket are shut down.
    void shutdownSocket();

    std::atomic<int> LinkVersion;
    // Set by the reader when it ends, or by the main thread when it closes
    // the connection: no longer routed to.
    std::atomic<bool> closing{false};
    // Set on the main thread once the disconnect was handled.
    bool disconnected = false;
    std::atomic<bool> terminated{false};

    // The main thread took the connection in (or refused it): the reader
    // may start reading. The reader waits for it; false when the connection
    // ended first.
    void admit();
    bool waitAdmitted();
    // Main thread: the connection is registered and indexed.
    bool admitted = false;
    // Main thread: a message of a till unknown here was dropped and said so.
    bool strangerSaid = false;

    // The records waiting in the connection's queues, all slots.
    int queuedRecords() const;
    // Whether any slot's queue holds a record (no lock taken).
    bool anyQueued() const;
    // Waits while the queues hold `bound` records or more, until they fall
    // to half of it; false when the connection ended first (the server's
    // end, or the peer hung up).
    bool waitForQueueRoom(int bound);
    // Set while the reader waits for its queues to empty (tests read it).
    std::atomic<bool> readHeld{false};
    // The times the held reader looked at its queues and stayed held (tests
    // wait on it to know the hold was kept after a change).
    std::atomic<int> heldLooks{0};

    // Records handed to the main thread and not yet taken.
    int handedOver() const;
    // Waits until fewer than bound are handed over (or the connection ends)
    // and counts one more; false when the connection ended first.
    bool reserveHandOver(int bound);
    void handOverTaken();
    // Wakes a reader waiting to hand over.
    void wakeReader();

private:
    int fd_;
    std::mutex writeMu_;
    mutable std::mutex handMu_;
    std::condition_variable handCv_;
    int handedOver_ = 0;
    bool admit_ = false; // under handMu_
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
    // The reader's waits: 102 waits of 100 ms without a byte give up; a
    // stream read or write times out after 30 s; an answer with nothing to
    // send sleeps 20 ms unless the interface has sent more meanwhile; 1000
    // passes in a row without a kind byte close.
    static constexpr int WaitSliceMs = 100, WaitSlices = 102, StreamTimeoutMs = 30000, IdleSleepMs = 20,
                         PassLimit = 1000, RecordsPerPoll = 100, HandOverBound = 64,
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

    // Listens and starts the listening thread; false with the reason.
    bool Listen(const Options& options, QString& error);
    bool listening() const { return listenFd_ >= 0; }
    quint16 serverPort() const { return port_; }
    // Closes every connection (the sync byte goes first, as on every close of
    // the servers), joins every thread, then closes the listening socket.
    void Close();

    // Connections in accept order (main thread).
    std::vector<std::shared_ptr<TTCPReadConnection>> clients() const;
    // Reader threads still running (tests: none after Close).
    static int RunningReaders();
    // Accepted connections the main thread has not taken in yet (any thread).
    int pendingConnections() const;
    // The times the listening thread found its bound of those reached and
    // waited on without accepting (any thread; tests wait on it).
    int boundLooks() const { return boundLooks_.load(); }

private:
    friend class TTCPRead;
    void listenLoop();
    // Listening thread: the connection and its reader.
    void startReader(int fd, const QString& address);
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
    std::atomic<int> liveReaders_{0}; // reader threads of this server not yet ended
    std::thread listener_;
    // Main thread: the connections taken in, by number (which is accept
    // order), and the newest of each address.
    std::map<uint32_t, std::shared_ptr<TTCPReadConnection>> clients_;
    QHash<QString, TTCPReadConnection*> newestFrom_;
    // Accepted by the listening thread, not yet taken in by the main thread.
    mutable std::mutex pendingMu_;
    std::map<uint32_t, std::shared_ptr<TTCPReadConnection>> pending_;
    // Reader threads not yet ended, by peer address (under liveMu_).
    std::mutex liveMu_;
    QHash<QString, int> liveFrom_;
};

} // namespace links
