/*
 * Finds which colour of a fixed 256-entry palette covers the most pixels of a GIF's first image.
 * GifDominantColour opens the file, lets giflib parse up to and including the image descriptor,
 * then decodes the LZW data with its own loop, counting pixels by palette index instead of storing
 * them. Both stages read through one GifStream, so they share the file position and the last byte
 * read, and the header must be read before the image data. Colour tables are translated by
 * NearestKeyPaletteIndex while the header is read, so each decoded pixel costs only a lookup.
 */
#include "components/keypalette.h"

#include <gif_lib.h>
#include <memory>
#include <new>
#include "platform/files.h"

namespace components {

namespace {

// These take indexes 0 to 47, and the 208 cube colours that follow fill the table to exactly 256.
// One more entry here would push the last cube colour past the end of the array.
constexpr PaletteRgb kFixed[48] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 64, 0},    {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}, {32, 32, 32},    {128, 128, 0},
    {223, 223, 223}, {160, 160, 160}, {239, 239, 243}, {239, 239, 239}, {162, 141, 104}, {0, 64, 128},
    {0, 128, 255},   {0, 255, 128},   {64, 0, 0},      {64, 0, 64},     {64, 0, 128},    {64, 128, 128},
    {128, 0, 64},    {128, 0, 255},   {128, 64, 64},   {128, 128, 64},  {128, 128, 192}, {128, 128, 255},
    {128, 255, 0},   {128, 255, 255}, {164, 200, 240}, {192, 220, 192}, {255, 0, 128},   {255, 128, 0},
    {255, 128, 192}, {255, 128, 255}, {255, 128, 128}, {255, 255, 128}, {255, 251, 240}, {255, 255, 232}};

constexpr int kCodes = 4096;   // the LZW table of 12-bit codes

// The open picture: giflib reads the blocks before the image through
// readPiece, the image data is read here, both at the same position.
struct GifStream {
    // Borrowed: GifDominantColour opens and closes it.
    int fd = -1;
    uint8_t last = 0;   // the last byte read (the LZW code size after the image descriptor)
    bool read(void* buf, int n) {
        if (n <= 0) return true;
        if (!platform::readExact(fd, buf, n)) return false;
        last = static_cast<uint8_t*>(buf)[n - 1];
        return true;
    }
};

// giflib takes a count below n as a failed read, so a partial piece is reported as 0.
int readPiece(GifFileType* gif, GifByteType* buf, int n) {
    auto* s = static_cast<GifStream*>(gif->UserData);
    return s->read(buf, n) ? n : 0;
}

// Frees giflib's state only; the descriptor stays open, since giflib was given a read function and
// not a file.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

// One reading: the colour map of the picture's codes and the pixel counts.
struct GifReader {
    // giflib keeps a pointer to this member, so the reader must stay in place and outlive the
    // giflib handle.
    GifStream stream;
    // A code that no colour table covers stays at palette index 0.
    uint8_t colourMap[256] = {};
    uint32_t counts[256] = {};
    uint16_t width = 0, height = 0;

    void readColourTable(const ColorMapObject* map) {
        if (!map) return;
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            const uint8_t rgb[3] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
            colourMap[i] = NearestKeyPaletteIndex(rgb);
        }
    }
    void countPixel(uint32_t code) {
        if (code < 256) ++counts[colourMap[code]];
    }
    int readHeader(GifFileType*& out, std::unique_ptr<GifFileType, GifCloser>& holder);
    int decodeImage(int codeSize);
};

int GifReader::readHeader(GifFileType*& out, std::unique_ptr<GifFileType, GifCloser>& holder) {
    char signature[6];
    if (!stream.read(signature, 6)) return GifShort;
    if (memcmp(signature, "GIF87a", 6) != 0 && memcmp(signature, "GIF89a", 6) != 0) return GifNotGif;
    // giflib checks the signature itself, so it must start again from the first byte.
    if (platform::files().seek(stream.fd, 0) != 0) return GifShort;
    int err = 0;
    holder.reset(DGifOpen(&stream, readPiece, &err));
    GifFileType* gif = holder.get();
    if (!gif) return GifShort;   // the screen descriptor or the global table broke off
    readColourTable(gif->SColorMap);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return gif->Error == D_GIF_ERR_WRONG_RECORD ? GifBadBlock : GifShort;
        if (type == EXTENSION_RECORD_TYPE) {
            int label = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) return GifShort;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return GifShort;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            // giflib reads the descriptor, the local table and the LZW code
            // size that starts the image data.
            if (DGifGetImageDesc(gif) == GIF_ERROR) return GifShort;
            width = uint16_t(gif->Image.Width);
            height = uint16_t(gif->Image.Height);
            // A local table shorter than the global one replaces just its own range; higher codes
            // keep their global colours.
            readColourTable(gif->Image.ColorMap);   // over the global entries from 0 up
            out = gif;
            return GifOk;
        } else {
            return GifBadBlock;   // the trailer before any image
        }
    }
}

// Expands the LZW codes into colour codes and counts them. With c = 8 the clear code is 256, the
// end code 257, the first free entry 258 and codes start 9 bits wide. Pixels counted before a
// failure stay in counts.
int GifReader::decodeImage(int c) {
    std::unique_ptr<uint32_t[]> prefix(new (std::nothrow) uint32_t[kCodes]());
    std::unique_ptr<uint32_t[]> suffix(new (std::nothrow) uint32_t[kCodes]());
    std::unique_ptr<uint32_t[]> stack(new (std::nothrow) uint32_t[kCodes]());
    if (!prefix || !suffix || !stack) return GifBadImageData;

    const uint32_t clear = 1u << c, end = clear + 1;
    uint32_t next = clear + 2;
    int size = c + 1;
    // Codes are read least significant bit first across the data sub-blocks.
    uint8_t block[255];
    int blockLeft = 0, blockAt = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    const auto readCode = [&](uint32_t& code) {
        while (bitCount < size) {
            if (blockLeft == 0) {
                uint8_t n = 0;
                // A zero length is the terminator of the sub-blocks; meeting it before the end
                // code means the data broke off.
                if (!stream.read(&n, 1) || n == 0 || !stream.read(block, n)) return false;
                blockLeft = n;
                blockAt = 0;
            }
            bits |= uint32_t(block[blockAt++]) << bitCount;
            --blockLeft;
            bitCount += 8;
        }
        // With 9-bit codes two bytes give 16 bits; 9 are taken and 7 stay for the next code.
        code = bits & ((1u << size) - 1);
        bits >>= size;
        bitCount -= size;
        return true;
    };

    bool streamStart = true, first = true;
    uint32_t prev = 0, firstChar = 0;
    for (;;) {
        uint32_t code = 0;
        if (!readCode(code)) return GifBadImageData;
        if (streamStart || code == clear) {
            // The stream's first code is a clear code, whatever it says.
            streamStart = false;
            size = c + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (code == end) return GifOk;
        // The first code after a clear has no predecessor, so it adds no table entry.
        if (first) {
            countPixel(code);
            prev = firstChar = code;
            first = false;
            continue;
        }
        const uint32_t in = code;
        int sp = 0;
        // The code may name the entry about to be added: the previous string plus its own first
        // character. With prev 65 and next 258, code 258 yields 65, 65.
        if (code >= next) {
            stack[sp++] = firstChar;
            code = prev;
        }
        // Walking the prefixes gives the string backwards, hence the stack. The bound leaves room
        // for the push after the loop.
        while (code >= clear && sp < kCodes - 1) {
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        stack[sp++] = code;
        firstChar = code;
        while (sp > 0) countPixel(stack[--sp]);
        // A full table takes no more entries, and codes stay 12 bits wide until a clear. Otherwise
        // the width grows once next no longer fits: at 512, from 9 to 10 bits.
        if (next < uint32_t(kCodes)) {
            prefix[next] = prev;
            suffix[next] = firstChar;
            ++next;
            if (next > (1u << size) - 1 && size < 12) ++size;
        }
        prev = in;
    }
}

} // namespace

const std::array<PaletteRgb, 256>& KeyPaletteRgb() {
    static const std::array<PaletteRgb, 256> palette = [] {
        std::array<PaletteRgb, 256> p{};
        int i = 0;
        for (const PaletteRgb& c : kFixed) p[size_t(i++)] = c;
        // The 6 x 6 x 6 cube without its eight corners (they stand among the
        // first sixteen): green slowest, then red, blue fastest.
        static constexpr uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
        const auto corner = [](uint8_t v) { return v == 0 || v == 255; };
        for (uint8_t g : levels)
            for (uint8_t r : levels)
                for (uint8_t b : levels) {
                    if (corner(r) && corner(g) && corner(b)) continue;
                    // The first one stored is {0, 0, 51}, at index 48.
                    p[size_t(i++)] = {r, g, b};
                }
        return p;
    }();
    return palette;
}

const std::array<QColor, 256>& KeyPalette() {
    static const std::array<QColor, 256> colours = [] {
        std::array<QColor, 256> c;
        for (size_t i = 0; i < c.size(); ++i) c[i] = QColor(KeyPaletteRgb()[i].r, KeyPaletteRgb()[i].g, KeyPaletteRgb()[i].b);
        return c;
    }();
    return colours;
}

uint8_t NearestKeyPaletteIndex(const uint8_t rgb[3]) {
    const auto& p = KeyPaletteRgb();
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < 256; ++i) {
        const int64_t dr = int(p[size_t(i)].r) - rgb[0], dg = int(p[size_t(i)].g) - rgb[1],
                      db = int(p[size_t(i)].b) - rgb[2];
        // The division drops small differences: {0, 0, 9} against black gives 81 * 121 / 10000 =
        // 0, so it counts as an exact match. On equal distances the lowest index wins, which makes
        // the palette's order matter.
        const int64_t d = (dr * dr * 900 + dg * dg * 3481 + db * db * 121) / 10000;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return uint8_t(best);
}

// Throws GifOpenError when the file cannot be opened; other failures come back as the result.
// index is written only if a pixel was counted, which can also happen when the image data fails
// partway.
int GifDominantColour(const QString& fileName, int& index) {
    GifReader reader;
    reader.stream.fd = platform::files().open(fileName, O_RDONLY, platform::ShareMode::DenyWrite);
    if (reader.stream.fd < 0) throw GifOpenError("Cannot open file " + fileName.toStdString());
    struct Closer {
        int fd;
        ~Closer() { platform::files().close(fd); }
    } closer{reader.stream.fd};

    // Declared after closer, so giflib's state is released before the descriptor is closed.
    std::unique_ptr<GifFileType, GifCloser> holder;
    GifFileType* gif = nullptr;
    const int header = reader.readHeader(gif, holder);
    if (header != GifOk) return header;
    const int result = reader.decodeImage(reader.stream.last);
    int best = -1;
    uint32_t most = 0;
    for (int i = 0; i < 256; ++i)
        if (reader.counts[i] > most) {
            // Strictly greater, so a tie goes to the lower palette index.
            most = reader.counts[i];
            best = i;
        }
    if (best >= 0) index = best;
    return result;
}

} // namespace components
