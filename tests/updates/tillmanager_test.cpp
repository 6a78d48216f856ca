// The till manager through its widgets: marks collected in the rows, carried
// into the till records only by OK or Apply, online states that follow the
// online-till list, and the code pages' marks.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "platform/settings.h"
#include "services/mainstate.h"
#include "tests/support/waitfor.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "updates/fUpdate.h"
#include "updates/updateframe.h"

namespace {

// The online-till list over the test's own till store.
tillstore::TActiveTills::Setup storeSetup() {
    tillstore::TActiveTills::Setup setup;
    setup.tillStore = &tillstore::RecordStores::instance()->tills();
    return setup;
}

using tillstore::TillStruct;
using updates::TfrmUpdate;

// Slot 0 holds a port; the dequeues asked of it are kept.
struct DequeueSlots : senderfixture::FakeSlots {
    mutable QStringList dequeues;
    void DeviceDeQueue(uint16_t tillId, const tillstore::SRMStruct&) const override {
        dequeues << QStringLiteral("all %1").arg(tillId);
    }
    void DeviceTagDeQueue(uint16_t tillId, int kind, const tillstore::SRMStruct&) const override {
        dequeues << QStringLiteral("kind %1 %2").arg(kind).arg(tillId);
    }
};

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
        slots_.table[0] = {true, true, 0};
        updates::InstallPortSlotDirectory(&slots_);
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
        updates::InstallPortSlotDirectory(nullptr);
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
    void selectOnly(QTreeWidget* list, std::initializer_list<uint16_t> ids, int idColumn = 1) {
        list->clearSelection();
        for (uint16_t id : ids) rowOf(list, id, idColumn)->setSelected(true);
    }

    DequeueSlots slots_;
    tillstore::TActiveTills online;
    tillstore::TActiveTills* previousOnline;
    tillstore::TActiveTills* previousSeen;
};

TEST_F(TillManagerTest, MarksReachTheRecordsOnlyWhenApplied) {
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
    EXPECT_TRUE(slots_.dequeues.isEmpty());

    w.cmbApply->click();
    const TillStruct three = record(3);
    EXPECT_EQ(three.update(tillstore::ukPLUs), 1);
    EXPECT_EQ(three.pending(TillStruct::PendingPLUs, 0), -1);
    EXPECT_EQ(three.update(tillstore::ukTill), 0);
    // Till 4 is offline: its flags are all set, no queue is touched.
    for (int kind : {tillstore::ukTill, tillstore::ukPLUs, tillstore::ukKeypad, tillstore::ukSystem})
        EXPECT_EQ(record(4).update(kind), 1) << kind;
    EXPECT_EQ(slots_.dequeues, QStringList{QStringLiteral("kind 9 3")});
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
    TfrmUpdate w;
    selectOnly(w.ggTill, {3});
    w.UpdateBox(updates::ubPending)->click();
    w.cmbOK->click();
    EXPECT_EQ(record(3).update(tillstore::ukTax), 0);
    EXPECT_EQ(slots_.dequeues, (QStringList{QStringLiteral("all 3"), QStringLiteral("all 3")}));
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
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(0), QStringLiteral("Online"));
    EXPECT_EQ(rowOf(w.ggTill, 4, 1)->text(0), QStringLiteral("Offline"));
    goOnline(4);
    online.TillOffline(3);
    EXPECT_TRUE(testsupport::waitFor([&] { return rowOf(w.ggTill, 4, 1)->text(0) == QStringLiteral("Online"); }, 3000));
    EXPECT_EQ(rowOf(w.ggTill, 3, 1)->text(0), QStringLiteral("Offline"));
    EXPECT_EQ(w.ggTill->topLevelItemCount(), 4);
    // A till recorded while the window is open gets a row.
    addTill(8, "Annex", 1);
    goOnline(8);
    ASSERT_TRUE(testsupport::waitFor([&] { return rowOf(w.ggTill, 8, 1) != nullptr; }, 3000));
    EXPECT_EQ(rowOf(w.ggTill, 8, 1)->text(3), QStringLiteral(" <None>"));
    EXPECT_EQ(rowOf(w.ggTill, 8, 1)->text(0), QStringLiteral("Online"));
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

} // namespace
