#pragma once
// The lines the Ethernet servers post about connections (accepted, refused,
// superseded, dropped or closed, a version record, a device down from a
// connection the till is not up on, a message from a till unknown there,
// a discovery request): a host can make one of those as often as it
// connects or sends a few bytes, so what reaches the activity window and the
// journal is bounded.
//
// Within one window (a minute; the machine setting "System Settings" /
// "ConnectionLinesWindow" in ms shortens it, and only tests set it) each
// source address has its first PerSource lines posted, and all sources
// together at most Total; the rest are counted per source. When the window
// is over its counts are journalled: one line for each of the TopSources
// sources with the most, busiest first, and one for all the others. So a
// flood, from however many addresses, adds at most Total + TopSources + 1
// lines a window. The count lines go out with the first line of the next
// window or at the next Flush (the send timer's tick), whichever comes first,
// and at the latest when the servers stop.
//
// The window is read on the steady tick (platform::tickCount). Safe from any
// thread; lines are posted in the order they were offered.

#include <cstdint>
#include <mutex>
#include <QHash>
#include <QString>

#include "platform/activity.h"

namespace links {

class ConnectionLines {
public:
    static constexpr int PerSource = 5, Total = 100, TopSources = 10;
    static constexpr uint32_t DefaultWindowMs = 60000;

    // Posts `text` with `flags`, or counts it against `source`.
    void Post(const QString& source, const QString& text, const platform::ActivityFlags& flags);
    // Journals the counts of a window that is over; nothing otherwise.
    void Flush();
    // Ends the window now, journalling its counts (the servers' stop).
    void EndWindow();
    // Starts afresh with that window (the servers' start; tests).
    void Reset(uint32_t windowMs = DefaultWindowMs);

    uint32_t windowMs() const;

private:
    // Under mu_.
    void endWindowIfOver(uint32_t now);
    void endWindow();

    mutable std::mutex mu_;
    uint32_t windowMs_ = DefaultWindowMs;
    bool open_ = false;        // a window has begun
    uint32_t start_ = 0;
    int posted_ = 0;
    QHash<QString, int> postedFrom_;
    QHash<QString, qint64> countedFrom_;
};

// The program's (the servers' lines all go through it).
ConnectionLines& connectionLines();
// Posts a line about a connection from `source` through connectionLines().
void PostConnectionLine(const QString& source, const QString& text,
                        const platform::ActivityFlags& flags = platform::Listed);

} // namespace links
