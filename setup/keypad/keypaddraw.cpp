// The keypad picture: the bevelled keys of the current level with their
// captions, arrows and level mark, painted into the editor's image.
#include <QFont>
#include <QHash>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStaticText>
#include <unordered_map>

#include "components/keycaptionfont.h"
#include "components/keypalette.h"
#include "platform/translate.h"
#include "setup/keypad/keypadeditor.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "updates/keypadgraphiccache.h"

namespace setup::keypad {

using tillstore::KeypadKey;

namespace {

// Paints the keypad being edited into one image and keeps that image in step with the key records.
// Resize makes the image, derives the cell size from it and has BuildKeyGrid place the cells;
// DrawLevel then picks the key indices of the level on show, finds their cells and hands them to
// DrawKey. DrawKey paints frame, graphic, arrow or caption, but it also rewrites the keys covered
// by an enlarged touch key and moves current_, so callers save and restore that member around it.
// levelKeyFlag_ must be set just before the level key is drawn and is used up by that one call.
// Font metrics, frames, graphics and caption layouts are cached, because a level repaints many
// keys that look alike.
void registerSubstitutes() {
    static bool done = false;
    if (done) return;
    done = true;
    // The level mark's till font by its metric stand-in.
    QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"));
}

// Metrics for the picture's 96 dots per inch, whatever the screen; one per
// font, kept for the run (captions are measured many times per repaint).
const QFontMetrics& metricsOf(const QFont& f) {
    // 96 dots per inch divided by 0.0254 metres gives 3779.5, rounded to 3780. Resize sets the
    // same value on the picture, so a point size measured here takes the same room when painted
    // there.
    static QImage probe = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    static QHash<QString, QFontMetrics> cache;
    const QString key = f.key();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, QFontMetrics(f, &probe));
    // The reference points into the hash, and a later insertion may move the entries. Use it
    // before asking for the metrics of another font.
    return it.value();
}

// Width is the advance of the text and height is the font's full line height, so two captions in
// one font get the same height whatever letters they hold.
QSize measure(const QFont& f, const QString& text) {
    const QFontMetrics& m = metricsOf(f);
    return {m.horizontalAdvance(text), m.height()};
}

// Key types painted as an arrow instead of a caption: 17 and 251 point up, 16 and 252 point down.
// The first pair of codes is red and the second blue, see the end of DrawKey.
bool isArrowType(uint16_t t) { return t == 16 || t == 17 || t == 251 || t == 252; }

} // namespace

QColor TouchKeyColour(uint8_t index) { return components::KeyPalette()[index]; }

QColor TouchCaptionColour(const QColor& c) {
    // The weights add up to 300 and 765 is 3 * 255, so the result runs from 0 for black to 100 for
    // white. Pure green gives 177 * 255 / 765 = 59 and gets white text; yellow gives 70 and gets
    // black.
    const int brightness = (33 * c.red() + 177 * c.green() + 90 * c.blue()) / 765;
    return brightness <= 60 ? QColor(Qt::white) : QColor(Qt::black);
}

QFont QFontOf(const CaptionFont& f) {
    // Key captions are drawn crisp, as the till's bitmap fonts are.
    return components::KeyCaptionFont(f.small, f.points, QFont::NoAntialias);
}

// Grows the font one point at a time from the size passed in and takes back the step that reaches
// the box. The sizes run small 6, small 7, regular 8, regular 9 and so on. A font that is too
// large from the start is left as it is, and the caller then shortens the text with cutToFit.
void FitCaptionFont(CaptionFont& f, const QString& text, int width, int height) {
    if (text.isEmpty()) return;
    QSize s = measure(QFontOf(f), text);
    // The count of 200 ends the loop even when the box is so large that the text keeps fitting.
    for (int guard = 0; guard < 200 && s.width() <= width && s.height() <= height; ++guard) {
        if (f.small && f.points == 7) f.small = false;
        ++f.points;
        s = measure(QFontOf(f), text);
        if (s.width() >= width || s.height() >= height) {
            // The step from small 7 to regular 8 changed both the face and the size, so undoing it
            // must restore both. Lowering the points alone would give a regular 7.
            if (!f.small && f.points == 8) {
                f.small = true;
                f.points = 7;
            } else {
                --f.points;
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- levels

int TKeypadEditor::LevelOffset() const {
    // For the touch family this is the first key index of the level on show, for example 72 on
    // level 3. For the others it is the distance between the first and second level and does not
    // depend on which of them is shown.
    switch (grid_.family()) {
    case Family::Touch: return 36 * (touchLevel_ - 1);
    case Family::Roziz645: case Family::Roziz445: case Family::Concession: return 128;
    default: return 120;
    }
}

CellPos TKeypadEditor::FindKeyCell(int key) { return grid_.FindKeyCell(key, LevelOffset()); }

QString TKeypadEditor::CaptionOf(int k) const {
    // Cell codes that are no key index give an empty text, so callers may pass the keyIndex of a
    // cell without testing it first.
    if (!KeyIndexValid(k)) return QString();
    const KeypadKey key = KeyAt(k);
    return isArrowType(key.keyType()) ? QString() : key.printLabel();
}

void TKeypadEditor::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    previous_ = {};
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.setDotsPerMeterX(3780);
    image_.setDotsPerMeterY(3780);
    image_.fill(colours::Face);
    // The grid is built here only when there is none yet. The menu family has no grid, so its
    // picture stays a plain face and the next test returns.
    if (grid_.empty() && SpecOfLayout(record_.layoutType()).family != Family::Menu)
        grid_.Build(record_.layoutType(), cellWidth_, cellHeight_);
    if (grid_.empty()) {
        if (notify.pictureChanged) notify.pictureChanged();
        return;
    }
    // Integer division drops the remainder: 805 pixels over 10 columns make cells of 80 with 5
    // pixels left over.
    cellWidth_ = width / grid_.columns();
    cellHeight_ = height / grid_.rows();
    const CellPos was = current_;
    // Cell, key and selection are noted now because BuildKeyGrid clears current_ below. The value
    // -2 stands for having had no current cell.
    const int wasKey = was.valid() ? grid_.at(was).keyIndex : -2;
    const bool wasSelected = was.valid() && grid_.at(was).selected;
    // The level repaints every cell that holds a key, and the fresh picture
    // is already the blank cells' face colour: the frames need no pass of
    // their own.
    BuildKeyGrid(false);
    DrawLevel();
    if (was.valid() && wasKey != -2) {
        // A real key is looked up again by its index; a cell with a negative code has no index to
        // search for and keeps its position.
        const CellPos again = wasKey >= 0 ? FindKeyCell(wasKey) : was;
        if (again.valid()) {
            current_ = again;
            grid_.at(current_).selected = wasSelected ? 1 : 0;
            RepaintCell(current_);
        }
    }
}

// Fills the key map, then places the cells at the current cell size. With paint set it draws empty
// frames for the cells; in both cases no cell is current afterwards, so a caller that wants to
// keep the selection must save it first.
void TKeypadEditor::BuildKeyGrid(bool paint) {
    if (grid_.empty()) return;
    grid_.FillKeyMap();
    grid_.PlaceCells(cellWidth_, cellHeight_);
    if (image_.isNull() || image_.width() < 1) {
        image_ = QImage(DefaultPictureSize(), QImage::Format_RGB32);
        image_.fill(colours::Face);
    }
    if (paint) {
        QPainter p(&image_);
        for (int r = 0; r < grid_.rows(); ++r)
            for (int c = 0; c < grid_.columns(); ++c) {
                DrawKey(p, {r, c}, false, QString(), colours::Face);
                // The cell that crosses the right edge is still painted; the rest of its row is
                // skipped.
                if (grid_.at(r, c).right > image_.width()) break;
            }
    }
    current_ = {};
    if (notify.pictureChanged) notify.pictureChanged();
}

// Paints the keys of the level on show over the existing picture, then builds the window caption,
// for example "Keypad setup - Level 2". A menu keypad returns early and leaves both the picture
// and the caption alone.
void TKeypadEditor::DrawLevel() {
    if (grid_.empty()) return;
    int level = 1;
    switch (grid_.family()) {
    case Family::Loyalty: DrawLoyaltyKeys(); break;
    case Family::Touch:
        DrawTouchLevel();
        level = touchLevel_;
        break;
    case Family::Menu: return;
    default: {
        const int offset = LevelOffset();
        if (level2_) {
            // The second level follows directly on the first: indices 120 to 239 with an offset of
            // 120, or 128 to 255 with an offset of 128.
            DrawKeyRange(offset, 2 * offset);
            level = 2;
        } else {
            grid_.FillKeyMap();
            DrawKeyRange(0, offset);
        }
    }
    }
    caption_ = tr_("Keypad setup") + QStringLiteral(" - ") + tr_("Level") + QLatin1Char(' ') + QString::number(level);
    if (notify.caption) notify.caption(caption_);
    if (notify.pictureChanged) notify.pictureChanged();
}

QString TKeypadEditor::tr_(const char* text) { return platform::TranslateText(QString::fromLatin1(text)); }

// Draws the keys from first up to but not including end, skipping those without a cell in the
// grid, and then the level key, which is found by its cell code instead of an index.
void TKeypadEditor::DrawKeyRange(int first, int end) {
    const CellPos keep = current_;
    {
        // The inner block ends this painter before RepaintCell opens its own. Qt allows one active
        // painter on an image at a time.
        QPainter p(&image_);
        for (int k = first; k < end && k < tillstore::KeypadStruct::KeyCount; ++k) {
            const CellPos c = FindKeyCell(k);
            if (!c.valid()) continue;
            current_ = c;
            DrawKey(p, c, false, CaptionOf(k), colours::Face);
        }
        const CellPos q = grid_.FindExact(cellcode::LevelKey);
        if (q.valid()) {
            levelKeyCell_ = q;
            levelKeyFlag_ = true;
            DrawKey(p, q, false, QString(), colours::Face);
        }
    }
    current_ = keep;
    // While a button is held the current cell is not marked, so a level drawn during a drag does
    // not select a key by itself.
    if (current_.valid() && !mouseDown_) {
        grid_.at(current_).selected = 1;
        RepaintCell(current_);
    }
}

void TKeypadEditor::DrawTouchLevel() {
    grid_.FillKeyMap();
    const CellPos keep = current_;
    {
        QPainter p(&image_);
        auto paint = [&](int k) {
            const CellPos c = FindKeyCell(k);
            if (!c.valid()) return;
            current_ = c;
            DrawKey(p, c, false, CaptionOf(k), colours::Face);
        };
        // Keys 216 to 254 are drawn on all touch levels, then the 36 of the level on show, such as
        // 36 to 71 on level 2, then the level keys 256 to 261. Key 245 is painted once more at the
        // end, so its face lies on top of what the earlier passes drew.
        for (int k = 216; k <= 254; ++k) paint(k);
        for (int k = 36 * (touchLevel_ - 1); k < 36 * touchLevel_; ++k) paint(k);
        for (int k = 256; k <= 261; ++k) paint(k);
        paint(245);
    }
    current_ = keep;
    // The level keys from 256 up are left out, so redrawing a level does not mark one of them as
    // the selected key.
    if (current_.valid() && grid_.at(current_).keyIndex < 256 && !mouseDown_) {
        grid_.at(current_).selected = 1;
        RepaintCell(current_);
    }
}

void TKeypadEditor::DrawLoyaltyKeys() {
    const CellPos keep = current_;
    {
        QPainter p(&image_);
        for (int k : {11, 10, 7, 6, 3, 2}) {
            const CellPos c = FindKeyCell(k);
            if (!c.valid()) continue;
            current_ = c;
            DrawKey(p, c, false, CaptionOf(k), colours::Face);
        }
    }
    current_ = keep;
}

// Draws one cell again from its stored key and selection state, and puts current_ back after
// DrawKey has moved it. A cell covered by an enlarged key stays as it is; repaint the covering
// cell to refresh that area.
void TKeypadEditor::RepaintCell(CellPos cell) {
    if (!cell.valid() || grid_.empty()) return;
    const KeyCell& c = grid_.at(cell);
    const CellPos keep = current_;
    if (c.keyIndex == cellcode::LevelKey) levelKeyFlag_ = true;
    {
        QPainter p(&image_);
        DrawKey(p, cell, false, CaptionOf(c.keyIndex), c.selected ? colours::Light : colours::Face);
    }
    current_ = keep;
    if (notify.pictureChanged) notify.pictureChanged();
}

void TKeypadEditor::RepaintKey(int k) {
    if (grid_.empty()) return;
    const CellPos keep = current_;
    // A key that is not on the level on show has no valid cell, and the call then does nothing.
    const CellPos c = FindKeyCell(k);
    current_ = keep;
    if (c.valid()) RepaintCell(c);
}

// ---------------------------------------------------------------- one key

QImage TKeypadEditor::GraphicPicture(uint16_t graphic, int width, int height) {
    const auto key = std::make_tuple(int(graphic), width, height);
    auto it = graphics_.find(key);
    if (it != graphics_.end()) return it->second;
    QImage out;
    if (uint8_t* r = tillstore::FindRecordByNumber(graphic, stores_->store(tillstore::StoreKind::Graphic))) {
        const tillstore::GraphicStruct g(platform::ByteView(r, tillstore::GraphicStruct::Size));
        out = updates::ResampleKeypadPicture(updates::ReadKeypadPicture(g.text()), width, height);
    }
    // A null image is stored as well, so a graphic without a record is not searched for again at
    // each repaint. DrawKey therefore tests the result for null.
    graphics_[key] = out;
    return out;
}

// Returns the empty bevelled key for a size, state and colour, painting it on first use. The
// reference stays good while other frames are added, but not after the clearing below, so draw it
// at once and do not keep it.
const QImage& TKeypadEditor::KeyFrame(int width, int height, bool selected, const QColor& fill) {
    struct Key {
        int width, height;
        bool selected;
        QRgb fill;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return qHashMulti(0, k.width, k.height, k.selected, uint(k.fill));
        }
    };
    static std::unordered_map<Key, QImage, Hash> frames;
    const Key key{width, height, selected, fill.rgb()};
    auto it = frames.find(key);
    if (it != frames.end()) return it->second;
    // Window resizing brings new key sizes all the time. Dropping the whole cache above this count
    // bounds its memory, at the price of painting the frames again.
    if (frames.size() > 4096) frames.clear();
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    img.fill(colours::Face);
    QPainter p(&img);
    // The fill leaves one pixel free at the left and top and two at the right and bottom for the
    // bevel. In a 60 pixel wide key it covers columns 1 to 57.
    p.fillRect(QRect(1, 1, width - 3, height - 3), fill);
    // Bevel, with (x, y) the key's top-left corner.
    const int x = 0, y = 0, w = width - 1, h = height - 1;
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen shadow(colours::Shadow, 0), white(QColor(Qt::white), 0), black(QColor(Qt::black), 0),
        dark(colours::DarkShadow, 0);
    auto line = [&](const QPen& pen, std::initializer_list<QPoint> pts) {
        p.setPen(pen);
        p.drawPolyline(pts.begin(), int(pts.size()));
    };
    line(shadow, {{x + w, y + 1}, {x + w, y}, {x + w - 2, y}});
    line(shadow, {{x + 1, y}, {x, y}, {x, y + 2}});
    line(shadow, {{x, y + h - 2}, {x, y + h}, {x + 2, y + h}});
    line(shadow, {{x + w - 1, y + h}, {x + w, y + h}, {x + w, y + h - 2}});
    // Black and white change places between the two bevel lines when the key is selected, which
    // makes it look pressed. The order of the lines matters, as later ones cover parts of the
    // shadow corners drawn first.
    line(selected ? black : white, {{x + w - 2, y}, {x + 2, y}, {x + 1, y + 1}, {x, y + 2}, {x, y + h - 1}});
    line(selected ? white : black,
         {{x + w - 1, y + 1}, {x + w, y + 2}, {x + w, y + h - 2}, {x + w - 1, y + h - 1}, {x + w - 2, y + h}, {x + 1, y + h}});
    line(dark, {{x + w - 1, y + 2}, {x + w - 1, y + h - 2}, {x + w - 2, y + h - 2}, {x + w - 2, y + h - 1}, {x, y + h - 1}});
    p.end();
    return frames.emplace(key, img).first->second;
}

// Paints one cell, and for a real key also brings the records of the cells it covers into line.
// Cells with a code instead of a key keep the defaults below: single size, colour 8, no graphic
// and no type. The brush counts only outside the touch family, where it is the face colour.
void TKeypadEditor::DrawKey(QPainter& p, CellPos pos, bool resetSize, const QString& caption, const QColor& brush) {
    if (!pos.valid()) return;
    KeyCell& cell = grid_.at(pos);
    const bool touch = grid_.family() == Family::Touch;
    const int k = cell.keyIndex;
    int size = 0;
    uint8_t colour = 8;
    uint16_t graphic = 0;
    uint16_t type = 0;
    if (KeyIndexValid(k) && k != cellcode::Blank && k != cellcode::Placeholder) {
        const KeypadKey key = KeyAt(k);
        // Distance from a touch key to the one below it: the shared keys above 215 stand in rows
        // of 10, the 36 keys of a level in rows of 6.
        const int stride = touch ? (k > 215 ? 10 : 6) : grid_.columns();
        // On touch level 6 the odd keys of single size appear as bare background, for example key
        // 181. Inert applies the same test to clicks, so both must change together.
        if (touch && touchLevel_ == 6 && k <= 215 && (k & 1) && key.keySize() == 0) {
            p.fillRect(QRect(cell.left, cell.top, cell.width(), cell.height()), colours::Face);
            return;
        }
        if (resetSize) key.setKeySize(0);
        size = key.keySize();
        // Size 1 marks a key covered by an enlarged one. Its pixels belong to that key, so nothing
        // may be painted here.
        if (size == 1) return;
        // Empties a neighbour, marks it covered and stores the owner's index in its key data,
        // which RedirectCovered and MakeSingle follow back. A key 40 of size 4 covers 41, 46 and
        // 47 this way.
        auto cover = [&](int n) {
            if (!KeyIndexValid(n) || !FindKeyCell(n).valid()) return false;
            const KeypadKey c = KeyAt(n);
            tillstore::ClearKeypadKey(c);
            c.setKeySize(1);
            c.setKeyData(uint16_t(k));
            return true;
        };
        bool ok = true;
        // Only the touch keyboard numbers its keys left to right and row by
        // row; elsewhere the size operations cover the grid neighbours
        // themselves, and index arithmetic would clear an unrelated key.
        if (!touch) {
        } else if (size == 2) ok = cover(k + 1);
        else if (size == 3) ok = k == 245 || cover(k + stride);
        else if (size == 4) ok = cover(k + 1) && cover(k + stride) && cover(k + stride + 1);
        // This moves current_ to the drawn key, which is why the callers put their own value back
        // afterwards.
        current_ = FindKeyCell(k);
        if (!ok) return;
        colour = key.colour();
        graphic = key.graphic();
        type = key.keyType();
    }
    if (k == cellcode::Blank) {
        p.fillRect(QRect(cell.left, cell.top, cell.width(), cell.height()), colours::Face);
        return;
    }
    if (k == cellcode::Placeholder) return;

    const int W = grid_.cellWidth(), H = grid_.cellHeight();
    const int width = (size == 2 || size == 4) ? 2 * W : W;
    const int height = (size == 3 || size == 4) ? 2 * H : H;
    // The same inner area that KeyFrame filled, now in picture coordinates, so a graphic or level
    // mark leaves the bevel visible.
    const QRect face(cell.left + 1, cell.top + 1, width - 3, height - 3);
    QColor fill = brush;
    // A touch key shows its own colour even when selected; there the swapped bevel alone tells the
    // state.
    if (touch) fill = TouchKeyColour(colour);
    const bool selected = cell.selected != 0;
    // Face and bevel come from a frame painted once per size, state and
    // colour; the face of the level key then shows its mark.
    p.drawImage(QPoint(cell.left, cell.top), KeyFrame(width, height, selected, fill));
    bool drewGraphic = false;
    if (levelKeyFlag_) {
        DrawLevelMark(p, cell, face);
    } else if (record_.layoutType() == 7 && graphic != 0 && face.width() > 0 && face.height() > 0) {
        const QImage g = GraphicPicture(graphic, face.width(), face.height());
        if (!g.isNull()) {
            p.drawImage(face, g);
            drewGraphic = true;
        }
    }

    if (type == 16 || type == 17) DrawArrow(p, cell, type == 17, colours::UpArrowRed);
    else if (type == 251 || type == 252) DrawArrow(p, cell, type == 251, colours::DownArrowBlue);
    else if (!levelKeyFlag_) DrawKeyCaption(p, cell, caption, width, height, fill, drewGraphic);
    // Cleared here so that the next key drawn is not taken for the level key.
    levelKeyFlag_ = false;
}

void TKeypadEditor::DrawArrow(QPainter& p, const KeyCell& cell, bool up, const QColor& colour) {
    // The arrow is laid out on a grid of five by five units per cell, with its tip at two and a
    // half units. A cell 60 wide gives units of 12 and a tip at 30. It uses the single cell size,
    // so on an enlarged key it stays in the top left cell.
    const int u = grid_.cellWidth() / 5, v = grid_.cellHeight() / 5;
    const int hu = 2 * u + u / 2;
    const int x = cell.left, y = cell.top;
    QPolygon poly;
    if (up)
        poly << QPoint(x + 2 * u, y + 4 * v) << QPoint(x + 2 * u, y + 3 * v) << QPoint(x + u, y + 3 * v)
             << QPoint(x + hu, y + v) << QPoint(x + 4 * u, y + 3 * v) << QPoint(x + 3 * u, y + 3 * v)
             << QPoint(x + 3 * u, y + 4 * v);
    else
        poly << QPoint(x + 2 * u, y + v) << QPoint(x + 3 * u, y + v) << QPoint(x + 3 * u, y + 2 * v)
             << QPoint(x + 4 * u, y + 2 * v) << QPoint(x + hu, y + 4 * v) << QPoint(x + u, y + 2 * v)
             << QPoint(x + 2 * u, y + 2 * v);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(colour);
    p.drawPolygon(poly);
    p.setBrush(Qt::NoBrush);
}

void TKeypadEditor::DrawLevelMark(QPainter& p, const KeyCell& cell, const QRect& face) {
    registerSubstitutes();
    QFont f(QStringLiteral("Arial Black"));
    f.setBold(true);
    f.setStyleStrategy(QFont::NoAntialias);
    // The mark's size for a cell size, worked out once.
    static QHash<quint64, int> sizes;
    // Width in the upper 32 bits and height in the lower keep cells of 60 by 40 and 40 by 60
    // apart.
    const quint64 key = (quint64(uint32_t(grid_.cellWidth())) << 32) | uint32_t(grid_.cellHeight());
    auto known = sizes.find(key);
    if (known == sizes.end()) {
        int points = 18;
        // Testing a size also leaves it set on the font, so the chosen size is set again after the
        // search. If even 18 points do not fit, 18 is kept and the clip below cuts the mark.
        auto fits = [&](int pt) {
            f.setPointSize(pt);
            const QSize s = measure(f, QStringLiteral("Q"));
            return s.width() < grid_.cellWidth() - 6 && s.height() < grid_.cellHeight() - 2;
        };
        while (points < 200 && fits(points)) {
            if (!fits(points + 1)) break;
            ++points;
        }
        known = sizes.insert(key, points);
    }
    f.setPointSize(known.value());
    p.fillRect(face, colours::Face);
    // Saving and restoring keeps the clip, font and pen from reaching the next key, which is drawn
    // with the same painter.
    p.save();
    p.setClipRect(face);
    p.setFont(f);
    p.setPen(colours::LevelMark);
    const QFontMetrics& m = metricsOf(f);
    p.drawText(QPoint(cell.left + 7, cell.top - 6 + m.ascent()), QStringLiteral("Q"));
    p.restore();
}

namespace {

// Where a caption's lines go inside its key, relative to the key's top-left
// corner: worked out once per caption and face size.
struct CaptionLayout {
    QFont font;
    QString line1, line2;
    QPoint at1, at2;          // top-left of each line
    QStaticText text1, text2; // shaped once
    QRect clip1, clip2;
    bool twoLines = false;
};

// The caption's text rectangle, relative to the key's top-left corner.
QRect captionRect(int width, int height) { return {3, 2, width - 6, height - 4}; }

// Drops the text's last characters while it is at least `width` wide.
QString cutToFit(QString text, const QFont& font, int width) {
    while (!text.isEmpty() && measure(font, text).width() >= width) text.chop(1);
    return text;
}

// Takes the font and lines chosen by LayOutCaptionLines and centres them. Positions are relative
// to the key's corner, so one result serves all keys with the same caption and size.
CaptionLayout layoutCaption(const QString& caption, int width, int height) {
    CaptionLayout out;
    const QRect r = captionRect(width, height);
    const CaptionLines lines = LayOutCaptionLines(caption, width, height);
    out.font = QFontOf(lines.font);
    const QSize sa = measure(out.font, lines.line1);
    out.line1 = lines.line1;
    out.text1 = QStaticText(lines.line1);
    out.text1.prepare(QTransform(), out.font);
    if (!lines.twoLines) {
        // The minimum offsets keep a nearly full line off the edge. In 54 pixels a text of 40
        // starts 7 in, while one of 53 would start at 0 and is moved to 1.
        const int hoff = std::max(1, (r.width() - sa.width()) / 2);
        const int voff = std::max(2, (r.height() - sa.height()) / 2);
        out.at1 = QPoint(r.left() + hoff, r.top() + voff);
        out.clip1 = r;
        return out;
    }
    // A key 60 high splits at 29: the text area runs from 2 to 57, the upper line gets 29 pixels
    // from 2 and the lower one 27 from 31. LayOutCaptionLines fits the fonts to the same split, so
    // the two must agree.
    const int split = (height - 1) / 2;
    const QRect upper(r.left(), r.top(), r.width(), split);
    const QRect lower(r.left(), r.top() + split, r.width(), r.bottom() + 1 - (r.top() + split));
    const QSize sb = measure(out.font, lines.line2);
    const int voff = std::max(2, (r.height() - sa.height() - sb.height()) / 2);
    out.twoLines = true;
    out.line2 = lines.line2;
    out.at1 = QPoint(r.left() + std::max(1, (r.width() - sa.width()) / 2), upper.top() + voff);
    out.at2 = QPoint(r.left() + std::max(1, (r.width() - sb.width()) / 2), lower.top());
    out.clip1 = upper;
    out.clip2 = lower;
    out.text2 = QStaticText(lines.line2);
    out.text2.prepare(QTransform(), out.font);
    return out;
}

struct LayoutKey {
    QString caption;
    int width, height;
    bool operator==(const LayoutKey&) const = default;
};
size_t qHash(const LayoutKey& k, size_t seed = 0) { return qHashMulti(seed, k.caption, k.width, k.height); }

const CaptionLayout& cachedLayout(const QString& caption, int width, int height) {
    static QHash<LayoutKey, CaptionLayout> cache;
    const LayoutKey key{caption, width, height};
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Bounds the cache in a long session. The reference returned below may be lost at a later
        // insertion, so callers use it straight away.
        if (cache.size() > 20000) cache.clear();
        it = cache.insert(key, layoutCaption(caption, width, height));
    }
    return it.value();
}

} // namespace

CaptionLines LayOutCaptionLines(const QString& caption, int width, int height) {
    CaptionLines out;
    const QRect r = captionRect(width, height);
    // Only a blank among the first 24 characters leads to two lines; with a later one the caption
    // stays on one line.
    const int blanks = int(caption.left(24).count(QLatin1Char(' ')));
    if (blanks == 0) {
        // Up to four characters start at regular 8, longer captions at small 6: "Cash" begins at 8
        // and "Total" at 6.
        CaptionFont f{caption.size() > 4, caption.size() > 4 ? 6 : 8};
        FitCaptionFont(f, caption, r.width(), r.height());
        out.font = f;
        out.line1 = cutToFit(caption, QFontOf(f), r.width());
        return out;
    }
    // Two words or more: the first word above the rest.
    const qsizetype at = caption.indexOf(QLatin1Char(' '));
    // The split is at the first blank, so "Fast cash sale" becomes "Fast" above "cash sale". The
    // caller in this file trims the caption first, which keeps the upper line from being empty.
    const QString a = caption.left(at).trimmed(), b = caption.mid(at + 1).trimmed();
    const int split = (height - 1) / 2;
    const int lowerHeight = r.bottom() + 1 - (r.top() + split);
    CaptionFont f1{true, 6}, f2{true, 6};
    FitCaptionFont(f1, a, r.width(), split);
    FitCaptionFont(f2, b, r.width(), lowerHeight);
    // Both lines share the smaller of the two fitted sizes. With 11 and 7 points both are drawn at
    // 7, in the small face, which FitCaptionFont uses below 8.
    const int points = std::min(f1.points, f2.points);
    out.font = CaptionFont{points < 8, points};
    const QFont font = QFontOf(out.font);
    out.twoLines = true;
    out.line1 = cutToFit(a, font, r.width());
    out.line2 = cutToFit(b, font, r.width());
    return out;
}

void TKeypadEditor::DrawKeyCaption(QPainter& p, const KeyCell& cell, const QString& rawCaption, int width, int height,
                                   const QColor& fill, bool graphic) {
    const QString caption = rawCaption.trimmed();
    if (caption.isEmpty()) return;
    const bool touch = grid_.family() == Family::Touch;
    // Black or white is chosen against the key's colour on a plain touch key. Over a graphic, or
    // on other keypads, the text is black.
    const QColor textColour = touch && !graphic ? TouchCaptionColour(fill) : QColor(Qt::black);
    const CaptionLayout& l = cachedLayout(caption, width, height);
    const QPoint origin(cell.left, cell.top);
    p.save();
    p.setFont(l.font);
    p.setPen(textColour);
    // Each line is clipped to its own half, so a tall upper line cannot run into the lower one.
    p.setClipRect(l.clip1.translated(origin));
    p.drawStaticText(l.at1 + origin, l.text1);
    if (l.twoLines) {
        p.setClipRect(l.clip2.translated(origin));
        p.drawStaticText(l.at2 + origin, l.text2);
    }
    p.restore();
}

} // namespace setup::keypad
