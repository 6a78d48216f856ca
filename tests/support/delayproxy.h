#pragma once
// A TCP proxy on loopback that puts a network between a client and a
// server: every chunk read from either side is held a set time before it
// is written to the other, in the order it came. It stands between the
// program and its back office to show what a server at head office or in
// a cloud region does to the program.
//
// Modes, switched at any time:
// - Forward: each accepted connection gets its own connection to the
//   target; the chunks go through after the delay (each way). A close is
//   passed on after the bytes before it.
// - BlackHole: a link that stops answering. New connections are accepted
//   and held open, with nothing sent to the target; on open connections
//   nothing goes through either way. What arrives meanwhile is kept and
//   goes through, in order, when the mode returns to Forward, as a short
//   outage's retransmissions would. New connections get their target then.
// - Refuse: new connections are refused (the port stops listening; a
//   client's connect fails with "Connection refused"). Open connections
//   are left as they are; cutAll() ends them.
// cutAll() closes every open connection on both sides at once, dropping
// what was held: a server restart as its clients see it.
//
// The proxy runs on its own thread (plain sockets and poll), so it keeps
// working while the thread that made it is blocked, and a test or the
// delayproxy command can drive it from any thread. Every member is safe to
// call from any thread. The destructor closes everything and joins the
// thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

class DelayProxy {
public:
    enum class Mode { Forward, BlackHole, Refuse };

    struct Options {
        std::string targetHost = "127.0.0.1";   // a numeric IPv4 address
        uint16_t targetPort = 0;
        uint16_t listenPort = 0;                 // 0: a free port (see port())
        int delayMs = 0;                         // each way
        Mode mode = Mode::Forward;
    };

    explicit DelayProxy(const Options& options);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Binds 127.0.0.1 and starts the thread. False (and *error says why)
    // when the port cannot be had.
    bool start(std::string* error = nullptr);
    uint16_t port() const { return port_; }

    // Each change has taken effect when the call returns. The delay
    // applies to what arrives from then on; a chunk never overtakes one
    // that came before it.
    void setDelayMs(int ms);
    int delayMs() const;
    void setMode(Mode mode);
    Mode mode() const;
    void cutAll();

    // Counters for tests and the command's status line.
    int openConnections() const;
    int acceptedConnections() const;     // since start
    int64_t bytesFromClients() const;    // read from the clients so far
    int64_t bytesToTarget() const;       // written to the target so far
    int64_t bytesToClients() const;      // written back to the clients so far
    // The round trips the clients made so far: each time a client sent
    // bytes after its server had answered it (a connection's first bytes
    // count too). However TCP cuts what either side sends into chunks, a
    // request sent whole before its answer is read counts once.
    int64_t clientTurns() const;

    static const char* modeName(Mode mode);

private:
    struct State;
    void run();

    std::unique_ptr<State> state_;
    uint16_t port_ = 0;
};

} // namespace testsupport
