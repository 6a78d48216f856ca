#include "cards/programinstall.h"

#include "cards/cardworkers.h"
#include "dispatch/families.h"

namespace cards {

namespace {
CardWorkers* workers = nullptr;
}

void InstallIntoProgram() {
    static CardWorkers programWorkers;
    workers = &programWorkers;
    dispatch::RegisterCardApproval(workers);
}

bool StopCardWorkers(std::chrono::milliseconds limit) {
    if (!workers) return true;
    workers->Stop();
    return workers->Join(limit);
}

CardWorkers* ProgramCardWorkers() { return workers; }

} // namespace cards
