#include "dataaccess/programinstall.h"

#include <memory>

#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/setupstep.h"
#include "objects/events/eventkinds.h"
#include "services/programhooks.h"

namespace dataaccess {

void InstallIntoProgram() {
    // Declared after the venue kinds, so their columns join any the other
    // kinds declare for the same tables.
    objects::rows::InstallTillKinds();
    objects::rows::InstallStockKinds();
    objects::rows::InstallEventKinds();
    InstallDataAccessKinds();
    services::ProgramHooks& h = services::Hooks();
    auto binding = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [binding] {
        if (*binding)
            (*binding)();
        StartDataAccessModule();
    };
}

bool StartDataAccessModule() {
    // The program links the library the binder opens by name: one module.
    if (!LocalInit())
        return false;
    // Reached, a back office of an older version is brought to the
    // program's tables (the program declares them all; the library knows
    // its own only) before the module serves from them: the update timer
    // and the tills come after this.
    framework::db::WidenBackOfficeAtStart();
    // The till update handler's timer runs the priority pass on the main
    // thread from here on.
    UpdateTimer(1);
    return true;
}

} // namespace dataaccess
