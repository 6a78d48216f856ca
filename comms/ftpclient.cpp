#include "comms/ftpclient.h"

#include <atomic>
#include <curl/curl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace comms {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The URL of an absolute server path: the leading "/" as %2F so that the
// path is taken from the server's root, not from the login folder.
QByteArray urlOf(const QString& host, const QString& port, const QString& path, bool folder) {
    QString h = host;
    if (!h.contains(':') && !port.isEmpty() && port != QLatin1String("ftp")) h += ':' + port;
    QByteArray url = "ftp://" + h.toUtf8() + "/";
    QString p = path;
    if (p.startsWith('/')) {
        url += "%2F";
        p = p.mid(1);
    }
    const QStringList parts = p.split('/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i) url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    if (folder && !url.endsWith('/')) url += '/';
    return url;
}

size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    QFile* f = static_cast<QFile*>(user);
    return size_t(f->write(data, qint64(size * count)));
}
size_t readFromFile(char* data, size_t size, size_t count, void* user) {
    QFile* f = static_cast<QFile*>(user);
    const qint64 n = f->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Keeps the server's last reply line; commands going out are not kept, so
// the password never passes through here.
int debugLine(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    QByteArray line(data, qsizetype(size));
    line = line.trimmed();
    if (!line.isEmpty()) *static_cast<QByteArray*>(user) = line;
    return 0;
}

} // namespace

struct TFtpClient::Job {
    FtpRequest request = FtpRequest::None;
    QString host, port, user, password, path, local, caFile;
    bool tls = false, binary = true;
    int connectSeconds = 20, stallSeconds = 30;
};

// Lives on the client's thread; the curl handle (and with it the session's
// connection) belongs to it.
struct TFtpClient::Worker {
    QThread thread;
    QObject context;
    CURL* curl = nullptr;
    QString entryPath;
    std::atomic<bool> stopping{false};   // set at the client's end: a running transfer gives up

    ~Worker() { close(); }
    void close() {
        if (curl) curl_easy_cleanup(curl);   // sends QUIT on a live connection
        curl = nullptr;
    }

    // Runs one request; returns the error code, the reply text and, for a
    // connect or working-folder request, the folder.
    int run(const Job& job, QString& text, QString& dir) {
        static CurlGlobal global;
        if (job.request == FtpRequest::Quit) {
            close();
            return 0;
        }
        if (!curl && job.request != FtpRequest::Connect) return FtpNotConnected;
        if (job.request == FtpRequest::Connect) {
            close();
            curl = curl_easy_init();
            if (!curl) return CURLE_FAILED_INIT;
        }
        if (job.request == FtpRequest::Pwd) {
            dir = entryPath;
            return 0;
        }
        curl_easy_reset(curl);
        QByteArray reply;
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        const QByteArray user = job.user.toUtf8(), password = job.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(job.connectSeconds));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(job.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(job.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugLine);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping);
        const QByteArray caFile = QFile::encodeName(job.caFile);
        if (job.tls) curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (job.tls && !caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, job.binary ? 0L : 1L);

        curl_slist* quote = nullptr;
        QFile file;
        QString partial;
        QByteArray url;
        int code = 0;
        auto command = [&](const char* verb) {
            url = urlOf(job.host, job.port, QString(), true);
            quote = curl_slist_append(quote, (QByteArray(verb) + ' ' + job.path.toUtf8()).constData());
            curl_easy_setopt(curl, CURLOPT_QUOTE, quote);
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        };
        switch (job.request) {
        case FtpRequest::Connect:
            url = urlOf(job.host, job.port, QString(), true);
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            break;
        case FtpRequest::Cwd: command("CWD"); break;
        case FtpRequest::Mkd: command("MKD"); break;
        case FtpRequest::Rmd: command("RMD"); break;
        case FtpRequest::Dele: command("DELE"); break;
        case FtpRequest::Dir:
        case FtpRequest::Get:
            url = urlOf(job.host, job.port, job.path, job.request == FtpRequest::Dir);
            // Written beside the target and renamed over it once complete.
            partial = job.local + QStringLiteral(".part");
            file.setFileName(partial);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return FtpLocalFileError;
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
            if (job.request == FtpRequest::Get) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(1) << 31);
            break;
        case FtpRequest::Put:
            url = urlOf(job.host, job.port, job.path, false);
            file.setFileName(job.local);
            if (!file.open(QIODevice::ReadOnly)) return FtpLocalFileError;
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
            curl_easy_setopt(curl, CURLOPT_READDATA, &file);
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
            break;
        default: return 0;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        code = int(curl_easy_perform(curl));
        if (quote) curl_slist_free_all(quote);
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
        if (file.isOpen()) file.close();
        if (!partial.isEmpty()) {
            if (code == 0) {
                QFile::remove(job.local);
                if (!QFile::rename(partial, job.local)) code = FtpLocalFileError;
            } else {
                QFile::remove(partial);
            }
        }
        if (job.request == FtpRequest::Connect && code == 0) {
            char* entry = nullptr;
            curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry);
            entryPath = entry ? QString::fromUtf8(entry) : QStringLiteral("/");
            dir = entryPath;
        }
        if (job.request == FtpRequest::Connect && code != 0) close();
        text = code == 0 ? QString::fromUtf8(reply)
                         : (!reply.isEmpty() && reply.at(0) >= '4' ? QString::fromUtf8(reply)
                                                                   : QString::fromUtf8(errorBuffer[0] ? errorBuffer
                                                                                                      : curl_easy_strerror(CURLcode(code))));
        return code;
    }
};

TFtpClient::TFtpClient(QObject* parent) : QObject(parent), worker_(std::make_unique<Worker>()) {
    worker_->context.moveToThread(&worker_->thread);
    worker_->thread.setObjectName(QStringLiteral("FTP client"));
    worker_->thread.start();
}

TFtpClient::~TFtpClient() {
    Worker* w = worker_.get();
    w->stopping = true;
    QMetaObject::invokeMethod(&w->context, [w] { w->close(); }, Qt::QueuedConnection);
    w->thread.quit();
    w->thread.wait();
}

void TFtpClient::submit(FtpRequest request, const QString& path, const QString& local) {
    if (busy_) {
        QMetaObject::invokeMethod(this, [this, request] { emit RequestDone(request, FtpBusy); }, Qt::QueuedConnection);
        return;
    }
    busy_ = true;
    Job job;
    job.request = request;
    job.host = HostName;
    job.port = Port;
    job.user = UserName;
    job.password = PassWord;
    job.path = path;
    job.local = local;
    job.tls = UseTls;
    job.caFile = TlsCaFile;
    job.binary = Binary;
    job.connectSeconds = ConnectSeconds;
    job.stallSeconds = StallSeconds;
    Worker* w = worker_.get();
    QMetaObject::invokeMethod(
        &w->context,
        [w, job, this, g = generation_] {
            QString text, dir;
            const int code = w->run(job, text, dir);
            QMetaObject::invokeMethod(
                this, [this, g, r = job.request, code, text, dir] { finished(g, r, code, text, dir); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TFtpClient::finished(uint64_t generation, FtpRequest request, int error, const QString& text,
                          const QString& dir) {
    if (generation != generation_) return;
    busy_ = false;
    errorText_ = text;
    if (request == FtpRequest::Connect || request == FtpRequest::Pwd) dirResult_ = dir;
    if (request == FtpRequest::Connect) {
        connected_ = error == 0;
        if (error == 0) emit SessionConnected(0);
        emit RequestDone(request, error);
        return;
    }
    if (request == FtpRequest::Quit) {
        const bool was = connected_;
        connected_ = false;
        emit RequestDone(request, error);
        if (was) emit SessionClosed(0);
        return;
    }
    emit RequestDone(request, error);
}

void TFtpClient::OpenAsync() { submit(FtpRequest::Connect, QString(), QString()); }
void TFtpClient::PwdAsync() { submit(FtpRequest::Pwd, QString(), QString()); }
void TFtpClient::CwdAsync() { submit(FtpRequest::Cwd, HostDirName, QString()); }
void TFtpClient::MkdAsync() { submit(FtpRequest::Mkd, HostFileName, QString()); }
void TFtpClient::RmdAsync() { submit(FtpRequest::Rmd, HostFileName, QString()); }
void TFtpClient::DirAsync() { submit(FtpRequest::Dir, HostFileName, LocalFileName); }
void TFtpClient::PutAsync() { submit(FtpRequest::Put, HostFileName, LocalFileName); }
void TFtpClient::GetAsync() { submit(FtpRequest::Get, HostFileName, LocalFileName); }
void TFtpClient::DeleAsync() { submit(FtpRequest::Dele, HostFileName, QString()); }
void TFtpClient::QuitAsync() { submit(FtpRequest::Quit, QString(), QString()); }

void TFtpClient::Abort() {
    Worker* w = worker_.get();
    QMetaObject::invokeMethod(&w->context, [w] { w->close(); }, Qt::QueuedConnection);
    const bool was = connected_;
    ++generation_;
    connected_ = false;
    busy_ = false;
    if (was) emit SessionClosed(0);
}

} // namespace comms
