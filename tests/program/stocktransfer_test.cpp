// The stock movement dialog in the real program: the location dialog,
// opened by launch command 3, adds a movement from its movements page; a
// completed transfer to outside the site takes its quantity off the
// location's stock in the program's local tables.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "setup/tills/fArea.h"
#include "setup/tills/fTransfer.h"
#include "tests/program/dialoginprogram.h"
#include "tillstore/attacheddata.h"

namespace {

class StockTransferInProgram : public programtest::DialogInProgram<setup::tills::TfrmArea> {};

} // namespace

TEST_F(StockTransferInProgram, ACompletedTransferToOutsideLowersTheLocationsStock) {
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    data->Database1.exec("insert into tblIngredients (ID, Name, UnitLabel, Cost, TransferLabel, TransferUnits) "
                         "values (1, 'Lager keg', 'pint', 1.5, 'keg', 88)");
    uint32_t location = 0;
    bool stored = false;
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(3); },
                         [&](setup::tills::TfrmArea& d) {
                             d.ggAreaList->btnAdd->click();
                             ASSERT_FALSE(d.ggAreaList->RowList.empty());
                             d.pgeAreas->setCurrentWidget(d.tabTransfers);
                             d.RunTransfer = [&](setup::tills::TfrmTransfer& t) {
                                 t.SetTransferType(0);
                                 t.cbxTransferLocation->setCurrentIndex(
                                     tillstore::ComboBoxIndexOfID(t.cbxTransferLocation, 0));
                                 components::TOvcCustomTable1* g = t.ggTransferItems;
                                 g->Add();
                                 g->MoveActiveCell(1, 0);
                                 EXPECT_TRUE(g->model()->setData(g->model()->index(0, 0), 1, Qt::EditRole));
                                 g->MoveActiveCell(1, 1);
                                 EXPECT_TRUE(g->model()->setData(g->model()->index(0, 1), QStringLiteral("5"), Qt::EditRole));
                                 t.rbComplete->setChecked(true);
                                 stored = t.Store();
                                 return stored ? 1 : 0;
                             };
                             d.ggTransfers->btnAdd->click();
                             EXPECT_EQ(d.ggTransfers->RowList.size(), 1u);
                             d.cmbOK->click();
                         }));
    EXPECT_TRUE(stored);
    platform::LocalQuery q(data->Database1);
    q.add(QStringLiteral("select t.FromLocationID, t.State, h.QOH from tblTransfer t join tblQOH h on h.LocationID = t.FromLocationID"));
    q.Open();
    ASSERT_FALSE(q.eof());
    location = q.field(0).toUInt();
    EXPECT_NE(location, 0u);
    EXPECT_EQ(q.field(1).toInt(), 1);
    EXPECT_EQ(q.field(2).toInt(), -5);
    q.Close();
}
