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

#include <cstdint>
#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace platform {

namespace localmessage {
constexpr int kKind = 0;
constexpr int kLength = 4;
constexpr int kHeader = 8;
} // namespace localmessage
constexpr uint32_t kMaxLocalPayload = 16u * 1024 * 1024;

QByteArray encodeLocalMessage(uint32_t kind, const QByteArray& payload);

// Folder of the endpoints: $XDG_RUNTIME_DIR/corvix, else /tmp/corvix-<uid>;
// created mode 0700 and refused when another user owns it or can write to it.
QString localEndpointFolder();
// Puts the endpoints in another folder (tests); empty goes back to the default.
void setLocalEndpointFolder(const QString& folder);
QString localEndpointPath(const QString& windowClass);

class LocalEndpoint : public QObject {
    Q_OBJECT
public:
    explicit LocalEndpoint(const QString& windowClass, QObject* parent = nullptr);
    ~LocalEndpoint() override;

    // Starts listening. False when the folder is unsafe, or when a live
    // endpoint of the same class already answers (another instance runs); a
    // stale socket file left by a crash is replaced.
    bool listen();
    void close();
    bool isListening() const;
    QString windowClass() const { return windowClass_; }
    QString path() const;

signals:
    // Delivered on the thread that owns the endpoint (the main thread).
    void messageReceived(quint32 kind, const QByteArray& payload);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* s);

    QString windowClass_;
    QLocalServer server_;
    QHash<QLocalSocket*, QByteArray> buffers_;
};

// Connects to the endpoint of `windowClass` and writes one message; false
// when no endpoint answers, its peer is another user, or the write does not
// complete within timeoutMs. Blocks the calling thread for at most that long
// (a local socket connects or fails at once).
bool sendLocalMessage(const QString& windowClass, uint32_t kind, const QByteArray& payload,
                      int timeoutMs = 2000);

} // namespace platform
