/*
 * Loads the values of one settings key into two parallel lists of names and texts, which callers
 * read and edit in memory until Save writes them back. Loading has to come first: the Field
 * methods see only the lists, while the RegField methods ask the store directly. A derived
 * director finds the database settings and calls the setup program when they are missing. The rest
 * scrambles text such as the stored password, looks up named parameters, and copies or removes
 * whole keys.
 */
#include "framework/db/registrydirector.h"

#include "framework/db/dialect.h"
#include "platform/cp1252.h"

#ifndef CORVIX_SCRAMBLE_START
#error "the scrambler's values come from the build (framework/db/CMakeLists.txt)"
#endif

namespace framework::db {

namespace {
// CurrentUser and Users share the user store; any other root means the machine store.
platform::SettingsStore& storeOf(TRegistryRoot root) {
    return root == TRegistryRoot::CurrentUser || root == TRegistryRoot::Users ? platform::SettingsStore::user()
                                                                              : platform::SettingsStore::machine();
}

// Text is tried first, then a whole number given in decimal. A value of neither kind, or a missing
// one, reads as empty.
QString textOf(const platform::SettingsStore& s, const QString& key, const QString& name) {
    if (auto v = s.readString(key, name))
        return *v;
    if (auto v = s.readInteger(key, name))
        return QString::number(*v);
    return {};
}

// Both directions of the scrambling use these three values, so a build with different ones cannot
// read text stored by an earlier build.
constexpr quint16 kStart = CORVIX_SCRAMBLE_START;
constexpr quint16 kMultiplier = CORVIX_SCRAMBLE_MULTIPLIER;
constexpr quint16 kAddend = CORVIX_SCRAMBLE_ADDEND;
} // namespace

platform::SettingsStore& TRegistryDirector::store() const { return storeOf(root_); }

bool TRegistryDirector::open(const QString& keyPath, bool canCreate, bool readOnly) {
    platform::SettingsStore& s = storeOf(root_);
    // A missing key is accepted only for a writable load that may create it. On refusal the key
    // and lists loaded before stay as they were.
    if (!s.keyExists(keyPath) && !(canCreate && !readOnly))
        return false;
    // Nothing is created here; the key is only noted, and it has to be set before Reload, which
    // reads from it.
    key_ = keyPath;
    open_ = true;
    ReadOnly = readOnly;
    return Reload();
}

bool TRegistryDirector::LoadReadOnly(const QString& keyPath) { return open(keyPath, false, true); }

bool TRegistryDirector::Load(const QString& keyPath, bool canCreate) { return open(keyPath, canCreate, false); }

// Drops edits not yet saved. Each name gets exactly one text, an empty one if need be, which keeps
// both lists in step.
bool TRegistryDirector::Reload() {
    const platform::SettingsStore& s = store();
    KeyNames.clear();
    ValueNames = s.valueNames(key_);
    Values.clear();
    for (const QString& n : ValueNames)
        Values << textOf(s, key_, n);
    return true;
}

// Writes each listed value as text, also one that was read as a number. Values in the store that
// are not in the list are left alone.
bool TRegistryDirector::Save() {
    if (ReadOnly || !open_)
        return false;
    platform::SettingsStore& s = store();
    for (int i = 0; i < ValueNames.size(); ++i)
        s.writeString(key_, ValueNames[i], Values.value(i));
    return true;
}

// Letter case is ignored, and the first match counts.
int TRegistryDirector::indexOf(const QString& name) const {
    for (int i = 0; i < ValueNames.size(); ++i)
        if (ValueNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TRegistryDirector::FieldExists(const QString& name) const { return indexOf(name) >= 0; }

QString TRegistryDirector::FieldValue(const QString& name) const {
    const int i = indexOf(name);
    return i >= 0 ? Values.value(i) : QString();
}

// Changes the lists only. The result tells whether the name was there already: true for a replaced
// value, false for an added one.
bool TRegistryDirector::SetValue(const QString& name, const QString& value) {
    const int i = indexOf(name);
    if (i >= 0) {
        Values[i] = value;
        return true;
    }
    ValueNames << name;
    Values << value;
    return false;
}

// A value that is already filled is kept, and the answer is still true, since it reports that the
// name exists and not that it changed.
bool TRegistryDirector::SetValueIfEmpty(const QString& name, const QString& value) {
    const int i = indexOf(name);
    if (i >= 0) {
        if (Values[i].isEmpty())
            Values[i] = value;
        return true;
    }
    ValueNames << name;
    Values << value;
    return false;
}

bool TRegistryDirector::RegFieldExists(const QString& name) const {
    return open_ && store().valueNames(key_).contains(name, Qt::CaseInsensitive);
}

QString TRegistryDirector::RegFieldValue(const QString& name) const {
    return open_ ? textOf(store(), key_, name) : QString();
}

// Success is judged by asking the store again, so a name that was never there also gives true. The
// loaded lists keep their entry, and a later Save would write it back.
bool TRegistryDirector::RegFieldDelete(const QString& name) {
    if (!open_)
        return false;
    store().removeValue(key_, name);
    return !RegFieldExists(name);
}

std::function<bool(const QString&)>& SetupProgram() {
    static std::function<bool(const QString&)> program = [](const QString&) { return false; };
    return program;
}

// Without forceSetup the key is tried, then tried again after the " kill" call, and only then is "
// connection" called. With forceSetup it goes straight to " connection". The launcher's answers
// are not used; the last load decides.
bool TVeyraRegistryDirector::Direct(bool readOnly, bool forceSetup) {
    SetRootKeyLOCAL_MACHINE();
    bool found = false;
    if (!forceSetup)
        found = LoadReadOnly(kPalomirKey);
    if (!found) {
        if (!forceSetup) {
            SetupProgram()(QStringLiteral(" kill"));
            found = LoadReadOnly(kPalomirKey);
        }
        if (!found)
            SetupProgram()(QStringLiteral(" connection"));
    }
    // A read-only load fails if the key is still missing, while the writable one goes on with
    // empty lists.
    return readOnly ? LoadReadOnly(kPalomirKey) : Load(kPalomirKey, true);
}

QString TVeyraRegistryDirector::GetPassword() const { return Decrypt(FieldValue(QStringLiteral("DatabasePassword"))); }

QByteArray EncryptBytes(const QByteArray& plain) {
    QByteArray out(plain.size(), '\0');
    quint16 state = kStart;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The high byte of the state masks the plain byte: with a state of 0x1234, 0x41 becomes
        // 0x41 ^ 0x12 = 0x53.
        const quint8 c = quint8(plain[i]) ^ quint8(state >> 8);
        out[i] = char(c);
        state = quint16((state + c) * kMultiplier + kAddend);
    }
    return out;
}

QByteArray DecryptBytes(const QByteArray& scrambled) {
    QByteArray out(scrambled.size(), '\0');
    quint16 state = kStart;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const quint8 c = quint8(scrambled[i]);
        out[i] = char(c ^ quint8(state >> 8));
        // The state advances on the scrambled byte, as in EncryptBytes. Feeding in the plain byte
        // here would spoil everything after the first byte.
        state = quint16((state + c) * kMultiplier + kAddend);
    }
    return out;
}

// Latin-1 maps each scrambled byte to the character of the same number, so none is lost in the
// string. Only the plain text goes through code page 1252; Decrypt undoes the two steps in reverse
// order.
QString Encrypt(const QString& text) { return QString::fromLatin1(EncryptBytes(platform::toCp1252(text))); }

QString Decrypt(const QString& text) { return platform::fromCp1252(DecryptBytes(text.toLatin1())); }

QString TParameterDirector::ValueByName(const QString& name) const {
    // Searches from the end, so the last of several equal names wins. Letter case matters here,
    // unlike in the registry lists.
    for (int i = int(Names.size()) - 1; i >= 0; --i)
        if (Names[i] == name)
            return Values.value(i);
    return {};
}

// Numbers start at 1: 1 gives the first value, while 0 or a number past the end gives an empty
// string.
QString TParameterDirector::ValueByNumber(int number) const {
    return number >= 1 && number <= Values.size() ? Values[number - 1] : QString();
}

bool MoveRegistryKey(TRegistryRoot root, const QString& source, const QString& destination, bool deleteSource) {
    // The settings store lists no sub-keys, so the key's own values move.
    TRegistryDirector from, to;
    auto setRoot = [root](TRegistryDirector& d) {
        if (root == TRegistryRoot::CurrentUser || root == TRegistryRoot::Users)
            d.SetRootKeyCURRENT_USER();
        else
            d.SetRootKeyLOCAL_MACHINE();
    };
    setRoot(from);
    setRoot(to);
    // The source has to exist, while the destination may be new.
    if (!from.Load(source, false) || !to.Load(destination, true))
        return false;
    // The lists loaded from the destination are replaced, so Save writes just the source's values;
    // others already stored there remain.
    to.ValueNames = from.ValueNames;
    to.Values = from.Values;
    return to.Save();
}

void DeleteRegistryKey(TRegistryRoot root, const QString& keyPath, const QString& subKey) {
    platform::SettingsStore& s = storeOf(root);
    if (!s.keyExists(keyPath))
        return;
    QString path = keyPath;
    // Exactly one separator joins the parts, whether or not the parent path ends with one.
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    s.removeKey(path + subKey);
}

// Blanks around the number are ignored: " 30 " gives 30. A missing value, "abc", "0" and "-5" all
// give the default.
int ConnectTimeoutSetting(const TVeyraRegistryDirector& settings) {
    bool ok = false;
    const int seconds = settings.FieldValue(QStringLiteral("ConnectTimeout")).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultConnectTimeoutSeconds;
}

} // namespace framework::db
