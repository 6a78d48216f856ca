#pragma once
// The activity window's queue and journal.
//
// Every layer posts its lines through platform::postActivity; the one queue
// of the process (created at start-up) installs itself as that sink. The
// main window's one-second timer drains it on the main thread into the two
// activity lists and today's journal "<date>.atw" in the program folder
// (day, month, year, or year first when the settings block says so). Each
// journalled line is "[hh:mm:ss] text" ended by CR LF; transient lines are
// shown but never journalled.
//
// Threads: Post from any thread (one short lock, no window or disk work).
// Everything that touches the lists or the journal runs on the main thread.

#include <atomic>
#include <mutex>
#include <vector>
#include <QString>

#include "platform/activity.h"

class QTreeWidget;
class QWidget;

namespace services {

struct ActivityLine {
    QString Text;
    bool Transient = false;        // shown, never journalled; replaced by the next ReplacePrevious line
    bool ReplacePrevious = false;  // replaces the previous line when that one is transient
    bool Show = true;              // goes into a list; when clear only the journal gets it
    bool MainList = false;         // always the main list, also while the update list is shown
};

// The "detailed" lines of the links and dispatch are posted with Show set
// to this; start-up sets it false and nothing sets it true.
inline std::atomic<bool> DetailedLogging{false};

class TActivityWindowQueue {
public:
    TActivityWindowQueue() = default;
    // Queued lines are dropped unjournalled.
    ~TActivityWindowQueue() = default;
    TActivityWindowQueue(const TActivityWindowQueue&) = delete;
    TActivityWindowQueue& operator=(const TActivityWindowQueue&) = delete;

    void Post(QString text, bool transient, bool replacePrevious, bool show, bool mainList);
    // A queued transient line is dropped when the new line replaces it.
    // Answers false only once the queue is closed.
    bool Add(QString text, bool transient, bool replacePrevious, bool show, bool mainList);
    // The queued lines, oldest first; the queue is left empty, so producers
    // never wait for the window or the disk.
    std::vector<ActivityLine> TakeAll();
    size_t Count() const;
    // From now on posts are dropped (shutdown).
    void Close();

private:
    mutable std::mutex mu_;
    std::vector<ActivityLine> lines_;
    bool closed_ = false;
};

// The queue of the process; null before CreateActivityQueue and after
// DestroyActivityQueue. Main thread.
TActivityWindowQueue* ActivityQueue();
// Creates the queue and makes it the sink of platform::postActivity.
// A journal that cannot be written is said on the error output with every
// line it missed, and noted in the journal once it can be written again.
void CreateActivityQueue();
// Closes and frees the queue; posts after this are dropped without harm.
void DestroyActivityQueue();
// Post to the process queue from any thread; dropped when there is none.
void PostActivityLine(const QString& text, const platform::ActivityFlags& flags);

// The main window's two activity lists (one text column; each node's
// Qt::UserRole data holds its Transient flag). The update list counts as
// shown when neither its panel nor the list is hidden by itself.
struct ActivityWindowLists {
    QTreeWidget* lstATW = nullptr;
    QTreeWidget* lstUpdateATW = nullptr;
    QWidget* pnlUpdateATW = nullptr;
    bool updateListShown() const;
};
// The main window registers its lists (nullptr when it goes). Main thread.
void setActivityWindowLists(ActivityWindowLists* lists);

constexpr int kActivityListLimit = 1000;  // more nodes than this are cut back
constexpr int kActivityListKeep = 900;    // to this many, oldest first

// Puts the lines whose Show is set into the lists, in order.
void AddActivityLines(ActivityWindowLists& lists, const std::vector<ActivityLine>& lines);

// The drain: the queued lines go to the registered lists when show is set,
// every non-transient line to today's journal. The timer calls it with true
// once a second, shutdown once with false.
void FlushActivityWindowQueue(bool show);

// One line at once on one list and in the journal, for long main-thread jobs.
void WriteActivityListLine(QTreeWidget* list, const QString& text, bool transient, bool replacePrevious, bool show);
// As WriteActivityListLine on the update list when it is shown, else the main list.
void WriteActivityLine(const QString& text, bool transient, bool replacePrevious, bool show);

// Today's journal path (program folder, dated name with the extension "atw").
QString ActivityJournalPath();
// "[hh:mm:ss] " + text + CR LF, in Windows-1252.
QByteArray ActivityJournalLine(const QString& text);

} // namespace services
