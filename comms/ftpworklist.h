#pragma once
// One entry of the FTP run's work list: a remote file or folder read from a
// listing, or a local one read from a folder tree. Plain data; the list
// (TFtpClient::UserList) owns its entries.

#include <cstdint>
#include <QString>

namespace comms {

struct TFTPDirFile {
    // Remote entries hold server paths, local ones absolute paths inside
    // the program folder.
    QString Path;
    QString Target;     // download: local folder; upload: remote folder
    QString Base;       // head office: remote store folder of an update
    QString Stamp;      // remote file: its listing's date, time and size
    qint64 ListedSize = -1;   // remote file: its size as listed (-1 unknown)
    int32_t State = 0;  // 0 new, 1 handled, 2 upload started, 3 local file deleted
    uint8_t IsFolder = 1;
    bool Failed = false;   // download or upload failed: kept, never unpacked
};

// States.
constexpr int32_t EntryNew = 0, EntryHandled = 1, EntryUploading = 2, EntryDone = 3;

} // namespace comms
