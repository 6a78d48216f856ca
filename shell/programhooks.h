#pragma once
// What start-up, the main window's lifecycle and exit need of the layers
// built above the shell (local database, links and servers, the module
// library binder, the business-object services). The program entry fills
// these in from those layers before it runs the program; a hook left empty
// means that part is not in this program and its step is skipped.
//
// Every hook is called on the main thread, in the order the lifecycle gives.

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

namespace shell {

class PluCostQueries;

struct ProgramHooks {
    // ---- start-up and exit (program entry)
    // The data-access library's path (program folder + "Quenby.dll").
    std::function<void(const QString& path)> setDataAccessLibraryPath;
    // The binder's list of loaded libraries, created with the activity queue.
    std::function<void()> createLoadedLibraries;
    // Exit: the binder releases its libraries in load order.
    std::function<void()> unloadLoadedLibraries;
    // The local database alias folder, created or moved (full path).
    std::function<void(const QString& aliasFolder)> pointAlias;

    // ---- main window creation
    // SQL edition: load the data-access library, hand it the update
    // procedure and information, set up the location and data-access module
    // interfaces and the workstation's menu items.
    std::function<void()> sqlEditionSetup;
    // A back-office system option's value (SQL mode), nothing when unknown.
    std::function<std::optional<QString>(int option)> systemOption;
    // The kitchen-monitor library's initialisation; whether it answered.
    std::function<bool()> kitchenMonitorInit;
    // Connects the local database and creates or upgrades the local tables
    // (throws on a failure that ends the schema work).
    std::function<void(bool kitchenMonitor)> buildLocalTables;
    // The general query of the local database, for the PLU cost upgrade.
    std::function<PluCostQueries*()> pluCostQueries;
    // Screen library version check, initialisation and finalisation.
    std::function<void()> lorvetCheckVersion;
    std::function<void()> lorvetInit;
    std::function<void()> lorvetFinit;
    // SQL mode, before the settings are saved: whether any update bit is set.
    std::function<void(bool anyUpdateBit)> reportUpdateState;
    // Clears the twelve port slots.
    std::function<void()> clearPortSlots;
    // Starts the ports, servers and the message-processing thread; answers
    // the communications' result.
    std::function<int(int what)> startCommunications;

    // ---- main window destruction
    // Closes the four socket servers.
    std::function<void()> closeServers;
    // Asks the message-processing thread to end.
    std::function<void()> terminateProcessingThread;
    // Takes the event handlers off every port object, closes and frees them.
    std::function<void()> closePorts;
    // SQL mode: reports one till offline to the back office.
    std::function<void(uint16_t tillId)> reportTillOffline;
    // Closes the local database.
    std::function<void()> closeLocalDatabase;
    // Finalises the location and data-access module interfaces.
    std::function<void()> finaliseModuleInterfaces;

    // ---- closing
    // Whether a module library reports a dialog that cannot close yet.
    std::function<bool()> modifyDialogsOpen;
    // The logon check of the main window.
    std::function<void()> showLogon;
};

// The program's hooks (empty until the entry installs them).
ProgramHooks& Hooks();

} // namespace shell
