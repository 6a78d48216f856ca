#include "tillstore/programvalues.h"

#include <mutex>

namespace tillstore {

namespace {
std::mutex mu;
QString baseName = QStringLiteral("Corvix");
QString recordFileTitle = QStringLiteral("Corvix system file ");
bool settingsInSystemFolder = false;
QString systemDirectory;
} // namespace

QString BaseName() { std::lock_guard lk(mu); return baseName; }
void SetBaseName(const QString& name) { std::lock_guard lk(mu); baseName = name; }
QString RecordFileTitle() { std::lock_guard lk(mu); return recordFileTitle; }
void SetRecordFileTitle(const QString& title) { std::lock_guard lk(mu); recordFileTitle = title; }
bool SettingsInSystemFolder() { std::lock_guard lk(mu); return settingsInSystemFolder; }
void SetSettingsInSystemFolder(bool on) { std::lock_guard lk(mu); settingsInSystemFolder = on; }
QString SystemDirectory() { std::lock_guard lk(mu); return systemDirectory; }
void SetSystemDirectory(const QString& folder) {
    std::lock_guard lk(mu);
    systemDirectory = folder;
    if (!systemDirectory.isEmpty() && !systemDirectory.endsWith('/')) systemDirectory += '/';
}

} // namespace tillstore
