/*
 * Collects print parts in a tree of source till, destination and port, and moves each finished job
 * through a chain of trials until one takes it. The steps share a convention: a returned port node
 * means the job still needs a taker, while null means it was taken or is still waiting for more
 * parts. The backup steps rewrite the destination and port inside the message, and later steps
 * read the rewritten values. Server printing runs on a worker thread that gets its own copy of the
 * text, so the store stays with the main thread.
 */
#include "dispatch/printredirection.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include "dispatch/families.h"
#include "dispatch/functions.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/printing.h"
#include "services/mainstate.h"
#include "services/workers.h"
#include "tillstore/activetills.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"

namespace dispatch {

using tillstore::SRMStruct;

namespace {
constexpr int CompleteJobLimit = 254;   // a part this long or shorter ends the job
constexpr int TextOffset = 5;           // print text from d[5]
constexpr int SendableLength = TextOffset + 1;
constexpr uint16_t ServerDestination = 1;
constexpr int PrintMargin = 200;        // device units from the page's corner
constexpr int PrinterErrorHeader = 3;   // type, till word dropped on the way on
constexpr int PrinterErrorText = 255;   // d[5] to d[259]

// Six bytes are the five header bytes d[0] to d[4] plus at least one byte of text.
bool sendable(const PrintData& part) { return part.length >= uint32_t(SendableLength); }

bool findOnline(uint16_t tillId, SRMStruct& ep) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(tillId, ep);
}

// A stored part as it goes to a till: the source till's ID in d[1..2], and
// the printer port given (0 keeps the part's own).
bool sendPart(const PrintData& part, uint32_t sourceTill, uint16_t to, const SRMStruct& ep, uint8_t port = 0) {
    // The changes go into a copy: the stored part keeps its own destination and port, so a later
    // trial starts from the unchanged message. Callers pass only sendable parts, which makes bytes
    // 1 and 2 certain to exist.
    QByteArray bytes(reinterpret_cast<const char*>(part.message()), int(part.length));
    // Low byte first: source till 300 (0x012C) gives d[1] = 0x2C and d[2] = 0x01.
    bytes[1] = char(sourceTill & 0xFF);
    bytes[2] = char((sourceTill >> 8) & 0xFF);
    if (port != 0 && bytes.size() > 4) bytes[4] = char(port);
    return SendReply(to, ep, bytes, 2);
}

bool forceDeviceOnline() {
    return services::MainState().forceDeviceOnline;
}

template <class Node>
Node* findById(const std::vector<std::unique_ptr<Node>>& list, uint32_t id) {
    // The search stops at the first node whose ID is not below the wanted one, which may be a
    // larger ID, hence the equality test after it.
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const std::unique_ptr<Node>& n, uint32_t v) { return n->ID < v; });
    return it != list.end() && (*it)->ID == id ? it->get() : nullptr;
}

template <class Node>
Node& findOrInsert(std::vector<std::unique_ptr<Node>>& list, uint32_t id) {
    // Inserting at the found position keeps the list sorted, which both searches rely on: 5 added
    // to 3 and 9 goes before 9. The list holds pointers, so an insertion moves those and leaves
    // references to existing nodes valid.
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const std::unique_ptr<Node>& n, uint32_t v) { return n->ID < v; });
    if (it != list.end() && (*it)->ID == id) return **it;
    auto node = std::make_unique<Node>();
    node->ID = id;
    return **list.insert(it, std::move(node));
}

// ---- printing on the server, off the main thread

struct PrintJob {
    // A job owns its till number, printer name and lines, so the worker has no need to reach into
    // the redirection store.
    uint32_t sourceTill = 0;
    QString printer;
    QStringList lines;
};

bool printJob(const PrintJob& job, QString& chosen, QString& error) {
    platform::ServerPrinter target(job.printer);
    // Set before any painting, so that the journal line for a failed job can name the printer too.
    chosen = target.printerName();
    QPainter painter;
    bool painted = painter.begin(&target.printer());
    if (painted) {
        painter.setFont(QFont(QStringLiteral("Courier New")));
        const QFontMetrics metrics = painter.fontMetrics();
        for (int i = 0; i < job.lines.size(); ++i)
            painter.drawText(PrintMargin, PrintMargin + i * metrics.height() + metrics.ascent(), job.lines[i]);
        painter.setBrush(Qt::black);
        painted = painter.end();
    }
    // Called even when painting failed, because the target is told the outcome here and supplies
    // the error text.
    if (!target.finish(painted, &error)) return false;
    if (target.isPdf()) chosen += QStringLiteral(" (") + target.pdfFile() + QLatin1Char(')');
    return true;
}

// One worker prints the jobs in the order they came and ends when none is
// left; the next job starts it again. At shutdown it prints what is queued.
class ServerPrintWorker {
public:
    // Destroying a thread that is still joinable would end the process. The join lasts until the
    // run loop has emptied the queue.
    ~ServerPrintWorker() {
        if (thread_.joinable()) thread_.join();
    }

    void Submit(PrintJob job) {
        std::unique_lock<std::mutex> lock(mu_);
        jobs_.push_back(std::move(job));
        // A running worker tests the queue again under this lock before it stops, so it is bound
        // to find the job just added.
        if (running_) return;
        // Joining with the lock held cannot deadlock on mu_: the worker clears running_ and gives
        // up the lock for the last time in one go. The join is also needed because assigning to a
        // joinable thread terminates the process.
        if (thread_.joinable()) thread_.join();   // the last run has ended
        running_ = true;
        // Registered before the thread starts, since the run needs the registration number to sign
        // off at its end.
        const int id = services::RegisterWorker({QStringLiteral("Server printing"), [] {},
                                              [this](std::chrono::milliseconds limit) { return join(limit); }});
        thread_ = std::thread([this, id] { run(id); });
    }

private:
    void run(int registration) {
        std::unique_lock<std::mutex> lock(mu_);
        while (!jobs_.empty()) {
            PrintJob job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released while printing, so a slow printer does not hold up Submit on
            // the main thread.
            lock.unlock();
            QString chosen, error;
            if (printJob(job, chosen, error))
                platform::postJournalOnly(QStringLiteral("Printer Redirection printed on %1, Till %2, Lines %3")
                                              .arg(chosen)
                                              .arg(job.sourceTill)
                                              .arg(job.lines.size()));
            else
                platform::postJournalOnly(QStringLiteral("Printer Redirection could not print on %1, Till %2: %3")
                                              .arg(chosen)
                                              .arg(job.sourceTill)
                                              .arg(error));
            // Taken again before the loop condition reads the queue.
            lock.lock();
        }
        // Cleared under the same lock that saw the queue empty. A Submit that comes in between has
        // to wait, then sees no running worker and starts a new one, so no job is left behind.
        running_ = false;
        done_.notify_all();
        lock.unlock();
        services::UnregisterWorker(registration);
    }
    bool join(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mu_);
        // Waits for the run to finish its queue, not for the thread itself; answers false when the
        // limit passes first.
        return done_.wait_for(lock, limit, [this] { return !running_; });
    }

    std::mutex mu_;
    std::condition_variable done_;
    std::deque<PrintJob> jobs_;
    std::thread thread_;
    bool running_ = false;
};

ServerPrintWorker& serverPrints() {
    static ServerPrintWorker worker;
    return worker;
}

} // namespace

// ---------------------------------------------------------------- the store

TillNode* RedirectedPrintStore::FindTillNode(uint32_t id) const { return findById(tills_, id); }

RemoteTillNode* RedirectedPrintStore::FindRemoteTillNode(const TillNode& till, uint32_t id) {
    return findById(till.remotes, id);
}

TillPortNode* RedirectedPrintStore::FindTillPortNode(const RemoteTillNode& remote, uint32_t id) {
    return findById(remote.ports, id);
}

TillPortNode& RedirectedPrintStore::PortNode(uint32_t source, uint32_t destination, uint32_t port,
                                             RemoteTillNode** remote) {
    // Missing nodes are made level by level from the source till down. The references stay good
    // while other nodes are added, but not once the node is pruned or the store is cleared.
    RemoteTillNode& r = findOrInsert(findOrInsert(tills_, source).remotes, destination);
    if (remote) *remote = &r;
    return findOrInsert(r.ports, port);
}

// The visitor may change a port's parts but must not add or remove nodes, as that would invalidate
// the loops' iterators.
void RedirectedPrintStore::ForEachPort(const std::function<void(TillNode&, RemoteTillNode&, TillPortNode&)>& visit) {
    for (auto& till : tills_)
        for (auto& remote : till->remotes)
            for (auto& port : remote->ports) visit(*till, *remote, *port);
}

int RedirectedPrintStore::PruneIdle(
    uint32_t now, uint32_t idleMs,
    const std::function<void(const TillNode&, const RemoteTillNode&, const TillPortNode&)>& dropped) {
    int n = 0;
    // Works from the inside out: ports go first, then destinations left without ports, then source
    // tills left without destinations.
    for (auto& till : tills_) {
        for (auto& remote : till->remotes) {
            auto& ports = remote->ports;
            ports.erase(std::remove_if(ports.begin(), ports.end(),
                                       [&](const std::unique_ptr<TillPortNode>& p) {
                                           // The unsigned difference stays right when the tick
                                           // count wraps: a tick of 0xFFFFFF00 seen at 0x00000100
                                           // is 0x200, or 512 ms, old.
                                           if (uint32_t(now - p->tick) <= idleMs) return false;
                                           // Reported before the node is destroyed; the callback
                                           // may read it but must not keep a reference to it.
                                           if (dropped) dropped(*till, *remote, *p);
                                           ++n;
                                           return true;
                                       }),
                        ports.end());
        }
        auto& remotes = till->remotes;
        remotes.erase(std::remove_if(remotes.begin(), remotes.end(),
                                     [](const std::unique_ptr<RemoteTillNode>& r) { return r->ports.empty(); }),
                      remotes.end());
    }
    tills_.erase(std::remove_if(tills_.begin(), tills_.end(),
                                [](const std::unique_ptr<TillNode>& t) { return t->remotes.empty(); }),
                 tills_.end());
    return n;
}

RedirectedPrintStore& RedirectedPrints() {
    static RedirectedPrintStore store;
    return store;
}

// ---------------------------------------------------------------- the steps

TillPortNode* AddRedirectedPrint(uint32_t sourceTill, const Process_Struct& msg) {
    RemoteTillNode* remote = nullptr;
    TillPortNode& port = RedirectedPrints().PortNode(sourceTill, msg.u16(1), msg.Data[4], &remote);
    PrintData part;
    // The record starts with the till ID in four bytes; the message data follows at message().
    platform::ByteView(part.record.data(), part.record.size()).setU32(0, sourceTill);
    // Copies a fixed 260 data bytes whatever the message's length; the length stored next tells
    // how many of them count.
    std::memcpy(part.message(), msg.Data, PrintData::RecordSize - PrintData::TillIdSize);
    part.length = msg.Length;
    port.parts.push_back(part);
    port.tick = platform::tickCount();
    // Null here means waiting, and keeps the caller from trying the backup too early. Parts of
    // 259, 259 and 120 bytes give null twice, and the third sends all three. A part too short to
    // hold text ends a job as well.
    if (msg.Length > CompleteJobLimit) return nullptr;   // the rest of the job, or the timer
    return SendRedirectedPrints(sourceTill, *remote, port);
}

TillPortNode* SendRedirectedPrints(uint32_t sourceTill, const RemoteTillNode& destination, TillPortNode& port) {
    const uint16_t to = uint16_t(destination.ID);
    SRMStruct ep;
    if (findOnline(to, ep)) {
        // The job is cleared as a whole, and only if no send failed; otherwise all its parts stay
        // for the next trial. A job without any sendable part counts as taken.
        bool all = true;
        for (const PrintData& part : port.parts) {
            if (!sendable(part)) continue;
            platform::postJournalOnly(
                QStringLiteral("Printer Redirection sent to Destination %1, PortID: %2, Length %3")
                    .arg(destination.ID)
                    .arg(port.ID)
                    .arg(part.length));
            if (!sendPart(part, sourceTill, to, ep)) all = false;
        }
        if (!all) return &port;
        port.parts.clear();
        return nullptr;
    }
    tillstore::TActiveTills* seen = tillstore::SeenTills();
    // With the force setting on, a till that was seen but is not online is sent the parts as well.
    // The results are ignored and the port is still returned, so the job does not count as
    // delivered.
    if (forceDeviceOnline() && seen && seen->FindTill(to, ep)) {
        for (const PrintData& part : port.parts) {
            if (!sendable(part)) continue;
            platform::postJournalOnly(
                QStringLiteral("Printer Redirection sent to an Invalid Destination %1, PortID: %2, Length %3")
                    .arg(destination.ID)
                    .arg(port.ID)
                    .arg(part.length));
            sendPart(part, sourceTill, to, ep);
        }
    }
    return &port;
}

QStringList RedirectedPrintLines(const std::vector<PrintData>& parts) {
    QByteArray text;
    // The parts are joined before decoding and splitting, so a line, or a CR LF pair, that runs
    // across two parts stays whole.
    for (const PrintData& part : parts)
        if (sendable(part)) text.append(reinterpret_cast<const char*>(part.message()) + TextOffset,
                                        int(part.length) - TextOffset);
    QString s = platform::fromCp1252(text);
    // The CR LF pair comes first in the pattern so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = s.split(lineBreak);
    // A text that ends with a line break has no line after it.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

TillPortNode* PrintOnServerOrBackup(TillPortNode& port, uint32_t sourceTill, Process_Struct& msg) {
    const uint16_t destination = msg.u16(1);
    // Without a destination there is no printer to look up a backup for, so the job goes straight
    // on to being returned.
    if (destination == 0) return &port;
    if (destination == ServerDestination) {
        // The port is looked up in the source till's own record, because destination 1 names the
        // server and not a till with ports.
        const tillstore::TillPortStruct entry = FindTillPortEntry(uint16_t(sourceTill), msg.Data[4]);
        if (!entry.data()) return &port;
        // Queueing counts as taken: the parts are cleared at once, and a print that fails later is
        // journalled by the worker, not returned to the till.
        serverPrints().Submit({sourceTill, entry.printerName(), RedirectedPrintLines(port.parts)});
        port.parts.clear();
        return nullptr;
    }
    uint16_t backup = destination;
    int backupPort = msg.Data[4];
    if (!ResolvePortRedirection(backup, backupPort)) return &port;
    // Rewritten before the online test, so if the backup is offline the return step reports the
    // backup till and port. The local destination keeps the original number for the journal.
    msg.setU16(1, backup);
    msg.Data[4] = uint8_t(backupPort);
    SRMStruct ep;
    if (!findOnline(backup, ep)) return &port;
    bool all = true;
    for (const PrintData& part : port.parts) {
        if (!sendable(part)) continue;
        platform::postJournalOnly(
            QStringLiteral("Printer Redirection from %1 to Backup till %2").arg(destination).arg(backup));
        // The backup prints on its own port, not on the one the job named.
        if (!sendPart(part, sourceTill, backup, ep, uint8_t(backupPort))) all = false;
    }
    if (!all) return &port;
    port.parts.clear();
    return nullptr;
}

void ReturnRedirectedPrints(TillPortNode& port, uint32_t sourceTill, const Process_Struct& msg) {
    UpdateEngine* window = Updates();
    // The window and the source till are served independently: a part can be listed, sent back,
    // both or neither.
    const bool listed = window && window->OpenPrinterErrorWindow();
    SRMStruct ep;
    const bool online = findOnline(uint16_t(sourceTill), ep);
    int parts = 0;
    uint32_t bytes = 0;
    for (const PrintData& part : port.parts) {
        if (!sendable(part)) continue;
        ++parts;
        bytes += part.length;
        if (listed) window->AddResentPrintMessage(uint16_t(sourceTill), part.message(), msg.Data, int(part.length));
        if (online) sendPart(part, sourceTill, uint16_t(sourceTill), ep);
    }
    // The journal line stands in for the window's list, and is left out when the job had no
    // sendable part.
    if (parts > 0 && !listed)
        platform::postJournalOnly(
            QStringLiteral("Printer Redirection returned to Till %1%2, Destination %3, PortID: %4, "
                           "Length %5: there is no printer-error window")
                .arg(sourceTill)
                .arg(online ? QString() : QStringLiteral(" (offline, not delivered)"))
                .arg(msg.u16(1))
                .arg(msg.Data[4])
                .arg(bytes));
    // Last step of the chain: the job ends here whether or not the source till was reached, so the
    // minute job finds nothing to send again.
    port.parts.clear();
}

bool ForwardPrinterError(Process_Struct& msg) {
    const uint16_t printerTill = msg.u16(1);
    if (printerTill == 0 || msg.Length < TextOffset) return false;
    uint16_t backup = printerTill;
    int backupPort = msg.Data[4];
    if (!ResolvePortRedirection(backup, backupPort)) return false;
    // If the backup turns out to be offline, the caller goes on with this changed message, so the
    // error window gets the backup till and port.
    msg.setU16(1, backup);
    msg.Data[4] = uint8_t(backupPort);
    SRMStruct ep;
    if (!findOnline(backup, ep)) return false;
    uint8_t out[2 + PrinterErrorText] = {};
    // The first three bytes are left out, so d[3] moves to the front. d[4] already holds the
    // backup port at this point.
    out[0] = msg.Data[3];
    out[1] = msg.Data[4];
    std::memcpy(out + 2, msg.Data + TextOffset, PrinterErrorText);
    platform::postJournalOnly(
        QStringLiteral("Printer Redirection from %1 to Backup till %2").arg(printerTill).arg(backup));
    // A message of 20 bytes goes on as 17: d[3], d[4] and d[5] to d[19]. Longer ones are capped at
    // the 257 bytes of the buffer, and the length test at the top guarantees at least 2.
    const int length = std::min<int>(msg.Length - PrinterErrorHeader, int(sizeof out));
    return SendReply(backup, ep, QByteArray(reinterpret_cast<const char*>(out), length), 2);
}

tillstore::TillPortStruct FindTillPortEntry(uint16_t tillId, int port) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    // No store and no record for the till look the same to callers: an entry whose data() is null.
    // A record with till ID 0 is treated as absent too.
    if (!p) return {};
    const tillstore::TillStruct till(platform::ByteView(p, tillstore::TillStruct::Size));
    if (till.tillId() == 0) return {};
    for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct entry = till.port(k);
        // Port numbers are stored from 0 but sent from 1: an entry with port 0 answers a request
        // for port 1.
        if (entry.inUse() != 0 && entry.port() + 1 == port) return entry;
    }
    return {};
}

bool ResolvePortRedirection(uint16_t& tillId, int& port) {
    const tillstore::TillPortStruct entry = FindTillPortEntry(tillId, port);
    if (!entry.data()) return false;
    // The backup is packed in one number: the till in the low 16 bits, the port from 0 in the top
    // byte. 0x0200000C means till 12, port 3.
    const uint32_t backup = uint32_t(entry.secondaryPrinter());
    const uint16_t backupTill = uint16_t(backup & 0xFFFF);
    // Tested before anything is written, so the caller's till and port are unchanged when the
    // answer is false. Only one step is taken; a backup of the backup is not looked up.
    if (backupTill == 0) return false;
    tillId = backupTill;
    port = int(backup >> 24) + 1;
    return true;
}

void HandleRedirectedPrint(Process_Struct& msg, const SRMStruct&) {
    const uint32_t source = msg.TillID;
    // Each step runs only if the one before handed the port back. Nothing prunes the store in
    // between, so the pointer stays valid through the chain.
    TillPortNode* port = AddRedirectedPrint(source, msg);
    if (port) port = PrintOnServerOrBackup(*port, source, msg);
    if (port) ReturnRedirectedPrints(*port, source, msg);
}

void HandlePrinterError(Process_Struct& msg, const SRMStruct&) {
    const uint16_t tillId = uint16_t(msg.TillID);
    if (ForwardPrinterError(msg)) return;
    // Reached when no backup took the report; it is posted as unhandled if there is no update
    // engine or the window does not accept it.
    if (UpdateEngine* u = Updates(); !u || !u->ShowPrinterErrorMessage(tillId, msg.Data, msg.Length))
        PostUnhandled(msg, QStringLiteral("printer-error window"));
}

void ResendRedirectedPrints() {
    RedirectedPrintStore& store = RedirectedPrints();
    const uint32_t now = platform::tickCount();
    store.ForEachPort([now](TillNode& till, RemoteTillNode& remote, TillPortNode& port) {
        // The wait gives a job that is still arriving time to complete. After it, parts are sent
        // even if the closing part never came. Sending does not renew the tick, so an untaken job
        // is tried on every run until it is pruned.
        if (port.parts.empty() || uint32_t(now - port.tick) <= RedirectedPrintResendMs) return;
        SendRedirectedPrints(till.ID, remote, port);
    });
    // Pruning comes after the sending, so a job that has reached its idle limit gets one last try.
    store.PruneIdle(now, RedirectedPrintIdleMs,
                    [](const TillNode& till, const RemoteTillNode& remote, const TillPortNode& port) {
                        // Ports whose jobs were taken have no parts left and are dropped without a
                        // journal line.
                        const auto n = std::count_if(port.parts.begin(), port.parts.end(), sendable);
                        if (n > 0)
                            platform::postJournalOnly(
                                QStringLiteral("Printer Redirection dropped an unfinished job of Till %1 for "
                                               "Destination %2, PortID: %3, Parts %4")
                                    .arg(till.ID)
                                    .arg(remote.ID)
                                    .arg(port.ID)
                                    .arg(n));
                    });
}

} // namespace dispatch
