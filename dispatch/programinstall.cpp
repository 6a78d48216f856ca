#include "dispatch/programinstall.h"

#include "dispatch/localport.h"
#include "dispatch/maintimer.h"
#include "dispatch/processqueue.h"
#include "dispatch/schedules.h"
#include "tillstore/tilllookup.h"
#include "shell/programhooks.h"

namespace dispatch {

void InstallIntoProgram() {
    InstallLocalPortTextSender();
    shell::ProgramHooks& hooks = shell::Hooks();
    hooks.mainTimerTick = [] { ProgramMainTimer().Tick(); };
    auto terminate = hooks.terminateProcessingThread.function();
    hooks.terminateProcessingThread = [terminate] {
        if (terminate) terminate();
        TerminateProcessingThread();
    };
}

} // namespace dispatch
