#pragma once
// The Ethernet connections of the three TCP servers as message routing sees
// them, and the routing itself: QueueTillMessage and the Ethernet queue
// maintenance (dequeue one till, one till's kind, clear everything).
//
// Every server registers each connection it accepts and unregisters it
// before the connection is freed; routing walks the registered connections
// under the registry's lock, so a connection is never freed under a push.
// Registration, the Tag mark and the version are written on the server's
// thread; the queues have their own locks. QueueTillMessage may be called
// from any thread; QueueLock serialises the hand-over.
//
// A message goes where the till's endpoint says: the serial or modem port of
// its Port, or for the Ethernet slot the connection its Server and
// Connection name. When that connection is gone or superseded the message
// goes, as it always did, to the live connection whose peer address is the
// endpoint's Address (threaded connections in accept order, then till
// interface connections newest first, then ECMs newest first).

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>
#include <QHash>
#include <QString>
#include <QStringList>

#include "tillstore/srmstruct.h"
#include "tillstore/tilltexts.h"

class QHostAddress;

namespace links {

class TCPIPQueueBase;
struct EthernetInRecord;

class EthernetConnection {
public:
    EthernetConnection(tillstore::EthernetServerKind server, QString peerAddress);
    virtual ~EthernetConnection() = default;
    EthernetConnection(const EthernetConnection&) = delete;
    EthernetConnection& operator=(const EthernetConnection&) = delete;

    tillstore::EthernetServerKind server() const { return server_; }
    // Identifies the connection while it lives; never 0, never reused.
    uint32_t number() const { return number_; }
    const QString& peerAddress() const { return peerAddress_; }

    // 0 live; 1 superseded by a newer connection from the same address, or
    // disconnecting: routing and counting skip it.
    std::atomic<int> Tag{0};

    // The send queue of a till slot (ECMs have one queue for every slot);
    // null when the connection has no queues (yet).
    virtual links::TCPIPQueueBase* queue(int slot) = 0;
    virtual int queueSlots() const = 0;
    // False once the connection is going: then not even its number routes to it.
    virtual bool routable() const { return true; }
    // The interface version that enables dequeue notices (0 = none reported).
    virtual int dequeueVersion() const { return 0; }
    // Called after a record was pushed (the ECM starts sending); any thread.
    virtual void pushed() {}
    int QueuedCount();

private:
    tillstore::EthernetServerKind server_;
    uint32_t number_;
    QString peerAddress_;
};

// The registered connections of every server, in accept order. Adding,
// removing, counting and walking by address and finding by number take the
// same time however many connections other addresses hold, so a burst of
// connects and closes costs each the same, and routing a till's message by
// its address does not walk every connection.
class EthernetRegistry {
public:
    void add(EthernetConnection* c);
    // Nothing happens for a connection that is not registered.
    void remove(EthernetConnection* c);
    // The registered connection with that number, or null.
    EthernetConnection* find(uint32_t number);
    // Calls f for each connection of the server (all servers for esNone),
    // in accept order, under the registry's lock.
    void forEach(tillstore::EthernetServerKind server, const std::function<void(EthernetConnection&)>& f);
    // The same for the connections from one peer address only: the walk
    // costs what that address has, not what every server holds.
    void forEachFrom(const QString& address, tillstore::EthernetServerKind server,
                     const std::function<void(EthernetConnection&)>& f);
    // Connections of all servers (ConnectionCount), those whose Tag is 0,
    // and the records queued on all of them.
    int Count();
    int LiveCount();
    // Registered connections of every server from that peer address.
    int CountFrom(const QString& address);
    int QueuedCount();

    // Held across a search and the push that follows it.
    std::recursive_mutex& lock() { return mu_; }

private:
    std::recursive_mutex mu_;
    std::list<EthernetConnection*> list_;
    std::unordered_map<uint32_t, std::list<EthernetConnection*>::iterator> byNumber_;
    // Each peer address's connections, in accept order.
    QHash<QString, std::vector<EthernetConnection*>> perAddress_;
};

EthernetRegistry& EthernetConnections();

// ---- what the three servers share ----

// "<peer address>, Address <connection number>", as every connection line names it.
QString ConnectionText(const EthernetConnection& c);
// A peer address as routing and the online-till list know it: IPv4 dotted,
// also for an IPv4 peer of a dual-stack socket.
QString PeerText(const QHostAddress& peer);
// Where a server listens: the machine settings "System Settings" values
// `addressName` (an address; empty or absent keeps `address`) and `portName`
// (0 to 65535, 0 for any free port; otherwise `port` stays).
void ReadListenPlace(const QString& addressName, const QString& portName, QHostAddress& address, quint16& port);
// An allow-list of hosts: the machine setting "System Settings" value
// `name`, addresses separated by commas, semicolons or spaces.
QStringList ReadHostList(const QString& name);
// Whether the list lets `address` in; an empty list lets every address in.
bool HostAllowed(const QStringList& hosts, const QString& address);
// A new connection supersedes the live ones of its server from the same
// address (Tag 1, newest first, each with its line); `fresh` is not
// registered yet. `serverTag` names the server in the line ("TCP", "ECM").
void SupersedeOlder(EthernetConnection& fresh, const QString& serverTag);
// The end of a connection: "Ethernet Down", off routing and the registry,
// the address's tills offline unless another connection from it remains,
// the Ethernet panel refreshed.
void EthernetConnectionDown(EthernetConnection& c);
// The till events of a decoded record of a till interface (device up and
// down, message, send failure and confirmation; other kinds do nothing),
// with the Ethernet slot as port and the connection as route. A device down
// counts only from the connection the till is up on (or, once that one has
// gone, from another of the same address): from any other it would drop
// what is queued for a live till, its sale's answer among it. It is
// journalled as ignored instead.
void DeliverInRecord(const links::EthernetInRecord& r, const EthernetConnection& c);

// The routing of every outgoing till message (installed as the till store's
// queue at start-up).
//
// A message for an Ethernet till that no connection takes answers false.
// Its error line is shown once for the till; while no connection takes its
// messages the later lines go to the journal only, so a till gone offline
// does not fill the activity window with the senders' retries. The next
// message a connection takes shows the next failure again.
class EthernetRouter : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* endpoint, int priority, int deviceType) override;

private:
    std::set<uint16_t> unreachable_;   // under the queue lock
};

// True when a connection took the message (a message for a till whose
// connection has gone is dropped and answers false).
bool QueueEthernetTillMessage(uint32_t type, uint32_t count, uint32_t dbTag, uint16_t tillId, int length,
                              const uint8_t* data, const tillstore::SRMStruct& endpoint, int priority);
// Drops the till's queued records (of one kind tag with DequeueEthernetTillKind)
// on the connection the endpoint names; a till interface of version 200 or
// above is then told to drop what it holds (a high-priority dequeue notice).
void DequeueEthernetTill(uint16_t tillId, const tillstore::SRMStruct* endpoint, int unused = 0);
void DequeueEthernetTillKind(uint16_t tillId, uint32_t type, const tillstore::SRMStruct* endpoint, int unused = 0);
void ClearAllEthernetQueues();

// 'R' (get information), kind tag 18, priority 0. Always true.
bool SendGetInformation(uint16_t tillId, const tillstore::SRMStruct& endpoint, int deviceType);
inline int DefaultTillDeviceType() { return 1; }
// The card-transaction thread's entry: QueueTillMessage with one more
// argument that is not used.
bool QueueTillMessageCallback(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                              const tillstore::SRMStruct* endpoint, int priority, int unused, int deviceType);

// The interface version from which dequeue notices are understood.
constexpr int DequeueNoticeVersion = 200;

} // namespace links
