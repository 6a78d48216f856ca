// Till update queueing and till status calls.
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "dataaccess/module.h"
#include "framework/app/appmgr.h"
#include "framework/common/common.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

// One row for the till (every till for 0 or less), through the queue's
// procedures. A row the back office did not store is this call's failure.
void TDataAccessModuleInterface::queueTillUpdate(const QString& name, int32_t tillID, int32_t updateTypeID,
                                                 const QString& data, std::optional<int32_t> priority) {
    // Success is set first, so the early returns below, for an update type of 0 or less and for an
    // unknown till, leave an OK result with nothing queued.
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    if (updateTypeID <= 0)
        return;
    TdsdZavarUviager& ds = Datasource();
    bool stored = true;
    // The procedure for every till is given no priority, so one passed in counts only for a single
    // till.
    if (tillID <= 0) {
        stored = ds.StoredProc_sp_tblTillUpdate_Add(updateTypeID, data);
    } else {
        TTill till;
        if (!till.LoadByLogicalID(tillID))
            return;
        // The test is whether a priority was given, not its value: a priority of 0 still takes the
        // priority procedure. The row is keyed by the till's record ID, not the logical ID the
        // caller passed.
        stored = priority ? ds.StoredProc_sp_tblTillUpdate_AddTill_Priority(till.ID, updateTypeID, data, *priority)
                          : ds.StoredProc_sp_tblTillUpdate_AddTill(till.ID, updateTypeID, data);
    }
    if (!stored)
        SetResult(name + QStringLiteral(" Failed - the till update was not stored") + RepInt(updateTypeID), rSaveFailed);
}

void TDataAccessModuleInterface::SetTillUpdate(int32_t tillID, int32_t updateTypeID, const QString& data) {
    queueTillUpdate(QStringLiteral("SetTillUpdate"), tillID, updateTypeID, data, std::nullopt);
}

void TDataAccessModuleInterface::SetTillUpdate2(int32_t tillID, int32_t updateTypeID, const QString& data,
                                                int32_t priority) {
    queueTillUpdate(QStringLiteral("SetTillUpdate2"), tillID, updateTypeID, data, priority);
}

void TDataAccessModuleInterface::AddTillUpdate(int32_t tillID, int32_t updateTypeID, int32_t priority,
                                               const QString& data) {
    queueTillUpdate(QStringLiteral("AddTillUpdate"), tillID, updateTypeID, data, priority);
}

void TDataAccessModuleInterface::SetKeypadUpdate(int32_t keypadID) {
    TKeypad keypad;
    // An unknown keypad queues nothing, and the call's result is left as it was.
    if (keypad.LoadByLogicalID(keypadID))
        Datasource().StoredProc_sp_tblTillUpdate_AddKeypad(keypad.ID);
}

void TDataAccessModuleInterface::SetLocationUpdate(int32_t locationID, int32_t updateTypeID) {
    TLocation location;
    if (location.LoadByLogicalID(locationID))
        Datasource().StoredProc_sp_tblTillUpdate_AddLocation(location.ID, updateTypeID);
}

void TDataAccessModuleInterface::RemoveTillUpdate(int32_t tillID, int32_t updateTypeID) {
    TTill till;
    // An unknown till removes nothing (its ID 0 would name every till's row).
    if (tillID != 0 && !till.LoadByLogicalID(tillID))
        return;
    Datasource().StoredProc_sp_tblTillUpdate_Delete(till.ID, updateTypeID);
}

void TDataAccessModuleInterface::TillUpdateFlagReset(int32_t tillID) {
    TTill till;
    // Only exactly 0 skips the lookup and passes the unloaded till's ID on. A negative number is
    // looked up like any other, unlike in queueTillUpdate, where it means every till.
    if (tillID != 0 && !till.LoadByLogicalID(tillID))
        return;
    Datasource().StoredProc_sp_tblTillUpdate_Reset(till.ID);
}

void TDataAccessModuleInterface::TillInformationSet(int32_t tillID, const QString& info) {
    // Fields go by position, in the order of the names table below. "12,3,,,Y" sets the version to
    // 12, the terminal type to 3 and Snoopy to true, and leaves the two memory figures and both
    // RAM fields alone.
    const QStringList items = info.split(QLatin1Char(','));
    // A missing trailing field reads as empty, and empty means "keep the stored value" in both
    // loops.
    auto item = [&](int i) { return i < items.size() ? items[i] : QString(); };
    // Text that is not a whole number becomes 0 instead of being skipped: " 42 " gives 42, "4.2"
    // gives 0.
    auto number = [](const QString& t) {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    // The order is the wire order, and both loops index it by field position. The entries are also
    // column names of tblTill, so a change here changes the update statement too.
    static const char* names[] = {"Version", "TerminalTypeID", "MemoryTotal", "MemoryAvailable", "Snoopy", "RAMFile", "RAMVersion"};
    if (tillID != 0) {
        TTill till;
        // An unknown till is not an error: it is logged, given its number as logical ID and
        // description, and created by the Store after the loop.
        if (!till.LoadByLogicalID(tillID)) {
            if (framework::AppMgr)
                framework::AppMgr->LogStringAndClose(QStringLiteral("PQ_TILLCREATE.txt"),
                                                     QStringLiteral("Till LogicalID : %1").arg(tillID));
            till.Set(QStringLiteral("LogicalID"), tillID);
            till.Set(QStringLiteral("Description"), QString::number(tillID));
        }
        for (int i = 0; i < 7; ++i) {
            const QString v = item(i);
            if (v.isEmpty())
                continue;
            switch (i) {
            case 0: till.Set(QStringLiteral("Version"), QString::number(number(v))); break;
            case 1: {
                TTerminalType type;
                // A terminal type that is not on file falls back to type 1, and 1 is written even
                // if that record is missing too.
                if (!type.LoadByID(number(v)))
                    type.LoadByID(1);
                till.Set(QStringLiteral("TerminalTypeID"), type.Exists() ? type.ID : 1);
                break;
            }
            case 4: till.SetFlag(QStringLiteral("Snoopy"), framework::Common().Convert.StringToBoolean(v)); break;
            case 5: till.Set(QStringLiteral("RAMFile"), v); break;
            default: till.Set(QLatin1String(names[i]), number(v)); break;
            }
        }
        till.Store();
        return;
    }
    // Every till at once; each value bound (the version as a number, as
    // for one till; the RAM file as typed).
    QStringList assignments;
    TSqlValues values;
    for (int i = 0; i < 7; ++i) {
        const QString v = item(i);
        if (v.isEmpty())
            continue;
        // Each assignment must gain exactly one value below, in the same order, since the marks
        // are matched by position. "12,,,,Y" gives "Version = ? , Snoopy = ?" with 12 and "Y".
        assignments << QLatin1String(names[i]) + QStringLiteral(" = ?");
        if (i == 5)
            values.push_back(SqlText(v));
        else if (i == 4)
            values.push_back(SqlText(framework::Common().Convert.StringToBoolean(v) ? QStringLiteral("Y") : QStringLiteral("N")));
        else
            values.push_back(SqlInt(number(v)));
    }
    // With no field given, the statement would have an empty set list.
    if (assignments.isEmpty())
        return;
    // A refused statement is the caller's failure, as for one till.
    if (!Datasource().ExecuteQuery(QStringLiteral("update tblTill set ") + assignments.join(QStringLiteral(" , ")), values))
        throw std::runtime_error("the tills could not be updated.");
}

namespace {
// The length this thread's caller was told to allocate for.
thread_local qsizetype preparedLength = -1;
} // namespace

int32_t TDataAccessModuleInterface::GetTillsOnlinePrepare() {
    SetResult(QStringLiteral("GetTillsOnline OK."), rSuccess);
    // The till-online text: the logical IDs of the tills online, by "," .
    QStringList ids;
    // A query that fails leaves the list empty, so the caller sees length 0 with an OK result,
    // just as when no till is online.
    auto q = Datasource().Global()->Run(QStringLiteral("select TillLogicalID from tblTillOnline order by TillLogicalID"));
    if (q && q->IsSuccessful())
        for (q->First(); !q->GetEOF(); q->Next())
            ids << QString::number(q->FieldByName(QStringLiteral("TillLogicalID")).AsInteger());
    // Latin-1 makes one byte of each character, so the size is a byte count. Tills 1, 2 and 12
    // give "1,2,12" and a length of 6, without the terminator.
    TillsOnlineText = ids.join(QLatin1Char(',')).toLatin1();
    // Kept per thread because the text is a member that another thread's prepare may replace; that
    // must not raise the limit this thread sized its buffer by.
    preparedLength = TillsOnlineText.size();
    return int32_t(TillsOnlineText.size());
}

int32_t TDataAccessModuleInterface::GetTillsOnline(char** buffer) {
    if (!buffer || !*buffer)
        return 0;
    // The caller sized its buffer from the prepared length; a text that grew
    // since is refused rather than written past that buffer.
    if (preparedLength < 0 || TillsOnlineText.size() > preparedLength) {
        SetResult(QStringLiteral("GetTillsOnline Failed - the text changed since it was prepared."), rSaveFailed);
        return 0;
    }
    // The buffer must hold one byte more than the prepared length, for the zero written after the
    // text.
    memcpy(*buffer, TillsOnlineText.constData(), size_t(TillsOnlineText.size()));
    (*buffer)[TillsOnlineText.size()] = 0;
    // The return is 0 on success as well as on refusal; only the result set by SetResult tells
    // them apart.
    return 0;
}

namespace {
// Guards receiptQueue, which RequestSaleReceipt fills and TakeSaleReceiptRequests empties.
std::mutex receiptQueueMu;
std::deque<qint32> receiptQueue;
} // namespace

std::deque<qint32> TakeSaleReceiptRequests() {
    std::lock_guard g(receiptQueueMu);
    std::deque<qint32> out;
    // The swap hands over the whole queue, oldest first, and leaves it empty, so each request is
    // taken once and the lock is held only briefly.
    out.swap(receiptQueue);
    return out;
}

int32_t TDataAccessModuleInterface::RequestSaleReceipt(int32_t tillID, int32_t saleNumber) {
    TTill till;
    if (!till.LoadByLogicalID(tillID) || !Datasource().Global()->TableExists(QStringLiteral("tblCapturedSaleNew")))
        return 0;
    auto sales = LoadRows<TCapturedSale>({{QStringLiteral("TillID"), SqlInt(till.ID)}, {QStringLiteral("SaleNumber"), SqlInt(saleNumber)}});
    // If several captured sales share the till and number, the last row loaded is the one queued.
    if (sales.empty())
        return 0;
    // The lock is taken only after the database work, so a slow query never holds up the taker.
    // The queue carries the sale's record ID, not its sale number, and repeated requests are
    // queued again.
    std::lock_guard g(receiptQueueMu);
    receiptQueue.push_back(sales.back()->ID);
    return 1;
}

} // namespace dataaccess
