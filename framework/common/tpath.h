#pragma once
// TPath: a file path held as its whole, its folder and its file name, as
// the log director and the path helpers use it. Paths here use '/': a
// folder ends with '/' when it is not empty, and a path is absolute when it
// begins with '/'. Plain value; any thread.

#include <QString>

namespace framework {

class TPath {
public:
    QString Path;
    QString Directory;
    QString Filename;

    void SetFilename(const QString& name);
    void SetDirectory(const QString& directory);
    // A name without a '.' after its last '/' is taken as a folder.
    void SetPath(const QString& path);
    // Rewrites Path relative to the base folder ("./../B/f.txt").
    void SetRelative(const QString& baseFolder);
    void SetAbsolute(const QString& baseFolder);
    bool IsAbsolute() const;
    bool IsRelative() const { return !IsAbsolute(); }
    // A file-open dialog (main thread); true when the operator chose a file.
    bool BrowseFile();
};

} // namespace framework
