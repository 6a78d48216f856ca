#include "platform/settings.h"
#include "platform/settingsgroup.h"

#include <sys/stat.h>
#include <map>
#include <mutex>
#include <vector>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/activity.h"
#include "platform/files.h"
#include "platform/programfolder.h"

// File format (UTF-8, one store per file):
//
//   [Software\Kelvo POS\Corvix\System Settings]
//   Name=string:text
//   Count=integer:42
//   Amount=currency:125000        (int64 in units of 1/10000)
//   Rate=double:0.125
//
// Value names and texts escape '\' as "\\", line breaks as "\n" / "\r", the
// NUL character (an encrypted password's text may hold one) as "\0", and in
// names '=' as "\=". A key is written as given between '[' and the last
// ']'. Lines that do not parse are skipped, so a damaged entry reads as
// missing instead of spoiling the whole store. Keys and value names compare
// without regard to case, as registry names do; the case first written is
// kept.
//
// A store that exists but cannot be read, or holds a line that does not
// parse (or bytes that are not UTF-8), is never written over: a copy is kept
// beside it (see keepCopyAside), the journal says so, what did parse is read
// and every write answers false until the file is mended on disk.

namespace platform {

namespace {

enum class Kind { String, Integer, Currency, Double };

struct Value {
    Kind kind;
    QString text;  // canonical text of the value
};

struct Entry {
    QString name;
    Value value;
};

struct Section {
    QString key;
    std::vector<Entry> entries;

    Entry* find(const QString& name) {
        for (auto& e : entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
        return nullptr;
    }
};

using Sections = std::vector<Section>;

const char* kindTag(Kind k) {
    switch (k) {
    case Kind::String: return "string";
    case Kind::Integer: return "integer";
    case Kind::Currency: return "currency";
    case Kind::Double: return "double";
    }
    return "string";
}

std::optional<Kind> kindFromTag(QStringView tag) {
    if (tag == u"string") return Kind::String;
    if (tag == u"integer") return Kind::Integer;
    if (tag == u"currency") return Kind::Currency;
    if (tag == u"double") return Kind::Double;
    return std::nullopt;
}

QString escape(const QString& s, bool name) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == '\\') out += QLatin1String("\\\\");
        else if (c == '\n') out += QLatin1String("\\n");
        else if (c == '\r') out += QLatin1String("\\r");
        else if (c == QChar(0)) out += QLatin1String("\\0");
        else if (name && c == '=') out += QLatin1String("\\=");
        else out += c;
    }
    // A name starting like a section or comment line is marked so it parses back.
    if (name && (out.startsWith('[') || out.startsWith(';'))) out.prepend(QLatin1String("\\"));
    return out;
}

// Splits "name=value" at the first unescaped '='; unescapes both sides.
bool splitLine(const QString& line, QString& name, QString& value) {
    name.clear();
    value.clear();
    QString* target = &name;
    bool inName = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            QChar n = line[++i];
            if (n == 'n') *target += '\n';
            else if (n == 'r') *target += '\r';
            else if (n == '0') *target += QChar(0);
            else *target += n;
        } else if (inName && c == '=') {
            inName = false;
            target = &value;
        } else {
            *target += c;
        }
    }
    return !inName;
}

bool validKey(const QString& key) {
    return !key.isEmpty() && !key.contains('\n') && !key.contains('\r');
}

QString normalKey(const QString& key) {
    QString k = key;
    while (k.startsWith('\\')) k.remove(0, 1);
    while (k.endsWith('\\')) k.chop(1);
    return k;
}

// damagedLine: the number (from 1) of the first line that did not parse,
// 0 when every line did.
Sections parse(const QByteArray& data, int& damagedLine) {
    Sections out;
    Section* current = nullptr;
    damagedLine = 0;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(data);
    if (utf8.hasError() || data.contains('\0')) {
        // Named at the first line that holds the bad bytes.
        int at = 0;
        for (const QByteArray& raw : data.split('\n')) {
            ++at;
            QStringDecoder one(QStringDecoder::Utf8);
            const QString decoded = one(raw);
            Q_UNUSED(decoded);
            if (one.hasError() || raw.contains('\0')) {
                damagedLine = at;
                break;
            }
        }
        if (damagedLine == 0) damagedLine = 1;
    }
    const QStringList lines = text.split('\n');
    int number = 0;
    for (QString line : lines) {
        ++number;
        const auto damaged = [&] {
            if (damagedLine == 0 || number < damagedLine) damagedLine = number;
        };
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            qsizetype end = line.lastIndexOf(']');
            if (end < 1) {
                current = nullptr;
                damaged();
                continue;
            }
            QString key = line.mid(1, end - 1);
            current = nullptr;
            for (auto& s : out)
                if (s.key.compare(key, Qt::CaseInsensitive) == 0) current = &s;
            if (!current) {
                out.push_back(Section{key, {}});
                current = &out.back();
            }
            continue;
        }
        QString name, raw;
        if (!current || !splitLine(line, name, raw)) {
            damaged();
            continue;
        }
        qsizetype colon = raw.indexOf(':');
        auto kind = colon < 0 ? std::nullopt : kindFromTag(QStringView(raw).left(colon));
        if (!kind) {
            damaged();
            continue;
        }
        Value v{*kind, raw.mid(colon + 1)};
        if (Entry* e = current->find(name)) e->value = v;
        else current->entries.push_back(Entry{name, v});
    }
    return out;
}

QByteArray serialise(const Sections& sections, SettingsRoot root) {
    QString out = root == SettingsRoot::Machine ? QStringLiteral("; Corvix machine settings\n")
                                                : QStringLiteral("; Corvix user settings\n");
    for (const auto& s : sections) {
        out += '\n';
        out += '[' + s.key + "]\n";
        for (const auto& e : s.entries) {
            out += escape(e.name, true) + '=' + QLatin1String(kindTag(e.value.kind)) + ':' +
                   escape(e.value.text, false) + '\n';
        }
    }
    return out.toUtf8();
}

struct StoreState {
    std::mutex mu;
    QString path;       // file the cache was read from
    qint64 mtimeNs = -1;
    qint64 size = -1;
    Sections sections;
    bool held = false;  // the file could not be read whole: never written over
};

StoreState& state(SettingsRoot root) {
    static StoreState machineState, userState;
    return root == SettingsRoot::Machine ? machineState : userState;
}

QString fileOf(SettingsRoot root) {
    return SettingsStore::folder() + (root == SettingsRoot::Machine ? QStringLiteral("machine.ini")
                                                                    : QStringLiteral("user.ini"));
}

void fileStamp(const QString& path, qint64& mtimeNs, qint64& size) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        mtimeNs = -1;
        size = -1;
        return;
    }
    mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = qint64(st.st_size);
}

// Read groups open on this thread, per store, and whether their store's
// file was looked at since the outermost one opened.
struct ThreadReads {
    int depth[2] = {0, 0};
    bool looked[2] = {false, false};
};
thread_local ThreadReads threadReads;

// Brings the cache up to date with the file; caller holds st.mu. The file is
// read again when the folder moved or the file changed on disk; within a
// read group only at its first look (unless the cache was let go since).
// Answers the journal line about a store that could not be read, to be
// posted once the lock is released.
QString refresh(StoreState& st, SettingsRoot root) {
    const int r = root == SettingsRoot::Machine ? 0 : 1;
    if (threadReads.depth[r] > 0) {
        if (threadReads.looked[r] && !st.path.isEmpty()) return {};
        threadReads.looked[r] = true;
    }
    const QString path = fileOf(root);
    qint64 mtime, size;
    fileStamp(path, mtime, size);
    if (path == st.path && mtime == st.mtimeNs && size == st.size) return {};
    st.path = path;
    st.mtimeNs = mtime;
    st.size = size;
    st.sections.clear();
    st.held = false;
    if (mtime < 0) return {};
    const auto data = readWholeFile(path);
    if (!data) {
        st.held = true;
        return QStringLiteral("Settings store %1 cannot be read; running on default settings, the file is not written")
            .arg(path);
    }
    int damagedLine = 0;
    st.sections = parse(*data, damagedLine);
    if (damagedLine == 0) return {};
    st.held = true;
    const QString aside = keepCopyAside(path, *data);
    return QStringLiteral("Settings store %1 is damaged at line %2; %3; running on the settings that could be read, "
                          "the file is not written")
        .arg(path)
        .arg(damagedLine)
        .arg(aside.isEmpty() ? QStringLiteral("no copy could be kept") : QStringLiteral("a copy is kept as ") + aside);
}

// The store's state under its lock, brought up to date; a line about a
// damaged file is posted after the lock is released.
class LockedState {
public:
    explicit LockedState(SettingsRoot root) : st_(state(root)), lock_(st_.mu) { note_ = refresh(st_, root); }
    ~LockedState() {
        lock_.unlock();
        if (!note_.isEmpty()) postActivity(note_);
    }
    StoreState* operator->() { return &st_; }
private:
    StoreState& st_;
    std::unique_lock<std::mutex> lock_;
    QString note_;
};

Section* findSection(Sections& sections, const QString& key) {
    for (auto& s : sections)
        if (s.key.compare(key, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

std::optional<Value> readValue(SettingsRoot root, const QString& key, const QString& name, Kind kind) {
    LockedState st(root);
    Section* s = findSection(st->sections, normalKey(key));
    if (!s) return std::nullopt;
    Entry* e = s->find(name);
    if (!e || e->value.kind != kind) return std::nullopt;
    return e->value;
}

// Applies a change to a copy, writes the copy atomically and only then makes
// it the cache, so a failed write changes nothing.
// Write groups open on this thread, per store, and whether their store
// changed since its file was last written.
struct ThreadGroups {
    int depth[2] = {0, 0};
    bool pending[2] = {false, false};
};
thread_local ThreadGroups threadGroups;

template <typename Change>
bool modify(SettingsRoot root, Change change) {
    LockedState st(root);
    if (st->held) return false;
    const int r = root == SettingsRoot::Machine ? 0 : 1;
    if (threadGroups.depth[r] > 0) {
        // Gathered: the store changes now, its file at the group's end.
        if (!change(st->sections)) return false;
        threadGroups.pending[r] = true;
        return true;
    }
    Sections copy = st->sections;
    if (!change(copy)) return false;
    const QString path = fileOf(root);
    if (!makeOwnerFolder(QFileInfo(path).absolutePath())) return false;
    if (!replaceFileAtomic(path, serialise(copy, root))) return false;
    st->sections = std::move(copy);
    fileStamp(path, st->mtimeNs, st->size);
    return true;
}

bool writeGathered(SettingsRoot root) {
    const int r = root == SettingsRoot::Machine ? 0 : 1;
    if (!threadGroups.pending[r]) return true;
    threadGroups.pending[r] = false;
    LockedState st(root);
    const QString path = fileOf(root);
    if (!st->held && makeOwnerFolder(QFileInfo(path).absolutePath()) &&
        replaceFileAtomic(path, serialise(st->sections, root))) {
        fileStamp(path, st->mtimeNs, st->size);
        return true;
    }
    // Not written: what the file holds is the store again.
    st->path.clear();
    return false;
}

bool writeValue(SettingsRoot root, const QString& key, const QString& name, Value v) {
    const QString k = normalKey(key);
    if (!validKey(k)) return false;
    // A value the store already holds is not written again: the file would
    // come out the same, and every write is a replace with two syncs.
    {
        LockedState st(root);
        if (!st->held)
            if (Section* s = findSection(st->sections, k))
                if (const Entry* e = s->find(name); e && e->value.kind == v.kind && e->value.text == v.text) return true;
    }
    return modify(root, [&](Sections& sections) {
        Section* s = findSection(sections, k);
        if (!s) {
            sections.push_back(Section{k, {}});
            s = &sections.back();
        }
        if (Entry* e = s->find(name)) e->value = v;
        else s->entries.push_back(Entry{name, v});
        return true;
    });
}

} // namespace

SettingsStore::SettingsStore(SettingsRoot root) : root_(root) {}

SettingsStore& SettingsStore::machine() {
    static SettingsStore s(SettingsRoot::Machine);
    return s;
}

SettingsStore& SettingsStore::user() {
    static SettingsStore s(SettingsRoot::User);
    return s;
}

QString SettingsStore::folder() {
    QByteArray env = qgetenv("CORVIX_SETTINGS");
    QString f = env.isEmpty() ? programPath(QStringLiteral("settings")) : QString::fromLocal8Bit(env);
    if (!f.endsWith('/')) f += '/';
    return f;
}

void SettingsStore::reset() {
    for (SettingsRoot r : {SettingsRoot::Machine, SettingsRoot::User}) {
        StoreState& st = state(r);
        std::lock_guard lk(st.mu);
        st.path.clear();
        st.mtimeNs = st.size = -1;
        st.sections.clear();
        st.held = false;
    }
}

std::optional<QString> SettingsStore::readString(const QString& key, const QString& name) const {
    auto v = readValue(root_, key, name, Kind::String);
    if (!v) return std::nullopt;
    return v->text;
}

std::optional<int32_t> SettingsStore::readInteger(const QString& key, const QString& name) const {
    auto v = readValue(root_, key, name, Kind::Integer);
    if (!v) return std::nullopt;
    bool ok = false;
    qlonglong n = v->text.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return int32_t(n);
}

std::optional<int64_t> SettingsStore::readCurrency(const QString& key, const QString& name) const {
    auto v = readValue(root_, key, name, Kind::Currency);
    if (!v) return std::nullopt;
    bool ok = false;
    qlonglong n = v->text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int64_t(n);
}

std::optional<double> SettingsStore::readDouble(const QString& key, const QString& name) const {
    auto v = readValue(root_, key, name, Kind::Double);
    if (!v) return std::nullopt;
    bool ok = false;
    double d = v->text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

bool SettingsStore::writeString(const QString& key, const QString& name, const QString& value) {
    return writeValue(root_, key, name, Value{Kind::String, value});
}

bool SettingsStore::writeInteger(const QString& key, const QString& name, int32_t value) {
    return writeValue(root_, key, name, Value{Kind::Integer, QString::number(value)});
}

bool SettingsStore::writeCurrency(const QString& key, const QString& name, int64_t value) {
    return writeValue(root_, key, name, Value{Kind::Currency, QString::number(qlonglong(value))});
}

bool SettingsStore::writeDouble(const QString& key, const QString& name, double value) {
    return writeValue(root_, key, name, Value{Kind::Double, QString::number(value, 'g', 17)});
}

bool SettingsStore::removeValue(const QString& key, const QString& name) {
    const QString k = normalKey(key);
    return modify(root_, [&](Sections& sections) {
        Section* s = findSection(sections, k);
        if (!s) return false;
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
            if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
                s->entries.erase(it);
                return true;
            }
        }
        return false;
    });
}

bool SettingsStore::removeKey(const QString& key) {
    const QString k = normalKey(key);
    if (!validKey(k)) return false;
    const QString below = k + QLatin1Char('\\');
    return modify(root_, [&](Sections& sections) {
        const auto doomed = [&](const Section& s) {
            const QString name = normalKey(s.key);
            return name.compare(k, Qt::CaseInsensitive) == 0 || name.startsWith(below, Qt::CaseInsensitive);
        };
        const auto before = sections.size();
        std::erase_if(sections, doomed);
        return sections.size() != before;
    });
}

bool SettingsStore::keyExists(const QString& key) const {
    LockedState st(root_);
    return findSection(st->sections, normalKey(key)) != nullptr;
}

QStringList SettingsStore::valueNames(const QString& key) const {
    LockedState st(root_);
    QStringList out;
    if (Section* s = findSection(st->sections, normalKey(key)))
        for (const auto& e : s->entries) out << e.name;
    return out;
}

SettingsWriteGroup::SettingsWriteGroup(SettingsRoot root) : root_(root) {
    int& depth = threadGroups.depth[root == SettingsRoot::Machine ? 0 : 1];
    outermost_ = depth == 0;
    ++depth;
}

SettingsWriteGroup::~SettingsWriteGroup() {
    write();
    --threadGroups.depth[root_ == SettingsRoot::Machine ? 0 : 1];
}

bool SettingsWriteGroup::write() { return outermost_ ? writeGathered(root_) : true; }

SettingsReadGroup::SettingsReadGroup(SettingsRoot root) : root_(root) {
    ++threadReads.depth[root == SettingsRoot::Machine ? 0 : 1];
}

SettingsReadGroup::~SettingsReadGroup() {
    const int r = root_ == SettingsRoot::Machine ? 0 : 1;
    if (--threadReads.depth[r] == 0) threadReads.looked[r] = false;
}

} // namespace platform
