#pragma once
// The key palette: the 256 colours a keypad key's colour byte indexes, the
// nearest palette entry to any colour, and the palette colour that covers
// most of a GIF picture (a key showing a picture takes its main colour).
//
// GifDominantColour reads the picture's blocks through giflib (header,
// screen and image descriptors, colour tables, extensions) and decodes the
// first image's LZW codes itself, counting each decoded colour code under
// the palette index nearest to its colour; a picture cut short still counts
// what was decoded before the break.
//
// Main thread only; one reading at a time.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <QColor>
#include <QString>

namespace components {

struct PaletteRgb {
    uint8_t r, g, b;
};

// The palette as red, green, blue triples and as display colours; both hold
// the same colours in the same order.
const std::array<PaletteRgb, 256>& KeyPaletteRgb();
const std::array<QColor, 256>& KeyPalette();

// The palette index nearest to (r, g, b) by the weighted distance
// (dr^2 x 900 + dg^2 x 3481 + db^2 x 121) div 10000; the lowest index wins a
// tie and the search stops at the first distance of 0.
uint8_t NearestKeyPaletteIndex(const uint8_t rgb[3]);

// Result codes of GifDominantColour.
enum GifResult : int {
    GifOk = 0,
    GifNotGif = 1,        // the file does not start with "GIF87a" or "GIF89a"
    GifShort = 2,         // ended or broke off before the first image
    GifBadBlock = 3,      // a byte other than 0x21 or 0x2C where a block starts
    GifBadImageData = 4,  // no memory for the tables, or the image data ended without an end code
};

// The file could not be opened.
class GifOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the picture and, when at least one pixel was counted, stores the
// dominant palette index in index (a tie keeps the lowest); index is left as
// the caller preset it otherwise. Throws GifOpenError when the file cannot be
// opened.
int GifDominantColour(const QString& fileName, int& index);

} // namespace components
