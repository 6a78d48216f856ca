#pragma once
// The program's servers in a test listen where no other test program's can:
// the till interface (8885), the threaded till server (8888), the ECM server
// (8884) and ECM discovery (8890) listen by default on every address at a
// fixed port, so two runs side by side would contend for them ("Exception
// opening ..."). A server whose address and port the test left unset gets an
// address of this test program's own loopback block and a port the system
// picks; a place the test named, even in part, is left as it is.

#include <QDir>
#include <QString>

#include "platform/settings.h"
#include "tests/support/loopback.h"

namespace programtest {

// Into the machine settings of the settings folder in force.
inline void GiveServersTheirOwnPlaces() {
    static const QString Key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
    static const char* const Places[][2] = {{"EthernetInterfaceAddress", "EthernetInterfacePort"},
                                            {"ThreadedTillServerAddress", "ThreadedTillServerPort"},
                                            {"ECMServerAddress", "ECMServerPort"},
                                            {"ECMDiscoveryAddress", "ECMDiscoveryPort"}};
    platform::SettingsStore& m = platform::SettingsStore::machine();
    for (const auto& [address, port] : Places) {
        if (m.readString(Key, QLatin1String(address)) || m.readInteger(Key, QLatin1String(port))) continue;
        m.writeString(Key, QLatin1String(address), testsupport::nextLoopbackAddress().toString());
        m.writeInteger(Key, QLatin1String(port), 0);
    }
}

// The same into the settings folder of a program folder (a run of the
// program out of process reads "settings/" there).
inline void GiveServersTheirOwnPlaces(const QString& programFolder) {
    const QByteArray held = qgetenv("CORVIX_SETTINGS");
    const bool wasSet = qEnvironmentVariableIsSet("CORVIX_SETTINGS");
    qputenv("CORVIX_SETTINGS", QDir(programFolder).filePath(QStringLiteral("settings")).toLocal8Bit());
    platform::SettingsStore::reset();
    GiveServersTheirOwnPlaces();
    if (wasSet)
        qputenv("CORVIX_SETTINGS", held);
    else
        qunsetenv("CORVIX_SETTINGS");
    platform::SettingsStore::reset();
}

} // namespace programtest
