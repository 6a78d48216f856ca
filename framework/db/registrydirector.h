#pragma once
// Registry directors over the settings store, the back-office connection
// settings and the password scrambler.
//
// TRegistryDirector caches one key of the machine or user settings as text:
// a text value as it is, a 32-bit integer as its decimal text, any other
// kind as empty text. Save writes every cached value back as text. One
// owner, one thread.
//
// TVeyraRegistryDirector reads the sibling product's connection settings
// ("Software\Kelvo POS\Palomir\" in the machine settings): ServerName,
// DatabaseName, DatabaseLogin, the scrambled DatabasePassword, and the
// engine (Backend: "SQLite" or "PostgreSQL") with its database File. When
// they are missing it runs the set-up program (SetupProgram below).

#include <functional>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/settings.h"

namespace framework::db {

enum class TRegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

class TRegistryDirector {
public:
    TRegistryDirector() = default;
    virtual ~TRegistryDirector() = default;

    bool ReadOnly = false;
    QStringList KeyNames; // sub-keys of the open key (the settings store lists none)
    QStringList ValueNames;
    QStringList Values;

    void SetRootKeyCLASSES_ROOT() { root_ = TRegistryRoot::ClassesRoot; }
    void SetRootKeyCURRENT_USER() { root_ = TRegistryRoot::CurrentUser; }
    void SetRootKeyLOCAL_MACHINE() { root_ = TRegistryRoot::LocalMachine; }
    void SetRootKeyUSERS() { root_ = TRegistryRoot::Users; }
    void SetRootKeyCURRENT_CONFIG() { root_ = TRegistryRoot::CurrentConfig; }
    void SetRootKeyDYN_DATA() { root_ = TRegistryRoot::DynData; }
    TRegistryRoot GetRootKey() const { return root_; }
    QString GetKeyPath() const { return key_; }

    bool LoadReadOnly(const QString& keyPath);
    bool Load(const QString& keyPath, bool canCreate);
    bool Reload();
    bool Save();
    bool FieldExists(const QString& name) const;
    QString FieldValue(const QString& name) const;
    bool SetValue(const QString& name, const QString& value);
    bool SetValueIfEmpty(const QString& name, const QString& value);
    bool RegFieldExists(const QString& name) const;
    QString RegFieldValue(const QString& name) const;
    bool RegFieldDelete(const QString& name);
    void GetKeyNames(QStringList& names) const { names = KeyNames; }
    void MoveKey(const QString&, const QString&, bool) {}
    virtual bool Direct() { return false; }

protected:
    platform::SettingsStore& store() const;

private:
    bool open(const QString& keyPath, bool canCreate, bool readOnly);
    int indexOf(const QString& name) const;
    TRegistryRoot root_ = TRegistryRoot::CurrentUser;
    QString key_;
    bool open_ = false;
};

inline const QString kPalomirKey = QStringLiteral("Software\\Kelvo POS\\Palomir\\");

class TVeyraRegistryDirector : public TRegistryDirector {
public:
    using TRegistryDirector::Direct;
    // Loads the connection settings; runs the set-up program when they are
    // missing (mode " kill" first, then " connection") or when forced.
    bool Direct(bool readOnly, bool forceSetup);
    // The descrambled password; empty when none is stored.
    QString GetPassword() const;
};

// The connection settings' ConnectTimeout: whole seconds, the default when
// absent or not a number above 0.
int ConnectTimeoutSetting(const TVeyraRegistryDirector& settings);

// The set-up program: runs it with its arguments (" kill", " connection")
// and waits; false when it could not be run. The program entry fills it;
// until then nothing runs.
std::function<bool(const QString& arguments)>& SetupProgram();

// The password scrambler: one output byte per input byte, any byte value.
QByteArray EncryptBytes(const QByteArray& plain);
QByteArray DecryptBytes(const QByteArray& scrambled);
// Texts through Windows-1252, the scrambled form held one character per byte.
QString Encrypt(const QString& text);
QString Decrypt(const QString& text);

class TParameterDirector {
public:
    explicit TParameterDirector(const QString& parameterText) : ParameterText(parameterText) {}
    QString ParameterText;
    QStringList Names, Values;
    bool NameExists(const QString& name) const { return Names.contains(name); }
    bool ValueExists(const QString& value) const { return Values.contains(value); }
    QString ValueByName(const QString& name) const;
    QString ValueByNumber(int number) const;
};

// Copies the key's values to the destination as text values.
bool MoveRegistryKey(TRegistryRoot root, const QString& source, const QString& destination, bool deleteSource);
void DeleteRegistryKey(TRegistryRoot root, const QString& keyPath, const QString& subKey);

} // namespace framework::db
