#pragma once
// The code upgrade of one ECM: its code file goes to the ECM by TFTP (a
// binary put of the file under its own name) on a worker thread of its own,
// and the outcome comes back on the main thread as an activity line,
// "Sent ECM Code upgrade" when the ECM took the whole file, else "Failed ECM
// Code upgrade" followed by the reason.
//
// The file is checked before anything is sent: a missing, unreadable or
// empty code file fails at once and no transfer starts. The TFTP port is the
// machine setting "System Settings" "ECMTftpPort" (69 unless set), so a test
// can put its own server on a free port; each transfer gives up after
// TransferTimeoutSec seconds.
//
// StartEcmCodeUpgrade is called on the main thread; the worker registers
// with the program's workers and asks libcurl to stop when told to.

#include <functional>
#include <QString>

namespace comms::setup {

constexpr const char* EcmTftpPortName = "ECMTftpPort";
constexpr int TransferTimeoutSec = 60;

struct EcmUpgradeResult {
    bool sent = false;
    QString reason;   // empty when sent
};
using EcmUpgradeDone = std::function<void(const EcmUpgradeResult&)>;

// The code file's part before " {" of the RAM file text, checked; an empty
// text when there is no usable file (and `reason` says why).
QString CheckedCodeFile(const QString& ramFileText, QString& reason);

// Starts the upload of `codeFile` to the ECM at `address`; `done` runs on
// the main thread when it ended (after the activity line is posted). False
// when the file failed its check (the failure line is posted at once and
// `done` runs before the call returns).
bool StartEcmCodeUpgrade(const QString& address, const QString& ramFileText, EcmUpgradeDone done = {});

// The upload itself, on the calling thread (what the worker runs).
EcmUpgradeResult TftpPut(const QString& address, int port, const QString& codeFile,
                         const std::function<bool()>& stopRequested);

} // namespace comms::setup
