#include "modules/location/programinstall.h"

#include <memory>

#include "modules/location/corvixmodule.h"
#include "modules/location/locationdata.h"
#include "services/programhooks.h"

namespace modules::location {

void InstallIntoProgram() {
    DeclareLocationTables();
    services::ProgramHooks& h = services::Hooks();
    auto setup = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [setup] {
        if (*setup)
            (*setup)();
        LocationModuleLocalInit();
    };
    auto finalise = std::make_shared<platform::Hook<void()>>(h.finaliseModuleInterfaces);
    h.finaliseModuleInterfaces = [finalise] {
        LocationModuleLocalFinit();
        if (*finalise)
            (*finalise)();
    };
}

} // namespace modules::location
