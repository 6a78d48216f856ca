// "Fonts": the tills' own characters, each a cell of 6 by 11 dots, on a
// working copy of the font store. A character is drawn dot by dot on the
// enlarged cell, or rendered from an installed font and shifted into place.
//
// Two pictures: the work picture of three cells each way (18 by 33), whose
// middle cell (columns 6 to 11, rows 11 to 21) is the character's own place,
// and the cell picture, the 6 by 11 window of the work picture at
// (6 + X offset, 11 + Y offset), which the page shows and which a save reads.
// In a row byte column j (0 leftmost) is the bit 0x80 >> (j + 2), so the two
// highest bits stay 0. Every change gives the tills their System update at OK.
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "platform/cp1252.h"
#include "setup/system/fSystem.h"
#include "setup/system/fontcell.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::FontStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

// Three cells each way leave exactly one cell of margin on every side, which is what the offset
// ranges rely on: at X offset 6 the window covers columns 12 to 17 of 18, at -6 columns 0 to 5; at
// Y offset 11 it covers rows 22 to 32 of 33.
constexpr int CellWidth = FontCellWidth, CellHeight = FontCellHeight;
constexpr int WorkWidth = 3 * CellWidth, WorkHeight = 3 * CellHeight;

// A view on the record's own bytes, not a copy: a setter called on the result writes into the
// store. A null pointer gives a view of length 0, so test the pointer before reading or writing
// fields.
FontStruct fontOf(void* p) { return FontStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? FontStruct::Size : 0)); }

// A new QImage has undefined pixels, so it is filled before use.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Splits at middle grey, so a pixel of any shade counts as either a dot or paper.
bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The enlarged cell: the cell picture stretched over the whole control.
class CharacterImage : public QWidget {
public:
    explicit CharacterImage(QWidget* parent) : QWidget(parent) {}
    void setPicture(const QImage& cell) {
        cell_ = cell;
        update();
    }
    // Set by the page in Build; an event whose handler is empty is dropped.
    std::function<void(QMouseEvent*)> onDown, onMove, onUp;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), cell_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (onDown) onDown(e);
    }
    // Mouse tracking is off by default in Qt, so moves arrive here while a button is held down.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (onMove) onMove(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onUp) onUp(e);
    }

private:
    QImage cell_;
};

// Edits the record of the selected grid row through two pictures. Selecting a row loads its dots
// into the work picture, the controls and the mouse change that picture or the window on it, and
// ShowCharacterWindow cuts out the cell that SaveTFData writes back. Leaving the row or clicking a
// dot does that write. Grid rows and current_ point into the working copy, so both are dropped
// when the copy is replaced or the page closes.
class FontPage : public SystemPage {
public:
    explicit FontPage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {53}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggTFList = new TOvcCustomTable1(tab);
        ggTFList->setObjectName(QStringLiteral("ggTFList"));
        lay->addWidget(ggTFList, 1);
        auto* right = new QVBoxLayout;
        pnlFont = new QWidget(tab);
        pnlFont->setObjectName(QStringLiteral("pnlFont"));
        auto* panel = new QVBoxLayout(pnlFont);
        panel->setContentsMargins(0, 0, 0, 0);
        imgChar = new CharacterImage(pnlFont);
        imgChar->setObjectName(QStringLiteral("imgChar"));
        // 20 screen pixels per dot, 120 by 220 in all; cellAt divides by the same scale.
        imgChar->setFixedSize(CellWidth * 20, CellHeight * 20);
        panel->addWidget(imgChar);
        right->addWidget(pnlFont);
        auto* form = new QFormLayout;
        numFontAscii = spin(tab, "numFontAscii", 32, 159);
        form->addRow(QStringLiteral("ASCII code"), numFontAscii);
        right->addLayout(form);
        auto* apply = new QGroupBox(QStringLiteral("Apply changes"), tab);
        auto* aform = new QFormLayout(apply);
        cbxFont = new QComboBox(apply);
        cbxFont->setObjectName(QStringLiteral("cbxFont"));
        cbxFont->addItems(QFontDatabase::families());
        // Filling an empty combo box selects its first entry. Index -1 means no font chosen, which
        // keeps RedrawFont from replacing the stored dots.
        cbxFont->setCurrentIndex(-1);
        numFontHeight = spin(apply, "numFontHeight", 1, 20);
        numFontX = spin(apply, "numFontX", -6, 6);
        numFontY = spin(apply, "numFontY", -11, 11);
        // Set before the signals are connected, so it does not count as a change by the operator.
        numFontHeight->setValue(11);
        aform->addRow(QStringLiteral("Font"), cbxFont);
        aform->addRow(QStringLiteral("Height (1->20)"), numFontHeight);
        aform->addRow(QStringLiteral("X Offset (-6->6)"), numFontX);
        aform->addRow(QStringLiteral("Y Offset (-11->11)"), numFontY);
        right->addWidget(apply);
        right->addStretch();
        lay->addLayout(right);
        QObject::connect(cbxFont, &QComboBox::currentIndexChanged, cbxFont, [this] { cbxFontChange(); });
        for (QSpinBox* s : {numFontAscii, numFontHeight, numFontX, numFontY})
            QObject::connect(s, &QSpinBox::valueChanged, s, [this] { cbxFontChange(); });
        imgChar->onDown = [this](QMouseEvent* e) { imgCharMouseDown(e); };
        imgChar->onMove = [this](QMouseEvent* e) { imgCharMouseMove(e); };
        imgChar->onUp = [this](QMouseEvent* e) { imgCharMouseUp(e); };
        // The work picture has to exist before the window is cut from it, and the editors before
        // wire, whose handlers use them.
        work_ = blank(WorkWidth, WorkHeight);
        ShowCharacterWindow();
        wire();
    }

    void Show(const ListItem&) override {
        ListStruct& fonts = s_.copy(StoreKind::Font);
        // With rows present, the list and the picture being drawn stay as they are.
        if (!ggTFList->RowList.empty()) return;
        work_ = blank(WorkWidth, WorkHeight);
        ShowCharacterWindow();
        ggTFList->ClearList();
        for (uint32_t n = 1; n < fonts.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!fonts.GetRecordPointer(n, p) || !p) continue;
            if (fontOf(p).number() != 0) ggTFList->AddTList(fontOf(p).number(), p);
        }
        ggTFList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        // Committing the grid writes pending edits into the copy, so it has to precede the swap.
        if (step == SaveStep::CommitGrids) ggTFList->CommitChanges();
        if (step == SaveStep::SwapFonts && s_.hasCopy(StoreKind::Font)) save.makeLive(StoreKind::Font);
    }

    void AfterImport() override {
        // Cleared before the list: if emptying the grid reports a row being left, the comparison
        // with current_ fails and no dots are written through an old pointer.
        current_ = nullptr;
        ggTFList->ClearList();
        ggTFList->SetRows();
    }
    void Close() override {
        current_ = nullptr;
        ggTFList->ClearList();
    }

    TOvcCustomTable1* ggTFList = nullptr;
    QWidget* pnlFont = nullptr;
    CharacterImage* imgChar = nullptr;
    QComboBox* cbxFont = nullptr;
    QSpinBox *numFontAscii = nullptr, *numFontHeight = nullptr, *numFontX = nullptr, *numFontY = nullptr;

private:
    static QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi) {
        auto* s = new QSpinBox(parent);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        return s;
    }

    void wire() {
        TOvcCustomTable1* g = ggTFList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) {
                                       return MoveKeyedRecord(s_.copy(StoreKind::Font), o, n);
                                   });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 175, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& fonts = s_.copy(StoreKind::Font);
            tillstore::Record<FontStruct> r;
            r.InitNew(fonts);
            if (r.number() == 0 || r.number() >= fonts.Capacity()) return;
            fonts.PutRecord(r.number(), r.data(), 0, FontStruct::Size);
            id = r.number();
            item = fonts.FindRecord(id);
        };
        // The record stays in its slot with number 0, which Show skips, and is marked changed.
        // Forgetting current_ keeps a later row change from writing the picture into the deleted
        // record.
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            if (item == current_) current_ = nullptr;
            fontOf(item).setNumber(0);
            fontOf(item).setChanged(1);
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (item) fontOf(item).setChanged(1);
            s_.flags.settings = true;
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t id, void* item) {
            current_ = id ? item : nullptr;
            if (!current_) return;
            // Filling the controls would otherwise run cbxFontChange and flag a settings change
            // just for selecting a row.
            loading_ = true;
            cbxFont->setCurrentIndex(-1);
            numFontAscii->setValue(fontOf(item).characterCode());
            numFontHeight->setValue(11);
            // The offsets return to 0 before LoadTFData, which places the dots by them, so the
            // character starts in the middle cell.
            numFontX->setValue(0);
            numFontY->setValue(0);
            loading_ = false;
            LoadTFData(fontOf(item));
        };
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) {
            // The editors hold the picture of current_; saving it into another record would
            // overwrite that character.
            if (item && item == current_) SaveTFData(fontOf(item));
        };
        g->OnDisable = [this](TOvcCustomTable1*) { enableEditors(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { enableEditors(true); };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
    }

    void enableEditors(bool on) {
        // Disabling pnlFont also disables the enlarged cell inside it, so no mouse drawing reaches
        // the page.
        for (QWidget* w : std::initializer_list<QWidget*>{cbxFont, numFontAscii, numFontHeight, numFontX, numFontY, pnlFont})
            w->setEnabled(on);
    }

    int offsetX() const { return numFontX->value(); }
    int offsetY() const { return numFontY->value(); }

    // Cuts the visible cell out of the work picture without changing it. With X offset 2 and Y
    // offset -1 the window starts at column 8, row 10, so the character appears two dots further
    // left and one lower. Call it after each change to the picture or the offsets, since a save
    // reads the cut cell.
    void ShowCharacterWindow() {
        cell_ = work_.copy(CellWidth + offsetX(), CellHeight + offsetY(), CellWidth, CellHeight);
        imgChar->setPicture(cell_);
    }

    void LoadTFData(const FontStruct& r) {
        work_.fill(Qt::white);
        for (int i = 0; i < CellHeight; ++i)
            for (int j = 0; j < CellWidth; ++j)
                work_.setPixel(offsetX() + j + CellWidth, offsetY() + i + CellHeight,
                               FontDotSet(r.dotRow(i), j) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        ShowCharacterWindow();
    }

    // Reads the cell as shown, so a shift by the offsets becomes part of the stored character, and
    // dots outside the window are not saved. A row with dots in columns 0 and 2 gives 0x20 | 0x08
    // = 0x28.
    void SaveTFData(const FontStruct& r) {
        r.setCharacterCode(numFontAscii->value());
        for (int i = 0; i < CellHeight; ++i) {
            uint8_t row = 0;
            for (int j = 0; j < CellWidth; ++j)
                if (dark(cell_, j, i)) row |= FontDotMask(j);
            r.setDotRow(i, row);
        }
    }

    void cbxFontChange() {
        // Values set by the program, on loading a row or dragging, must neither redraw the font
        // nor count as a change.
        if (loading_) return;
        RedrawFont();
        s_.flags.settings = true;
    }

    // The chosen character of the chosen font drawn with its upper left
    // corner at the character's own place; nothing while no font is chosen.
    void RedrawFont() {
        // Without a font, a change of offset just moves the window over the existing dots. With
        // one, the work picture is drawn afresh, which replaces dots set by hand.
        if (cbxFont->currentIndex() < 0) {
            ShowCharacterWindow();
            return;
        }
        QFont font(cbxFont->currentText());
        font.setPixelSize(numFontHeight->value());
        font.setStyleStrategy(QFont::NoAntialias);
        work_.fill(Qt::white);
        {
            // The block ends the painter before the pixels of the same image are read and set
            // below.
            QPainter p(&work_);
            p.setFont(font);
            p.setPen(Qt::black);
            // The code is one byte in Windows code page 1252, so 128 gives the euro sign, not
            // Unicode character 128.
            const QString character = platform::fromCp1252(QByteArray(1, char(numFontAscii->value())));
            // The rectangle runs from the middle cell to the far edges, 12 by 22 dots. Larger
            // glyphs may run past it, but the edge of the work picture still cuts them.
            p.drawText(QRect(CellWidth, CellHeight, WorkWidth - CellWidth, WorkHeight - CellHeight),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, character);
        }
        // One colour per dot.
        for (int y = 0; y < WorkHeight; ++y)
            for (int x = 0; x < WorkWidth; ++x)
                work_.setPixel(x, y, dark(work_, x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        ShowCharacterWindow();
    }

    // The cell under a point of the enlarged picture.
    QPoint cellAt(const QPoint& at) const {
        // At least 1, so that a control smaller than the cell cannot cause a division by zero. At
        // the normal size of 120 by 220, point (45, 130) is column 2, row 6.
        const int cw = std::max(1, imgChar->width() / CellWidth), ch = std::max(1, imgChar->height() / CellHeight);
        return QPoint(at.x() / cw, at.y() / ch);
    }

    void imgCharMouseDown(QMouseEvent* e) {
        if (e->button() != Qt::LeftButton) return;
        down_ = cellAt(e->position().toPoint());
        drag_ = QPoint(-1, -1);
    }

    void imgCharMouseMove(QMouseEvent* e) {
        // Without a left press first there is nothing to drag.
        if (down_.x() < 0) return;
        // The first move measures from the pressed cell, later ones from the last cell reached.
        if (drag_.x() < 0) drag_ = down_;
        const QPoint now = cellAt(e->position().toPoint());
        if (now == drag_) return;
        loading_ = true;   // the offsets move the window; the picture is kept
        // The window moves against the mouse so that the character follows it: dragging from
        // column 2 to column 4 at offset 0 gives -2, and the window then starts at column 4. The
        // spin boxes hold the result within their ranges.
        numFontX->setValue(offsetX() + drag_.x() - now.x());
        numFontY->setValue(offsetY() + drag_.y() - now.y());
        loading_ = false;
        drag_ = now;
        ShowCharacterWindow();
        s_.flags.settings = true;
    }

    void imgCharMouseUp(QMouseEvent* e) {
        if (e->button() != Qt::LeftButton) return;
        const QPoint at = cellAt(e->position().toPoint());
        // Press and release in the same cell count as a click and flip that dot.
        if (down_.x() >= 0 && at == down_ && at.x() >= 0 && at.x() < CellWidth && at.y() >= 0 && at.y() < CellHeight) {
            // Adds the window's offset to find the dot in the work picture: cell (1, 2) with
            // offsets 2 and -1 is column 9, row 12. The bounds test above keeps this within 17 and
            // 32, the last column and row.
            const int x = offsetX() + at.x() + CellWidth, y = offsetY() + at.y() + CellHeight;
            work_.setPixel(x, y, dark(work_, x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            ShowCharacterWindow();
            if (current_) SaveTFData(fontOf(current_));
            s_.flags.settings = true;
        }
        // Negative points mean no press is pending, so later moves are ignored.
        down_ = drag_ = QPoint(-1, -1);
    }

    // Belongs to the dialog, which must outlive the page.
    SystemSetupState& s_;
    QImage work_, cell_;
    void* current_ = nullptr;   // the record of the selected row
    QPoint down_{-1, -1}, drag_{-1, -1};
    // True while the program itself sets the controls; cbxFontChange then does nothing.
    bool loading_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeFontPage(TfrmSystem& d) { return std::make_unique<FontPage>(d); }

} // namespace setup::system
