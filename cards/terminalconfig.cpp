/*
 * Assembles one configuration file in memory from two templates and the till list, then writes it
 * in one go. The public form with two folders fetches the program's till store and passes it to
 * the form that does the work. The finished file is readable and writable by its owner alone.
 */
#include "cards/terminalconfig.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/bytes.h"
#include "tillstore/liststruct.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace cards {

bool BuildTerminalConfig(const QString& outputFolder, const QString& templateFolder,
                         const tillstore::ListStruct& tills) {
    if (!QDir(outputFolder).exists() || !QDir(templateFolder).exists()) return false;
    const QString target = outputFolder + QStringLiteral("pbconfig.cfg");
    QFile master(templateFolder + QStringLiteral("pbconfig.mas"));
    QFile terminal(templateFolder + QStringLiteral("terminal.tpl"));
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    if (!master.open(QIODevice::ReadOnly) || !terminal.open(QIODevice::ReadOnly)) {
        // Replaces an earlier configuration with an empty one, so stale terminals do not stay in
        // force.
        QSaveFile empty(target);
        if (empty.open(QIODevice::WriteOnly)) empty.commit();
        QFile::setPermissions(target, owner);
        return false;
    }
    const QByteArray terminalText = terminal.readAll();
    QByteArray out = master.readAll();
    out += "\r\n\r\nDefine Terminals\r\n\r\n";
    int32_t cursor = 0;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const tillstore::TillStruct till(platform::ByteView(p, tillstore::TillStruct::Size));
        // Tills numbered 1, 2, 0, 5 give sections for 1 and 2.
        if (till.tillId() == 0) break;
        out += "\r\nTerminal=" + QByteArray::number(till.tillId()) + "\r\n" + terminalText;
    }
    QSaveFile f(target);
    // The target is replaced at commit, so a short write leaves the previous file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) return false;
    QFile::setPermissions(target, owner);
    return true;
}

bool BuildTerminalConfig(const QString& outputFolder, const QString& templateFolder) {
    tillstore::ListStruct* tills = tillstore::ProcessTillStore();
    if (!tills) return false;
    return BuildTerminalConfig(outputFolder, templateFolder, *tills);
}

} // namespace cards
