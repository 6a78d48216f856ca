#pragma once
// TfrmColorFont: the keypad editor's dialog for the look of one key: its
// colour from the key palette, its caption's size and boldness, and the
// graphic shown on it. Choosing a graphic proposes the graphic's dominant
// palette colour as the key's colour.
//
// The editor calls Initialize with the key, its keypad and a store, shows the
// dialog and repaints the key. OK writes the colour, bold bit, font size and
// graphic number into the key record, marks the keypad changed and, for a
// newly chosen graphic, has every till receive that graphic again; Cancel
// writes nothing. The graphics come from the program's graphic store, the
// tills from its till store. Main thread only.

#include <array>
#include <cstdint>
#include <QColor>
#include <QDialog>
#include <QImage>
#include "tillstore/keypadrecord.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tillstore {
class ListStruct;
}

namespace components {

// One cell of the palette picture; Contains is true for left <= x < right
// and top <= y < bottom.
struct PaletteCell {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    QColor colour;
    int index = 0;
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

class TfrmColorFont : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColorFont(QWidget* owner = nullptr);
    ~TfrmColorFont() override;

    // The store argument is not used. The key and keypad must outlive the
    // dialog.
    void Initialize(const tillstore::KeypadKey& key, const tillstore::KeypadStruct& keypad,
                    const tillstore::ListStruct* store);
    // The colour the keypad editor paints a key with whose stored colour is
    // negative, given its absolute value: the palette entry of that number,
    // black beyond the palette. No dialog needs to be open.
    static QColor GetColour(int32_t colourIndex);
    // White on dark colours, black on light ones.
    static QColor SetMarkColour(const QColor& colour);
    // The palette index of the colour that covers most of a GIF picture; 0
    // (after a warning) when the picture cannot be read.
    int CalculateDominantColor(const QString& fileName);

    QGroupBox* rdgFont = nullptr;   // "8", "10", "12", "14"
    QCheckBox* chbBold = nullptr;
    QFrame* pnlColor = nullptr;
    QTabWidget* pgcColour = nullptr;
    QLabel* img256Colors = nullptr;
    QComboBox* cbxGraphic = nullptr;
    QLabel* imgGraphic = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    int selectedGraphic() const { return selectedGraphic_; }
    int selectedColour() const { return selectedColour_; }
    int dominantColour() const { return dominantColour_; }
    bool changedMark() const { return changed_; }
    // The rdgFont item selected; -1 for none.
    int fontItem() const;
    // The palette picture as drawn.
    const QImage& palettePicture() const { return palette_; }

    void btnOKClick();
    void btnCancelClick();
    void chbBoldClick();
    void rdgFontClick();
    void img256ColorsMouseDown(int x, int y);
    void cbxGraphicChange();

protected:
    void done(int result) override;

private:
    void DrawPalette();
    void drawCell(const PaletteCell& cell, bool mark);
    void selectCell(PaletteCell& cell);
    void showPalette();
    void freeGraphicItems();
    // What nothing below caught, shown as the program shows such errors.
    void reportError(const QString& text, const QString& caption);

    tillstore::KeypadKey key_;
    tillstore::KeypadStruct keypad_;
    bool bound_ = false;
    int selectedGraphic_ = 0;
    int selectedColour_ = -1;
    int dominantColour_ = -1;
    PaletteCell* selectedCell_ = nullptr;
    bool changed_ = false;
    bool graphicChanged_ = false;
    bool initialising_ = false;
    std::array<PaletteCell, 256> cells_;
    QImage palette_;
    QButtonGroup* fontButtons_ = nullptr;
};

} // namespace components
