// The keypad picture of each layout family, kept as a PNG per family under
// the build folder's keypad-renderings/, and checked at named pixels: the
// bevel of selected and unselected keys, the level key, the touch caption
// colours, the arrows and the form caption.
#include <gtest/gtest.h>
#include <QDir>
#include <QFontMetrics>
#include <QTabBar>
#include <QTest>

#include "setup/keypad/fKeypad.h"
#include "setup/keypad/keytypes.h"
#include "tests/setup/keypad/keypadsite.h"
#include "tillstore/devicerecords.h"

using namespace setup::keypad;
using keypadtest::KeypadSite;
using keypadtest::clickKey;
using tillstore::KeypadStruct;

namespace {

// Uses the test binary folder when the environment names one and the system's temporary folder
// otherwise. The folder is created on each call, which does no harm when it already exists.
QString renderingFolder() {
    const QByteArray bin = qgetenv("CORVIX_TEST_BINARY_DIR");
    const QString folder = (bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin)) + QStringLiteral("/keypad-renderings");
    QDir().mkpath(folder);
    return folder;
}

// Returns a view of the record inside the site's store, not a copy of it. What a test sets through
// it lands in the store directly, which is why the tests fill in their keys before they open the
// editor.
KeypadStruct seeded(KeypadSite& site, uint16_t number, const char* name, uint8_t layout) {
    site.addKeypad(number, name, layout);
    const KeypadStruct k(platform::ByteView(site.keypads().FindRecord(number), KeypadStruct::Size));
    return k;
}

// Writes through the view, although it is const. The defaults, type 3 and colour 8, give an
// ordinary key in the grey of a cleared key.
void label(const KeypadStruct& k, int key, const char* text, uint16_t type = 3, uint8_t colour = 8) {
    k.key(key).setPrintLabel(QString::fromLatin1(text));
    k.key(key).setKeyType(type);
    k.key(key).setColour(colour);
}

// Whether any pixel of the rectangle has the colour.
bool anyPixel(const QImage& img, const QRect& r, const QColor& c) {
    // QRect's right and bottom are the last pixels inside the rectangle, hence the inclusive
    // comparisons.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

// The cell without its bevel: a cell 33 pixels wide has a face of 28, starting 2 pixels in.
// Leaving the edges out keeps the black and white bevel lines from being taken for caption pixels.
QRect faceOf(const KeyCell& c) { return {c.left + 2, c.top + 2, c.width() - 5, c.height() - 5}; }

// A text's width in a caption font, at the picture's 96 dots per inch.
int widthIn(const CaptionFont& f, const QString& text) {
    // Text widths depend on the resolution of the device they are measured for. 96 dots per inch
    // divided by 0.0254 metres is about 3780 dots per metre, so the result does not follow the
    // screen the test runs on.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    return QFontMetrics(QFontOf(f), &probe).horizontalAdvance(text);
}

} // namespace

TEST(KeypadDrawing, EachFamilyIsDrawnAndKeptAsARendering) {
    KeypadSite site(false);
    struct F { uint16_t number; const char* name; uint8_t layout; const char* file; QSize size; };
    const F families[] = {
        {1, "Till", 1, "till", {369, 277}},          {2, "Roziz 645", 3, "roziz645", {567, 275}},
        {3, "Roziz 445", 5, "roziz445", {600, 275}}, {4, "Touch", 7, "touch", {336, 277}},
        {5, "Loyalty", 10, "loyalty", {300, 275}},   {6, "Concession", 21, "concession", {237, 277}},
    };
    // All six keypads are stored and labelled before the editor is opened. Types 16 and 17 are
    // there for the red arrows and 251 for the blue one; keys 2 and 10 get a light and a dark
    // colour for the touch caption rule.
    for (const F& f : families) {
        const KeypadStruct k = seeded(site, f.number, f.name, f.layout);
        label(k, 2, "Beer", 3, 11);
        label(k, 10, "Cash", 4, 4);
        label(k, 6, "House wine", 3, 2);
        label(k, 7, "Next", 16);
        label(k, 11, "Prev", 17);
        label(k, 3, "Up", 251);
    }
    auto e = site.open();
    for (const F& f : families) {
        SCOPED_TRACE(f.file);
        e->ChooseKeypad(KeypadSite::indexOf(*e, f.number));
        EXPECT_EQ(e->picture().size(), f.size);
        EXPECT_EQ(e->FormCaption(), QStringLiteral("Keypad setup - Level 1"));
        // Selecting key 6 gives the picture one sunken key to compare with the raised key 10. It
        // has to come before the picture is saved and sampled.
        clickKey(*e, 6);
        const QImage& img = e->picture();
        ASSERT_TRUE(img.save(renderingFolder() + QLatin1Char('/') + QString::fromLatin1(f.file) + QStringLiteral(".png")));

        // Bevel: raised keys are white at the top and black at the bottom,
        // the selected key the other way round.
        const KeyCell plain = e->grid().at(e->grid().FindExact(10));
        // Offsets from a cell's first pixel to its last: the top line is at 0 and the bottom line
        // at h. Sampling at w / 2 stays clear of the corners, where the two bevel colours meet.
        const int w = e->grid().cellWidth() - 1, h = e->grid().cellHeight() - 1;
        EXPECT_EQ(img.pixelColor(plain.left + w / 2, plain.top), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(plain.left + w / 2, plain.top + h), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(plain.left + w, plain.top), colours::Shadow) << "corner";
        const KeyCell sel = e->grid().at(e->grid().FindExact(6));
        EXPECT_EQ(img.pixelColor(sel.left + w / 2, sel.top), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(sel.left + w / 2, sel.top + h), QColor(Qt::white));

        // Captions: black text on grey keys; on touch keys by the colour rule.
        const bool touch = f.layout == 7;
        const KeyCell beer = e->grid().at(e->grid().FindExact(2));
        EXPECT_TRUE(anyPixel(img, faceOf(beer), QColor(Qt::black))) << "Beer's caption";
        if (touch) {
            // The bottom left corner of the face is sampled because the caption does not reach it,
            // so the pixel shows the key's own colour.
            EXPECT_EQ(img.pixelColor(beer.left + 2, beer.top + h - 2), QColor(255, 255, 0)) << "palette colour 11";
            EXPECT_TRUE(anyPixel(img, faceOf(plain), QColor(Qt::white))) << "white text on navy";
        }

        // Arrows: red for next and previous item, blue for the page keys.
        const int u = e->grid().cellWidth() / 5, v = e->grid().cellHeight() / 5;
        const KeyCell next = e->grid().at(e->grid().FindExact(7));
        EXPECT_EQ(img.pixelColor(next.left + 2 * u + u / 2, next.top + 2 * v + v / 2), colours::UpArrowRed);
        const KeyCell prev = e->grid().at(e->grid().FindExact(11));
        EXPECT_EQ(img.pixelColor(prev.left + 2 * u + u / 2, prev.top + 2 * v + v / 2), colours::UpArrowRed);
        // Not every family's grid has to hold key 3, so its arrow is checked only where the key is
        // found.
        if (e->grid().FindExact(3).valid()) {
            const KeyCell up = e->grid().at(e->grid().FindExact(3));
            EXPECT_EQ(img.pixelColor(up.left + 2 * u + u / 2, up.top + 2 * v + v / 2), colours::DownArrowBlue);
        }

        // The level key shows a purple Q.
        const CellPos q = e->grid().FindExact(cellcode::LevelKey);
        // The Touch and Loyalty layouts, 7 and 10, have no level key; the other four must show
        // one.
        EXPECT_EQ(q.valid(), !touch && f.layout != 10);
        if (q.valid()) { EXPECT_TRUE(anyPixel(img, faceOf(e->grid().at(q)), colours::LevelMark)); }
    }
}

TEST(KeypadDrawing, TouchCaptionsAreWhiteOnDarkColoursAndBlackOnLightOnes) {
    EXPECT_EQ(TouchCaptionColour(TouchKeyColour(11)), QColor(Qt::black));
    EXPECT_EQ(TouchCaptionColour(TouchKeyColour(4)), QColor(Qt::white));
    // Together with the next line this brackets the change of text colour: 128 of 255 is about 50
    // percent and still takes white, while 75 already takes black.
    EXPECT_EQ(TouchCaptionColour(TouchKeyColour(8)), QColor(Qt::white)) << "brightness 50";
    EXPECT_EQ(TouchCaptionColour(TouchKeyColour(7)), QColor(Qt::black)) << "brightness 75";
    EXPECT_EQ(TouchCaptionColour(TouchKeyColour(0)), QColor(Qt::white));
    EXPECT_EQ(TouchKeyColour(8), QColor(128, 128, 128)) << "a cleared key's colour";
    EXPECT_EQ(TouchKeyColour(17), QColor(128, 128, 0));
}

TEST(KeypadDrawing, CaptionFontsGrowToFitAndStepBackOnce) {
    CaptionFont three{false, 8};
    // The font is passed in as the starting point and changed in place. "Tea" has room to spare in
    // 27 by 21, so it must end larger than the 8 points it began with.
    FitCaptionFont(three, QStringLiteral("Tea"), 27, 21);
    EXPECT_FALSE(three.small);
    EXPECT_GT(three.points, 8);
    CaptionFont empty{true, 6};
    // With no text there is nothing to measure, and the starting font must come back unchanged
    // instead of growing without end.
    FitCaptionFont(empty, QString(), 27, 21);
    EXPECT_EQ(empty, (CaptionFont{true, 6}));
    CaptionFont tight{true, 6};
    FitCaptionFont(tight, QStringLiteral("Cappuccino"), 27, 21);
    EXPECT_TRUE(tight.small) << "a long word stays in the small font";
    const QSize s = QFontMetrics(QFontOf(tight)).size(0, QStringLiteral("Cappuccino"));
    // The long word starts at 6 points and may end at most one point above that.
    EXPECT_LE(tight.points, 7);
    (void)s;
}

// The default captions of the key types read whole on the keys the window
// opens with; a caption too long for its key still starts from "Small Fonts"
// 6 and loses from its end only the characters that do not fit.
TEST(KeypadDrawing, DefaultCaptionsReadWholeOnTheKeysTheWindowOpensWith) {
    KeypadSite site;
    const uint16_t defaults[] = {36, 261, 247};   // "Discount %", "Keypad change", "Clock out(Clerk)"
    const QString tooLong[] = {QStringLiteral("Report (Consolidated)"), QStringLiteral("SUPERCALIFRAGILISTIC")};
    for (uint16_t number : {1, 4}) {
        const KeypadStruct k(platform::ByteView(site.keypads().FindRecord(number), KeypadStruct::Size));
        // The counter runs on through both loops: the default captions go on keys 0 to 2 and the
        // long ones on keys 3 and 4.
        int key = 0;
        for (uint16_t type : defaults) label(k, key++, FindKeyType(type)->descriptionText, type);
        for (const QString& text : tooLong) k.key(key++).setPrintLabel(text);
    }
    TfrmKeypad d(nullptr, &site.stores());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    for (const char* name : {"Bar", "Touch"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < d.tbcKeypad->count(); ++i)
            if (d.tbcKeypad->tabText(i) == QLatin1String(name)) d.tbcKeypad->setCurrentIndex(i);
        // The window fits the picture to its image control after it is shown or the tab changes.
        // The cell sizes read below are only the real ones once the two sizes agree.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.editor().picture().size() == d.imgKeypad->size(); }));
        const int w = d.editor().grid().cellWidth(), h = d.editor().grid().cellHeight();
        for (uint16_t type : defaults) {
            const QString caption = QString::fromLatin1(FindKeyType(type)->descriptionText);
            SCOPED_TRACE(caption.toStdString());
            const CaptionLines l = LayOutCaptionLines(caption, w, h);
            ASSERT_TRUE(l.twoLines);
            // The line break takes the place of one space, so joining the lines with a space must
            // restore the caption. "Keypad change" breaks into "Keypad" and "change"; a lost
            // character in either line would show here.
            EXPECT_EQ((l.line1 + QLatin1Char(' ') + l.line2).toStdString(), caption.toStdString())
                << "on keys of " << w << " x " << h;
        }
        const int textWidth = w - 6;
        for (const QString& caption : tooLong) {
            SCOPED_TRACE(caption.toStdString());
            const CaptionLines l = LayOutCaptionLines(caption, w, h);
            EXPECT_EQ(l.font, (CaptionFont{true, 6})) << "too wide at 6 points: the font does not grow";
            // Only the last line is cut. "Report (Consolidated)", when broken at its space, is
            // compared by the part after it, while the caption without a space is compared as a
            // whole.
            const QString word = l.twoLines ? caption.mid(caption.indexOf(QLatin1Char(' ')) + 1) : caption;
            const QString shown = l.twoLines ? l.line2 : l.line1;
            ASSERT_FALSE(shown.isEmpty());
            ASSERT_LT(shown.size(), word.size());
            EXPECT_TRUE(word.startsWith(shown));
            // The two width checks pin the cut from both sides: what is shown fits, and the same
            // text with one more character would not. Cutting too much therefore fails as surely
            // as cutting too little.
            EXPECT_LT(widthIn(l.font, shown), textWidth);
            EXPECT_GE(widthIn(l.font, word.left(shown.size() + 1)), textWidth) << "one more character would not fit";
        }
    }
}

TEST(KeypadDrawing, TouchKeysOfDoubleWidthCoverTheirNeighbourOnlyOnTheirLevel) {
    KeypadSite site(false);
    const KeypadStruct k = seeded(site, 1, "Touch", 7);
    label(k, 10, "Wide");
    k.key(10).setKeySize(2);
    label(k, 11, "Gone");
    label(k, 35, "Edge", 3, 9);
    // Key 35 is the last key of level 1, so a double width would reach key 36, which belongs to
    // the next level.
    k.key(35).setKeySize(2);
    label(k, 36, "Next level");
    auto e = site.open();
    // Opening the editor marks the covered key: size 1 means it lies under another key, its data
    // holds that key's index, here 10, and its label "Gone" is cleared.
    EXPECT_EQ(e->keypad().key(11).keySize(), 1);
    EXPECT_EQ(e->keypad().key(11).keyData(), 10);
    EXPECT_EQ(e->keypad().key(11).printLabel(), QString());
    EXPECT_EQ(e->keypad().key(36).printLabel(), QStringLiteral("Next level")) << "key 36 is not on level 1";
    const KeyCell edge = e->grid().at(e->grid().FindExact(35));
    EXPECT_EQ(e->picture().pixelColor(edge.left + 3, edge.top + edge.height() - 4), colours::Face)
        << "key 35 is not painted";
    const KeyCell wide = e->grid().at(e->grid().FindExact(10));
    EXPECT_EQ(e->picture().pixelColor(wide.left + wide.width() + 5, wide.top + 1), TouchKeyColour(8))
        << "the wide key's face runs over its neighbour";
}

TEST(KeypadDrawing, ATouchKeyWithAGraphicShowsThePictureInItsFace) {
    KeypadSite site(false);
    // A red picture of one pixel, as a GIF.
    static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    site.folder.write(QStringLiteral("red.gif"), QByteArray(reinterpret_cast<const char*>(gif), sizeof gif));
    tillstore::Record<tillstore::GraphicStruct> g;
    g.setNumber(12);
    g.setName(QStringLiteral("Red"));
    g.setText(site.folder.file(QStringLiteral("red.gif")));
    // The record holds only the path of the picture, so the file is written first, and both must
    // be in place before the editor draws.
    site.stores().store(tillstore::StoreKind::Graphic).PutRecord(12, g.data());
    const KeypadStruct k = seeded(site, 1, "Touch", 7);
    // The empty label keeps caption pixels away from the point sampled below.
    label(k, 3, "", 3, 12);
    k.key(3).setGraphic(12);
    label(k, 4, "", 3, 12);
    k.key(4).setGraphic(13);   // no such graphic: the face keeps its colour
    auto e = site.open();
    const KeyCell pictured = e->grid().at(e->grid().FindExact(3));
    EXPECT_EQ(e->picture().pixelColor(pictured.left + 10, pictured.top + 10), QColor(255, 0, 0));
    const KeyCell plain = e->grid().at(e->grid().FindExact(4));
    EXPECT_EQ(e->picture().pixelColor(plain.left + 10, plain.top + 10), TouchKeyColour(12));
}
