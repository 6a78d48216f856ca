#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolBar>
#include <QTreeWidget>

#include "components/fFloatSite.h"
#include "components/menutoolbar.h"
#include "components/nubospanel.h"
#include "components/toolbuttons.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "services/programhooks.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fMainWiring.h"
#include "shell/mainlayout.h"
#include "shell/fmain.h"
#include "shell/startup.h"
#include "shell/toolbuttontable.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/hashstruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace {

// The real program put together in this process: the entry's install steps,
// then the start-up up to the main window, in a fresh program folder.
class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::reset();
        prepare();
        programtest::startInProcess(window);
    }
    void TearDown() override {
        programtest::endInProcess(window);
    }
    // What a test stores before the program starts.
    virtual void prepare() {}
    QMenu* editMenu() const { return shell::MainUi()->mnuMain->actions().at(1)->menu(); }

    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
};

QList<int> rowIds(const QString& dbFile, const QString& where) {
    QList<int> ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("window-check"));
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select ID from tblToolButtons ") + where + QStringLiteral(" order by Posi"));
            while (q.next()) ids << q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("window-check"));
    return ids;
}

} // namespace

// A first start from an empty program folder seeds the tool-button table
// with every default set, and the bar and "&Edit" show the file-mode set.
TEST_F(ProgramWindow, FirstStartSeedsTheToolButtonsAndShowsTheFileModeSet) {
    const QString dbFile = home.file("Corvix32DB/CorvixDB.db");
    const QList<int> rows = rowIds(dbFile, QString());
    for (const shell::DefaultToolButton& b : shell::FileModeToolButtons()) EXPECT_TRUE(rows.contains(b.id)) << b.id;
    for (const shell::DefaultToolButton& b : shell::SqlModeToolButtons()) EXPECT_TRUE(rows.contains(b.id)) << b.id;
    EXPECT_TRUE(rows.contains(shell::KitchenMonitorToolButton().id));

    QStringList shown;
    for (int id : rowIds(dbFile, QStringLiteral("where Displayed > 0"))) shown << QStringLiteral("ToolButton%1").arg(id);
    QStringList bar;
    for (auto* b : shell::MainUi()->tbrToolButtons->findChildren<components::TToolbarButton97*>()) bar << b->objectName();
    EXPECT_EQ(bar, shown);
    for (int id = 101; id <= 109; ++id) EXPECT_TRUE(bar.contains(QStringLiteral("ToolButton%1").arg(id))) << id;

    // The tool entries stand at the top of "&Edit", above its separator, each
    // with the Ctrl key of its accelerator.
    const QList<QAction*> entries = editMenu()->actions();
    qsizetype separator = -1;
    for (qsizetype i = 0; i < entries.size() && separator < 0; ++i)
        if (entries[i]->isSeparator()) separator = i;
    ASSERT_EQ(separator, shown.size());
    for (qsizetype i = 0; i < separator; ++i) {
        const QString name = entries[i]->text();
        const qsizetype amp = name.indexOf('&');
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(entries[i]->property("Tag").toInt(), 0);
        if (amp >= 0 && amp + 1 < name.size()) {
            EXPECT_EQ(entries[i]->shortcut(), QKeySequence(QStringLiteral("Ctrl+") + name[amp + 1].toUpper()));
        }
    }
    EXPECT_EQ(entries[separator + 1]->objectName(), QStringLiteral("ToolBarConfiguration1"));

    // A rebuild (a logon change) leaves one entry per row.
    shell::MainUi()->host().loadUserToolButtons();
    qsizetype tagged = 0;
    for (QAction* a : editMenu()->actions()) tagged += a->property("Tag").toInt() > 0;
    EXPECT_EQ(tagged, shown.size());
}

// The menu commands reach the parts that carry them out.
TEST_F(ProgramWindow, MenuCommandsReachTheModulesAndTheSettings) {
    const auto item = [](const char* name) { return shell::MainUi()->item(QLatin1String(name)); };
    const auto journal = [&] {
        services::FlushActivityWindowQueue(false);
        return QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
    };

    // Without the libraries each names the entry it looked for.
    item("Languagesetup1")->trigger();
    item("PreparationInstructions1")->trigger();
    const QString text = journal();
    EXPECT_TRUE(text.contains("Unable to load function DialogInvokeHandleClerk: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("libLexwyn.so")) << text.toStdString();
    EXPECT_TRUE(text.contains("Unable to load function DialogInvokeHandlePath: no library libPennock.so is installed"))
        << text.toStdString();

    // "Force Device Online" keeps its check in the machine settings.
    const QString key = QLatin1String(components::kSystemSettingsKey);
    QAction* force = item("miForceDeviceOnline");
    const bool before = force->isChecked();
    for (bool on : {!before, before}) {
        force->trigger();
        EXPECT_EQ(force->isChecked(), on);
        EXPECT_EQ(platform::SettingsStore::machine().readInteger(key, QStringLiteral("ForceDeviceOnline")), on ? 1 : 0);
    }
}

// A till's cold boot or reset reaches the boot log of the program's own
// local database.
TEST_F(ProgramWindow, BootLogRowsGoToTheLocalDatabase) {
    QByteArray rec(int(tillstore::TillStruct::Size), '\0');
    tillstore::TillStruct till{platform::ByteView(rec)};
    till.setTillId(6);
    EXPECT_TRUE(services::InsertBootLogRow(&till, 1));
    EXPECT_TRUE(services::InsertBootLogRow(&till, 200));
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bootlog-check"));
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select TillID || '|' || ResetType from tblBootLog order by ID"));
        while (q.next()) rows << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bootlog-check"));
    EXPECT_EQ(rows, (QStringList{"6|1", "6|200"}));
}

namespace {

// A till as the program left it in its record file.
tillstore::Record<tillstore::TillStruct> storedTill(uint16_t id) {
    tillstore::Record<tillstore::TillStruct> out;
    const auto stored = tillstore::RecordStores::Create();
    if (const uint8_t* p = stored->tills().FindRecord(id))
        std::copy(p, p + tillstore::TillStruct::Size, out.data());
    return out;
}

} // namespace

// "Reset Till Report Data", once confirmed, marks every till for its sales
// reset, and the record file holds the marks; "Request Exchange Sales" and
// "Request Updates" ask the data-access module and name the export they
// could not find, once.
TEST_F(ProgramWindow, ReportResetExchangeAndUpdateRequestsReachTheTillsAndTheDataAccessModule) {
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    tillfakes::addTill(tills, 3);
    tillfakes::addTill(tills, 4);
    window->confirm = [](const QString&) { return true; };
    shell::MainUi()->item(QStringLiteral("ResetTillReportData1"))->trigger();
    for (uint16_t id : {3, 4}) {
        EXPECT_EQ(storedTill(id).update(tillstore::ukSalesReset), 1) << id;
        EXPECT_EQ(storedTill(id).update(tillstore::ukSystem), 0) << id;
    }

    // The data-access library beside the program serves the exchange and
    // update requests: none of their exports is missing.
    for (const char* command : {"RequestExchangeSales1", "RequestUpdates1"})
        for (int i = 0; i < 3; ++i) shell::MainUi()->item(QLatin1String(command))->trigger();
    services::FlushActivityWindowQueue(false);
    const QString text = QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
    EXPECT_EQ(text.count(QRegularExpression("Unable to load function (RequestKelvoSQLExchangeSalesProcess|"
                                            "RequestTillUpdates2|ProcessPriorityUpdates2)")),
              0)
        << text.toStdString();
}

// A member whose points change is marked in every till and the till store
// is written at once; a whole write left requested is made on the window's
// next timer tick.
TEST_F(ProgramWindow, AMemberChangeMarksEveryTillAndARequestedSaveIsMadeOnTheTick) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    tillstore::ListStruct& tills = stores->tills();
    tillfakes::addTill(tills, 3);
    tillfakes::addTill(tills, 4);
    tillstore::Record<tillstore::CustomerStruct> member;
    member.setNumber(1);
    member.setName(QStringLiteral("Ann"));
    member.setLoyaltyMember(1);
    member.setMemberID(9001);
    ASSERT_TRUE(stores->customers().PutRecord(1, member.data()));
    stores->memberIndex().Insert(9001, 1);

    EXPECT_EQ(tillstore::UpdateMemberBalance(9001, 0, 250, nullptr), 1);
    for (uint16_t id : {3, 4}) {
        const auto t = storedTill(id);
        EXPECT_EQ(t.update(tillstore::ukMembers), 1) << id;
        EXPECT_EQ(t.pending(tillstore::TillStruct::PendingMembers, 0), 9001) << id;
    }

    tillstore::TillStruct(platform::ByteView(tills.FindRecord(4), tillstore::TillStruct::Size))
        .setUpdate(tillstore::ukTax, 1);
    tillstore::RequestTillStoreSave(tills);
    ASSERT_TRUE(testsupport::waitFor([] { return !tillstore::TillStoreSaveRequested(); }));
    EXPECT_EQ(storedTill(4).update(tillstore::ukTax), 1);
}

// Launch command 10 with no place ever saved for the activity window floats
// it where it stands, with the "&File" menu hidden.
TEST_F(ProgramWindow, ActivityWindowCommandWithNoSavedPlaceFloatsItWhereItStands) {
    window->show();
    window->OpenDialog(10, 1);
    QWidget* host = components::FloatingHostOf(shell::MainUi()->pnlActivity);
    EXPECT_TRUE(host->isWindow());
    EXPECT_GE(host->width(), 200);
    EXPECT_GE(host->height(), 150);
    EXPECT_FALSE(shell::MainUi()->item(QStringLiteral("mngFile"))->isVisible());
    EXPECT_TRUE(shell::MainUi()->MenuToolBar1->isVisible());
}

namespace {

// Split activity lists stored with the update list filling the host, the
// main list aligned to none and a width below the splitter's limit.
class StoredActivityLayout : public ProgramWindow {
protected:
    void prepare() override {
        auto& machine = platform::SettingsStore::machine();
        const QString key = QLatin1String(components::kSystemSettingsKey);
        machine.writeInteger(key, QStringLiteral("SplitATW"), 1);
        machine.writeInteger(key, QStringLiteral("ATWUpdatePanelAlign"), int(components::PanelAlign::Client));
        machine.writeInteger(key, QStringLiteral("ATWPanelAlign"), int(components::PanelAlign::None));
        machine.writeInteger(key, QStringLiteral("ATWPanelWidth"), 6);
    }
};

} // namespace

// The main window comes up with the activity lists as stored: a main list
// aligned to none stays so (only one that would fill the host beside the
// update list is put left), and its stored width stands after the
// splitter's limits.
TEST_F(StoredActivityLayout, ActivityListsComeUpAsStored) {
    shell::TfrmMainUi* ui = shell::MainUi();
    EXPECT_TRUE(ui->item(QStringLiteral("SplitATW1"))->isChecked());
    EXPECT_FALSE(ui->pnlUpdateATW->isHidden());
    EXPECT_EQ(components::PanelAlignment(ui->pnlUpdateATW), components::PanelAlign::Client);
    EXPECT_EQ(components::PanelAlignment(ui->pnlATW), components::PanelAlign::None);
    EXPECT_EQ(ui->pnlATW->width(), 6);
}

// "Split ATW" switched on and the program started again: both lists come
// up beside each other at a usable size once the window is shown, and each
// takes its own lines.
TEST_F(ProgramWindow, SplitActivityListsSavedOnShowBothListsAfterARestart) {
    shell::MainUi()->item(QStringLiteral("SplitATW1"))->trigger();
    ASSERT_TRUE(shell::MainUi()->item(QStringLiteral("SplitATW1"))->isChecked());
    programtest::endInProcess(window);
    programtest::startInProcess(window);

    shell::TfrmMainUi* ui = shell::MainUi();
    ASSERT_TRUE(ui->item(QStringLiteral("SplitATW1"))->isChecked());
    window->resize(1024, 768);
    window->show();
    QWidget* host = ui->pnlATWHost;
    ASSERT_TRUE(testsupport::waitFor([&] { return host->isVisible() && host->width() > 600; }))
        << host->width();
    for (QWidget* panel : {static_cast<QWidget*>(ui->pnlATW), static_cast<QWidget*>(ui->pnlUpdateATW)}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(host->contentsRect().contains(panel->geometry()));
        EXPECT_GE(panel->width(), 100) << "a panel squeezed out of sight";
    }
    EXPECT_EQ(ui->pnlUpdateATW->width(), 250);
    EXPECT_FALSE(ui->pnlATW->geometry().intersects(ui->pnlUpdateATW->geometry()));

    services::PostActivityLine(QStringLiteral("main line after the restart"), platform::MainListed);
    services::PostActivityLine(QStringLiteral("update line after the restart"), platform::Listed);
    services::FlushActivityWindowQueue(true);
    auto texts = [](const QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    };
    EXPECT_TRUE(texts(ui->lstATW).contains("main line after the restart")) << texts(ui->lstATW).join('|').toStdString();
    EXPECT_FALSE(texts(ui->lstATW).contains("update line after the restart"));
    EXPECT_TRUE(texts(ui->lstUpdateATW).contains("update line after the restart"))
        << texts(ui->lstUpdateATW).join('|').toStdString();
}
