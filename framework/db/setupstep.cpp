#include "framework/db/setupstep.h"

#include <cstdio>
#include <mutex>

#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/settings.h"

namespace framework::db {

namespace {
QString option(const QStringList& args, const char* name) {
    const QString prefix = QStringLiteral("--") + QLatin1String(name) + QLatin1Char('=');
    for (const QString& a : args)
        if (a.startsWith(prefix))
            return a.mid(prefix.size());
    return {};
}

void say(FILE* to, const QString& text) { std::fprintf(to, "%s\n", text.toLocal8Bit().constData()); }
} // namespace

void InstallBackOfficeLayer() {
    static std::once_flag once;
    std::call_once(once, [] {
        DeclareFrameworkTables();
        RegisterFrameworkProcedures();
        RegisterFrameworkQueries();
    });
}

int SetupBackOfficeFromArguments(const QStringList& arguments) {
    InstallBackOfficeLayer();
    platform::SettingsStore& m = platform::SettingsStore::machine();
    auto stored = [&](const char* name) { return m.readString(kPalomirKey, QLatin1String(name)).value_or(QString()); };
    QString backend = option(arguments, "backend");
    if (backend.isEmpty())
        backend = stored("Backend");
    if (backend.isEmpty())
        backend = QStringLiteral("SQLite");
    if (backend.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0 &&
        backend.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0) {
        say(stderr, QStringLiteral("Back office: unknown engine ") + backend + QStringLiteral(" (SQLite or PostgreSQL)."));
        return 2;
    }
    const bool sqlite = backend.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    auto pick = [&](const char* opt, const char* name, const QString& fallback) {
        QString v = option(arguments, opt);
        if (v.isEmpty())
            v = stored(name);
        return v.isEmpty() ? fallback : v;
    };
    const QString server = pick("server", "ServerName", QStringLiteral("localhost"));
    const QString database = pick("database", "DatabaseName", QStringLiteral("backoffice"));
    const QString login = pick("login", "DatabaseLogin", QString());
    const QString file = sqlite ? pick("file", "File", QStringLiteral("backoffice.sqlite")) : QString();
    const bool passwordGiven = qEnvironmentVariableIsSet("CORVIX_BACKOFFICE_PASSWORD");
    const QString password = qEnvironmentVariable("CORVIX_BACKOFFICE_PASSWORD");
    // The settings keep the password as Windows-1252 text.
    for (const char32_t c : password.toUcs4())
        if (platform::unicodeToCp1252(c) < 0) {
            say(stderr, QStringLiteral("Back office: the password holds a character the connection settings cannot keep "
                                       "(Windows-1252 text only); nothing was written."));
            return 2;
        }
    bool ok = m.writeString(kPalomirKey, QStringLiteral("Backend"), sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL")) &&
              m.writeString(kPalomirKey, QStringLiteral("ServerName"), server) &&
              m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), database) &&
              m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), login) &&
              m.writeString(kPalomirKey, QStringLiteral("File"), file);
    if (passwordGiven)
        ok = ok && m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(password));
    if (!ok) {
        say(stderr, QStringLiteral("Back office: the connection settings could not be written."));
        return 1;
    }

    // The connection is the application manager's, as at the SQL-mode
    // start, so the business objects that write the workstation row reach
    // "GLOBAL" through it.
    struct StepManager {
        bool own = false;
        TZavarUviagerConnection* connection = nullptr;
        StepManager() {
            if (!framework::AppMgr) {
                framework::AppMgr = new framework::TApplicationManager();
                own = true;
            }
            auto c = std::make_unique<TZavarUviagerConnection>();
            connection = c.get();
            framework::AppMgr->DatasourceDirector = std::move(c);
        }
        ~StepManager() {
            if (own)
                framework::FreeAppMgr();
            else
                framework::AppMgr->DatasourceDirector.reset();
        }
    } manager;
    TdsdZavarUviager& ds = *manager.connection->Director;
    TQtDatabaseDirector* global = ds.Global();
    if (!global->Connect()) {
        say(stderr, QStringLiteral("Back office: could not connect to ") + global->Location + QStringLiteral(": ") +
                        global->LastError.trimmed());
        return 1;
    }
    const TSetupResult r = SetupBackOfficeSchema(*global);
    if (!r.ok) {
        say(stderr, QStringLiteral("Back office: ") + r.error);
        return 1;
    }
    say(stdout, QStringLiteral("Back office set up on %1 (%2): %3 tables created, %4 columns added, %5 text columns widened, version %6.")
                    .arg(global->Dialect().EngineName(), global->Location)
                    .arg(r.created.size())
                    .arg(r.widened.size())
                    .arg(r.widenedTexts.size())
                    .arg(ds.DatabaseVersion()));
    // This computer's workstation row, found again when the step runs twice.
    bool found = false;
    try {
        found = ds.DiscoverWorkstation();
    } catch (const std::exception&) {
        found = false;
    }
    if (!found) {
        say(stderr, QStringLiteral("Back office: the workstation row of ") + ds.WorkstationName +
                        QStringLiteral(" could not be written."));
        return 1;
    }
    say(stdout, QStringLiteral("Workstation %1: ID %2.").arg(ds.WorkstationName).arg(ds.WorkstationID));
    return 0;
}

void WidenBackOfficeAtStart() {
    TdsdZavarUviager ds;
    TQtDatabaseDirector* global = ds.Global();
    if (!global || !global->Connect())
        return;
    const TSchemaGaps gaps = FindSchemaGaps(*global);
    if (!gaps.error.isEmpty() || gaps.None())
        return;
    const TSetupResult r = SetupBackOfficeSchema(*global);
    if (r.ok) {
        platform::postActivity(QStringLiteral("Back office widened to this version's tables: ") + gaps.Text(),
                               platform::MainListed);
        return;
    }
    // What is still missing after the attempt, so the line names what the mend must add.
    const TSchemaGaps left = FindSchemaGaps(*global);
    platform::postActivity(QStringLiteral("The back office lacks ") + (left.None() ? gaps : left).Text() +
                               QStringLiteral(" and could not be widened (") + r.error.trimmed() +
                               QStringLiteral("): run \"corvix --setup-back-office\" with a login that may alter its tables."),
                           platform::MainListed);
}

} // namespace framework::db
