#pragma once
// The tool-button table's default sets and writers, the routing of a tool
// button click, the "Reports" command and the size of one tool button.
//
// The rows are those of tblToolButtons (components/toolbuttons.h holds the
// BTS record, the bar builder and the running of library and program
// buttons). ID ranges: 101 to 109 the main window's own commands, 1 to 99 the
// suite's default buttons, 200 and up the operator's.
//
// Every writer takes the query to run on (the main window's qryGeneral): the
// statement's lines replace the query's SQL, texts are bound parameters, and
// the query is closed and unprepared at the end whatever happens. A database
// error ends the writer with false. Main thread (the query's connection).

#include <array>
#include <cstdint>
#include <vector>
#include <QDate>
#include <QFont>
#include <QSize>
#include <QString>

#include "tillstore/workrecords.h"

class QToolButton;
class QWidget;

namespace platform {
class LocalQuery;
}
namespace components {
class BTS;
}

namespace shell {

struct DefaultToolButton {
    int32_t id;
    const char* name;
    const char* iconPath;
    const char* path;
    const char* functionName;
    uint8_t cxDefault;
    int32_t sqlDefault;
    int32_t type;
};

// In the order they are written.
const std::vector<DefaultToolButton>& FileModeToolButtons();  // 101 to 109
const DefaultToolButton& KitchenMonitorToolButton();          // 23
const std::vector<DefaultToolButton>& SqlModeToolButtons();   // SQLDefault 1
const std::vector<DefaultToolButton>& CorporateToolButtons(); // SQLDefault 2

// 0 file mode, 1 SQL mode, 2 SQL mode with the corporate link: the sum of the
// settings block's bytes 1874 and 1881.
int32_t SettingsApplicationType();

bool ClearToolButtonsInDB(platform::LocalQuery& q);
// Updates the row of that ID (an existing row keeps its CXDefault and
// SQLDefault), else inserts it with all ten columns.
bool UpdateToolButtonInDB(platform::LocalQuery& q, int32_t id, const QString& name, uint8_t displayed,
                          uint8_t cxDefault, int32_t posi, const QString& iconPath, const QString& path,
                          const QString& functionName, int32_t sqlDefault, int32_t type);
// True also when there is no such row (the record then stays as it was).
bool SelectToolButtonFromDB(platform::LocalQuery& q, int32_t id, components::BTS& record);
// Deletes, updates or inserts the record's row; a new row takes the next ID
// from 200 up. The record itself is not changed.
bool SaveToolButtonToDB(platform::LocalQuery& q, const components::BTS& record);
// CXDefault and Displayed of the row both set to the value.
bool SetToolButtonDefaultInDB(platform::LocalQuery& q, int32_t id, int32_t value);
// Shows the default set of the application type and hides the others,
// writing a set that is missing first.
bool SyncDefaultToolButtons(platform::LocalQuery& q, int32_t applicationType);
// Seeds a new table: the file-mode set with the kitchen-monitor button, the
// SQL-mode set, "Reports" shown, the kitchen-monitor button only when the
// library is there, then SyncDefaultToolButtons.
bool AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitorAvailable, int32_t applicationType);
bool AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitorAvailable);

// Size of one tool button.
int ToolButtonWidth(bool sqlMode, bool textBelow);
int ToolButtonHeight(bool sqlMode, bool textBelow);
// Size and layout of a button: picture above the caption when textBelow,
// else beside it; its caption (set before) written small enough to fit.
void ApplyToolButtonStyle(QToolButton* button, bool sqlMode, bool textBelow);
// The point size a caption is written at to fit `room` pixels: the font's
// own size when it fits, else the first size in half-point steps below it
// at which it fits, and at the most the first step at or below 6 points
// (past that the caption is cut). Main thread.
qreal FittedCaptionPointSize(const QFont& font, const QString& caption, int room);
// The room a button's frame and margins take of its width.
inline constexpr int kToolButtonFrame = 8;
QSize ToolButtonPictureSize(bool textBelow);

// "Display text below": byte 4128 of the settings block takes the new check
// state, every tool button of the window (TToolbarButton97) its new size
// and layout, and the settings file the whole block. False when the file
// could not be written.
bool ApplyDisplayTextBelow(QWidget* mainWindow, bool checked, bool sqlMode);

// What a tool command needs of the main window.
class ToolCommandHost {
public:
    virtual ~ToolCommandHost() = default;
    // The launch commands (1 to 7 dialogs, 9 quit with the question).
    virtual void openDialog(int32_t command, int32_t data) = 0;
    // A configured button (components::ToolButtonClick).
    virtual void toolButtonClick(int32_t tag) = 0;
    virtual int editionLevel() const = 0;
    virtual tillstore::TradingDateStruct tradingDate() const = 0;
    virtual QDate today() const;
    // Stock-features edition byte (offset 1879).
    virtual int32_t stockFeatures() const;
    // The report library (ModuleLauncher::CallLaunchReportModule).
    virtual void launchReportModule(int32_t reportListMode, double tradeDayStart, const QString& text) = 0;
    // Till programming to an RPL file, the fourteen section flags in the
    // export's parameter order.
    virtual void exportRPLFile(const QString& fileName, const std::array<bool, 14>& sections) = 0;
    // The suite's reporting program through the POS utility library.
    virtual void openFerrow() = 0;
};

// The one click handler of every tool button and tool menu entry.
void RunToolCommand(ToolCommandHost& host, int32_t tag);
// Tool command 8.
void RunReportsCommand(ToolCommandHost& host);
// Midnight of today minus (day of the week - 1) days, Sunday being 1, plus
// the trading week's first weekday and the trade-day start time.
double TradeDayStart(const QDate& today, const tillstore::TradingDateStruct& tradingDate);

inline constexpr const char* kReportsRplFile = "FERROW.rpl";
inline constexpr std::array<bool, 14> kReportsRplSections = {false, false, true, true, true, true, true,
                                                             true,  true,  true,  false, false, true, true};

} // namespace shell
