// Event start and stop: the checks before each and the bookkeeping of each
// step, as members of TEvent (event.h).
#include <cstdlib>
#include <functional>
#include <pwd.h>
#include <unistd.h>

#include "framework/app/appmgr.h"
#include "framework/app/appinterfaces.h"
#include "framework/bo/boservices.h"
#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventtransfers.h"
#include "framework/common/prompter.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/location.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tag.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
const QString kLog = QStringLiteral("TEvent");

// The date-time as a double, the form StartTime, EndTime and PostedTime take.
double now() { return platform::toDateTimeValue(platform::clock().now()); }

void say(const TEvent::TProgress& progress, const QString& text) {
    if (progress)
        progress(text);
}

// Turns a missing data source into an exception, so callers can use the reference without a null
// test. The lookup is repeated on each call and nothing is cached.
TdsdZavarUviager& datasource() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds)
        throw framework::Exception(QStringLiteral("no back office"));
    return *ds;
}

// A step that failed (answered false or threw) shows its text and ends the
// operation.
void must(const std::function<bool()>& call, const QString& failure) {
    // ok starts false, so a call that throws ends on the same path as one that answers false. Only
    // a throw leaves a log line, since only it has a cause to add; the user sees the plain failure
    // text in both cases.
    bool ok = false;
    try {
        ok = call();
    } catch (const std::exception& e) {
        LogLine(kLog, failure + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
    if (!ok) {
        ShowError(failure);
        // Throwing, not returning, is what keeps the later steps of a start or stop from running
        // after a failed one: control leaves the transaction body before its Save.
        throw framework::Exception(failure);
    }
}

// The logged-on user: the program's login when there is one, else the
// operating system's user.
QString postedByName() {
    // The cast asks whether the login director can name its last user at all. One that cannot, or
    // one with an empty name, falls through to the operating system's user.
    if (framework::AppMgr && framework::AppMgr->LoginDirector)
        if (auto* src = dynamic_cast<framework::TLoginNameSource*>(framework::AppMgr->LoginDirector.get()))
            if (!src->LastLoginName().isEmpty())
                return src->LastLoginName();
    // This is the effective user, not the real one. getpwuid may reuse its storage, so the name is
    // copied into a QString at once.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    // Last resort when the user ID has no passwd entry. With USER unset as well the result is an
    // empty string, and PostedBy is then empty too.
    const char* user = std::getenv("USER");
    return user ? QString::fromLocal8Bit(user) : QString();
}

QString descriptionOf(const QString& table, qint32 id, TBASEObjectDB& db) {
    // A placeholder can stand only for a value, so the table name goes in through arg and must be
    // a fixed name, as it is in ValidateEventStart. A missing row or a null Description reads as
    // "unknown", while an empty text stays empty.
    const QVariant v = venue::QueryScalar(db, QStringLiteral("select Description from %1 where ID = ?").arg(table), {SqlInt(id)});
    return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("unknown");
}

// What a location's row says about closing its standsheet. The defaults are what a location
// without a row gets, so hasWorksheet means something only once found is true.
struct TLocationFacts {
    bool found = false, deleted = false, hasWorksheet = true;
    QString description;
};

TLocationFacts locationFacts(TBASEObjectDB& db, qint32 locationID) {
    TLocationFacts f;
    const QList<QVariant> row;
    auto q = venue::QueryColumn(db, QStringLiteral("select Description from tblLocation where ID = ?"), {SqlInt(locationID)});
    // An empty list means there is no row. A row whose Description is null still counts as found,
    // with an empty text.
    if (q.isEmpty())
        return f;
    f.found = true;
    f.description = q.first().toString();
    // A null flag counts as not deleted here and as having a worksheet below. Only the first
    // letter is tested and case matters: "Y" and "Yes" mean deleted, "y" does not.
    const QVariant deleted =
        venue::QueryScalar(db, QStringLiteral("select COALESCE(IsDeleted, 'N') from tblLocation where ID = ?"), {SqlInt(locationID)});
    f.deleted = deleted.toString().startsWith(QLatin1Char('Y'));
    const QVariant sheet =
        venue::QueryScalar(db, QStringLiteral("select COALESCE(HasWorksheet, 'Y') from tblLocation where ID = ?"), {SqlInt(locationID)});
    f.hasWorksheet = !sheet.toString().startsWith(QLatin1Char('N'));
    return f;
}
} // namespace

// ---- validations ---------------------------------------------------------------

bool TEvent::ValidateEventStart(QString& message) {
    // Locations has to be activated before it is walked. The methods here that loop over it make
    // this call themselves and do not rely on their caller.
    ActivateSubjects_SkipReconcile();
    if (Locations->GetCount() == 0) {
        message = QStringLiteral("No locations found for this event.");
        return false;
    }
    qint32 eventID = 0, locationID = 0;
    // The two IDs serve only for the text below. When the start is allowed, message is left as the
    // caller passed it.
    if (ValidateLocationsInactive(eventID, locationID))
        return true;
    message = QStringLiteral("Conflict with Event:") + descriptionOf(kEventTable, eventID, *DB) +
              QStringLiteral(" in progress at Location:") + descriptionOf(QStringLiteral("tblLocation"), locationID, *DB);
    return false;
}

// Looks for another event in progress at one of this event's stands and stops at the first clash,
// with both IDs filled in. Without a clash both stay 0. Removed stands and stands with location 0
// are passed over.
bool TEvent::ValidateLocationsInactive(qint32& eventID, qint32& locationID) {
    ActivateSubjects_SkipReconcile();
    eventID = locationID = 0;
    for (int i = 0; i < Locations->GetCount(); ++i) {
        TEventLocation* stand = Locations->GetItem(i);
        if (stand->IsRemoved() || stand->LocationID == 0)
            continue;
        // The first other Open event with a stand at the location.
        const QVariant v = venue::QueryScalar(
            *DB, QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                "where EL.LocationID = ? and E.ProgressStateID = ? and E.ID <> ?"),
            {SqlInt(stand->LocationID), SqlInt(esProgress), SqlInt(ID)});
        // An aggregate without grouping returns a row even when nothing matched, with null in it,
        // so a row alone proves no conflict. If events 12 and 15 are both in progress at the
        // location, min makes 12 the one reported.
        if (v.isValid() && !v.isNull() && v.toInt() != 0) {
            eventID = v.toInt();
            locationID = stand->LocationID;
            return false;
        }
    }
    return true;
}

bool TEvent::ValidateLocationsUnique() {
    ActivateSubjects_SkipReconcile();
    for (int i = 0; i < Locations->GetCount(); ++i) {
        TEventLocation* stand = Locations->GetItem(i);
        if (stand->IsRemoved() || stand->LocationID == 0)
            continue;
        for (int j = 0; j < i; ++j)
            if (Locations->GetItem(j)->LocationID == stand->LocationID)
                return false;
    }
    return true;
}

// The manager decides whether the periods overlap; the loop here only finds a location to name.
// locationID can still be 0 on a false answer, when no stand in common is found, so callers must
// go by the return value and not by the IDs.
bool TEvent::ValidateLocationsAvailByEventList(qint32& eventID, qint32& locationID, TmgrEvent& events) {
    eventID = locationID = 0;
    ActivateSubjects_SkipReconcile();
    TEvent* other = events.ObjectByPeriodOverlap(this);
    if (!other)
        return true;
    eventID = other->ID;
    // The first stand the two share.
    for (int i = 0; i < Locations->GetCount(); ++i)
        if (!Locations->GetItem(i)->IsRemoved() && other->Locations->ObjectByLocationID(Locations->GetItem(i)->LocationID)) {
            locationID = Locations->GetItem(i)->LocationID;
            break;
        }
    return false;
}

bool TEvent::ValidateLocationsAvail(qint32& eventID, qint32& locationID) {
    // A local manager, detached from the reference list and filled from the database. Leaving out
    // this event's own ID matters, because its stored row would otherwise overlap with itself.
    TmgrEvent others;
    others.LoadFromReferenceFlag = false;
    others.ReferenceManager = nullptr;
    others.DB->DirectorCode = DB->DirectorCode;
    others.Filter.ExceptEventID = ID;
    ReloadFromDB(others);
    // The search's verdict is the answer.
    return ValidateLocationsAvailByEventList(eventID, locationID, others);
}

// Repairs as well as checks: a start after the end is moved back to the end. From 18:00 to 12:00
// becomes 12:00 to 12:00 with the answer false, and a second call answers true. ValidateEndDate
// moves the other field and would give 18:00 to 18:00, so the choice between them decides which
// value survives.
bool TEvent::ValidateStartDate() {
    if (TimeStart > TimeEnd) {
        TimeStart = TimeEnd;
        return false;
    }
    return true;
}

bool TEvent::ValidateEndDate() {
    if (TimeEnd < TimeStart) {
        TimeEnd = TimeStart;
        return false;
    }
    return true;
}

// ---- start -------------------------------------------------------------------

void TEvent::PerformEventStart_WriteTax() {
    // With ID 0 there is no stored event for the procedure to work on, so the step is skipped and
    // the start goes on.
    if (ID != 0)
        must([&] { return datasource().StoredProc_sp_tblEventLocationTillStock_StoreTax(ID); }, QStringLiteral("Error writing tax data"));
}

void TEvent::PerformEventStart_WriteLocationStockBalances() {
    if (ID == 0)
        return;
    // Fetched before the first must, so a missing data source throws its own text here, ahead of
    // the BEGIN line.
    TdsdZavarUviager& ds = datasource();
    LogLine(kLog, QStringLiteral("WriteLocationStockBalances BEGIN"));
    // Each procedure runs only after the one before it succeeded, since must throws otherwise. All
    // three show the same text; a BEGIN without an END in the log means one of them failed.
    must([&] { return ds.StoredProc_sp_tblEventLocationStock_StartQtyPostAutoAll(ID); }, QStringLiteral("Error posting start quantities"));
    must([&] { return ds.StoredProc_sp_tblEventLocationStock_UnitPriceSet(ID, 0); }, QStringLiteral("Error posting start quantities"));
    must([&] { return ds.CallStoredProcedureObjectTableUpdate(kEventLocationStockTable); }, QStringLiteral("Error posting start quantities"));
    LogLine(kLog, QStringLiteral("WriteLocationStockBalances END"));
}

void TEvent::PerformEventStart_ADO() {
    // Exactly "Y": "y" or an empty option leaves the suite orders alone.
    if (SystemOptionValueByID(109) != QLatin1String("Y"))
        return;
    // The option governs this step and the hook after it. The hook may be unset, and the start
    // then goes on without it.
    must([&] { return DB_SetSuiteADOClosed(true); }, QStringLiteral("Error completing event ADOs"));
    // The event's pending advance-day suite orders become complete.
    if (auto& complete = EventAdvanceOrdersComplete())
        must([&] { return complete(*this); }, QStringLiteral("Error completing event ADOs"));
}

void TEvent::PerformEventStart_TillOnline() {
    if (ID != 0)
        must([&] { return datasource().StoredProc_sp_tblEventTillOnline_Generate(ID); }, QStringLiteral("Error writing event till online"));
}

// Runs all writes of a start in one transaction and saves the event last. It does not call
// ValidateEventStart, so the caller has to do that first. An event that was not loaded from the
// database is refused before anything changes.
bool TEvent::PerformEventStart(const TProgress& progress) {
    if (!IsLoadedFromDB())
        return false;
    // Kept outside the transaction, because a rollback restores the database but not the objects
    // in memory.
    const TEventState before = ProgressState;
    TEventHistory* added = nullptr;
    say(progress, QStringLiteral("Performing Event Start..."));
    const bool done = venue::InOneTransaction(*DB, [&] {
        ProgressState = esProgress;
        SetChanged();
        say(progress, QStringLiteral("Activating Event Subjects..."));
        ActivateSubjects_SkipReconcile();
        say(progress, QStringLiteral("Setting Event History..."));
        // Read afresh, so that ObjectByStart judges the stored runs and not an old list. A run
        // that is already there is kept, and a repeated start adds no second one.
        History->Clear();
        ReloadFromDB(*History);
        if (!History->ObjectByStart()) {
            added = History->Add();
            added->StartTime = now();
            History->SetChanged();
        }
        say(progress, QStringLiteral("Writing Event Tax..."));
        PerformEventStart_WriteTax();
        say(progress, QStringLiteral("Writing Stock Beginning Counts..."));
        PerformEventStart_WriteLocationStockBalances();
        say(progress, QStringLiteral("Completing Pre-Event Transfers..."));
        PerformEventStart_WriteCompletedTransfers();
        say(progress, QStringLiteral("Initializing Tag Balances..."));
        PerformEventStart_WriteTagStartBalance();
        say(progress, QStringLiteral("Completing Event ADOs..."));
        PerformEventStart_ADO();
        say(progress, QStringLiteral("Populating Event Tills online..."));
        PerformEventStart_TillOnline();
        // The Open state and the run are written with the rest, or not at all.
        Save();
        return !DB->IsSaveErr();
    });
    // Undoes the start in memory. LoadedProgressState goes back together with ProgressState so
    // that the two agree, and the history is reread to match what the database holds.
    if (!done) {
        ProgressState = before;
        LoadedProgressState = before;
        if (added)
            History->RemoveObject(added);
        History->Clear();
        ReloadFromDB(*History);
    }
    return done;
}

// Saves each active clock that the open-only filter returns and counts the saves that succeeded. A
// failed save does not stop the others; it shows only as a lower count.
int TEvent::PerformEventStart_WriteTags() {
    venue::TmgrClerkClock clocks;
    clocks.LoadFromReferenceFlag = false;
    clocks.DB->DirectorCode = DB->DirectorCode;
    clocks.Filter.OpenOnly = true;
    ReloadFromDB(clocks);
    int saved = 0;
    for (int i = 0; i < clocks.GetCount(); ++i) {
        venue::TClerkClock* c = clocks.GetItem(i);
        if (!c->IsActive())
            continue;
        c->SetChanged();
        c->Save();
        if (!c->DB->IsSaveErr())
            ++saved;
    }
    return saved;
}

// ---- stop --------------------------------------------------------------------

bool TEvent::ValidateStandsheetsClose(qint32& locationID, QString& locationNames) {
    // The loop ends at the first stand that is not ready, so locationNames holds one description
    // at most, despite its plural name.
    locationID = 0;
    locationNames.clear();
    ActivateSubjects_SkipReconcile();
    for (int i = 0; i < Locations->GetCount(); ++i) {
        TEventLocation* stand = Locations->GetItem(i);
        if (stand->IsRemoved())
            continue;
        // A stored stand is reread so that its current status counts. A stand with ID 0 has no row
        // to read and keeps its values.
        if (stand->ID != 0)
            ReloadFromDB(*stand);
        const TLocationFacts facts = locationFacts(*DB, stand->LocationID);
        if (facts.deleted)
            continue;
        // A location without a worksheet is ready whatever the stand's status. One whose row is
        // missing is not, while a deleted one was skipped above and cannot hold up the stop.
        const bool ready = facts.found && (!facts.hasWorksheet || stand->IsStatusValidated() || stand->IsStatusPosted());
        if (!ready) {
            locationID = stand->LocationID;
            locationNames = facts.description;
            return false;
        }
    }
    return true;
}

// The standsheet and vending checks both run even if the first fails, so message can carry both
// reasons, separated by a carriage return.
bool TEvent::ValidateEventStop(QString& message, const TProgress& progress) {
    message.clear();
    bool verdict = true;
    say(progress, QStringLiteral("Validating standsheets..."));
    ActivateSubjects_SkipReconcile();
    bool anyStand = false;
    for (int i = 0; i < Locations->GetCount(); ++i)
        anyStand = anyStand || !Locations->GetItem(i)->IsRemoved();
    if (anyStand) {
        qint32 location = 0;
        QString names;
        verdict = ValidateStandsheetsClose(location, names);
        if (!names.isEmpty())
            message = QStringLiteral("Worksheets must be validated for locations: ") + names;
    }
    say(progress, QStringLiteral("Validating vending..."));
    const QVariant pending = venue::QueryScalar(
        *DB, QStringLiteral("select count(ID) from tblVendorEventOrder where EventID = ? and OrderState = 'P'"), {SqlInt(ID)});
    if (pending.toInt() > 0) {
        verdict = false;
        if (!message.isEmpty())
            message += QLatin1Char('\r');
        message += QStringLiteral("Open vending orders must be finalized before closing event.");
    }
    // The user is asked only when nothing else blocks the stop. The answer becomes the verdict,
    // and a refusal leaves message empty, so callers must expect false without a text.
    if (verdict) {
        say(progress, QStringLiteral("Validating location sales..."));
        const QStringList quiet = EventLocationsWithoutSales(*this);
        if (!quiet.isEmpty())
            verdict = framework::prompter().confirmList(NoSalesConfirmationLines(), quiet);
    }
    return verdict;
}

// A stand that cannot be posted ends the loop with earlier ones already changed in memory.
// PerformEventStop therefore copies the statuses beforehand and calls this inside its transaction.
bool TEvent::PerformStandsheetsClose() {
    ActivateSubjects_SkipReconcile();
    for (int i = 0; i < Locations->GetCount(); ++i) {
        TEventLocation* stand = Locations->GetItem(i);
        if (stand->IsRemoved())
            continue;
        const TLocationFacts facts = locationFacts(*DB, stand->LocationID);
        if (!facts.found)
            continue;
        if (facts.hasWorksheet) {
            if (!stand->UpdateStatusPosted())
                return false;
        } else {
            stand->Status = elPosted;
            stand->SetChanged();
        }
    }
    return true;
}

// Changes the stands and marks the event, but leaves ProgressState alone and does not call the
// event's Save, which is up to the caller.
void TEvent::PerformUncloseStandsheets() {
    if (!IsLoadedFromDB())
        return;
    ActivateSubjects_SkipReconcile();
    for (int i = 0; i < Locations->GetCount(); ++i)
        Locations->GetItem(i)->UpdateStatusUnposted();
    Locations->SetChanged();
    SetChanged();
}

void TEvent::CompleteEventLocationStocks() {
    ActivateSubjects_SkipReconcile();
    for (int i = 0; i < Locations->GetCount(); ++i)
        if (TEventLocation* stand = Locations->GetItem(i); !stand->IsRemoved())
            stand->CompleteStocks();
}

// Start and stop share one procedure, so a change to PerformEventStart_WriteTax reaches both.
void TEvent::PerformEventStop_WriteTax() { PerformEventStart_WriteTax(); }

void TEvent::PerformEventStop_WriteTags() {
    if (ID == 0)
        return;
    // No other Open event: the clerk tags go. A count that could not be
    // read deletes nothing.
    const QVariant open = venue::QueryScalar(
        *DB, QStringLiteral("select count(ID) as cnt from tblEvent where ID <> ? and ProgressStateID = 1"), {SqlInt(ID)});
    if (open.isValid() && open.toLongLong() == 0)
        venue::TagDeleteClerkTags();
}

void TEvent::PerformEventStop_TillOnline() {
    if (ID != 0)
        must([&] { return datasource().StoredProc_sp_tblEventTillOnline_Delete(ID); }, QStringLiteral("Error writing event till online"));
}

bool TEvent::PerformEventStop() {
    if (!IsLoadedFromDB())
        return false;
    ActivateSubjects_SkipReconcile();
    // What the stop changes in memory, to put back when it fails.
    const TEventState state = ProgressState;
    const double postedTime = PostedTime;
    const QString postedBy = PostedBy;
    std::vector<TEventLocationStatus> statuses;
    // Removed stands are included too, so that entry i here belongs to stand i when the statuses
    // are put back.
    for (int i = 0; i < Locations->GetCount(); ++i)
        statuses.push_back(Locations->GetItem(i)->Status);
    TEventHistory* run = nullptr;
    const bool done = venue::InOneTransaction(*DB, [&] {
        // Posting comes first: if a stand refuses, the stop ends before the state, the history or
        // the stored procedures are touched.
        if (!PerformStandsheetsClose())
            return false;
        ProgressState = esComplete;
        History->Clear();
        ReloadFromDB(*History);
        run = History->ObjectByStart();
        // An event without such a run can still be stopped; there is just no end time to record.
        if (run) {
            run->Event = this;
            run->EndTime = now();
            run->SetChanged();
            History->SetChanged();
        }
        PostedTime = now();
        PostedBy = postedByName();
        SetChanged();
        PerformEventStop_WriteTax();
        PerformEventStop_WriteTags();
        PerformEventStop_TillOnline();
        Save();
        return !DB->IsSaveErr();
    });
    // Puts back what the body changed in memory, as the rollback covers only the database. The
    // loop is bounded by both counts, in case Locations no longer has its earlier length.
    if (!done) {
        ProgressState = state;
        LoadedProgressState = state;
        PostedTime = postedTime;
        PostedBy = postedBy;
        for (size_t i = 0; i < statuses.size() && int(i) < Locations->GetCount(); ++i)
            Locations->GetItem(int(i))->Status = statuses[i];
        History->Clear();
        ReloadFromDB(*History);
    }
    return done;
}

} // namespace objects
