/*
 * Answers two questions about the tables that several processes share: whether a table changed
 * since this process last read it, and which record ID comes next. A writer marks a table with
 * SetDirty; a reader asks IsDirty, reads the table again and calls SetClean. Marks and loads carry
 * the server's time, so processes compare them on one clock, while the local clock decides when
 * the next question is due. Keys are counted in memory and a statement runs when a block is used
 * up. Methods that need the database take the lock to decide, let it go for the statement and take
 * it again to store the answer.
 */
#include "framework/db/tablestate.h"

#include <cmath>
#include <QDateTime>

#include "framework/db/dbservices.h"
#include "framework/db/director.h"

namespace framework::db {

namespace {
// A date-time counts days, so a second is 1/86400. The same interval spaces the server time
// readings, the dirty checks and the dirty marks.
constexpr platform::TDateTime kFiveSeconds = 5.0 / 86400.0;

// The local wall clock. The zone's offset is looked up once a minute: a
// local QDateTime reads the zone files on every call, and the marks ask the
// clock on every statement.
platform::TDateTime localNow() {
    struct Offset {
        qint64 minute = -1;
        qint64 ms = 0;
    };
    // One copy per thread, so no lock is needed. The minute -1 matches no clock reading and makes
    // the first call look the offset up.
    thread_local Offset offset;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc / 60000 != offset.minute) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(utc);
        offset.ms = qint64(now.offsetFromUtc()) * 1000;
        offset.minute = utc / 60000;
    }
    // 25569 days from 30 December 1899 to 1 January 1970.
    return 25569.0 + double(utc + offset.ms) / 86400000.0;
}

QString clock(platform::TDateTime t) {
    return platform::fromDateTimeValue(t).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Values are bound in the order of the "?" marks. The query is handed back even when it failed, so
// a caller checks IsSuccessful before reading. Not to be called while the manager's lock is held.
std::unique_ptr<TBASEQuery> run(TDatabaseDirector& d, const QString& sql, const TSqlValues& values,
                                bool forceSelect = false) {
    auto q = d.CreateQuery();
    q->SetText(sql);
    for (const TSqlValue& v : values)
        q->Bind(v);
    q->ForceSelect = forceSelect;
    d.ConnectQuery(*q);
    d.ExecuteQuery(q.get());
    return q;
}

// The value of a column in the last row, or none.
std::optional<TFieldValue> lastValue(TBASEQuery& q, const QString& column) {
    // A failed run, an empty answer and a missing column all come out as none, so callers need one
    // test for the three.
    if (!q.IsSuccessful() || q.IsEmpty() || !q.HasField(column))
        return std::nullopt;
    q.Last();
    return q.FieldByName(column);
}
} // namespace

void TTwoPartKey::SetTblKeyLength(int n) {
    TblKeyLength = n;
    // For n = 5 this is 99999. Rounding matters because pow works in floating point and a result
    // just below the whole number would be cut to 99998.
    TblKeyMax = qint64(std::llround(std::pow(10.0, n) - 1));
}

void TTwoPartKey::SetAppKeyLength(int n) {
    AppKeyLength = n;
    AppKeyMax = qint64(std::llround(std::pow(10.0, n) - 1));
}

// Runs after each AppkeyIncrement. With five digits 99999 still passes; 100000 goes back to
// AppKeyStart and asks for a new block, and until one is in place the pair must not be used as a
// key.
void TTwoPartKey::AppkeyValidate() {
    if (AppKey > AppKeyMax) {
        AppkeyReset();
        AppkeyIncrement();
        NewTblKeyRequired = true;
    }
}

// Moves on in memory and leaves the table's row as it is. The reset puts AppKey one below its
// start, so the increment lands on the start itself.
void TTwoPartKey::TblkeyIncrement() {
    ++TblKey;
    AppkeyReset();
    AppkeyIncrement();
}

QString TTwoPartKey::AsString() const {
    // With lengths 10 and 5, TblKey 42 and AppKey 7 give eight blanks, then 42, then 00007. A
    // number longer than its length is not cut.
    return QString::number(TblKey).rightJustified(TblKeyLength, QLatin1Char(' ')) +
           QString::number(AppKey).rightJustified(AppKeyLength, QLatin1Char('0'));
}

qint64 TTwoPartKey::AsNumber() const {
    // Whole-number powers keep this exact: 42 * 100000 + 7 = 4200007. It agrees with AsString as
    // long as AppKey fits its length.
    qint64 scale = 1;
    for (int i = 0; i < AppKeyLength; ++i)
        scale *= 10;
    return TblKey * scale + AppKey;
}

bool TTableState::DirtyCheck(platform::TDateTime now) {
    // Equal times count as dirty, since a change and a load with the same stamp cannot be put in
    // order. A table not loaded yet has both at 0 and is dirty too. The interval mark below takes
    // local time, the two compared values are server times.
    const bool result = ServLastUpd >= ServLastLoad;
    LastDirtyCheck = now;
    DbServices().Log(QStringLiteral("TTableState"),
                     QStringLiteral("DirtyCheck : table=") + TableName + QStringLiteral(" ServLastUpd=") +
                         clock(ServLastUpd) + QStringLiteral(" ServLastLoad= ") + clock(ServLastLoad) +
                         QStringLiteral(" DirtyCheck=") + (result ? QStringLiteral("Y") : QStringLiteral("N")));
    return result;
}

TTableStateManager::TTableStateManager(TDatabaseDirector& director)
    : Director(director), ServerTimeInterval(kFiveSeconds) {
    Now = localNow;
}

TTableStateManager::~TTableStateManager() = default;

// The mutex is not recursive: code that holds it must use stateLocked, since GetTableState would
// wait for itself. The try comes first so that the hook can tell a wait from a free lock.
std::unique_lock<std::mutex> TTableStateManager::hold() {
    std::unique_lock<std::mutex> g(lock_, std::try_to_lock);
    if (!g.owns_lock()) {
        if (LockWaitHook)
            LockWaitHook();
        g.lock();
    }
    return g;
}

// The caller holds the lock. Names are compared exactly, upper and lower case included. The list
// owns states through pointers, so a state keeps its address when the list grows.
TTableState* TTableStateManager::stateLocked(const QString& table, bool create) {
    for (auto& s : states_)
        if (s->TableName == table)
            return s.get();
    if (!create)
        return nullptr;
    auto s = std::make_unique<TTableState>(table);
    s->DirtyCheckInterval = kFiveSeconds;
    s->DirtySetInterval = kFiveSeconds;
    // The lengths are copied when the state is made; a later change on the manager reaches only
    // states made after it.
    s->Key.SetTblKeyLength(TblKeyLength);
    s->Key.SetAppKeyLength(AppKeyLength);
    states_.push_back(std::move(s));
    if (StateMadeHook)
        StateMadeHook(table);
    return states_.back().get();
}

TTableState* TTableStateManager::GetTableState(const QString& table, bool create) {
    auto g = hold();
    return stateLocked(table, create);
}

bool TTableStateManager::IsKnownCurrent(const QString& table) {
    auto g = hold();
    const TTableState* s = stateLocked(table, false);
    if (!s || s->KnownDirty || !Now)
        return false;
    // A table checked three seconds ago stands, one checked six seconds ago does not. No statement
    // is run and no state is made here.
    return !(s->LastDirtyCheck + s->DirtyCheckInterval < Now());
}

bool TTableStateManager::IsServerTimeUpdateReady() {
    auto g = hold();
    return Now() > ServerTimeReadAt + ServerTimeInterval;
}

void TTableStateManager::ServerTimeUpdate() { serverTime(); }

// Two threads that both find the reading due may both ask the server; the later store stands.
// Otherwise the answer is the last reading, up to ServerTimeInterval old.
platform::TDateTime TTableStateManager::serverTime() {
    {
        auto g = hold();
        if (!(Now() > ServerTimeReadAt + ServerTimeInterval))
            return ServerTime;
    }
    const platform::TDateTime read = QueryGetServerDateTime();
    auto g = hold();
    ServerTime = read;
    ServerTimeReadAt = Now();
    return read;
}

bool TTableStateManager::IsDirtyCheckReady(const QString& table) {
    auto g = hold();
    const TTableState* s = stateLocked(table, true);
    // A new state has LastDirtyCheck 0, so its first check is due at once.
    return s->LastDirtyCheck + s->DirtyCheckInterval < Now();
}

bool TTableStateManager::IsDirtySetReady(const QString& table) {
    auto g = hold();
    const TTableState* s = stateLocked(table, true);
    return s->LastDirtySet + s->DirtySetInterval < Now();
}

// A known dirty table answers true and a recently checked one false, both without a statement. The
// pointer stays valid while the lock is let go.
bool TTableStateManager::IsDirty(const QString& table) {
    TTableState* s = nullptr;
    {
        auto g = hold();
        s = stateLocked(table, true);
        if (s->KnownDirty)
            return true;
        if (!(s->LastDirtyCheck + s->DirtyCheckInterval < Now()))
            return false;
    }
    serverTime();
    const platform::TDateTime updated = QueryGetLastServerUpdate(table);
    auto g = hold();
    s->ServLastUpd = updated;
    s->KnownDirty = s->DirtyCheck(Now());
    return s->KnownDirty;
}

bool TTableStateManager::SetClean(const QString& table) {
    const platform::TDateTime server = serverTime();
    {
        auto g = hold();
        TTableState* s = stateLocked(table, true);
        // From here on an update stamped at or after this time makes the table dirty again at the
        // next check.
        s->ServLastLoad = server;
        s->KnownDirty = false;
    }
    if (DbServices().LogWanted())
        DbServices().Log(QStringLiteral("TTableStateManager"), QStringLiteral("SetClean( ") + table + QStringLiteral(" ) = Y"));
    return true;
}

// Answers whether this call wrote the mark. A second call within DirtySetInterval writes nothing
// and answers false.
bool TTableStateManager::SetDirty(const QString& table) {
    bool result = false;
    {
        // The mark is claimed before it is written: another thread due at
        // the same moment leaves it to this one.
        auto g = hold();
        TTableState* s = stateLocked(table, true);
        if (s->LastDirtySet + s->DirtySetInterval < Now()) { // IsDirtySetReady, on the state found
            s->LastDirtySet = Now();
            result = true;
        }
    }
    if (result)
        QuerySetLastServerUpdate(table, serverTime());
    if (DbServices().LogWanted())
        DbServices().Log(QStringLiteral("TTableStateManager"), QStringLiteral("SetDirty( ") + table + QStringLiteral(" ) = ") +
                                                                   (result ? QStringLiteral("Y") : QStringLiteral("N")));
    return result;
}

bool TTableStateManager::SetDirtyForced(const QString& table) {
    QuerySetLastServerUpdate(table, serverTime());
    {
        auto g = hold();
        // Restarts the interval, so a SetDirty within the next five seconds leaves the mark to
        // this one.
        stateLocked(table, true)->LastDirtySet = Now();
    }
    DbServices().Log(QStringLiteral("TTableStateManager"), QStringLiteral("SetDirtyForced( ") + table + QStringLiteral(" ) = Y"));
    return true;
}

bool TTableStateManager::SetDirtyCheckForced(const QString& table) {
    auto g = hold();
    // Makes the next IsDirty ask the server. A KnownDirty state stays dirty and is answered
    // without asking.
    stateLocked(table, true)->LastDirtyCheck = 0;
    return false;
}

void TTableStateManager::ForceNewTblKeyRequired(const QString& table) {
    auto g = hold();
    stateLocked(table, true)->Key.NewTblKeyRequired = true;
}

// Counts in memory only: when the block runs out, the state is flagged and a block is left for
// takeKey or GenerateNewTblKey to fetch.
bool TTableStateManager::GenerateNewAppKey(const QString& table) {
    auto g = hold();
    TTableState* s = stateLocked(table, true);
    s->Key.AppkeyIncrement();
    s->Key.AppkeyValidate();
    return true;
}

qint64 TTableStateManager::takeTblKeyBlock(const QString& table) {
    qint64 value = QueryTakeTblKey(table);
    if (value >= 0)
        return value;
    // No row yet: make it (another process may make it at the same moment;
    // the row stays one) and take once more.
    qint64 start = 1;
    {
        auto g = hold();
        start = stateLocked(table, true)->Key.TblKeyStart;
    }
    // The row is made with the start value and the take then raises it, so with start 1 the first
    // block is 2.
    QueryCreateTableState(table, start);
    return QueryTakeTblKey(table);
}

bool TTableStateManager::GenerateNewTblKey(const QString& table) {
    {
        auto g = hold();
        stateLocked(table, true);
    }
    const qint64 value = takeTblKeyBlock(table);
    if (value < 0)
        return false;
    auto g = hold();
    TTableState* s = stateLocked(table, true);
    s->Key.TblKey = value;
    s->Key.AppkeyReset();
    s->Key.AppkeyIncrement();
    s->Key.NewTblKeyRequired = false;
    return true;
}

// Both parts are copied out under the lock, so no two threads get the same pair. Example: after
// block 2 with 99999 comes block 3 with 1, the number 300001.
std::optional<TTwoPartKey> TTableStateManager::takeKey(const QString& table) {
    {
        auto g = hold();
        TTableState* s = stateLocked(table, true);
        s->Key.AppkeyIncrement();
        s->Key.AppkeyValidate();
        if (!s->Key.NewTblKeyRequired)
            return s->Key;
    }
    for (;;) {
        // A block is taken outside the lock; a thread that took one
        // meanwhile has put it in place, and this one's goes unused (no
        // other takes it either).
        const qint64 value = takeTblKeyBlock(table);
        if (value < 0)
            return std::nullopt;
        auto g = hold();
        TTableState* s = stateLocked(table, true);
        if (s->Key.NewTblKeyRequired) {
            s->Key.TblKey = value;
            s->Key.AppkeyReset();
            s->Key.AppkeyIncrement();
            s->Key.NewTblKeyRequired = false;
            return s->Key;
        }
        // Another thread's block is in place, so the next number comes from it. If that block is
        // used up as well, the loop takes another.
        s->Key.AppkeyIncrement();
        s->Key.AppkeyValidate();
        if (!s->Key.NewTblKeyRequired)
            return s->Key;
    }
}

qint64 TTableStateManager::GenerateTwoPartKey(const QString& table) {
    const std::optional<TTwoPartKey> k = takeKey(table);
    return k ? k->AsNumber() : -1;
}

QString TTableStateManager::GenerateTwoPartKeyID(const QString& table) {
    const std::optional<TTwoPartKey> k = takeKey(table);
    return k ? k->AsString() : QString();
}

bool TTableStateManager::QueryCreateTableState(const QString& table, qint64 value) {
    run(Director,
        QStringLiteral("insert into tblTABLESTATES ( TableName, KeyValue ) \n  values ( ?, \n    ?)") +
            Director.Dialect().InsertIgnore(QStringLiteral("TableName")),
        {SqlText(table), SqlInt(value)});
    return true;
}

qint64 TTableStateManager::QueryGetTblKey(const QString& table) {
    auto q = run(Director, QStringLiteral("select KeyValue from tblTABLESTATES\nwhere TableName = ?"), {SqlText(table)});
    const auto v = lastValue(*q, QStringLiteral("KeyValue"));
    return v ? qint64(v->AsInteger()) : -1;
}

qint64 TTableStateManager::QueryTakeTblKey(const QString& table) {
    auto q = run(Director,
                 QStringLiteral("update tblTABLESTATES set KeyValue = KeyValue + 1\nwhere TableName = ?\nreturning KeyValue"),
                 {SqlText(table)}, true);
    const auto v = lastValue(*q, QStringLiteral("KeyValue"));
    return v ? v->AsInt64() : -1;
}

bool TTableStateManager::QuerySetTblKey(const QString& table, qint64 value) {
    run(Director, QStringLiteral("update tblTABLESTATES set Keyvalue = ?\nwhere TableName = ?"),
        {SqlInt(value), SqlText(table)});
    return true;
}

platform::TDateTime TTableStateManager::QueryGetLastServerUpdate(const QString& table) {
    auto q = run(Director, QStringLiteral("select LastUpdate from tblTABLESTATES\nwhere TableName = ?"), {SqlText(table)});
    const auto v = lastValue(*q, QStringLiteral("LastUpdate"));
    // Without a row the answer is 0, which lies before any load time, so a loaded table counts as
    // unchanged.
    return v ? v->AsDateTime() : 0;
}

bool TTableStateManager::QuerySetLastServerUpdate(const QString& table, platform::TDateTime value) {
    // A table nobody has taken a key of has no row yet; the change must
    // still reach the other processes.
    const QString sql = QStringLiteral("update tblTABLESTATES set LastUpdate = ?\nwhere TableName = ?");
    auto q = run(Director, sql, {SqlDate(value), SqlText(table)});
    // Zero rows after a successful run means the row is missing; a failed update does not lead to
    // an insert.
    if (q->IsSuccessful() && q->GetRowsAffected() == 0) {
        QueryCreateTableState(table, 1);
        run(Director, sql, {SqlDate(value), SqlText(table)});
    }
    return true;
}

platform::TDateTime TTableStateManager::QueryGetServerDateTime() {
    auto q = run(Director, QStringLiteral("select %1 as ServerTime").arg(Director.Dialect().ServerTime()), {});
    if (!q->IsSuccessful() || q->IsEmpty())
        return 0;
    return q->FieldByName(QStringLiteral("ServerTime")).AsDateTime();
}

} // namespace framework::db
