// The till setup dialog in the real program: opened by launch command 2 over
// the main window's local endpoint; its OK makes the copies the program's
// live stores.
#include <gtest/gtest.h>
#include <memory>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "setup/tills/fTills.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/recordstores.h"

namespace {

class TillDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmTills> {};

} // namespace

TEST_F(TillDialogInProgram, LaunchCommandTwoOpensItAndItsOKMakesTheCopiesLive) {
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->tills();
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(2); },
                         [](setup::tills::TfrmTills& d) {
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("Till Setup"));
                             d.cmbOK->click();
                         }));
    EXPECT_NE(&tillstore::RecordStores::instance()->tills(), before) << "the copy became the live store";
}
