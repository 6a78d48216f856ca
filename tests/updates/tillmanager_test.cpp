// The till manager through its widgets: marks collected in the rows, carried
// into the till records only by OK or Apply, online states that follow the
// online-till list, and the code pages' marks.
#include <algorithm>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QDateEdit>
#include <QTabWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "components/recentedit.h"
#include "components/treelistwrapper.h"
#include "links/fcom.h"
#include "localdb/localdata.h"
#include "platform/clock.h"
#include "platform/libraries.h"
#include "updates/sqldataaccesscore.h"
#include "platform/settings.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "tests/support/fixedclock.h"
#include "tillstore/clerkclock.h"
#include "services/mainstate.h"
#include "tests/support/waitfor.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "updates/activityerror.h"
#include "updates/fUpdate.h"
#include "updates/updateframe.h"

namespace {

// The online list's news reaches the open window, as the program's hook
// passes it on.
struct ListNews : tillstore::TillOnlineServices {
    void RefreshTillLists() override {
        if (updates::TfrmUpdate* w = updates::TfrmUpdate::Instance()) w->RefreshOnlineStates();
    }
};
ListNews news;

// The online-till list over the test's own till store.
tillstore::TActiveTills::Setup storeSetup() {
    tillstore::TActiveTills::Setup setup;
    setup.tillStore = &tillstore::RecordStores::instance()->tills();
    setup.services = &news;
    return setup;
}

using tillstore::TillStruct;
using updates::TfrmUpdate;

// Answers the next message box with that button, noting its text.
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            if (QAbstractButton* b = box->button(button)) b->click();
            else box->button(QMessageBox::Ok)->click();
        });
        timer.start(10);
    }
    QTimer timer;
    QStringList texts;
};

class TillManagerTest : public senderfixture::SenderTest {
protected:
    TillManagerTest()
        : online(tillstore::TActiveTills::OnlineList,
                 storeSetup()),
          previousOnline(tillstore::OnlineTills()), previousSeen(tillstore::SeenTills()) {
        platform::SettingsStore::reset();
        // The online tills' endpoints name port slot 0; the port's status
        // panel is rewritten after each drop from its queue.
        links::portServices().showPortStatus = [this](int slot) { panelRewrites << slot; };
        tillstore::InstallActiveTills(&online, previousSeen);
        addTill(3, "Front Bar", 1);
        addTill(4, "Lounge", 1);
        addTill(5, "Cellar", 1, 600, 601);   // runs 600, should run 601
        addTill(6, "Terrace", 13);           // second model
        goOnline(3);
        services::MainState().noTillResets = false;
        services::MainState().noRamUpdates = false;
    }
    ~TillManagerTest() override {
        tillstore::InstallActiveTills(previousOnline, previousSeen);
        links::portServices().showPortStatus = nullptr;
    }
    void addTill(uint16_t id, const char* name, uint8_t type, uint16_t version = 0, uint16_t required = 0) {
        tillstore::Record<TillStruct> t;
        t.setTillId(id);
        t.SetDefaults();
        t.setName(QString::fromLatin1(name));
        t.setDeviceTypeByte(type);
        t.setCodeVersion(version);
        t.setRequiredCodeVersion(required);
        for (int k = 0; k < tillstore::UpdateKindCount; ++k) t.setUpdate(k, 0);
        store(tillstore::StoreKind::Till).AddRecord(t.data(), t.data(), true);
    }
    void goOnline(uint16_t id) {
        tillstore::SRMStruct e;
        online.TillOnline(e, id, 0, false, 0, QString());
    }
    TillStruct record(uint16_t id) {
        uint8_t* r = nullptr;
        tillstore::FindTillRecord(r, id, store(tillstore::StoreKind::Till));
        return TillStruct(platform::ByteView(r, TillStruct::Size));
    }
    static QTreeWidgetItem* rowOf(QTreeWidget* list, uint16_t id, int idColumn) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(idColumn) == QString::number(id)) return list->topLevelItem(i);
        return nullptr;
    }
    // The online cell keeps the state (the picture shows it) as its value.
    static QString onlineOf(const QTreeWidgetItem* row) {
        static const char* const States[] = {"Offline", "Online", "Elsewhere"};
        const int state = row ? row->text(0).toInt() : -1;
        return state >= 0 && state <= 2 ? QString::fromLatin1(States[state]) : QString();
    }
    void selectOnly(QTreeWidget* list, std::initializer_list<uint16_t> ids, int idColumn = 1) {
        list->clearSelection();
        for (uint16_t id : ids) rowOf(list, id, idColumn)->setSelected(true);
    }

    // A message of that kind for the till on slot 0's port.
    void queueOnPort(uint16_t till, int kind) {
        ASSERT_TRUE(port.Net->SendRx(1, 0, uint32_t(kind), till, 0, QByteArray("x")));
        queuedOnPort.emplace_back(till, kind);
    }
    // Which of those messages are still queued ("till kind kind"), in the
    // order queued; each is taken off the port as it is looked for.
    QStringList stillQueued() {
        QStringList out;
        for (const auto& [till, kind] : queuedOnPort) {
            const int before = port.Net->GetMessageCount();
            port.Net->DeviceTagDeQueue(till, uint32_t(kind));
            if (port.Net->GetMessageCount() < before) out << QStringLiteral("%1 kind %2").arg(till).arg(kind);
        }
        queuedOnPort.clear();
        return out;
    }

    links::TBKelvoNet2& port = lines_.serial(0, 1);
    std::vector<std::pair<uint16_t, int>> queuedOnPort;
    QList<int> panelRewrites;
    tillstore::TActiveTills online;
    tillstore::TActiveTills* previousOnline;
    tillstore::TActiveTills* previousSeen;
};

TEST_F(TillManagerTest, MarksReachTheRecordsOnlyWhenApplied) {
    queueOnPort(3, tillstore::ukPLUs);
    queueOnPort(3, tillstore::ukTax);
    queueOnPort(4, tillstore::ukPLUs);
    TfrmUpdate w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Till manager"));
    EXPECT_EQ(TfrmUpdate::Instance(), &w);
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 4);
    EXPECT_EQ(w.UpdateBox(9)->text(), QStringLiteral("PLU"));
    EXPECT_EQ(w.UpdateBox(17), nullptr);

    selectOnly(w.ggTill, {3});
    w.UpdateBox(updates::ubStock)->click();
    selectOnly(w.ggTill, {4});
    w.UpdateBox(updates::ubFull)->click();
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(4), QStringLiteral("PLU"));
    EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(4), QStringLiteral("Full update"));
    EXPECT_EQ(rowOf(w.ggTill, 5, 1)->text(4), QStringLiteral(" <None>"));
    // "Full update" takes the single kinds out of reach.
    EXPECT_FALSE(w.UpdateBox(updates::ubTill)->isEnabled());
    EXPECT_TRUE(w.UpdateBox(updates::ubDequeue)->isEnabled());
    // Nothing is in the records before Apply.
    EXPECT_EQ(record(3).update(tillstore::ukPLUs), 0);
    EXPECT_EQ(record(4).update(tillstore::ukTill), 0);
    EXPECT_EQ(port.GetMessageCount(), 3);

    w.cmbApply->click();
    const TillStruct three = record(3);
    EXPECT_EQ(three.update(tillstore::ukPLUs), 1);
    EXPECT_EQ(three.pending(TillStruct::PendingPLUs, 0), -1);
    EXPECT_EQ(three.update(tillstore::ukTill), 0);
    // Till 4 is offline: its flags are all set, no queue is touched.
    for (int kind : {tillstore::ukTill, tillstore::ukPLUs, tillstore::ukKeypad, tillstore::ukSystem})
        EXPECT_EQ(record(4).update(kind), 1) << kind;
    // Online till 3's queued PLU messages are dropped, nothing else.
    EXPECT_EQ(stillQueued(), (QStringList{QStringLiteral("3 kind %1").arg(tillstore::ukTax),
                                          QStringLiteral("4 kind %1").arg(tillstore::ukPLUs)}));
    EXPECT_EQ(panelRewrites, QList<int>{0});
    // Apply cleared the selected row's marks and left the others.
    EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(4), QStringLiteral(" <None>"));
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(4), QStringLiteral("PLU"));
}

TEST_F(TillManagerTest, UpdatesCellTexts) {
    TfrmUpdate w;
    using namespace updates;
    const struct {
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0, " <None>"},
        {1u << ubFull | 1u << ubPriority, "Priority Send, Full update"},
        {1u << ubFull | 1u << ubDequeue | 1u << ubPending, "Full update, Clear pending, Dequeue msgs"},
        {1u << ubPending | 1u << ubTill | 1u << ubTax, "Clear pending, Till, Tax"},
        {1u << ubStock | 1u << ubMember | 1u << ubCalibration, "PLU, Member, Calibration"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.UpdatesText(c.flags), QString::fromLatin1(c.text)) << c.flags;
}

TEST_F(TillManagerTest, ClearPendingDropsTheQueueTwice) {
    record(3).setUpdate(tillstore::ukTax, 1);
    queueOnPort(3, tillstore::ukTax);
    queueOnPort(4, tillstore::ukTax);
    TfrmUpdate w;
    selectOnly(w.ggTill, {3});
    w.UpdateBox(updates::ubPending)->click();
    w.cmbOK->click();
    EXPECT_EQ(record(3).update(tillstore::ukTax), 0);
    EXPECT_EQ(stillQueued(), QStringList{QStringLiteral("4 kind %1").arg(tillstore::ukTax)});
    EXPECT_EQ(panelRewrites, (QList<int>{0, 0})) << "one drop for the pending flags, one for no other mark";
}

TEST_F(TillManagerTest, MixedSelectionShowsGrayedBoxes) {
    TfrmUpdate w;
    selectOnly(w.ggTill, {3});
    w.UpdateBox(updates::ubTax)->click();
    selectOnly(w.ggTill, {3, 4});
    EXPECT_EQ(w.UpdateBox(updates::ubTax)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w.UpdateBox(updates::ubTill)->checkState(), Qt::Unchecked);
    // Calibration is shown only for the second model.
    EXPECT_FALSE(w.UpdateBox(updates::ubCalibration)->isVisibleTo(&w));
    selectOnly(w.ggTill, {6});
    EXPECT_TRUE(w.UpdateBox(updates::ubCalibration)->isVisibleTo(&w));
    w.ggTill->clearSelection();
    EXPECT_FALSE(w.UpdateBox(updates::ubTax)->isEnabled());
}

TEST_F(TillManagerTest, OnlineStatesFollowTheOnlineList) {
    TfrmUpdate w;
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 3, 1)), QStringLiteral("Online"));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 4, 1)), QStringLiteral("Offline"));
    goOnline(4);
    online.TillOffline(3);
    EXPECT_TRUE(testsupport::waitFor([&] { return onlineOf(rowOf(w.ggTill, 4, 1)) == QStringLiteral("Online"); }, testsupport::WaitLimitAfter(3000)));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 3, 1)), QStringLiteral("Offline"));
    EXPECT_EQ(w.ggTill->topLevelItemCount(), 4);
    // A till recorded while the window is open gets a row.
    addTill(8, "Annex", 1);
    goOnline(8);
    ASSERT_TRUE(testsupport::waitFor([&] { return rowOf(w.ggTill, 8, 1) != nullptr; }, testsupport::WaitLimitAfter(3000)));
    EXPECT_EQ(rowOf(w.ggTill, 8, 1)->text(3), QStringLiteral(" <None>"));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 8, 1)), QStringLiteral("Online"));
}

TEST_F(TillManagerTest, MismatchUpgradeMarksOnlyUnmarkedSelectedRows) {
    TfrmUpdate w;
    ASSERT_EQ(w.ggFirmwareMismatch->topLevelItemCount(), 1);
    QTreeWidgetItem* row = rowOf(w.ggFirmwareMismatch, 5, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(4), tillstore::FormatCodeVersion(600, 0));
    EXPECT_EQ(row->text(5), tillstore::FormatCodeVersion(601, 0));
    EXPECT_FALSE(w.btnUpgrade->isEnabled());
    row->setSelected(true);
    ASSERT_TRUE(w.btnUpgrade->isEnabled());
    {
        BoxAnswer no(QMessageBox::No);
        w.btnUpgrade->click();
        EXPECT_TRUE(no.texts.value(0).startsWith(QStringLiteral("WARNING: selecting to upgrade the firmware")));
    }
    EXPECT_EQ(row->text(0), QString());
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.btnUpgrade->click();
    }
    EXPECT_EQ(row->text(0), QStringLiteral("*"));
    EXPECT_EQ(record(5).update(tillstore::ukCodeUpgrade), 0);
    w.cmbOK->click();
    EXPECT_EQ(record(5).update(tillstore::ukCodeUpgrade), 1);
}

TEST_F(TillManagerTest, ResetAndUpgradeOfTheFirstModel) {
    QByteArray image(1000, '\x55');
    image.replace(100, 10, QByteArray("6.02\x01KELVO", 10));
    home.write("code.com", image);
    home.write("junk.com", QByteArray(100, 'x'));
    TfrmUpdate w;
    // Tills 3, 4 and 5 are of the first model, 6 of the second.
    EXPECT_EQ(w.dextrel.list->topLevelItemCount(), 3);
    EXPECT_EQ(w.sorrel.list->topLevelItemCount(), 1);
    selectOnly(w.dextrel.list, {4});
    {
        BoxAnswer err(QMessageBox::Ok);
        EXPECT_FALSE(w.ChooseCodeFile(w.dextrel, home.file("junk.com")));
        EXPECT_EQ(err.texts, QStringList{QStringLiteral("Error: The file selected is not a valid Dextrel firmware file.")});
    }
    ASSERT_TRUE(w.ChooseCodeFile(w.dextrel, home.file("code.com")));
    EXPECT_TRUE(w.dextrel.file->text().startsWith(home.file("code.com") + QStringLiteral(" {")));
    ASSERT_TRUE(w.dextrel.upgrade->isEnabled());
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.dextrel.reset->click();
        w.dextrel.upgrade->click();
        ASSERT_EQ(yes.texts.size(), 2);
    }
    // One of two selected rows marked: the box is grayed.
    selectOnly(w.dextrel.list, {3, 4});
    EXPECT_EQ(w.dextrel.reset->checkState(), Qt::PartiallyChecked);
    w.cmbOK->click();
    const TillStruct four = record(4);
    EXPECT_EQ(four.update(tillstore::ukCodeReset), 1);
    EXPECT_EQ(four.update(tillstore::ukCodeUpgrade), 1);
    EXPECT_EQ(four.codeFile(), home.file("code.com"));
    EXPECT_EQ(four.requiredCodeVersion(), 602);
    EXPECT_EQ(record(3).update(tillstore::ukCodeReset), 0);
}

TEST_F(TillManagerTest, DecliningToDisableCodeUpgradesKeepsTheMarks) {
    TfrmUpdate w;
    rowOf(w.ggFirmwareMismatch, 5, 2)->setSelected(true);
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.btnUpgrade->click();
    }
    {
        BoxAnswer no(QMessageBox::No);
        w.chkRAMCodeUpgrades->click();
    }
    EXPECT_TRUE(w.chkRAMCodeUpgrades->isChecked());
    EXPECT_EQ(rowOf(w.ggFirmwareMismatch, 5, 2)->text(0), QStringLiteral("*"));
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.chkRAMCodeUpgrades->click();
    }
    EXPECT_EQ(rowOf(w.ggFirmwareMismatch, 5, 2)->text(0), QString());
    w.cmbOK->click();
    EXPECT_TRUE(services::MainState().noRamUpdates);
    EXPECT_EQ(record(5).update(tillstore::ukCodeUpgrade), 0);
}


namespace {

// Shows a list's filter bar from its pop-up menu's "Filter" item.
void showFilterBar(components::TdxTreeList* list) {
    ASSERT_NE(list->PopupMenu, nullptr);
    for (QAction* a : list->PopupMenu->actions())
        if (a->text() == QStringLiteral("Filter")) return a->trigger();
    FAIL() << "no Filter item";
}

template <typename T>
T* filterEditor(components::TdxTreeList* list, const char* column) {
    return list->parentWidget()->findChild<T*>(QStringLiteral("ggCol") + QLatin1String(column));
}

void leave(QWidget* editor) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(editor, &out);
}

} // namespace

// A row carries its till, whatever the list's order or filter: marks
// reach the till of the row marked, and the online state is a picture of
// the row's state.
TEST_F(TillManagerTest, RowsCarryTheirTillThroughSortingAndFiltering) {
    TfrmUpdate w;
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 4);
    // Offline tills first: the list opens sorted by its online column.
    EXPECT_EQ(w.ggTill->sortedColumn(), 0);
    EXPECT_EQ(w.ggTill->topLevelItem(3)->text(1), QStringLiteral("3"));
    const QList<QIcon> pictures = components::OnlineStatePictures();
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->icon(0).cacheKey(), pictures[1].cacheKey());
    EXPECT_EQ(rowOf(w.ggTill, 4, 1)->icon(0).cacheKey(), pictures[0].cacheKey());
    EXPECT_EQ(rowOf(w.dextrel.list, 3, 1)->icon(0).cacheKey(), pictures[1].cacheKey());

    w.ggTill->SortByColumn(2, components::csDown);   // by name, downwards
    EXPECT_EQ(w.ggTill->topLevelItem(0)->text(2), QStringLiteral("Terrace"));
    showFilterBar(w.ggTill);
    EXPECT_EQ(filterEditor<QLineEdit>(w.ggTill, "ggTill_Updates"), nullptr) << "the marks column is not filtered";
    auto* name = filterEditor<QLineEdit>(w.ggTill, "ggTill_Name");
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("LOU"));
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 1);
    w.ggTill->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(w.UpdateBox(updates::ubTax)->isEnabled()) << "Panel9 follows the selection";
    w.UpdateBox(updates::ubTax)->click();
    EXPECT_EQ(w.ggTill->topLevelItem(0)->text(4), QStringLiteral("Tax"));
    name->setText(QString());
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 4);
    EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(4), QStringLiteral("Tax"));
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(4), QStringLiteral(" <None>"));
    w.cmbOK->click();
    EXPECT_EQ(record(4).update(tillstore::ukTax), 1);
    for (uint16_t other : {3, 5, 6}) EXPECT_EQ(record(other).update(tillstore::ukTax), 0) << other;
}

// The lists' column layouts and filters, and the selections of the four
// lists, are there again when the window is opened the next time.
TEST_F(TillManagerTest, LayoutsFiltersAndSelectionsAreKeptForTheNextOpening) {
    const QString grids = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\");
    {
        TfrmUpdate w;
        w.ggTill->setColumnWidth(2, 233);
        w.ggTill->SortByColumn(1, components::csDown);
        w.ggFirmwareMismatch->setColumnWidth(3, 211);
        w.dextrel.list->header()->moveSection(w.dextrel.list->header()->visualIndex(2), 0);
        w.sorrel.list->setColumnWidth(5, 144);
        showFilterBar(w.ggTill);
        auto* name = filterEditor<QLineEdit>(w.ggTill, "ggTill_Name");
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("r"));
        leave(name);
        selectOnly(w.ggTill, {5});
        w.cmbOK->click();
    }
    auto& user = platform::SettingsStore::user();
    EXPECT_EQ(user.readInteger(grids + QStringLiteral("ggUM_Till"), QStringLiteral("ggTill_NameWidth")), 233);
    EXPECT_EQ(user.readInteger(grids + QStringLiteral("ggCodeMismatch"), QStringLiteral("ggFM_NameWidth")), 211);
    EXPECT_EQ(user.readInteger(grids + QStringLiteral("ggAllTills"), QStringLiteral("ggAllTills_NamePosition")), 0);
    EXPECT_EQ(user.readInteger(grids + QStringLiteral("ggAllSRTills"), QStringLiteral("ggAllSRTills_VersionWidth")), 144);
    EXPECT_EQ(user.readString(grids + QStringLiteral("ggTill"), QStringLiteral("ggColggTill_NameFilterText")),
              QStringLiteral("r"));

    TfrmUpdate w;
    EXPECT_EQ(w.ggTill->columnWidth(2), 233);
    EXPECT_EQ(w.ggTill->sortedColumn(), 1);
    EXPECT_EQ(w.ggTill->sortOrder(), components::csDown);
    EXPECT_EQ(w.ggFirmwareMismatch->columnWidth(3), 211);
    EXPECT_EQ(w.dextrel.list->header()->visualIndex(2), 0);
    EXPECT_EQ(w.sorrel.list->columnWidth(5), 144);
    // The filter is on again: Lounge has no "r". Highest ID first.
    auto* name = filterEditor<QLineEdit>(w.ggTill, "ggTill_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisibleTo(&w));
    EXPECT_EQ(name->text(), QStringLiteral("r"));
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 3);
    EXPECT_EQ(w.ggTill->topLevelItem(0)->text(1), QStringLiteral("6"));
    ASSERT_EQ(w.ggTill->selectedItems().size(), 1);
    EXPECT_EQ(w.ggTill->selectedItems().front()->text(1), QStringLiteral("5"));
}

// The window's panel sizes and the code-file edits' recent files come back
// at the next opening, per user under the forms key; a file picked from an
// edit's list reaches the selected rows as a typed one does.
TEST_F(TillManagerTest, PanelSizesAndRecentCodeFilesAreKeptForTheNextOpening) {
    QByteArray dextrelImage(1000, '\x55');
    dextrelImage.replace(100, 10, QByteArray("6.02\x01KELVO", 10));
    home.write("code.com", dextrelImage);
    QByteArray sorrelImage(1000, '\x55');
    sorrelImage.replace(200, 14, QByteArray("SR-1.02.03-KVZ"));
    home.write("code.bin", sorrelImage);
    const QString forms = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\");
    const auto total = [](const QSplitter* s) {
        int sum = 0;
        for (int size : s->sizes()) sum += size;
        return sum;
    };
    int systemHeight = 0, boxesWidth = 0, sorrelHeight = 0;
    QSize size;
    QString dextrelText, sorrelText;
    {
        TfrmUpdate w;
        // File mode has no update string.
        EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("Label2"))->isVisibleTo(&w));
        EXPECT_FALSE(w.txtUpdate->isVisibleTo(&w));
        w.resize(760, 560);
        w.show();
        size = w.size();
        const int startHeight = w.GroupBox4->height(), startWidth = w.Panel19->width();
        w.splData->setSizes({total(w.splData) - startHeight - 40, startHeight + 40});
        w.splManager->setSizes({total(w.splManager) - startWidth - 30, startWidth + 30});
        systemHeight = w.GroupBox4->height();
        boxesWidth = w.Panel19->width();
        EXPECT_EQ(systemHeight, startHeight + 40);
        EXPECT_EQ(boxesWidth, startWidth + 30);
        w.pgeManager->setCurrentIndex(1);
        ASSERT_TRUE(w.sorrel.group->isVisible());
        w.splCode->setSizes({total(w.splCode) - 140, 140});
        sorrelHeight = w.sorrel.group->height();
        ASSERT_TRUE(w.ChooseCodeFile(w.dextrel, home.file("code.com")));
        ASSERT_TRUE(w.ChooseCodeFile(w.sorrel, home.file("code.bin")));
        dextrelText = w.dextrel.file->text();
        sorrelText = w.sorrel.file->text();
        EXPECT_EQ(w.dextrel.file->Entries(), QStringList{dextrelText});
        w.pgeManager->setCurrentIndex(0);
        w.cmbCancel->click();
    }
    auto& user = platform::SettingsStore::user();
    EXPECT_EQ(user.readInteger(forms + QStringLiteral("TfrmUpdate"), QStringLiteral("GroupBox4.Height")), systemHeight);
    EXPECT_EQ(user.readInteger(forms + QStringLiteral("TfrmUpdate"), QStringLiteral("Panel19.Width")), boxesWidth);
    EXPECT_EQ(user.readInteger(forms + QStringLiteral("TfrmUpdate"), QStringLiteral("GroupBox1.Height")), sorrelHeight);
    EXPECT_EQ(user.readInteger(forms + QStringLiteral("TillManager"), QStringLiteral("GroupBox1.Height")), sorrelHeight);
    EXPECT_EQ(user.readString(forms + QStringLiteral("TillManager"), QStringLiteral("txtCodeVers.Item0")), dextrelText);
    EXPECT_EQ(user.readString(forms + QStringLiteral("TillManager"), QStringLiteral("txtSRCodeVers.Item0")), sorrelText);

    TfrmUpdate w;
    EXPECT_EQ(w.dextrel.file->Entries(), QStringList{dextrelText});
    EXPECT_EQ(w.sorrel.file->Entries(), QStringList{sorrelText});
    EXPECT_TRUE(w.sorrel.file->text().isEmpty());
    w.show();
    EXPECT_EQ(w.size(), size);
    EXPECT_EQ(w.GroupBox4->height(), systemHeight);
    EXPECT_EQ(w.Panel19->width(), boxesWidth);
    w.pgeManager->setCurrentIndex(1);
    EXPECT_EQ(w.sorrel.group->height(), sorrelHeight);
    selectOnly(w.sorrel.list, {6});
    EXPECT_FALSE(w.sorrel.upgrade->isEnabled());
    w.sorrel.file->editor()->setCurrentIndex(0);
    EXPECT_EQ(w.sorrel.file->text(), sorrelText);
    EXPECT_EQ(w.sorrel.rows[0]->RAMFileText, sorrelText);
    EXPECT_TRUE(w.sorrel.upgrade->isEnabled());
}

} // namespace

namespace {

// The cold-boot page over a local database of the test's own, reached the
// way the program reaches it: through the main window's general query.
class ColdBootPage : public TillManagerTest {
protected:
    ColdBootPage() : data(localdb::AliasFolder(false)), query(data.Database1) {
        data.Connect();
        // The columns the page reads, as the local tables hold them.
        exec("create table Clerks (ID integer primary key, Name varchar(100))");
        exec("create table tblBootLog (ID integer primary key autoincrement, DateTime timestamp, TillID integer, "
             "Version varchar(40), LastSaleID integer, LastClerkID integer, ResetType integer)");
        tillstore::SetClerkDatabase(&data.Database1);
        services::MainServices().generalQuery = [this] { return &query; };
        exec("insert into Clerks (ID, Name) values (0, 'Nobody')");
        exec("insert into Clerks (ID, Name) values (9, 'Ann')");
        boot("2026-03-04 09:15:00", 3, 9, 120, 0);
        boot("2026-03-04 17:40:00", 4, 0, 7, 1);
        boot("2026-03-04 23:59:59", 77, 9, 1, 0);   // a till without a record
        boot("2026-03-05 00:00:00", 3, 9, 121, 0);  // the next day
        platform::SettingsStore::machine().writeInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"),
                                                        QStringLiteral("TillManagerPageIndex"), 3);
    }
    ~ColdBootPage() override {
        services::MainServices().generalQuery = nullptr;
        tillstore::SetClerkDatabase(nullptr);
    }
    void exec(const QString& sql) {
        query.clear();
        query.add(sql);
        query.ExecSQL();
        query.Close();
    }
    void boot(const char* at, int till, int clerk, int sale, int type) {
        exec(QStringLiteral("insert into tblBootLog (DateTime, TillID, Version, LastSaleID, LastClerkID, ResetType) "
                            "values ('%1', %2, '', %3, %4, %5)").arg(QLatin1String(at)).arg(till).arg(sale).arg(clerk).arg(type));
    }
    static QStringList rows(const TfrmUpdate& w) {
        QStringList out;
        for (int i = 0; i < w.ggBoot->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = w.ggBoot->topLevelItem(i);
            out << QStringList{r->text(0), r->text(1), r->text(2), r->text(3), r->text(4)}.join('|');
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    testsupport::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0))};
    platform::ScopedClock scoped{&clock};
    localdb::LocalData data;
    platform::LocalQuery query;
};

TEST_F(ColdBootPage, OpensOnTheDaysBootsFilteredByTillAndClerk) {
    TfrmUpdate w;
    ASSERT_EQ(w.pgeManager->currentIndex(), 3);
    EXPECT_EQ(w.dedBootDate->date(), QDate(2026, 3, 4));
    // No saved choice: all tills, the clerk " <None>".
    EXPECT_EQ(w.cbxBootTill->currentText(), QStringLiteral(" <All>"));
    EXPECT_EQ(w.cbxBootClerk->currentText(), QStringLiteral(" <None>"));
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("17:40|Lounge|Unknown|7|Backoffice")});
    // The clerk row without an ID is gone from the table.
    EXPECT_EQ(w.cbxBootClerk->count(), 3);
    query.clear();
    query.add(QStringLiteral("select count(*) from Clerks where ID = 0"));
    query.Open();
    EXPECT_EQ(query.field(0).toInt(), 0);
    query.Close();

    w.cbxBootClerk->setCurrentIndex(w.cbxBootClerk->findData(-1));
    w.btnBootLoad->click();
    EXPECT_EQ(rows(w), (QStringList{QStringLiteral("09:15|Front Bar|Ann|120|Till"), QStringLiteral("17:40|Lounge|Unknown|7|Backoffice"),
                                    QStringLiteral("23:59|Unknown|Ann|1|Till")}));
    w.cbxBootTill->setCurrentIndex(w.cbxBootTill->findData(3));
    w.btnBootLoad->click();
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("09:15|Front Bar|Ann|120|Till")});
    w.dedBootDate->setDate(QDate(2026, 3, 6));
    EXPECT_TRUE(rows(w).isEmpty());
    // In file mode a double-click changes nothing.
    rowOf(w.ggTill, 3, 1)->setSelected(true);
    emit w.ggTill->itemDoubleClicked(rowOf(w.ggTill, 3, 1), 0);
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(2), QStringLiteral("Front Bar"));
}

TEST_F(ColdBootPage, TheChosenTillAndClerkAreKeptForTheNextVisit) {
    {
        TfrmUpdate w;
        w.cbxBootTill->setCurrentIndex(w.cbxBootTill->findData(4));
        w.cbxBootClerk->setCurrentIndex(w.cbxBootClerk->findData(-1));
    }
    TfrmUpdate w;
    EXPECT_EQ(w.cbxBootTill->currentData().toInt(), 4);
    EXPECT_EQ(w.cbxBootClerk->currentData().toInt(), -1);
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("17:40|Lounge|Unknown|7|Backoffice")});
}

} // namespace

namespace {

struct RenamingBackOffice : updates::TillManagerBackOffice {
    std::optional<std::pair<QString, QString>> TillByLogicalID(int32_t id) override {
        asked << id;
        return std::make_pair(QStringLiteral("Renamed"), QString());
    }
    // In SQL mode the rows are the back office's tills.
    std::vector<updates::TillManagerTill> Tills() override { return tills; }
    QList<int32_t> asked;
    std::vector<updates::TillManagerTill> tills{{3, 1, false, QStringLiteral("Front Bar"), QStringLiteral("Bar"), 0, 0},
                                                {4, 1, false, QStringLiteral("Lounge"), QStringLiteral("Bar"), 0, 0}};
};

// A program folder with the data-access stand-in in SQL mode and the
// back office's tills: 3 online here, 9 online at another server, 10 a
// second-model till that runs another code version than it should.
class SqlModeTillManager : public TillManagerTest {
protected:
    SqlModeTillManager() {
        platform::unloadLibraries();
        updates::SQLDataAccessCore::ResetForTests();
        qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
        qputenv("STANDIN_ONLINE", "9");
        QFile::copy(QStringLiteral(STANDIN_DIR "/current/libQuenby.so"), home.file("libQuenby.so"));
        updates::SetDataAccessLibraryPath(home.path() + "Quenby.dll");
        office.tills = {{3, 1, false, QStringLiteral("Front Bar"), QStringLiteral("Bar"), 600, 600},
                        {9, 1, true, QStringLiteral("Annex"), QString(), 600, 600},
                        {10, 13, false, QStringLiteral("Terrace"), QStringLiteral("Deck"), 600, 601}};
        updates::InstallTillManagerBackOffice(&office);
        tillstore::SystemSettings().setSqlMode(1);
    }
    ~SqlModeTillManager() override {
        tillstore::SystemSettings().setSqlMode(0);
        updates::InstallTillManagerBackOffice(nullptr);
        platform::unloadLibraries();
        updates::SQLDataAccessCore::ResetForTests();
        qunsetenv("STANDIN_LOG");
        qunsetenv("STANDIN_ONLINE");
    }
    // The library's calls so far, once the data-access worker has made
    // every call the window handed it.
    QStringList calls() {
        EXPECT_TRUE(testsupport::waitFor([] { return services::DataAccessWorker().Waiting() == 0; }));
        QStringList out = QString::fromLatin1(home.read("calls.log")).split('\n');
        out.removeAll(QString());
        out.removeAll(QStringLiteral("Quenby:unload"));
        QFile::remove(home.file("calls.log"));
        return out;
    }
    RenamingBackOffice office;
};

TEST_F(SqlModeTillManager, RowsComeFromTheBackOfficeWithTheirOnlineState) {
    TfrmUpdate w;
    ASSERT_EQ(w.ggTill->topLevelItemCount(), 3) << "the till store's own tills are not listed";
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 3, 1)), QStringLiteral("Online"));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 9, 1)), QStringLiteral("Elsewhere"));
    EXPECT_EQ(rowOf(w.ggTill, 9, 1)->text(3), QStringLiteral(" <None>"));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 10, 1)), QStringLiteral("Offline"));
    EXPECT_EQ(rowOf(w.ggTill, 10, 1)->text(3), QStringLiteral("Deck"));
    EXPECT_EQ(w.ggFirmwareMismatch->topLevelItemCount(), 1) << "till 10 runs 600 and should run 601";
    EXPECT_TRUE(w.cbxExclusiveUpdate->isHidden());
    EXPECT_FALSE(w.txtUpdate->isHidden());
    EXPECT_EQ(w.UpdateBox(updates::ubStock)->text(), QStringLiteral("Stock"));
    selectOnly(w.ggTill, {9});
    EXPECT_FALSE(w.UpdateBox(updates::ubPriority)->isHidden());

    // The back office's online list decides "Elsewhere" when refreshed.
    qputenv("STANDIN_ONLINE", "10");
    w.RefreshOnlineStates();
    EXPECT_TRUE(testsupport::waitFor([&] { return onlineOf(rowOf(w.ggTill, 10, 1)) == QStringLiteral("Elsewhere"); }));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 9, 1)), QStringLiteral("Offline"));
    EXPECT_EQ(onlineOf(rowOf(w.ggTill, 3, 1)), QStringLiteral("Online"));
}

TEST_F(SqlModeTillManager, ApplyQueuesBackOfficeRowsPerTillOrForAllTillsAtOnce) {
    {
        TfrmUpdate w;
        w.chkEnableUpdates->setChecked(true);
        w.txtUpdate->setText(QStringLiteral("100,101"));
        selectOnly(w.ggTill, {9});
        w.UpdateBox(updates::ubStock)->click();
        {
            BoxAnswer ok(QMessageBox::Ok);
            w.UpdateBox(updates::ubPriority)->click();
        }
        w.UpdateBox(updates::ubTax)->click();
        selectOnly(w.ggTill, {3});
        w.UpdateBox(updates::ubPending)->click();
        calls();
        queueOnPort(3, tillstore::ukTax);
        queueOnPort(9, tillstore::ukTax);
        w.cmbApply->click();
        EXPECT_EQ(calls(), QStringList({QStringLiteral("Quenby:RemoveTillUpdate(3,0)"),
                                        QStringLiteral("Quenby:SetTillUpdate2(9,9,100,101,100)"),
                                        QStringLiteral("Quenby:SetTillUpdate2(9,2,,100)"),
                                        QStringLiteral("Quenby:RequestTillUpdates2")}));
        EXPECT_EQ(stillQueued(), QStringList{QStringLiteral("9 kind %1").arg(tillstore::ukTax)})
            << "only till 3 is online here";
        EXPECT_EQ(panelRewrites, QList<int>{0});

        // Every row selected: the first row's marks, once, for till 0.
        w.ggTill->selectAll();
        w.UpdateBox(updates::ubTill)->click();
        w.chkEnableUpdates->setChecked(false);
        w.cmbApply->click();
        EXPECT_EQ(calls(), QStringList({QStringLiteral("Quenby:SetTillUpdate2(0,8,,0)"),
                                        QStringLiteral("Quenby:ProcessPriorityUpdates2")}));
        // Nothing marked: no request at all.
        w.cmbApply->click();
        EXPECT_TRUE(calls().isEmpty());
    }
    // An empty back office list makes no request.
    office.tills.clear();
    TfrmUpdate empty;
    empty.ggTill->selectAll();
    calls();
    empty.cmbApply->click();
    EXPECT_TRUE(calls().isEmpty());
}

// The code page's marks in SQL mode: the mismatch page's upgrades before
// the data rows, then RAM resets and upgrades, each at priority; an upgrade
// first names its image and version to the back office.
TEST_F(SqlModeTillManager, CodeMarksQueueUpgradesAndResetsThroughTheDataAccessModule) {
    QByteArray image(1000, '\x55');
    image.replace(100, 10, QByteArray("6.02\x01KELVO", 10));
    home.write("code.com", image);
    TfrmUpdate w;
    w.chkEnableUpdates->setChecked(true);
    QTreeWidgetItem* mismatch = rowOf(w.ggFirmwareMismatch, 10, 2);
    ASSERT_NE(mismatch, nullptr);
    mismatch->setSelected(true);
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.btnUpgrade->click();
    }
    selectOnly(w.dextrel.list, {9});
    ASSERT_TRUE(w.ChooseCodeFile(w.dextrel, home.file("code.com")));
    {
        BoxAnswer yes(QMessageBox::Yes);
        w.dextrel.reset->click();
        w.dextrel.upgrade->click();
    }
    // Till 3 is marked for an upgrade whose image does not scan.
    home.write("junk.com", QByteArray(100, 'x'));
    w.dextrel.rows[0]->UpgradeMark = QStringLiteral("*");
    w.dextrel.rows[0]->RAMFileText = home.file("junk.com");
    ASSERT_EQ(w.dextrel.rows[0]->ID, 3u);
    selectOnly(w.ggTill, {3});
    w.UpdateBox(updates::ubTax)->click();
    calls();
    w.cmbApply->click();
    EXPECT_EQ(calls(), QStringList({QStringLiteral("Quenby:SetTillUpdate2(10,1,,100)"),
                                    QStringLiteral("Quenby:SetTillUpdate2(3,2,,0)"),
                                    QStringLiteral("Quenby:SetTillUpdate2(9,14,,100)"),
                                    QStringLiteral("Quenby:TillInformationSet(9,,,,,,%1,66138)").arg(home.file("code.com")),
                                    QStringLiteral("Quenby:SetTillUpdate2(9,1,,100)"),
                                    QStringLiteral("Quenby:RequestTillUpdates2")}));
    // The marks are gone with the apply.
    w.cmbApply->click();
    EXPECT_TRUE(calls().isEmpty());
}

// Behind the back-office seam a double-click opens the till-modify module
// for the till and shows the till's new name and location.
TEST_F(TillManagerTest, DoubleClickOpensTheTillModifyModuleInSqlMode) {
    platform::unloadLibraries();
    updates::SQLDataAccessCore::ResetForTests();
    qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_DIR "/current/libWelmont.so"), home.file("libWelmont.so")));
    RenamingBackOffice office;
    updates::InstallTillManagerBackOffice(&office);
    tillstore::SystemSettings().setSqlMode(1);
    {
        TfrmUpdate w;
        // Two rows selected: nothing.
        selectOnly(w.ggTill, {3, 4});
        emit w.ggTill->itemDoubleClicked(rowOf(w.ggTill, 3, 1), 0);
        EXPECT_TRUE(office.asked.isEmpty());
        selectOnly(w.ggTill, {4});
        emit w.ggTill->itemDoubleClicked(rowOf(w.ggTill, 4, 1), 0);
        EXPECT_EQ(office.asked, QList<int32_t>{4});
        EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(2), QStringLiteral("Renamed"));
        EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(3), QStringLiteral(" <None>"));
    }
    tillstore::SystemSettings().setSqlMode(0);
    updates::InstallTillManagerBackOffice(nullptr);
    platform::unloadLibraries();
    qunsetenv("STANDIN_LOG");
    QStringList calls = QString::fromLatin1(home.read("calls.log")).split('\n');
    calls.removeAll(QString());
    EXPECT_EQ(calls.value(0), QStringLiteral("Welmont:TillLogicalInvokeDialogHandle(window,4)"));
}

} // namespace

namespace {

TEST_F(TillManagerTest, PopupChoicesAndSelectionsKeptForTheNextOpening) {
    {
        TfrmUpdate w;
        using RC = TfrmUpdate::RowChoice;
        TfrmUpdate::SelectRows(w.ggTill, RC::Offline, true, false);
        EXPECT_EQ(w.ggTill->selectedItems().size(), 3);   // 4, 5 and 6
        TfrmUpdate::SelectRows(w.ggTill, RC::Online, true, false);
        TfrmUpdate::SelectRows(w.ggTill, RC::Offline, false, false);
        ASSERT_EQ(w.ggTill->selectedItems().size(), 1);
        EXPECT_EQ(w.ggTill->selectedItems().front()->text(1), QStringLiteral("3"));
        TfrmUpdate::SelectRows(w.dextrel.list, RC::All, true, true);
        TfrmUpdate::SelectRows(w.dextrel.list, RC::Online, false, true);
        EXPECT_EQ(w.dextrel.list->selectedItems().size(), 2);
        w.cmbOK->click();
    }
    TfrmUpdate w;
    ASSERT_EQ(w.ggTill->selectedItems().size(), 1);
    EXPECT_EQ(w.ggTill->selectedItems().front()->text(1), QStringLiteral("3"));
    EXPECT_EQ(w.dextrel.list->selectedItems().size(), 2);
    EXPECT_TRUE(w.ggFirmwareMismatch->selectedItems().isEmpty());
}

} // namespace
