// The location dialog in the real program: opened by launch command 3 over
// the main window's local endpoint and by the "Locations" tool button, its
// OK saving into the program's own stores and tblLocation.
#include <gtest/gtest.h>
#include <memory>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "components/recordgrid.h"
#include "components/toolbuttons.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "setup/tills/fArea.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

namespace {

// Nothing is seeded here: the tests take the locations the program started with and measure
// against them. The first follows a new row from the grid into the program's store and then the
// database; the second checks that Cancel leaves the store object in place.
class LocationDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmArea> {};

} // namespace

TEST_F(LocationDialogInProgram, LaunchCommandThreeOpensItAndItsOKSavesANewLocation) {
    uint32_t added = 0;
    const bool opened = whenOpen(
        [&] {
            sendLaunchCommand(3);
        },
        [&](setup::tills::TfrmArea& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Locations"));
            const size_t before = d.ggAreaList->RowList.size();
            d.ggAreaList->btnAdd->click();
            ASSERT_EQ(d.ggAreaList->RowList.size(), before + 1);
            added = d.ggAreaList->RowList.back()->Key;
            // The new location is taken to be the row with the highest key, wherever the grid puts
            // it: keys 1, 4 and 5 give 5.
            for (const components::GridRow* r : d.ggAreaList->RowList) added = std::max(added, r->Key);
            d.cmbOK->click();
        });
    ASSERT_TRUE(opened);
    ASSERT_NE(added, 0u);
    // The store is asked for after OK and not held from before, so the check sees whatever store
    // the program uses by then.
    uint8_t* p = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area).FindRecord(added);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tillstore::AreaStruct(platform::ByteView(p, tillstore::AreaStruct::Size)).number(), added);
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    platform::LocalQuery q(data->Database1);
    // The database is checked apart from the store, since OK has to reach both. The test typed no
    // name, so the description is the one the dialog gives a new row, for key 5 "Location 5".
    q.add(QStringLiteral("select Description from tblLocation where ID = %1").arg(added));
    q.Open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("Location %1").arg(added));
    q.Close();
}

TEST_F(LocationDialogInProgram, TheLocationsToolButtonOpensItAndCancelKeepsTheStores) {
    components::TToolbarButton97* button = nullptr;
    // The tag picks the button; 103 belongs to this dialog.
    for (auto* b : window->findChildren<components::TToolbarButton97*>())
        if (b->Tag() == 103) button = b;
    ASSERT_NE(button, nullptr);
    // The address is kept for comparison, not the contents: an equal address afterwards means
    // Cancel put no other store in its place.
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area);
    ASSERT_TRUE(whenOpen([&] { button->click(); },
                         [](setup::tills::TfrmArea& d) {
                             d.ggAreaList->btnAdd->click();
                             d.cmbCancel->click();
                         }));
    EXPECT_EQ(&tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area), before);
}
