#pragma once
// What start-up, the main window's lifecycle and exit need of the folders
// that serve them (local database, links and servers, the module library
// binder, the business-object services). The shell calls them without
// naming those folders; each folder's installer fills its own, and the
// program entry runs every installer before the program runs. A hook left
// empty means that part is not in this program and its step is skipped.
//
// Every hook is called on the main thread, in the order the lifecycle gives.

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

#include "platform/hooks.h"

#include <array>

namespace platform { class LocalQuery; }
namespace tillstore { class TillStruct; }

namespace services {

// The analysis edition's PLU cost upgrade runs through the local database's
// general query; the program hands in how to reach it.
class PluCostQueries {
public:
    virtual ~PluCostQueries() = default;
    virtual void exec(const QString& sql) = 0;
    // Rows of a select of "ID" and "Cost", in order.
    virtual void forEachIdCost(const QString& sql, const std::function<void(int32_t id, int32_t cost)>& row) = 0;
    // Writes one PLU record back to the local PLU table.
    virtual void savePlu(const uint8_t* record, int32_t id) = 0;
};


struct ProgramHooks {
    // ---- start-up and exit (program entry)
    // The data-access library's path (program folder + "Quenby.dll").
    platform::Hook<void(const QString& path)> setDataAccessLibraryPath{"shell.setDataAccessLibraryPath"};
    // The binder's list of loaded libraries, created with the activity queue.
    platform::Hook<void()> createLoadedLibraries{"shell.createLoadedLibraries"};
    // Exit: the binder releases its libraries in load order.
    platform::Hook<void()> unloadLoadedLibraries{"shell.unloadLoadedLibraries"};

    // ---- main window creation
    // SQL edition: load the data-access library, hand it the update
    // procedure and information, set up the location and data-access module
    // interfaces and the workstation's menu items.
    platform::Hook<void()> sqlEditionSetup{"shell.sqlEditionSetup"};
    // The suite module's restore call: recreates the orders whose IDs the
    // text holds (one per line) and returns when that has ended.
    platform::Hook<void(const char* orderIds)> suiteRestore{"shell.suiteRestore"};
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
    // The till lists of the till setup dialog and the till manager, each when
    // its window is open: the online states changed, a till record was added
    // for a till heard from, a till's pending updates changed. Main thread.
    platform::Hook<void()> refreshTillLists{"setup.refreshTillLists"};
    platform::Hook<void(uint16_t tillId)> tillRecordAdded{"setup.tillRecordAdded"};
    platform::Hook<void()> refreshUpdateColumn{"setup.refreshUpdateColumn"};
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

// What the window's commands reach in the folders that serve them. Their
// installers fill these in; an empty one leaves its part out (no tool-button table:
// an empty tool bar; no RPL export or reporting program: the command does
// nothing).
struct MainWindowServices {
    // The general query of the local database (the tool-button table's).
    platform::Hook<platform::LocalQuery*()> generalQuery{"shell.generalQuery"};
    platform::Hook<void(const QString& fileName, const std::array<bool, 14>& sections)> exportRPLFile{"shell.exportRPLFile"};
    platform::Hook<void()> openFerrow{"shell.openFerrow"};
    // 0x8066: cancel the call of the port object's modem and answer again.
    platform::Hook<void(int32_t portIndex)> modemReset{"shell.modemReset"};
};
MainWindowServices& MainServices();

// One row of the boot log for a till that reports a cold boot or a reset,
// written through the installed boot-log writer; false when it was not.
bool InsertBootLogRow(const tillstore::TillStruct* till, uint8_t resetType);

} // namespace services
