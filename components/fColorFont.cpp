/*
 * Lets the operator pick a key's colour, font size, boldness and graphic, and writes the choice
 * back only on OK. The constructor builds the controls and the geometry of the palette cells;
 * Initialize must then bind a key before the dialog is shown. Clicks on the palette and choices in
 * the graphic list both end in selectCell, which keeps the marked cell, the colour sample and the
 * selected index in step. Drawing goes to an off-screen image that showPalette copies to the
 * screen. Both OK and Cancel pass through done, which saves the form's position.
 */
#include "components/fColorFont.h"

#include <stdexcept>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "components/keypalette.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/updateflags.h"

namespace components {

using platform::TranslateText;

namespace {

constexpr int CellSize = 15;
// 16 by 16 cells, one for each of the 256 palette entries. The image and the label showing it both
// have this size, so a click's position in the label is also its position in the image.
constexpr int PaletteSide = 16 * CellSize;   // 240
// The form's position, kept per user.
constexpr const char* FormStateKey = "Software\\Kelvo POS\\Corvix\\Forms\\TfrmColorFont";

// The palette picture: a click reports the point to the dialog.
class PalettePicture final : public QLabel {
public:
    // The dialog is passed apart from the parent, because the picture's parent is the tab page it
    // lies on.
    explicit PalettePicture(TfrmColorFont* dialog, QWidget* parent) : QLabel(parent), dialog_(dialog) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        dialog_->img256ColorsMouseDown(p.x(), p.y());
    }

private:
    TfrmColorFont* dialog_;
};

// Null while the program has no record stores; the callers then go on without the graphics or the
// tills.
tillstore::ListStruct* programStore(tillstore::StoreKind kind) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(kind) : nullptr;
}

// A graphic's picture file; a name without a folder is in the program folder.
QString picturePath(const QString& file) {
    // The name is appended as it is, so programFolder() has to end with its separator.
    return QFileInfo(file).isAbsolute() ? file : platform::programFolder() + file;
}

} // namespace

TfrmColorFont::TfrmColorFont(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TfrmColorFont"));
    setWindowTitle(TranslateText(QStringLiteral("Key display properties.")));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(251, 430);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(89);
    auto* topLay = new QGridLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    rdgFont = new QGroupBox(TranslateText(QStringLiteral("Font Size")), top);
    rdgFont->setObjectName(QStringLiteral("rdgFont"));
    auto* fontLay = new QHBoxLayout(rdgFont);
    fontButtons_ = new QButtonGroup(this);
    int id = 0;
    // The captions are also the values: Initialize finds the key's size by comparing them and OK
    // converts the chosen one back to a number, so they must stay plain digits. The ids run from 0
    // to 3 in this order, which makes id 1, checked at first, the size 10.
    for (const char* size : {"8", "10", "12", "14"}) {
        auto* b = new QRadioButton(QLatin1String(size), rdgFont);
        fontLay->addWidget(b);
        fontButtons_->addButton(b, id++);
    }
    fontButtons_->button(1)->setChecked(true);
    topLay->addWidget(rdgFont, 0, 0, 1, 3);
    chbBold = new QCheckBox(TranslateText(QStringLiteral("Bold")), top);
    chbBold->setObjectName(QStringLiteral("chbBold"));
    topLay->addWidget(chbBold, 1, 0);
    topLay->addWidget(new QLabel(TranslateText(QStringLiteral("Colour")), top), 1, 1, Qt::AlignRight);
    pnlColor = new QFrame(top);
    pnlColor->setObjectName(QStringLiteral("pnlColor"));
    pnlColor->setFrameShape(QFrame::Panel);
    pnlColor->setAutoFillBackground(true);
    pnlColor->setFixedSize(60, 24);
    topLay->addWidget(pnlColor, 1, 2);
    lay->addWidget(top);

    pgcColour = new QTabWidget(this);
    pgcColour->setObjectName(QStringLiteral("pgcColour"));
    pgcColour->setDocumentMode(true);   // flat tabs
    auto* colourPage = new QWidget(pgcColour);
    colourPage->setObjectName(QStringLiteral("tbsQuillonColour"));
    auto* colourLay = new QVBoxLayout(colourPage);
    img256Colors = new PalettePicture(this, colourPage);
    img256Colors->setObjectName(QStringLiteral("img256Colors"));
    img256Colors->setFixedSize(PaletteSide, PaletteSide);
    colourLay->addWidget(img256Colors, 0, Qt::AlignCenter);
    pgcColour->addTab(colourPage, TranslateText(QStringLiteral("Colour ")));
    auto* bitmapPage = new QWidget(pgcColour);
    bitmapPage->setObjectName(QStringLiteral("tbsBitmap"));
    auto* bitmapLay = new QVBoxLayout(bitmapPage);
    bitmapLay->addWidget(new QLabel(TranslateText(QStringLiteral("Key Graphic:")), bitmapPage));
    cbxGraphic = new QComboBox(bitmapPage);
    cbxGraphic->setObjectName(QStringLiteral("cbxGraphic"));
    bitmapLay->addWidget(cbxGraphic);
    auto* preview = new QFrame(bitmapPage);
    preview->setFrameShape(QFrame::Panel);
    preview->setFrameShadow(QFrame::Sunken);
    auto* previewLay = new QVBoxLayout(preview);
    imgGraphic = new QLabel(preview);
    imgGraphic->setObjectName(QStringLiteral("imgGraphic"));
    imgGraphic->setAlignment(Qt::AlignCenter);
    previewLay->addWidget(imgGraphic);
    bitmapLay->addWidget(preview, 1);
    pgcColour->addTab(bitmapPage, TranslateText(QStringLiteral("Key Image")));
    lay->addWidget(pgcColour, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(TranslateText(QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(chbBold, &QCheckBox::clicked, this, [this] { chbBoldClick(); });
    connect(fontButtons_, &QButtonGroup::idClicked, this, [this] { rdgFontClick(); });
    // Only the operator's choice counts as a change, not the selection made
    // while the dialog is prepared.
    connect(cbxGraphic, &QComboBox::activated, this, [this] {
        // Loading a picture can throw, and an exception must not leave a slot into Qt's event
        // loop, so it ends here as a message.
        try {
            cbxGraphicChange();
        } catch (const std::exception& e) {
            reportError(QString::fromUtf8(e.what()), QApplication::applicationName());
        }
    });

    for (int i = 0; i < 256; ++i) {
        PaletteCell& c = cells_[size_t(i)];
        const int r = i / 16, col = i % 16;
        // Cells run row by row from the top left. Index 37, for example, is row 2, column 5: left
        // 75, top 30, right 90, bottom 45. The right and bottom edges already belong to the next
        // cells, so a point falls in one cell at most.
        c = PaletteCell{col * CellSize, r * CellSize, col * CellSize + CellSize, r * CellSize + CellSize,
                        KeyPalette()[size_t(i)], i};
    }
    palette_ = QImage(PaletteSide, PaletteSide, QImage::Format_RGB32);
    palette_.fill(Qt::white);

    const platform::SettingsStore& user = platform::SettingsStore::user();
    const auto left = user.readInteger(QLatin1String(FormStateKey), QStringLiteral("Left"));
    const auto topPos = user.readInteger(QLatin1String(FormStateKey), QStringLiteral("Top"));
    // Moved only if both coordinates are stored; otherwise the dialog's placing is left to Qt.
    if (left && topPos) move(*left, *topPos);
}

TfrmColorFont::~TfrmColorFont() { freeGraphicItems(); }

// The combo box does not own the data attached to its items, so it is deleted here, before clear()
// removes the items it is reached through. The destructor can still use cbxGraphic, because Qt
// deletes child widgets only after the destructor's body has run.
void TfrmColorFont::freeGraphicItems() {
    for (int i = 0; i < cbxGraphic->count(); ++i) delete tillstore::AttachedDataOf(cbxGraphic, i);
    cbxGraphic->clear();
}

QColor TfrmColorFont::GetColour(int32_t colourIndex) {
    return colourIndex >= 0 && colourIndex < 256 ? KeyPalette()[size_t(colourIndex)] : QColor(Qt::black);
}

QColor TfrmColorFont::SetMarkColour(const QColor& colour) {
    // The mean of the three channels as a whole percentage, 765 being 3 * 255. Pure yellow gives
    // 510 * 100 / 765 = 66 and so still gets a white mark; black starts at a channel sum of 658,
    // which gives 86.
    const int brightness = (colour.red() + colour.green() + colour.blue()) * 100 / 765;
    return brightness <= 85 ? QColor(Qt::white) : QColor(Qt::black);
}

int TfrmColorFont::fontItem() const { return fontButtons_->checkedId(); }

void TfrmColorFont::Initialize(const tillstore::KeypadKey& key, const tillstore::KeypadStruct& keypad,
                               const tillstore::ListStruct* /*store*/) {
    key_ = key;
    keypad_ = keypad;
    bound_ = true;
    // The dialog can be bound to another key, so what the last one left behind is reset and the
    // graphic list is built afresh.
    selectedGraphic_ = 0;
    graphicChanged_ = false;

    freeGraphicItems();
    if (tillstore::ListStruct* graphics = programStore(tillstore::StoreKind::Graphic)) {
        int32_t cursor = 0;
        graphics->First(cursor);
        while (uint8_t* rec = graphics->Next(cursor)) {
            const tillstore::GraphicStruct g{platform::ByteView(rec, tillstore::GraphicStruct::Size)};
            tillstore::AddComboBoxItem(cbxGraphic, g.name(), g.number());
        }
    }
    // Added last, after the store's graphics, because the selection below reaches it as count() -
    // 1. Its number 0 is also what a key without a graphic stores.
    tillstore::AddComboBoxItem(cbxGraphic, TranslateText(QStringLiteral(" <None>")), 0);

    chbBold->setChecked(key.bold());
    // A size that matches none of the four buttons, such as 9, shows as the first one, 8.
    QAbstractButton* size = fontButtons_->button(0);
    for (QAbstractButton* b : fontButtons_->buttons())
        if (b->text() == QString::number(key.fontSize())) size = b;
    size->setChecked(true);

    selectedColour_ = -1;
    dominantColour_ = -1;
    pgcColour->setCurrentIndex(0);   // the palette

    // While this is set, cbxGraphicChange loads the preview but neither proposes a colour nor
    // records a change, so opening the dialog keeps the key's own colour.
    initialising_ = true;
    // A key without a graphic, or with one the store does not hold, shows
    // the " <None>" item.
    cbxGraphic->setCurrentIndex(key.graphic() != 0 ? tillstore::ComboBoxIndexOfID(cbxGraphic, key.graphic())
                                                   : cbxGraphic->count() - 1);
    // Setting the index from code does not emit activated, so the handler is called directly. The
    // flag has to be cleared on a failure too, or later choices by the operator would be taken for
    // preparation; the error itself goes on to the caller.
    try {
        cbxGraphicChange();
    } catch (...) {
        initialising_ = false;
        throw;
    }
    initialising_ = false;
    DrawPalette();
}

void TfrmColorFont::DrawPalette() {
    // Repainting every cell without a mark also wipes the star left from an earlier key, so the
    // old selection can simply be dropped before the bound key's cell is marked.
    for (const PaletteCell& c : cells_) drawCell(c, false);
    selectedCell_ = nullptr;
    if (bound_) {
        PaletteCell& mine = cells_[key_.colour()];
        selectCell(mine);
        changed_ = true;
    }
    showPalette();
}

void TfrmColorFont::drawCell(const PaletteCell& cell, bool mark) {
    QPainter p(&palette_);
    const QRect r(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    p.fillRect(r, cell.colour);
    if (!mark) return;
    // The text rectangle starts 5 pixels inside the cell but is as large as the cell, so it
    // reaches 5 pixels beyond it. The clip keeps the star inside; otherwise redrawing this one
    // cell would not remove all of it.
    p.setClipRect(r);
    QFont f = p.font();
    f.setPointSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(SetMarkColour(cell.colour));
    p.drawText(QRect(cell.left + 5, cell.top + 5, r.width(), r.height()), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("*"));
}

// Does not unmark the cell selected before: the caller redraws that one first and calls
// showPalette afterwards. The pointer kept here stays valid because cells_ is a fixed array inside
// the dialog.
void TfrmColorFont::selectCell(PaletteCell& cell) {
    drawCell(cell, true);
    selectedColour_ = cell.index;
    QPalette pal = pnlColor->palette();
    pal.setColor(QPalette::Window, cell.colour);
    pnlColor->setPalette(pal);
    selectedCell_ = &cell;
}

void TfrmColorFont::showPalette() { img256Colors->setPixmap(QPixmap::fromImage(palette_)); }

void TfrmColorFont::img256ColorsMouseDown(int x, int y) {
    try {
        PaletteCell* hit = nullptr;
        for (PaletteCell& c : cells_)
            if (c.Contains(x, y)) {
                hit = &c;
                break;
            }
        // A point outside all cells leaves the selection as it is.
        if (!hit) return;
        if (selectedCell_) drawCell(*selectedCell_, false);
        selectCell(*hit);
        showPalette();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()), QStringLiteral("Error - img256ColorsMouseDown()."));
    }
}

void TfrmColorFont::cbxGraphicChange() {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxGraphic, cbxGraphic->currentIndex());
    // An item without data counts as no graphic. The old preview is cleared in either case, so
    // choosing " <None>" leaves it empty and does not touch the selected colour.
    selectedGraphic_ = d ? d->ID : 0;
    imgGraphic->clear();
    if (selectedGraphic_ >= 1) {
        tillstore::ListStruct* graphics = programStore(tillstore::StoreKind::Graphic);
        uint8_t* rec = graphics ? graphics->FindRecord(uint32_t(selectedGraphic_)) : nullptr;
        if (rec) {
            const tillstore::GraphicStruct g{platform::ByteView(rec, tillstore::GraphicStruct::Size)};
            const QString file = picturePath(g.text());
            const QImage picture(file);
            // Caught in the slot when the operator made the choice; during Initialize it goes
            // through to the editor.
            if (picture.isNull()) throw std::runtime_error(("Cannot load the picture " + file).toStdString());
            imgGraphic->setPixmap(QPixmap::fromImage(picture));
            dominantColour_ = CalculateDominantColor(file);
            if (!initialising_) {
                if (selectedCell_) drawCell(*selectedCell_, false);
                // Proposes the picture's main colour by selecting its cell, just as a click would;
                // the operator can still pick another. The mask keeps the index within the 256
                // cells.
                selectCell(cells_[size_t(dominantColour_ & 0xFF)]);
                showPalette();
            }
        }
    }
    if (!initialising_) {
        changed_ = true;
        graphicChanged_ = true;
    }
}

int TfrmColorFont::CalculateDominantColor(const QString& fileName) {
    int index = 0;
    const int result = GifDominantColour(fileName, index);
    // The file is read again by the GIF reader, so a picture Qt can show but this reader can't
    // gives the warning and index 0. The box is opened without waiting and deletes itself when
    // closed, so the 0 is returned while it is still on show.
    if (result == GifOk) return index;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error - CalculateDominantColor()"),
                                QStringLiteral("Error getting GIF info error #:") + QString::number(result),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return 0;
}

void TfrmColorFont::chbBoldClick() { changed_ = true; }
void TfrmColorFont::rdgFontClick() { changed_ = true; }

void TfrmColorFont::btnOKClick() {
    if (bound_) {
        key_.setColour(uint8_t(selectedColour_));
        key_.setBold(chbBold->isChecked());
        bool isNumber = false;
        QAbstractButton* size = fontButtons_->checkedButton();
        const int points = size ? size->text().toInt(&isNumber) : 0;
        // Without a checked button or a readable number the size falls back to 10, the button
        // checked when the dialog is built.
        key_.setFontSize(uint16_t(isNumber ? points : 10));
        key_.setGraphic(uint16_t(selectedGraphic_));
        // Only a graphic chosen by the operator needs sending again; an untouched one, or a change
        // to " <None>", leaves the till records alone.
        if (graphicChanged_ && key_.graphic() != 0)
            if (tillstore::ListStruct* tills = programStore(tillstore::StoreKind::Till))
                tillstore::ForgetTillGraphic(*tills, uint8_t(key_.graphic()), 0);
        if (changed_) keypad_.setChanged(1);
    }
    accept();
}

void TfrmColorFont::btnCancelClick() { reject(); }

// accept and reject both come through here, so the position is kept however the dialog is closed.
// It is read before QDialog::done hides the window.
void TfrmColorFont::done(int result) {
    platform::SettingsStore& user = platform::SettingsStore::user();
    user.writeInteger(QLatin1String(FormStateKey), QStringLiteral("Left"), x());
    user.writeInteger(QLatin1String(FormStateKey), QStringLiteral("Top"), y());
    QDialog::done(result);
}

// Opens the box without waiting for an answer, so the caller goes on at once; the box frees itself
// when closed.
void TfrmColorFont::reportError(const QString& text, const QString& caption) {
    auto* box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace components
