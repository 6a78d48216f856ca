#include "dataaccess/tillupdatehandler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QCoreApplication>

#include "dataaccess/iokinds.h"
#include "dataaccess/module.h"
#include "dataaccess/venueaccess.h"
#include "dataaccess/xmltillonline.h"
#include "framework/app/appmgr.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/workstation.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

namespace {
constexpr qint32 kPriceLevelChange = 13;

QString bindList(const QList<qint32>& ids, TSqlValues& values) {
    QStringList marks;
    for (qint32 id : ids) {
        marks << QStringLiteral("?");
        values.push_back(SqlInt(id));
    }
    return marks.join(QStringLiteral(", "));
}

QList<qint32> parseList(const QString& list) {
    QList<qint32> out;
    for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 v = s.trimmed().toInt(&ok);
        if (ok && v != 0 && !out.contains(v))
            out << v;
    }
    return out;
}

// The price levels enabled at the till's location, as the comma list of
// their IDs the update procedure is handed; read fresh, since the location
// may have changed since any copy of it was made. Empty without a location.
QByteArray locationPriceLevels(qint32 locationID) {
    if (locationID == 0)
        return {};
    auto q = globalinterface().Datasource().Global()->Run(
        QStringLiteral("select PriceLevelID from tblLocationPriceLevel where LocationID = ? order by PriceLevelID"),
        {SqlInt(locationID)});
    if (!q || !q->IsSuccessful())
        throw std::runtime_error("the price levels of the till's location could not be read");
    QByteArrayList ids;
    for (q->First(); !q->GetEOF(); q->Next())
        ids << QByteArray::number(q->Field(0).AsInteger());
    return ids.join(',');
}

double nowValue() { return platform::toDateTimeValue(platform::clock().now()); }
// 0 Monday to 6 Sunday.
int weekday(double when) { return platform::fromDateTimeValue(when).date().dayOfWeek() - 1; }
double timeOfDay(double when) { return when - std::floor(when); }
bool dayActive(int start, int end, int day) {
    for (int d = start, n = 0; n < 7; d = (d + 1) % 7, ++n) {
        if (d == day)
            return true;
        if (d == end)
            break;
    }
    return false;
}
} // namespace

// The handler's timer: ticks every interval while started, the interval
// counted afresh from each start (a pass restarts it); the tick runs on this
// timer's own thread.
class TTillUpdateHandler::TTimerThread {
public:
    TTimerThread(std::function<void()> tick, int intervalMs) : tick_(std::move(tick)), intervalMs_(intervalMs) {
        thread_ = std::thread([this] { run(); });
    }
    ~TTimerThread() {
        {
            std::lock_guard lock(mu_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void SetInterval(int ms) { change([&] { intervalMs_ = ms; }); }
    void Start() { change([&] { active_ = true; }); }
    void Stop() { change([&] { active_ = false; }); }
    bool Active() const {
        std::lock_guard lock(mu_);
        return active_;
    }

private:
    template <class F>
    void change(F f) {
        {
            std::lock_guard lock(mu_);
            f();
            ++generation_;
        }
        cv_.notify_all();
    }
    void run() {
        // In a host with no main loop its passes are the host's timed work:
        // they wait on the back office no longer than the host's own calls
        // do (and the host's calls wait for them). A Qt host's main thread
        // never waits for them: there they wait as any worker does.
        if (!qApp)
            platform::markHostMainThread();
        std::unique_lock lock(mu_);
        while (!quit_) {
            if (!active_) {
                cv_.wait(lock);
                continue;
            }
            const quint64 seen = generation_;
            if (cv_.wait_for(lock, std::chrono::milliseconds(qMax(0, intervalMs_)),
                             [&] { return quit_ || generation_ != seen; }))
                continue;
            lock.unlock();
            tick_();
            lock.lock();
        }
    }

    const std::function<void()> tick_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    int intervalMs_;
    bool active_ = false;
    bool quit_ = false;
    quint64 generation_ = 0;
    std::thread thread_;
};

TTillUpdateHandler::TTillUpdateHandler() = default;

TTillUpdateHandler::~TTillUpdateHandler() { EndTimerThread(); }

void TTillUpdateHandler::EndTimerThread() { timer_.reset(); }

bool TTillUpdateHandler::GetActive() const { return timer_ && timer_->Active(); }
int TTillUpdateHandler::GetDelay() const { return delaySeconds_; }

void TTillUpdateHandler::SetDelay(int seconds) {
    delaySeconds_ = seconds;
    if (timer_)
        timer_->SetInterval(seconds * 1000);
}

void TTillUpdateHandler::SetTimerEnabled(bool on) {
    if (!timer_ && on)
        timer_ = std::make_unique<TTimerThread>(
            [this] {
                if (Tick)
                    Tick();
            },
            delaySeconds_ * 1000);
    if (timer_) {
        timer_->SetInterval(delaySeconds_ * 1000);
        on ? timer_->Start() : timer_->Stop();
    }
}

template <class F>
void TTillUpdateHandler::pass(F body) {
    if (Busy)
        return;
    Busy = true;
    const bool wasOn = GetActive();
    try {
        body();
        CheckError();
    } catch (...) {
        Busy = false;
        throw;
    }
    Busy = false;
    // The next tick comes a whole interval after this pass.
    if (wasOn && timer_)
        timer_->Start();
}

void TTillUpdateHandler::PerformExecuteUpdate(bool) {
    pass([] {});
}

void TTillUpdateHandler::TimedPass() {
    if (Busy)
        return;
    heldBack_.clear();
    PerformExecuteUpdate2(PriorityOnly);
}

void TTillUpdateHandler::PerformExecuteUpdate2(bool priorityOnly) {
    pass([&] { ExecuteUpdate2(priorityOnly); });
}

bool TTillUpdateHandler::stillUpdating(qint32 id) {
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select Updating from tblTillUpdate where ID = ?"), {SqlInt(id)});
    return q && q->IsSuccessful() && !q->IsEmpty() && q->Field(0).AsString() == QStringLiteral("Y");
}

bool TTillUpdateHandler::hasPending() const {
    return std::any_of(Pending.begin(), Pending.end(), [](const TPendingUpdate& u) { return !u.Removed; });
}

void TTillUpdateHandler::ReloadUpdates(bool priorityOnly) {
    ErrorCode = 0;
    ErrorText.clear();
    TdsdZavarUviager& ds = globalinterface().Datasource();
    if (WorkstationID == 0) {
        WorkstationName = ds.SystemWorkstationName();
        if (!WorkstationName.isEmpty())
            WorkstationID = objects::WorkstationIDByName(WorkstationName);
    }
    Pending.clear();
    if (WorkstationID == 0) {
        ErrorCode = 1;
        ErrorText = QStringLiteral("Could not determine the machine name.");
        return;
    }
    TillIDList = TillOnlineID_LoadAllByWorkstation(WorkstationID);
    TTill first;
    if (first.LoadByLogicalID(1))
        TillIDList = TillIDList.isEmpty() ? QString::number(first.ID) : TillIDList + QStringLiteral(", ") + QString::number(first.ID);
    const QList<qint32> tills = parseList(TillIDList);
    if (tills.isEmpty())
        return;
    if (UpdateLimit > 0)
        CreateAdditionalUpdates();
    auto load = [&](bool high, int limit) {
        TSqlValues values;
        const QString in = bindList(tills, values);
        QString sql = QStringLiteral("select ID, TillID, UpdateTypeID, Priority, Data, IDList from tblTillUpdate where TillID in (") + in +
                      QStringLiteral(") and (Updating is null or Updating <> 'Y') and Priority ") +
                      (high ? QStringLiteral(">= 100") : QStringLiteral("<= 99")) +
                      QStringLiteral(" order by Priority desc, ID");
        auto q = ds.Global()->Run(sql, values);
        if (!q || !q->IsSuccessful())
            throw std::runtime_error("the till updates could not be read");
        int n = 0;
        for (q->First(); !q->GetEOF() && (limit <= 0 || n < limit); q->Next()) {
            TPendingUpdate u;
            u.ID = q->FieldByName(QStringLiteral("ID")).AsInteger();
            if (heldBack_.count(u.ID))
                continue;
            ++n;
            u.TillRecordID = q->FieldByName(QStringLiteral("TillID")).AsInteger();
            u.UpdateTypeID = q->FieldByName(QStringLiteral("UpdateTypeID")).AsInteger();
            u.Priority = q->FieldByName(QStringLiteral("Priority")).AsInteger();
            // A payload that is not a number list is kept as bytes in
            // IDList (display and printer texts), a number list in Data.
            const QByteArray bytes = q->FieldByName(QStringLiteral("IDList")).AsBytes();
            u.IDList = bytes.isEmpty() ? platform::toCp1252(q->FieldByName(QStringLiteral("Data")).AsString()) : bytes;
            Pending.push_back(u);
        }
    };
    load(true, UpdateLimit);
    if (!priorityOnly && UpdateLimit > 0 && int(Pending.size()) < UpdateLimit)
        load(false, UpdateLimit - int(Pending.size()));
    std::stable_sort(Pending.begin(), Pending.end(),
                     [](const TPendingUpdate& a, const TPendingUpdate& b) { return a.Priority > b.Priority; });
}

bool TTillUpdateHandler::ExecuteUpdateProcedure(const TPendingUpdate& u, bool& called) {
    called = false;
    if (!Procedure3 && !Procedure2 && !Procedure1)
        return false;
    TTill till;
    till.LoadByID(u.TillRecordID);
    const int32_t version = till.Text(QStringLiteral("Version")).toInt();
    const int32_t terminal = till.Int(QStringLiteral("TerminalTypeID"));
    const QByteArray& ids = u.IDList;
    const QByteArray levels = locationPriceLevels(till.Int(QStringLiteral("LocationID")));
    const char* priceLevels = levels.constData();
    const char* extra = "";
    called = true;
    uint8_t answer = 0;
    if (Procedure3)
        answer = Procedure3(u.ID, till.LogicalID(), version, terminal, u.UpdateTypeID, u.Priority, ids.constData(),
                            priceLevels, extra);
    else if (Procedure2)
        answer = Procedure2(u.ID, till.LogicalID(), version, terminal, u.UpdateTypeID, ids.constData(), priceLevels, extra);
    else
        answer = Procedure1(u.ID, till.LogicalID(), version, u.UpdateTypeID, ids.constData(), priceLevels, extra);
    return answer != 0;
}

void TTillUpdateHandler::ExecuteUpdate2(bool priorityOnly) {
    if (!hasPending())
        ReloadUpdates(priorityOnly);
    if (!Procedure3 && !Procedure2 && !Procedure1)
        return; // nothing can take a row: every row stays waiting
    TdsdZavarUviager& ds = globalinterface().Datasource();
    for (TPendingUpdate& u : Pending) {
        if (u.Removed)
            continue;
        // Marked before the call, since the host may close the row inside it.
        ds.StoredProc_sp_tblTillUpdate_Updating(QString::number(u.ID));
        bool called = false;
        bool taken = false;
        inCall_ = u.ID;
        try {
            taken = ExecuteUpdateProcedure(u, called);
        } catch (const std::exception& e) {
            globalinterface().Log(QStringLiteral("Exception in ExecuteUpdate_TillUpdates2 : ") + QString::fromLocal8Bit(e.what()));
        }
        inCall_ = 0;
        if (!called) {
            // The call failed before the host saw the row: it waits again
            // and is the first of the next pass.
            ds.StoredProc_sp_tblTillUpdate_UpdatedFail(u.ID);
            return;
        }
        if (taken) {
            u.Removed = true; // go on with the next row
            continue;
        }
        // False stops the pass. A host that took the row (and closes it when
        // done) leaves it marked; one that refused it closed it as failed:
        // that row stays pending and is the first of the next pass.
        if (stillUpdating(u.ID))
            u.Removed = true;
        return;
    }
}

int32_t TTillUpdateHandler::ExecuteUpdateClose(int32_t updateID, bool passed) {
    TdsdZavarUviager& ds = globalinterface().Datasource();
    // A row the host closes as failed while it is being handed over was not
    // taken (the host was busy, or the till is not here): it may go again
    // at once. One failed after the host took it waits for the timed pass.
    if (passed)
        heldBack_.erase(updateID);
    else if (updateID != inCall_)
        heldBack_.insert(updateID);
    return passed ? ds.StoredProc_sp_tblTillUpdate_UpdatedPass(updateID) : ds.StoredProc_sp_tblTillUpdate_UpdatedFail(updateID);
}

int32_t TTillUpdateHandler::ExecuteUpdateCloseTill(int32_t tillLogicalID, bool passed) {
    if (passed)
        return 1;
    TTill till;
    if (!till.LoadByLogicalID(tillLogicalID))
        return 0;
    return globalinterface().Datasource().StoredProc_sp_tblTillUpdate_Reset(till.ID);
}

void TTillUpdateHandler::CheckError() {
    if (ErrorCode == 0)
        return;
    const QString text = QStringLiteral("Error (%1)  %2").arg(ErrorCode).arg(ErrorText);
    globalinterface().Log(text);
    if (framework::AppMgr && framework::AppMgr->ErrorHandler)
        framework::AppMgr->ErrorHandler->Show(text, 5);
}

void TTillUpdateHandler::CreateAdditionalUpdates() {
    createPriceLevelPeriods();
    removePriceLevelPeriods();
}

void TTillUpdateHandler::queuePriceLevel(qint32 locationID, qint32 priceLevelID) {
    TdsdZavarUviager& ds = globalinterface().Datasource();
    for (const auto& till : LoadRows<TTill>({{QStringLiteral("LocationID"), SqlInt(locationID)}})) {
        // A waiting change of this till is given the new level; the table
        // numbers a new row (the queue's procedure), never this module.
        auto waiting = ds.Global()->Run(QStringLiteral("select ID from tblTillUpdate where TillID = ? and UpdateTypeID = ? and "
                                                       "(Updating is null or Updating <> 'Y') order by ID"),
                                        {SqlInt(till->ID), SqlInt(kPriceLevelChange)});
        if (!waiting || !waiting->IsSuccessful())
            throw std::runtime_error("the waiting price-level changes could not be read");
        const qint32 reuseID = waiting->IsEmpty() ? 0 : waiting->Field(0).AsInteger();
        if (reuseID != 0) {
            objects::venue::TTillUpdate reuse;
            reuse.LoadFromReferenceFlag = false;
            reuse.ID = reuseID;
            reuse.Load();
            if (!reuse.DB->IsLoaded())
                throw std::runtime_error("a waiting price-level change could not be read");
            reuse.IDList = QByteArray::number(priceLevelID);
            reuse.Priority = 100;
            reuse.SetChanged();
            reuse.Save();
            if (SaveFailed(reuse))
                throw std::runtime_error("a price-level change could not be queued");
        } else if (!ds.StoredProc_sp_tblTillUpdate_AddTill_Priority(till->ID, kPriceLevelChange, QString::number(priceLevelID), 100)) {
            throw std::runtime_error("a price-level change could not be queued");
        }
    }
}

void TTillUpdateHandler::createPriceLevelPeriods() {
    const double now = nowValue();
    const int day = weekday(now);
    const double tod = timeOfDay(now);
    for (auto& p : LoadRows<TLocationPriceLevelPeriod>()) {
        if (p->Flag(QStringLiteral("IsActive")) ||
            !dayActive(p->Int(QStringLiteral("StartDayOfWeek")), p->Int(QStringLiteral("EndDayOfWeek")), day))
            continue;
        if (tod < timeOfDay(p->Float(QStringLiteral("StartTime"))) || tod > timeOfDay(p->Float(QStringLiteral("EndTime"))))
            continue;
        p->SetFlag(QStringLiteral("IsActive"), true);
        queuePriceLevel(p->Int(QStringLiteral("LocationID")), p->Int(QStringLiteral("PriceLevelID")));
        p->Store();
    }
}

void TTillUpdateHandler::removePriceLevelPeriods() {
    const double now = nowValue();
    const int day = weekday(now);
    const double tod = timeOfDay(now);
    for (auto& p : LoadRows<TLocationPriceLevelPeriod>({{QStringLiteral("IsActive"), SqlText(QStringLiteral("Y"))}})) {
        const int start = p->Int(QStringLiteral("StartDayOfWeek")), end = p->Int(QStringLiteral("EndDayOfWeek"));
        const bool over = !dayActive(start, end, day) ||
                          (day == start && tod < timeOfDay(p->Float(QStringLiteral("StartTime")))) ||
                          (day == end && tod > timeOfDay(p->Float(QStringLiteral("EndTime"))));
        if (!over)
            continue;
        TLocationRecord location;
        location.LoadByID(p->Int(QStringLiteral("LocationID")));
        queuePriceLevel(location.ID, location.Int(QStringLiteral("DefaultPriceLevelID")));
        if (p->Flag(QStringLiteral("IsPermanent"))) {
            p->SetFlag(QStringLiteral("IsActive"), false);
            p->Store();
        } else {
            globalinterface().Datasource().ExecuteQuery(QStringLiteral("delete from tblLocationPriceLevelPeriod where ID = ?"),
                                                        {SqlInt(p->ID)});
        }
    }
}

} // namespace dataaccess
