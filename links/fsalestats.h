#pragma once
// The two counters that show how busy the till links are. TSaleStats holds
// the status bar's sales figures: the total and the number of posted sales
// since the last reset, and a sales-per-second rate over a window of about
// ten seconds. TTraffic counts messages and sales per till for the till
// traffic window, one entry per till in the order first heard from.
//
// Threading: TSaleStats is used on the main thread only. TTraffic is called
// from whichever thread delivers a till message; its lock guards every
// entry.
//
// The program's objects are made when communications start and live as long
// as the main window (SaleStats(), Traffic(): null outside that time).

#include <cstdint>
#include <mutex>
#include <vector>
#include <QString>
#include <QStringList>

namespace links {

class TSaleStats {
public:
    // A rate window is closed once it is older than this.
    static constexpr uint32_t RateWindowMs = 10000;

    TSaleStats();

    // Clears the count and the total and starts both marks now; the rate
    // window's count carries on.
    void Reset();
    // One posted sale of `amountCents` (negative for a refund).
    void AddSale(int64_t amountCents);
    // Sales per second in the current rate window; a window older than
    // RateWindowMs is closed after its rate is taken.
    uint32_t GetRate();

    int32_t Transactions = 0;
    long double SalesTotal = 0;

    uint32_t resetTick() const { return resetTick_; }
    uint32_t windowStart() const { return windowStart_; }
    int32_t windowCount() const { return windowCount_; }

private:
    int32_t windowCount_ = 0;
    uint32_t resetTick_ = 0;
    uint32_t windowStart_ = 0;
};

struct TrafficEntry {
    uint16_t TillID = 0;
    uint32_t Messages = 0;
    uint32_t Sales = 0;
    uint32_t FirstSaleTick = 0;
    uint32_t LastSaleTick = 0;

    // Adds the entry's counts into a running total, whose sale span grows to
    // cover the entry's.
    void Accumulate(const TrafficEntry& entry);
    // Sales per second over the span between the first and last sale.
    double Rate() const;
};

class TTraffic {
public:
    void Count(uint16_t tillId, bool sale);
    // Every count and mark back to 0; the tills stay listed.
    void Clear();
    // One line per till (till, messages, sales, rate, separated by tabs),
    // then the "Total" line.
    QStringList Report() const;
    std::vector<TrafficEntry> Entries() const;

private:
    mutable std::mutex mu_;
    std::vector<TrafficEntry> entries_;
};

TSaleStats* SaleStats();
TTraffic* Traffic();
// Makes both (a second call keeps them), or frees them with null.
void CreateStatistics();
void FreeStatistics();

} // namespace links
