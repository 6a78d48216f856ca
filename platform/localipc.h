#pragma once
// Local messages between programs of the same user, standing in for window
// messages sent to another program's window class (TfrmMain, TfrmDWTrace).
// An endpoint is a local socket named after the window class, in a folder
// only the user can enter; the socket file is mode 0600 and every
// connection's peer user (SO_PEERCRED) must be the endpoint's own user, so
// another user's program can neither send nor receive.
//
// Wire format, one message after another on a connection:
//   offset 0  uint32 LE  kind    (the window message number, e.g. 0x8065,
//                                 or the copy-data tag for WM_COPYDATA)
//   offset 4  uint32 LE  length  of the payload, at most kMaxLocalPayload
//   offset 8  length bytes       payload
// A length above the limit ends the connection.
//
// An endpoint stays up under a flood or a hostile local program: it holds at
// most a set number of connections (when full, the one silent longest yields
// to the new one), closes a connection that has sent nothing for a while or
// whose frame has not completed within a time-out, buffers at most a few frames
// per connection, and when accepting fails (no file descriptors left) it
// listens again as soon as it can, with a line in the journal each time.

#include <cstdint>
#include <map>
#include <memory>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;
class QTimer;

namespace platform {

namespace localmessage {
constexpr int kKind = 0;
constexpr int kLength = 4;
constexpr int kHeader = 8;
} // namespace localmessage
constexpr uint32_t kMaxLocalPayload = 16u * 1024 * 1024;

QByteArray encodeLocalMessage(uint32_t kind, const QByteArray& payload);

struct LocalEndpointLimits {
    uint32_t maxPayload = kMaxLocalPayload;  // a longer frame ends its connection
    int maxConnections = 16;
    int idleMs = 5000;        // a connection silent this long is closed
    int frameMs = 5000;       // a frame begun must be whole within this
    int bufferedFrames = 4;   // frames of maxPayload one connection may hold unread
    int watchMs = 1000;       // how often idle connections and the listener are checked
};

// Folder of the endpoints: $XDG_RUNTIME_DIR/corvix, else /tmp/corvix-<uid>;
// created mode 0700 and refused when another user owns it or can write to it.
QString localEndpointFolder();
// Puts the endpoints in another folder (tests); empty goes back to the default.
void setLocalEndpointFolder(const QString& folder);
// The endpoint's socket: in the folder above, unless that folder is so deep
// that the path would not fit in a socket address; then in a folder named
// for it under /tmp/corvix-<uid>, which both ends work out alike.
QString localEndpointPath(const QString& windowClass);

class LocalEndpoint : public QObject {
    Q_OBJECT
public:
    explicit LocalEndpoint(const QString& windowClass, QObject* parent = nullptr);
    LocalEndpoint(const QString& windowClass, const LocalEndpointLimits& limits, QObject* parent = nullptr);
    ~LocalEndpoint() override;

    // Starts listening. False when the folder is unsafe, or when a live
    // endpoint of the same class already answers (another instance runs); a
    // stale socket file left by a crash is replaced.
    bool listen();
    void close();
    bool isListening() const;
    QString windowClass() const { return windowClass_; }
    QString path() const;
    int connectionCount() const { return int(connections_.size()); }

signals:
    // Delivered on the thread that owns the endpoint (the main thread).
    void messageReceived(quint32 kind, const QByteArray& payload);

private:
    struct Connection {
        QByteArray buffer;
        qint64 lastHeardMs = 0;
        qint64 frameStartMs = -1;  // the first byte of the frame not yet whole; -1 between frames
        bool ended = false;        // the sender has gone; what it wrote is still being taken
    };
    bool startListening();
    void onNewConnection();
    void onReadyRead(QLocalSocket* s);
    void drop(QLocalSocket* s);
    // Lets go of a connection whose sender has gone once nothing it wrote is left.
    void finishIfEnded(QLocalSocket* s);
    // Closes silent connections and listens again after an accept failure.
    void watch();

    QString windowClass_;
    LocalEndpointLimits limits_;
    QLocalServer server_;
    QHash<QLocalSocket*, Connection> connections_;
    QTimer* watch_ = nullptr;
    QElapsedTimer clock_;
    bool wanted_ = false;          // listen() succeeded and close() has not run
    bool relistenReported_ = false;
};

// Connects to the endpoint of `windowClass` and writes one message; false
// when no endpoint answers, its peer is another user, or the write does not
// complete within timeoutMs. Blocks the calling thread for at most that long
// (a local socket connects or fails at once).
bool sendLocalMessage(const QString& windowClass, uint32_t kind, const QByteArray& payload,
                      int timeoutMs = 2000);
// Connections kept open for a thread that sends often: one per endpoint,
// made on first use and again when the endpoint has let it go, so a busy
// receiver finds the messages queued on one connection rather than a crowd
// of connections waiting to be accepted. Used from one thread only.
class LocalSender {
public:
    explicit LocalSender(int timeoutMs = 2000);
    ~LocalSender();
    LocalSender(const LocalSender&) = delete;
    LocalSender& operator=(const LocalSender&) = delete;
    // Writes the messages, in order, to the endpoint of `windowClass`; false
    // where sendLocalMessage would be.
    bool send(const QString& windowClass, uint32_t kind, const QList<QByteArray>& payloads);
    // Lets go of the connections whose endpoint has closed them.
    void prune();
    int connections() const { return int(links_.size()); }

private:
    int timeoutMs_;
    std::map<QString, std::unique_ptr<QLocalSocket>> links_;
};

} // namespace platform
