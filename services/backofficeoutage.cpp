/*
 * One process-wide flag and a counter, both behind one mutex, decide which call results become
 * journal lines. A BackOfficeCall copies the counter when constructed. Failed and Answered act
 * only if that copy still matches and the flag would change; they then flip the flag and advance
 * the counter, which voids the copies held by earlier calls. The journal line is posted after the
 * lock is released.
 */
#include "services/backofficeoutage.h"

#include <mutex>
#include <QRegularExpression>

#include "platform/activity.h"
#include "platform/clock.h"

namespace services {

namespace {

struct OutageState {
    std::mutex lock;
    bool out = false;
    // Bumped at each change between answering and outage.
    uint64_t era = 1;
    uint32_t since = 0;
};

OutageState& outageState() {
    static OutageState s;
    return s;
}

// The server's text on one line: libpq's texts run over several, with tabs.
QString outageReasonLine(const QString& reason) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = reason;
    s.replace(blanks, QStringLiteral(" "));
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("no reason given") : s;
}

} // namespace

BackOfficeCall::BackOfficeCall() {
    OutageState& s = outageState();
    std::lock_guard g(s.lock);
    era_ = s.era;
}

void BackOfficeCall::Failed(const QString& reason) const {
    OutageState& s = outageState();
    {
        std::lock_guard g(s.lock);
        if (s.out || era_ != s.era) return;
        s.out = true;
        ++s.era;
        s.since = platform::tickCount();
    }
    platform::postActivity(QStringLiteral("Back office outage: ") + outageReasonLine(reason), platform::MainListed);
}

void BackOfficeCall::Answered() const {
    OutageState& s = outageState();
    uint32_t lasted = 0;
    {
        std::lock_guard g(s.lock);
        if (!s.out || era_ != s.era) return;
        s.out = false;
        ++s.era;
        lasted = platform::ticksSince(s.since);
    }
    // Milliseconds round to the nearest second: 1499 gives 1, 1500 gives 2 and 499 gives 0.
    platform::postActivity(QStringLiteral("Back office outage over after %1 s").arg((lasted + 500) / 1000),
                           platform::MainListed);
}

bool BackOfficeOutageNamed() {
    OutageState& s = outageState();
    std::lock_guard g(s.lock);
    return s.out;
}

void ResetBackOfficeOutage() {
    OutageState& s = outageState();
    std::lock_guard g(s.lock);
    s.out = false;
    // Advanced, not set back to 1, so that a call made before the reset cannot match afterwards.
    ++s.era;
}

} // namespace services
