#pragma once

#include <functional>
// The user tool buttons of the main window: the button record BTS, the table
// behind it, the rebuilding of the tool bar and of the tool entries at the top
// of the main window's second menu and of the tray popup menu, the running of
// a button and the starting of tool programs.
//
// The main window owns the bar, the menus, the list of started programs and
// the built-in commands; it hands them over through ToolButtonHost. Every
// function here runs on the main thread and never blocks it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QObject>
#include <QString>
#include <QToolButton>

class QMenu;
class QMenuBar;
class QProcess;
class QToolBar;

namespace platform {
class LocalQuery;
}

namespace components {

// Button kinds, the choices "Default", "DLL" and "EXE".
enum ToolButtonType : int32_t { ToolTypeDefault = 0, ToolTypeDLL = 1, ToolTypeEXE = 2 };

// Application type: 0 file mode, 1 SQL mode, 2 SQL mode with the corporate link.
int32_t ApplicationType(bool sqlMode, bool corporate);

// One tool button as stored in one row of tblToolButtons.
class BTS {
public:
    explicit BTS(int32_t applicationType = 0) : SQLDefault(applicationType) {}
    virtual ~BTS() = default;

    int32_t ID = 0;
    QString Name = QStringLiteral("Button");
    QString Path;
    bool Displayed = true;
    bool CXDefault = false;
    int32_t Posi = 0;
    QString IconPath;
    QString FunctionName = QStringLiteral("DialogInvokeHandleClerk");
    int32_t SQLDefault = 0;
    int32_t Type = ToolTypeEXE;
    // Kept in memory by the configuration dialog only.
    bool Changed = false;
    bool Deleted = false;
};

// A failed read or write of the tool-button table; reaches the caller.
class ToolButtonTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one statement of the tool-button table on the query with its bound
// values: a statement with rows opens and hands each row to `read`, any other
// executes and reports the rows it changed. The query is closed and
// unprepared whatever happens; engine errors come out as ToolButtonTableError.
void RunToolButtonStatement(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& binds, bool rows,
                            const std::function<void(platform::LocalQuery&)>& read, int* affected = nullptr);

// The rows of tblToolButtons. Every operation throws ToolButtonTableError
// when the database fails; the query is closed on every path.
class ToolButtonTable {
public:
    virtual ~ToolButtonTable() = default;
    // Rows with Displayed > 0 in ascending Posi; ID, Name, IconPath and Posi filled.
    virtual std::vector<BTS> displayedRows() = 0;
    // Every column of the rows whose SQLDefault equals the application type,
    // in ascending Posi.
    virtual std::vector<BTS> rowsOfApplicationType(int32_t applicationType) = 0;
    // Fills the record from the row with that ID; false (record untouched)
    // when there is none.
    virtual bool selectButton(int32_t id, BTS& record) = 0;
    // A Deleted record's row is deleted by ID; any other record's Name, Path,
    // Displayed, Posi, IconPath, FunctionName and Type are updated by ID, and
    // when no row has that ID a row is inserted with all ten columns and the
    // ID max(largest ID + 1, 200), which is also stored into the record.
    virtual void saveButton(BTS& record) = 0;
    // Deletes every row, of every application type.
    virtual void clearButtons() = 0;
};

// tblToolButtons through the main window's general query on the local
// database (qryGeneral), on the thread that owns its connection. The table
// itself is created and upgraded with the local database.
class LocalToolButtonTable : public ToolButtonTable {
public:
    explicit LocalToolButtonTable(platform::LocalQuery& query) : query_(query) {}
    std::vector<BTS> displayedRows() override;
    std::vector<BTS> rowsOfApplicationType(int32_t applicationType) override;
    bool selectButton(int32_t id, BTS& record) override;
    void saveButton(BTS& record) override;
    void clearButtons() override;

private:
    platform::LocalQuery& query_;
};

// One program started from a tool button. The window title stays empty here:
// a program is recognised by its running process instead.
class TExeData {
public:
    explicit TExeData(QString fileName) : FileName(std::move(fileName)) {}
    QString FileName;
    QString WindowTitle;
    qint64 ProcessId = 0;
    QProcess* Process = nullptr;  // owned by the StartedPrograms list
};

// The main window's list of started programs. Entries are never removed while
// the program runs; at destruction every program still running is asked to
// close (SIGTERM), given a short grace and then killed.
class StartedPrograms : public QObject {
    Q_OBJECT
public:
    explicit StartedPrograms(QObject* parent = nullptr);
    ~StartedPrograms() override;

    // Starts the program with the arguments (no shell; server's environment
    // and working directory). Returns the new entry, or nullptr at once when
    // the file cannot be run; an asynchronous start failure drops the entry.
    TExeData* start(const QString& fileName, const QString& programPath, const QStringList& arguments);
    // An entry with exactly this file name whose program is still running (or
    // starting), else nullptr.
    TExeData* findRunning(const QString& fileName) const;
    const std::vector<std::unique_ptr<TExeData>>& entries() const { return entries_; }
    // Asks every running program to close and waits at most graceMs in all.
    void closeAll(int graceMs = 2000);

private:
    void drop(QProcess* process);
    std::vector<std::unique_ptr<TExeData>> entries_;
};

// What the tool buttons need of the main window.
class ToolButtonHost {
public:
    virtual ~ToolButtonHost() = default;
    virtual QToolBar* toolButtonBar() = 0;  // tbrToolButtons
    virtual QMenuBar* mainMenu() = 0;       // mnuMain
    virtual QMenu* trayPopupMenu() = 0;     // PopupMenu2
    virtual bool sqlMode() const = 0;
    virtual bool corporateFlag() const = 0;
    virtual bool clerkLogonRequired() const = 0;
    // The logged-on clerk's ID, absent when nobody is logged on.
    virtual std::optional<int32_t> loggedOnClerkId() const = 0;
    // The logged-on clerk's 50 access rights (0 full, 1 none, 2 read only),
    // absent when nobody is logged on.
    virtual std::optional<std::array<uint8_t, 50>> clerkAccessRights() const = 0;
    // Height, width and picture layout of one button (SizeToolButton).
    virtual void sizeToolButton(QToolButton* button) = 0;
    // The one click handler of every tool button and tool menu entry
    // (Keypads1Click / RunToolCommand) with the Tag of the clicked item.
    virtual void toolCommandClicked(int32_t tag) = 0;
    virtual void invokeModuleDialog(const QString& functionName, const QString& libraryPath) = 0;
    virtual void openDialog(int32_t command, int32_t data) = 0;
    // Writes the default rows again (Reset of the configuration dialog).
    virtual void addDefaultToolButtons(bool kitchenMonitorPresent) = 0;
    // Whether the kitchen-monitor library is present (KMInit without callback).
    virtual bool kitchenMonitorPresent() = 0;
    virtual ToolButtonTable& toolButtonTable() = 0;
    virtual StartedPrograms& startedPrograms() = 0;
};

// A button of the user tool bar: its Tag is the row's ID; while the mouse is
// over it, it is painted in the inactive-caption colour of the palette.
class TToolbarButton97 : public QToolButton {
    Q_OBJECT
public:
    explicit TToolbarButton97(QWidget* parent = nullptr);
    int32_t Tag() const { return property("Tag").toInt(); }
    void setTag(int32_t tag) { setProperty("Tag", tag); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Object name of the tray popup menu's anchor entry.
inline constexpr const char* kTrayToolAnchor = "MySeperator";
// Machine-store section of the tray switch.
inline constexpr const char* kSystemSettingsKey = "Software\\Kelvo POS\\Corvix\\System Settings";

// Access-right number of a button ID.
int32_t MapButtonToAccessRight(int32_t buttonId, bool sqlMode);

// Stored paths are Windows-style: backslashes become slashes here.
QString LocalPath(const QString& path);
// A path whose second character is ':' or that starts with '/' is absolute;
// any other is appended to the program folder.
QString ApplyToolPathRule(const QString& path);
// The text after the last '\', '/' or ':'.
QString ToolProgramFileName(const QString& path);
// The arguments a tool program gets.
QStringList ToolProgramArguments(std::optional<int32_t> clerkId, bool corporate);

void ClearToolButtons(QToolBar* bar);
void RemoveToolMenuEntries(QMenuBar* mainMenu, QMenu* trayPopupMenu);
void AddToolMenuEntries(ToolButtonHost& host, const QString& name, const QString& hint, bool visible, int32_t id,
                        QMenuBar* mainMenu, QMenu* trayPopupMenu);
// Rebuilds the bar and the tool entries of both menus. Each bar button is a
// TToolbarButton97 named "ToolButton<ID>". A table error ends the
// rebuild and propagates; the bar's visibility is given back only when the
// rebuild completes.
void LoadUserToolButtons(ToolButtonHost& host, QMenuBar* mainMenu, QMenu* trayPopupMenu);
// Runs the button whose row has this ID (IDs outside 100 to 199); a row that
// is gone runs the default record. A table error propagates.
void ToolButtonClick(ToolButtonHost& host, int32_t id);
// Starts the program, unless a program of that file name started earlier is
// still running. Nothing is reported when the start fails.
void LaunchToolProgram(ToolButtonHost& host, const QString& programPath);

} // namespace components
