/*
 * Reads a start time and an optional rate from CORVIX_TEST_CLOCK and, if both are usable, installs
 * a clock that runs from there.
 */
#include "platform/programinstall.h"

#include <cstdio>
#include <QElapsedTimer>
#include <QStringList>

#include "platform/clock.h"

namespace platform {

namespace {

class EnvironmentTestClock final : public Clock {
public:
    EnvironmentTestClock(const QDateTime& start, double rate) : start_(start), rate_(rate) { real_.start(); }
    // Real time elapsed since construction is scaled: at rate 60, 1000 ms later reads as start
    // plus one minute.
    QDateTime now() const override { return start_.addMSecs(qint64(double(real_.elapsed()) * rate_)); }

private:
    QDateTime start_;
    double rate_;
    QElapsedTimer real_;
};

} // namespace

void InstallIntoProgram() {
    const QString setting = QString::fromLocal8Bit(qgetenv("CORVIX_TEST_CLOCK"));
    if (setting.isEmpty()) return;
    const QStringList parts = setting.split('*');
    const QDateTime start = QDateTime::fromString(parts[0], Qt::ISODate);
    bool ok = true;
    const double rate = parts.size() > 1 ? parts[1].toDouble(&ok) : 1.0;
    if (!start.isValid() || !ok || rate <= 0 || rate > 3600) {
        std::fprintf(stderr, "CORVIX_TEST_CLOCK ignored: \"%s\"\n", qPrintable(setting));
        return;
    }
    // Declared before `installed`, which points to it, so it is destroyed after it.
    static EnvironmentTestClock clock(start, rate);
    static ScopedClock installed(&clock);
}

} // namespace platform
