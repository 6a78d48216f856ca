#pragma once
// Accepting for a listening QTcpServer of the till servers. The server only
// listens (its own accepting stays paused); this takes connections off the
// listening socket's event, at most `batch` per event, so that the rest of a
// flood waits for the next event, after the open connections had their turn.
// Running out of descriptors pauses accepting for a second with one line
// until accepting works again: Qt's server leaves that failure unreported and
// the socket readable, which would spin the main thread.
//
// Threading: main thread.

#include <functional>
#include <QObject>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace links {

class ListenAcceptor : public QObject {
public:
    // `take` owns each accepted socket.
    ListenAcceptor(QTcpServer& server, int batch, std::function<void(QTcpSocket*)> take, QObject* parent);
    // Once the server listens.
    void start();
    // Before the server closes.
    void stop();

    static constexpr int PauseMs = 1000;
    // Accepts that failed for want of descriptors (or another lasting
    // error); each one pauses accepting for PauseMs.
    int refused() const { return refused_; }

private:
    void ready();

    QTcpServer& server_;
    int batch_;
    std::function<void(QTcpSocket*)> take_;
    QSocketNotifier* notifier_ = nullptr;
    bool paused_ = false;
    int refused_ = 0;
};

} // namespace links
