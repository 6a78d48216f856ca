#pragma once
// What start-up, the main window's lifecycle and exit need of the layers
// built above the shell (local database, links and servers, the module
// library binder, the business-object services). The program entry fills
// these in from those layers before it runs the program; a hook left empty
// means that part is not in this program and its step is skipped.
//
// Every hook is called on the main thread, in the order the lifecycle gives.

#include <cstdint>
#include <optional>
#include <QString>

#include "platform/hooks.h"

namespace tillstore { class TillStruct; }

namespace shell {

class PluCostQueries;

struct ProgramHooks {
    // ---- start-up and exit (program entry)
    // The data-access library's path (program folder + "Quenby.dll").
    platform::Hook<void(const QString& path)> setDataAccessLibraryPath{"shell.setDataAccessLibraryPath"};
    // The binder's list of loaded libraries, created with the activity queue.
    platform::Hook<void()> createLoadedLibraries{"shell.createLoadedLibraries"};
    // Exit: the binder releases its libraries in load order.
    platform::Hook<void()> unloadLoadedLibraries{"shell.unloadLoadedLibraries"};
    // The local database alias folder, created or moved (full path).
    platform::Hook<void(const QString& aliasFolder)> pointAlias{"shell.pointAlias"};

    // ---- main window creation
    // SQL edition: load the data-access library, hand it the update
    // procedure and information, set up the location and data-access module
    // interfaces and the workstation's menu items.
    platform::Hook<void()> sqlEditionSetup{"shell.sqlEditionSetup"};
    // A back-office system option's value (SQL mode), nothing when unknown.
    platform::Hook<std::optional<QString>(int option)> systemOption{"shell.systemOption"};
    // The kitchen-monitor library's initialisation; whether it answered.
    platform::Hook<bool()> kitchenMonitorInit{"shell.kitchenMonitorInit"};
    // Connects the local database and creates or upgrades the local tables
    // (throws on a failure that ends the schema work).
    platform::Hook<void(bool kitchenMonitor)> buildLocalTables{"shell.buildLocalTables"};
    // The general query of the local database, for the PLU cost upgrade.
    platform::Hook<PluCostQueries*()> pluCostQueries{"shell.pluCostQueries"};
    // Screen library version check, initialisation and finalisation.
    platform::Hook<void()> lorvetCheckVersion{"shell.lorvetCheckVersion"};
    platform::Hook<void()> lorvetInit{"shell.lorvetInit"};
    platform::Hook<void()> lorvetFinit{"shell.lorvetFinit"};
    // Closes the till's mirror window of the screen library (a till gone
    // offline).
    platform::Hook<void(uint16_t tillId)> lorvetRemove{"shell.lorvetRemove"};
    // SQL mode, before the settings are saved: whether any update bit is set.
    platform::Hook<void(bool anyUpdateBit)> reportUpdateState{"shell.reportUpdateState"};
    // Writes one boot-log row of a till through the general query of the
    // local database; false when it was not written.
    platform::Hook<bool(const tillstore::TillStruct* till, int32_t resetType)> insertBootLog{"shell.insertBootLog"};
    // Clears the twelve port slots.
    platform::Hook<void()> clearPortSlots{"shell.clearPortSlots"};
    // Starts the ports, servers and the message-processing thread; answers
    // the communications' result.
    platform::Hook<int(int what)> startCommunications{"shell.startCommunications"};
    // Timer1's periodic work of the message dispatch: once a second, with
    // the once-a-minute jobs when the minute has changed.
    platform::Hook<void()> mainTimerTick{"shell.mainTimerTick"};

    // ---- the main window's one-second timer
    // File mode: one update pass over the till records, as many steps as
    // the timer's interval allows.
    platform::Hook<void(int timerIntervalMs)> processTillUpdateRound{"shell.processTillUpdateRound"};

    // ---- main window destruction
    // Closes the four socket servers.
    platform::Hook<void()> closeServers{"shell.closeServers"};
    // Asks the message-processing thread to end.
    platform::Hook<void()> terminateProcessingThread{"shell.terminateProcessingThread"};
    // Takes the event handlers off every port object, closes and frees them.
    platform::Hook<void()> closePorts{"shell.closePorts"};
    // SQL mode: reports one till offline to the back office.
    platform::Hook<void(uint16_t tillId)> reportTillOffline{"shell.reportTillOffline"};
    // Closes the local database.
    platform::Hook<void()> closeLocalDatabase{"shell.closeLocalDatabase"};
    // Finalises the location and data-access module interfaces.
    platform::Hook<void()> finaliseModuleInterfaces{"shell.finaliseModuleInterfaces"};

    // ---- closing
    // Whether a module library reports a dialog that cannot close yet.
    platform::Hook<bool()> modifyDialogsOpen{"shell.modifyDialogsOpen"};
    // The logon check of the main window.
    platform::Hook<void()> showLogon{"shell.showLogon"};
};

// The program's hooks (empty until the entry installs them).
ProgramHooks& Hooks();

} // namespace shell
