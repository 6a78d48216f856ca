// The system setup dialog in the real program: opened by launch command 7
// over the main window's local endpoint and by the "System" tool button;
// its OK commits into the program's own settings block and till store, its
// Cancel leaves them, and the program's RPL imports wait while it is open.
#include <gtest/gtest.h>
#include <memory>
#include <QPushButton>
#include <QTreeWidget>

#include "components/recordgrid.h"
#include "components/toolbuttons.h"
#include "setup/system/fSystem.h"
#include "setup/rpl/rplimport.h"
#include "setup/tills/fArea.h"
#include "shell/logon.h"
#include "tests/program/dialoginprogram.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace {

class SystemDialogInProgram : public programtest::DialogInProgram<setup::system::TfrmSystem> {};

} // namespace

TEST_F(SystemDialogInProgram, LaunchCommandSevenOpensItAndItsOKCommitsTheSettingsAndTheTills) {
    tillstore::Record<tillstore::TillStruct> till;
    till.setTillId(4);
    till.setName(QStringLiteral("Till 4"));
    tillstore::RecordStores::instance()->tills().AddRecord(till.data(), till.data(), false);
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->tills();
    bool held = false;
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(7); },
                         [&](setup::system::TfrmSystem& d) {
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("System Setup"));
                             held = setup::rpl::RPLImportsHeld();
                             d.ClickNode(d.FindNode(65));
                             d.cmbOK->click();
                         }));
    EXPECT_TRUE(held) << "imports wait while the dialog is open";
    EXPECT_FALSE(setup::rpl::RPLImportsHeld());
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 1);
    const tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    EXPECT_NE(&tills, before) << "the copy became the live store";
    uint8_t* p = tills.FindRecord(4);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)).update(7), 0);
}

TEST_F(SystemDialogInProgram, TheSystemToolButtonOpensItAndCancelKeepsTheLiveData) {
    components::TToolbarButton97* button = nullptr;
    for (auto* b : window->findChildren<components::TToolbarButton97*>())
        if (b->Tag() == 107) button = b;
    ASSERT_NE(button, nullptr);
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->tills();
    ASSERT_TRUE(whenOpen([&] { button->click(); },
                         [](setup::system::TfrmSystem& d) {
                             d.ClickNode(d.FindNode(65));
                             d.cmbCancel->click();
                         }));
    EXPECT_EQ(&tillstore::RecordStores::instance()->tills(), before);
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 0);
}

TEST_F(SystemDialogInProgram, ItsClerkTypeAndRulePagesReachTheProgramsStoresAtOK) {
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(7); },
                         [&](setup::system::TfrmSystem& d) {
                             d.SelectNode(d.FindNode(44));
                             auto* types = d.findChild<components::TOvcCustomTable1*>(QStringLiteral("ggCTList"));
                             ASSERT_NE(types, nullptr);
                             types->btnAdd->click();
                             d.SelectNode(d.FindNode(47));
                             auto* rules = d.findChild<components::TOvcCustomTable1*>(QStringLiteral("ggDiscountRules"));
                             ASSERT_NE(rules, nullptr);
                             rules->btnAdd->click();
                             d.cmbOK->click();
                         }));
    tillstore::RecordStores& stores = *tillstore::RecordStores::instance();
    EXPECT_NE(stores.store(tillstore::StoreKind::ClerkType).FindRecord(1), nullptr);
    EXPECT_NE(stores.store(tillstore::StoreKind::Rule).FindRecord(1), nullptr);
}

namespace {

class LocationDialogForClerk : public programtest::DialogInProgram<setup::tills::TfrmArea> {
protected:
    ~LocationDialogForClerk() override { shell::LogOffClerk(); }
};

} // namespace

// The access byte a clerk type holds for "Locations" (area 4): 2 opens the
// location dialog read-only, 1 (hide) leaves its OK alone.
TEST_F(LocationDialogForClerk, AClerkTypeWithLocationsReadOnlyOpensTheLocationDialogWithOKDisabled) {
    for (uint8_t level : {uint8_t(2), uint8_t(1)}) {
        shell::AccessRights rights{};
        rights[4] = level;
        shell::LogonClerk().Rights = rights;
        bool okEnabled = level == 2;
        ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(3); },
                             [&](setup::tills::TfrmArea& d) {
                                 okEnabled = d.cmbOK->isEnabled();
                                 d.cmbCancel->click();
                             }));
        EXPECT_EQ(okEnabled, level != 2) << int(level);
    }
}
