// The graphics page through its grid and file field: the size limit of a
// picture, and what a description or a new picture does to the tills'
// graphic lists.
#include <gtest/gtest.h>

#include <QComboBox>

#include "components/recordgrid.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/devicerecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::GraphicStruct;

namespace {

// Edits graphics on page 68 through its grid and file box, then reads the tills' graphic lists and
// the stored record. putGraphic and listGraphics prepare the store before the dialog opens, so
// that OK finds lists to update. The size test replaces the file chooser with a function returning
// a prepared path and watches which file reaches the box.
void putGraphic(SystemSite& site, uint16_t n, const QString& file) {
    tillstore::Record<GraphicStruct> r;
    r.Clear();
    r.setNumber(n);
    r.setName(QStringLiteral("Graphic %1").arg(n));
    r.setText(file);
    site.store(StoreKind::Graphic).PutRecord(n, r.data(), 0, GraphicStruct::Size);
}

// Every till lists graphics 1 and 2, unchanged.
void listGraphics(SystemSite& site) {
    int32_t c;
    site.store(StoreKind::Till).First(c);
    // tillView writes into the store's record itself, so nothing has to be put back. The loop ends
    // when Next returns null.
    while (uint8_t* p = site.store(StoreKind::Till).Next(c)) {
        tillView(p).setGraphicNumber(0, 1);
        tillView(p).setGraphicNumber(1, 2);
    }
}

} // namespace

TEST(GraphicPage, ADescriptionMarksTheGraphicChangedANewPictureMakesTheTillsForgetIt) {
    SystemSite site;
    putGraphic(site, 1, QStringLiteral("/pictures/one.gif"));
    putGraphic(site, 2, QStringLiteral("/pictures/two.gif"));
    ASSERT_TRUE(site.store(StoreKind::Graphic).SaveFile());
    listGraphics(site);
    {
        Dialog d(site);
        d.show(68);
        auto* grid = d.find<TOvcCustomTable1>("ggVG");
        ASSERT_EQ(grid->RowList.size(), 2u);
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 2), 0, QStringLiteral("1"))) << "number in use";
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 1), 1, QStringLiteral("Logo")));
        // The file box shows the active row's path, so row 2 has to be active before the box is
        // read or changed.
        grid->MoveActiveCell(rowOfKey(grid, 2), 1);
        auto* file = d.find<QComboBox>("edtVGFile");
        EXPECT_EQ(file->currentText(), QStringLiteral("/pictures/two.gif"));
        // Nothing leaves the row before OK, so the new path has to reach the record without a row
        // change.
        file->setEditText(QStringLiteral("/pictures/new.gif"));
        d.ok();
    }
    // Slot 0 listed graphic 1 and slot 1 graphic 2. The description edit keeps the number and sets
    // the changed mark; the new picture sets the number to 0.
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_EQ(t.graphicNumber(0), 1) << "graphic 2 forgotten";
        EXPECT_EQ(t.graphicChanged(0), 1) << "graphic 1 marked changed";
        EXPECT_EQ(t.graphicNumber(1), 0);
    }
    uint8_t* p = site.store(StoreKind::Graphic).FindRecord(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GraphicStruct(platform::ByteView(p, GraphicStruct::Size)).text(), QStringLiteral("/pictures/new.gif"));
}

TEST(GraphicPage, APictureOfExactly65792BytesIsTakenOneByteMoreIsRefused) {
    SystemSite site;
    // 65792 is 64 * 1024 + 256, so the limit lies 256 bytes above the 64Kb named in the error
    // text.
    site.folder.write(QStringLiteral("fits.gif"), QByteArray(65792, 'x'));
    site.folder.write(QStringLiteral("large.gif"), QByteArray(65793, 'x'));
    Dialog d(site);
    d.show(68);
    auto* grid = d.find<TOvcCustomTable1>("ggVG");
    grid->btnAdd->click();
    grid->MoveActiveCell(1, 1);
    QString answer;
    // Captures answer by reference, so each assignment below decides what the next click on the
    // file button returns.
    d.dlg.ChooseFile = [&](const QString&, const QString&) { return answer; };
    auto* file = d.find<QComboBox>("edtVGFile");
    answer = site.folder.file(QStringLiteral("large.gif"));
    QTest::mouseClick(d.find<QPushButton>("btnVGFile"), Qt::LeftButton);
    EXPECT_EQ(d.warnings, QStringList{QStringLiteral("Error: Unable to select files > 64Kb")});
    EXPECT_TRUE(file->currentText().isEmpty());
    answer = site.folder.file(QStringLiteral("fits.gif"));
    QTest::mouseClick(d.find<QPushButton>("btnVGFile"), Qt::LeftButton);
    // The list of warnings keeps growing, so a count still at 1 means the second file raised none.
    EXPECT_EQ(d.warnings.size(), 1);
    EXPECT_EQ(file->currentText(), answer);
}
