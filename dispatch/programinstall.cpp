#include "dispatch/programinstall.h"

#include "dispatch/localport.h"
#include "dispatch/processqueue.h"
#include "shell/programhooks.h"

namespace dispatch {

void InstallIntoProgram() {
    InstallLocalPortTextSender();
    shell::ProgramHooks& hooks = shell::Hooks();
    auto start = hooks.startCommunications.function();
    hooks.startCommunications = [start](int what) {
        StartProcessingThread();
        return start ? start(what) : 0;
    };
    auto terminate = hooks.terminateProcessingThread.function();
    hooks.terminateProcessingThread = [terminate] {
        if (terminate) terminate();
        TerminateProcessingThread();
    };
}

} // namespace dispatch
