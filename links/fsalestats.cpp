/*
 * Keeps two separate counters, sales with a rate and traffic per till, behind owning pointers
 * private to this code. SaleStats and Traffic hand out plain pointers that die with
 * FreeStatistics, so callers test for null and must not use them after that. Times are 32-bit
 * millisecond ticks, and in a till's marks 0 means no sale yet.
 */
#include "links/fsalestats.h"

#include <memory>

#include "platform/clock.h"

namespace links {

namespace {
std::unique_ptr<TSaleStats> saleStats;
std::unique_ptr<TTraffic> traffic;
} // namespace

TSaleStats::TSaleStats() { Reset(); }

void TSaleStats::Reset() {
    Transactions = 0;
    SalesTotal = 0;
    resetTick_ = platform::tickCount();
    windowStart_ = resetTick_;
}

void TSaleStats::AddSale(int64_t amountCents) {
    ++Transactions;
    ++windowCount_;
    // Cents become whole currency units: 1250 adds 12.50.
    SalesTotal += (long double)amountCents * 0.01L;
}

uint32_t TSaleStats::GetRate() {
    const uint32_t now = platform::tickCount();
    // A window that starts after now lies across a tick wrap: no time passed.
    const uint32_t elapsed = windowStart_ > now ? 0 : now - windowStart_;
    const uint32_t count = uint32_t(std::max<int32_t>(windowCount_, 0));
    // 30 sales in 4000 ms give 7, the fraction being dropped. The 64-bit product cannot overflow,
    // and a window with no time passed returns its plain count instead of dividing by zero.
    const uint32_t rate = elapsed == 0 ? count : uint32_t(uint64_t(count) * 1000 / elapsed);
    if (elapsed > RateWindowMs) {
        windowStart_ = now;
        windowCount_ = 0;
    }
    return rate;
}

void TrafficEntry::Accumulate(const TrafficEntry& e) {
    Messages += e.Messages;
    Sales += e.Sales;
    // The total's span runs from the earliest first sale to the latest last
    // sale of the tills that have one.
    if (e.FirstSaleTick != 0 && (FirstSaleTick == 0 || e.FirstSaleTick < FirstSaleTick)) FirstSaleTick = e.FirstSaleTick;
    // A till without a sale has 0 here and so cannot move the mark.
    if (e.LastSaleTick > LastSaleTick) LastSaleTick = e.LastSaleTick;
}

double TrafficEntry::Rate() const {
    if (LastSaleTick == FirstSaleTick) return 0;
    // The unsigned difference stays right across a tick wrap. Six sales over 3000 ms give 2.
    return double(Sales) / (double(uint32_t(LastSaleTick - FirstSaleTick)) * 0.001);
}

void TTraffic::Count(uint16_t tillId, bool sale) {
    // Search and insertion share one lock, so two threads cannot both add the same till.
    std::lock_guard lk(mu_);
    const uint32_t now = platform::tickCount();
    for (TrafficEntry& e : entries_) {
        if (e.TillID != tillId) continue;
        ++e.Messages;
        if (sale) {
            if (e.FirstSaleTick == 0) e.FirstSaleTick = now;
            else ++e.Sales;
            e.LastSaleTick = now;
        }
        return;
    }
    TrafficEntry e;
    e.TillID = tillId;
    e.Messages = 1;
    if (sale) {
        e.Sales = 1;
        e.FirstSaleTick = now;
        e.LastSaleTick = now;
    }
    entries_.push_back(e);
}

void TTraffic::Clear() {
    std::lock_guard lk(mu_);
    for (TrafficEntry& e : entries_) {
        e.Messages = 0;
        e.Sales = 0;
        e.FirstSaleTick = 0;
        e.LastSaleTick = 0;
    }
}

std::vector<TrafficEntry> TTraffic::Entries() const {
    std::lock_guard lk(mu_);
    // The copy is made under the lock, so the caller can read it while counting goes on.
    return entries_;
}

QStringList TTraffic::Report() const {
    const auto line = [](const QString& name, const TrafficEntry& e) {
        return name + QLatin1Char('\t') + QString::number(e.Messages) + QLatin1Char('\t') + QString::number(e.Sales) +
               QLatin1Char('\t') + QString::number(e.Rate(), 'g');
    };
    QStringList lines;
    TrafficEntry total;
    // Held through the loop so that the total matches the lines above it.
    std::lock_guard lk(mu_);
    for (const TrafficEntry& e : entries_) {
        lines << line(QString::number(e.TillID), e);
        // The total's rate uses the joined span and need not be the sum of the till rates: six
        // sales from tick 1000 to 4000 and six from 4000 to 7000 give 2 for each till and also 2
        // in total.
        total.Accumulate(e);
    }
    lines << line(QStringLiteral("Total"), total);
    return lines;
}

TSaleStats* SaleStats() { return saleStats.get(); }
TTraffic* Traffic() { return traffic.get(); }

void CreateStatistics() {
    if (!saleStats) saleStats = std::make_unique<TSaleStats>();
    if (!traffic) traffic = std::make_unique<TTraffic>();
}

void FreeStatistics() {
    saleStats.reset();
    traffic.reset();
}

} // namespace links
