#include "dataaccess/programinstall.h"

#include <memory>

#include "dataaccess/quenby.h"
#include "objects/events/eventkinds.h"
#include "services/programhooks.h"

namespace dataaccess {

void InstallIntoProgram() {
    objects::InstallStockKinds();
    objects::InstallEventKinds();
    services::ProgramHooks& h = services::Hooks();
    auto binding = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [binding] {
        if (*binding)
            (*binding)();
        // The program links the library the binder opens by name: one module.
        LocalInit();
    };
}

} // namespace dataaccess
