/*
 * Keeps one director, registered as "GLOBAL", in step with the stored connection settings and runs
 * the datasource's calls through it. Settings reach the director only when configureGlobal copies
 * them across, so each reload of ConnectionSettings is followed by that call. InitialiseConnection
 * uses the configured director to connect, check the database version and then find or add this
 * computer's workstation row. Afterwards calls go out through ExecuteQuery, CallStoredProcedure or
 * Lookup, and the last of these hands back the rows.
 */
#include "framework/db/zavaruviager.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>

#include "framework/db/dbservices.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/sqlvalue.h"
#include "framework/db/tablestate.h"

#include "corvixversion.h"

namespace framework::db {

namespace {
const QString kGlobal = QStringLiteral("GLOBAL");
const QString kVersionQuestion = QStringLiteral(
    "Database version %1 detected.  This application requires version %2 and may not perform correctly.  Do you wish to continue?");

// Cuts at the last dot and trims, so "1.2.3" gives "1.2"; text without a dot comes back whole.
QString beforeLastDot(const QString& v) {
    const qsizetype dot = v.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? v : v.left(dot)).trimmed();
}
} // namespace

// The order matters: the settings are loaded before configureGlobal copies them, and the director
// is registered before it because Global() finds it by name.
TdsdZavarUviager::TdsdZavarUviager() {
    ConnectionSettings.Direct(true, false);
    auto* global = new TADODatabaseDirector(kGlobal);
    global->IDGenerationKind = TIDGenerationType::itTwoPartKey;
    global->TableTracking = TServerSyncType::syTableState;
    global->TableStateManager().AppKeyLength = 3;
    AddDatabaseDirector(global);
    configureGlobal();
}

TdsdZavarUviager::~TdsdZavarUviager() = default;

// Answers null when the name is not registered or belongs to another director type, which is why
// the callers test the result before use.
TQtDatabaseDirector* TdsdZavarUviager::Global() const {
    return dynamic_cast<TQtDatabaseDirector*>(DatabaseDirector(kGlobal));
}

void TdsdZavarUviager::configureGlobal() {
    TQtDatabaseDirector* g = Global();
    if (!g)
        return;
    const TVeyraRegistryDirector& s = ConnectionSettings;
    g->Location = s.FieldValue(QStringLiteral("ServerName")) + QLatin1Char(';') + s.FieldValue(QStringLiteral("DatabaseName"));
    // Cleared on each run so that a message about earlier settings does not outlive their
    // correction.
    g->SettingsError.clear();
    const QString stored = s.FieldValue(QStringLiteral("DatabasePassword"));
    bool damaged = false;
    // A character above 0xff does not fit in one byte and marks the stored password as damaged:
    // U+00E9 passes, U+20AC does not. A damaged password is never handed to GetPassword; an empty
    // one goes into the parameters instead.
    for (QChar c : stored)
        damaged = damaged || c.unicode() > 0xff;
    if (damaged)
        g->SettingsError = QStringLiteral("The stored back-office password is damaged; re-enter the connection settings.");
    g->Parameters = LoginParameters(s.FieldValue(QStringLiteral("DatabaseLogin")), damaged ? QString() : s.GetPassword());
    const QString backend = s.FieldValue(QStringLiteral("Backend")).trimmed();
    // A blank setting means SQLite, and case is ignored. An unknown name leaves Backend at its
    // previous value and is recorded in SettingsError.
    if (backend.isEmpty() || backend.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        g->Backend = TBackend::SQLite;
    else if (backend.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        g->Backend = TBackend::PostgreSQL;
    else
        g->SettingsError = QStringLiteral("The back-office settings name an engine this program does not know : ") + backend;
    g->File = s.FieldValue(QStringLiteral("File"));
    g->ConnectTimeoutSeconds = ConnectTimeoutSetting(s);
}

void TdsdZavarUviager::SetupConnectionRegistrySettings(bool forceSetup) {
    if (!Global())
        return;
    ConnectionSettings.Direct(true, forceSetup);
    configureGlobal();
}

// Makes at most three attempts, since a repeat after a failed connection or a rejected version is
// possible only while attempts is below 3. The result covers connection and version alone.
bool TdsdZavarUviager::InitialiseConnection() {
    TQtDatabaseDirector* g = Global();
    if (!g)
        return false;
    TDbServices& services = DbServices();
    int attempts = 0;
    bool valid = false, again = true;
    while (again) {
        ++attempts;
        // Lowered at the start of each pass, so a path that does not raise it again ends the loop.
        again = false;
        if (g->Connect()) {
            valid = SkipVersionCheck || ValidateDatabaseVersion();
            if (!valid && attempts < 3 && AskWhenUnreached) {
                SetupConnectionRegistrySettings(true);
                again = true;
            }
            // Goes back to the loop test, not straight to another attempt: with again still false
            // the loop ends here.
            continue;
        }
        if (!AskWhenUnreached)
            break;
        services.Show(QStringLiteral("Error: Could not connect to the Global Database ") + g->Location +
                          QStringLiteral(".\r\rMessage : ") + g->LastError + QStringLiteral("\r\r"),
                      0);
        // Tested after the message, so the third failure is still shown but no further question
        // follows.
        if (attempts >= 3)
            break;
        if (services.ConfirmDialog(QStringLiteral("Attempt to start the server : ") +
                                   ConnectionSettings.FieldValue(QStringLiteral("ServerName")) +
                                   QStringLiteral(" ?  This will cause a 20 second delay.")))
            AttemptServerStart();
        if (services.ConfirmDialog(QStringLiteral("Re-enter connection settings?"))) {
            SetupConnectionRegistrySettings(true);
            again = true;
        } else {
            again = services.ConfirmDialog(QStringLiteral("Retry connection?"));
        }
    }
    if (valid) {
        g->Disconnect();
        try {
            // A workstation that cannot be identified is reported without changing valid, so
            // start-up can succeed with WorkstationID still at its initial 0.
            if (!DiscoverWorkstation())
                services.Show(QStringLiteral("Error determining workstation identity."), 0);
        } catch (const std::exception&) {
            services.Show(QStringLiteral("Error determining workstation identity."), 0);
        }
    }
    return valid;
}

// A missing director, missing table, failed query, absent row or empty value all end as "0.9.0".
// ValidateDatabaseVersion takes that text as "not detected", so the two literals must stay equal.
QString TdsdZavarUviager::DatabaseVersion() {
    QString result;
    TQtDatabaseDirector* g = Global();
    if (g && (g->TableExists(QStringLiteral("dbo.tblPROPERTIES")) || g->TableExists(QStringLiteral("tblPROPERTIES")))) {
        auto q = g->Run(QStringLiteral(" select Value from tblPROPERTIES where Description = 'Version' "));
        if (q->IsSuccessful() && !q->IsEmpty())
            result = q->FieldByName(QStringLiteral("Value")).AsString();
    }
    return result.isEmpty() ? QStringLiteral("0.9.0") : result;
}

// The two special versions are refused first, so the closing question can never let them through.
bool TdsdZavarUviager::ValidateDatabaseVersion() {
    const QString v = DatabaseVersion();
    TDbServices& services = DbServices();
    if (v == QLatin1String("0.9.0")) {
        services.Show(QStringLiteral("Could not detect database version.  Please check your database connection or obtain an updated database."), 0);
        return false;
    }
    if (v == QLatin1String("0.9.1")) {
        services.Show(QStringLiteral("Beta database version detected.  Please obtain and install database version 1.0.0."), 0);
        return false;
    }
    if (v == kDatabaseVersion)
        return true;
    // Only the last part may differ: against 1.2.3, a database at 1.2.9 is accepted quietly, while
    // 1.3.3 leads to the question.
    if (beforeLastDot(v) == beforeLastDot(kDatabaseVersion))
        return true;
    return services.ShowAndConfirm(kVersionQuestion.arg(v, kDatabaseVersion));
}

platform::Hook<TWorkstationRow(const QString&)>& WorkstationDiscovery() {
    // Built on the first call, so code that fills the slot does not depend on the initialisation
    // order of other source files.
    static platform::Hook<TWorkstationRow(const QString&)> slot("framework.db.workstationDiscovery");
    return slot;
}

bool TdsdZavarUviager::DiscoverWorkstation() {
    TQtDatabaseDirector* g = Global();
    if (!g)
        return false;
    WorkstationName = QSysInfo::machineHostName();
    // A filled slot has the final word: an id of 0 or less fails here without trying the table.
    if (auto& discover = WorkstationDiscovery()) {
        const TWorkstationRow row = discover(WorkstationName);
        if (row.id <= 0)
            return false;
        WorkstationID = row.id;
        WorkstationLanguage = row.languageID;
        return true;
    }
    auto q = g->Run(QStringLiteral("select ID, ComputerName, LanguageID from tblWorkstation where ComputerName = ?"),
                    {SqlText(WorkstationName)});
    if (!q->IsSuccessful())
        return false;
    if (!q->IsEmpty()) {
        WorkstationID = q->FieldByName(QStringLiteral("ID")).AsInt64();
        WorkstationLanguage = q->FieldByName(QStringLiteral("LanguageID")).AsString();
        return true;
    }
    // Text that is not a number converts to 0, so an empty or unusable key is caught by the next
    // test before anything is inserted.
    const qint64 id = g->TableStateManager().GenerateTwoPartKeyID(QStringLiteral("tblWorkstation")).trimmed().toLongLong();
    if (id <= 0)
        return false;
    if (!g->Run(QStringLiteral("insert into tblWorkstation ( ID, ComputerName, LanguageID ) values ( ?, ?, ? )"),
                {SqlInt(id), SqlText(WorkstationName), SqlText(QString())})
             ->IsSuccessful())
        return false;
    // Assigned only after the insert succeeded, so a failure leaves the previous ID in place.
    WorkstationID = id;
    WorkstationLanguage.clear();
    return true;
}

bool TdsdZavarUviager::ExecuteQuery(const QString& sql, const TSqlValues& values) {
    TQtDatabaseDirector* g = Global();
    return g && g->Run(sql, values)->IsSuccessful();
}

// The query is local and its rows go with it; a caller that needs rows uses Lookup.
bool TdsdZavarUviager::CallStoredProcedure(const TProcedureCall& call, const QString&) {
    TQtDatabaseDirector* g = Global();
    if (!g)
        return false;
    auto q = g->CreateQuery();
    q->SetProcedure(call);
    g->ConnectQuery(*q);
    return g->ExecuteQuery(q.get());
}

bool TdsdZavarUviager::CallStoredProcedureObjectTableUpdate(const QString& table) {
    // Any other name is logged and refused before a call is built.
    if (!IsPlainIdentifier(table)) {
        DbServices().Log(QStringLiteral("DB"), QStringLiteral("Invalid table name : ") + table);
        return false;
    }
    return CallStoredProcedure(PlainCall(QStringLiteral("sp_tblTableStates_Update"),
                                         QStringLiteral("execute sp_tblTableStates_Update "), {SqlConst(table)},
                                         QString(), QString()));
}

// Never answers null: with no such director the caller gets a query that was not run, so
// IsSuccessful must be tested before reading. An empty name means "GLOBAL".
std::unique_ptr<TBASEQuery> TdsdZavarUviager::Lookup(const TProcedureCall& call, const QString& director) {
    auto* d = dynamic_cast<TQtDatabaseDirector*>(DatabaseDirector(director.isEmpty() ? kGlobal : director));
    auto q = std::make_unique<TBASEQuery>();
    q->SetProcedure(call);
    q->ForceSelect = true;
    if (!d) {
        DbServices().Log(QStringLiteral("DB"), QStringLiteral("No director named ") + director);
        return q;
    }
    d->ConnectQuery(*q);
    d->ExecuteQuery(q.get());
    return q;
}

// Keeps a missing row apart from a NULL ID: with noRow -1, no row gives -1, a NULL gives 0 and an
// ID of 42 gives 42.
qint64 TdsdZavarUviager::idCall(const TProcedureCall& call, qint64 noRow) {
    auto q = Lookup(call);
    // A failed call has been reported already; it answers as no row.
    if (!q->IsSuccessful() || q->IsEmpty() || !q->HasField(QStringLiteral("ID")))
        return noRow;
    const TFieldValue v = q->FieldByName(QStringLiteral("ID"));
    return v.IsNull() ? 0 : v.AsInt64();
}

QString TdsdZavarUviager::SystemCurrencySymbol() const { return QStringLiteral("$"); }

platform::Hook<std::optional<TSystemCurrency>()>& SystemCountryCurrency() {
    static platform::Hook<std::optional<TSystemCurrency>()> hook("SystemCountryCurrency");
    return hook;
}

std::optional<TSystemCurrency> TdsdZavarUviager::CurrentSystemCurrency() const {
    // Once set, this function decides alone; an empty answer from it does not fall through to the
    // settings' currency.
    if (SystemCurrency)
        return SystemCurrency();
    const auto& fromSettings = SystemCountryCurrency();
    return fromSettings ? fromSettings() : std::nullopt;
}

QString TdsdZavarUviager::SystemCurrencyDescription() const {
    const auto c = CurrentSystemCurrency();
    return c ? c->name : QString();
}

QString TdsdZavarUviager::SystemCurrencyFormatAmountPlaces(double amount, int places) const {
    const auto c = CurrentSystemCurrency();
    // Without a currency or its formatter, places is ignored and up to 15 significant digits are
    // written: 1234.5 with places 2 gives "1234.5".
    return c && c->formatAmount ? c->formatAmount(amount, places) : QString::number(amount, 'g', 15);
}

QString TdsdZavarUviager::SystemCurrencyDisplayAmountPlaces(double amount, int places) const {
    const auto c = CurrentSystemCurrency();
    return c && c->displayAmount ? c->displayAmount(amount, places) : QString::number(amount, 'g', 15);
}

QString TdsdZavarUviager::SystemWorkstationIPAddress() const {
    // Takes the first match, so on a computer with several adapters the answer depends on the
    // order in which Qt lists them.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

QString TdsdZavarUviager::ApplicationVersionString() {
    // CORVIX_VERSION_TEXT must be a string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral("(v") + QStringLiteral(CORVIX_VERSION_TEXT) + QStringLiteral(".0)");
}

} // namespace framework::db
