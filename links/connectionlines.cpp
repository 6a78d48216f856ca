/*
 * Limits how many connection lines reach the activity window and the journal. Post passes a line
 * on while its source and the total are under their limits, and otherwise adds it to that source's
 * count; the end of a window turns the counts into summary lines. No timer runs here, so a window
 * ends only inside a call to Post, Flush or EndWindow. The public methods take mu_ and the private
 * ones rely on it being held, since a std::mutex cannot be locked twice by one thread.
 */
#include "links/connectionlines.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace links {

void ConnectionLines::Post(const QString& source, const QString& text, const platform::ActivityFlags& flags) {
    std::lock_guard lk(mu_);
    const uint32_t now = platform::tickCount();
    endWindowIfOver(now);
    // A window starts with the first line offered after the previous one ended, so idle time opens
    // none.
    if (!open_) {
        open_ = true;
        start_ = now;
    }
    // A source that sends 8 lines on its own has 5 posted and 3 counted. Once 100 lines have gone
    // out, even the first line of a new source is only counted.
    int& fromSource = postedFrom_[source];
    if (fromSource < PerSource && posted_ < Total) {
        ++fromSource;
        ++posted_;
        platform::postActivity(text, flags);
        return;
    }
    ++countedFrom_[source];
}

void ConnectionLines::Flush() {
    std::lock_guard lk(mu_);
    endWindowIfOver(platform::tickCount());
}

void ConnectionLines::EndWindow() {
    std::lock_guard lk(mu_);
    if (open_) endWindow();
}

// Drops pending counts without journalling them, so EndWindow has to come first where they matter.
// A window of 0 falls back to the default.
void ConnectionLines::Reset(uint32_t windowMs) {
    std::lock_guard lk(mu_);
    windowMs_ = windowMs > 0 ? windowMs : DefaultWindowMs;
    open_ = false;
    posted_ = 0;
    postedFrom_.clear();
    countedFrom_.clear();
}

uint32_t ConnectionLines::windowMs() const {
    std::lock_guard lk(mu_);
    return windowMs_;
}

void ConnectionLines::endWindowIfOver(uint32_t now) {
    if (open_ && platform::ticksBetween(start_, now) >= windowMs_) endWindow();
}

void ConnectionLines::endWindow() {
    open_ = false;
    posted_ = 0;
    postedFrom_.clear();
    if (countedFrom_.isEmpty()) return;
    std::vector<std::pair<QString, qint64>> counts;
    counts.reserve(size_t(countedFrom_.size()));
    for (auto it = countedFrom_.cbegin(); it != countedFrom_.cend(); ++it) counts.emplace_back(it.key(), it.value());
    countedFrom_.clear();
    // Busiest first; equal counts by address, so the lines come out the same
    // for the same traffic.
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // With 13 counted sources, ten get a line of their own and one more line sums up the other 3.
    const size_t named = std::min(counts.size(), size_t(TopSources));
    for (size_t i = 0; i < named; ++i)
        platform::postActivity(QStringLiteral("Connections from %1: %2 more lines were not journalled")
                                   .arg(counts[i].first)
                                   .arg(counts[i].second),
                               platform::Listed);
    if (counts.size() == named) return;
    qint64 rest = 0;
    for (size_t i = named; i < counts.size(); ++i) rest += counts[i].second;
    platform::postActivity(QStringLiteral("Connections from %1 other addresses: %2 more lines were not journalled")
                               .arg(counts.size() - named)
                               .arg(rest),
                           platform::Listed);
}

ConnectionLines& connectionLines() {
    static ConnectionLines lines;
    return lines;
}

void PostConnectionLine(const QString& source, const QString& text, const platform::ActivityFlags& flags) {
    connectionLines().Post(source, text, flags);
}

} // namespace links
