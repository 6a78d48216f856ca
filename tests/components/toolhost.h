#pragma once
// A stand-in main window for the tool-button tests: a real local database
// with tblToolButtons, the bar, the main menu with "&Edit" starting with its
// separator, the tray popup menu with its anchor, and a record of the calls
// the buttons make into the window.

#include <optional>
#include <vector>

#include <QMenu>
#include <QSqlQuery>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include "components/toolbuttons.h"
#include "platform/localtables.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

namespace componentstest {

struct ToolRow {
    int id;
    QString name;
    int displayed = 1;
    int posi = 0;
    int sqlDefault = 0;
    int type = 0;
    QString path = {};
    QString functionName = {};
    QString iconPath = {};
    int cxDefault = 0;
};

class ToolHost : public components::ToolButtonHost {
public:
    ToolHost()
        : db(QStringLiteral("CorvixDB"), folder.path()), query(db), table(query), programs(nullptr) {
        platform::SettingsStore::reset();
        db.exec(QStringLiteral(
            "create table tblToolButtons (ID integer, Name char(50), Path char(255), Displayed integer, "
            "CXDefault integer, Posi integer, IconPath char(255), Type integer, FunctionName char(255), "
            "SQLDefault integer)"));
        window.resize(800, 600);
        bar = new QToolBar(&window);
        bar->setObjectName(QStringLiteral("tbrToolButtons"));
        menu = new QMenuBar(&window);
        menu->setObjectName(QStringLiteral("mnuMain"));
        menu->addMenu(QStringLiteral("&File"));
        edit = menu->addMenu(QStringLiteral("&Edit"));
        edit->addSeparator();
        edit->addAction(QStringLiteral("Toolbar Configuration"));
        tray = new QMenu(&window);
        tray->setObjectName(QStringLiteral("PopupMenu2"));
        QAction* anchor = tray->addSeparator();
        anchor->setObjectName(QStringLiteral("MySeperator"));
        tray->addAction(QStringLiteral("Exit"));
    }
    ~ToolHost() override { platform::SettingsStore::reset(); }

    void addRow(const ToolRow& r) {
        db.exec(QStringLiteral("insert into tblToolButtons (ID, Name, Path, Displayed, CXDefault, Posi, IconPath, Type, "
                               "FunctionName, SQLDefault) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.id, r.name, r.path, r.displayed, r.cxDefault, r.posi, r.iconPath, r.type, r.functionName,
                 r.sqlDefault});
    }
    // ID and Posi of every row of one application type, in Posi order.
    std::vector<std::pair<int, int>> rowsOf(int sqlDefault) {
        std::vector<std::pair<int, int>> out;
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("select ID, Posi from tblToolButtons where SQLDefault = ? order by Posi, ID"));
        q.addBindValue(sqlDefault);
        q.exec();
        while (q.next()) out.emplace_back(q.value(0).toInt(), q.value(1).toInt());
        return out;
    }
    QVariant column(int id, const char* name) {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("select %1 from tblToolButtons where ID = ?").arg(QLatin1String(name)));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
    int rowCount() {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("select count(*) from tblToolButtons"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The tool entries at the top of a menu, as (text, Tag).
    static std::vector<std::pair<QString, int>> toolEntries(QMenu* m) {
        std::vector<std::pair<QString, int>> out;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) break;
            out.emplace_back(a->text(), a->property("Tag").toInt());
        }
        return out;
    }
    QStringList barCaptions() const {
        QStringList out;
        for (auto* b : bar->findChildren<components::TToolbarButton97*>()) out << b->text();
        return out;
    }

    QToolBar* toolButtonBar() override { return bar; }
    QMenuBar* mainMenu() override { return menu; }
    QMenu* trayPopupMenu() override { return tray; }
    bool sqlMode() const override { return sql; }
    bool corporateFlag() const override { return corporate; }
    bool clerkLogonRequired() const override { return logonRequired; }
    std::optional<int32_t> loggedOnClerkId() const override { return clerk; }
    std::optional<std::array<uint8_t, 50>> clerkAccessRights() const override { return rights; }
    void sizeToolButton(QToolButton* button) override { button->setFixedSize(90, 36); }
    void toolCommandClicked(int32_t tag) override { clicked.push_back(tag); }
    void invokeModuleDialog(const QString& functionName, const QString& libraryPath) override {
        modules.emplace_back(functionName, libraryPath);
    }
    void openDialog(int32_t command, int32_t data) override { dialogs.emplace_back(command, data); }
    void addDefaultToolButtons(bool km) override {
        defaultsAdded.push_back(km);
        addRow({101, QStringLiteral("Keypads"), 1, 0, 0, 0});
    }
    bool kitchenMonitorPresent() override { return kmPresent; }
    components::ToolButtonTable& toolButtonTable() override { return table; }
    components::StartedPrograms& startedPrograms() override { return programs; }

    testsupport::TempProgramFolder folder;
    platform::LocalDatabase db;
    platform::LocalQuery query;
    components::LocalToolButtonTable table;
    components::StartedPrograms programs;
    QWidget window;
    QToolBar* bar = nullptr;
    QMenuBar* menu = nullptr;
    QMenu* edit = nullptr;
    QMenu* tray = nullptr;

    bool sql = false;
    bool corporate = false;
    bool logonRequired = false;
    bool kmPresent = false;
    std::optional<int32_t> clerk;
    std::optional<std::array<uint8_t, 50>> rights;

    std::vector<int> clicked;
    std::vector<std::pair<QString, QString>> modules;
    std::vector<std::pair<int, int>> dialogs;
    std::vector<bool> defaultsAdded;
};

} // namespace componentstest
