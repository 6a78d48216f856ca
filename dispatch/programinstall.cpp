#include "dispatch/programinstall.h"

#include "dispatch/localport.h"
#include "dispatch/maintimer.h"
#include "dispatch/printredirection.h"
#include "dispatch/processqueue.h"
#include "dispatch/schedules.h"
#include "links/fsalestats.h"
#include "links/mainlinks.h"
#include "services/programhooks.h"
#include "tillstore/tilllookup.h"

namespace dispatch {

void InstallIntoProgram() {
    InstallLocalPortTextSender();
    services::ProgramHooks& hooks = services::Hooks();
    hooks.mainTimerTick = [] { ProgramMainTimer().Tick(); };
    MinuteJobServices& jobs = MinuteJobs();
    jobs.resendRedirectedPrints = [] { ResendRedirectedPrints(); };
    jobs.resetSaleStats = [] {
        if (links::TSaleStats* stats = links::SaleStats()) {
            stats->Reset();
            links::UpdateSaleStatsPanels();
        }
    };
    auto terminate = hooks.terminateProcessingThread.function();
    hooks.terminateProcessingThread = [terminate] {
        if (terminate) terminate();
        TerminateProcessingThread();
    };
}

} // namespace dispatch
