/*
 * Keeps a path as a whole and as a directory plus file name, split at "/". The setters for one
 * part rebuild the whole, while SetPath splits a whole into parts, and the relative and absolute
 * conversions end in it.
 */
#include "framework/common/tpath.h"

#include <QFileDialog>

namespace framework {

namespace {
const QChar kSep('/');
}

void TPath::SetFilename(const QString& name) {
    Filename = name;
    Path = Directory + Filename;
}

void TPath::SetDirectory(const QString& directory) {
    Directory = directory;
    // An empty directory gets no separator, otherwise a bare file name would turn into a path from
    // the root.
    if (!Directory.isEmpty() && !Directory.endsWith(kSep)) Directory += kSep;
    Path = Directory + Filename;
}

void TPath::SetPath(const QString& path) {
    Path = path.endsWith(kSep) ? path.left(path.size() - 1) : path;
    const qsizetype last = Path.lastIndexOf(kSep);
    Filename = last >= 0 ? Path.mid(last + 1) : QString();
    // Only a dot in the last part makes it a file name: "/a/b.txt" gives "/a/" and "b.txt", but
    // "/a/b" becomes the directory "/a/b/".
    if (!Filename.contains(QLatin1Char('.'))) {
        Path += kSep;
        Directory = Path;
        Filename.clear();
    } else {
        Directory = Path.left(last) + kSep;
    }
}

void TPath::SetRelative(const QString& baseFolder) {
    QString candidate = baseFolder;
    if (!candidate.endsWith(kSep)) candidate += kSep;
    QString rest = Path;
    QString ups;
    QString dot;
    while (!candidate.isEmpty()) {
        if (rest.startsWith(candidate, Qt::CaseInsensitive)) {
            dot = QStringLiteral("./");
            rest = rest.mid(candidate.size());
            candidate.clear();
        } else {
            // Each failed match climbs one folder: for "/a/b/c.txt" and base "/a/d", "/a/d/"
            // fails, "/a/" matches, and the result is "./../b/c.txt".
            ups = QStringLiteral("../") + ups;
            candidate.chop(1);
            const qsizetype last = candidate.lastIndexOf(kSep);
            // No parent is left to try, so the path stays unrelativised.
            if (last < 0) {
                dot.clear();
                ups.clear();
                candidate.clear();
                rest = Path;
            } else {
                candidate = candidate.left(last) + kSep;
            }
        }
    }
    SetPath(dot + ups + rest);
}

void TPath::SetAbsolute(const QString& baseFolder) { SetPath(baseFolder + Path); }

bool TPath::IsAbsolute() const { return Path.startsWith(kSep); }

bool TPath::BrowseFile() {
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), Directory + Filename);
    if (chosen.isEmpty()) return false;
    Path = chosen;
    return true;
}

} // namespace framework
