#include "dataaccess/programinstall.h"

#include <memory>

#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/setupstep.h"
#include "objects/events/eventkinds.h"
#include "platform/cp1252.h"
#include "services/backofficestart.h"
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
        // On the back-office start's worker, tried again until the back
        // office takes it.
        services::AddBackOfficeStartStep({QStringLiteral("the data-access module"), [](QString& why) {
                                              if (StartDataAccessModule())
                                                  return true;
                                              char buffer[256] = {};
                                              InitializeFailure(buffer);
                                              why = platform::fromCp1252(buffer + 1, uint8_t(buffer[0]));
                                              return false;
                                          }});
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
    // thread from here on (switched on there when this runs elsewhere).
    UpdateTimer(1);
    return true;
}

} // namespace dataaccess
