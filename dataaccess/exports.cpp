// The flat C functions of quenby.h: each takes the module's lock, reads its
// arguments (texts from Windows-1252, a null text as empty), refuses a date
// or quantity that is not a finite number, forwards to the module and turns
// any exception into the result 1010 with its text.
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <type_traits>
#include <QSqlError>
#include <QSqlQuery>

#include "dataaccess/batches.h"
#include "dataaccess/capturedsale.h"
#include "dataaccess/module.h"
#include "dataaccess/orvanesales.h"
#include "dataaccess/orvaneupdates.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "platform/cp1252.h"
#include "platform/mainthread.h"

// Gives a host program a plain C interface to the data-access module. Calls mostly go through call
// or run into guard, which takes the lock, presets the thread's result, checks numbers and state,
// and catches exceptions. Settings go through setting instead, which can leave them to a start
// running on another thread; startingElsewhere and the deferred list decide this, so the host's
// main thread need not wait. A function answers with its own value, with the thread's ResultID, or
// with a fallback when its body did not finish. The batch, date and last-changed functions are
// thin names over shared helpers.
#define QUENBY_EXPORT extern "C" __attribute__((visibility("default")))

using dataaccess::TDataAccessModuleInterface;
using dataaccess::globalinterface;

namespace {

// Recursive because one thread may take it more than once: TableGetValue and setting hold it and
// then enter guard, which takes it again. As a local static it is made on first use, so it is
// ready however early the first call comes.
std::recursive_mutex& moduleLock() {
    static std::recursive_mutex m;
    return m;
}

// A length byte, then at most 255 characters (Windows-1252).
void shortString(char* buffer, const QString& text) {
    // The cut is made on the converted bytes, so the length fits the single byte in front: 300
    // characters are written as length 255 and 255 bytes. No closing zero is added, and the buffer
    // must have room for 256 bytes.
    const QByteArray b = platform::toCp1252(text).left(255);
    buffer[0] = char(uint8_t(b.size()));
    std::memcpy(buffer + 1, b.constData(), size_t(b.size()));
}

// The result is a converted copy, so later code no longer depends on the caller's buffer.
QString text(const char* p) { return p ? platform::fromCp1252(p, qsizetype(std::strlen(p))) : QString(); }

// Refuses NaN and both infinities. An empty list passes, which is how calls without dates or
// quantities go through the same check.
bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Set while Initialize runs on a thread other than the host's main thread
// (a host that starts the library in the background, as the program does):
// that start holds the lock while it waits on the back office, and the
// host's main thread never waits for it then.
std::atomic<bool> startingElsewhere{false};

// The settings the host's main thread makes while a start elsewhere holds
// the lock: that start makes them, in their order, once its own work is
// done and before it lets the lock go. Guarded by deferredLock, as is the
// end of startingElsewhere.
std::mutex& deferredLock() {
    // A lock of its own, so the host's main thread can look at the flag and the list while a start
    // holds the module's lock.
    static std::mutex m;
    return m;
}
// Kept in the order the settings were made; each entry owns its arguments, because the function
// that queued it has long returned when it runs.
std::vector<std::function<void(TDataAccessModuleInterface&)>>& deferredSettings() {
    static std::vector<std::function<void(TDataAccessModuleInterface&)>> v;
    return v;
}

// Takes the lock for a call. On the host's main thread while a start
// elsewhere holds it: false at once, and a setting given is left to that
// start. The flag is read and the lock tried under deferredLock, so a start
// that begins meanwhile is never waited for.
bool lockForCall(std::unique_lock<std::recursive_mutex>& g,
                 std::function<void(TDataAccessModuleInterface&)>* setting = nullptr) {
    // Threads other than the host's main thread simply wait. Only the main thread can get false
    // from here.
    if (!platform::isHostMainThread()) {
        g.lock();
        return true;
    }
    std::lock_guard<std::mutex> d(deferredLock());
    if (!startingElsewhere) {
        // With no start announced, the main thread waits like any other. deferredLock stays held
        // during the wait, so a start on another thread cannot raise its flag until this call has
        // the module's lock.
        g.lock();
        return true;
    }
    // The flag is raised before the start has the lock, and this thread may already hold it
    // itself. In both cases the lock can still be had and the call goes ahead as usual.
    if (g.try_lock())
        return true;
    // The function object is moved out of the caller's variable, which must not be used after a
    // false answer.
    if (setting)
        deferredSettings().push_back(std::move(*setting));
    return false;
}

// TimerTick: the handler's own tick, which needs the back office and leaves
// the thread's result to the host's calls.
enum Needs { NoBackOffice, BackOffice, TimerTick };

// Runs one call under the lock; false when it failed before or inside the body.
template <class F>
bool guard(const char* name, Needs needs, std::initializer_list<double> numbers, F body) {
    // The timer's tick never waits for another thread's call (a posting that
    // waits on a slow or silent back office): the lock taken, it runs its
    // pass; held, the tick is left to the next one, whose pass takes every
    // row this one would have.
    std::unique_lock g(moduleLock(), std::defer_lock);
    TDataAccessModuleInterface& m = globalinterface();
    const QString n = QLatin1String(name);
    // A tick that finds the lock taken leaves without setting any result.
    if (needs == TimerTick) {
        if (!g.try_lock())
            return false;
    } else if (!lockForCall(g)) {
        // The module is not initialised before that start ends.
        m.SetResult(n + QStringLiteral(" Failed - the data-access module is not initialized."), dataaccess::rInitFailed);
        return false;
    }
    // BackOfficeConnected reads whether this call met an outage.
    framework::db::ClearThreadOutage();
    // Each call answers for itself: a call whose body sets no result of its
    // own reads as done, never as the call before it.
    if (needs != TimerTick)
        m.SetResult(n + QStringLiteral(" OK."), dataaccess::rSuccess);
    try {
        // Numbers are checked before the state of the module, so a NaN given to a module not yet
        // started is reported as a bad number and not as a missing start.
        if (!finite(numbers)) {
            m.SetResult(n + QStringLiteral(" Failed - a date or quantity is not a number."), dataaccess::rSaveFailed);
            return false;
        }
        // NoBackOffice calls pass on a module that is not initialised, as Initialize itself must.
        // A timer tick is held to the same test as an ordinary call.
        if (needs != NoBackOffice && !m.Initialized()) {
            m.SetResult(n + QStringLiteral(" Failed - the data-access module is not initialized."), dataaccess::rInitFailed);
            return false;
        }
        // Runs with the module's lock held, on the calling thread, before guard returns. Bodies
        // may therefore capture the arguments of their function by reference.
        body(m);
        return true;
    } catch (const std::exception& e) {
        m.SetResult(n + QStringLiteral(" Failed - ") + QString::fromLocal8Bit(e.what()), dataaccess::rSaveFailed);
    } catch (...) {
        m.SetResult(n + QStringLiteral(" Failed - unexpected error."), dataaccess::rSaveFailed);
    }
    return false;
}

template <class R, class F>
R call(const char* name, R fallback, Needs needs, std::initializer_list<double> numbers, F body) {
    // r changes only when the body returns a value. A refused call or an exception inside the body
    // leaves the fallback in place.
    R r = fallback;
    guard(name, needs, numbers, [&](TDataAccessModuleInterface& m) { r = body(m); });
    return r;
}

template <class F>
void run(const char* name, Needs needs, std::initializer_list<double> numbers, F body) {
    // guard's answer is dropped: a function without a return value tells of a failure only through
    // ResultID and ResultMessage.
    guard(name, needs, numbers, body);
}
template <class F>
void run(const char* name, F body) {
    // Short form for calls that need the back office and have no dates or quantities to check.
    guard(name, BackOffice, {}, body);
}

// A setting of the module, which needs no back office: made on the host's
// main thread while a start elsewhere holds the lock, it is left to that
// start (the body owns copies of what it needs) and answers done.
void setting(const char* name, std::function<void(TDataAccessModuleInterface&)> body) {
    std::unique_lock g(moduleLock(), std::defer_lock);
    // A second copy, because lockForCall moves the one it is given into the deferred list, while
    // body is still needed when the lock was won.
    std::function<void(TDataAccessModuleInterface&)> left = body;
    if (!lockForCall(g, &left)) {
        // The calling thread reads success before the setting has been made. If it fails later,
        // during the start, that failure is not told to this thread.
        globalinterface().SetResult(QLatin1String(name) + QStringLiteral(" OK."), dataaccess::rSuccess);
        return;
    }
    // guard locks again on top of g, which the recursive mutex allows; g keeps the lock from being
    // lost between the two.
    guard(name, NoBackOffice, {}, body);
}

// Makes the settings left to this start; the start's thread holds the lock.
void makeDeferredSettings(TDataAccessModuleInterface& m) {
    // Each round takes the whole list and runs it without deferredLock, so the main thread can go
    // on adding settings, which the next round picks up. Example: two settings wait and a third
    // comes while they run; round one makes two, round two makes the third, round three finds
    // nothing and ends.
    for (;;) {
        std::vector<std::function<void(TDataAccessModuleInterface&)>> todo;
        {
            std::lock_guard<std::mutex> d(deferredLock());
            todo.swap(deferredSettings());
            if (todo.empty()) {
                // The flag falls under the same lock that guards additions and only when the list
                // is empty, so no setting can be added after the last look and then be forgotten.
                startingElsewhere = false;
                return;
            }
        }
        for (auto& body : todo) {
            try {
                body(m);
            } catch (...) {
                // A setting that fails here fails as it would have on the
                // host's thread: nothing else depends on it.
            }
        }
    }
}

} // namespace

// ---- frame ------------------------------------------------------------------

QUENBY_EXPORT uint8_t Initialize(void) {
    const bool elsewhere = !platform::isHostMainThread();
    if (elsewhere) {
        std::lock_guard<std::mutex> d(deferredLock());
        // Raised before the module's lock is asked for. If it came after, a main-thread call could
        // find the flag down and wait for the whole start.
        startingElsewhere = true;
    }
    return call<uint8_t>("Initialize", 0, NoBackOffice, {}, [elsewhere](TDataAccessModuleInterface& m) {
        const uint8_t ok = uint8_t(m.Initialize());
        if (elsewhere) {
            // The deferred settings may set results of their own on this thread. The start's
            // number and text are kept and put back, so the caller reads the outcome of
            // Initialize.
            const int32_t id = m.ResultID();
            const QString text = m.LastResultText();
            makeDeferredSettings(m);
            m.SetResult(text, id);
        }
        return ok;
    });
}
// Asks for no back office, so it reaches the module even when no start has succeeded.
QUENBY_EXPORT void Finalize(void) { run("Finalize", NoBackOffice, {}, [](TDataAccessModuleInterface& m) { m.Finalize(); }); }
// Exactly Initialize under a second name, with the same result texts. LocalFinit does not undo it:
// the module is ended by Finalize or PerformBeforeDLLDestroy.
QUENBY_EXPORT uint8_t LocalInit(void) { return Initialize(); }
QUENBY_EXPORT void LocalFinit(void) {}
// Does not go through guard, which would preset success and overwrite the very number asked for.
// It takes no lock, so it never waits.
QUENBY_EXPORT int32_t ResultID(void) {
    // Results are the calling thread's own.
    return globalinterface().ResultID();
}
namespace {
// Why the calling thread's last BackOfficeConnected answered 0.
thread_local QString threadOutage;
} // namespace
// Stays outside guard, because guard clears the outage mark this function has to read and would
// replace the thread's result. The checks run from cheap to costly: module started, director
// present, outage already met, and only then a query to the server.
QUENBY_EXPORT uint8_t BackOfficeConnected(void) {
    std::unique_lock g(moduleLock(), std::defer_lock);
    if (!lockForCall(g))
        return 0;
    TDataAccessModuleInterface& m = globalinterface();
    // The question's own failures are no call's.
    struct Cleared {
        ~Cleared() { framework::db::ClearThreadOutage(); }
    } cleared;
    // Emptied first, so that the end of the function can tell whether some step has found a
    // reason.
    threadOutage.clear();
    try {
        if (!m.Initialized()) {
            threadOutage = QStringLiteral("the data-access module is not initialized.");
            return 0;
        }
        framework::db::TQtDatabaseDirector* d = m.Datasource().Global();
        if (!d) {
            threadOutage = QStringLiteral("the data-access module holds no back office.");
            return 0;
        }
        // A back office that failed the call itself (locked by another
        // connection, a session lost and opened again since, a permission or
        // column missing) may still answer a read: the call was not refused,
        // it was not heard. Told once: asked again, the server answers.
        if (framework::db::ThreadMetOutage()) {
            // The destructor of cleared wipes the outage mark as this returns, which is why the
            // next question goes on to the probe.
            threadOutage = framework::db::ThreadOutageText();
            return 0;
        }
        // A query makes the server itself answer, whereas an open connection object says nothing
        // of a server that has gone away since.
        QSqlQuery probe(d->ThreadConnection());
        if (probe.exec(QStringLiteral("select 1")) && probe.next())
            return 1;
        // The database's own text comes first, the driver's general text second, and the fixed
        // sentence at the end serves when both are empty.
        threadOutage = probe.lastError().databaseText().trimmed();
        if (threadOutage.isEmpty())
            threadOutage = probe.lastError().text().trimmed();
        // A connection the server has lost: the next call opens a new one.
        d->DropThreadConnection();
    } catch (const framework::db::TDbException& e) {
        // Caught apart from the rest because it carries a message worth passing on.
        threadOutage = e.error.message;
    } catch (...) {
        // A back office that cannot be asked is not connected: 0 below.
    }
    if (threadOutage.isEmpty())
        threadOutage = QStringLiteral("the back office could not be asked.");
    return 0;
}
// Reads the calling thread's own text and so needs no lock. It must be asked on the thread that
// asked BackOfficeConnected; after an answer of 1 the text is empty. The form is a length byte and
// at most 255 characters, so the buffer needs 256 bytes.
QUENBY_EXPORT void BackOfficeOutage(char* buffer) {
    if (!buffer)
        return;
    const QByteArray b = platform::toCp1252(threadOutage).left(255);
    buffer[0] = char(uint8_t(b.size()));
    std::memcpy(buffer + 1, b.constData(), size_t(b.size()));
}
// Does not take the module's lock and leaves the thread's result as it was. Any nonzero value
// switches it on.
QUENBY_EXPORT void FailOnLock(uint8_t on) { framework::db::SetThreadFailsOnLock(on != 0); }
// Asking leaves the message in place, since guard and its preset success are not involved. A null
// buffer is ignored; any other needs room for 256 bytes.
QUENBY_EXPORT void ResultMessage(char* buffer) {
    if (!buffer)
        return;
    std::unique_lock g(moduleLock(), std::defer_lock);
    // During a start elsewhere the prefix is that start's: the thread's own
    // text goes without it.
    const TDataAccessModuleInterface& m = globalinterface();
    shortString(buffer, lockForCall(g) ? m.ResultMessage() : m.LastResultText());
}
// While a start on another thread holds the lock, the host's main thread gets an empty text
// instead of waiting. Empty therefore does not prove that the start went well.
QUENBY_EXPORT void InitializeFailure(char* buffer) {
    if (!buffer)
        return;
    std::unique_lock g(moduleLock(), std::defer_lock);
    shortString(buffer, lockForCall(g) ? globalinterface().StartFailure : QString());
}
// Captures by value, as the other settings do: the body may run during a start, after this
// function has returned, when a reference to its argument would be dangling.
QUENBY_EXPORT void SetLog(int32_t on) { setting("SetLog", [=](TDataAccessModuleInterface& m) { m.SetLog(on); }); }
QUENBY_EXPORT void DataAccessModuleMode(int32_t mode) {
    setting("DataAccessModuleMode", [=](TDataAccessModuleInterface& m) { m.DataAccessModuleMode(mode); });
}
// A null procedure turns receipts off: the closes of a movement test the pointer before they make
// any.
QUENBY_EXPORT void SetOutputProcedure(TOutputProcedure p) {
    setting("SetOutputProcedure", [=](TDataAccessModuleInterface& m) { m.OutputProcedure = p; });
}
QUENBY_EXPORT void SetSaleOutputProcedure(TSaleOutputProcedure p) {
    setting("SetSaleOutputProcedure", [=](TDataAccessModuleInterface& m) { m.SaleOutputProcedure = p; });
}
// Wraps the host's C callback in the function object the module calls. The pointer itself is
// copied into it, and a null one takes the present callback away.
QUENBY_EXPORT void SetCreditCardExpenseProcedure(TCreditCardExpenseProcedure p) {
    setting("SetCreditCardExpenseProcedure", [=](TDataAccessModuleInterface&) {
        if (!p) {
            dataaccess::CreditCardExpense() = nullptr;
            return;
        }
        dataaccess::CreditCardExpense() = [p](double amount, const QString& card, const QString& card2, bool& passed) {
            // The host answers with a length byte and up to 255 characters, which 256 bytes just
            // hold. Filled with zeros first, a buffer the host leaves alone reads as length 0 and
            // gives an empty message.
            char message[256] = {};
            // The converted card texts are temporaries that live until p returns, so the host must
            // copy what it wants to keep. Any nonzero answer counts as passed.
            passed = p(amount, platform::toCp1252(card).constData(), platform::toCp1252(card2).constData(), message) != 0;
            return platform::fromCp1252(message + 1, qsizetype(uint8_t(message[0])));
        };
    });
}
// XMLSaleAdd and XMLSaleReceipt read this value for each packet, so a change applies from the next
// one. XMLSaleReceiptParts takes its own argument instead.
QUENBY_EXPORT void SetReceiptDetailed(uint8_t on) {
    setting("SetReceiptDetailed", [=](TDataAccessModuleInterface& m) { m.ReceiptDetailed = on != 0; });
}
// The host calls it just before it lets the library go, at its exit: the
// module is finalised there (its back office closed, its workers ended),
// not left to the process's teardown, when static objects and the Qt
// library may already be gone.
QUENBY_EXPORT void PerformBeforeDLLDestroy(void) {
    run("PerformBeforeDLLDestroy", NoBackOffice, {}, [](TDataAccessModuleInterface& m) {
        if (m.Initialized())
            m.Finalize();
    });
}
// This and the next two have empty bodies. They take no lock and leave the thread's result alone,
// so ResultID after them still speaks of an earlier call.
QUENBY_EXPORT void InitializeKelvoSQLExchange(void) {}
QUENBY_EXPORT void RequestKelvoSQLExchangeTillUpdate(int32_t, int32_t) {}
QUENBY_EXPORT void RequestKelvoSQLExchangeSalesProcess(void) {}
QUENBY_EXPORT int32_t RequestLoyaltyCentralServerTillUpdate(int32_t, int32_t, const char*) { return 0; }

// ---- movements --------------------------------------------------------------

QUENBY_EXPORT void MovementOpen(int32_t till, int32_t type, double time) {
    run("MovementOpen", BackOffice, {time}, [&](TDataAccessModuleInterface& m) { m.MovementOpen(till, type, time); });
}
QUENBY_EXPORT void MovementOpen3(int32_t till, int32_t type, int32_t location, int32_t account, int32_t member,
                                 int32_t sale, double time, uint8_t replace) {
    run("MovementOpen3", BackOffice, {time}, [&](TDataAccessModuleInterface& m) {
        m.MovementOpen3(till, type, location, account, member, sale, time, replace != 0);
    });
}
// MovementOpen3 in replace mode: a count posted through it overwrites the quantity on the stand
// sheet instead of adding to it. Its result texts carry the name MovementOpen3.
QUENBY_EXPORT void MovementOpen2(int32_t till, int32_t type, int32_t location, int32_t account, int32_t member,
                                 int32_t sale, double time) {
    MovementOpen3(till, type, location, account, member, sale, time, 1);
}
// The quantity is in the stock's unit of entry; the event closes convert it to base units later.
QUENBY_EXPORT void MovementAddStock(int32_t stock, double quantity) {
    run("MovementAddStock", BackOffice, {quantity}, [&](TDataAccessModuleInterface& m) { m.MovementAddStock(stock, quantity); });
}
QUENBY_EXPORT void MovementAddStock2(int32_t stock, int32_t priceLevel, double total, double quantity) {
    run("MovementAddStock2", BackOffice, {total, quantity},
        [&](TDataAccessModuleInterface& m) { m.MovementAddStock2(stock, priceLevel, total, quantity); });
}
QUENBY_EXPORT void MovementAddClerk(int32_t clerk) {
    run("MovementAddClerk", [&](TDataAccessModuleInterface& m) { m.MovementAddClerk(clerk); });
}
QUENBY_EXPORT void MovementAddMember(int32_t member) {
    run("MovementAddMember", [&](TDataAccessModuleInterface& m) { m.MovementAddMember(member); });
}
QUENBY_EXPORT void MovementAddTransaction(int32_t media, double amount) {
    run("MovementAddTransaction", BackOffice, {amount},
        [&](TDataAccessModuleInterface& m) { m.MovementAddTransaction(media, amount); });
}
// The body's value is dropped in favour of ResultID. call would give 0 when guard stops the call,
// while the thread's result then holds the error number.
QUENBY_EXPORT int32_t MovementClose(void) {
    call<int32_t>("MovementClose", 0, BackOffice, {}, [](TDataAccessModuleInterface& m) { return m.MovementClose(); });
    return ResultID();
}
// The packet is converted before the lock is taken, so a long text does not hold up other threads.
QUENBY_EXPORT int32_t MovementXMLAdd(const char* packet) {
    const QString p = text(packet);
    call<int32_t>("MovementXMLAdd", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.MovementXMLAdd(p); });
    return ResultID();
}
// Like MovementXMLAdd, with a key passed along. A null key arrives as an empty string.
QUENBY_EXPORT int32_t MovementXMLAddKept(const char* packet, const char* key) {
    const QString p = text(packet), k = text(key);
    call<int32_t>("MovementXMLAddKept", 0, BackOffice, {},
                  [&](TDataAccessModuleInterface& m) { return m.MovementXMLAdd(p, k); });
    return ResultID();
}

// ---- cash counts and clerks -------------------------------------------------

QUENBY_EXPORT void CashCountOpen(int32_t till, double time) {
    run("CashCountOpen", BackOffice, {time}, [&](TDataAccessModuleInterface& m) { m.CashCountOpen(till, time); });
}
QUENBY_EXPORT void CashCountAddMedia(int32_t media, double quantity) {
    run("CashCountAddMedia", BackOffice, {quantity}, [&](TDataAccessModuleInterface& m) { m.CashCountAddMedia(media, quantity); });
}
QUENBY_EXPORT void CashCountAddClerk(int32_t clerk) {
    run("CashCountAddClerk", [&](TDataAccessModuleInterface& m) { m.CashCountAddClerk(clerk); });
}
// As with MovementClose, the number comes from the thread's result, so a call that guard refused
// is not mistaken for the fallback 0.
QUENBY_EXPORT int32_t CashCountClose(void) {
    call<int32_t>("CashCountClose", 0, BackOffice, {}, [](TDataAccessModuleInterface& m) { return m.CashCountClose(); });
    return ResultID();
}
QUENBY_EXPORT void ClerkLogon(void) { run("ClerkLogon", [](TDataAccessModuleInterface& m) { m.ClerkLogon(); }); }
QUENBY_EXPORT void ClerkLogoff(void) { run("ClerkLogoff", [](TDataAccessModuleInterface& m) { m.ClerkLogoff(); }); }
QUENBY_EXPORT void ClerkClockOn(void) { run("ClerkClockOn", [](TDataAccessModuleInterface& m) { m.ClerkClockOn(); }); }
QUENBY_EXPORT void ClerkClockOff(void) { run("ClerkClockOff", [](TDataAccessModuleInterface& m) { m.ClerkClockOff(); }); }
QUENBY_EXPORT uint8_t IsClerkAVendor(int32_t clerk) {
    return call<uint8_t>("IsClerkAVendor", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) {
        // A clerk of that logical ID whose clerk type has the vendor access
        // area; no clerk is numbered 0.
        return uint8_t(clerk != 0 && m.Datasource().Query_tblClerkTypeAccessArea_Exists(clerk, 18));
    });
}

// ---- till updates and status --------------------------------------------------

QUENBY_EXPORT void SetTillUpdate(int32_t till, int32_t type, const char* data) {
    const QString d = text(data);
    run("SetTillUpdate", [&](TDataAccessModuleInterface& m) { m.SetTillUpdate(till, type, d); });
}
QUENBY_EXPORT void SetTillUpdate2(int32_t till, int32_t type, const char* data, int32_t priority) {
    const QString d = text(data);
    run("SetTillUpdate2", [&](TDataAccessModuleInterface& m) { m.SetTillUpdate2(till, type, d, priority); });
}
// The priority stands before the data here but after it in SetTillUpdate2, so the two argument
// lists cannot be swapped. The last argument is accepted and not read.
QUENBY_EXPORT void AddTillUpdate(int32_t till, int32_t type, int32_t priority, const char* data, uint8_t) {
    const QString d = text(data);
    run("AddTillUpdate", [&](TDataAccessModuleInterface& m) { m.AddTillUpdate(till, type, priority, d); });
}
QUENBY_EXPORT void SetKeypadUpdate(int32_t keypad) {
    run("SetKeypadUpdate", [&](TDataAccessModuleInterface& m) { m.SetKeypadUpdate(keypad); });
}
QUENBY_EXPORT void SetLocationUpdate(int32_t location, int32_t type) {
    run("SetLocationUpdate", [&](TDataAccessModuleInterface& m) { m.SetLocationUpdate(location, type); });
}
QUENBY_EXPORT void RemoveTillUpdate(int32_t till, int32_t type) {
    run("RemoveTillUpdate", [&](TDataAccessModuleInterface& m) { m.RemoveTillUpdate(till, type); });
}
QUENBY_EXPORT void TillUpdateFlagReset(int32_t till) {
    run("TillUpdateFlagReset", [&](TDataAccessModuleInterface& m) { m.TillUpdateFlagReset(till); });
}
// The module and its handler each hold the pointer, so both are set in one step and cannot differ.
// The two variants below do the same.
QUENBY_EXPORT void SetUpdateProcedure(TUpdateProcedure p) {
    setting("SetUpdateProcedure", [=](TDataAccessModuleInterface& m) { m.UpdateProcedure = m.Handler.Procedure1 = p; });
}
QUENBY_EXPORT void SetUpdateProcedure2(TUpdateProcedure2 p) {
    setting("SetUpdateProcedure2", [=](TDataAccessModuleInterface& m) { m.UpdateProcedure2 = m.Handler.Procedure2 = p; });
}
QUENBY_EXPORT void SetUpdateProcedure3(TUpdateProcedure3 p) {
    setting("SetUpdateProcedure3", [=](TDataAccessModuleInterface& m) { m.UpdateProcedure3 = m.Handler.Procedure3 = p; });
}
QUENBY_EXPORT void SetUpdateInformation(int32_t v) {
    setting("SetUpdateInformation", [=](TDataAccessModuleInterface& m) { m.UpdateLimit = m.Handler.UpdateLimit = v; });
}
// Differs from SetUpdateInformation by also putting module and handler in mode 2 and reloading the
// updates.
QUENBY_EXPORT void SetUpdateInformation2(int32_t v) {
    setting("SetUpdateInformation2", [=](TDataAccessModuleInterface& m) {
        m.UpdateMode = m.Handler.HandlerMode = 2;
        m.UpdateLimit = m.Handler.UpdateLimit = v;
        // A setting may come before the start, when there is no back office to reload from. Mode
        // and limit are set first, so the reload runs with the new values.
        if (m.Initialized())
            m.Handler.ReloadUpdates(false);
    });
}
namespace {
// The handler's timer tick: the priority pass under the module's lock.
void installTick(TDataAccessModuleInterface& m) {
    // A tick already in place is kept, so calling this again changes nothing.
    if (!m.Handler.Tick)
        m.Handler.Tick = [] {
            run("UpdateTimer", TimerTick, {}, [](TDataAccessModuleInterface& mm) {
                mm.Handler.TimedPass();
            });
        };
}
} // namespace
// With the handler inactive this does nothing and still reads as done.
QUENBY_EXPORT void RequestTillUpdates(void) {
    run("RequestTillUpdates", [](TDataAccessModuleInterface& m) {
        if (m.Handler.GetActive())
            m.Handler.RequestUpdates();
    });
}
QUENBY_EXPORT void RequestTillUpdates2(void) {
    run("RequestTillUpdates2", [](TDataAccessModuleInterface& m) {
        if (m.Handler.GetActive())
            m.Handler.RequestUpdates2();
    });
}
// Unlike RequestTillUpdates, this does not ask whether the handler is active.
QUENBY_EXPORT void ProcessPriorityUpdates(void) {
    run("ProcessPriorityUpdates", [](TDataAccessModuleInterface& m) { m.Handler.RequestPriorityMessages(); });
}
QUENBY_EXPORT void ProcessPriorityUpdates2(void) {
    run("ProcessPriorityUpdates2", [](TDataAccessModuleInterface& m) { m.Handler.RequestPriorityMessages2(); });
}
// Returns the handler's own value and not ResultID. As 0 is also the fallback, ResultID is what
// tells a refused call from a handler that answered 0.
QUENBY_EXPORT int32_t UpdateClose(int32_t update, uint8_t success) {
    return call<int32_t>("UpdateClose", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) {
        return m.Handler.ExecuteUpdateClose(update, success != 0);
    });
}
QUENBY_EXPORT int32_t UpdateCloseTill(int32_t till, uint8_t success) {
    return call<int32_t>("UpdateCloseTill", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) {
        return m.Handler.ExecuteUpdateCloseTill(till, success != 0);
    });
}
// A delay of 0 or less keeps the present one: (1, 0) only switches the handler on, (1, 500) sets
// 500 and then switches it on. The delay comes first, so the handler does not start with the old
// one.
QUENBY_EXPORT void UpdateState(uint8_t active, int32_t delay) {
    setting("UpdateState", [=](TDataAccessModuleInterface& m) {
        if (delay > 0) {
            m.UpdateDelay = delay;
            m.Handler.SetDelay(delay);
        }
        m.UpdateActive = active != 0;
        m.Handler.SetActive(active != 0);
    });
}
// The tick is put in place before the timer is enabled, so even the first tick finds a function to
// run.
QUENBY_EXPORT void UpdateTimer(uint8_t on) {
    setting("UpdateTimer", [=](TDataAccessModuleInterface& m) {
        installTick(m);
        m.Handler.SetTimerEnabled(on != 0);
    });
}
// Answers with the handler's GetActive, the same test RequestTillUpdates makes. It works before
// the module is initialised.
QUENBY_EXPORT uint8_t UpdateTimerActive(void) {
    return call<uint8_t>("UpdateTimerActive", 0, NoBackOffice, {}, [](TDataAccessModuleInterface& m) { return uint8_t(m.Handler.GetActive()); });
}
QUENBY_EXPORT void TillInformationSet(int32_t till, const char* info) {
    const QString i = text(info);
    run("TillInformationSet", [&](TDataAccessModuleInterface& m) { m.TillInformationSet(till, i); });
}
QUENBY_EXPORT int32_t XMLTillOnline(const char* packet) {
    const QString p = text(packet);
    call<int32_t>("XMLTillOnline", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.XMLTillOnline(p); });
    return ResultID();
}
QUENBY_EXPORT int32_t XMLSaleAdd(const char* packet) {
    const QString p = text(packet);
    call<int32_t>("XMLSaleAdd", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.XMLSaleAdd(p); });
    return ResultID();
}
QUENBY_EXPORT int32_t XMLSuiteOrderAdd(const char* packet) {
    const QString p = text(packet);
    call<int32_t>("XMLSuiteOrderAdd", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.XMLSuiteOrderAdd(p); });
    return ResultID();
}
QUENBY_EXPORT int32_t SubmitKLSSale(const KelvoSaleRecord* sale) {
    call<int32_t>("SubmitKLSSale", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.SubmitKLSSale(sale); });
    return ResultID();
}
// Answers 1 or 0 from the module, and 0 also when guard stopped the call. out runs on this thread
// with the lock held; the lock is recursive, so it may call exported functions itself, but other
// threads wait until it returns.
QUENBY_EXPORT int32_t XMLSaleReceipt(const char* packet, TSaleOutputProcedure out) {
    const QString p = text(packet);
    return call<int32_t>("XMLSaleReceipt", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.XMLSaleReceipt(p, out); });
}
// The 1 is given even when the import could not be started; the failure then shows only in
// ResultID.
QUENBY_EXPORT uint8_t ProcessOrvaneSales(const char* folder) {
    const QString f = text(folder);
    run("ProcessOrvaneSales", BackOffice, {}, [&](TDataAccessModuleInterface& m) {
        dataaccess::StartOrvaneSalesImport(f, m.SaleOutputProcedure);
    });
    return 1;
}
// Goes round guard, so it can be asked while another thread holds the lock, and it leaves the
// thread's last result as it was.
QUENBY_EXPORT int32_t OrvaneSalesImportsRunning(void) { return dataaccess::OrvaneSalesImportsRunning(); }
QUENBY_EXPORT void ProcessOrvaneUpdates(const char* folder, TCompletionProcedure completion) {
    const QString f = text(folder);
    bool started = false;
    run("ProcessOrvaneUpdates", BackOffice, {}, [&](TDataAccessModuleInterface&) {
        dataaccess::StartOrvaneUpdates(f, completion);
        // Reached only when the start did not throw. A refused call or an exception leaves it
        // false, and completion is then called here; otherwise it was handed to the updates and is
        // not called from this function as well.
        started = true;
    });
    // The exchange that waits for the scripts goes on without them.
    if (!started && completion)
        completion();
}
// context is handed back to out as it came. The level of detail is chosen for each call,
// independent of SetReceiptDetailed.
QUENBY_EXPORT int32_t XMLSaleReceiptParts(const char* packet, uint8_t forcedDetailed, TSaleReceiptPartsProcedure out,
                                          void* context) {
    const QString p = text(packet);
    return call<int32_t>("XMLSaleReceiptParts", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface& m) { return m.XMLSaleReceiptParts(p, forcedDetailed != 0, out, context); });
}
// Reports under the name GetTillsOnline, so a result text does not tell which of the two was
// called. This one needs an initialised module, while GetTillsOnline itself does not.
QUENBY_EXPORT int32_t GetTillsOnlinePrepare(void) {
    return call<int32_t>("GetTillsOnline", 0, BackOffice, {}, [](TDataAccessModuleInterface& m) { return m.GetTillsOnlinePrepare(); });
}
QUENBY_EXPORT int32_t GetTillsOnline(char** buffer) {
    return call<int32_t>("GetTillsOnline", 0, NoBackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.GetTillsOnline(buffer); });
}
// The second argument is accepted and not read.
QUENBY_EXPORT int32_t RequestSaleReceipt(int32_t till, int32_t, int32_t sale) {
    return call<int32_t>("RequestSaleReceipt", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.RequestSaleReceipt(till, sale); });
}

// ---- reports and other calls ----------------------------------------------------

namespace {
// Common body of the reports that take lists of events and locations. A null list becomes an empty
// text, so a report without locations can pass nullptr together with withLocations false.
void eventList(const char* name, const char* procedure, const char* events, const char* locations, bool withLocations) {
    const QString e = text(events), l = text(locations);
    run(name, [&](TDataAccessModuleInterface& m) {
        m.ReportEventListCall(QLatin1String(procedure), e, l, withLocations);
    });
}
} // namespace

QUENBY_EXPORT void ReportEventLocationStockGenerate(const char* events, const char* locations) {
    eventList("ReportEventLocationStockGenerate", "sp_tblRepEventLocationStock_Generate", events, locations, true);
}
QUENBY_EXPORT void ReportEventLocationTillStockTaxGenerate(const char* events, const char* locations) {
    eventList("ReportEventLocationTillStockTaxGenerate", "sp_tblRepEventLocationTillStockTax_Generate", events, locations, true);
}
QUENBY_EXPORT void ReportCreditCardSaleGenerate(const char* events, const char* locations) {
    eventList("ReportCreditCardSaleGenerate", "sp_tblRepCreditCardSale_Generate", events, locations, true);
}
QUENBY_EXPORT void ReportEventLocationTillGenerate(const char* events) {
    eventList("ReportEventLocationTillGenerate", "sp_tblRepEventLocationTill_Generate", events, nullptr, false);
}
// ReportProvided is asked first, and the short circuit keeps a procedure that is not provided from
// being run; the answer is then 0. The other report calls that ask it work the same way.
QUENBY_EXPORT uint8_t ReportEventLocationStockClear(void) {
    return call<uint8_t>("ReportEventLocationStockClear", 0, BackOffice, {}, [](TDataAccessModuleInterface& m) {
        return uint8_t(m.ReportProvided(QStringLiteral("sp_tblRepEventLocationStock_Clear")) &&
                       m.Datasource().StoredProc_sp_tblRepEventLocationStock_Clear());
    });
}
QUENBY_EXPORT uint8_t ReportPeriodLocationSaleClear(void) {
    return call<uint8_t>("ReportPeriodLocationSaleClear", 0, BackOffice, {}, [](TDataAccessModuleInterface& m) {
        return uint8_t(m.ReportProvided(QStringLiteral("sp_tblRepPeriodLocationSale_Clear")) &&
                       m.Datasource().StoredProc_sp_tblRepPeriodLocationSale_Clear());
    });
}
QUENBY_EXPORT void ReportEventLocationSaleGenerate(int32_t event) {
    run("ReportEventLocationSaleGenerate", [&](TDataAccessModuleInterface& m) { m.ReportEventLocationSaleGenerate(event); });
}
QUENBY_EXPORT void ReportPeriodLocationSaleGenerate(int32_t range) {
    run("ReportPeriodLocationSaleGenerate", [&](TDataAccessModuleInterface& m) { m.ReportPeriodLocationSaleGenerate(range); });
}
QUENBY_EXPORT void ReportLocationGLCodeGenerate(const char* event) {
    const QString e = text(event);
    run("ReportLocationGLCodeGenerate", [&](TDataAccessModuleInterface& m) { m.ReportLocationGLCodeGenerate(e); });
}
// When the report is not provided, nothing is run and the result still reads as done.
QUENBY_EXPORT void ReportLocationStockDate(double date, const char* t, int32_t number) {
    const QString s = text(t);
    run("ReportLocationStockDate", BackOffice, {date},
        [&](TDataAccessModuleInterface& m) {
            if (m.ReportProvided(QStringLiteral("sp_tblRepLocationStockDate")))
                m.Datasource().StoredProc_sp_tblRepLocationStockDate(date, s, number, 0);
        });
}
QUENBY_EXPORT uint8_t ReportCustomerPayment(int32_t customer, double from, double to) {
    return call<uint8_t>("ReportCustomerPayment", 0, BackOffice, {from, to}, [&](TDataAccessModuleInterface& m) {
        return uint8_t(m.ReportProvided(QStringLiteral("sp_tblReportCustomerPayment_Generate")) &&
                       m.Datasource().StoredProc_sp_tblReportCustomerPayment_Generate(customer, from, to));
    });
}
// Cleared before guard runs, so a refused call, an unknown event and an exception all read as not
// closed. With a null pointer no query is made.
QUENBY_EXPORT void ReportCustomerSummaryGetEDOClosed(int32_t event, int32_t customer, uint8_t* closed) {
    if (closed)
        *closed = 0;
    run("ReportCustomerSummaryGetEDOClosed", [&](TDataAccessModuleInterface& m) {
        objects::rows::TEvent e;
        if (closed && e.LoadByLogicalID(event))
            *closed = m.Datasource().Query_tblEventCustomer_GetSuiteEDOClosed(e.ID, customer) ? 1 : 0;
    });
}
// The host gives the event's logical ID, while the query wants the row's own ID, hence the load
// first. An unknown event changes nothing and still reads as done.
QUENBY_EXPORT void ReportCustomerSummarySetEDOClosed(int32_t event, int32_t customer, uint8_t closed) {
    run("ReportCustomerSummarySetEDOClosed", [&](TDataAccessModuleInterface& m) {
        objects::rows::TEvent e;
        if (e.LoadByLogicalID(event))
            m.Datasource().Query_tblEventCustomer_SetSuiteEDOClosed(e.ID, customer, closed != 0);
    });
}
// 0.0 can be a true balance or the mark of a failed call; ResultID tells them apart.
QUENBY_EXPORT double CustomerEscrowBalanceByDate(double date, int32_t customer) {
    return call<double>("CustomerEscrowBalanceByDate", 0.0, BackOffice, {date}, [&](TDataAccessModuleInterface& m) {
        return m.Datasource().Function_func_CustomerEsrowBalance(date, customer);
    });
}
QUENBY_EXPORT void CalculateEventTaxes(int32_t event) {
    run("CalculateEventTaxes", [&](TDataAccessModuleInterface& m) { m.CalculateEventTaxes(event); });
}
QUENBY_EXPORT int32_t ConsolidatedTillReport(int32_t requester, double date, int32_t clerk, int32_t till, int32_t kind) {
    return call<int32_t>("ConsolidatedTillReport", 0, BackOffice, {date}, [&](TDataAccessModuleInterface& m) {
        return int32_t(m.ConsolidatedTillReport(requester, date, clerk, till, kind));
    });
}
QUENBY_EXPORT void PerformTagHistoryReceipt(int32_t, int32_t) {}

namespace {
// Shared by the four setters below. A date that is not finite is refused before the option is
// written.
void setDate(const char* name, int32_t option, double date) {
    run(name, BackOffice, {date}, [&](TDataAccessModuleInterface& m) { m.SetDateOption(option, date); });
}
// The reading half: each getter uses the number of the setter with the matching name, so 162
// serves both SetPeriodToDateEnd and GetPeriodToDateEnd. A failed call gives 0.0.
double getDate(const char* name, int32_t option) {
    return call<double>(name, 0.0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return m.GetDateOption(option); });
}
} // namespace

QUENBY_EXPORT void SetPeriodToDateEnd(double d) { setDate("SetPeriodToDateEnd", 162, d); }
QUENBY_EXPORT void SetPeriodToDateStart(double d) { setDate("SetPeriodToDateStart", 163, d); }
QUENBY_EXPORT void SetYearToDateEnd(double d) { setDate("SetYearToDateEnd", 164, d); }
QUENBY_EXPORT void SetYearToDateStart(double d) { setDate("SetYearToDateStart", 165, d); }
QUENBY_EXPORT double GetPeriodToDateEnd(void) { return getDate("GetPeriodToDateEnd", 162); }
QUENBY_EXPORT double GetPeriodToDateStart(void) { return getDate("GetPeriodToDateStart", 163); }
QUENBY_EXPORT double GetYearToDateEnd(void) { return getDate("GetYearToDateEnd", 164); }
QUENBY_EXPORT double GetYearToDateStart(void) { return getDate("GetYearToDateStart", 165); }

// The pointer returned leads into the module's TableValue and holds only until that is replaced by
// the next call. The lock is let go on return, so the host should copy the text at once.
QUENBY_EXPORT const char* TableGetValue(const char* table, const char* field, const char* condition) {
    const QString t = text(table), f = text(field), c = text(condition);
    // Taken here as well as inside call, because the assignment to TableValue happens after guard
    // has let go of its own hold.
    std::unique_lock g(moduleLock(), std::defer_lock);
    if (!lockForCall(g)) {
        globalinterface().SetResult(QStringLiteral("TableGetValue Failed - the data-access module is not initialized."),
                                    dataaccess::rInitFailed);
        return "";
    }
    TDataAccessModuleInterface& m = globalinterface();
    // A failed call stores the empty fallback, whose constData is a valid empty string; the host
    // never gets a null pointer.
    m.TableValue = call<QByteArray>("TableGetValue", QByteArray(), BackOffice, {}, [&](TDataAccessModuleInterface& mm) {
        return platform::toCp1252(mm.TableGetValue(t, f, c));
    });
    return m.TableValue.constData();
}
QUENBY_EXPORT uint8_t ExternalExecSQL(const char* statement) {
    const QString s = text(statement);
    return call<uint8_t>("ExternalExecSQL", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return uint8_t(m.ExternalExecSQL(s)); });
}
QUENBY_EXPORT uint8_t StockDelete(int32_t stock) {
    return call<uint8_t>("StockDelete", 0, BackOffice, {}, [&](TDataAccessModuleInterface& m) { return uint8_t(m.StockDelete(stock)); });
}
QUENBY_EXPORT uint8_t DestroyAllSalesOrdersDeliveriesTransfers(void) {
    return call<uint8_t>("DestroyAllSalesOrdersDeliveriesTransfers", 0, BackOffice, {},
                         [](TDataAccessModuleInterface& m) { return uint8_t(m.DestroyAllSalesOrdersDeliveriesTransfers()); });
}
QUENBY_EXPORT uint8_t DestroyAllStockOnHandOnOrder(void) {
    return call<uint8_t>("DestroyAllStockOnHandOnOrder", 0, BackOffice, {},
                         [](TDataAccessModuleInterface& m) { return uint8_t(m.DestroyAllStockOnHandOnOrder()); });
}

// ---- batch requests -----------------------------------------------------------

namespace {
// kind picks the sort of batch by its name, and name is used in the result texts.
int32_t batchRequest(const char* kind, const char* name, const char* list, bool withList, bool byDatabaseID) {
    const QString l = text(list);
    return call<int32_t>(name, 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        // withList keeps two cases apart: a request for all passes a null pointer, while a null
        // list from the host has become an empty text and is still passed as a list.
        return dataaccess::BatchKind(kind).Request(QLatin1String(name), withList ? &l : nullptr, byDatabaseID);
    });
}
// record is an untyped pointer, so the host must pass the structure that belongs to the kind; its
// type cannot be checked here.
int32_t batchGet(const char* kind, const char* name, int32_t batch, void* record) {
    return call<int32_t>(name, 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        return int32_t(dataaccess::BatchKind(kind).Get(batch, record));
    });
}
uint8_t batchClose(const char* kind, const char* name, int32_t batch) {
    return call<uint8_t>(name, 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        return uint8_t(dataaccess::BatchKind(kind).Close(batch));
    });
}
// Asks for no back office, so a reload can be requested before the module is initialised.
void batchReload(const char* kind, const char* name) {
    run(name, NoBackOffice, {}, [&](TDataAccessModuleInterface&) { dataaccess::BatchKind(kind).Reload(); });
}
// Writes the table's stamp through the pointer and returns that same pointer; a null one comes
// straight back with no call made. A failed call writes 0.0, so the host's earlier stamp is
// overwritten.
double* lastChanged(const char* name, const char* table, double* stamp) {
    if (!stamp)
        return stamp;
    *stamp = call<double>(name, 0.0, BackOffice, {}, [&](TDataAccessModuleInterface& m) {
        return m.Datasource().Query_tblTableStates_LastChanged(QLatin1String(table));
    });
    return stamp;
}
} // namespace

// Makes five exported functions for a kind. QUENBY_BATCH(Clerk) gives ClerkBatchRequestAll,
// ClerkBatchRequestIDs and so on, and #K passes the text "Clerk" to BatchKind. The name in the
// brackets is thus both part of the exported names and the key of the kind, and cannot be changed
// for one without the other.
#define QUENBY_BATCH(K)                                                                                              \
    QUENBY_EXPORT int32_t K##BatchRequestAll(void) { return batchRequest(#K, #K "BatchRequestAll", nullptr, false, false); } \
    QUENBY_EXPORT int32_t K##BatchRequestIDs(const char* list) {                                                   \
        return batchRequest(#K, #K "BatchRequestIDs", list, true, false);                                           \
    }                                                                                                              \
    QUENBY_EXPORT int32_t K##BatchGet(int32_t batch, void* record) { return batchGet(#K, #K "BatchGet", batch, record); } \
    QUENBY_EXPORT uint8_t K##BatchClose(int32_t batch) { return batchClose(#K, #K "BatchClose", batch); }            \
    QUENBY_EXPORT void K##BatchRequestReload(void) { batchReload(#K, #K "BatchRequestReload"); }

QUENBY_BATCH(Clerk)
QUENBY_BATCH(ClerkType)
QUENBY_BATCH(Till)
QUENBY_BATCH(TillOnline)
QUENBY_BATCH(Location)
QUENBY_BATCH(CashMedia)
QUENBY_BATCH(Media)
QUENBY_BATCH(Suite)
QUENBY_BATCH(SuitePantry)
QUENBY_BATCH(Keypad)
QUENBY_BATCH(Supplier)
QUENBY_BATCH(VolunteerGroup)
QUENBY_BATCH(TaxLevel)
QUENBY_BATCH(Stocktake)
QUENBY_BATCH(Customer)
QUENBY_BATCH(ReportListReport)
QUENBY_BATCH(Category)
QUENBY_BATCH(Group)
QUENBY_BATCH(Stock)
#undef QUENBY_BATCH

// Kinds without a reload call.
#define QUENBY_BATCH_FIXED(K)                                                                                        \
    QUENBY_EXPORT int32_t K##BatchRequestAll(void) { return batchRequest(#K, #K "BatchRequestAll", nullptr, false, false); } \
    QUENBY_EXPORT int32_t K##BatchRequestIDs(const char* list) {                                                   \
        return batchRequest(#K, #K "BatchRequestIDs", list, true, false);                                           \
    }                                                                                                              \
    QUENBY_EXPORT int32_t K##BatchGet(int32_t batch, void* record) { return batchGet(#K, #K "BatchGet", batch, record); } \
    QUENBY_EXPORT uint8_t K##BatchClose(int32_t batch) { return batchClose(#K, #K "BatchClose", batch); }
QUENBY_BATCH_FIXED(Member)
QUENBY_BATCH_FIXED(Event)
QUENBY_BATCH_FIXED(TillPrompt)
QUENBY_BATCH_FIXED(TaxStyle)
QUENBY_BATCH_FIXED(Tag)
QUENBY_BATCH_FIXED(TagType)
QUENBY_BATCH_FIXED(TagStatus)
QUENBY_BATCH_FIXED(Department)
QUENBY_BATCH_FIXED(GLCode)
QUENBY_BATCH_FIXED(EventType)
QUENBY_BATCH_FIXED(LocationType)
QUENBY_BATCH_FIXED(DiscountType)
QUENBY_BATCH_FIXED(StockFamily)
#undef QUENBY_BATCH_FIXED

// Kinds whose refused list names the request without "Batch".
#define QUENBY_BATCH_SHORT(K)                                                                                        \
    QUENBY_EXPORT int32_t K##BatchRequestAll(void) { return batchRequest(#K, #K "BatchRequestAll", nullptr, false, false); } \
    QUENBY_EXPORT int32_t K##BatchRequestIDs(const char* list) { return batchRequest(#K, #K "RequestIDs", list, true, false); } \
    QUENBY_EXPORT int32_t K##BatchGet(int32_t batch, void* record) { return batchGet(#K, #K "BatchGet", batch, record); } \
    QUENBY_EXPORT uint8_t K##BatchClose(int32_t batch) { return batchClose(#K, #K "BatchClose", batch); }            \
    QUENBY_EXPORT void K##BatchRequestReload(void) { batchReload(#K, #K "BatchRequestReload"); }
QUENBY_BATCH_SHORT(PriceLevel)
QUENBY_BATCH_SHORT(ReportList)
QUENBY_BATCH_SHORT(SeatAssignment)
#undef QUENBY_BATCH_SHORT

// Keypad keys, keypad menus and till ports: requests of their own, then the
// common get, close and reload.
namespace {
// Wraps requests that need neither the module reference nor a number check. f runs before this
// returns, so the callers below can capture their arguments by reference.
template <class F>
int32_t request(const char* name, F f) {
    return call<int32_t>(name, 0, BackOffice, {}, [&](TDataAccessModuleInterface&) { return f(); });
}
} // namespace
// The null pointer asks for all keys of the keypad.
QUENBY_EXPORT int32_t KeypadKeyBatchRequestAll(int32_t keypad) {
    return request("KeypadKeyBatchRequestAll", [&] { return dataaccess::KeypadKeyBatchRequest(keypad, nullptr); });
}
// Passes the address of the converted text, never null, so a null list from the host is an empty
// list here and not a request for all keys.
QUENBY_EXPORT int32_t KeypadKeyBatchRequestIDs(int32_t keypad, const char* list) {
    const QString l = text(list);
    return request("KeypadKeyBatchRequestIDs", [&] { return dataaccess::KeypadKeyBatchRequest(keypad, &l); });
}
QUENBY_EXPORT int32_t KeypadMenuBatchRequestAll(int32_t keypad) {
    return request("KeypadMenuBatchRequestAll", [&] { return dataaccess::KeypadMenuBatchRequest(keypad, nullptr); });
}
// The node goes by pointer because null already means no node, as in the function above. Node 0
// can thus be asked for as a value of its own.
QUENBY_EXPORT int32_t KeypadMenuBatchRequestChildren(int32_t keypad, int32_t node) {
    return request("KeypadMenuBatchRequestChildren", [&] { return dataaccess::KeypadMenuBatchRequest(keypad, &node); });
}
// Needs no keypad and so uses the common request; the last argument says that the list holds
// database IDs.
QUENBY_EXPORT int32_t KeypadMenuBatchRequestIDs(const char* list) {
    return batchRequest("KeypadMenu", "KeypadMenuBatchRequestIDs", list, true, true);
}
QUENBY_EXPORT int32_t TillPortBatchRequestAll(int32_t till) {
    return request("TillPortBatchRequestAll", [&] { return dataaccess::TillPortBatchRequestAll(till); });
}
QUENBY_EXPORT int32_t TillPortBatchRequestPrinters(void) {
    return request("TillPortBatchRequestPrinters", [&] { return dataaccess::TillPortBatchRequestPrinters(); });
}
QUENBY_EXPORT int32_t TillPortBatchRequestPrimarySecondary(int32_t portType, uint8_t primary) {
    return request("TillPortBatchRequestPrimarySecondary",
                   [&] { return dataaccess::TillPortBatchRequestPrimarySecondary(portType, primary != 0); });
}
QUENBY_EXPORT int32_t TillPortBatchGetStub(int32_t batch, void* record) {
    return call<int32_t>("TillPortBatchGetStub", 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        return int32_t(dataaccess::TillPortBatchGetStub(batch, record));
    });
}
#define QUENBY_BATCH_TAIL(K)                                                                                         \
    QUENBY_EXPORT int32_t K##BatchGet(int32_t batch, void* record) { return batchGet(#K, #K "BatchGet", batch, record); } \
    QUENBY_EXPORT uint8_t K##BatchClose(int32_t batch) { return batchClose(#K, #K "BatchClose", batch); }            \
    QUENBY_EXPORT void K##BatchRequestReload(void) { batchReload(#K, #K "BatchRequestReload"); }
QUENBY_BATCH_TAIL(KeypadKey)
QUENBY_BATCH_TAIL(KeypadMenu)
QUENBY_BATCH_TAIL(TillPort)
#undef QUENBY_BATCH_TAIL

QUENBY_EXPORT int32_t LocationBatchRequestByEvent(int32_t event) {
    return call<int32_t>("LocationBatchRequestByEvent", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::LocationBatchRequestByEvent(event); });
}
QUENBY_EXPORT int32_t ReportListReportBatchRequestByReportList(int32_t list) {
    return call<int32_t>("ReportListReportBatchRequestByReportList", 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        return dataaccess::ReportListReportBatchRequestByReportList(list);
    });
}
namespace {
// Common body of the three functions below, which differ in the level alone: 2 for a section, 1
// for a row and 0 for a seat. It answers 0 when the call fails.
uint8_t seatRange(const char* name, int level, int32_t batch, char* start, char* end, char* description,
                  int32_t* length) {
    return call<uint8_t>(name, 0, BackOffice, {}, [&](TDataAccessModuleInterface&) {
        return uint8_t(dataaccess::SeatAssignmentRange(level, batch, start, end, description, length));
    });
}
} // namespace
QUENBY_EXPORT uint8_t SeatAssignmentBatchGetSection(int32_t batch, char* start, char* end, char* description,
                                                    int32_t* length) {
    return seatRange("SeatAssignmentBatchGetSection", 2, batch, start, end, description, length);
}
QUENBY_EXPORT uint8_t SeatAssignmentBatchGetRow(int32_t batch, char* start, char* end, char* description,
                                                int32_t* length) {
    return seatRange("SeatAssignmentBatchGetRow", 1, batch, start, end, description, length);
}
QUENBY_EXPORT uint8_t SeatAssignmentBatchGetSeat(int32_t batch, char* start, char* end, char* description,
                                                 int32_t* length) {
    return seatRange("SeatAssignmentBatchGetSeat", 0, batch, start, end, description, length);
}
QUENBY_EXPORT int32_t SeatAssignmentIDByLocationID(int32_t location) {
    return call<int32_t>("SeatAssignmentIDByLocationID", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::SeatAssignmentIDByLocationID(location); });
}

// Makes a batch of the same kind as ClerkBatchRequestIDs but has the list read as database IDs.
// The batch is then fetched and closed with the Clerk functions; the two requests below do
// likewise for their kinds.
QUENBY_EXPORT int32_t ClerkBatchRequestDatabaseIDs(const char* list) {
    return batchRequest("Clerk", "ClerkBatchRequestDatabaseIDs", list, true, true);
}
QUENBY_EXPORT int32_t CashMediaBatchRequestDatabaseIDs(const char* list) {
    return batchRequest("CashMedia", "CashMediaBatchRequestDatabaseIDs", list, true, true);
}
QUENBY_EXPORT int32_t StockBatchRequestDatabaseIDs(const char* list) {
    return batchRequest("Stock", "StockBatchRequestDatabaseIDs", list, true, true);
}
QUENBY_EXPORT int32_t StockBatchRequestBySaleable(void) {
    return call<int32_t>("StockBatchRequestBySaleable", 0, BackOffice, {},
                         [](TDataAccessModuleInterface&) { return dataaccess::StockBatchRequestBySaleable(); });
}
QUENBY_EXPORT int32_t StockBatchRequestBySupplied(void) {
    return call<int32_t>("StockBatchRequestBySupplied", 0, BackOffice, {},
                         [](TDataAccessModuleInterface&) { return dataaccess::StockBatchRequestBySupplied(); });
}

// Report-list edits; the records come by value.
QUENBY_EXPORT int32_t AddReportList(TIOReportListRecord record) {
    // The record is this function's own copy and outlives the body, which runs before the return,
    // so its bytes can be passed on by address.
    return call<int32_t>("AddReportList", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::AddReportList(record.bytes); });
}
QUENBY_EXPORT int32_t DeleteReportList(TIOReportListRecord record) {
    return call<int32_t>("DeleteReportList", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::DeleteReportList(record.bytes); });
}
QUENBY_EXPORT int32_t AddReportListReport(TIOReportListReportRecord record) {
    return call<int32_t>("AddReportListReport", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::AddReportListReport(record.bytes); });
}
// Takes the ID alone, where the three edits above take a whole record.
QUENBY_EXPORT int32_t DeleteReportListReport(int32_t id) {
    return call<int32_t>("DeleteReportListReport", 0, BackOffice, {},
                         [&](TDataAccessModuleInterface&) { return dataaccess::DeleteReportListReport(id); });
}

// Accounts: nothing to hand out; the record is never written.
QUENBY_EXPORT int32_t AccountBatchRequestAll(void) { return 0; }
QUENBY_EXPORT int32_t AccountBatchRequestIDs(const char*) { return 0; }
QUENBY_EXPORT int32_t AccountBatchGet(int32_t, void*) { return 0; }
QUENBY_EXPORT uint8_t AccountBatchClose(int32_t) { return 0; }

// K gives the function's name and its result text, the table is spelled out beside it: (Tag,
// "tblTag") makes TagLastChanged, which reads the stamp of tblTag.
#define QUENBY_LAST_CHANGED(K, table) \
    QUENBY_EXPORT double* K##LastChanged(double* stamp) { return lastChanged(#K "LastChanged", table, stamp); }
// Accounts have a stamp of their own here, although their batch functions above hand out nothing.
QUENBY_LAST_CHANGED(Account, "tblAccount")
QUENBY_LAST_CHANGED(CashMedia, "tblCashMedia")
QUENBY_LAST_CHANGED(Category, "tblCategory")
QUENBY_LAST_CHANGED(Clerk, "tblClerk")
QUENBY_LAST_CHANGED(ClerkType, "tblClerkType")
QUENBY_LAST_CHANGED(Supplier, "tblSupplier")
QUENBY_LAST_CHANGED(VolunteerGroup, "tblVolunteerGroup")
QUENBY_LAST_CHANGED(Department, "tblDepartment")
QUENBY_LAST_CHANGED(DiscountType, "tblDiscountType")
QUENBY_LAST_CHANGED(EventType, "tblEventType")
QUENBY_LAST_CHANGED(GLCode, "tblGLCode")
QUENBY_LAST_CHANGED(Group, "tblGroup")
QUENBY_LAST_CHANGED(KeypadKey, "tblKeypadKey")
QUENBY_LAST_CHANGED(Keypad, "tblKeypad")
QUENBY_LAST_CHANGED(KeypadMenu, "tblKeypadMenu")
QUENBY_LAST_CHANGED(Location, "tblLocation")
QUENBY_LAST_CHANGED(LocationType, "tblLocationType")
QUENBY_LAST_CHANGED(Member, "tblMember")
QUENBY_LAST_CHANGED(StockFamily, "tblStockFamily")
QUENBY_LAST_CHANGED(Stock, "tblStock")
QUENBY_LAST_CHANGED(Tag, "tblTag")
QUENBY_LAST_CHANGED(TaxLevel, "tblTaxLevel")
QUENBY_LAST_CHANGED(TaxStyle, "tblTaxStyle")
QUENBY_LAST_CHANGED(Till, "tblTill")
#undef QUENBY_LAST_CHANGED
