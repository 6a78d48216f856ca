// The product dialog in the real program: opened by launch command 4 over
// the main window's local endpoint and by the "Products" tool button, edited
// and saved into the program's own stores and local tables.
#include <gtest/gtest.h>
#include <memory>
#include <QFile>
#include <QLibrary>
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
#include "setup/tills/fPLU.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/productform.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"

namespace {

class ProductDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmPLU> {};

} // namespace

TEST_F(ProductDialogInProgram, LaunchCommandFourOpensItAndItsOKSavesIntoTheProgram) {
    const bool opened = whenOpen(
        [&] {
            sendLaunchCommand(4);
        },
        [](setup::tills::TfrmPLU& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Product Setup"));
            setup::tills::PLUFormControls& ui = testsupport::PLUControls(d);
            ui.ggPLUList->btnAdd->click();
            ASSERT_EQ(ui.ggPLUList->RowList.size(), 1u);
            // Row 0, column 1 holds the new product's price as text. "2.00" is stored without its
            // decimal point, as 200, which is what both the PLU record and the PLV1 column must
            // hold after OK.
            ASSERT_TRUE(ui.ggPLVs->model()->setData(ui.ggPLVs->model()->index(0, 1), QStringLiteral("2.00"), Qt::EditRole));
            d.cmbOK->click();
        });
    ASSERT_TRUE(opened);
    // The product added to the empty list gets number 1, which is both its record number in the
    // store and its ID in tblPLU.
    uint8_t* p = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU).FindRecord(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size)).PLV(1), 200);
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    platform::LocalQuery q(data->Database1);
    q.add(QStringLiteral("select PLV1 from tblPLU where ID = 1"));
    q.Open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).toInt(), 200);
    q.Close();
}

TEST_F(ProductDialogInProgram, TheProductsToolButtonOpensItAndCancelKeepsTheStores) {
    components::TToolbarButton97* button = nullptr;
    // The button is picked by its Tag, not its caption. If several buttons carried 104 the last
    // one found would be used; if none does, the assertion below ends the test before the null
    // pointer is clicked.
    for (auto* b : window->findChildren<components::TToolbarButton97*>())
        if (b->Tag() == 104) button = b;
    ASSERT_NE(button, nullptr);
    // Keeps the store's address, not a copy of it. After Cancel the same address shows that the
    // store object was not exchanged for another, and the missing record 1 shows that the added
    // row did not reach it.
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU);
    ASSERT_TRUE(whenOpen([&] { button->click(); },
                         [](setup::tills::TfrmPLU& d) {
                             testsupport::PLUControls(d).ggPLUList->btnAdd->click();
                             d.cmbCancel->click();
                         }));
    EXPECT_EQ(&tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU), before);
    EXPECT_EQ(before->FindRecord(1), nullptr);
}

namespace {

// Another program asks through the dialog launcher library, loaded in this
// process as that program loads it. The library keeps its own copy of the
// platform layer, so it finds the endpoint through the runtime folder.
class ProductDialogThroughTheLauncher : public programtest::DialogInProgram<setup::tills::TfrmPLU> {
protected:
    // The old value is read in the initializer list, before the body overwrites it. Doing this in
    // the constructor puts the new runtime folder in the environment before the fixture's SetUp
    // runs.
    ProductDialogThroughTheLauncher() : saved_(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
    // qgetenv gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so isNull() tells which of the two to restore. The members go after this
    // body, so the environment no longer names runtime_ when that folder is removed.
    ~ProductDialogThroughTheLauncher() override {
        if (saved_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved_);
    }
    // Must stay under the folder that XDG_RUNTIME_DIR is set to in the constructor, because the
    // library finds the endpoint through that variable.
    QString endpointFolder() const override { return runtime_.path() + QStringLiteral("/corvix/"); }

    QTemporaryDir runtime_;
    QByteArray saved_;
};

} // namespace

TEST_F(ProductDialogThroughTheLauncher, LaunchDialogFourOfTheLibraryOpensIt) {
    QLibrary pembry(QStringLiteral(PEMBRY_LIBRARY));
    ASSERT_TRUE(pembry.load()) << pembry.errorString().toStdString();
    // resolve() gives an untyped pointer, so nothing checks this signature against the library's;
    // it has to be kept equal to the exported function by hand. A name that is not exported gives
    // null, which the next line catches.
    auto launch = reinterpret_cast<int32_t (*)(int32_t)>(pembry.resolve("LaunchDialog"));
    ASSERT_TRUE(launch);
    int32_t answer = 0;
    // Copied while the dialog is open and checked afterwards, so the checks below do not touch the
    // dialog once it has closed.
    QString title;
    ASSERT_TRUE(whenOpen([&] { answer = launch(4); },
                         [&](setup::tills::TfrmPLU& d) {
                             title = d.windowTitle();
                             d.cmbCancel->click();
                         }));
    EXPECT_NE(answer, 0);
    EXPECT_EQ(title, QStringLiteral("Product Setup"));
}
