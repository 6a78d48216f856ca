#pragma once
// The settings store that stands in for the registry: a machine store and a
// user store, each an INI file in the settings folder (CORVIX_SETTINGS, or
// "settings/" in the program folder). Keys are registry-style paths such as
// "Software\Kelvo POS\Corvix\System Settings"; values are typed (text,
// 32-bit integer, currency as int64 x 10000, double). A value stored with one
// type reads as missing through another. A store that exists but cannot be
// read or parsed is never written over: a copy is kept beside it, the
// journal names both, and writes answer false until the file is mended.
// New files are owner-only in an owner-only folder. Safe from any thread.

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

namespace platform {

enum class SettingsRoot { Machine, User };

class SettingsStore {
public:
    static SettingsStore& machine();
    static SettingsStore& user();
    static SettingsStore& of(SettingsRoot root) { return root == SettingsRoot::Machine ? machine() : user(); }

    std::optional<QString> readString(const QString& key, const QString& name) const;
    std::optional<int32_t> readInteger(const QString& key, const QString& name) const;
    std::optional<int64_t> readCurrency(const QString& key, const QString& name) const;
    std::optional<double> readDouble(const QString& key, const QString& name) const;

    bool writeString(const QString& key, const QString& name, const QString& value);
    bool writeInteger(const QString& key, const QString& name, int32_t value);
    bool writeCurrency(const QString& key, const QString& name, int64_t value);
    bool writeDouble(const QString& key, const QString& name, double value);

    bool removeValue(const QString& key, const QString& name);
    // Deletes the key with all its values and every key below it, as a
    // registry key is deleted. False when there was no such key or the store
    // could not be written (then nothing changed).
    bool removeKey(const QString& key);
    bool keyExists(const QString& key) const;
    QStringList valueNames(const QString& key) const;

    // The folder of both stores; follows the program folder unless
    // CORVIX_SETTINGS is set.
    static QString folder();
    // Re-reads the location (after the program folder changed).
    static void reset();

private:
    explicit SettingsStore(SettingsRoot root);
    SettingsRoot root_;
};

} // namespace platform
