#pragma once
// The till side's registry helpers: one value at a time under
// "\Software\Kelvo POS\Corvix\<section>\" of the machine or the user store.
// A reader gets the stored value or the caller's default, never an error (a
// value of another kind counts as missing); a writer creates the section when
// needed and answers whether the value was stored. No state, no caching: any
// thread may call them at any time.

#include <cstdint>
#include <QString>

#include "platform/settings.h"

namespace services {

using RegHive = platform::SettingsRoot;
constexpr RegHive HKEY_LOCAL_MACHINE = platform::SettingsRoot::Machine;
constexpr RegHive HKEY_CURRENT_USER = platform::SettingsRoot::User;

// Currency: the amount times 10000.
using Currency = int64_t;

// The key of a section: "\Software\Kelvo POS\Corvix\<section>\".
QString RegSectionKey(const QString& section);

QString ReadRegString(const QString& name, const QString& section, RegHive hive);
bool WriteRegString(const QString& name, const QString& value, const QString& section, RegHive hive);
int32_t ReadRegInteger(const QString& name, const QString& section, RegHive hive, int32_t defaultValue);
bool WriteRegInteger(const QString& name, int32_t value, const QString& section, RegHive hive);
Currency ReadRegCurrency(const QString& name, const QString& section, RegHive hive, Currency defaultValue);
bool WriteRegCurrency(const QString& name, Currency value, const QString& section, RegHive hive);
double ReadRegFloat(const QString& name, const QString& section, RegHive hive);
bool WriteRegFloat(const QString& name, double value, const QString& section, RegHive hive);

// Sections of the till side.
namespace regsection {
inline const QString SystemSettings = QStringLiteral("System Settings");  // machine
inline const QString TimeAttendance = QStringLiteral("TimeAttendance");   // machine
inline const QString PrinterError = QStringLiteral("PrinterError");       // machine
inline const QString StatusBar = QStringLiteral("StatusBar");             // user
inline const QString MainProperties = QStringLiteral("MainProperties");   // user
inline const QString Grids = QStringLiteral("Grids");
inline const QString Forms = QStringLiteral("Forms");
inline const QString CommSettings = QStringLiteral("Comm Settings");
inline const QString Keypad = QStringLiteral("Keypad");
inline const QString Logon = QStringLiteral("Logon");
} // namespace regsection

// A value kept through the helpers, with the default its readers pass.
struct RegValueDefault {
    const char* section;
    RegHive hive;
    const char* name;
    enum Kind { Text, Integer, CurrencyValue, Float } kind;
    int32_t integerDefault;
};

// Every value of the till side's own sections ("System Settings",
// "TimeAttendance", "PrinterError", "StatusBar") with its kind and default.
const RegValueDefault* RegValueDefaults(int& count);
// The default of a listed integer value; 0 for one not listed.
int32_t RegIntegerDefault(const QString& section, const QString& name);

} // namespace services
