#include "setup/system/programinstall.h"

#include "dispatch/maintimer.h"
#include "setup/system/rplimport.h"

namespace setup::system {

void InstallIntoProgram() {
    RegisterBuiltInRPLLineKinds();
    dispatch::MinuteJobs().runProgramRPLFile = [] { RunProgramRPLFile(); };
}

} // namespace setup::system
