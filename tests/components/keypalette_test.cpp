// The key palette, the nearest palette colour and the dominant colour of
// GIF pictures (fixtures written by fixtures/gif/make-fixtures.py).
#include <gtest/gtest.h>

#include <QImage>
#include "components/keypalette.h"

using namespace components;

namespace {
QString fixture(const char* name) { return QStringLiteral(COMPONENTS_FIXTURES "gif/") + QLatin1String(name); }
uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t rgb[3] = {r, g, b};
    return NearestKeyPaletteIndex(rgb);
}
} // namespace

// The first 48 entries are fixed. The cube of six levels (0, 51 ... 255) has 216 colours, and
// without its 8 corners 208 remain, which fills 48 to 255. Blue runs fastest, then red, then
// green: a first green level of 36 less 4 corners takes 48 to 79, so green 51 starts at 80.
TEST(KeyPalette, FixedEntriesThenTheCubeWithoutItsCorners) {
    const auto& p = KeyPaletteRgb();
    const auto is = [&](int i, int r, int g, int b) { return p[size_t(i)].r == r && p[size_t(i)].g == g && p[size_t(i)].b == b; };
    EXPECT_TRUE(is(0, 0, 0, 0));
    EXPECT_TRUE(is(3, 128, 64, 0));
    EXPECT_TRUE(is(20, 239, 239, 243));
    EXPECT_TRUE(is(47, 255, 255, 232));
    EXPECT_TRUE(is(48, 0, 0, 51));
    EXPECT_TRUE(is(52, 51, 0, 0));
    EXPECT_TRUE(is(80, 0, 51, 0)) << "green steps after the 32 mixes of its first level";
    EXPECT_TRUE(is(255, 255, 255, 204));
    // The QColor palette and the raw RGB table have to stay the same colours entry by entry.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyPalette()[size_t(i)], QColor(p[size_t(i)].r, p[size_t(i)].g, p[size_t(i)].b));
}

TEST(KeyPalette, NearestIndex) {
    struct Case {
        uint8_t r, g, b;
        int index;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "a palette colour is its own index"},
        {255, 255, 204, 255, "the last entry"},
        {0, 0, 137, 4, "blue off by 9 alone is distance 0: entry 4 (0, 0, 128), the search stops"},
        {0, 0, 138, 4, "nearer 128 than 153"},
        {192, 192, 197, 7, "(192, 192, 192) before any later entry"},
        {239, 239, 241, 20, "both 20 and 21 are at distance 0: the lower index wins"},
        {250, 5, 3, 9, "red"},
    };
    for (const Case& c : cases) EXPECT_EQ(nearest(c.r, c.g, c.b), c.index) << c.why;
}

TEST(KeyPalette, DominantColourOfEachFixture) {
    struct Case {
        const char* file;
        int result;
        int index;   // -1: the preset stays
    };
    // GifBadImageData does not settle what happens to the index: one fixture with that result
    // leaves the preset, the other still hands back entry 9. Callers have to look at the index and
    // the result separately.
    const Case cases[] = {
        {"dominant-by-count.gif", GifOk, 9},
        {"transparent-colour-counts.gif", GifOk, 2},
        {"tie-keeps-lowest-palette-index.gif", GifOk, 0},
        {"colours-sharing-a-palette-entry.gif", GifOk, 12},
        {"local-table-overrides-global.gif", GifOk, 12},
        {"all-black.gif", GifOk, 0},
        {"first-code-taken-as-clear.gif", GifOk, 15},
        {"blue-when-whole.gif", GifOk, 12},
        {"data-cut-before-end-code.gif", GifBadImageData, -1},   // its one block is never read whole
        {"data-block-ends-before-end-code.gif", GifBadImageData, 9},
        {"wrong-signature.gif", GifNotGif, -1},
        {"empty.gif", GifShort, -1},
        {"screen-descriptor-cut.gif", GifShort, -1},
        {"trailer-before-image.gif", GifBadBlock, -1},
        {"unknown-block.gif", GifBadBlock, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // 77 is a preset that no fixture yields, so finding it afterwards proves that the function
        // did not write the index. The -1 in the table is turned into this 77 below.
        int index = 77;
        EXPECT_EQ(GifDominantColour(fixture(c.file), index), c.result);
        EXPECT_EQ(index, c.index < 0 ? 77 : c.index);
    }
    int index = 0;
    // A file that cannot be opened is told by an exception, unlike the unreadable contents above,
    // which come back as result codes.
    EXPECT_THROW(GifDominantColour(fixture("no-such-picture.gif"), index), GifOpenError);
}

// Qt's own GIF reader decodes the well-formed fixtures to the same counts.
TEST(KeyPalette, WellFormedFixturesAgreeWithAnotherReader) {
    for (const char* file : {"dominant-by-count.gif", "tie-keeps-lowest-palette-index.gif",
                             "colours-sharing-a-palette-entry.gif", "local-table-overrides-global.gif",
                             "all-black.gif", "blue-when-whole.gif"}) {
        SCOPED_TRACE(file);
        const QImage img(fixture(file));
        ASSERT_FALSE(img.isNull());
        uint32_t counts[256] = {};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Pixels are counted by palette entry, not by exact colour, so different colours
                // that share a nearest entry add up in one counter.
                ++counts[nearest(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()))];
            }
        int best = 0;
        // The strict comparison from entry 0 upwards lets the lowest index win a tie, which is the
        // rule GifDominantColour() has to follow for the two results to agree.
        for (int i = 1; i < 256; ++i)
            if (counts[i] > counts[best]) best = i;
        int index = -1;
        EXPECT_EQ(GifDominantColour(fixture(file), index), GifOk);
        EXPECT_EQ(index, best);
    }
}
