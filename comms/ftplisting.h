#pragma once
// The lines of a server's full listing (LIST). Two styles are read:
//   MS-DOS: date and time, then "<DIR>" or the size in characters 25 to 39
//           (counting from 1), the name from character 40 on;
//   Unix:   "drwxr-xr-x  2 owner group  4096 Jan  1 10:00 name".
// The size column decides the kind in the MS-DOS style (a whole number is a
// file, anything else a folder); the type letter in the Unix style ('d' a
// folder, '-' a file, links and devices are left out).
//
// A name the exchange would make a local file or folder of is checked here:
// "." and "..", empty names, names holding "/", "\" or control characters
// and names of 255 characters or more are refused. Pure functions.

#include <QByteArray>
#include <QString>

namespace comms {

constexpr int MaxListingName = 254;

struct ListingEntry {
    QString name;
    bool folder = false;
    // What the line says of the entry besides its name (its date, time and
    // size as the server gives them): it changes when the file does.
    QString stamp;
    // A file's size in bytes as listed; -1 for a folder or a size that
    // does not read.
    qint64 size = -1;
};

enum class ListingLine {
    Entry,     // out holds the entry
    Nothing,   // a line that names nothing (blank, too short, ".", "..", a total line, a link)
    Refused,   // a name the exchange refuses; why says which
};

ListingLine ParseListingLine(const QByteArray& line, ListingEntry& out, QString& why);

// True when the name may become a local file or folder name.
bool IsSafeRemoteName(const QString& name, QString* why = nullptr);

} // namespace comms
