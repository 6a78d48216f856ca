/*
 * Hooks the location module into the program's start and end. InstallIntoProgram replaces two
 * program hooks with functions that also call the earlier ones, so other parts can chain in the
 * same way.
 */
#include "modules/location/programinstall.h"

#include <memory>

#include "modules/location/corvixmodule.h"
#include "modules/location/locationdata.h"
#include "platform/cp1252.h"
#include "services/backofficestart.h"
#include "services/programhooks.h"

namespace modules::location {

void InstallIntoProgram() {
    DeclareLocationTables();
    services::ProgramHooks& h = services::Hooks();
    // The earlier hook is copied out before it is overwritten, and the new function shares
    // ownership of that copy.
    auto setup = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [setup] {
        if (*setup)
            (*setup)();
        // On the back-office start's worker, tried again until it starts.
        services::AddBackOfficeStartStep({QStringLiteral("the location module"), [](QString& why) {
                                              if (LocationModuleLocalInit())
                                                  return true;
                                              int32_t id = 0;
                                              char message[256] = {};
                                              GetResult(&id, message);
                                              // Byte 0 holds the length and the text starts at
                                              // byte 1, so 3, a, b, c reads as "abc". ID 0 leaves
                                              // why untouched.
                                              if (id != 0)
                                                  why = platform::fromCp1252(message + 1, uint8_t(message[0]));
                                              return false;
                                          }});
    };
    auto finalise = std::make_shared<platform::Hook<void()>>(h.finaliseModuleInterfaces);
    h.finaliseModuleInterfaces = [finalise] {
        // The module stops before the earlier finalisers, the reverse of the set-up order.
        LocationModuleLocalFinit();
        if (*finalise)
            (*finalise)();
    };
}

} // namespace modules::location
