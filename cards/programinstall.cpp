#include "cards/programinstall.h"

#include "cards/cardworkers.h"
#include "dispatch/families.h"
#include "services/workers.h"

namespace cards {

namespace {
CardWorkers* workers = nullptr;
}

void InstallIntoProgram() {
    static CardWorkers programWorkers;
    workers = &programWorkers;
    dispatch::RegisterCardApproval(workers);
    // Shutdown asks them to give up their waits and joins them in time.
    services::RegisterWorker({QStringLiteral("card requests"), [] { workers->Stop(); },
                              [](std::chrono::milliseconds limit) { return workers->Join(limit); }});
}

bool StopCardWorkers(std::chrono::milliseconds limit) {
    if (!workers) return true;
    workers->Stop();
    return workers->Join(limit);
}

CardWorkers* ProgramCardWorkers() { return workers; }

} // namespace cards
