#include "links/tcpipserver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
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

// The reader thread holds its connection until its reading ended, so the
// last owner lets go only after the socket left the reader's watch.
TTCPReadConnection::~TTCPReadConnection() { ::close(fd_); }

links::TCPIPQueueBase* TTCPReadConnection::queue(int slot) {
    return slot >= 0 && slot < QueueCount ? queues_[size_t(slot)].get() : nullptr;
}

bool TTCPReadConnection::send(const char* data, size_t size) {
    std::lock_guard lk(writeMu_);
    size_t done = 0;
    // Kept bytes go first: nothing overtakes them.
    while (unsent_.isEmpty() && done < size) {
        const ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return false;
        done += size_t(n);
    }
    if (done < size) unsent_.append(data + done, qsizetype(size - done));
    return true;
}

bool TTCPReadConnection::flush() {
    std::lock_guard lk(writeMu_);
    while (!unsent_.isEmpty()) {
        const ssize_t n = ::send(fd_, unsent_.constData(), size_t(unsent_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        unsent_.remove(0, qsizetype(n));
    }
    return true;
}

bool TTCPReadConnection::trySend(const char* data, size_t size) {
    std::unique_lock lk(writeMu_, std::try_to_lock);
    if (!lk.owns_lock() || !unsent_.isEmpty()) return false;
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

int TTCPReadConnection::handedOver() const {
    std::lock_guard lk(handMu_);
    return handedOver_;
}

bool TTCPReadConnection::reserveHandOver(int bound) {
    std::lock_guard lk(handMu_);
    if (handedOver_ >= bound) {
        wakeOnTaken_ = true;
        return false;
    }
    ++handedOver_;
    return true;
}

bool TTCPReadConnection::handOverTaken() {
    std::lock_guard lk(handMu_);
    if (handedOver_ > 0) --handedOver_;
    const bool wake = wakeOnTaken_;
    wakeOnTaken_ = false;
    return wake;
}

// ---- the reading of one connection ----

using SteadyClock = std::chrono::steady_clock;

// The reader of one connection as a thread with blocking reads would run it,
// each of its waits a phase that the reader thread takes further when the
// socket has something or the phase's time is up. Reader thread only.
class TTCPRead {
public:
    TTCPRead(TTCPIPServer& server, std::shared_ptr<TTCPReadConnection> c) : server_(server), c_(std::move(c)) {}

    const std::shared_ptr<TTCPReadConnection>& connection() const { return c_; }
    // The socket said something: bytes came, or the peer hung up.
    void readable(bool hungUp) {
        drained_ = false;
        hungUp_ = hungUp_ || hungUp;
    }
    // Goes as far as the socket and the clock let it; false once the
    // reading ended (the disconnect is then queued to the main thread).
    bool advance(SteadyClock::time_point now);
    // When the phase's time is up (max: none).
    SteadyClock::time_point due() const { return due_; }
    bool paused() const { return phase_ == Phase::Paused; }
    bool ended() const { return phase_ == Phase::Ended; }

private:
    enum class Phase { Admitting, Reading, Answering, AwaitingAck, Paused, HeldQueue, HeldHandOver, Ended };

    bool connected() const { return !c_->terminated.load() && !peerClosed_; }
    size_t buffered() const { return in_.size() - at_; }
    // One receive into the buffer without waiting: the bytes read, 0 when
    // the peer closed (or the socket failed), -1 when nothing waits.
    int receive();
    // Bytes of the interface wait in the buffer or the socket (those in the
    // socket are taken into the buffer), or the peer closed.
    bool moreWaiting() { return buffered() > 0 || receive() >= 0; }
    void write(const char* data, size_t size);
    void close() {
        c_->closing = true;
        c_->shutdownSocket();
        peerClosed_ = true;
    }
    // Waits for the interface's next record, for the whole silence.
    void awaitRecord(SteadyClock::time_point now) {
        phase_ = Phase::Reading;
        recordBegun_ = false;
        due_ = now + std::chrono::milliseconds(TTCPIPServer::WaitSlices * TTCPIPServer::WaitSliceMs);
    }
    // Reading: takes records while whole ones come; false to wait.
    bool read(SteadyClock::time_point now);
    void took(const QByteArray& record, SteadyClock::time_point now);
    // The record goes to the main thread once there is room; false to wait.
    bool handOver(SteadyClock::time_point now);
    // Answering a poll: the next queued record, or the end of the answer.
    void answer(SteadyClock::time_point now);
    // AwaitingAck: false to wait.
    bool acknowledged(SteadyClock::time_point now);
    void endAnswer(SteadyClock::time_point now);
    bool end();

    static constexpr auto Never = SteadyClock::time_point::max();

    TTCPIPServer& server_;
    std::shared_ptr<TTCPReadConnection> c_;
    Phase phase_ = Phase::Admitting;
    SteadyClock::time_point due_ = Never;
    std::vector<uint8_t> in_;
    size_t at_ = 0;
    bool peerClosed_ = false;
    // The socket was read empty and has said nothing since.
    bool drained_ = false;
    bool hungUp_ = false;
    // Bytes left unsent by the socket, since when nothing more went.
    size_t unsentBefore_ = 0;
    SteadyClock::time_point sendStalled_{};
    // Records other than polls read since the last poll.
    int unpolled_ = 0;
    EthernetFrameBuffer frame_{links::Dialect::Threaded};
    bool recordBegun_ = false;
    // The record waiting for room to go to the main thread.
    QByteArray held_;
    int heldVersion_ = 0;
    // The poll being answered: its link version, the records sent, the
    // turns taken, and whether bytes of the acknowledgement came.
    int answerVersion_ = 0;
    int sent_ = 0, turns_ = 0;
    bool ackBegun_ = false;
};

int TTCPRead::receive() {
    if (drained_) return -1;
    // What was taken goes: a stream whose reads end inside records would
    // otherwise keep every byte it ever sent.
    if (at_ > 0 && (at_ == in_.size() || at_ >= 64 * 1024)) {
        in_.erase(in_.begin(), in_.begin() + qsizetype(at_));
        at_ = 0;
    }
    uint8_t chunk[4096];
    ssize_t n;
    do {
        n = ::recv(c_->fd(), chunk, sizeof chunk, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        drained_ = true;
        return -1;
    }
    if (n <= 0) {
        peerClosed_ = true;
        return 0;
    }
    // A short read emptied the socket: what comes later says so.
    if (size_t(n) < sizeof chunk) drained_ = true;
    in_.insert(in_.end(), chunk, chunk + n);
    return int(n);
}

void TTCPRead::write(const char* data, size_t size) {
    if (!c_->send(data, size)) close();
}

bool TTCPRead::advance(SteadyClock::time_point now) {
    for (;;) {
        if (phase_ == Phase::Ended) return false;
        if (c_->terminated.load()) return end();
        // Nothing goes further while bytes wait for the socket.
        if (c_->unsent() > 0) {
            if (!c_->flush()) close();
            const size_t left = c_->unsent();
            if (left > 0 && connected()) {
                if (left != unsentBefore_) {
                    unsentBefore_ = left;
                    sendStalled_ = now;
                }
                if (now - sendStalled_ < std::chrono::milliseconds(TTCPIPServer::StreamTimeoutMs)) return true;
                PostConnectionLine(c_->peerAddress(),
                                   QStringLiteral("Closing Ethernet connection (records not taken in time): ") +
                                       ConnectionText(*c_));
                close();
            }
            unsentBefore_ = 0;
        }
        switch (phase_) {
        case Phase::Admitting:
            if (!c_->mayRead()) return true;
            awaitRecord(now);
            continue;
        case Phase::Reading:
            if (!connected()) return end();
            if (!read(now)) return true;
            continue;
        case Phase::Answering:
            answer(now);
            continue;
        case Phase::AwaitingAck:
            if (!acknowledged(now)) return true;
            continue;
        case Phase::Paused:
            if (now < due_) return true;
            awaitRecord(now);
            continue;
        case Phase::HeldQueue:
            // Sleeps in slices, ending early when the peer hangs up; the
            // bytes it sent meanwhile stay in the kernel.
            if (hungUp_) {
                c_->readHeld = false;
                close();
                return end();
            }
            if (c_->queuedRecords() > server_.maxQueuedRecords_ / 2) {
                ++c_->heldLooks;
                due_ = now + std::chrono::milliseconds(TTCPIPServer::HeldLookMs);
                return true;
            }
            c_->readHeld = false;
            phase_ = Phase::HeldHandOver;
            continue;
        case Phase::HeldHandOver:
            if (!handOver(now)) return true;
            continue;
        case Phase::Ended:
            return false;
        }
    }
}

bool TTCPRead::read(SteadyClock::time_point now) {
    if (buffered() == 0) {
        const int n = receive();
        if (n == 0) return true; // the peer closed: the next turn ends the reading
        if (n < 0) {
            if (now < due_) return false;
            // The silence, or a record not whole within the frame time-out.
            if (recordBegun_)
                PostConnectionLine(c_->peerAddress(),
                                   QStringLiteral("Closing Ethernet connection (record not completed in time): ") +
                                       ConnectionText(*c_));
            close();
            return true;
        }
    }
    if (frame_.idle()) frame_.setLinkVersion(c_->LinkVersion.load());
    size_t pos = at_;
    const EthernetFrameBuffer::Step step = frame_.feed(in_.data(), in_.size(), pos);
    at_ = pos;
    if (step == EthernetFrameBuffer::Step::FramingError) {
        close();
        return true;
    }
    if (step == EthernetFrameBuffer::Step::NeedMore) {
        // Part of a record: the whole of it within the frame time-out, from
        // its first byte.
        if (!recordBegun_) {
            recordBegun_ = true;
            due_ = now + std::chrono::milliseconds(server_.frameTimeoutMs_);
        }
        return true;
    }
    // A poll, most of what an interface sends, is answered without a copy
    // of its byte.
    if (frame_.recordKind() == links::inrecord::Poll) {
        awaitRecord(now);
        unpolled_ = 0;
        answerVersion_ = c_->LinkVersion.load();
        sent_ = turns_ = 0;
        phase_ = Phase::Answering;
        return true;
    }
    took(frame_.record(), now);
    return true;
}

void TTCPRead::took(const QByteArray& record, SteadyClock::time_point now) {
    awaitRecord(now);
    const uint8_t kind = uint8_t(record[0]);
    if (kind == links::inrecord::Version) {
        const links::EthernetInRecord r = links::DecodeInRecord(links::Dialect::Threaded, 0, record);
        if (r.version > links::linkversion::FullTagsAbove) {
            c_->LinkVersion = r.version;
            PostConnectionLine(c_->peerAddress(), QStringLiteral(" Brontel Version ") + QString::number(r.version),
                               platform::JournalOnly);
        }
        if (c_->LinkVersion.load() < CodeUpgradeVersion)
            PostConnectionLine(c_->peerAddress(), QStringLiteral("Unable to do Code upgrades with this version of "
                                                                 "ZUZuvuro. Requires v2.0.13+ or v2.1.0.1+"));
        return;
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
            return;
        }
    }
    held_ = record;
    heldVersion_ = version;
    // Answers an interface that does not poll leaves queued bound what it
    // may send; at most HandOverBound records wait for the main thread.
    // Past either the reader stops reading until there is room.
    if (++unpolled_ >= TTCPIPServer::HoldAfterUnpolled && c_->queuedRecords() >= server_.maxQueuedRecords_) {
        c_->readHeld = true;
        phase_ = Phase::HeldQueue;
        due_ = now;
        return;
    }
    phase_ = Phase::HeldHandOver;
}

bool TTCPRead::handOver(SteadyClock::time_point now) {
    if (!c_->reserveHandOver(TTCPIPServer::HandOverBound)) {
        due_ = Never;
        return false;
    }
    server_.toMain([s = &server_, c = c_, record = std::move(held_), version = heldVersion_] {
        s->dispatch(c, record, version);
    });
    held_.clear();
    awaitRecord(now);
    return true;
}

void TTCPRead::answer(SteadyClock::time_point now) {
    // Another record while the interface is there and its version takes
    // several a poll; at 108 and below one at most answers a poll.
    if (turns_ > 0 &&
        !(connected() && answerVersion_ > ManyPerPollAbove && sent_ < TTCPIPServer::RecordsPerPoll))
        return endAnswer(now);
    ++turns_;
    // With every queue empty the nine tries would find nothing and step
    // the shared turn a whole round, back where it was: none is made.
    if (!c_->anyQueued()) return endAnswer(now);
    QByteArray queued;
    int size = 0;
    for (int tries = 0; tries < TTCPReadConnection::QueueCount && size == 0; ++tries)
        size = c_->queue(server_.nextSlot())->Pop(queued);
    if (size == 0) return endAnswer(now);
    const QByteArray wire = links::RelayOldRecord(queued, answerVersion_);
    if (wire.isEmpty()) return;
    write(wire.constData(), size_t(wire.size()));
    if (!connected()) return endAnswer(now);
    ++sent_;
    if (answerVersion_ >= AckFromVersion) {
        phase_ = Phase::AwaitingAck;
        ackBegun_ = false;
        due_ = Never;
    }
}

bool TTCPRead::acknowledged(SteadyClock::time_point now) {
    const size_t need = answerVersion_ < LongAckFromVersion ? 2 : 4;
    // The wait starts once the record has gone out whole: first for any
    // byte (the silence), then for each of the rest (the stream time-out).
    if (due_ == Never) {
        ackBegun_ = buffered() > 0;
        due_ = now + std::chrono::milliseconds(ackBegun_ ? TTCPIPServer::StreamTimeoutMs
                                                         : TTCPIPServer::WaitSlices * TTCPIPServer::WaitSliceMs);
    }
    while (buffered() < need && connected()) {
        const int n = receive();
        if (n == 0) break;
        if (n < 0) {
            if (now < due_) return false;
            // Nothing at all for the whole silence closes; an acknowledgement
            // begun and not ended in time ends the answer.
            if (!ackBegun_) close();
            break;
        }
        ackBegun_ = true;
        due_ = now + std::chrono::milliseconds(TTCPIPServer::StreamTimeoutMs);
    }
    if (buffered() < need) {
        endAnswer(now);
        return true;
    }
    // Its content is not used.
    at_ += need;
    phase_ = Phase::Answering;
    return true;
}

void TTCPRead::endAnswer(SteadyClock::time_point now) {
    if (sent_ > 0) server_.toMain([] { RefreshPortStatus(PortSlots().EthernetSlot()); });
    // The pause keeps an interface that polls without end from spinning the
    // reader; when it has already sent more, that is taken at once, or polls
    // that found nothing would pile up behind their pauses and hold back
    // everything sent after them. Decided before the sync byte goes, so that
    // a poll answering the sync always waits for the pause.
    const bool pause = sent_ == 0 && !moreWaiting();
    if ((answerVersion_ > ManyPerPollAbove || sent_ == 0) && connected()) {
        const char sync = char(links::kSyncByte);
        write(&sync, 1);
    }
    awaitRecord(now);
    if (pause) {
        phase_ = Phase::Paused;
        due_ = now + std::chrono::milliseconds(TTCPIPServer::IdleSleepMs);
    }
}

bool TTCPRead::end() {
    phase_ = Phase::Ended;
    due_ = Never;
    c_->closing = true;
    c_->readHeld = false;
    server_.toMain([s = &server_, c = c_] { s->clientDisconnect(c); });
    server_.readerEnded(c_);
    return false;
}

// ---- the reader thread ----

// Every connection of one server, read on one thread: the sockets are
// watched edge-triggered (each new arrival says so once), the pauses after
// empty polls wait in a line of their own (all the same length, so the line
// is in time order), and every other time a connection waits for is looked
// at on a sweep every WaitSliceMs.
class TTCPReaders {
public:
    explicit TTCPReaders(TTCPIPServer& server) : server_(server) {}
    ~TTCPReaders() { stop(); }

    bool start(QString& error);
    // Any thread: a connection to read once the main thread has taken it in.
    void add(std::shared_ptr<TTCPReadConnection> c);
    // Any thread: the reader looks at the connection again (taken in, room
    // to hand over, closed).
    void wake(const TTCPReadConnection& c);
    // Ends the thread; the connections still read are dropped as they are.
    void stop();

private:
    static constexpr uint64_t WakeKey = 0;
    void run();
    void step(TTCPRead& r, SteadyClock::time_point now);

    TTCPIPServer& server_;
    int epoll_ = -1, wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mu_;
    std::vector<std::shared_ptr<TTCPReadConnection>> added_; // under mu_
    std::vector<uint32_t> woken_;                            // under mu_
    // Reader thread only.
    std::unordered_map<uint32_t, std::unique_ptr<TTCPRead>> reads_;
    std::deque<std::pair<SteadyClock::time_point, uint32_t>> pauses_;
};

bool TTCPReaders::start(QString& error) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wakeFd_ < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = WakeKey;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &e) != 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void TTCPReaders::add(std::shared_ptr<TTCPReadConnection> c) {
    bool first;
    {
        std::lock_guard lk(mu_);
        first = added_.empty() && woken_.empty();
        added_.push_back(std::move(c));
    }
    if (first) (void)!::eventfd_write(wakeFd_, 1);
}

void TTCPReaders::wake(const TTCPReadConnection& c) {
    bool first;
    {
        std::lock_guard lk(mu_);
        first = added_.empty() && woken_.empty();
        woken_.push_back(c.number());
    }
    if (first) (void)!::eventfd_write(wakeFd_, 1);
}

void TTCPReaders::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        (void)!::eventfd_write(wakeFd_, 1);
        thread_.join();
    }
    reads_.clear();
    pauses_.clear();
    {
        std::lock_guard lk(mu_);
        added_.clear();
        woken_.clear();
    }
    if (epoll_ >= 0) ::close(epoll_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    epoll_ = wakeFd_ = -1;
}

void TTCPReaders::step(TTCPRead& r, SteadyClock::time_point now) {
    const SteadyClock::time_point dueBefore = r.due();
    const bool pausedBefore = r.paused();
    bool going = false;
    try {
        going = r.advance(now);
    } catch (...) {
        // An exception closes the connection and ends its reading.
        r.connection()->closing = true;
        r.connection()->terminated = true;
        r.connection()->shutdownSocket();
        going = r.advance(now);
    }
    if (!going) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, r.connection()->fd(), nullptr);
        return;
    }
    // A pause begun now joins the line.
    if (r.paused() && !(pausedBefore && dueBefore == r.due())) pauses_.emplace_back(r.due(), r.connection()->number());
}

void TTCPReaders::run() {
    std::array<epoll_event, 256> events;
    auto sweepAt = SteadyClock::now();
    std::vector<std::shared_ptr<TTCPReadConnection>> added;
    std::vector<uint32_t> woken;
    const auto stepNumber = [&](uint32_t number, SteadyClock::time_point now) {
        if (const auto it = reads_.find(number); it != reads_.end() && !it->second->ended()) step(*it->second, now);
    };
    while (!stopping_.load()) {
        auto now = SteadyClock::now();
        auto next = sweepAt;
        if (!pauses_.empty()) next = std::min(next, pauses_.front().first);
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        const int n = ::epoll_wait(epoll_, events.data(), int(events.size()), int(std::max<int64_t>(0, waitMs)));
        if (stopping_.load()) break;
        now = SteadyClock::now();
        bool woke = false;
        for (int i = 0; i < n; ++i) {
            if (events[size_t(i)].data.u64 == WakeKey) {
                woke = true;
                continue;
            }
            const auto it = reads_.find(uint32_t(events[size_t(i)].data.u64));
            if (it == reads_.end() || it->second->ended()) continue;
            it->second->readable((events[size_t(i)].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
            step(*it->second, now);
        }
        if (woke) {
            eventfd_t count;
            (void)::eventfd_read(wakeFd_, &count);
            {
                std::lock_guard lk(mu_);
                added.swap(added_);
                woken.swap(woken_);
            }
            for (std::shared_ptr<TTCPReadConnection>& c : added) {
                const uint32_t number = c->number();
                const int fd = c->fd();
                auto& r = reads_[number];
                r = std::make_unique<TTCPRead>(server_, std::move(c));
                epoll_event e{};
                e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
                e.data.u64 = number;
                if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) r->connection()->terminated = true;
                r->readable(false);
                step(*r, now);
            }
            added.clear();
            for (uint32_t number : woken) stepNumber(number, now);
            woken.clear();
        }
        while (!pauses_.empty() && pauses_.front().first <= now) {
            const uint32_t number = pauses_.front().second;
            pauses_.pop_front();
            if (const auto it = reads_.find(number); it != reads_.end() && it->second->paused())
                step(*it->second, now);
        }
        if (now >= sweepAt) {
            sweepAt = now + std::chrono::milliseconds(TTCPIPServer::WaitSliceMs);
            for (auto it = reads_.begin(); it != reads_.end();) {
                TTCPRead& r = *it->second;
                if (!r.ended() && (r.due() <= now || r.connection()->terminated.load())) step(r, now);
                // The last touch of an ended connection: the reader lets go.
                it = r.ended() ? reads_.erase(it) : std::next(it);
            }
        }
    }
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
    auto readers = std::make_unique<TTCPReaders>(*this);
    if (!readers->start(error)) {
        ::close(fd);
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        return false;
    }
    readers_ = std::move(readers);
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
    ++runningReaders;
    ++liveReaders_;
    {
        std::lock_guard lk(liveMu_);
        ++liveFrom_[address];
    }
    readers_->add(c);
    // The main thread takes the connection in before anything the reader
    // hands over: this is queued first.
    toMain([this, c] { clientConnect(c); });
}

void TTCPIPServer::wakeReader(const TTCPReadConnection& c) {
    if (readers_) readers_->wake(c);
}

void TTCPIPServer::readerEnded(const std::shared_ptr<TTCPReadConnection>& c) {
    {
        std::lock_guard lk(liveMu_);
        if (--liveFrom_[c->peerAddress()] <= 0) liveFrom_.remove(c->peerAddress());
    }
    --runningReaders;
    // The last touch of the server for the connection: Close waits for this count.
    --liveReaders_;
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
        c->shutdownSocket();
        wakeReader(*c);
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
    wakeReader(*c);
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
    if (c->handOverTaken()) wakeReader(*c);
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
    c->shutdownSocket();
    wakeReader(*c);
    // No wait here for the reading to end: the reader thread ends it (it
    // holds the connection), and Close waits for the last of them.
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
        c->shutdownSocket();
        wakeReader(*c);
    }
    const auto open = clients();
    for (const auto& c : open) clientDisconnect(c);
    // Connections that ended earlier finish their last steps.
    if (readers_) {
        while (liveReaders_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        readers_.reset();
    }
    stopping_ = false;
}

} // namespace links
