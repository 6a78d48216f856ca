/*
 * Forwards loopback TCP connections to a target, holding back what it reads from either side for a
 * set delay, and can also swallow traffic, refuse connects or cut what is open. One thread runs a
 * poll loop that owns the connections: bytes read become chunks with a release time, queued per
 * direction and written to the other side once due. Setters change the shared state under a lock,
 * wake the loop through an eventfd and wait until it has taken the change in; counters are
 * atomics, read without the lock. start() must succeed before anything flows, and the destructor
 * joins the thread before closing its sockets.
 */
#include "tests/support/delayproxy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Turns off Nagle's algorithm, which could hold small writes back and add a wait of its own to the
// configured delay.
void setNoDelay(int fd) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One chunk as it was read, due at its release time; an empty chunk with
// eof set passes the sender's close on.
struct Chunk {
    // Never earlier than the due time of the chunk before it in the same way, so the front of the
    // queue is the next to go.
    Clock::time_point due;
    std::string bytes;
    bool eof = false;
};

// One way of a connection: what was read from one side and is still to be
// written to the other.
struct Way {
    std::deque<Chunk> held;
    // Needed because send may take part of a chunk; the rest goes out from this offset later, and
    // it returns to 0 when the chunk is popped.
    size_t written = 0;          // of held.front()
    Clock::time_point lastDue{};
    bool readDone = false;       // the source closed (or failed)
    bool shutDone = false;       // the close was passed on
    // An empty queue is not enough, since an idle way has one too; the source must have ended and
    // that end must have been passed on.
    bool finished() const { return readDone && held.empty() && shutDone; }
};

// With a client but target -1 it was accepted while traffic was being swallowed and has yet to be
// connected onward. With both at -1 it is dead and waits for the loop to erase it.
struct Connection {
    int client = -1;
    int target = -1;
    bool connecting = false;
    bool connected = false;
    Way up;      // client to target
    Way down;    // target to client
    bool clientsTurn = true;   // the target answered since the client last sent
};

// Resetting the descriptor to -1 makes a second call do nothing, so a number the system has since
// reused is not closed by mistake. The loop also reads -1 as closed.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Mode, delay, cut, stop and the two change numbers are shared and guarded by the lock. The
// connections, and the listener once the thread runs, are touched by the proxy thread alone until
// it is joined.
struct DelayProxy::State {
    Options options;
    mutable std::mutex lock;
    Mode mode = Mode::Forward;
    int delayMs = 0;
    // A one-time request: the loop clears it as it reads it, so connections accepted later are not
    // cut.
    bool cut = false;
    bool stop = false;
    // A change is asked for under a number; the setter returns once the
    // proxy thread has applied it, so what a caller does next sees it.
    uint64_t asked = 0, applied = 0;
    std::condition_variable appliedChanged;

    int wake = -1;
    int listener = -1;
    bool listening = false;
    std::thread thread;

    std::vector<Connection> connections;   // the proxy thread's own
    std::atomic<int> open{0};
    std::atomic<int> accepted{0};
    // Counted when read, while the two counters below count what was sent. With traffic swallowed
    // this one still rises and toTarget stands still.
    std::atomic<int64_t> fromClients{0};
    std::atomic<int64_t> toTarget{0};
    std::atomic<int64_t> toClients{0};
    // Runs of client bytes parted by an answer: a request read in three pieces, a reply, then
    // another request make 2.
    std::atomic<int64_t> turns{0};

    void poke() const {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
    }
    // Runs `change` under the lock, wakes the thread and waits until it has
    // taken the change in (at once when the thread is not running).
    template <typename Change>
    void ask(Change change) {
        std::unique_lock<std::mutex> guard(lock);
        change();
        const uint64_t number = ++asked;
        if (!thread.joinable()) return;
        poke();
        // Waiting for at least this number lets one pass serve several callers: if changes 4 and 5
        // are both made before the loop looks, it applies 5 and both return. The stop flag
        // releases waiters when the proxy is being destroyed.
        appliedChanged.wait(guard, [&] { return applied >= number || stop; });
    }
    // A socket bound to the port, listening unless refusing. A bound socket
    // that does not listen refuses connects and keeps the port ours.
    bool openListener(uint16_t port, bool listenNow) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0) return false;
        int on = 1;
        // Lets the port be bound again while connections accepted on it still exist, as happens
        // when the loop reopens the listener to refuse connects.
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        listening = listenNow && ::listen(listener, 64) == 0;
        return !listenNow || listening;
    }
};

// Opens nothing yet; a negative delay becomes 0.
DelayProxy::DelayProxy(const Options& options) : state_(std::make_unique<State>()) {
    state_->options = options;
    state_->mode = options.mode;
    state_->delayMs = std::max(0, options.delayMs);
}

// The order matters: stop is set under the lock, then waiting setters and the poll are woken, and
// the descriptors are closed after the join because the thread uses them until then.
DelayProxy::~DelayProxy() {
    if (state_->thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(state_->lock);
            state_->stop = true;
        }
        state_->appliedChanged.notify_all();
        state_->poke();
        state_->thread.join();
    }
    for (auto& c : state_->connections) {
        closeFd(c.client);
        closeFd(c.target);
    }
    closeFd(state_->listener);
    closeFd(state_->wake);
}

bool DelayProxy::start(std::string* error) {
    auto fail = [&](const char* what) {
        // The message is built before closeFd, which could overwrite errno.
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        closeFd(state_->listener);
        return false;
    };
    state_->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state_->wake < 0) return fail("eventfd");
    if (!state_->openListener(state_->options.listenPort, state_->mode != Mode::Refuse)) return fail("listen");
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // With listen port 0 the system picks a free port, so the real number is asked for here. It is
    // stored before the thread starts because run() binds the same port again when the mode
    // changes.
    getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    state_->thread = std::thread([this] { run(); });
    return true;
}

void DelayProxy::setDelayMs(int ms) {
    // Applies to chunks read from now on; those already held keep their release time.
    state_->ask([&] { state_->delayMs = std::max(0, ms); });
}

int DelayProxy::delayMs() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->delayMs;
}

void DelayProxy::setMode(Mode mode) {
    state_->ask([&] { state_->mode = mode; });
}

DelayProxy::Mode DelayProxy::mode() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->mode;
}

void DelayProxy::cutAll() {
    state_->ask([&] { state_->cut = true; });
}

int DelayProxy::openConnections() const { return state_->open.load(); }
int DelayProxy::acceptedConnections() const { return state_->accepted.load(); }
int64_t DelayProxy::bytesFromClients() const { return state_->fromClients.load(); }
int64_t DelayProxy::bytesToTarget() const { return state_->toTarget.load(); }
int64_t DelayProxy::bytesToClients() const { return state_->toClients.load(); }
int64_t DelayProxy::clientTurns() const { return state_->turns.load(); }

const char* DelayProxy::modeName(Mode mode) {
    switch (mode) {
    case Mode::Forward: return "forward";
    case Mode::BlackHole: return "hole";
    case Mode::Refuse: return "refuse";
    }
    return "?";
}

void DelayProxy::run() {
    State& s = *state_;
    auto closeConnection = [&](Connection& c) {
        closeFd(c.client);
        closeFd(c.target);
    };
    auto connectTarget = [&](Connection& c) {
        c.target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (c.target < 0) {
            closeConnection(c);
            return;
        }
        setNoDelay(c.target);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(s.options.targetPort);
        inet_pton(AF_INET, s.options.targetHost.c_str(), &address.sin_addr);
        int rc = ::connect(c.target, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (rc == 0) {
            // A connect may succeed at once; otherwise EINPROGRESS means that the result shows up
            // later as the socket becoming writable.
            c.connected = true;
        } else if (errno == EINPROGRESS) {
            c.connecting = true;
        } else {
            closeConnection(c);
        }
    };
    // Reads what the socket has into the way's held chunks.
    auto readInto = [&](int fd, Way& way, int delay, std::atomic<int64_t>* counter) {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                Chunk chunk;
                // Taking the later of the two times keeps the byte order when the delay is
                // lowered. A chunk read at 0 ms with a delay of 500 is due at 500; one read at 100
                // ms after the delay fell to 0 would be due at 100, but is also held until 500.
                chunk.due = std::max(Clock::now() + std::chrono::milliseconds(delay), way.lastDue);
                chunk.bytes.assign(buffer, static_cast<size_t>(n));
                way.lastDue = chunk.due;
                way.held.push_back(std::move(chunk));
                if (counter) *counter += n;
                // A short read means the socket is most likely drained. Anything arriving after it
                // is reported by the next poll, which is level-triggered.
                if (n < static_cast<ssize_t>(sizeof buffer)) return;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n < 0 && errno == EINTR) continue;
            // Reached on an orderly close and on a read error alike. The end is queued behind the
            // held data with the same delay, so the other side gets the remaining bytes first.
            Chunk chunk;
            chunk.due = std::max(Clock::now() + std::chrono::milliseconds(delay), way.lastDue);
            chunk.eof = true;
            way.lastDue = chunk.due;
            way.held.push_back(std::move(chunk));
            way.readDone = true;
            return;
        }
    };
    // Writes the chunks that are due; false when the destination failed.
    auto writeDue = [&](int fd, Way& way, std::atomic<int64_t>& counter) {
        auto now = Clock::now();
        while (!way.held.empty() && way.held.front().due <= now) {
            Chunk& head = way.held.front();
            if (head.eof) {
                ::shutdown(fd, SHUT_WR);
                // Only the sending half was shut, so the opposite way can go on carrying data,
                // such as a reply to a client that has finished sending.
                way.shutDone = true;
                way.held.pop_front();
                continue;
            }
            ssize_t n = ::send(fd, head.bytes.data() + way.written, head.bytes.size() - way.written, MSG_NOSIGNAL);
            if (n < 0) {
                // A full socket buffer is no failure: the chunk stays at the front with its offset
                // and is tried again later.
                if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
                if (errno == EINTR) continue;
                return false;
            }
            counter += n;
            way.written += static_cast<size_t>(n);
            if (way.written < head.bytes.size()) return true;
            way.written = 0;
            way.held.pop_front();
        }
        return true;
    };

    for (;;) {
        Mode mode;
        int delay;
        bool cut;
        uint64_t asked;
        {
            // One snapshot serves the whole pass. Copying the change number together with the
            // values ensures that the pass never reports a change it has not seen, and clearing
            // cut here makes each request act once.
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.stop) return;
            mode = s.mode;
            delay = s.delayMs;
            cut = s.cut;
            s.cut = false;
            asked = s.asked;
        }
        if (cut) {
            // Chunks still held for these connections are dropped with them.
            for (auto& c : s.connections) closeConnection(c);
        }
        if (mode == Mode::Refuse && s.listening) {
            // The connects still in the backlog are refused with it.
            closeFd(s.listener);
            s.listening = false;
            // Binds the port again without listening, so new connects are refused while nobody
            // else takes the port. Connections already open keep flowing in this mode.
            s.openListener(port_, false);
        } else if (mode != Mode::Refuse && !s.listening) {
            if (s.listener < 0) s.openListener(port_, false);
            s.listening = s.listener >= 0 && ::listen(s.listener, 64) == 0;
        }
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // Set after the cut and the listener change, so when setMode returns for a refusal,
            // the listening socket is already gone.
            s.applied = asked;
        }
        s.appliedChanged.notify_all();
        // While swallowing, sockets are still read and chunks pile up unsent. Once traffic flows
        // again, those whose time has passed go out straight away.
        const bool flowing = mode != Mode::BlackHole;
        if (flowing) {
            for (auto& c : s.connections) {
                // Picks up clients accepted while traffic was swallowed. A failed attempt closes
                // the client too, and the erase below then removes the entry.
                if (c.client >= 0 && c.target < 0) connectTarget(c);
            }
        }
        // Entries are erased only here, before the poll list is built, so the indices stored in
        // owners stay valid for the rest of the pass.
        s.connections.erase(std::remove_if(s.connections.begin(), s.connections.end(),
                                           [](const Connection& c) { return c.client < 0 && c.target < 0; }),
                            s.connections.end());
        s.open = static_cast<int>(s.connections.size());

        // What to wait for, and until when.
        std::vector<pollfd> fds;
        // Runs parallel to fds. SIZE_MAX marks the two descriptors that belong to no connection:
        // with false the wake eventfd, with true the listener.
        std::vector<std::pair<size_t, bool>> owners;   // connection index, target side
        fds.push_back({s.wake, POLLIN, 0});
        owners.push_back({SIZE_MAX, false});
        if (s.listening) {
            fds.push_back({s.listener, POLLIN, 0});
            owners.push_back({SIZE_MAX, true});
        }
        auto now = Clock::now();
        auto wakeAt = Clock::time_point::max();
        // Asks for writability only when the front chunk is due; asking earlier would make poll
        // return at once over and over. For a chunk not yet due it moves wakeAt forward instead.
        auto wantsWrite = [&](const Way& way) {
            if (!flowing || way.held.empty()) return false;
            if (way.held.front().due > now) {
                wakeAt = std::min(wakeAt, way.held.front().due);
                return false;
            }
            return true;
        };
        for (size_t i = 0; i < s.connections.size(); ++i) {
            Connection& c = s.connections[i];
            short clientEvents = 0, targetEvents = 0;
            // After the end was read the socket would stay readable for good, so reading is no
            // longer asked for.
            if (!c.up.readDone) clientEvents |= POLLIN;
            if (wantsWrite(c.down)) clientEvents |= POLLOUT;
            if (c.connecting) targetEvents |= POLLOUT;
            if (c.connected) {
                if (!c.down.readDone) targetEvents |= POLLIN;
                if (wantsWrite(c.up)) targetEvents |= POLLOUT;
            }
            fds.push_back({c.client, clientEvents, 0});
            owners.push_back({i, false});
            if (c.target >= 0) {
                fds.push_back({c.target, targetEvents, 0});
                owners.push_back({i, true});
            }
        }
        int timeout = -1;
        if (wakeAt != Clock::time_point::max()) {
            // The cast drops fractions, so 1 is added: 2.7 ms left becomes 2 + 1 = 3, and the loop
            // does not wake just before the chunk is due. The cap of 60000 merely causes an extra
            // pass for longer waits.
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count() + 1;
            timeout = static_cast<int>(std::clamp<int64_t>(ms, 0, 60000));
        }
        int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) return;

        for (size_t k = 0; k < fds.size(); ++k) {
            const short events = fds[k].revents;
            auto [index, targetSide] = owners[k];
            if (index == SIZE_MAX) {
                if (targetSide && (events & POLLIN)) {
                    for (;;) {
                        int fd = ::accept4(s.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                        if (fd < 0) break;
                        setNoDelay(fd);
                        Connection c;
                        c.client = fd;
                        // Appending may move the vector's storage but not the indices, and
                        // references to connections are taken afresh for each descriptor.
                        s.connections.push_back(std::move(c));
                        ++s.accepted;
                        if (flowing) connectTarget(s.connections.back());
                    }
                } else if (events & POLLIN) {
                    uint64_t count;
                    // Resets the eventfd's count; left unread, it would keep poll from sleeping.
                    [[maybe_unused]] auto n = ::read(s.wake, &count, sizeof count);
                }
                continue;
            }
            Connection& c = s.connections[index];
            // The client side of the same connection may have been closed earlier in this pass,
            // which makes its target entry stale.
            if (!events || c.client < 0) continue;
            if (!targetSide) {
                if (events & (POLLIN | POLLHUP | POLLERR)) {
                    const int64_t before = s.fromClients.load();
                    readInto(c.client, c.up, delay, &s.fromClients);
                    // Only this thread adds to the counter, so a difference means bytes came in; a
                    // bare close starts no turn.
                    if (s.fromClients.load() != before && c.clientsTurn) {
                        c.clientsTurn = false;
                        ++s.turns;
                    }
                }
                if ((events & POLLOUT) && !writeDue(c.client, c.down, s.toClients)) closeConnection(c);
            } else if (c.target >= 0) {
                if (c.connecting && (events & (POLLOUT | POLLERR | POLLHUP))) {
                    int err = 0;
                    socklen_t length = sizeof err;
                    // Writability alone does not tell success from failure; the pending socket
                    // error does.
                    getsockopt(c.target, SOL_SOCKET, SO_ERROR, &err, &length);
                    c.connecting = false;
                    if (err != 0) {
                        closeConnection(c);
                        continue;
                    }
                    c.connected = true;
                    continue;
                }
                if (events & (POLLIN | POLLHUP | POLLERR)) {
                    const size_t before = c.down.held.size();
                    readInto(c.target, c.down, delay, nullptr);
                    // A close by itself is no answer. The turn passes when the reply is read here,
                    // not when it is delivered, so the delay does not affect it.
                    if (c.down.held.size() != before && !c.down.held.back().eof) c.clientsTurn = true;
                }
                if ((events & POLLOUT) && !writeDue(c.target, c.up, s.toTarget)) closeConnection(c);
            }
        }
        // Chunks that fell due while nothing was ready to write are tried now:
        // a socket with room is not reported ready unless asked.
        if (flowing) {
            for (auto& c : s.connections) {
                if (c.client < 0) continue;
                // Until the target is connected, what the client sent stays queued.
                if (c.connected && !writeDue(c.target, c.up, s.toTarget)) {
                    closeConnection(c);
                    continue;
                }
                if (!writeDue(c.client, c.down, s.toClients)) closeConnection(c);
            }
        }
        for (auto& c : s.connections) {
            // Both ways must have passed on their close, so a half-closed connection lives until
            // the other direction ends as well.
            if (c.client >= 0 && c.up.finished() && c.down.finished()) closeConnection(c);
        }
    }
}

} // namespace testsupport
