// The key colour and font dialog over the program's graphic and till stores.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include "components/fColorFont.h"
#include "components/keypalette.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using components::KeyPalette;
using components::TfrmColorFont;

namespace {

QString fixture(const char* name) { return QStringLiteral(COMPONENTS_FIXTURES "gif/") + QLatin1String(name); }

class ColorFont : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::reset();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        keypad.setNumber(1);
    }
    void TearDown() override {
        tillstore::RecordStores::install(nullptr);
        platform::SettingsStore::reset();
    }
    tillstore::ListStruct& store(tillstore::StoreKind k) { return tillstore::RecordStores::instance()->store(k); }
    void addGraphic(uint16_t number, const QString& name, const QString& file) {
        tillstore::Record<tillstore::GraphicStruct> g;
        g.setNumber(number);
        g.setName(name);
        g.setText(file);
        store(tillstore::StoreKind::Graphic).AddRecord(g.data(), g.data(), true);
    }
    tillstore::TillStruct addTill(uint16_t id, std::vector<uint8_t> graphics) {
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(id);
        for (size_t i = 0; i < graphics.size(); ++i) t.setGraphicNumber(int(i), graphics[i]);
        store(tillstore::StoreKind::Till).AddRecord(t.data(), t.data(), true);
        return tillstore::TillStruct(platform::ByteView(store(tillstore::StoreKind::Till).FindRecord(id),
                                                        tillstore::TillStruct::Size));
    }
    tillstore::KeypadKey key() const { return keypad.key(5); }
    std::unique_ptr<TfrmColorFont> open() {
        auto d = std::make_unique<TfrmColorFont>();
        d->Initialize(key(), keypad, nullptr);
        d->show();
        return d;
    }
    static QString fontShown(const TfrmColorFont& d) {
        for (QRadioButton* b : d.rdgFont->findChildren<QRadioButton*>())
            if (b->isChecked()) return b->text();
        return {};
    }
    // Every pixel of the cell in its own colour: no mark.
    static bool plain(const TfrmColorFont& d, int index) {
        const QImage& img = d.palettePicture();
        const QColor c = KeyPalette()[size_t(index)];
        for (int y = 15 * (index / 16); y < 15 * (index / 16) + 15; ++y)
            for (int x = 15 * (index % 16); x < 15 * (index % 16) + 15; ++x)
                if (img.pixelColor(x, y) != c) return false;
        return true;
    }
    void choose(TfrmColorFont& d, int item) {
        d.cbxGraphic->setCurrentIndex(item);
        emit d.cbxGraphic->activated(item);
    }

    testsupport::TempProgramFolder folder;
    tillstore::Record<tillstore::KeypadStruct> keypad;
};

} // namespace

TEST_F(ColorFont, OpensOnTheKeysColourSizeAndGraphic) {
    key().setColour(200);
    key().setFontSize(9);
    key().setBold(true);
    key().setGraphic(33);   // not in the store
    addGraphic(4, QStringLiteral("Beer"), fixture("dominant-by-count.gif"));
    auto d = open();
    EXPECT_EQ(d->objectName(), QStringLiteral("TfrmColorFont"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Key display properties."));
    EXPECT_EQ(d->size(), QSize(251, 430));
    EXPECT_EQ(d->pgcColour->currentWidget()->objectName(), QStringLiteral("tbsQuillonColour"));

    EXPECT_EQ(d->selectedColour(), 200);
    EXPECT_FALSE(plain(*d, 200)) << "cell (row 12, column 8) carries the mark";
    EXPECT_TRUE(plain(*d, 199));
    EXPECT_EQ(d->pnlColor->palette().color(QPalette::Window), KeyPalette()[200]);
    EXPECT_EQ(fontShown(*d), QStringLiteral("8")) << "no item for 9";
    EXPECT_TRUE(d->chbBold->isChecked());
    ASSERT_EQ(d->cbxGraphic->count(), 2);
    EXPECT_EQ(d->cbxGraphic->itemText(0), QStringLiteral("Beer"));
    EXPECT_EQ(d->cbxGraphic->currentText(), QStringLiteral(" <None>"));

    // OK with nothing changed rewrites the fields as shown and marks the
    // keypad changed.
    key().setBold(false);
    keypad.setChanged(0);
    d->btnOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(key().colour(), 200);
    EXPECT_EQ(key().fontSize(), 8);
    EXPECT_TRUE(key().bold());
    EXPECT_EQ(key().graphic(), 0);
    EXPECT_EQ(keypad.changed(), 1);
}

TEST_F(ColorFont, ChoosingAGraphicTakesItsDominantColourAndResendsItToTheTills) {
    addGraphic(4, QStringLiteral("Beer"), fixture("dominant-by-count.gif"));
    addGraphic(6, QStringLiteral("Wine"), fixture("blue-when-whole.gif"));
    const tillstore::TillStruct bar = addTill(2, {6, 4, 9});
    const tillstore::TillStruct door = addTill(3, {4});
    key().setColour(40);
    key().setGraphic(6);

    // A key that has the graphic keeps its own colour when opened.
    auto d = open();
    EXPECT_EQ(d->cbxGraphic->currentText(), QStringLiteral("Wine"));
    EXPECT_EQ(d->dominantColour(), 12);
    EXPECT_EQ(d->selectedColour(), 40);
    EXPECT_FALSE(d->imgGraphic->pixmap().isNull());

    choose(*d, 0);   // Beer
    EXPECT_EQ(d->selectedGraphic(), 4);
    EXPECT_EQ(d->selectedColour(), 9);
    EXPECT_TRUE(plain(*d, 40)) << "the old mark goes";
    EXPECT_FALSE(plain(*d, 9));
    EXPECT_EQ(d->pnlColor->palette().color(QPalette::Window), KeyPalette()[9]);
    d->btnOK->click();
    EXPECT_EQ(key().graphic(), 4);
    EXPECT_EQ(key().colour(), 9);
    EXPECT_EQ(bar.graphicNumber(0), 6);
    EXPECT_EQ(bar.graphicNumber(1), 9) << "no till keeps graphic 4 as received";
    EXPECT_EQ(bar.graphicNumber(2), 0);
    EXPECT_EQ(door.graphicNumber(0), 0);
}

TEST_F(ColorFont, NoneClearsThePreviewAndCancelWritesNothing) {
    addGraphic(4, QStringLiteral("Beer"), fixture("dominant-by-count.gif"));
    const tillstore::TillStruct bar = addTill(2, {4});
    key().setGraphic(4);
    key().setColour(7);
    key().setFontSize(14);
    {
        auto d = open();
        EXPECT_EQ(fontShown(*d), QStringLiteral("14"));
        choose(*d, 1);   // " <None>"
        EXPECT_TRUE(d->imgGraphic->pixmap().isNull());
        d->btnOK->click();
        EXPECT_EQ(key().graphic(), 0);
        EXPECT_EQ(bar.graphicNumber(0), 4) << "nothing for the tills";
    }
    keypad.setChanged(0);
    auto d = open();
    choose(*d, 0);
    d->img256ColorsMouseDown(15 * 3 + 2, 15 * 1 + 14);   // row 1, column 3
    EXPECT_EQ(d->selectedColour(), 19);
    d->chbBold->click();
    d->btnCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(key().graphic(), 0);
    EXPECT_EQ(key().colour(), 7);
    EXPECT_FALSE(key().bold());
    EXPECT_EQ(keypad.changed(), 0);
    EXPECT_EQ(bar.graphicNumber(0), 4);
}

// A picture that loads but is not a GIF warns and proposes palette entry 0.
TEST_F(ColorFont, APictureTheGifReaderRefusesProposesBlack) {
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(folder.file(QStringLiteral("red.png"))));
    addGraphic(5, QStringLiteral("Red"), QStringLiteral("red.png"));   // in the program folder
    key().setColour(100);
    auto d = open();
    choose(*d, 0);
    EXPECT_EQ(d->selectedColour(), 0);
    QMessageBox* box = d->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Error - CalculateDominantColor()"));
    EXPECT_EQ(box->text(), QStringLiteral("Error getting GIF info error #:1"));
}

TEST(ColorFontMark, WhiteOnDarkBlackOnLight) {
    EXPECT_EQ(TfrmColorFont::SetMarkColour(KeyPalette()[4]), QColor(Qt::white));    // brightness 16
    EXPECT_EQ(TfrmColorFont::SetMarkColour(KeyPalette()[7]), QColor(Qt::white));    // 75
    EXPECT_EQ(TfrmColorFont::SetMarkColour(KeyPalette()[18]), QColor(Qt::black));   // 87
    EXPECT_EQ(TfrmColorFont::GetColour(18), KeyPalette()[18]);
}
