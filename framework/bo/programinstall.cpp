/*
 * Registers a factory that makes a new TddProgress each time it is called.
 */
#include "framework/bo/programinstall.h"

#include "framework/app/appmgr.h"
#include "framework/bo/progress.h"

namespace framework::bo {

void InstallIntoProgram() {
    framework::SetProgressDirectorFactory([] { return std::make_unique<TddProgress>(); });
}

} // namespace framework::bo
