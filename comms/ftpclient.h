#pragma once
// The program's FTP client: the asynchronous requests the exchange runs
// (connect, working folder, change/make/remove folder, full listing into a
// local file, binary upload and download, delete, quit), each answered by
// one RequestDone event carrying the request and an error code (0 success)
// with the server's last reply line as the error text.
//
// The requests go through libcurl on a worker thread of the client's own;
// the events arrive on the thread that owns the client (the main thread),
// through its event loop, so nothing here blocks the caller. One request is
// outstanding at a time: a request made while another runs fails at once
// with FtpBusy.
//
// Remote paths are absolute server paths ("/DevazOdur/Sales"); every request
// names its own path, so the server's current folder never matters.
// Transfers time out: a connect after ConnectSeconds, a reply or a stalled
// transfer after StallSeconds.
//
// The run state of the exchange (UserData ... CurrentUpdate) is carried with
// the client, as the exchange and the communications dialog read it.

#include <cstdint>
#include <memory>
#include <vector>
#include <QObject>
#include <QString>

#include "comms/ftpworklist.h"

class QThread;

namespace comms {

enum class FtpRequest { None, Connect, Pwd, Cwd, Mkd, Rmd, Dir, Put, Get, Dele, Quit };

// Error codes beyond libcurl's own (which are passed through, all > 0).
constexpr int FtpBusy = 10001;
constexpr int FtpNotConnected = 10002;
constexpr int FtpLocalFileError = 10003;

class TFtpClient : public QObject {
    Q_OBJECT
public:
    explicit TFtpClient(QObject* parent = nullptr);
    ~TFtpClient() override;   // ends the session and joins the worker

    // ---- the client's fields, set before a request
    QString HostName;          // "host" or "host:port"
    QString Port = QStringLiteral("ftp");
    QString UserName, PassWord;
    bool UseTls = false;       // FTPS (explicit TLS, required)
    // The certificate file the server's certificate must chain to (PEM);
    // empty: the system's certificate authorities. The server is verified
    // either way, its name included.
    QString TlsCaFile;
    QString HostDirName, HostFileName, LocalFileName;
    bool Binary = true;
    int ConnectSeconds = 20;
    int StallSeconds = 30;

    // ---- the exchange's run state
    uint16_t UserData = 0;
    int32_t UserSubMode = 0;
    int ActionMode = 0;
    QString RootDir;
    std::vector<std::unique_ptr<TFTPDirFile>> UserList;
    TFTPDirFile* CurrentUpdate = nullptr;   // not owned

    bool Connected() const { return connected_; }
    bool Busy() const { return busy_; }
    // The server's last reply line (or libcurl's text when there was none).
    QString ErrorText() const { return errorText_; }
    // The folder the working-folder request reported.
    QString DirResult() const { return dirResult_; }

    // ---- requests; each ends with RequestDone
    void OpenAsync();                 // Connect
    void PwdAsync();
    void CwdAsync();                  // HostDirName
    void MkdAsync();                  // HostFileName
    void RmdAsync();                  // HostFileName
    void DirAsync();                  // HostFileName listed into LocalFileName
    void PutAsync();                  // LocalFileName to HostFileName
    void GetAsync();                  // HostFileName to LocalFileName
    void DeleAsync();                 // HostFileName
    void QuitAsync();
    // Drops the session at once, without a request.
    void Abort();

signals:
    void SessionConnected(int error);
    void SessionClosed(int error);
    void RequestDone(comms::FtpRequest request, int error);

private:
    struct Job;
    struct Worker;
    void submit(FtpRequest request, const QString& path, const QString& local);
    void finished(uint64_t generation, FtpRequest request, int error, const QString& text, const QString& dir);
    std::unique_ptr<Worker> worker_;
    bool connected_ = false;
    bool busy_ = false;
    uint64_t generation_ = 0;   // an abort makes the running request's answer stale
    QString errorText_, dirResult_;
};

} // namespace comms
