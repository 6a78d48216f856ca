#include "links/listenacceptor.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/activity.h"

namespace links {

ListenAcceptor::ListenAcceptor(QTcpServer& server, int batch, std::function<void(QTcpSocket*)> take, QObject* parent)
    : QObject(parent), server_(server), batch_(batch), take_(std::move(take)) {}

void ListenAcceptor::start() {
    stop();
    server_.pauseAccepting();
    paused_ = false;
    notifier_ = new QSocketNotifier(server_.socketDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ListenAcceptor::ready);
}

void ListenAcceptor::stop() {
    delete notifier_;
    notifier_ = nullptr;
}

void ListenAcceptor::ready() {
    for (int taken = 0; taken < batch_ && notifier_; ++taken) {
        const int fd = ::accept4(int(server_.socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (!paused_)
                platform::postActivity(QStringLiteral("Server exception occured: QTcpServer: ") +
                                           QString::fromLocal8Bit(std::strerror(errno)) +
                                           QStringLiteral(" (accepting paused)"),
                                       platform::Listed);
            paused_ = true;
            ++refused_;
            notifier_->setEnabled(false);
            QTimer::singleShot(PauseMs, Qt::PreciseTimer, notifier_, [n = notifier_] { n->setEnabled(true); });
            return;
        }
        paused_ = false;
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            ::close(fd);
            delete s;
            continue;
        }
        take_(s);
    }
}

} // namespace links
