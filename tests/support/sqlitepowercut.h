#pragma once
// A power cut for SQLite's own files, as PowerCut-style file layers give the
// program's files one. While installed, the files of every connection opened
// afterwards go through a VFS of this object's, made the default, which
// wraps the default one and keeps each file as its last sync left it: a file
// that was there before it was first opened keeps those bytes until a sync,
// one made since and never synced is gone.
//
// cut() is the moment the power goes: syncs after it count for nothing (the
// connections may then be closed, whatever their closing writes). restore()
// then puts every file back as the cut left it and removes the shared-memory
// index (a machine starting again has none), for the next connection to
// recover what was durable. Deleting a file is taken as durable at once.
//
// One at a time; every connection opened through it must be closed before it
// goes. Connections opened before it keep the VFS they were opened with.

#include <map>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QString>

struct sqlite3_file;
struct sqlite3_vfs;

namespace testsupport {

class SqlitePowerCut {
public:
    SqlitePowerCut();
    ~SqlitePowerCut();
    SqlitePowerCut(const SqlitePowerCut&) = delete;
    SqlitePowerCut& operator=(const SqlitePowerCut&) = delete;

    void cut();
    void restore();
    // Syncs of the file at path (any handle) made before the cut.
    int syncs(const QString& path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace testsupport
