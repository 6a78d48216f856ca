#include "libs/language/languagedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "libs/language/languagewriters.h"
#include "platform/programfolder.h"

namespace language {

using platform::FieldDef;
using platform::FieldType;
using platform::LocalTable;

namespace {
std::recursive_mutex moduleMu;
} // namespace

// Never destroyed at exit: the database is closed by the unload, and at
// process end the SQL layer may already be gone.
ModuleState& State() {
    static auto* state = new ModuleState;
    return *state;
}
std::recursive_mutex& ModuleLock() { return moduleMu; }

void StringArrayStruct::clear() {
    for (QString& s : Strings) s.clear();
    CentreID = 0;
    WindowLanguageID = 0;
}

QString LanguageDatabaseFolder() { return platform::defaultProgramFolder() + QLatin1String(DatabaseFolder); }

void PrepareConnection(platform::LocalDatabase& db) {
    // Every learnt text is a write of its own; a commit need not wait for the
    // disk each time (the journal keeps the file whole).
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

DBStruct::DBStruct(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_);
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    dtbLanguage = std::make_unique<platform::LocalDatabase>(QLatin1String(DatabaseName), folder_);
    PrepareConnection(*dtbLanguage);
    checkTable(QLatin1String(DefaultStringsTable),
               {{QStringLiteral("ID"), FieldType::Integer, 0}, {QStringLiteral("String"), FieldType::Char, StringWidth}},
               false);
    // Every text the program shows is looked up by itself.
    dtbLanguage->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS DefaultStringsTable_String ON DefaultStringsTable (String)"));
    checkTable(QLatin1String(LanguageStringsTable),
               {{QStringLiteral("ID"), FieldType::Integer, 0},
                {QStringLiteral("LanguageID"), FieldType::Integer, 0},
                {QStringLiteral("String"), FieldType::Char, StringWidth}},
               false);
    checkTable(QLatin1String(LanguagesTable),
               {{QStringLiteral("ID"), FieldType::Integer, 0}, {QStringLiteral("Name"), FieldType::Char, NameWidth}},
               true);
    // A table with rows keeps them, whatever its first language is called.
    if (rowCount(QLatin1String(LanguagesTable)) == 0)
        dtbLanguage->exec(QStringLiteral("INSERT INTO LanguagesTable (ID, Name) VALUES (1, 'English')"));
}

void DBStruct::checkTable(const QString& table, const QList<FieldDef>& expected, bool primaryID) {
    LocalTable t(*dtbLanguage, table);
    t.fieldDefs.clear();
    t.indexDefs.clear();
    const bool existed = t.exists();
    if (existed) {
        t.loadFieldDefs();
        t.loadIndexDefs();
    }
    bool added = false;
    bool addedID = false;
    std::unique_ptr<LocalTable> saved;
    for (const FieldDef& f : expected) {
        if (t.findField(f.name)) continue;
        if (!added && existed) {
            saved = std::make_unique<LocalTable>(*dtbLanguage, table + QStringLiteral("_Saved"));
            saved->batchCopyFrom(t);
        }
        added = true;
        if (f.name == QLatin1String("ID")) addedID = true;
        t.fieldDefs << f;
    }
    if (primaryID && addedID && !t.findIndex(QString()))
        t.indexDefs << platform::IndexDef{QString(), QStringLiteral("ID"), platform::ixPrimary};
    if (!added) return;
    t.createTable();
    if (saved) t.appendRowsFrom(*saved);
}

int DBStruct::maximumID(const QString& table) {
    int id = 0;
    select(QStringLiteral("SELECT MAX(ID) AS MaximumID FROM %1").arg(table), {},
           [&](platform::LocalQuery& q) { id = q.field(0).toInt(); });
    return id;
}

int DBStruct::rowCount(const QString& table) {
    int n = 0;
    select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {},
           [&](platform::LocalQuery& q) { n = q.field(0).toInt(); });
    return n;
}

DBStruct& OpenLanguageDatabase() {
    ModuleState& s = State();
    if (!s.DatabaseOpen) {
        auto db = std::make_unique<DBStruct>(LanguageDatabaseFolder());
        s.StringCache = std::make_unique<StringArrayStruct>();
        s.LanguageDB = std::move(db);
        s.DatabaseOpen = true;
    }
    return *s.LanguageDB;
}

void CloseLanguageModule() {
    std::lock_guard lk(ModuleLock());
    ModuleState& s = State();
    if (QCoreApplication::instance()) {
        if (s.LanguageDB) s.LanguageDB->database().closeThreadConnection();
        s.LanguageDB.reset();
    } else {
        // The process is ending and the SQL layer may be gone with the
        // application: the system takes the connections with the process.
        (void)s.LanguageDB.release();
    }
    s.StringCache.reset();
    s.DatabaseOpen = false;
    s.LanguageCursor = 1;
    s.LookupCounter = 0;
    s.LookupTimer = 0;
}

} // namespace language
