#pragma once
// What the database layer needs of the application's services: the log
// director, the error handler's boxes, the SQL-wait cursor and the appended
// text files. The application manager fills these once at start-up; until it
// does, lines go nowhere, boxes go to standard error and questions answer
// Cancel, so a program without a screen never waits on one.
//
// Every member may be called from any thread; whoever fills them hands
// screen work to the main thread.

#include <functional>
#include <QString>

namespace framework::db {

struct TDbServices {
    // One log line: category, "|", text.
    std::function<void(const QString& category, const QString& text)> Log;
    // Whether Log keeps lines now (empty: it does); lines nobody keeps are not written out.
    std::function<bool()> Logging;
    bool LogWanted() const { return !Logging || Logging(); }
    // An error box; seconds > 0 closes it after that time.
    std::function<void(const QString& text, int seconds)> Show;
    // An OK/Cancel question of the error handler; true for OK.
    std::function<bool(const QString& text)> ShowAndConfirm;
    // An OK/Cancel confirmation of the common dialogs; true for OK.
    std::function<bool(const QString& text)> ConfirmDialog;
    // The memo dialog with only an Ok button.
    std::function<void(const QString& text)> MemoDialog;
    std::function<void()> SetSQLCursor;
    std::function<void()> ResetCursor;
    // Appends text and CR LF to a file of the program folder (best effort).
    std::function<void(const QString& fileName, const QString& text)> LogStringAndClose;
};

// The process's services; the defaults described above until filled.
TDbServices& DbServices();
// Puts back the defaults (tests).
void ResetDbServices();

// The default appender: program folder, owner-only, CR LF after the text.
void AppendToProgramFile(const QString& fileName, const QString& text);

} // namespace framework::db
