// The member dialog in the real program: opened by launch command 6 over the
// main window's local endpoint; customers its wizard makes reach the
// program's customer store and tblCustomer only through its OK.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fMemberWizard.h"
#include "tests/program/dialoginprogram.h"
#include "tillstore/staffrecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

namespace {

class MemberDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmMember> {};

// Probes record numbers from 1 up to, but not including, Capacity() and skips those for which
// FindRecord gives null, so gaps do no harm and the IDs come back in record order. An empty store
// gives an empty vector.
std::vector<uint32_t> liveMemberIds() {
    std::vector<uint32_t> ids;
    tillstore::ListStruct& c = tillstore::RecordStores::instance()->customers();
    for (uint32_t r = 1; r < c.Capacity(); ++r)
        if (uint8_t* p = c.FindRecord(r))
            ids.push_back(tillstore::CustomerStruct(platform::ByteView(p, tillstore::CustomerStruct::Size)).MemberID());
    return ids;
}

} // namespace

TEST_F(MemberDialogInProgram, LaunchCommandSixOpensItAndItsOKSavesTheWizardsMembers) {
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(6); },
                         [](setup::tills::TfrmMember& d) {
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("Member Setup"));
                             // Set before btnWizard is clicked, since that click runs it: the row
                             // count is checked straight after the click.
                             d.RunWizard = [](setup::tills::TfrmMemberWizard& w) {
                                 // 100 and 0 in the two number fields make a single member with ID
                                 // 100, so one row is expected in the dialog and one ID in the
                                 // store after OK.
                                 w.txtLoyNo->setText(QStringLiteral("100"));
                                 w.txtLoyNo2->setText(QStringLiteral("0"));
                                 w.cmbOK->click();
                                 return w.result();
                             };
                             ASSERT_TRUE(d.btnWizard->isEnabled());
                             d.btnWizard->click();
                             EXPECT_EQ(d.tblMember->RowList.size(), 1u);
                             EXPECT_TRUE(liveMemberIds().empty()) << "nothing is live before OK";
                             d.cmbOK->click();
                         }));
    EXPECT_EQ(liveMemberIds(), std::vector<uint32_t>{100});
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    // OK has to write two places, the customer store checked above and the SQL table read here.
    // Field numbers follow the select list: 0 is MemberID, 1 is Name.
    platform::LocalQuery q(data->Database1);
    q.add(QStringLiteral("select MemberID, Name from tblCustomer"));
    q.Open();
    // Ends the test when the table is empty, so that the field reads below have a row to read.
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).toInt(), 100);
    EXPECT_TRUE(q.field(1).toString().startsWith(QStringLiteral("Customer "))) << q.field(1).toString().toStdString();
    q.Close();
}
