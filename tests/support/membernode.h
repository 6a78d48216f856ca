#pragma once
// A stand-in for the outside member-node program: it keeps the request file
// it was given ("last.in") and its two arguments ("args") beside itself, and
// answers with "answer.txt" from there when there is one.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

inline const char* const MemberNodeScript =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "cp \"$1\" \"$dir/last.in\"\n"
    "echo \"$1\" > \"$dir/args\"\n"
    "echo \"$2\" >> \"$dir/args\"\n"
    "if [ -f \"$dir/answer.txt\" ]; then cp \"$dir/answer.txt\" \"$2\"; fi\n";

// Writes the stand-in as `path` (its folder made), runnable by its owner.
inline bool WriteMemberNodeStandIn(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(MemberNodeScript) < 0) return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace testsupport
