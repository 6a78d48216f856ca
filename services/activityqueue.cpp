#include "services/activityqueue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <QHeaderView>
#include <QTreeWidget>

#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "services/activitylinedelegate.h"
#include "tillstore/datedfiles.h"

namespace services {

namespace {

std::mutex globalMu;
std::unique_ptr<TActivityWindowQueue> globalQueue;
ActivityWindowLists* registeredLists = nullptr;

bool isTransientNode(const QTreeWidgetItem* item) { return item && item->data(0, Qt::UserRole).toInt() != 0; }

void setNode(QTreeWidgetItem* item, const QString& text, bool transient) {
    item->setText(0, text);
    item->setData(0, Qt::UserRole, transient ? 1 : 0);
}

void trim(QTreeWidget* list) {
    if (list->topLevelItemCount() <= kActivityListLimit) return;
    // One removal of the oldest rows, not one per row.
    list->setUpdatesEnabled(false);
    list->model()->removeRows(0, list->topLevelItemCount() - kActivityListKeep);
    list->setUpdatesEnabled(true);
}

int topIndex(QTreeWidget* list) {
    QModelIndex i = list->indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

int visibleRowCount(QTreeWidget* list) {
    int row = list->topLevelItemCount() > 0 ? list->sizeHintForRow(0) : 0;
    if (row <= 0) return 0;
    return list->viewport()->height() / row;
}

void selectLast(QTreeWidget* list) {
    QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
    if (!last) return;
    list->setCurrentItem(last);
    list->scrollToItem(last);
}

// Opens today's journal for appending with others kept out; created when missing.
int openJournal() {
    platform::FileLayer& fl = platform::files();
    const QString path = ActivityJournalPath();
    int fd = fl.open(path, O_RDWR | O_APPEND, platform::ShareMode::Exclusive);
    if (fd < 0 && !fl.exists(path))
        fd = fl.open(path, O_RDWR | O_APPEND | O_CREAT | O_TRUNC, platform::ShareMode::Exclusive, 0600);
    return fd;
}

// A line that cannot be written whole is cut back off the journal.
bool appendLine(int fd, const QString& text) {
    platform::FileLayer& fl = platform::files();
    const qint64 end = fl.size(fd);
    const QByteArray line = ActivityJournalLine(text);
    if (platform::writeExact(fd, line.constData(), line.size())) return true;
    if (end >= 0) fl.truncate(fd, end);
    return false;
}

// Lines the journal could not take since it last could. They go to the
// error output instead, and the journal notes them once it can be written.
struct JournalFailures {
    int lines = 0;
    QString since;
};
JournalFailures journalFailures;

QString clockText() { return platform::clock().now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

void journalFailed(const QString& text) {
    if (journalFailures.lines++ == 0) {
        journalFailures.since = clockText();
        std::fprintf(stderr, "Activity journal %s cannot be written (%s); its lines follow here\n",
                     qPrintable(ActivityJournalPath()), std::strerror(errno));
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Journals non-transient lines in order; a line that fails and every later
// one go to the error output.
void journalLines(const std::vector<const QString*>& lines) {
    if (lines.empty()) return;
    platform::FileHandle journal(openJournal());
    bool writing = journal.valid();
    if (writing && journalFailures.lines > 0) {
        const QString note = QStringLiteral("%1 activity lines could not be written to this journal from %2 to %3")
                                 .arg(journalFailures.lines)
                                 .arg(journalFailures.since, clockText());
        if (appendLine(journal.get(), note)) journalFailures = {};
        else writing = false;
    }
    // The drain's lines in one write; when that falls short it is cut back
    // off the journal and the lines go one by one, so every line before the
    // one that fails is still journalled.
    size_t from = 0;
    if (writing && lines.size() > 1) {
        QByteArray all;
        for (const QString* text : lines) all += ActivityJournalLine(*text);
        platform::FileLayer& fl = platform::files();
        const qint64 end = fl.size(journal.get());
        if (platform::writeExact(journal.get(), all.constData(), all.size())) from = lines.size();
        else if (end >= 0) fl.truncate(journal.get(), end);
    }
    for (size_t i = from; i < lines.size(); ++i) {
        const QString* text = lines[i];
        if (writing && appendLine(journal.get(), *text)) continue;
        writing = false;
        journalFailed(*text);
    }
}

} // namespace

void TActivityWindowQueue::Post(QString text, bool transient, bool replacePrevious, bool show, bool mainList) {
    Add(std::move(text), transient, replacePrevious, show, mainList);
}

bool TActivityWindowQueue::Add(QString text, bool transient, bool replacePrevious, bool show, bool mainList) {
    std::lock_guard lk(mu_);
    if (closed_) return false;
    if (replacePrevious && !lines_.empty() && lines_.back().Transient) lines_.pop_back();
    lines_.push_back(ActivityLine{std::move(text), transient, replacePrevious, show, mainList});
    return true;
}

std::vector<ActivityLine> TActivityWindowQueue::TakeAll() {
    std::vector<ActivityLine> out;
    std::lock_guard lk(mu_);
    out.swap(lines_);
    return out;
}

size_t TActivityWindowQueue::Count() const {
    std::lock_guard lk(mu_);
    return lines_.size();
}

void TActivityWindowQueue::Close() {
    std::lock_guard lk(mu_);
    closed_ = true;
}

TActivityWindowQueue* ActivityQueue() {
    std::lock_guard lk(globalMu);
    return globalQueue.get();
}

void PostActivityLine(const QString& text, const platform::ActivityFlags& flags) {
    std::lock_guard lk(globalMu);
    if (globalQueue) globalQueue->Post(text, flags.transient, flags.replacePrevious, flags.show, flags.mainList);
}

void CreateActivityQueue() {
    {
        std::lock_guard lk(globalMu);
        if (!globalQueue) globalQueue = std::make_unique<TActivityWindowQueue>();
    }
    journalFailures = {};
    platform::setActivitySink([](const QString& text, const platform::ActivityFlags& f) { PostActivityLine(text, f); });
}

void DestroyActivityQueue() {
    // Lines posted from here on are dropped, not kept in memory.
    platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});
    std::unique_ptr<TActivityWindowQueue> q;
    {
        std::lock_guard lk(globalMu);
        q.swap(globalQueue);
    }
    if (q) q->Close();
}

// A control's own visible flag: not hidden by itself, whatever its parents do.
bool ownVisible(const QWidget* w) {
    return w->parentWidget() ? w->isVisibleTo(w->parentWidget()) : w->isVisible();
}

bool ActivityWindowLists::updateListShown() const {
    return pnlUpdateATW && lstUpdateATW && ownVisible(pnlUpdateATW) && ownVisible(lstUpdateATW);
}

void setActivityWindowLists(ActivityWindowLists* lists) {
    registeredLists = lists;
    // The drain best-fits the column to the rows in view only, not to every
    // row the list holds; each list measures and paints its lines through a
    // painter of its own that keeps their measures.
    if (lists)
        for (QTreeWidget* l : {lists->lstATW, lists->lstUpdateATW}) {
            if (!l) continue;
            l->header()->setResizeContentsPrecision(0);
            if (!qobject_cast<ActivityLineDelegate*>(l->itemDelegate())) l->setItemDelegate(new ActivityLineDelegate(l));
        }
}

void AddActivityLines(ActivityWindowLists& lists, const std::vector<ActivityLine>& lines) {
    if (!lists.lstATW) return;
    const bool updateShown = lists.updateListShown();
    trim(lists.lstATW);
    if (updateShown) trim(lists.lstUpdateATW);

    // The batch's new nodes are gathered per list and inserted at once, so
    // the view lays out once per batch, not once per line. Nodes are made
    // only for a batch's newest lines, one more than the list's limit: the
    // older ones would go at the next drain's cut back anyway.
    struct Node {
        QString text;
        bool transient;
    };
    struct Pending {
        QTreeWidget* list;
        std::vector<Node> nodes;
    };
    Pending main{lists.lstATW, {}}, update{lists.lstUpdateATW, {}};
    QTreeWidget* target = nullptr;
    bool began = false;
    for (const ActivityLine& line : lines) {
        if (!line.Show) continue;
        if (!began) {
            began = true;
            lists.lstATW->setUpdatesEnabled(false);
            if (lists.lstUpdateATW) lists.lstUpdateATW->setUpdatesEnabled(false);
        }
        target = (updateShown && !line.MainList) ? lists.lstUpdateATW : lists.lstATW;
        Pending& p = target == lists.lstATW ? main : update;
        if (!p.nodes.empty()) {
            if (line.ReplacePrevious && p.nodes.back().transient) {
                p.nodes.back() = {line.Text, line.Transient};
                continue;
            }
        } else {
            const int n = target->topLevelItemCount();
            QTreeWidgetItem* last = n > 0 ? target->topLevelItem(n - 1) : nullptr;
            if (line.ReplacePrevious && isTransientNode(last)) {
                setNode(last, line.Text, line.Transient);
                continue;
            }
        }
        p.nodes.push_back({line.Text, line.Transient});
    }
    if (!began) return;
    for (Pending* p : {&main, &update}) {
        if (!p->list || p->nodes.empty()) continue;
        const size_t keep = size_t(kActivityListLimit) + 1;
        const size_t skip = p->nodes.size() > keep ? p->nodes.size() - keep : 0;
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(p->nodes.size() - skip));
        for (size_t i = skip; i < p->nodes.size(); ++i) {
            auto* item = new QTreeWidgetItem;
            setNode(item, p->nodes[i].text, p->nodes[i].transient);
            items.push_back(item);
        }
        p->list->addTopLevelItems(items);
    }
    // Follow the newest line only when the reader was already near the end.
    if (visibleRowCount(target) + topIndex(target) + int(lines.size()) + 10 >= target->topLevelItemCount())
        selectLast(target);
    lists.lstATW->setUpdatesEnabled(true);
    if (lists.lstUpdateATW) lists.lstUpdateATW->setUpdatesEnabled(true);
}

QString ActivityJournalPath() {
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    return platform::programPath(tillstore::FormatDatedFileName(today, QStringLiteral("atw")));
}

QByteArray ActivityJournalLine(const QString& text) {
    const QTime t = platform::clock().timeOfDay();
    // "[hh:mm:ss] " by hand: a sale journals several lines.
    char prefix[] = "[00:00:00] ";
    const auto two = [&prefix](int at, int v) {
        prefix[at] = char('0' + v / 10);
        prefix[at + 1] = char('0' + v % 10);
    };
    two(1, t.hour());
    two(4, t.minute());
    two(7, t.second());
    QByteArray out(prefix, int(sizeof prefix) - 1);
    out += platform::toCp1252(text);
    // The journal was written in text mode: every line feed is CR LF on disk.
    if (out.contains('\n')) {
        out.replace("\r\n", "\n");
        out.replace("\n", "\r\n");
    }
    out += "\r\n";
    return out;
}

void FlushActivityWindowQueue(bool show) {
    TActivityWindowQueue* q = ActivityQueue();
    if (!q) return;
    // The lines are taken out under the queue's lock; the window and the disk
    // are worked without it, so a posting thread never waits for them.
    const std::vector<ActivityLine> lines = q->TakeAll();
    if (lines.empty()) return;
    if (show && registeredLists) AddActivityLines(*registeredLists, lines);

    std::vector<const QString*> journalled;
    journalled.reserve(lines.size());
    for (const ActivityLine& line : lines)
        if (!line.Transient) journalled.push_back(&line.Text);
    journalLines(journalled);

    if (show && registeredLists) {
        if (registeredLists->lstUpdateATW) registeredLists->lstUpdateATW->resizeColumnToContents(0);
        if (registeredLists->lstATW) registeredLists->lstATW->resizeColumnToContents(0);
    }
}

void WriteActivityListLine(QTreeWidget* list, const QString& text, bool transient, bool replacePrevious, bool show) {
    if (show && list) {
        trim(list);
        const int n = list->topLevelItemCount();
        QTreeWidgetItem* last = n > 0 ? list->topLevelItem(n - 1) : nullptr;
        if (replacePrevious && isTransientNode(last)) {
            setNode(last, text, transient);
        } else {
            const bool follow = visibleRowCount(list) + topIndex(list) + 10 >= n;
            auto* item = new QTreeWidgetItem;
            setNode(item, text, transient);
            list->addTopLevelItem(item);
            if (follow) selectLast(list);
        }
    }
    if (transient) return;
    {
        platform::FileHandle journal(openJournal());
        if (!journal.valid())
            PostActivityLine(QStringLiteral("Unable to open Activity Window Journal!"), platform::JournalOnly);
    }
    journalLines({&text});
}

void WriteActivityLine(const QString& text, bool transient, bool replacePrevious, bool show) {
    QTreeWidget* list = nullptr;
    if (registeredLists)
        list = registeredLists->updateListShown() ? registeredLists->lstUpdateATW : registeredLists->lstATW;
    WriteActivityListLine(list, text, transient, replacePrevious, show);
}

} // namespace services
