/*
 * Reads a picture file, decides its format from its leading bytes, decodes it to 32-bit pixels and
 * scales it with a two-pass Mitchell filter. The scaled samples stay unrounded doubles until the
 * end, where they are either quantised to a 256-colour GIF in memory or turned into a QImage.
 * CacheKeypadGraphic runs the whole chain once for each entry of Sizes and writes the result to
 * disk, while ReadKeypadPicture and ResampleKeypadPicture expose the two halves separately.
 * Failure travels as a null image or an empty optional, and decoding, resampling and encoding keep
 * no state between calls.
 */
#include "updates/keypadgraphiccache.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <QImage>

#include "platform/files.h"
#include "platform/programfolder.h"

namespace updates {

namespace {

struct CacheSize {
    const char* prefix;
    int width, height;
};
constexpr CacheSize Sizes[] = {{"N", 97, 67}, {"M", 97, 43}, {"H", 97, 139}, {"W", 199, 67}, {"HW", 199, 139}};

// ---- reading: GIF through giflib, JPEG through libjpeg, BMP through Qt
struct ByteSource {
    const QByteArray* bytes;
    // Read position, moved on by readGifBytes; it stays between 0 and the size of the bytes.
    qsizetype at = 0;
};

// Hands giflib at most what is left: with 10 bytes, at 8 and n 4 it copies 2, and the next call
// returns 0. The short count is how giflib learns that the data has ended.
int readGifBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* src = static_cast<ByteSource*>(gif->UserData);
    const int k = int(std::min<qsizetype>(n, src->bytes->size() - src->at));
    std::memcpy(out, src->bytes->constData() + src->at, size_t(k));
    src->at += k;
    return k;
}

// Only the first frame is used, drawn on a white canvas of the logical screen's size. Pixels the
// frame does not cover, and transparent ones, therefore come out white.
QImage readGif(const QByteArray& bytes) {
    ByteSource src{&bytes};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, readGifBytes, &err);
    if (!gif) return {};
    QImage out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        // A frame's own colour map takes precedence over the global one; with neither, the result
        // stays null.
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // Set beforehand so that a GIF without a graphics control block has no transparent colour.
        // The zero left by the initialiser would make palette index 0 transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, 0, &gcb);
        if (map && gif->SWidth > 0 && gif->SHeight > 0) {
            out = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
            out.fill(Qt::white);
            const GifImageDesc& d = first.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int px = d.Left + x, py = d.Top + y;
                    // A frame may reach past the logical screen; the part outside is cut off
                    // instead of being written beyond the image.
                    if (px >= out.width() || py >= out.height()) continue;
                    const int index = first.RasterBits[y * d.Width + x];
                    // An index beyond the colour map would read past Colors, so such a pixel keeps
                    // the white background.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType c = map->Colors[index];
                    out.setPixel(px, py, qRgb(c.Red, c.Green, c.Blue));
                }
        }
    }
    // Closing also frees the saved images and colour maps, so first and map must not be used after
    // this. It runs after a failed slurp too.
    DGifCloseFile(gif, &err);
    return out;
}

struct JpegError {
    // Must stay the first member: jpegFailed gets a pointer to mgr and casts it to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// libjpeg requires error_exit not to return, and its default one ends the process. The jump turns
// a decoding error into a false result of decodeJpeg.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Fills rgb (3 bytes a pixel); no C++ object lives across the jump.
bool decodeJpeg(const unsigned char* data, unsigned long size, std::vector<unsigned char>& rgb, int& w, int& h) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    // Set after jpeg_std_error, which fills in the whole manager and would overwrite it.
    err.mgr.error_exit = jpegFailed;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Must stand between reading the header, which sets a default output colour space, and
    // starting, which fixes the output. It makes greyscale files deliver three bytes a pixel as
    // well, as the buffer size assumes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = int(info.output_width);
    h = int(info.output_height);
    rgb.resize(size_t(w) * size_t(h) * 3);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both picks the row and ends the
        // loop.
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

QImage readJpeg(const QByteArray& bytes) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!decodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size(), rgb, w,
                    h) ||
        w <= 0 || h <= 0)
        return {};
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return out;
}

// The content decides, not the file extension, so a JPEG named .gif is still read. Unknown
// signatures give a null image.
QImage readPicture(const QByteArray& bytes) {
    if (bytes.startsWith("GIF8")) return readGif(bytes);
    if (bytes.startsWith("\xFF\xD8")) return readJpeg(bytes);
    if (bytes.startsWith("BM")) {
        QImage bmp;
        bmp.loadFromData(bytes, "BMP");
        // The conversion is needed because resample reads scan lines as QRgb values.
        return bmp.isNull() ? bmp : bmp.convertToFormat(QImage::Format_RGB32);
    }
    return {};
}

// ---- Mitchell resampling (B = C = 1/3, support 2), one axis at a time
double mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    // The weight is 8/9 at 0, 1/18 at 1 and 0 from 2 on. Between about 1.2 and 2 it is negative,
    // so resampled values can leave 0 to 255 and need clamping afterwards.
    x = std::fabs(x);
    if (x < 1)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
    if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
    return 0;
}

// Weights of source samples for each target sample along one axis.
struct Taps {
    int first;
    std::vector<double> w;
};
// When shrinking, the filter is widened by 1/scale so that all covered source samples count. From
// 4 to 2 samples, scale is 0.5 and width 4; target 0 has its centre at 0.5, its window -4 to 5 is
// cut to 0 to 3, and the distances are halved before weighting.
std::vector<Taps> taps(int from, int to) {
    const double scale = double(to) / double(from);
    const double width = scale < 1 ? 2.0 / scale : 2.0;
    const double fscale = scale < 1 ? scale : 1.0;
    std::vector<Taps> out{size_t(to)};
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int lo = int(std::floor(centre - width)), hi = int(std::ceil(centre + width));
        Taps t{std::max(0, lo), {}};
        double sum = 0;
        for (int j = t.first; j <= std::min(from - 1, hi); ++j) {
            const double w = mitchell((j - centre) * fscale);
            t.w.push_back(w);
            sum += w;
        }
        // Makes the weights add up to 1, so windows cut off at an edge do not change the
        // brightness.
        if (sum != 0)
            for (double& w : t.w) w /= sum;
        out[size_t(i)] = std::move(t);
    }
    return out;
}

// Works across first, into mid (target width by source height), then down. The image must be in a
// 32-bit format, and the values returned are neither rounded nor clamped.
std::vector<double> resample(const QImage& img, int tw, int th) {
    const int sw = img.width(), sh = img.height();
    const std::vector<Taps> tx = taps(sw, tw), ty = taps(sh, th);
    std::vector<double> mid(size_t(tw) * size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < tw; ++x) {
            double r = 0, g = 0, b = 0;
            const Taps& t = tx[size_t(x)];
            for (size_t k = 0; k < t.w.size(); ++k) {
                const QRgb p = row[t.first + int(k)];
                r += t.w[k] * qRed(p);
                g += t.w[k] * qGreen(p);
                b += t.w[k] * qBlue(p);
            }
            double* m = &mid[(size_t(y) * size_t(tw) + size_t(x)) * 3];
            m[0] = r, m[1] = g, m[2] = b;
        }
    }
    std::vector<double> out(size_t(tw) * size_t(th) * 3);
    for (int y = 0; y < th; ++y) {
        const Taps& t = ty[size_t(y)];
        for (int x = 0; x < tw; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (size_t k = 0; k < t.w.size(); ++k)
                    v += t.w[k] * mid[((size_t(t.first) + k) * size_t(tw) + size_t(x)) * 3 + size_t(c)];
                out[(size_t(y) * size_t(tw) + size_t(x)) * 3 + size_t(c)] = v;
            }
    }
    return out;
}

// ---- writing GIF through giflib into memory
int writeGifBytes(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
}

std::optional<QByteArray> encodeGif(const std::vector<double>& rgb, int w, int h) {
    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> r(n), g(n), b(n), indices(n);
    auto clampByte = [](double v) { return GifByteType(std::clamp<long>(std::lround(v), 0, 255)); };
    for (size_t i = 0; i < n; ++i) {
        r[i] = clampByte(rgb[i * 3]);
        g[i] = clampByte(rgb[i * 3 + 1]);
        b[i] = clampByte(rgb[i * 3 + 2]);
    }
    // In: the largest palette allowed; GifQuantizeBuffer writes back the number used. The map
    // below still takes all 256 entries, as giflib accepts only powers of two.
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(), indices.data(),
                          palette.data()) == GIF_ERROR)
        return std::nullopt;
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    if (!map) return std::nullopt;
    QByteArray out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, writeGifBytes, &err);
    bool ok = gif != nullptr;
    if (ok) {
        ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) == GIF_OK;
        // Closing runs even after a failed write because it releases gif. It also writes the end
        // of the stream, so its result counts towards success.
        if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    }
    GifFreeMapObject(map);
    if (!ok) return std::nullopt;
    return out;
}

QString fileNamePart(const QString& path) {
    // Either slash separates folders. Without one, cut is -1 and the whole path is returned; a
    // path ending in a slash gives an empty name, which CacheKeypadGraphic turns away.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString cacheFolder() { return platform::programPath(QStringLiteral("Cache")); }

} // namespace

QString CachedGraphicPath(const QString& prefix, const QString& storedPath) {
    return cacheFolder() + QLatin1Char('/') + prefix + fileNamePart(storedPath);
}

void CacheKeypadGraphic(const tillstore::GraphicStruct& graphic) {
    const QString stored = graphic.text();
    if (fileNamePart(stored).isEmpty()) return;
    for (const CacheSize& size : Sizes) {
        // The picture is read again for each size, as a changed file would be.
        const std::optional<QByteArray> bytes = platform::readWholeFile(stored);
        if (!bytes) return;
        const QImage picture = readPicture(*bytes);
        if (picture.isNull()) return;
        const std::optional<QByteArray> gif = encodeGif(resample(picture, size.width, size.height), size.width, size.height);
        if (!gif || !platform::makeOwnerFolder(cacheFolder())) return;
        if (!platform::replaceFileAtomic(CachedGraphicPath(QString::fromLatin1(size.prefix), stored), *gif)) return;
    }
}

QImage ReadKeypadPicture(const QString& path) {
    const std::optional<QByteArray> bytes = platform::readWholeFile(path);
    return bytes ? readPicture(*bytes) : QImage();
}

QImage ResampleKeypadPicture(const QImage& picture, int width, int height) {
    // A zero size would lead to a division by zero in taps.
    if (picture.isNull() || width <= 0 || height <= 0) return {};
    const std::vector<double> rgb = resample(picture.convertToFormat(QImage::Format_RGB32), width, height);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            auto c = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
            out.setPixel(x, y, qRgb(c(p[0]), c(p[1]), c(p[2])));
        }
    return out;
}

} // namespace updates
