#pragma once
// The language module's own database: three tables (LanguagesTable,
// DefaultStringsTable, LanguageStringsTable) in one SQLite file under
// "Language Database/" in the program folder, and the module's state between
// library load and unload.
//
// The folder is the program folder as the program resolves it (CORVIX_HOME,
// else the folder of the running executable), read when the database is
// opened, never the process's current directory.
//
// Opening (OpenLanguageDatabase) checks each table and widens it when fields
// are missing: the old rows are saved to a copy table "<table>_Saved" in the
// same database, the table is made again from the expected fields plus the
// ones it had, and the saved rows go back in (old columns keep their data,
// added ones stay empty). The copy stays for the operator. LanguagesTable
// always holds at least language 1, "English".
//
// Threads: the module's calls are serialised by ModuleLock(); each thread
// that calls in uses its own connection (platform/localtables.h), and the
// writer threads (languagewriters.h) open and close their own.
// Errors: every database failure throws platform::LocalTableError; the
// exports decide what reaches their caller.

#include <memory>
#include <mutex>
#include <QString>

#include "platform/localtables.h"

namespace language {

inline constexpr const char* LanguagesTable = "LanguagesTable";
inline constexpr const char* DefaultStringsTable = "DefaultStringsTable";
inline constexpr const char* LanguageStringsTable = "LanguageStringsTable";
inline constexpr const char* DatabaseName = "LanguageDatabase";
inline constexpr const char* DatabaseFolder = "Language Database/";

// The width of the String fields (and of Name: 30). A text or a language
// name wider than its field is refused: never stored, so never found (the
// look-ups answer the caller's own text).
inline constexpr int StringWidth = 100;
inline constexpr int NameWidth = 30;
// What callers can make the library learn: texts are added while the default
// texts number fewer than this, languages while there are fewer than
// MaxLanguages. Past that an unknown text or name is answered as a new one
// is, and not stored.
inline constexpr int MaxDefaultTexts = 20000;
inline constexpr int MaxLanguages = 100;

// The open language database: the connection and the statements' queries,
// used from the thread that holds ModuleLock().
class DBStruct {
public:
    // Opens or creates everything: the folder, the three tables (checked and
    // widened as above) and the English row. Throws on a database failure.
    explicit DBStruct(const QString& folder);
    DBStruct(const DBStruct&) = delete;
    DBStruct& operator=(const DBStruct&) = delete;

    platform::LocalDatabase& database() { return *dtbLanguage; }
    QString folder() const { return folder_; }

    // Runs a select and hands each row to `row`.
    template <class Row>
    void select(const QString& sql, const QVariantMap& binds, Row&& row) {
        platform::LocalQuery q(*dtbLanguage);
        q.add(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it) q.bind(it.key(), it.value());
        q.Open();
        while (!q.eof()) {
            row(q);
            q.Next();
        }
        q.Close();
    }
    // The highest ID of a table, 0 when it is empty.
    int maximumID(const QString& table);
    int rowCount(const QString& table);

private:
    void checkTable(const QString& table, const QList<platform::FieldDef>& expected, bool primaryID);

    QString folder_;
    std::unique_ptr<platform::LocalDatabase> dtbLanguage;
};

// The translation window: 500 consecutive translations of one language.
struct StringArrayStruct {
    static constexpr int Slots = 500;
    QString Strings[Slots + 1];  // slot n: text number CentreID - 249 + n
    int CentreID = 0;               // 0: no window
    int WindowLanguageID = 0;

    bool covers(int language, int id) const {
        return CentreID != 0 && WindowLanguageID == language && CentreID - 250 < id && id <= CentreID + 250;
    }
    int slotOf(int id) const { return id - CentreID + 249; }
    void clear();
};

// Module state, reset at load and at unload.
struct ModuleState {
    bool DatabaseOpen = false;
    std::unique_ptr<DBStruct> LanguageDB;
    std::unique_ptr<StringArrayStruct> StringCache;
    int LanguageCursor = 1;
    int LookupCounter = 0;
    double LookupTimer = 0;  // milliseconds
};
ModuleState& State();
// Serialises every call into the module (the editor calls the exports from
// inside its own handlers, hence recursive).
std::recursive_mutex& ModuleLock();

// Opens the database when it is not open yet. The owner argument of the
// exports is not used for ownership: the module owns its database itself,
// so nothing it uses can be destroyed under it. A failed opening leaves the
// module closed, and the next call tries again. Throws on failure.
DBStruct& OpenLanguageDatabase();
// The folder "Language Database/" of the program folder.
QString LanguageDatabaseFolder();
// Library unload: frees the window and the database and resets the state.
void CloseLanguageModule();

} // namespace language
