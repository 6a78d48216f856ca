/*
 * Writes the default rows of tblToolButtons, carries a clicked button's tag to its command and
 * gives the bar's buttons their size and a common caption size. Seeding writes the fixed sets
 * hidden, updating or else inserting row by row, and a last pass shows the set that belongs to the
 * application type. Errors of the table's statements come back as false, so a sequence of writes
 * stops at the first one that fails. Click routing reaches the window only through the host
 * interface.
 */
#include "shell/toolbuttontable.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <QApplication>
#include <QHash>
#include <QFontMetrics>
#include <QToolButton>
#include <QVariantMap>

#include "components/toolbuttons.h"
#include "platform/datetime.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "tillstore/recordview.h"
#include "tillstore/systemsettings.h"

namespace shell {

namespace {

constexpr const char* kClerk = "DialogInvokeHandleClerk";
constexpr const char* kCorporate = "DialogInvokeHandleClerkOVCorporate";

// Runs one statement; the query is closed and unprepared whatever happens.
bool run(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& binds = {}, int* affected = nullptr,
         bool rows = false) {
    try {
        components::RunToolButtonStatement(q, lines, binds, rows, nullptr, affected);
        return true;
    } catch (...) {
        return false;
    }
}

// Runs one statement of the connection's own cache, its values bound by
// position; the query takes its lines and is closed and unprepared
// whatever happens.
bool runRow(platform::LocalQuery& q, const QStringList& lines, std::initializer_list<QVariant> values,
            int* affected = nullptr) {
    bool ok = false;
    try {
        const int n = q.ExecCached(lines.join(QLatin1Char('\n')), lines, [&](platform::LocalStatement& s) {
            // Positions count from 1, so the value list must follow the statement's ?n numbering.
            int at = 0;
            for (const QVariant& v : values) s.bind(++at, v);
        });
        if (affected) *affected = n;
        ok = true;
    } catch (...) {
        // A failed write answers false; the caller reports it.
    }
    // This runs after a failed statement too, so the query is free for the next one.
    try {
        q.Close();
        if (q.prepared()) q.UnPrepare();
    } catch (...) {
        // The answer above stands: a close that fails changes nothing written.
    }
    return ok;
}

// Displayed is written as 0, for an existing row as well, so a set stays hidden until
// SyncDefaultToolButtons turns it on. The caption is translated at the time of writing and stored
// that way.
bool writeDefault(platform::LocalQuery& q, const DefaultToolButton& b, int32_t posi) {
    return UpdateToolButtonInDB(q, b.id, platform::TranslateText(QString::fromLatin1(b.name)), 0, b.cxDefault, posi,
                                QString::fromLatin1(b.iconPath), QString::fromLatin1(b.path),
                                QString::fromLatin1(b.functionName), b.sqlDefault, b.type);
}

// CXDefault 1 puts the row in the set SyncDefaultToolButtons shows for type 0. Path and function
// stay empty because RunToolCommand routes tags 100 to 199 itself.
DefaultToolButton fileRow(int32_t id, const char* name, const char* icon) {
    return {id, name, icon, "", "", 1, 0, components::ToolTypeDefault};
}
// The set number becomes SQLDefault and also picks the function name: 2 gives the corporate one,
// any other the clerk one.
DefaultToolButton sqlLibrary(int32_t id, int32_t set, const char* name, const char* icon, const char* path) {
    return {id, name, icon, path, set == 2 ? kCorporate : kClerk, 0, set, components::ToolTypeDLL};
}
DefaultToolButton sqlProgram(int32_t id, int32_t set, const char* name, const char* icon, const char* path) {
    return {id, name, icon, path, "", 0, set, components::ToolTypeEXE};
}
DefaultToolButton sqlExit(int32_t id, int32_t set) {
    return {id, "Exit", "\\Bitmaps\\Exit.bmp", "", "", 0, set, components::ToolTypeDefault};
}

} // namespace

// The captions, files and icons of the suite's buttons are the suite's
// installation data; the IDs, kinds, sets and order are the table's own.
const std::vector<DefaultToolButton>& FileModeToolButtons() {
    // List order is position order, and 109 has to stay in the list: AddDefaultToolButtons writes
    // the kitchen-monitor button just before it.
    static const std::vector<DefaultToolButton> rows = {
        fileRow(101, "Keypads", "\\Bitmaps\\Keypads.bmp"),   fileRow(102, "Tills", "\\Bitmaps\\Tills.bmp"),
        fileRow(103, "Locations", "\\Bitmaps\\Areas.bmp"),   fileRow(104, "Products", "\\Bitmaps\\Products.bmp"),
        fileRow(105, "Clerks", "\\Bitmaps\\Clerks.bmp"),     fileRow(106, "Members", "\\Bitmaps\\Members.bmp"),
        fileRow(107, "System", "\\Bitmaps\\System.bmp"),     fileRow(108, "Reports", "\\Bitmaps\\Reports.bmp"),
        fileRow(109, "Exit", "\\Bitmaps\\Exit.bmp"),
    };
    return rows;
}

// CXDefault 1 makes this row show and hide with the file-mode set, though it is not in that list;
// a set rewritten by SyncDefaultToolButtons alone comes without it.
const DefaultToolButton& KitchenMonitorToolButton() {
    static const DefaultToolButton row = {23, "KM", "\\Bitmaps\\KMSetup.bmp", "Fenlow", kClerk, 1, 0,
                                          components::ToolTypeDLL};
    return row;
}

const std::vector<DefaultToolButton>& SqlModeToolButtons() {
    // The place in the list, not the ID, gives Posi: Cash Room has ID 1 but stands eleventh, so it
    // gets 10 when the set is written on its own and 20 after the ten file-mode buttons.
    static const std::vector<DefaultToolButton> rows = {
        sqlLibrary(4, 1, "System", "\\Bitmaps\\System.bmp", "CXSystem.dll"),
        sqlLibrary(5, 1, "Locations", "\\Bitmaps\\Areas.bmp", "CXLocations.dll"),
        sqlLibrary(6, 1, "Keypads", "\\Bitmaps\\Keypads.bmp", "CXKeypads.dll"),
        sqlLibrary(7, 1, "Tills", "\\Bitmaps\\Tills.bmp", "CXTills.dll"),
        sqlLibrary(8, 1, "Events", "\\Bitmaps\\Events.bmp", "CXEvents.dll"),
        sqlLibrary(9, 1, "Stock Setup", "\\Bitmaps\\StockSetup.bmp", "CXStockSetup.dll"),
        sqlLibrary(10, 1, "Stock Control", "\\Bitmaps\\StockControl.bmp", "CXStockControl.dll"),
        sqlLibrary(11, 1, "Members", "\\Bitmaps\\Members.bmp", "CXMembers.dll"),
        sqlLibrary(12, 1, "Clerks", "\\Bitmaps\\Clerks.bmp", "CXClerks.dll"),
        sqlProgram(13, 1, "Reports", "\\Bitmaps\\Reports.bmp", "CXReports"),
        sqlProgram(1, 1, "Cash Room", "\\Bitmaps\\CashRoom.bmp", "CXCashRoom"),
        sqlLibrary(14, 1, "Suites", "\\Bitmaps\\Suites.bmp", "CXSuites.dll"),
        sqlProgram(15, 1, "Sales Watch", "\\Bitmaps\\SalesWatch.bmp", "CXSalesWatch"),
        sqlProgram(19, 1, "Stock Monitor", "\\Bitmaps\\StockMonitor.bmp", "CXStockMonitor"),
        sqlLibrary(16, 1, "Tags", "\\Bitmaps\\Tags.bmp", "CXTags.dll"),
        sqlProgram(22, 1, "Transactions", "\\Bitmaps\\Transactions.bmp", "CXTransactions"),
        sqlLibrary(18, 1, "Vending", "\\Bitmaps\\Vending.bmp", "CXVending.dll"),
        sqlExit(17, 1),
    };
    return rows;
}

const std::vector<DefaultToolButton>& CorporateToolButtons() {
    // The IDs differ from those of set 1, so both sets can lie in the table together and a change
    // of type only changes Displayed.
    static const std::vector<DefaultToolButton> rows = {
        sqlLibrary(40, 2, "System", "\\Bitmaps\\System.bmp", "CXSystem.dll"),
        sqlLibrary(42, 2, "Keypads", "\\Bitmaps\\Keypads.bmp", "CXKeypads.dll"),
        sqlLibrary(43, 2, "Stock Setup", "\\Bitmaps\\StockSetup.bmp", "CXStockSetup.dll"),
        sqlLibrary(44, 2, "Members", "\\Bitmaps\\Members.bmp", "CXMembers.dll"),
        sqlProgram(45, 2, "Reports", "\\Bitmaps\\Reports.bmp", "CXReports"),
        sqlProgram(46, 2, "Sales Watch", "\\Bitmaps\\SalesWatch.bmp", "CXSalesWatch"),
        sqlLibrary(47, 2, "Tags", "\\Bitmaps\\Tags.bmp", "CXTags.dll"),
        sqlExit(48, 2),
    };
    return rows;
}

int32_t SettingsApplicationType() {
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    return int32_t(s.sqlMode()) + int32_t(s.corporateLink());
}

// There is no condition: the operator's buttons from 200 up go as well.
bool ClearToolButtonsInDB(platform::LocalQuery& q) {
    return run(q, {QStringLiteral("delete from tblToolButtons")});
}

bool UpdateToolButtonInDB(platform::LocalQuery& q, int32_t id, const QString& name, uint8_t displayed,
                          uint8_t cxDefault, int32_t posi, const QString& iconPath, const QString& path,
                          const QString& functionName, int32_t sqlDefault, int32_t type) {
    // CXDefault and SQLDefault are absent here, so rewriting a default row keeps the value
    // SetToolButtonDefaultInDB gave it.
    static const QStringList update = {QStringLiteral("update tblToolButtons"),
                                       QStringLiteral("set Name = ?1, Path = ?2, Displayed = ?3, Posi = ?4,"),
                                       QStringLiteral("IconPath = ?5, FunctionName = ?6, Type = ?7"),
                                       QStringLiteral("where ID = ?8")};
    static const QStringList insert = {
        QStringLiteral("insert into tblToolButtons"),
        QStringLiteral("(ID, Name, Path, Displayed, CXDefault, Posi, IconPath, FunctionName, SQLDefault, Type)"),
        QStringLiteral("values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")};
    int changed = 0;
    // A failed update has to leave here: changed would still be 0 and be taken for a missing row,
    // which is then inserted.
    if (!runRow(q, update, {name, path, int(displayed), posi, iconPath, functionName, type, id}, &changed))
        return false;
    if (changed > 0) return true;
    return runRow(q, insert,
                  {id, name, path, int(displayed), int(cxDefault), posi, iconPath, functionName, sqlDefault, type});
}

bool SelectToolButtonFromDB(platform::LocalQuery& q, int32_t id, components::BTS& record) {
    try {
        components::LocalToolButtonTable(q).selectButton(id, record);
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveToolButtonToDB(platform::LocalQuery& q, const components::BTS& record) {
    // saveButton gets a copy it may write to, so the caller does not learn a new row's ID from its
    // own record.
    components::BTS copy = record;
    try {
        components::LocalToolButtonTable(q).saveButton(copy);
        return true;
    } catch (...) {
        return false;
    }
}

// ?1 is bound once and fills both columns. An ID without a row still answers true, because the
// affected count is not asked for.
bool SetToolButtonDefaultInDB(platform::LocalQuery& q, int32_t id, int32_t value) {
    static const QStringList lines = {QStringLiteral("update tblToolButtons"),
                                      QStringLiteral("set CXDefault = ?1, Displayed = ?1"),
                                      QStringLiteral("where ID = ?2")};
    return runRow(q, lines, {value, id});
}

// The update of Displayed doubles as the test for a missing set: when it touches no row, the set
// is written hidden and the same update runs again. For type 2 on a table holding the file-mode
// and SQL-mode sets, the first group is hidden, the second is written with Posi 0 to 7 and then
// shown, and the third is hidden. Rows in none of the groups keep their Displayed.
bool SyncDefaultToolButtons(platform::LocalQuery& q, int32_t applicationType) {
    struct Group {
        const char* condition;
        int32_t shownFor;
        const std::vector<DefaultToolButton>* rows;
    };
    const Group groups[] = {{"where SQLDefault = 1", 1, &SqlModeToolButtons()},
                            {"where SQLDefault = 2", 2, &CorporateToolButtons()},
                            {"where CXDefault = 1", 0, &FileModeToolButtons()}};
    for (const Group& g : groups) {
        const QStringList show = {QStringLiteral("update tblToolButtons"),
                                  QStringLiteral("set Displayed = %1").arg(applicationType == g.shownFor ? 1 : 0),
                                  QString::fromLatin1(g.condition)};
        int changed = 0;
        if (!run(q, show, {}, &changed)) return false;
        if (changed > 0) continue;
        int32_t posi = 0;
        for (const DefaultToolButton& b : *g.rows)
            if (!writeDefault(q, b, posi++)) return false;
        if (!run(q, show)) return false;
    }
    return true;
}

// One position count runs through both sets: 101 to 108 get 0 to 7, the kitchen monitor 8, Exit 9,
// and the SQL-mode set starts at 10. The corporate set is added by the closing
// SyncDefaultToolButtons, which finds it missing.
bool AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitorAvailable, int32_t applicationType) {
    // Callers ignore the answer: a failed seeding leaves the table partly filled.
    int32_t posi = 0;
    const std::vector<DefaultToolButton>& file = FileModeToolButtons();
    for (const DefaultToolButton& b : file) {
        if (b.id == 109 && !writeDefault(q, KitchenMonitorToolButton(), posi++)) return false;
        if (!writeDefault(q, b, posi++)) return false;
    }
    for (const DefaultToolButton& b : SqlModeToolButtons())
        if (!writeDefault(q, b, posi++)) return false;
    if (!SetToolButtonDefaultInDB(q, 108, 1)) return false;
    // With 0 the row loses CXDefault too, so the closing SyncDefaultToolButtons does not match it
    // and it stays hidden; this must come before that call.
    if (!SetToolButtonDefaultInDB(q, KitchenMonitorToolButton().id, kitchenMonitorAvailable ? 1 : 0)) return false;
    return SyncDefaultToolButtons(q, applicationType);
}

bool AddDefaultToolButtons(platform::LocalQuery& q, bool kitchenMonitorAvailable) {
    return AddDefaultToolButtons(q, kitchenMonitorAvailable, SettingsApplicationType());
}

int ToolButtonWidth(bool sqlMode, bool textBelow) {
    if (textBelow) return sqlMode ? 81 : 50;
    return sqlMode ? 110 : 90;
}

int ToolButtonHeight(bool sqlMode, bool textBelow) { return textBelow ? 50 : 36; }

QSize ToolButtonPictureSize(bool textBelow) { return textBelow ? QSize(22, 22) : QSize(24, 24); }

// Besides the given button this sets the fonts of its equally sized siblings, so one long caption
// makes the whole bar's text smaller. The icon should be set before the call, as a missing one
// leaves more room.
void ApplyToolButtonStyle(QToolButton* button, bool sqlMode, bool textBelow) {
    if (!button) return;
    const int width = ToolButtonWidth(sqlMode, textBelow);
    button->setFixedSize(width, ToolButtonHeight(sqlMode, textBelow));
    button->setToolButtonStyle(textBelow ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    const QSize picture = ToolButtonPictureSize(textBelow);
    button->setIconSize(picture);
    // Taken from the parent, not from the button, whose own font may already be reduced by an
    // earlier call; starting from that one, captions could only shrink.
    QFont font = button->parentWidget() ? button->parentWidget()->font() : QApplication::font(button);
    const auto fitted = [&](const QToolButton* b) {
        // In SQL mode this leaves 81 - 8 = 73 pixels below a picture and 110 - 8 - 28 = 74 beside
        // one.
        const int room = width - kToolButtonFrame - (textBelow || b->icon().isNull() ? 0 : picture.width() + 4);
        return FittedCaptionPointSize(font, b->text(), room);
    };
    // The bar's buttons write their captions in one size: the largest at
    // which every caption fits its button.
    std::vector<QToolButton*> bar{button};
    // Siblings not yet resized are left out while a bar is being changed; the call for the last
    // button takes in all of them. Equal size also makes the room computed from this button's
    // width right for each sibling.
    if (qobject_cast<components::TToolbarButton97*>(button) && button->parentWidget())
        for (auto* other : button->parentWidget()->findChildren<components::TToolbarButton97*>(Qt::FindDirectChildrenOnly))
            if (other != button && other->size() == button->size()) bar.push_back(other);
    qreal size = fitted(button);
    for (const QToolButton* b : bar) size = std::min(size, fitted(b));
    font.setPointSizeF(size);
    for (QToolButton* b : bar) b->setFont(font);
}

qreal FittedCaptionPointSize(const QFont& font, const QString& caption, int room) {
    const qreal base = font.pointSizeF();
    if (base <= 6) return base;
    // The bar is built again at each logon and logoff with the same captions.
    static QHash<QString, qreal> fitted;
    const QString key = font.key() + QLatin1Char('\n') + QString::number(room) + QLatin1Char('\n') + caption;
    if (const auto found = fitted.constFind(key); found != fitted.cend()) return *found;
    const auto fits = [&](qreal size) {
        QFont f = font;
        f.setPointSizeF(size);
        return QFontMetrics(f).horizontalAdvance(caption) <= room;
    };
    // Half-point steps down from the font's own size, stopping at the first
    // at or below 6. Each size measured loads a font engine of its own, so
    // the steps above the largest size the caption can fit at are skipped:
    // a glyph's advance is its size's share of the glyph's width rounded to
    // a whole pixel, so at size s the caption is at least
    // (width - n/2) * s / base - n/2 pixels wide (width its width at the
    // font's own size, n its characters).
    const int last = int(std::ceil((base - 6) / 0.5));
    const int width = QFontMetrics(font).horizontalAdvance(caption);
    int step = 0;
    if (width > room) {
        const qreal half = caption.size() / 2.0, least = width - half;
        // With base 9, width 100, 10 characters and room 73, half is 5, least 95 and largest 9 *
        // 78 / 95 = 7.39, so measuring starts at step 4, 7 points. A least of 0 or below gives no
        // bound, and the steps start at 1.
        const qreal largest = least > 0 ? base * (room + half) / least : base;
        // clamp needs last to be at least 1, which holds because base is above 6. At 9 points last
        // is 6, giving 6 points; at 8.25 it is 5, giving 5.75.
        step = std::clamp(int(std::ceil((base - largest) / 0.5)), 1, last);
        while (step < last && !fits(base - 0.5 * step)) ++step;
    }
    // Clearing loses only measurements, which are taken again when needed.
    if (fitted.size() >= 512) fitted.clear();
    return fitted[key] = base - 0.5 * step;
}

bool ApplyDisplayTextBelow(QWidget* mainWindow, bool checked, bool sqlMode) {
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // The block in memory changes before the file is written, so after a failed save the new
    // layout stays in force and only the answer tells of it.
    settings.setToolbarCaptionsBelow(checked ? 1 : 0);
    if (mainWindow)
        for (components::TToolbarButton97* b : mainWindow->findChildren<components::TToolbarButton97*>())
            ApplyToolButtonStyle(b, sqlMode, checked);
    return tillstore::SaveSystemSettings(settings);
}

QDate ToolCommandHost::today() const { return tillstore::today(); }

int32_t ToolCommandHost::stockFeatures() const { return tillstore::SystemSettings().stockFeatures(); }

// Tags 100 to 199 are reduced to their last two digits: 101 opens dialog 1, 109 sends command 9
// and 108 goes to the reports. Others, such as 23 or 200, reach the host with their full number.
void RunToolCommand(ToolCommandHost& host, int32_t tag) {
    if (tag >= 100 && tag < 200) {
        const int32_t command = tag % 100;
        if (command == 8) RunReportsCommand(host);
        else host.openDialog(command, 0);
        return;
    }
    host.toolButtonClick(tag);
}

// On a Wednesday, day 4, three days are taken off to reach Sunday; a first weekday of 1 then gives
// Monday, and a start at 06:00 adds 0.25. A time that cannot be encoded counts as midnight.
double TradeDayStart(const QDate& today, const tillstore::TradingDateStruct& tradingDate) {
    const QDate weekStart = today.addDays(-(platform::dayOfWeekSundayFirst(today) - 1) + tradingDate.firstWeekDay());
    platform::TDateTime time = 0;
    if (!platform::encodeTime(tradingDate.startHour(), tradingDate.startMinute(), 0, 0, time)) time = 0;
    return platform::toDateValue(weekStart) + time;
}

// Edition level 3 opens the report library with an empty text; any other level writes the RPL file
// first and opens the reporting program after it.
void RunReportsCommand(ToolCommandHost& host) {
    if (host.editionLevel() == 3) {
        host.launchReportModule(host.stockFeatures(), TradeDayStart(host.today(), host.tradingDate()), QString());
        return;
    }
    host.exportRPLFile(QString::fromLatin1(kReportsRplFile), kReportsRplSections);
    host.openFerrow();
}

} // namespace shell
