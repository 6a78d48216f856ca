#include "links/tcpipserver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QMetaObject>

#include "links/connectionlines.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace links {

namespace {

constexpr int CodeUpgradeVersion = 200;
constexpr int AckFromVersion = 110, LongAckFromVersion = 119, ManyPerPollAbove = 108;

std::atomic<int> runningReaders{0};

void postLine(const QString& text) { platform::postActivity(text, platform::Listed); }

} // namespace

// ---- the connection ----

TTCPReadConnection::TTCPReadConnection(int fd, const QString& peerAddress, int linkVersion)
    : EthernetConnection(tillstore::esThreaded, peerAddress), LinkVersion(linkVersion), fd_(fd) {
    for (auto& q : queues_) q = std::make_unique<links::TTCPIPQueueOld>();
}

// The reader holds its connection, so the last owner lets go only after the
// reader ended.
TTCPReadConnection::~TTCPReadConnection() { ::close(fd_); }

links::TCPIPQueueBase* TTCPReadConnection::queue(int slot) {
    return slot >= 0 && slot < QueueCount ? queues_[size_t(slot)].get() : nullptr;
}

bool TTCPReadConnection::writeAll(const char* data, size_t size) {
    std::lock_guard lk(writeMu_);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool TTCPReadConnection::trySend(const char* data, size_t size) {
    std::unique_lock lk(writeMu_, std::try_to_lock);
    if (!lk.owns_lock()) return false;
    return ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(size);
}

void TTCPReadConnection::shutdownSocket() { ::shutdown(fd_, SHUT_RDWR); }

bool TTCPReadConnection::anyQueued() const {
    return std::any_of(queues_.begin(), queues_.end(), [](const auto& q) { return !q->Empty(); });
}

int TTCPReadConnection::queuedRecords() const {
    int n = 0;
    for (const auto& q : queues_) n += q->Count();
    return n;
}

bool TTCPReadConnection::waitForQueueRoom(int bound) {
    if (queuedRecords() < bound) return true;
    readHeld = true;
    bool open = true;
    while (queuedRecords() > bound / 2) {
        if (terminated.load()) {
            open = false;
            break;
        }
        ++heldLooks;
        // Sleeps a slice, waking early when the peer hangs up; the bytes it
        // sent meanwhile stay in the kernel.
        pollfd p{fd_, POLLRDHUP, 0};
        const int r = ::poll(&p, 1, 100);
        if (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            open = false;
            break;
        }
    }
    readHeld = false;
    return open;
}

int TTCPReadConnection::handedOver() const {
    std::lock_guard lk(handMu_);
    return handedOver_;
}

bool TTCPReadConnection::reserveHandOver(int bound) {
    std::unique_lock lk(handMu_);
    // Waits in slices, so an end raised without the lock is seen soon.
    while (handedOver_ >= bound && !terminated.load())
        handCv_.wait_for(lk, std::chrono::milliseconds(100));
    if (terminated.load()) return false;
    ++handedOver_;
    return true;
}

void TTCPReadConnection::handOverTaken() {
    {
        std::lock_guard lk(handMu_);
        if (handedOver_ > 0) --handedOver_;
    }
    handCv_.notify_all();
}

void TTCPReadConnection::wakeReader() {
    { std::lock_guard lk(handMu_); }
    handCv_.notify_all();
}

void TTCPReadConnection::admit() {
    {
        std::lock_guard lk(handMu_);
        admit_ = true;
    }
    handCv_.notify_all();
}

bool TTCPReadConnection::waitAdmitted() {
    std::unique_lock lk(handMu_);
    while (!admit_ && !terminated.load()) handCv_.wait_for(lk, std::chrono::milliseconds(100));
    return !terminated.load();
}

// ---- the reader thread ----

class TTCPRead {
public:
    TTCPRead(TTCPIPServer& server, std::shared_ptr<TTCPReadConnection> c) : server_(server), c_(std::move(c)) {}
    void ClientExecute();

private:
    bool connected() const { return !c_->terminated.load() && !peerClosed_; }
    size_t buffered() const { return in_.size() - at_; }
    // Data waits (or the connection ended); false after the whole silence.
    // With takeFirst, what the socket already holds is taken without a wait
    // first: the interface's next poll is usually there by then.
    bool WaitForData(bool takeFirst = false);
    // One receive into the buffer, waiting at most timeoutMs: the bytes
    // read, 0 when the peer closed (or the socket failed), -1 on a time-out.
    // Bytes already in the socket are taken without a wait.
    int fill(int timeoutMs);
    // One receive into the buffer: the bytes read, 0 when the peer closed
    // (or the socket failed), -1 when nothing waits (only with MSG_DONTWAIT).
    int receive(int flags);
    // Exactly n bytes (the stream time-out for each read); false when fewer came.
    bool readExact(uint8_t* out, size_t n);
    // The next whole record; false when the connection must close.
    bool readRecord(QByteArray& record);
    void answerPoll();
    // Bytes of the interface wait in the buffer or the socket (those in the
    // socket are taken into the buffer), or the peer closed.
    bool moreWaiting();
    void close() {
        c_->closing = true;
        c_->shutdownSocket();
        peerClosed_ = true;
    }

    TTCPIPServer& server_;
    std::shared_ptr<TTCPReadConnection> c_;
    std::vector<uint8_t> in_;
    size_t at_ = 0;
    bool peerClosed_ = false;
    // Records other than polls read since the last poll.
    int unpolled_ = 0;
    EthernetFrameBuffer frame_{links::Dialect::Threaded};
};

bool TTCPRead::WaitForData(bool takeFirst) {
    if (buffered() > 0) return true;
    if (takeFirst && connected() && receive(MSG_DONTWAIT) >= 0) return true;
    // One wait for the whole silence: the end of the connection shuts the
    // socket down, which wakes it, so an idle reader costs no wake-ups.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(TTCPIPServer::WaitSlices * TTCPIPServer::WaitSliceMs);
    for (;;) {
        if (!connected()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{c_->fd(), POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return true;
    }
}

int TTCPRead::fill(int timeoutMs) {
    if (const int n = receive(MSG_DONTWAIT); n >= 0) return n;
    pollfd p{c_->fd(), POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return -1;
    return receive(0);
}

int TTCPRead::receive(int flags) {
    // What was taken goes: a stream whose reads end inside records would
    // otherwise keep every byte it ever sent.
    if (at_ > 0 && (at_ == in_.size() || at_ >= 64 * 1024)) {
        in_.erase(in_.begin(), in_.begin() + qsizetype(at_));
        at_ = 0;
    }
    uint8_t chunk[4096];
    ssize_t n;
    do {
        n = ::recv(c_->fd(), chunk, sizeof chunk, flags);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (flags & MSG_DONTWAIT) && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
    if (n <= 0) {
        peerClosed_ = true;
        return 0;
    }
    in_.insert(in_.end(), chunk, chunk + n);
    return int(n);
}

bool TTCPRead::readExact(uint8_t* out, size_t n) {
    while (buffered() < n) {
        if (!connected() || fill(TTCPIPServer::StreamTimeoutMs) <= 0) return false;
    }
    std::copy_n(in_.begin() + qsizetype(at_), n, out);
    at_ += n;
    return true;
}

bool TTCPRead::readRecord(QByteArray& record) {
    frame_.setLinkVersion(c_->LinkVersion.load());
    // The whole record within the frame time-out, from its first byte.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(server_.frameTimeoutMs_);
    for (;;) {
        size_t pos = at_;
        const EthernetFrameBuffer::Step step = frame_.feed(in_.data(), in_.size(), pos);
        at_ = pos;
        if (step == EthernetFrameBuffer::Step::Record) {
            record = frame_.record();
            return true;
        }
        if (step == EthernetFrameBuffer::Step::FramingError) return false;
        // Part of a record: the rest must follow before the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0 || !connected()) {
            if (connected())
                PostConnectionLine(c_->peerAddress(),
                                   QStringLiteral("Closing Ethernet connection (record not completed in time): ") +
                                       ConnectionText(*c_));
            return false;
        }
        const int n = fill(int(left.count()));
        if (n < 0) continue;
        if (n == 0) return false;
    }
}

void TTCPRead::answerPoll() {
    const int version = c_->LinkVersion.load();
    int sent = 0;
    do {
        // With every queue empty the nine tries would find nothing and step
        // the shared turn a whole round, back where it was: none is made.
        if (!c_->anyQueued()) break;
        QByteArray queued;
        int size = 0;
        for (int tries = 0; tries < TTCPReadConnection::QueueCount && size == 0; ++tries)
            size = c_->queue(server_.nextSlot())->Pop(queued);
        if (size == 0) break;
        const QByteArray wire = links::RelayOldRecord(queued, version);
        if (wire.isEmpty()) continue;
        if (!c_->writeAll(wire.constData(), size_t(wire.size()))) break;
        ++sent;
        if (version >= AckFromVersion) {
            uint8_t ack[4];
            if (!WaitForData()) {
                close();
                break;
            }
            if (!readExact(ack, version < LongAckFromVersion ? 2 : 4)) break;
        }
    } while (connected() && version > ManyPerPollAbove && sent < TTCPIPServer::RecordsPerPoll);
    if (sent > 0) server_.toMain([] { RefreshPortStatus(PortSlots().EthernetSlot()); });
    // The pause keeps an interface that polls without end from spinning the
    // reader; when it has already sent more, that is taken at once, or polls
    // that found nothing would pile up behind their pauses and hold back
    // everything sent after them. Decided before the sync byte goes, so that
    // a poll answering the sync always waits for the pause.
    const bool pause = sent == 0 && !moreWaiting();
    if ((version > ManyPerPollAbove || sent == 0) && connected()) {
        const char sync = char(links::kSyncByte);
        c_->writeAll(&sync, 1);
    }
    if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(TTCPIPServer::IdleSleepMs));
}

bool TTCPRead::moreWaiting() {
    return buffered() > 0 || receive(MSG_DONTWAIT) >= 0;
}

void TTCPRead::ClientExecute() {
    int passes = 0;
    try {
        if (!c_->waitAdmitted()) peerClosed_ = true;
        while (connected()) {
            if (++passes > TTCPIPServer::PassLimit) {
                close();
                break;
            }
            if (!WaitForData(true)) {
                close();
                continue;
            }
            if (!connected()) break;
            if (buffered() == 0) {
                const int n = fill(TTCPIPServer::StreamTimeoutMs);
                if (n == 0) break;
                if (n < 0) continue;
            }
            passes = 0;
            QByteArray record;
            if (!readRecord(record)) {
                close();
                continue;
            }
            const uint8_t kind = uint8_t(record[0]);
            if (kind == links::inrecord::Poll) {
                unpolled_ = 0;
                answerPoll();
                continue;
            }
            if (kind == links::inrecord::Version) {
                const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Threaded, 0, record);
                if (r.version > links::linkversion::FullTagsAbove) {
                    c_->LinkVersion = r.version;
                    PostConnectionLine(c_->peerAddress(),
                                       QStringLiteral(" Brontel Version ") + QString::number(r.version),
                                       platform::JournalOnly);
                }
                if (c_->LinkVersion.load() < CodeUpgradeVersion)
                    PostConnectionLine(c_->peerAddress(),
                                       QStringLiteral("Unable to do Code upgrades with this version of ZUZuvuro. "
                                                      "Requires v2.0.13+ or v2.1.0.1+"));
                continue;
            }
            const int version = c_->LinkVersion.load();
            if (kind == links::inrecord::DeviceUp) {
                const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Threaded, version, record);
                if (r.tillId == 0 || r.slot >= TTCPReadConnection::QueueCount) {
                    PostConnectionLine(c_->peerAddress(),
                                       QStringLiteral("Closing Ethernet connection (device up for till %1 slot %2): ")
                                               .arg(r.tillId)
                                               .arg(r.slot) +
                                           ConnectionText(*c_));
                    close();
                    continue;
                }
            }
            // Answers an interface that does not poll leaves queued bound
            // what it may send; at most HandOverBound records wait for the
            // main thread.
            // Past either the reader stops reading until there is room.
            if (++unpolled_ >= TTCPIPServer::HoldAfterUnpolled && !c_->waitForQueueRoom(server_.maxQueuedRecords_)) {
                close();
                break;
            }
            if (!c_->reserveHandOver(TTCPIPServer::HandOverBound)) break;
            server_.toMain([s = &server_, c = c_, record, version] { s->dispatch(c, record, version); });
        }
    } catch (...) {
        close();
    }
    c_->closing = true;
    server_.toMain([s = &server_, c = c_] { s->clientDisconnect(c); });
}

// ---- the server ----

TTCPIPServer::Options TTCPIPServer::OptionsFromSettings() {
    Options o;
    ReadListenPlace(QStringLiteral("ThreadedTillServerAddress"), QStringLiteral("ThreadedTillServerPort"), o.address,
                    o.port);
    const platform::SettingsStore& m = platform::SettingsStore::machine();
    if (auto v = m.readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"),
                               QStringLiteral("ThreadedTillServerFrameTimeout"));
        v && *v > 0)
        o.frameTimeoutMs = *v;
    if (auto v = m.readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"),
                               QStringLiteral("EthernetInterfaceMaxQueuedRecords"));
        v && *v > 0)
        o.maxQueuedRecords = *v;
    if (auto v = m.readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"),
                               QStringLiteral("EthernetInterfaceMaxConnections"));
        v && *v > 0)
        o.maxConnections = *v;
    o.allowedHosts = ReadHostList(QStringLiteral("ThreadedTillServerHosts"));
    return o;
}

TTCPIPServer::TTCPIPServer(QObject* parent) : QObject(parent) {}

TTCPIPServer::~TTCPIPServer() { Close(); }

int TTCPIPServer::RunningReaders() { return runningReaders.load(); }

void TTCPIPServer::toMain(std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

bool TTCPIPServer::Listen(const Options& options, QString& error) {
    Close();
    frameTimeoutMs_ = options.frameTimeoutMs;
    maxQueuedRecords_ = options.maxQueuedRecords;
    maxConnections_ = options.maxConnections;
    allowedHosts_ = options.allowedHosts;
    bool isV4 = false;
    const quint32 v4 = options.address.toIPv4Address(&isV4);
    if (!isV4) {
        error = QStringLiteral("not an IPv4 address: ") + options.address.toString();
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(options.port);
    a.sin_addr.s_addr = htonl(v4);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenFd_ = fd;
    stopping_ = false;
    listener_ = std::thread([this] { listenLoop(); });
    return true;
}

int TTCPIPServer::pendingConnections() const {
    std::lock_guard lk(pendingMu_);
    return int(pending_.size());
}

bool TTCPIPServer::waitForPendingRoom() {
    while (!stopping_.load() && pendingConnections() >= PendingBound) {
        ++boundLooks_;
        pollfd p{wakePipe_[0], POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return !stopping_.load();
}

bool TTCPIPServer::roomFor(const QString& address) {
    if (liveReaders_.load() < maxConnections_) return true;
    std::lock_guard lk(liveMu_);
    return liveFrom_.value(address, 0) > 0;
}

void TTCPIPServer::listenLoop() {
    while (!stopping_.load()) {
        if (!waitForPendingRoom()) break;
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (stopping_.load()) break;
        if (!(p[0].revents & POLLIN)) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: give the others a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const QString address = QHostAddress(ntohl(peer.sin_addr.s_addr)).toString();
        if (!HostAllowed(allowedHosts_, address)) {
            PostConnectionLine(address,
                               QStringLiteral("Ethernet connection refused (address not in ThreadedTillServerHosts): ") +
                                   address);
            ::close(fd);
            continue;
        }
        if (!roomFor(address)) {
            PostConnectionLine(address,
                               QStringLiteral("Ethernet connection refused (too many connections): ") + address);
            ::close(fd);
            continue;
        }
        startReader(fd, address);
    }
}

void TTCPIPServer::startReader(int fd, const QString& address) {
    timeval t{StreamTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    std::shared_ptr<TTCPReadConnection> c;
    try {
        c = std::make_shared<TTCPReadConnection>(fd, address, 0);
    } catch (...) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard lk(pendingMu_);
        pending_.emplace(c->number(), c);
    }
    // The main thread takes the connection in before anything the reader
    // hands over: this is queued first.
    toMain([this, c] { clientConnect(c); });
    ++runningReaders;
    ++liveReaders_;
    const auto ended = [this, address] {
        {
            std::lock_guard lk(liveMu_);
            if (--liveFrom_[address] <= 0) liveFrom_.remove(address);
        }
        --runningReaders;
        // The last touch of the server: Close waits for this count.
        --liveReaders_;
    };
    {
        std::lock_guard lk(liveMu_);
        ++liveFrom_[address];
    }
    try {
        std::thread([this, c, ended] {
            TTCPRead(*this, c).ClientExecute();
            ended();
        }).detach();
    } catch (...) {
        // No thread to be had: the connection goes as one that ended at once.
        ended();
        c->closing = true;
        c->terminated = true;
        c->shutdownSocket();
        toMain([this, c] { clientDisconnect(c); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void TTCPIPServer::clientConnect(const std::shared_ptr<TTCPReadConnection>& c) {
    {
        std::lock_guard lk(pendingMu_);
        pending_.erase(c->number());
    }
    // Refused while the server closes, or already ended by its reader.
    if (stopping_.load() || listenFd_ < 0 || c->closing.load()) {
        c->closing = true;
        c->terminated = true;
        c->wakeReader();
        c->shutdownSocket();
        return;
    }
    const QString& address = c->peerAddress();
    // The newest connection from an address is the one that counts. Every
    // connection from it that is still open is the newest one taken in
    // (each before it was closed when the next came).
    if (const auto it = newestFrom_.constFind(address); it != newestFrom_.constEnd()) {
        TTCPReadConnection& old = **it;
        if (!old.closing.load()) {
            old.closing = true;
            old.Tag.store(1);
            old.shutdownSocket();
            PostConnectionLine(address, QStringLiteral("Closing existing Ethernet connection: ") + address);
        }
    }
    newestFrom_.insert(address, c.get());
    c->LinkVersion = tillstore::SystemSettings().linkVersion();
    PostConnectionLine(address, QStringLiteral("Ethernet Up") + ConnectionText(*c), platform::JournalOnly);
    clients_.emplace(c->number(), c);
    EthernetConnections().add(c.get());
    c->admitted = true;
    c->admit();
    RefreshPortStatus(PortSlots().EthernetSlot());
}

std::vector<std::shared_ptr<TTCPReadConnection>> TTCPIPServer::clients() const {
    std::vector<std::shared_ptr<TTCPReadConnection>> out;
    out.reserve(clients_.size());
    for (const auto& [number, c] : clients_) out.push_back(c);
    return out;
}

void TTCPIPServer::dispatch(const std::shared_ptr<TTCPReadConnection>& c, const QByteArray& record,
                            int linkVersion) {
    c->handOverTaken();
    if (c->disconnected) return;
    try {
        const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Threaded, linkVersion, record);
        if (r.kind == links::inrecord::Message && !fromKnownTill(*c, r.tillId)) return;
        DeliverInRecord(r, *c);
    } catch (const std::exception& e) {
        postLine(QStringLiteral("Exception in TTCPRead: ") + QString::fromLocal8Bit(e.what()));
    }
}

bool TTCPIPServer::fromKnownTill(TTCPReadConnection& c, uint16_t tillId) {
    // The same rule in both modes: the store is only looked in, never given
    // a record (SQL mode's look-up would add one for any number a stranger
    // sends).
    const tillstore::ListStruct* tills = tillstore::ProcessTillStore();
    uint8_t* stored = tills && tillId != 0 ? tills->FindRecord(tillId) : nullptr;
    if (stored && tillstore::TillStruct(platform::ByteView(stored, tillstore::TillStruct::Size)).tillId() != 0)
        return true;
    tillstore::SRMStruct up;
    if (const tillstore::TActiveTills* online = tillstore::OnlineTills();
        online && online->FindTill(tillId, up) && up.Socket.Address == c.peerAddress())
        return true;
    // One line per connection: a stream of them must not fill the journal.
    if (!c.strangerSaid) {
        c.strangerSaid = true;
        PostConnectionLine(c.peerAddress(),
                           QStringLiteral("Till message dropped (till %1 has no record and has not come up from "
                                          "this address): ")
                                   .arg(tillId) +
                               ConnectionText(c));
    }
    return false;
}

void TTCPIPServer::clientDisconnect(const std::shared_ptr<TTCPReadConnection>& c) {
    if (c->disconnected) return;
    c->disconnected = true;
    c->closing = true;
    if (!c->admitted) return;
    c->Tag.store(1);
    // The closing sync byte never holds up the main thread: a peer that does
    // not read would keep it for the stream time-out, each connection in turn.
    if (stopping_.load()) {
        const char sync = char(links::kSyncByte);
        c->trySend(&sync, 1);
    }
    // A reconnect from the same host keeps its tills.
    EthernetConnectionDown(*c);
    for (int s = 0; s < TTCPReadConnection::QueueCount; ++s)
        c->queue(s)->RemoveIf([](const QByteArray&) { return true; });
    c->terminated = true;
    c->wakeReader();
    c->shutdownSocket();
    // No wait here for the reader to end, which would put a thread's exit on
    // the main thread for every connection of a burst that comes and goes:
    // the reader ends on its own (it holds the connection), and Close waits
    // for the last of them.
    if (const auto it = newestFrom_.find(c->peerAddress()); it != newestFrom_.end() && it.value() == c.get())
        newestFrom_.erase(it);
    clients_.erase(c->number());
}

void TTCPIPServer::Close() {
    if (listenFd_ >= 0) {
        stopping_ = true;
        const char wake = 1;
        (void)!::write(wakePipe_[1], &wake, 1);
        if (listener_.joinable()) listener_.join();
        ::close(listenFd_);
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        listenFd_ = -1;
    }
    stopping_ = true;
    // Accepted, not yet taken in: their readers wait for that and end.
    std::map<uint32_t, std::shared_ptr<TTCPReadConnection>> pending;
    {
        std::lock_guard lk(pendingMu_);
        pending.swap(pending_);
    }
    for (const auto& [number, c] : pending) {
        c->closing = true;
        c->terminated = true;
        c->wakeReader();
        c->shutdownSocket();
    }
    const auto open = clients();
    for (const auto& c : open) clientDisconnect(c);
    // Readers of connections that ended earlier finish their last steps.
    while (liveReaders_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopping_ = false;
}

} // namespace links
