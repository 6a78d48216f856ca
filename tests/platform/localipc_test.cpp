/*
 * Tests messages passed between programs of one user over Unix sockets named after window classes.
 * A LocalEndpoint listens on a socket file in a folder, and sendLocalMessage, a LocalSender or a
 * raw socket writes frames of an eight byte header and a payload to it; complete frames come out
 * as the messageReceived signal. The endpoint works from the test thread's event loop, so tests
 * wait with waitFor and not with blocking calls while it has work to do. Besides delivery they
 * cover refused peers and folders, time-outs, connection limits and the choice of socket path.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "platform/localipc.h"
#include "tests/support/waitfor.h"

using namespace platform;

namespace {

struct Received {
    quint32 kind;
    QByteArray payload;
};

// Gives each test a private endpoint folder and collects what arrives in got, in order of arrival.
// The folder setting is shared by the whole process, so TearDown clears it for the tests that
// follow.
class LocalIpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The subfolder is not created here: listen() has to make it, which lets a test check its
        // mode or put an unsuitable folder there first.
        folder = dir.path() + "/ipc";
        setLocalEndpointFolder(folder);
    }
    void TearDown() override { setLocalEndpointFolder({}); }
    void attach(LocalEndpoint& e) {
        // The lambda holds the fixture's pointer and there is no context object to end the
        // connection, so an attached endpoint must not outlive the fixture. The tests keep theirs
        // as locals.
        QObject::connect(&e, &LocalEndpoint::messageReceived,
                         [this](quint32 k, const QByteArray& p) { got.push_back({k, p}); });
    }
    QTemporaryDir dir;
    QString folder;
    std::vector<Received> got;
};

} // namespace

TEST(LocalMessageFormat, HeaderIsKindThenLengthLittleEndian) {
    // Kind 0x8065 becomes 65 80 00 00 and length 2 becomes 02 00 00 00. The literal is split
    // before ab because those letters would otherwise be read as more hex digits of the last
    // escape, and the size is given because of the zero bytes.
    EXPECT_EQ(encodeLocalMessage(0x8065, "ab"), QByteArray("\x65\x80\x00\x00\x02\x00\x00\x00" "ab", 10));
    EXPECT_EQ(encodeLocalMessage(1, {}).size(), 8);
}

TEST_F(LocalIpcTest, MessagesReachTheEndpointOfTheWindowClass) {
    LocalEndpoint main("TfrmMain");
    ASSERT_TRUE(main.listen());
    attach(main);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(main.path()).constData(), &st), 0);
    // Connecting to a socket file on Linux needs write permission on it, so 0600 here and 0700 on
    // the folder both keep other users out.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_TRUE(sendLocalMessage("TfrmMain", 0x8065, QByteArray("\x01\x00", 2)));
    EXPECT_FALSE(sendLocalMessage("TfrmDWTrace", 0x4A, "x"));  // nobody listens there
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].kind, 0x8065u);
    EXPECT_EQ(got[0].payload, QByteArray("\x01\x00", 2));
}

TEST_F(LocalIpcTest, SeveralMessagesInOneWriteAndSplitWritesAllArrive) {
    LocalEndpoint trace("TfrmDWTrace");
    ASSERT_TRUE(trace.listen());
    attach(trace);
    QLocalSocket s;
    s.connectToServer(trace.path());
    ASSERT_TRUE(s.waitForConnected(testsupport::WaitLimitMs));
    QByteArray two = encodeLocalMessage(1, "one") + encodeLocalMessage(2, "two");
    QByteArray three = encodeLocalMessage(3, QByteArray(1000, 'z'));
    // The first write ends inside the third header: five of its eight bytes are the whole kind and
    // one byte of the length. The endpoint must deliver the two complete messages and hold the
    // fragment until the rest comes.
    s.write(two + three.left(5));
    s.flush();
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 2; }));
    s.write(three.mid(5));
    s.flush();
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 3; }));
    EXPECT_EQ(got[0].payload, QByteArray("one"));
    EXPECT_EQ(got[1].kind, 2u);
    EXPECT_EQ(got[2].payload.size(), 1000);
}

TEST_F(LocalIpcTest, OversizedLengthEndsTheConnection) {
    LocalEndpoint main("TfrmMain");
    ASSERT_TRUE(main.listen());
    attach(main);
    QLocalSocket s;
    s.connectToServer(main.path());
    ASSERT_TRUE(s.waitForConnected(testsupport::WaitLimitMs));
    // The header announces 4294967295 bytes and none follow. The connection must end on the length
    // alone, without waiting for a payload.
    s.write(QByteArray("\x01\x00\x00\x00\xff\xff\xff\xff", 8));
    s.flush();
    EXPECT_TRUE(testsupport::waitFor([&] { return s.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(got.empty());
}

TEST_F(LocalIpcTest, SecondInstanceIsRefusedAndStaleSocketIsReplaced) {
    {
        LocalEndpoint first("TfrmMain");
        ASSERT_TRUE(first.listen());
        // The first endpoint is still listening on the same path, so the second must fail without
        // taking the socket over.
        LocalEndpoint second("TfrmMain");
        EXPECT_FALSE(second.listen());
    }
    // A socket file nobody serves, as a crash leaves it.
    const QByteArray path = QFile::encodeName(folder + "/TfrmMain");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. Nothing
    // listens behind the file that remains, which is how listen() can tell it from the live
    // endpoint above.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(folder + "/TfrmMain"));
    LocalEndpoint again("TfrmMain");
    EXPECT_TRUE(again.listen());
}

TEST_F(LocalIpcTest, FolderOthersCanWriteIsRefused) {
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod is needed to make the folder really writable
    // by others.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    LocalEndpoint main("TfrmMain");
    EXPECT_FALSE(main.listen());
}

// Even with the file modes opened up, a program of another user is turned
// away by the peer check and delivers nothing.
TEST_F(LocalIpcTest, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    LocalEndpoint main("TfrmMain");
    ASSERT_TRUE(main.listen());
    attach(main);
    // The folder, its parent and the socket are all opened up, so that the child can connect and
    // only the check of the peer's user can keep its message out.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(main.path()).constData(), 0777), 0);
    // The path and the frame are built before the fork, leaving the child little but system calls
    // to make.
    const QByteArray path = QFile::encodeName(main.path());
    const QByteArray msg = encodeLocalMessage(0x8065, "xx");
    pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, since a process that has given up root may no longer
        // change its group. Exit codes 2 and 3 tell a failed change of user and a failed connect
        // apart from the expected 0.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        [[maybe_unused]] ssize_t n = ::write(fd, msg.constData(), size_t(msg.size()));
        char c;
        // Waits until the endpoint closes the connection.
        while (::read(fd, &c, 1) > 0) {}
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // Polled with WNOHANG because the child ends only after the endpoint closes its connection,
    // which needs this thread's events; a blocking wait would leave each waiting for the other.
    ASSERT_TRUE(testsupport::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // it connected and was cut off
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty());
    // The owner still gets through.
    EXPECT_TRUE(sendLocalMessage("TfrmMain", 1, "ok"));
    EXPECT_TRUE(testsupport::waitFor([&] { return got.size() == 1; }));
}

// A sender that sends often keeps one connection: what it sends while the
// endpoint's thread is busy waits on it, more messages than a crowd of
// connections could; it connects again once the endpoint has let it go.
TEST_F(LocalIpcTest, AKeptConnectionCarriesEveryMessageAndIsMadeAgainAfterTheEndpointDropsIt) {
    LocalEndpointLimits limits;
    // A short idle limit lets the second half of the test see the connection dropped without a
    // long wait.
    limits.idleMs = 300;
    limits.watchMs = 50;
    LocalEndpoint main("TfrmMain", limits);
    ASSERT_TRUE(main.listen());
    attach(main);
    int sent = 0;
    std::thread sender([&] {
        LocalSender s(1000);
        for (int i = 0; i < 20; ++i) {
            QList<QByteArray> ten;
            // Payloads count on through the batches, so batch 3, item 4 carries 34 and the check
            // below finds a lost, doubled or reordered message by its index.
            for (int j = 0; j < 10; ++j) ten.append(QByteArray::number(10 * i + j));
            // Counts batches and not messages, hence 20 below against 200 messages received.
            sent += s.send("TfrmMain", 7, ten) ? 1 : 0;
        }
    });
    sender.join();  // no events are taken meanwhile
    EXPECT_EQ(sent, 20);
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 200; })) << got.size();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(got[i].payload, QByteArray::number(i));

    got.clear();
    LocalSender s(1000);
    ASSERT_TRUE(s.send("TfrmMain", 8, {"a"}));
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 1; }));
    ASSERT_TRUE(testsupport::waitFor([&] { return main.connectionCount() == 0; }, testsupport::WaitLimitAfter(3000))) << "dropped when idle";
    // The sender's earlier connection has been closed by the endpoint, so this send succeeds only
    // if it notices that and connects afresh.
    EXPECT_TRUE(s.send("TfrmMain", 8, {"b"}));
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1].payload, QByteArray("b"));
    EXPECT_FALSE(s.send("TfrmDWTrace", 8, {"c"})) << "nobody listens there";
    // One payload a single byte over the limit makes the whole call answer false, although the
    // first payload would fit.
    EXPECT_FALSE(s.send("TfrmMain", 8, {"d", QByteArray(int(kMaxLocalPayload) + 1, 'x')}));
    main.close();
    // The endpoint is closed, so pruning must let go of the connection the sender still keeps.
    s.prune();
    EXPECT_EQ(s.connections(), 0);
}

// A sender that writes more frames than one turn takes and goes at once
// leaves every one of them.
TEST_F(LocalIpcTest, EveryFrameOfASenderThatHasGoneIsTaken) {
    LocalEndpoint main("TfrmMain");
    ASSERT_TRUE(main.listen());
    attach(main);
    {
        QLocalSocket s;
        s.connectToServer(main.path());
        ASSERT_TRUE(s.waitForConnected(testsupport::WaitLimitMs));
        QByteArray frames;
        for (int i = 0; i < 200; ++i) frames += encodeLocalMessage(9, QByteArray::number(i));
        s.write(frames);
        ASSERT_TRUE(s.waitForBytesWritten(testsupport::WaitLimitMs));
        s.disconnectFromServer();
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 200; })) << got.size();
    // The last number shows that the end of the burst was not lost when the sender went; the
    // connection itself is released only afterwards.
    EXPECT_EQ(got.back().payload, QByteArray("199"));
    EXPECT_TRUE(testsupport::waitFor([&] { return main.connectionCount() == 0; }));
}

// A frame trickling in a byte at a time is closed at the frame time-out even
// though the sender is never silent; with every slot taken, the connection
// silent longest yields and a new sender's command still arrives.
TEST_F(LocalIpcTest, TricklingFrameTimesOutAndTheOldestIdleConnectionYields) {
    LocalEndpointLimits limits;
    limits.maxConnections = 2;
    // Far above the frame limit, so a connection closed within the wait below was ended by the
    // frame time-out and not for idleness.
    limits.idleMs = 10000;
    limits.frameMs = 300;
    limits.watchMs = 50;
    LocalEndpoint main("TfrmMain", limits);
    ASSERT_TRUE(main.listen());
    attach(main);

    QLocalSocket slow;
    slow.connectToServer(main.path());
    ASSERT_TRUE(slow.waitForConnected(testsupport::WaitLimitMs));
    const QByteArray frame = encodeLocalMessage(0x8065, QByteArray(4, 'x'));
    QElapsedTimer t;
    t.start();
    int sent = 0;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // Sends one byte each 100 ms at most. The frame has 12 bytes, eight of header and four
            // of payload, so the last would be due at 1100 ms, well after the limit of 300 ms; the
            // endpoint must close with part of it unsent.
            if (sent < frame.size() && t.elapsed() >= 100 * sent) {
                slow.write(frame.mid(sent++, 1));
                slow.flush();
            }
            return slow.state() == QLocalSocket::UnconnectedState;
        },
        testsupport::WaitLimitAfter(3000)));
    EXPECT_LT(sent, frame.size());
    EXPECT_TRUE(got.empty());

    QLocalSocket first, second;
    for (QLocalSocket* s : {&first, &second}) {
        s->connectToServer(main.path());
        ASSERT_TRUE(s->waitForConnected(2000));
        // Waiting for each connection to be counted before making the next fixes their order:
        // first has been silent longer than second and is the one to yield.
        ASSERT_TRUE(testsupport::waitFor([&] { return main.connectionCount() == (s == &first ? 1 : 2); }));
    }
    // Both slots are taken, so this third connection gets in only by displacing one.
    EXPECT_TRUE(sendLocalMessage("TfrmMain", 0x8066, "go"));
    ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].kind, 0x8066u);
    EXPECT_TRUE(testsupport::waitFor([&] { return first.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(second.state(), QLocalSocket::ConnectedState);
}

// A runtime folder too deep for a socket address: both ends move to a
// folder of its own under the user's folder in /tmp and still meet; a
// shallow one keeps its own place; two deep ones do not meet each other.
TEST(LocalEndpointPath, ARuntimeFolderTooDeepForASocketAddressMovesBothEndsToTheUsersTmpFolder) {
    QTemporaryDir runtime(QStringLiteral("/tmp/corvix-deep-XXXXXX"));  // shallow, whatever TMPDIR is
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    auto restore = qScopeGuard([&] {
        // An unset variable reads as null and is unset again, not left behind as an empty value.
        // The guard also runs when an ASSERT ends the test early.
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
    });
    // The folder in /tmp is shared by all of the user's processes, so the process number keeps
    // runs at the same time off each other's sockets.
    const QString windowClass = QStringLiteral("TfrmDeep%1").arg(::getpid());
    // 120 characters alone exceed what a socket address can hold, yet stay within the 255 bytes
    // allowed for one folder name.
    const QString deep = runtime.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    const QString deeper = deep + QStringLiteral("/e");
    const QString userTmp = QStringLiteral("/tmp/corvix-%1/").arg(::geteuid());
    std::vector<std::unique_ptr<LocalEndpoint>> listening;
    QStringList paths;
    for (const QString& folder : {runtime.path(), deep, deeper}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(folder));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        const QString path = localEndpointPath(windowClass);
        if (folder == runtime.path()) {
            EXPECT_EQ(path, folder + QStringLiteral("/corvix/") + windowClass);
        } else {
            EXPECT_TRUE(path.startsWith(userTmp)) << path.toStdString();
            EXPECT_TRUE(path.endsWith(QLatin1Char('/') + windowClass)) << path.toStdString();
            // A Linux socket address has 108 bytes for the path, and one of them is needed for the
            // ending zero.
            EXPECT_LT(QFile::encodeName(path).size(), 108);
        }
        EXPECT_FALSE(paths.contains(path)) << "each runtime folder has its own place";
        paths << path;
        // The endpoints of the folders before stay listening: this one is
        // not kept out by them, and its sender reaches this one only.
        listening.push_back(std::make_unique<LocalEndpoint>(windowClass));
        LocalEndpoint& endpoint = *listening.back();
        ASSERT_TRUE(endpoint.listen());
        QByteArray got;
        const auto c = QObject::connect(&endpoint, &LocalEndpoint::messageReceived,
                                        [&](quint32, const QByteArray& p) { got = p; });
        EXPECT_TRUE(sendLocalMessage(windowClass, 0x8065, "hello"));
        EXPECT_TRUE(testsupport::waitFor([&] { return !got.isEmpty(); }));
        EXPECT_EQ(got, QByteArray("hello"));
        // got ends with this pass of the loop while the endpoint lives on in listening, so the
        // lambda that refers to it must be disconnected first.
        QObject::disconnect(c);
    }
}
