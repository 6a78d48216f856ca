/*
 * Carries out one queued till update on its own thread: the row's type and the till's terminal
 * type decide which messages are built, which follow-up rows are queued and how the row is closed.
 * Start wraps the job in a registered worker; Execute opens the job's database director, runs the
 * update, releases the thread slot and asks for the next update pass. Work on till records,
 * message queues and links goes through OnMain, while the writes to update rows go through InTurn.
 * The closed_ flag is shared by these steps so that the job's own row is closed once, whichever of
 * them gets there first.
 */
#include "backoffice/sqlupdatethread.h"

#include <chrono>
#include <thread>
#include <QCoreApplication>
#include <QThread>

#include "backoffice/builders.h"
#include "backoffice/tillrecords.h"
#include "framework/bo/managerthread.h"
#include "objects/venue/systemoption.h"  // SystemOptionValueByID
#include "platform/mainthread.h"
#include "platform/threadpriority.h"
#include "services/modulebinder.h"
#include "services/workers.h"
#include "tillstore/bitsets.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"
#include "tillstore/updateflags.h"
#include "updates/senders.h"
#include "updates/sqldataaccesscore.h"
#include "updates/updateframe.h"

namespace backoffice {

namespace SQL = updates::SQLDataAccessCore;

namespace {
TUpdateJobServices& jobServices() {
    // The function-local static is built on first use, so the set exists whatever the start order
    // of other modules. Its members may be empty; the places that use them test first and then
    // skip the step or take the program's own call.
    static TUpdateJobServices s;
    return s;
}

QString kindName(int32_t type) {
    return QStringLiteral("#%1-%2").arg(type).arg(tillstore::UpdateKindName(type, true));
}
} // namespace

// Replaces the whole set at once, without a lock, while jobs read it from their own threads; it
// therefore belongs before the first Start.
void InstallUpdateJobServices(TUpdateJobServices services) { jobServices() = std::move(services); }
const TUpdateJobServices& UpdateJobServices() { return jobServices(); }

// Reads comma-separated numbers up to the first field that is not acceptable and keeps what came
// before it, so a bad field shortens the list instead of emptying it. With a maximum of 10, "3,
// 7,x,9" gives 3 and 7, "4,,5" gives 4, and "2,12,5" gives 2. Duplicates and order are kept.
std::vector<uint32_t> ReadIDList(const QString& text, uint32_t maximum, size_t limit) {
    std::vector<uint32_t> out;
    if (text.trimmed().isEmpty()) return out;
    for (const QString& field : text.split(QLatin1Char(','))) {
        if (out.size() >= limit) break;
        const QString f = field.trimmed();
        // Ten digits are enough for any 32-bit number and still fit the 64-bit value read below,
        // so the comparison with the maximum sees the true number and the final cast loses nothing
        // as the maximum is itself 32 bits wide.
        if (f.isEmpty() || f.size() > 10) break;
        bool digits = true;
        for (QChar c : f) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits) break;
        const qulonglong v = f.toULongLong();
        if (v > maximum) break;
        out.push_back(uint32_t(v));
    }
    return out;
}

void PostStatusLine(const QString& text) { tillstore::PostActivityLine(text, platform::Status); }
void PostOrdinaryLine(const QString& text) { tillstore::PostActivityLine(text, platform::Ordinary); }
void PostJournalLine(const QString& text) { tillstore::PostActivityLine(text, platform::JournalOnly); }

TThreadSQLTillUpdate::TThreadSQLTillUpdate(updates::TillUpdateThreadSlot& slot,
                                           const updates::SQLTillUpdateRequest& request)
    : slot_(slot), r_(request) {}

TThreadSQLTillUpdate::~TThreadSQLTillUpdate() = default;

// The job is shared between the thread's body and the worker entry's terminate function, so it
// stays alive until both have let go of it. True means that the thread was started, not that the
// update succeeded.
bool TThreadSQLTillUpdate::Start(updates::TillUpdateThreadSlot& slot, const updates::SQLTillUpdateRequest& request) {
    auto job = std::make_shared<TThreadSQLTillUpdate>(slot, request);
    // Holds 0 before registration, the worker's id after it, and -1 once the body has finished.
    // Thread and registry both hold it through the shared pointer, as either may outlast this
    // call.
    auto workerId = std::make_shared<std::atomic<int>>(0);
    QThread* thread = QThread::create([job, workerId] {
        // Below the main thread, which carries the links, but never so low
        // that a busy machine holds the job back for good.
        platform::LowerThreadPriority();
        job->Execute();
        const int id = workerId->exchange(-1);
        if (id > 0) services::UnregisterWorker(id);
    });
    if (!thread) return false;
    thread->setObjectName(SQLUpdateContext);
    // The thread frees itself once it has ended, on the main loop: the job
    // is started from the pass that took its row, on any thread.
    if (QCoreApplication* app = QCoreApplication::instance()) thread->moveToThread(app->thread());
    // deleteLater needs an event loop in the thread the object belongs to, which is why the object
    // is moved to the application's thread first.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Registered before the thread starts, so a closing program can already terminate and wait for
    // a job that has only just begun.
    const int id = services::RegisterWorker(services::WorkerEntry{
        SQLUpdateContext, [job] { job->Terminate(); },
        [thread, workerId](std::chrono::milliseconds limit) {
            // A worker that already unregistered has ended or is ending.
            if (workerId->load() < 0) return true;
            return thread->wait(QDeadlineTimer(limit.count()));
        }});
    int expected = 0;
    // Storing the id before start() lets the body find it when it ends and unregister itself.
    if (!workerId->compare_exchange_strong(expected, id)) services::UnregisterWorker(id);
    thread->start();
    return true;
}

// Callers capture locals by reference and read their results right afterwards, so the step must
// have finished when this returns true. On the main thread the step runs directly, since waiting
// there for the main thread would never end. False means the step did not run, and callers then
// keep the default they set beforehand.
bool TThreadSQLTillUpdate::OnMain(const std::function<void()>& fn) {
    if (platform::isMainThread()) {
        fn();
        return true;
    }
    return platform::runOnMain(fn);
}

// Data access goes through one shared turn, so update-row writes of several jobs do not overlap.
bool TThreadSQLTillUpdate::InTurn(const std::function<void()>& fn) { return services::CallDataAccessInTurn(fn); }

void TThreadSQLTillUpdate::Execute() {
    // Give the main thread, which carries all link traffic, its start first.
    for (int i = 0; i < 5 && !Terminated(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stays false when the job was terminated early or threw, so the port's panel is refreshed
    // only after an update that answered true.
    bool refresh = false;
    try {
        OpenDirector();
        // A job terminated before this point leaves its row unclosed.
        if (!Terminated()) refresh = RunUpdate();
    } catch (const std::exception&) {
        PostOrdinaryLine(QStringLiteral("Exception in SQL Update procedure"));
    } catch (...) {
        PostOrdinaryLine(QStringLiteral("Exception in SQL Update procedure"));
    }
    // Ports above 11 have no panel to refresh; DequeueTill uses the same bound.
    if (refresh && r_.endpoint.Port <= 11 && jobServices().showPortStatus) {
        const int port = r_.endpoint.Port;
        try {
            OnMain([port] { jobServices().showPortStatus(port); });
        } catch (...) {
            // The port's panel is only a display: a failed refresh leaves it as it was.
        }
    }
    // Reached after an exception too, because both handlers above swallow it; otherwise the slot
    // would stay taken. It comes before the request below so that the new pass can already find
    // the slot free.
    slot_.Release();
    try {
        OnMain([] {
            if (jobServices().requestTillUpdatesNow) jobServices().requestTillUpdatesNow();
            else services::RequestTillUpdatesNow();
        });
    } catch (...) {
        // The next update pass asks again; nothing of this one is lost.
    }
}

framework::db::TDatabaseDirector* TThreadSQLTillUpdate::OpenDirector() {
    // Opened once, on the job's own thread when called from Execute, and reused by later calls.
    if (!director_) director_ = framework::bo::InitializeNewDB(SQLUpdateContext);
    return director_;
}

// ---- synchronised operations ------------------------------------------------

bool TThreadSQLTillUpdate::SendCounted(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                                       int length, const uint8_t* data) {
    bool ok = false;
    // Both values are read on the job's thread before the step is handed to the main thread.
    const int device = r_.terminalType, priority = PriorityFlag();
    if (!OnMain([&] {
            ok = tillstore::QueueCountedTillMessage(kind, counter, tag2, tillId, endpoint, length, data, device, priority);
        }))
        return false;
    return ok;
}

// Queues with the job's own priority; SendWithPriority is for messages whose priority is fixed
// whatever the row says. For both, false covers a refused queueing as well as a main-thread step
// that could not run.
bool TThreadSQLTillUpdate::Send(int kind, int tag1, const SRMStruct* endpoint, const uint8_t* data, int length,
                                uint16_t tillId, int tag2) {
    return SendWithPriority(kind, tag1, PriorityFlag(), endpoint, data, length, tillId, tag2);
}

bool TThreadSQLTillUpdate::SendWithPriority(int kind, int tag1, int priority, const SRMStruct* endpoint,
                                            const uint8_t* data, int length, uint16_t tillId, int tag2) {
    bool ok = false;
    const int device = r_.terminalType;
    if (!OnMain([&] {
            ok = tillstore::QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, device);
        }))
        return false;
    return ok;
}

// The once-only rule covers just the job's own row; another row's id is passed on every time. A
// second close of the own row returns before the status line is cleared, even with clearStatus
// set.
void TThreadSQLTillUpdate::CloseUpdate(int32_t updateId, bool passed, bool clearStatus) {
    if (updateId == r_.updateId) {
        // Each row is closed once.
        if (closed_) return;
        closed_ = true;
    }
    InTurn([&] { updates::CloseTillUpdateRecord(updateId, passed); });
    if (clearStatus) PostStatusLine(QString());
}

void TThreadSQLTillUpdate::QueueTillUpdate(uint16_t tillId, int32_t updateType, int priorityFlag, const QString& text) {
    InTurn([&] { SQL::SetTillUpdate2(tillId, updateType, text, priorityFlag != 0); });
}

void TThreadSQLTillUpdate::SetTillInformation(uint16_t tillId, const QString& text) {
    SQL::TillInformation info;
    info.version = text;
    InTurn([&] { SQL::TillInformationSet(tillId, info); });
}

// Does nothing without an endpoint or for a port above 11. Exceptions are caught inside the step,
// so they do not travel through the main-thread call.
void TThreadSQLTillUpdate::DequeueTill(const SRMStruct* endpoint, uint16_t tillId) {
    if (!endpoint || endpoint->Port > 11) return;
    OnMain([&] {
        try {
            updates::DequeueTill(tillId, endpoint);
        } catch (...) {
            // The port object's failure drops nothing more.
        }
    });
}

// Turns a full update into separate rows, one for each kind of data, and closes the row that asked
// for it. An ordinary till gets 21, 2, 3, 6, 7 and 8; a door opener, controller or Brask gets only
// 8. Row 21 in turn queues 24, 10, 25 and 5 when its own job runs.
void TThreadSQLTillUpdate::FlagFullUpdate(uint16_t tillId, uint16_t terminalType, int32_t updateId, int priorityFlag) {
    InTurn([&] {
        const bool prio = priorityFlag != 0;
        if (terminalType != ttDoorOpener && terminalType != ttController && terminalType != ttBrask) {
            SQL::SetTillUpdate2(tillId, 21, QString(), prio);
            SQL::SetTillUpdate2(tillId, 2, QString(), prio);
            SQL::SetTillUpdate2(tillId, 3, QString(), prio);
            // Sorrel and Rovane tills get their keypad row from type 21 instead, which queues it
            // after the PLU, category, clerk and location rows.
            if (terminalType != ttSorrel && terminalType != ttRovane) SQL::SetTillUpdate2(tillId, 6, QString(), prio);
            SQL::SetTillUpdate2(tillId, 7, QString(), prio);
        }
        SQL::SetTillUpdate2(tillId, 8, QString(), prio);
    });
    // Set here because the row is closed directly below, not through CloseUpdate; a later
    // CloseUpdate for it then does nothing.
    if (updateId == r_.updateId) closed_ = true;
    InTurn([&] { SQL::UpdateClose(updateId, 1); });
}

bool TThreadSQLTillUpdate::NoTillResets() {
    bool on = false;
    OnMain([&] { on = updates::NoTillResets(); });
    return on;
}

bool TThreadSQLTillUpdate::NoRamUpdates() {
    bool on = false;
    OnMain([&] { on = updates::NoRamUpdates(); });
    return on;
}

// Tells the till to drop its PLUs and gives it the number of active price levels. With till resets
// switched off nothing is sent, and the answer is still true. For a Sorrel the stored record must
// also be found, or the answer is false although the message is already queued.
bool TThreadSQLTillUpdate::ResetPLUs(uint16_t tillId, uint16_t terminalType, const SRMStruct& endpoint,
                                     const PriceLevelSet& levels) {
    if (NoTillResets()) return true;
    const uint8_t m[4] = {'z', 0xA5, 0xA5, levels.count};
    int counter = 0;
    bool ok = false;
    const int priority = PriorityFlag();
    OnMain([&] {
        ok = tillstore::QueueCountedTillMessage(updates::OneOffKind, &counter, 0, tillId, &endpoint, 4, m, terminalType,
                                                priority);
    });
    if (!ok) return false;
    PostJournalLine(QStringLiteral("Reset PLU, PLV %1, Till %2").arg(levels.count).arg(tillId));
    if (terminalType != ttSorrel) return true;
    // The Sorrel till forgets its pictures: its stored record is reloaded
    // from the back office aside, then written back on the main thread.
    tillstore::Record<tillstore::TillStruct> copy;
    bool found = false;
    // The record is copied on the main thread, which owns the till records, so that the reload
    // from the back office can run on this thread without holding the main thread up.
    OnMain([&] {
        uint8_t* rec = nullptr;
        tillstore::FindTillRecord(rec, tillId);
        if (rec) {
            copy.bytes().copyIn(0, rec, tillstore::TillStruct::Size);
            found = true;
        }
    });
    if (!found) {
        PostStatusLine(QStringLiteral("Unable  to load till struct, ResetPLUs, Till %1").arg(tillId));
        return false;
    }
    LoadTillRecordFromSQL(SQLUpdateContext, tillId, copy, false);
    // Clears three graphic lists lying one after another from GraphicList on; a changed list
    // length or layout must keep them adjacent.
    copy.bytes().fill(tillstore::TillStruct::GraphicList, 3 * tillstore::TillStruct::GraphicListLength, 0);
    copy.setGraphicListState(1);
    // The record is looked up again, since the pointer from the first step may no longer hold
    // after the reload. If the till has gone meanwhile, nothing is written and the answer is still
    // true.
    OnMain([&] {
        uint8_t* rec = nullptr;
        tillstore::FindTillRecord(rec, tillId);
        if (rec) std::memcpy(rec, copy.data(), tillstore::TillStruct::Size);
    });
    return true;
}

// Asks the till to load its code. An upgrade goes out as kind 1 with the code-upgrade tag, a plain
// RAM reset as a one-off message; both carry the row's id as second tag and a fixed priority of 1.
// With RAM updates switched off it only writes a line and answers false.
bool TThreadSQLTillUpdate::RequestCodeLoad(int32_t updateId, uint16_t tillId, const SRMStruct& endpoint,
                                           bool codeUpgrade) {
    if (NoRamUpdates()) {
        if (codeUpgrade)
            PostOrdinaryLine(QStringLiteral("ERROR: No Code upgrade to %1, allow RAM code upgrades is disabled").arg(tillId));
        else
            PostOrdinaryLine(QStringLiteral("No RAM Reset Msg, No RAM Updates is active"));
        return false;
    }
    const QByteArray m = updates::ResetCodeMessage();
    const auto* d = reinterpret_cast<const uint8_t*>(m.constData());
    // The answer is what the queueing answered: a refused request leaves
    // nothing to wait for.
    return codeUpgrade ? SendWithPriority(1, updates::CodeUpgradeTag1, 1, &endpoint, d, int(m.size()), tillId, updateId)
                       : SendWithPriority(updates::OneOffKind, 0, 1, &endpoint, d, int(m.size()), tillId, updateId);
}

void TThreadSQLTillUpdate::SendDisplayLine(const QString& text) {
    // The display line is exactly 32 characters: shorter text is padded with spaces, longer text
    // is cut.
    const QString line = text.leftJustified(32, QLatin1Char(' '), true);
    const uint16_t till = r_.tillId;
    const SRMStruct endpoint = r_.endpoint;
    const int priority = PriorityFlag();
    OnMain([&] { tillstore::SendLocalPortText(this, till, endpoint, priority, 0, 1, line); });
}

// Ends a counted series. A counter of 0 means there was nothing to send, so the row is closed as
// passed at once. Otherwise an end mark carrying the row's id is queued and the row is left open
// here; false means that the mark was not queued.
bool TThreadSQLTillUpdate::FinishSeries(int kind, int counter) {
    if (counter == 0) {
        CloseUpdate(r_.updateId, true, true);
        return true;
    }
    const uint8_t end = updates::SeriesEnd;
    return Send(kind, 0, &r_.endpoint, &end, 1, r_.tillId, r_.updateId);
}

// ---- the job ----------------------------------------------------------------------

bool TThreadSQLTillUpdate::RunUpdate() {
    // Each listed price level becomes a flag in a 16-bit word, so "1,3" sets the flags for 1 and
    // 3. The maximum of 10 keeps every number within the word, and at most four levels are read.
    uint16_t word = 0;
    for (uint32_t n : ReadIDList(r_.priceLevelList, 10, 4)) tillstore::SetFlag16(n, word);
    levels_ = tillstore::GetActivePriceLevels(word);
    // Must come before the dispatch: a true answer means the row has been dealt with, and going on
    // would build messages for a terminal that takes none.
    if (treatedApart()) return false;
    return dispatchType();
}

// Step 2: the terminals that get no data updates, or only some. True when
// the job ended here.
bool TThreadSQLTillUpdate::treatedApart() {
    const int32_t type = r_.updateType;
    const uint16_t till = r_.tillId;
    switch (r_.terminalType) {
    case ttSorrel: {
        // Code upgrade and RAM reset go through without the memory test below, so a till that
        // fails it can still be given its code.
        if (type == 1 || type == 14) return false;
        tillstore::Record<tillstore::TillStruct> rec;
        // More available than total memory is taken as the sign of a till running in ROM. Its row
        // is closed as passed, so it is not tried again. A record that cannot be loaded, or has no
        // till number, does not hold the update back.
        if (LoadTillRecordFromSQL(SQLUpdateContext, till, rec, false) && rec.tillId() != 0 &&
            rec.availableMemory() > rec.totalMemory()) {
            PostOrdinaryLine(QStringLiteral("Sorrel running in ROM, no update, Till:%1, Type: %2").arg(till).arg(kindName(type)));
            CloseUpdate(r_.updateId, true, false);
            return true;
        }
        return false;
    }
    case ttFerrul:
        // Type 5 starts the location list and also goes on to the ordinary location messages; 18
        // and 29 start the list and end here.
        if ((type == 5 || type == 18 || type == 29) && jobServices().startFerrulLocationList) {
            const SRMStruct endpoint = r_.endpoint;
            OnMain([&] { jobServices().startFerrulLocationList(endpoint); });
        }
        // These types end here for a Ferrul, so the clerk row is queued in their place. A row 18
        // thus starts the location list, queues 25 and is closed; the job for 25 then passes the
        // test below and sends the clerks.
        if (type == 18 || type == 29 || type == 21) QueueTillUpdate(till, 25, PriorityFlag(), QString());
        if (type == 5 || type == 12 || type == 25) return false;
        CloseUpdate(r_.updateId, true, false);
        return true;
    case ttHalcot: {
        PostOrdinaryLine(QStringLiteral("Updating Halcot..."));
        bool ok = false;
        const QString list = r_.idList;
        // The installed loyalty call is preferred, with the program's own request as fallback. Its
        // answer decides whether the row is closed as passed or failed; if the step could not run,
        // ok stays false.
        OnMain([&] {
            ok = jobServices().loyaltyTillUpdate ? jobServices().loyaltyTillUpdate(till, type, list)
                                                 : updates::CallRequestLoyaltyCentralServerTillUpdate(till, type, list) != 0;
        });
        if (ok) PostOrdinaryLine(QStringLiteral("Updated Halcot"));
        CloseUpdate(r_.updateId, ok, false);
        return true;
    }
    case ttWebExchange:
    case ttExchange: {
        // The value tells the exchange node what to update: 0 stands for everything, otherwise it
        // is the update type itself, 9 for stock or 10 for categories.
        auto exchange = [&](int32_t value, const QString& done) {
            PostStatusLine(QStringLiteral("updating ExchangeNode, %1").arg(till));
            OnMain([&] {
                if (jobServices().exchangeTillUpdate) jobServices().exchangeTillUpdate(till, value);
                else updates::CallRequestKelvoSQLExchangeTillUpdate(till, value);
            });
            PostOrdinaryLine(done + QStringLiteral(", %1").arg(till));
        };
        if (type == 18 || type == 29) exchange(0, QStringLiteral("Full update to ExchangeNode"));
        else if (type == 9) exchange(type, QStringLiteral("Stock update to ExchangeNode"));
        else if (type == 10) exchange(type, QStringLiteral("Category update to ExchangeNode"));
        // Types the exchange node has no update for are closed as passed too, without a request.
        CloseUpdate(r_.updateId, true, false);
        return true;
    }
    default:
        return false;
    }
}

void TThreadSQLTillUpdate::snoop() {
    // The last field of the list: after the last comma that is not its
    // final character. A final comma stays in the field, so "7," is no
    // number and switches the feature off.
    const QString list = r_.idList;
    qsizetype at = list.size() - 2;
    while (at >= 0 && list[at] != QLatin1Char(',')) --at;
    bool ok = false;
    // For "12,1" the field is "1" and the feature goes on; "12,0" or an empty list switches it
    // off.
    const int value = list.mid(at + 1).trimmed().toInt(&ok);
    const bool on = ok && value != 0;
    const uint8_t m[3] = {0x70, 0x56, uint8_t(on ? 0x0A : 0x63)};
    PostOrdinaryLine(QStringLiteral("%1 snoop feature, Till %2").arg(on ? QStringLiteral("Enabled") : QStringLiteral("Disabled")).arg(r_.tillId));
    // Sent with 0 instead of the row's id, so the message is not tied to the row, which the caller
    // closes itself.
    SendWithPriority(updates::OneOffKind, 0, 2, &r_.endpoint, m, 3, r_.tillId, 0);
}

// Picks the step for the update type. The answer only tells Execute whether to refresh the port's
// panel; whether the update passed is recorded by the row's closing. A case left by break is one
// the terminal type does not take: its row is closed as passed after the switch, so it does not
// come back.
bool TThreadSQLTillUpdate::dispatchType() {
    const int32_t type = r_.updateType, id = r_.updateId;
    const uint16_t till = r_.tillId, tt = r_.terminalType;
    const int prio = PriorityFlag();
    auto building = [&](const char* what) { PostStatusLine(QStringLiteral("Building %1[%2]...").arg(QLatin1String(what)).arg(id)); };
    auto close = [&](bool passed = true) { CloseUpdate(id, passed, false); };
    const bool skip21113 = tt == ttController || tt == ttDoorOpener || tt == ttBrask;
    // Without Brask, unlike the set above: a Brask takes no sales data but does take code upgrades
    // and RAM resets, types 1 and 14.
    const bool skip211 = tt == ttController || tt == ttDoorOpener;

    // Stands before the check for till 1 because these settings belong to the program and not to a
    // till, so a row for till 1 must apply them as well.
    if (type == 27) {
        // The card settings the credit setup also edits, from the system
        // options (read here, applied on the main thread).
        std::map<int, std::optional<QString>> options;
        for (int o : {146, 147, 148, 119, 172, 118}) {
            const QString v = objects::SystemOptionValueByID(o);
            options[o] = v;
        }
        OnMain([&] {
            tillstore::ApplyBackOfficeCardSettings(tillstore::SystemSettings(), [&](int o) -> std::optional<QString> {
                auto it = options.find(o);
                if (it == options.end()) return std::nullopt;
                // Option 118 is handed on as text. The others are reduced to a plain number: " 5 "
                // becomes "5", and an empty or non-numeric value becomes "0".
                if (o == 118) return it->second;
                bool ok = false;
                const int n = it->second ? it->second->trimmed().toInt(&ok) : 0;
                return QString::number(ok ? n : 0);
            });
        });
        close();
        return false;
    }
    // Rows for till 1 have no messages to build and are closed as passed.
    if (till == 1) {
        close();
        return false;
    }
    PostStatusLine(QStringLiteral("Building Msgs[%1]...").arg(id));

    switch (type) {
    case 1:
        if (skip211) break;
        PostJournalLine(QStringLiteral("In SQL ram_sqlf, TillID %1").arg(till));
        PostStatusLine(QStringLiteral("Building RAM Msg[%1]...").arg(id));
        PostStatusLine(QStringLiteral("Before Dequeue ..."));
        // The till's waiting messages are taken out before the code request is queued; in the
        // other order the request could be taken out with them.
        DequeueTill(&r_.endpoint, till);
        PostStatusLine(QStringLiteral("After Dequeue ..."));
        // The stored version becomes "0" even if the request below is then refused.
        SetTillInformation(till, QStringLiteral("0"));
        PostStatusLine(QStringLiteral("After UpdateClose ..."));
        if (!RequestCodeLoad(id, till, r_.endpoint, true)) {
            // Refused or not queued: no upload follows, so the row is
            // closed as failed with its line.
            PostOrdinaryLine(QStringLiteral("Code upgrade request not sent, Till %1").arg(till));
            close(false);
        }
        // After a successful request the row stays open here: the request carries its id, and the
        // upload that follows still belongs to it.
        return true;
    case 2: if (skip21113) break; building("Tax Msgs"); return SQLSendTax(*this);
    case 3: if (skip21113) break; building("Display Prompt Msgs"); return SQLSendPrompts(*this);
    case 5: building("Location Msgs"); return SQLSendLocation(*this);
    case 6: if (skip21113) break; building("Keypad Msgs"); return SQLSendKeypad(*this, tillstore::ukKeypad);
    case 16: if (skip21113) break; building("Keypad Msgs"); return SQLSendKeypad(*this, tillstore::ukKeypadChange);
    // Shares the keypad builder with type 6; only the kind passed on differs.
    case 7: if (!skip21113) { building("System Msgs"); SQLSendSystem(*this); } else close(); return true;
    case 8: building("Till Msgs"); return SQLSendTill(*this);
    case 9: if (skip21113) break; building("PLU Msgs"); return SQLSendPLU(*this, r_.idList, false);
    case 10: if (skip21113) break; building("Category Msgs"); return SQLSendCategories(*this);
    case 11: PostStatusLine(QString()); close(); return false;
    case 12: if (skip21113) break; building("Clerk Msgs"); return SQLSendClerks(*this, r_.idList, false);
    case 13: if (skip21113) break; building("PLC Msgs"); return SQLSendPriceLevelChange(*this, r_.idList);
    case 14:
        if (skip211) break;
        building("RAM Reset Msgs");
        // Unlike a code upgrade, the stored version is reset only once the request is queued, and
        // the row is closed as passed either way.
        if (RequestCodeLoad(id, till, r_.endpoint, false)) {
            SetTillInformation(till, QStringLiteral("0"));
            PostStatusLine(QStringLiteral("Sent RAM Reset Msgs to Till%1[%2]...").arg(till).arg(id));
        }
        close();
        return true;
    case 15: {
        if (skip21113) break;
        const SRMStruct endpoint = r_.endpoint;
        OnMain([&] { updates::SendSalesReset(till, &endpoint, tt); });
        PostOrdinaryLine(QStringLiteral("Reset till data, %1").arg(till));
        close();
        return true;
    }
    case 18:
        PostStatusLine(QStringLiteral("Flaging full updates to till%1").arg(till));
        // Messages still waiting are dropped first, since the full update sends their data afresh.
        // FlagFullUpdate then closes the row, which is why this case has no close of its own.
        DequeueTill(&r_.endpoint, till);
        FlagFullUpdate(till, tt, id, prio);
        PostStatusLine(QStringLiteral("Flaged full updates to till%1[%2]").arg(till).arg(id));
        return true;
    case 21:
        if (!skip21113) {
            building("Update Msgs");
            PostStatusLine(QStringLiteral("Before Reset PLU's ..."));
            // The reset goes out before the PLU, category and clerk rows are queued, because a
            // reset arriving after the new data would wipe it.
            ResetPLUs(till, tt, r_.endpoint, levels_);
            PostStatusLine(QStringLiteral("After Reset PLU's ..."));
            QueueTillUpdate(till, 24, prio, QString());
            QueueTillUpdate(till, 10, prio, QString());
            QueueTillUpdate(till, 25, prio, QString());
        }
        // Outside the block above, so a controller or door opener still gets its location row
        // although it is sent no PLU data.
        if (tt != ttBrask) QueueTillUpdate(till, 5, prio, QString());
        if (tt == ttSorrel || tt == ttRovane) QueueTillUpdate(till, 6, prio, QString());
        close();
        return true;
    case 22: {
        updates::SendTimeSync(this, till, &r_.endpoint, tt);
        PostOrdinaryLine(QStringLiteral("Time synchronisation, %1").arg(till));
        close();
        return true;
    }
    case 23: if (skip21113) break; snoop(); close(); return true;
    // The empty list with true asks for all PLUs, where type 9 sends those in the row's list.
    // Types 25 and 12 divide the clerks in the same way.
    case 24: if (skip21113) break; building("All PLU Msgs"); return SQLSendPLU(*this, QString(), true);
    case 25: if (skip21113) break; building("Clerk Msgs"); return SQLSendClerks(*this, QString(), true);
    case 26: building("Printer Msgs"); SQLSendPrinterText(*this, r_.idList); return true;
    case 28: {
        PostStatusLine(QString());
        // The maximum of 255 lets each number fit the byte it is cast to below.
        const std::vector<uint32_t> graphics = ReadIDList(r_.idList, 255);
        if (!graphics.empty())
            OnMain([&] {
                if (auto* stores = tillstore::RecordStores::instance())
                    for (uint32_t g : graphics) tillstore::ForgetTillGraphic(stores->tills(), uint8_t(g), till);
            });
        // Once the till's graphics are forgotten its keypad is sent again, at ordinary priority
        // whatever the priority of this row.
        QueueTillUpdate(till, 6, 0, QString());
        close();
        return false;
    }
    case 29:
        PostStatusLine(QStringLiteral("Flaging full updates to till%1").arg(till));
        // Like type 18, but the till's waiting messages are kept and its display shows the
        // progress. Types 30, 31 and 32 follow as a chain in which each row only queues the next,
        // and the last one shows the completed line.
        FlagFullUpdate(till, tt, id, prio);
        SendDisplayLine(QStringLiteral(" %1").arg(QStringLiteral("Downloading..."), -32));
        QueueTillUpdate(till, 30, prio, QString());
        PostStatusLine(QStringLiteral("Flaged full updates to till%1[%2]").arg(till).arg(id));
        return true;
    case 30: QueueTillUpdate(till, 31, prio, QString()); close(); PostStatusLine(QString()); return true;
    case 31: QueueTillUpdate(till, 32, prio, QString()); close(); PostStatusLine(QString()); return true;
    case 32:
        // The gap places the second word at character 17, the start of the second half of the
        // 32-character line.
        SendDisplayLine(QStringLiteral("Download        Completed"));
        close();
        PostStatusLine(QString());
        return true;
    case 35: if (skip21113) break; building("Disable PLU Msgs"); return SQLSendPLUPrice(*this, r_.idList, false);
    case 36: if (skip21113) break; building("Enable PLU Msgs"); return SQLSendPLUPrice(*this, r_.idList, true);
    // For this type the row's list field holds the text to show, not numbers.
    case 37: SendDisplayLine(r_.idList); close(); return true;
    case 38: building("Table Name Msgs"); return SQLSendTableNames(*this);
    default:
        // Types from 1000 up are closed without the warning. Either way the row is closed as
        // passed, so an unknown type does not stay queued.
        if (type < 1000) PostOrdinaryLine(QStringLiteral("Warning: Unknown update type %1").arg(type));
        close();
        return false;
    }
    // A branch skipped for the terminal type.
    close();
    return true;
}

} // namespace backoffice
