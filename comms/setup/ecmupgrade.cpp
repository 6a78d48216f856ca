/*
 * Checks an ECM's code file and uploads it by TFTP on a detached thread. StartEcmCodeUpgrade runs
 * CheckedCodeFile on the caller's thread and hands a usable path to a worker, which runs TftpPut
 * and queues the completion to the application object. Two shared atomics tie the worker to its
 * registry entry: one carries the request to stop, the other tells a joiner that the work is over.
 * A stopped transfer queues nothing, so it posts no line and does not call the completion.
 */
#include "comms/setup/ecmupgrade.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <curl/curl.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include "platform/activity.h"
#include "services/registry.h"
#include "services/workers.h"
#include "updates/fUpdate.h"

namespace comms::setup {

namespace {
void postResult(const EcmUpgradeResult& r) {
    const QString line = r.sent ? QStringLiteral("Sent ECM Code upgrade")
                                : QStringLiteral("Failed ECM Code upgrade") +
                                      (r.reason.isEmpty() ? QString() : QStringLiteral(", ") + r.reason);
    platform::postActivity(line, platform::Ordinary);
}

// fread returns 0 at the end of the file, which libcurl takes as the end of the upload's data.
size_t readFile(char* buffer, size_t size, size_t count, void* file) {
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

// Borrows the caller's function. The pointer stays good because TftpPut keeps the struct on its
// stack until curl_easy_perform has returned.
struct StopCheck {
    const std::function<bool()>* stop;
};
// A result other than 0 makes libcurl abort the transfer. An empty stop function counts as "go
// on".
int progress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* check = static_cast<StopCheck*>(p);
    return (*check->stop && (*check->stop)()) ? 1 : 0;
}
} // namespace

// The checks run from the cheapest to the most specific and the first that fails sets the reason;
// on success the reason is left as it was.
QString CheckedCodeFile(const QString& ramFileText, QString& reason) {
    const QString path = updates::TextBeforeBrace(ramFileText).trimmed();
    if (path.isEmpty()) {
        reason = QStringLiteral("no code file");
        return {};
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = QStringLiteral("code file not found: ") + path;
        return {};
    }
    if (!info.isReadable()) {
        reason = QStringLiteral("code file cannot be read: ") + path;
        return {};
    }
    if (info.size() == 0) {
        reason = QStringLiteral("code file is empty: ") + path;
        return {};
    }
    // Absolute, so that the worker opens the same file even if the current directory changes
    // meanwhile.
    return info.absoluteFilePath();
}

EcmUpgradeResult TftpPut(const QString& address, int port, const QString& codeFile,
                         const std::function<bool()>& stopRequested) {
    EcmUpgradeResult result;
    FILE* file = std::fopen(QFile::encodeName(codeFile).constData(), "rb");
    if (!file) {
        result.reason = QStringLiteral("code file cannot be read: ") + codeFile;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        result.reason = QStringLiteral("no TFTP client");
        return result;
    }
    // QUrl does the escaping: a space in the file name becomes %20. Only the name follows the
    // slash, so the directory is not sent.
    QUrl url;
    url.setScheme(QStringLiteral("tftp"));
    url.setHost(address);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + QFileInfo(codeFile).fileName());
    const QByteArray urlText = url.toEncoded();
    // Cleared beforehand: an empty buffer after the transfer means libcurl wrote no text of its
    // own, and the general text of the code is used.
    char error[CURL_ERROR_SIZE] = {0};
    StopCheck check{&stopRequested};
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The ECMs take plain RFC 1350 transfers: no option negotiation.
    curl_easy_setopt(curl, CURLOPT_TFTP_NO_OPTIONS, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(codeFile).size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(TransferTimeoutSec));
    // The transfer runs on a worker thread, where libcurl must not use signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &check);
    // libcurl leaves the progress callback off by default; without this line a request to stop
    // would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::fclose(file);
    if (rc == CURLE_OK) {
        result.sent = true;
    } else {
        result.reason = QString::fromLocal8Bit(*error ? error : curl_easy_strerror(rc));
    }
    return result;
}

bool StartEcmCodeUpgrade(const QString& address, const QString& ramFileText, EcmUpgradeDone done) {
    QString reason;
    const QString codeFile = CheckedCodeFile(ramFileText, reason);
    if (codeFile.isEmpty()) {
        const EcmUpgradeResult r{false, reason};
        postResult(r);
        if (done) done(r);
        return false;
    }
    const int port = services::ReadRegInteger(QLatin1String(EcmTftpPortName), services::regsection::SystemSettings,
                                              services::HKEY_LOCAL_MACHINE, 69);
    // Shared ownership, because the thread and the registry entry can each be the last to use the
    // flags.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    services::WorkerEntry entry;
    entry.name = QStringLiteral("ECM code upgrade ") + address;
    entry.requestStop = [stop] { stop->store(true); };
    // The thread is detached, so joining means polling the flag every 10 ms; false says that the
    // limit passed first.
    entry.join = [finished](std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!finished->load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return finished->load();
    };
    // Registered before the thread starts, as the completion needs the id to unregister.
    const int id = services::RegisterWorker(std::move(entry));
    std::thread([=] {
        const EcmUpgradeResult r = TftpPut(address, port, codeFile, [stop] { return stop->load(); });
        const bool stopped = stop->load();
        // The line and the caller's completion belong to the main thread.
        if (!stopped)
            QMetaObject::invokeMethod(
                qApp,
                [r, done, id] {
                    services::UnregisterWorker(id);
                    postResult(r);
                    if (done) done(r);
                },
                Qt::QueuedConnection);
        // Set last, after the completion was queued, so a successful join means that the worker
        // has nothing left to do.
        finished->store(true);
    }).detach();
    return true;
}

} // namespace comms::setup
