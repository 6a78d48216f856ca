#include "comms/ftplisting.h"

#include <QList>

#include "platform/cp1252.h"

namespace comms {

namespace {

bool wholeNumber(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool unixStyle(const QByteArray& line) {
    if (line.size() < 10 || !QByteArray("-dlbcps").contains(line[0])) return false;
    for (int i = 1; i < 10; ++i)
        if (!QByteArray("rwxsStTl-").contains(line[i])) return false;
    return true;
}

QString decode(const QByteArray& bytes) {
    // Servers send UTF-8 today; anything that is not valid UTF-8 is read as
    // the Windows code page the older servers used.
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? platform::fromCp1252(bytes) : utf8;
}

ListingLine named(const QByteArray& raw, bool folder, const QByteArray& stamp, const QByteArray& size, ListingEntry& out,
                  QString& why) {
    const QString name = decode(raw);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return ListingLine::Nothing;
    if (!IsSafeRemoteName(name, &why)) return ListingLine::Refused;
    out.name = name;
    out.folder = folder;
    out.stamp = QString::fromLatin1(stamp.simplified());
    bool read = false;
    const qint64 bytes = size.toLongLong(&read);
    out.size = !folder && read && wholeNumber(size) ? bytes : -1;
    return ListingLine::Entry;
}

} // namespace

bool IsSafeRemoteName(const QString& name, QString* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = QString::fromLatin1(reason);
        return false;
    };
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return refuse("not a name");
    if (name.size() > MaxListingName) return refuse("name too long");
    for (QChar c : name) {
        if (c == '/' || c == '\\') return refuse("name holds a folder separator");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return refuse("name holds a control character");
    }
    return true;
}

ListingLine ParseListingLine(const QByteArray& rawLine, ListingEntry& out, QString& why) {
    QByteArray line = rawLine;
    while (line.endsWith('\r') || line.endsWith('\n')) line.chop(1);
    if (unixStyle(line)) {
        // Nine fields; the name is the rest of the line after the eighth.
        int at = 0, field = 0;
        QList<QByteArray> fields;
        while (field < 8 && at < line.size()) {
            while (at < line.size() && line[at] == ' ') ++at;
            const int start = at;
            while (at < line.size() && line[at] != ' ') ++at;
            fields << line.mid(start, at - start);
            ++field;
        }
        if (fields.size() < 8 || at >= line.size()) return ListingLine::Nothing;
        const QByteArray name = line.mid(at + 1);
        // The size, the date and the time: fields 5 to 8.
        const QByteArray stamp = fields[4] + ' ' + fields[5] + ' ' + fields[6] + ' ' + fields[7];
        if (line[0] == 'd') return named(name, true, stamp, fields[4], out, why);
        if (line[0] == '-') return named(name, false, stamp, fields[4], out, why);
        return ListingLine::Nothing;
    }
    if (line.size() <= 39) return ListingLine::Nothing;
    const QByteArray kind = line.mid(24, 15).trimmed();
    const QByteArray name = line.mid(39).trimmed();
    if (name.isEmpty()) return ListingLine::Nothing;
    return named(name, !wholeNumber(kind), line.left(39), kind, out, why);
}

} // namespace comms
