// The clerk dialog in the real program: opened by launch command 5 over the
// main window's local endpoint, its OK saving a new clerk into the program's
// Clerks table and flagging the clerk on every till.
#include <gtest/gtest.h>
#include <memory>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "setup/tills/fClerk.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

class ClerkDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmClerk> {};

} // namespace

TEST_F(ClerkDialogInProgram, LaunchCommandFiveOpensItAndItsOKWritesTheClerksTable) {
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(5); },
                         [](setup::tills::TfrmClerk& d) {
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("Clerk Setup"));
                             d.ggClerkList->btnAdd->click();
                             EXPECT_EQ(d.ggClerkList->RowList.size(), 1u);
                             d.cmbOK->click();
                         }));
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    platform::LocalQuery q(data->Database1);
    q.add(QStringLiteral("select ID, Name from Clerks"));
    q.Open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).toInt(), 1);
    EXPECT_EQ(q.field(1).toString(), QStringLiteral("Clerk 1"));
    q.Close();
}
