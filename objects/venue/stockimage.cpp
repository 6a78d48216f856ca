/*
 * Stores one JPEG picture for a stock item and decodes it for display. Reading a row loads its
 * stock item and turns the bytes into Picture; SavePicture goes the other way, from the file in
 * FileName to the row of that stock item. Decoding never reports an error, it just gives a null
 * image.
 */
#include "objects/venue/stockimage.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
#include <QFile>
#include <jpeglib.h>

#include "framework/bo/boservices.h"
#include "framework/db/director.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrStockImage* StockImageRef = nullptr;

namespace {
struct JpegError {
    // Must stay the first member: jpegFailed gets a pointer to mgr and casts it to the whole
    // struct to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// libjpeg does not expect error_exit to return, so this jumps back to the setjmp in decode, which
// then sees 1.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Drops libjpeg's messages; a picture it merely warns about still decodes.
void jpegQuiet(j_common_ptr) {}

// Fills rgb (3 bytes a pixel); no C++ object with a destructor lives across the jump.
bool decode(const unsigned char* data, unsigned long size, std::vector<unsigned char>& rgb, int& w, int& h) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFailed;
    err.mgr.output_message = jpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Has to be set after the header is read, which picks a default, and before decompression
    // starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is known only once decompression has started, so the buffer is sized here.
    w = int(info.output_width);
    h = int(info.output_height);
    rgb.resize(size_t(w) * size_t(h) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

QImage DecodeJpegImage(const QByteArray& bytes) {
    // libjpeg reads any buffer, but only one that starts like a JPEG is one.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return {};
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!decode(reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size(), rgb, w, h) ||
        w <= 0 || h <= 0)
        return {};
    QImage out(w, h, QImage::Format_RGB888);
    // Copied row by row because QImage pads each line to a multiple of 4 bytes: a width of 5 has
    // 15 bytes of pixels in a line of 16, while rgb has no padding.
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), rgb.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3);
    return out;
}

const TKindDecl<TStockImage>& TStockImage::Kind() {
    static const TKindDecl<TStockImage> k = [] {
        using S = TStockImage;
        // The stock item loads as the row is read, the picture is decoded.
        auto stock = Reference<&S::Stock>("StockID", crPlain);
        stock.read = [](S& s, const TFieldValue& f) {
            s.Stock.ID = f.AsInteger();
            s.Stock.Load();
        };
        auto bytes = Column<&S::Bytes>("StockImage");
        bytes.read = [](S& s, const TFieldValue& f) {
            s.Bytes = f.AsBytes();
            s.Picture = DecodeJpegImage(s.Bytes);
        };
        return TKindDecl<S>{kStockImageTable, {stock, bytes}, {{}, {}, {}, {{QStringLiteral("StockID")}}}};
    }();
    return k;
}

TStockImage::TStockImage() : TKindObject(StockImageRef) {}

// Drops the result; a caller that needs to know whether the picture was stored calls SavePicture.
void TStockImage::Save() { SavePicture(); }

bool TStockImage::SavePicture() {
    // A removed picture needs no file, so FileName is not looked at.
    if (IsRemoved()) {
        TBASEObject::Save();
        return true;
    }
    QFile file(FileName);
    if (FileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Cannot read the picture file : ") + FileName);
        return false;
    }
    Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowError(QStringLiteral("Cannot read the picture file : ") + FileName);
        return false;
    }
    // Kept because the transaction changes ID before the outcome is known; a failure puts it back.
    const qint32 before = ID;
    const bool ok = InOneTransaction(*DB, [&] {
        TQtDatabaseDirector* d = QtDirectorOf(*DB);
        if (!d)
            return false;
        // The stock item decides which row is written, not the ID held here. With rows 4 and 9 for
        // the item, row 4 is overwritten; with none, ID 0 and psNew make a new row.
        auto q = d->Run(QStringLiteral("select ID from tblStockImage where StockID = ? order by ID"), {SqlInt(Stock.ID)});
        if (!q || !q->IsSuccessful())
            return false;
        if (!q->GetEOF()) {
            ID = q->Field(0).AsInteger();
            DB->State = psChanged;
        } else {
            ID = 0;
            DB->State = psNew;
        }
        DB->Save();
        // An ID still 0 after the save counts as a failure too.
        return !DB->IsSaveErr() && ID != 0;
    });
    if (!ok) {
        ID = before;
        DB->State = psSaveErr;
        return false;
    }
    Picture = DecodeJpegImage(Bytes);
    DB->State = psLoaded;
    ObjectState = osChanged;
    // The shared list may still hold the former picture, so it is marked to be read again.
    if (StockImageRef)
        StockImageRef->MarkForReload();
    return true;
}

void TStockImageDB::GetWhereSQL(TSQLStrings& lines) {
    // With MatchByKey on and a stock item set, the picture is found by its stock item; otherwise
    // the usual condition applies.
    if (auto* s = dynamic_cast<TStockImage*>(OwnerObject()); s && s->MatchByKey && s->Stock.ID != 0)
        lines.Add(QStringLiteral("  (StockID = ?)"), {SqlInt(s->Stock.ID)});
    else
        TKindDB::GetWhereSQL(lines);
}

TmgrStockImage::TmgrStockImage() : TKindManager(StockImageRef) {}

void InstallStockImageKind() {
    DeclareVenueDoubleTables();
    DeclareKindTable<TStockImage>();
    MakeReference<TmgrStockImage>(StockImageRef);
}

void RemoveStockImageKind() {
    delete StockImageRef;
    StockImageRef = nullptr;
}

} // namespace objects::venue
