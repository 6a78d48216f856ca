/*
 * Connects the card request workers to the rest of the program. Installing first scales the shared
 * approval waits, then hands one CardWorkers object to the dispatch and to the shutdown list, and
 * last gives the back office its two loyalty calls. The pointer set there is what stopping and
 * look-up use later.
 */
#include "cards/programinstall.h"

#include <cmath>

#include "backoffice/memberrequest.h"
#include "cards/cardworkers.h"
#include "cards/ftransthread.h"
#include "cards/storedvalue.h"
#include "dispatch/families.h"
#include "services/registry.h"
#include "services/workers.h"

namespace cards {

namespace {
// Null until InstallIntoProgram has run; StopCardWorkers then has nothing to wait for and answers
// true.
CardWorkers* workers = nullptr;
}

void InstallIntoProgram() {
    const double scale = services::ReadRegFloat(QLatin1String(ApprovalTimeScaleName), services::regsection::SystemSettings,
                                                services::HKEY_LOCAL_MACHINE);
    // A scale of 0.01 turns the 60000 ms program wait into 600 ms and the 500 ms poll into 5 ms.
    // The shared waits are multiplied in place, so a second call would scale them again.
    if (std::isfinite(scale) && scale > 0 && scale != 1) {
        ApprovalWaits& w = Waits();
        const auto scaled = [scale](std::chrono::milliseconds t) {
            return std::chrono::milliseconds(std::llround(double(t.count()) * scale));
        };
        w.program = scaled(w.program);
        w.answer = scaled(w.answer);
        w.poll = scaled(w.poll);
        w.lateAnswer = scaled(w.lateAnswer);
    }
    static CardWorkers programWorkers;
    workers = &programWorkers;
    dispatch::RegisterCardApproval(workers);
    // Shutdown asks them to give up their waits and joins them in time.
    services::RegisterWorker({QStringLiteral("card requests"), [] { workers->Stop(); },
                              [](std::chrono::milliseconds limit) { return workers->Join(limit); }});
    // The member worker of SQL mode asks the loyalty library in loyalty mode 3.
    backoffice::MemberLoyaltyLibrary& l = backoffice::LoyaltyLibrary();
    // No record stays no record, so the caller can tell it from a zero balance.
    l.requestLoyaltyRecord = [](uint32_t card) -> std::optional<backoffice::LoyaltyCard> {
        const std::optional<LoyaltyRecord> r = LoyaltyAccessCore::RequestLoyaltyRecord(int32_t(card));
        if (!r) return std::nullopt;
        return backoffice::LoyaltyCard{r->ID, r->Name, r->DollarBalance, r->DollarLimit, r->ConversionRatio,
                                       r->PointsBalance};
    };
    l.errorMessage = [] { return LoyaltyAccessCore::GetErrorMessage().value_or(QString()); };
}

bool StopCardWorkers(std::chrono::milliseconds limit) {
    if (!workers) return true;
    workers->Stop();
    return workers->Join(limit);
}

CardWorkers* ProgramCardWorkers() { return workers; }

} // namespace cards
