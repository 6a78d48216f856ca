#pragma once
// TCommonSystem: the operating-system side of the common helpers. The
// Windows-only queries have Linux stand-ins or a fixed answer:
//   WindowsUserName     the effective user's login name
//   WindowsComputerName the host name
//   WindowsDefaultPrinterName  the server's current printer (platform/printing)
//   SystemDir, WindowsDir, BootDir  no counterpart: empty text
//   DiskInDrive         no drive letters: false for every character
//   ShowStartButton     no taskbar: does nothing
//   CPUSpeed            the kernel's figure for the first processor (MHz),
//                       0 when it gives none; nothing is measured
//   GetLocalIP          the machine's IPv4 addresses from its interfaces
//                       (no name look-up, so it never blocks)
//   AvailableComPorts   "COM<n>:" for every COM number whose mapped device
//                       exists (platform/serialport)
// Paths end with '/'. The queries are reentrant; FolderExists, CreateFolder
// and the random names change process-wide state (the current folder, the
// random generator) and must not race with other users of it. Shell belongs
// to the main thread.

#include <cstdint>
#include <QString>
#include <QStringList>

#include "platform/datetime.h"

class QWidget;

namespace framework {

using platform::TDateTime;

class TCommonSystem {
public:
    bool Shell(QWidget* form, const QString& fileName, const QString& parameters, const QString& folder) const;
    QString WindowsDefaultPrinterName() const;
    QString WindowsUserName() const;      // raises framework::Exception on failure
    QString WindowsComputerName() const;  // raises framework::Exception on failure
    QString SystemDir() const { return QString(); }
    QString WindowsDir() const { return QString(); }
    QString CurrentDir() const;
    QString BootDir() const { return QString(); }
    QString ApplicationDir() const;
    bool FolderExists(const QString& folder) const;
    bool CreateFolder(const QString& folder) const;
    bool DiskInDrive(QChar) const { return false; }
    QString RandomFileName() const;
    QString UniqueRandomFileName(const QString& folder) const;
    bool DriveBytesFreeAndUsed(const QString& path, int64_t& freeBytes, int64_t& totalBytes) const;
    TDateTime FileDate(const QString& fileName) const;  // 2147483647 for a missing file
    bool FileCopy(const QString& source, const QString& destination, bool failIfExists) const;
    bool FileAppendStrings(const QString& fileName, const QStringList& lines) const;
    QString PathAbsolute(const QString& path, const QString& baseFolder) const;
    QString GetModulePath() const;
    void ShowStartButton(bool) const {}
    int CPUSpeed() const;
    int GetLocalIP(QString& text) const;
    QString IPAddress() const;
    void AvailableComPorts(QStringList& list) const;
};

} // namespace framework
