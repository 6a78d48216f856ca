// The delaying proxy the back-office tests put between the program and its
// server: a test that trusts it must know it holds, keeps order, holds a
// hole, refuses and cuts as it says.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/delayproxy.h"
#include "tests/support/waitfor.h"

using testsupport::DelayProxy;
using testsupport::waitFor;

namespace {

// A server that sends back what it reads and counts its connections.
class EchoServer {
public:
    EchoServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 16);
        stop_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }
    ~EchoServer() {
        uint64_t one = 1;
        [[maybe_unused]] auto n = write(stop_, &one, sizeof one);
        thread_.join();
        for (int fd : clients_) close(fd);
        close(listener_);
        close(stop_);
    }
    uint16_t port() const { return port_; }
    int accepted() const { return accepted_; }
    int closed() const { return closed_; }

private:
    void run() {
        for (;;) {
            std::vector<pollfd> fds{{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
            for (int fd : clients_) fds.push_back({fd, fd >= 0 ? short(POLLIN) : short(0), 0});
            poll(fds.data(), fds.size(), -1);
            if (fds[0].revents) return;
            if (fds[1].revents) {
                clients_.push_back(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
                ++accepted_;
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                char buffer[4096];
                ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    send(fds[i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
                } else {
                    close(fds[i].fd);
                    clients_[i - 2] = -1;
                    ++closed_;
                }
            }
        }
    }
    int listener_ = -1, stop_ = -1;
    uint16_t port_ = 0;
    std::vector<int> clients_;
    std::atomic<int> accepted_{0}, closed_{0};
    std::thread thread_;
};

int connectTo(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

void sendText(int fd, const std::string& text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// Reads until `count` bytes or the peer's close; the limit only ends a wait
// that has already failed.
std::string receive(int fd, size_t count, int limitMs = testsupport::WaitLimitMs) {
    std::string got;
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, limitMs) <= 0) break;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// True when the peer closed: recv answers 0 (or the connection was reset).
bool sawClose(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return false;
    char byte;
    return recv(fd, &byte, 1, 0) <= 0;
}

class DelayProxyTest : public ::testing::Test {
protected:
    void open(int delayMs, DelayProxy::Mode mode = DelayProxy::Mode::Forward) {
        DelayProxy::Options options;
        options.targetPort = echo.port();
        options.delayMs = delayMs;
        options.mode = mode;
        proxy = std::make_unique<DelayProxy>(options);
        std::string error;
        ASSERT_TRUE(proxy->start(&error)) << error;
    }
    void TearDown() override {
        for (int fd : fds) close(fd);
    }
    int client() {
        int fd = connectTo(proxy->port());
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
    EchoServer echo;
    std::unique_ptr<DelayProxy> proxy;
    std::vector<int> fds;
};

} // namespace

TEST_F(DelayProxyTest, ARoundTripIsHeldTheDelayEachWay) {
    open(100);
    int fd = client();
    ASSERT_GE(fd, 0);
    auto started = std::chrono::steady_clock::now();
    sendText(fd, "ping");
    EXPECT_EQ(receive(fd, 4), "ping");
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
    EXPECT_EQ(proxy->bytesToTarget(), 4);
    // Counted once the write returns, which may be after the client read it.
    EXPECT_TRUE(waitFor([&] { return proxy->bytesToClients() == 4; }));
}

TEST_F(DelayProxyTest, AShorterDelayNeverLetsAChunkOvertakeAnEarlierOne) {
    open(400);
    int fd = client();
    ASSERT_GE(fd, 0);
    sendText(fd, "first;");
    // The first chunk is in the proxy's hands before the delay is shortened.
    ASSERT_TRUE(waitFor([&] { return proxy->bytesFromClients() == 6; }));
    proxy->setDelayMs(0);
    sendText(fd, "second;");
    EXPECT_EQ(receive(fd, 13), "first;second;");
}

TEST_F(DelayProxyTest, BigTransfersArriveWholeAndInOrder) {
    open(20);
    int fd = client();
    ASSERT_GE(fd, 0);
    std::string sent;
    for (int i = 0; sent.size() < 300000; ++i) sent += std::to_string(i) + ",";
    std::thread writer([&] { sendText(fd, sent); });
    std::string got = receive(fd, sent.size());
    writer.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(DelayProxyTest, ABlackHoleHoldsOpenAndNewConnectionsAndReleasesThemInOrderWhenItEnds) {
    open(0);
    int before = client();
    ASSERT_GE(before, 0);
    sendText(before, "a");
    ASSERT_EQ(receive(before, 1), "a");

    proxy->setMode(DelayProxy::Mode::BlackHole);
    sendText(before, "b");
    int during = client();
    ASSERT_GE(during, 0) << "a hole accepts connections";
    sendText(during, "c");
    ASSERT_TRUE(waitFor([&] { return proxy->acceptedConnections() == 2 && proxy->bytesFromClients() == 3; }));
    // A change returns once the proxy has ended the pass that read "b" and
    // "c": whatever that pass forwarded has been written by then.
    proxy->setMode(DelayProxy::Mode::BlackHole);
    EXPECT_EQ(proxy->bytesToTarget(), 1) << "nothing goes on through a hole";
    EXPECT_EQ(proxy->bytesToClients(), 1);
    EXPECT_EQ(echo.accepted(), 1) << "nothing reaches the target through a hole";
    EXPECT_EQ(proxy->openConnections(), 2);

    proxy->setMode(DelayProxy::Mode::Forward);
    sendText(before, "d");
    EXPECT_EQ(receive(before, 2), "bd");
    EXPECT_EQ(receive(during, 1), "c");
    EXPECT_EQ(echo.accepted(), 2);
}

TEST_F(DelayProxyTest, RefusingTurnsNewConnectionsAwayAndKeepsOpenOnesUntilItListensAgain) {
    open(0);
    int before = client();
    ASSERT_GE(before, 0);
    // Taken in by the proxy, not only queued in the kernel's backlog.
    ASSERT_TRUE(waitFor([&] { return proxy->acceptedConnections() == 1; }));

    proxy->setMode(DelayProxy::Mode::Refuse);
    int fd = connectTo(proxy->port());
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    sendText(before, "still");
    EXPECT_EQ(receive(before, 5), "still");

    proxy->setMode(DelayProxy::Mode::Forward);
    int after = client();
    ASSERT_GE(after, 0);
    sendText(after, "back");
    EXPECT_EQ(receive(after, 4), "back");
}

TEST_F(DelayProxyTest, StartingRefusedRefusesFromTheFirstConnect) {
    open(0, DelayProxy::Mode::Refuse);
    EXPECT_EQ(connectTo(proxy->port()), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    proxy->setMode(DelayProxy::Mode::Forward);
    int fd = client();
    ASSERT_GE(fd, 0);
    sendText(fd, "x");
    EXPECT_EQ(receive(fd, 1), "x");
}

TEST_F(DelayProxyTest, CuttingClosesEveryConnectionOnBothSidesAndTheNextConnectWorks) {
    open(50);
    int one = client(), two = client();
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    sendText(one, "1");
    sendText(two, "2");
    ASSERT_EQ(receive(one, 1), "1");
    ASSERT_EQ(receive(two, 1), "2");
    ASSERT_EQ(proxy->openConnections(), 2);
    sendText(one, "held");   // still in the proxy's hands when the cut comes

    proxy->cutAll();
    EXPECT_TRUE(sawClose(one));
    EXPECT_TRUE(sawClose(two));
    EXPECT_TRUE(waitFor([&] { return echo.closed() == 2; }));
    EXPECT_TRUE(waitFor([&] { return proxy->openConnections() == 0; }));

    int three = client();
    ASSERT_GE(three, 0);
    sendText(three, "3");
    EXPECT_EQ(receive(three, 1), "3");
}

TEST_F(DelayProxyTest, AClientsCloseReachesTheServerAfterItsBytes) {
    open(50);
    int fd = client();
    ASSERT_GE(fd, 0);
    sendText(fd, "last");
    shutdown(fd, SHUT_WR);
    // The echo server answers, then sees the close and closes; the client
    // gets both, in that order.
    EXPECT_EQ(receive(fd, 4), "last");
    EXPECT_TRUE(sawClose(fd));
    EXPECT_TRUE(waitFor([&] { return echo.closed() == 1; }));
}

// A round trip is a client speaking after its server answered: requests
// sent before any answer is read count once together, and each connection's
// first bytes count.
TEST_F(DelayProxyTest, TheClientsTurnsCountItsRoundTrips) {
    open(0);
    int fd = client();
    ASSERT_GE(fd, 0);
    for (const char* text : {"a", "b"}) {
        sendText(fd, text);
        ASSERT_EQ(receive(fd, 1), text);
    }
    EXPECT_EQ(proxy->clientTurns(), 2);

    proxy->setMode(DelayProxy::Mode::BlackHole);
    sendText(fd, "c");
    ASSERT_TRUE(waitFor([&] { return proxy->bytesFromClients() == 3; }));
    sendText(fd, "d");
    ASSERT_TRUE(waitFor([&] { return proxy->bytesFromClients() == 4; }));
    proxy->setMode(DelayProxy::Mode::Forward);
    EXPECT_EQ(receive(fd, 2), "cd");
    EXPECT_EQ(proxy->clientTurns(), 3);

    int other = client();
    ASSERT_GE(other, 0);
    sendText(other, "e");
    EXPECT_EQ(receive(other, 1), "e");
    EXPECT_EQ(proxy->clientTurns(), 4);
}
