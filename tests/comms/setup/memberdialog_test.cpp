// The member settings dialog over the settings block and the till store:
// what OK stores, when it rebuilds the room interface and which till
// updates it flags.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "comms/setup/fOLoyalty.h"
#include "tests/comms/setup/commssite.h"

using namespace comms::setup;
using namespace commstest;

namespace {

constexpr int AreaKind = 5, SystemKind = 7, MembersKind = 11;

struct Marks {
    bool area, system, members;
    bool operator==(const Marks&) const = default;
};
Marks marksOf(const CommsSite& site) {
    const tillstore::TillStruct t = site.till(2);
    return {t.update(AreaKind) != 0, t.update(SystemKind) != 0, t.update(MembersKind) != 0};
}

void select(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

struct Room {
    Room() {
        RoomInterfaceRebuild() = [this] {
            ++rebuilds;
            port = tillstore::SystemSettings().roomInterfacePort();
            baud = tillstore::SystemSettings().roomInterfaceBaudIndex();
        };
    }
    ~Room() { RoomInterfaceRebuild() = nullptr; }
    int rebuilds = 0, port = -1, baud = -1;
};

void storeMemberSettings() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.setMemberLink1On(1);
    s.setLoyaltyDialogChoice(2);
    s.setCardApprovalDelay(20);
    s.setMemberData(1);
    s.setRoomInterfacePort(3);
    s.setRoomInterfaceBaudIndex(3);
    s.setRoomInterfaceAmountLimit(500);
}

} // namespace

TEST(MemberDialog, ComPortsOutsideOneToTwelveAreNotOfferedAndPortTwelveIsOfferedAsItself) {
    CommsSite site;
    site.serialPorts({"COM3", "COM12", "COM14"});
    storeMemberSettings();
    TfrmOLoyalty d;
    QStringList offered;
    for (int i = 0; i < d.cbxComPort->count(); ++i) offered << d.cbxComPort->itemText(i);
    EXPECT_EQ(offered, QStringList({"COM3", "COM12"}));
    EXPECT_EQ(d.cbxComPort->currentText(), "COM3");
    EXPECT_EQ(d.cbxLineFormat->currentText(), "Account: Member ID, Member Name, Balance, Limit");
    EXPECT_EQ(d.cbxBaud->currentText(), "9600");
    EXPECT_EQ(d.txtTimeout->text(), "20");
    EXPECT_TRUE(d.rbFromHost->isChecked());
    EXPECT_EQ(d.pgeMode->currentIndex(), 0);
    select(d.cbxMode, "Room charge interface");
    EXPECT_EQ(d.pgeMode->currentIndex(), 1);
}

TEST(MemberDialog, OkStoresTheChangesAndFlagsTheUpdatesTheyNeed) {
    struct Case {
        const char* what;
        std::function<void(TfrmOLoyalty&)> edit;
        Marks marks;
        int rebuilds;
    };
    const Case cases[] = {
        {"line format only", [](TfrmOLoyalty& d) { d.cbxLineFormat->setCurrentIndex(0); }, {false, false, false}, 0},
        {"time-out", [](TfrmOLoyalty& d) { d.txtTimeout->setText("45"); }, {false, true, false}, 0},
        {"time-out not a number", [](TfrmOLoyalty& d) { d.txtTimeout->setText("x"); }, {false, false, false}, 0},
        {"data stored at till", [](TfrmOLoyalty& d) { d.rbAtTill->setChecked(true); }, {true, false, true}, 0},
        {"baud only", [](TfrmOLoyalty& d) { select(d.cbxBaud, "19200"); }, {false, false, false}, 1},
        {"loyalty engine off", [](TfrmOLoyalty& d) {
             select(d.cbxMode, "Room charge interface");
             d.chkLoyaltyEnabled->setChecked(false);
         }, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        CommsSite site;
        site.serialPorts({"COM3", "COM4"});
        storeMemberSettings();
        Room room;
        QFile::remove(tillstore::SystemSettingsPath());
        {
            TfrmOLoyalty d;
            c.edit(d);
            QTest::mouseClick(d.cmbOK, Qt::LeftButton);
        }
        SCOPED_TRACE(c.what);
        const QString what = QLatin1String(c.what);
        EXPECT_EQ(marksOf(site), c.marks);
        EXPECT_EQ(room.rebuilds, c.rebuilds);
        const tillstore::SystemSettingsStruct file = site.settingsFile();
        for (const tillstore::SystemSettingsStruct& s : {tillstore::SystemSettings(), file}) {
            EXPECT_EQ(s.loyaltyDialogChoice(), what == "line format only" ? 0 : 2);
            EXPECT_EQ(s.cardApprovalDelay(), what == "time-out" ? 45 : 20);
            EXPECT_EQ(s.memberData(), what == "data stored at till" ? 0 : 1);
            EXPECT_EQ(s.roomInterfaceBaudIndex(), what == "baud only" ? 4 : 3);
            EXPECT_EQ(s.roomInterfacePort(), 3);
            EXPECT_EQ(s.memberLink1On(), what == "loyalty engine off" ? 0 : 1);
        }
        if (c.rebuilds) {
            EXPECT_EQ(room.port, 3);
            EXPECT_EQ(room.baud, 4);
        }
    }
}

TEST(MemberDialog, CancelChangesNothingAndTheProgramPathsComeFromThePicker) {
    CommsSite site;
    storeMemberSettings();
    const tillstore::SystemSettingsStruct before = tillstore::SystemSettings();
    {
        TfrmOLoyalty d;
        d.ChooseProgram = [](const QString&) { return QStringLiteral("/opt/node/loyalty"); };
        QTest::mouseClick(d.btnLoyaltyProgram, Qt::LeftButton);
        EXPECT_EQ(d.txtLoyaltyProgram->text(), "/opt/node/loyalty");
        d.txtTimeout->setText("99");
        QTest::mouseClick(d.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tillstore::SystemSettings().data()), 4152),
              QByteArray(reinterpret_cast<const char*>(before.data()), 4152));
    {
        TfrmOLoyalty d;
        EXPECT_EQ(d.txtAccountProgram->text(), "None");
        d.ChooseProgram = [](const QString&) { return QStringLiteral("/opt/node/accounts"); };
        QTest::mouseClick(d.btnAccountProgram, Qt::LeftButton);
        d.chkAccountEnabled->setChecked(true);
        QTest::mouseClick(d.cmbOK, Qt::LeftButton);
    }
    EXPECT_EQ(tillstore::SystemSettings().memberLink0Path(), "/opt/node/accounts");
    EXPECT_EQ(tillstore::SystemSettings().memberLink0On(), 1);
    EXPECT_EQ(tillstore::SystemSettings().memberLink1Path(), "");
}
