// The combo wizard in the real program: the product dialog, opened by launch
// command 4, runs it from its "Combo wizard" button; what Finish makes is
// live in the program's stores once the product dialog's OK has saved it.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTimer>

#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "setup/tills/fComboWizard.h"
#include "setup/tills/fPLU.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/productform.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"

namespace {

class ComboWizardInProgram : public programtest::DialogInProgram<setup::tills::TfrmPLU> {};

} // namespace

TEST_F(ComboWizardInProgram, TheProductDialogsButtonOpensItAndOKMakesTheFamilyLive) {
    // Set by the timer handler below and checked after the product dialog is gone, so a wizard
    // that never appeared fails the test.
    bool finished = false;
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(4); },
                         [&](setup::tills::TfrmPLU& d) {
                             setup::tills::PLUFormControls& ui = testsupport::PLUControls(d);
                             // click() does nothing on a disabled button, so without this check
                             // the wizard would simply not open.
                             ASSERT_TRUE(ui.btnUpgrade->isEnabled());
                             // The wizard is modal: it is driven once it is up.
                             QTimer poll;
                             poll.setInterval(20);
                             QObject::connect(&poll, &QTimer::timeout, [&] {
                                 setup::tills::TfrmComboWizard* w = setup::tills::TfrmComboWizard::Instance();
                                 // Ticks that come before the wizard exists and is visible do
                                 // nothing and leave the timer running for another try.
                                 if (!w || !w->isVisible() || finished) return;
                                 // The timer is stopped and the flag set before the clicks, so a
                                 // tick delivered while they run cannot drive the wizard twice.
                                 poll.stop();
                                 finished = true;
                                 // No other wizard button is pressed: these five clicks must take
                                 // it through to its end.
                                 for (int i = 0; i < 5; ++i) w->btnNext->click();
                             });
                             // Started before the click below, which blocks in the modal wizard;
                             // the ticks arrive through the wizard's own event loop.
                             poll.start();
                             ui.btnUpgrade->click();
                             // Read before OK, while the dialog still holds the grid; the stores
                             // are examined only after the save.
                             EXPECT_EQ(ui.ggPLUList->RowList.size(), 16u);
                             d.cmbOK->click();
                         }));
    EXPECT_TRUE(finished);
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    int plus = 0;
    int32_t cursor;
    // First sets the cursor, which starts uninitialised, so it must precede Next; a null from Next
    // ends the walk.
    st->store(tillstore::StoreKind::PLU).First(cursor);
    while (uint8_t* p = st->store(tillstore::StoreKind::PLU).Next(cursor))
        if (tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size)).number() != 0) ++plus;
    // Records numbered 0 are not counted, so the 16 grid rows must match 16 numbered records.
    EXPECT_EQ(plus, 16);
    uint8_t* rule = st->store(tillstore::StoreKind::Rule).FindRecord(2);
    // The struct reads the record's bytes in place, so a missing record has to stop the test here.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(tillstore::RuleStruct(platform::ByteView(rule, tillstore::RuleStruct::Size)).name(), QStringLiteral("MedCombo"));
    uint8_t* upsize = st->store(tillstore::StoreKind::Upsize).FindRecord(2);
    ASSERT_NE(upsize, nullptr);
    EXPECT_EQ(tillstore::UpsizeStruct(platform::ByteView(upsize, tillstore::UpsizeStruct::Size)).name(),
              QStringLiteral("ComboSml->Lrg"));
}
