/*
 * Asks a till for its screen picture, rebuilds the picture from numbered chunks and shows it in a
 * window that can save and load it as a BMP. ShowSnapshot has to come first, since it makes the
 * till's window or gives the open one the new geometry; AddSnapshotChunk then finds that window by
 * till id and hands the words to DrawChunk, which works out each pixel's place from the chunk
 * number. A chunk for a till without a window is refused. Windows opened by the manager delete
 * themselves on close, and their destructor takes them off its list.
 */
#include "updates/fSRDisp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "components/keypalette.h"
#include "platform/programfolder.h"
#include "tillstore/activetills.h"
#include "tillstore/tilltexts.h"

namespace updates {

namespace {
constexpr int SnapshotKind = 18;
}

bool SendSnapshotRequest(uint16_t tillId, uint8_t deviceKind) {
    tillstore::SRMStruct ep;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    if (!online || !online->FindTill(tillId, ep)) return false;
    const uint8_t request[3] = {0x01, 0x08, 0xFF};
    return tillstore::QueueTillMessage(SnapshotKind, 0, 0, tillId, 3, request, &ep, 1, deviceKind);
}

TfrmSRDisp::TfrmSRDisp(QWidget* owner, uint32_t tillId, uint32_t height, uint32_t width, uint32_t bitsPerPixel,
                       uint32_t chunkCount)
    : components::TfrmDialog(owner), TillID(tillId) {
    setObjectName(QStringLiteral("frmSRDisp"));
    setWindowTitle(QStringLiteral("Till %1 snapshot").arg(tillId));
    pnlBottom->hide();
    auto* layout = new QVBoxLayout(body());
    auto* menu = new QMenuBar(body());
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), platform::programFolder(), QStringLiteral("*.bmp"));
        if (!path.isEmpty()) SaveTo(path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".bmp"));
    });
    file->addAction(QStringLiteral("Load"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), platform::programFolder(), QStringLiteral("*.bmp"));
        if (!path.isEmpty()) LoadFrom(path);
    });
    file->addAction(QStringLiteral("Snapshot"), this, [this] { Snapshot1Click(); });
    file->addAction(QStringLiteral("Close"), this, [this] { close(); });
    layout->setMenuBar(menu);
    imgChar = new QLabel;
    imgChar->setObjectName(QStringLiteral("imgChar"));
    imgChar->setScaledContents(true);
    imgChar->setMinimumSize(1, 1);
    layout->addWidget(imgChar, 1);
    pgbDiscountRule = new QProgressBar;
    pgbDiscountRule->setObjectName(QStringLiteral("pgbDiscountRule"));
    layout->addWidget(pgbDiscountRule);
    SetGeometry(height, width, bitsPerPixel, chunkCount);
    // The picture takes the header's own size: a 0 stays 0.
    ScreenBitmap = QImage(int(width), int(height), QImage::Format_RGB32);
    ScreenBitmap.fill(Qt::black);
    showBitmap();
    Loaded();
}

TfrmSRDisp::~TfrmSRDisp() { SnapshotWindows().RemoveWindow(this); }

// Turns the header's numbers into the figures DrawChunk works with. At 8 bits a pixel a word holds
// 32 / 8 = 4 pixels, the mask is 0xFF and the shift 8; at 1 bit it holds 32 pixels, with mask 1
// and shift 1. Zeros become 8 bits and 1024 by 768, which keeps the divisions here and in
// DrawChunk from dividing by zero. ScreenBitmap is not touched, so an open window draws the next
// snapshot over the old picture.
void TfrmSRDisp::SetGeometry(uint32_t height, uint32_t width, uint32_t bitsPerPixel, uint32_t chunkCount) {
    ChunkCount = chunkCount;
    BitsPerPixel = bitsPerPixel ? bitsPerPixel : 8;
    PictureWidth = width ? width : 1024;
    PictureHeight = height ? height : 768;
    // More than 32 bits a pixel cannot be drawn: taken as one pixel a word.
    PixelsPerWord = std::max<uint32_t>(1, 32 / BitsPerPixel);
    // Shifting a 32-bit value by 32 is undefined in C++, hence the case of its own for full words.
    PixelMask = BitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << BitsPerPixel) - 1;
    PixelShift = 32 / PixelsPerWord;
    WordsPerChunk = 62;
    // A chunk count of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    pgbDiscountRule->setRange(0, int(ChunkCount));
    pgbDiscountRule->setValue(0);
}

bool TfrmSRDisp::DrawChunk(uint32_t chunk, const uint8_t* words, int wordCount) {
    if (chunk <= uint32_t(pgbDiscountRule->maximum())) pgbDiscountRule->setValue(int(chunk));
    const std::array<QColor, 256>& palette = components::KeyPalette();
    // Chunks count from 1; a 0 would wrap round here, and AddSnapshotChunk turns it away. At 8
    // bits a pixel a chunk covers 62 * 4 = 248 pixels, so at width 1024 chunk 5 starts at pixel
    // 992 and runs over into the second row.
    const uint64_t first = uint64_t(chunk - 1) * WordsPerChunk * PixelsPerWord;
    const int count = std::min<int>(wordCount, int(WordsPerChunk));
    for (int i = 0; i < count; ++i) {
        // Words are little-endian: bytes 01 02 03 04 make 0x04030201, and the lowest bits are the
        // leftmost pixel.
        const uint32_t word = uint32_t(words[4 * i]) | uint32_t(words[4 * i + 1]) << 8 | uint32_t(words[4 * i + 2]) << 16 |
                              uint32_t(words[4 * i + 3]) << 24;
        for (uint32_t j = 0; j < PixelsPerWord; ++j) {
            const uint32_t shift = PixelShift * j;
            const uint32_t value = (shift >= 32 ? 0 : word >> shift) & PixelMask;
            // The palette has 256 entries; a larger value, possible above 8 bits a pixel, leaves
            // its pixel as it was.
            if (value > 255) continue;
            const uint64_t p = first + uint64_t(i) * PixelsPerWord + j;
            const uint64_t x = p % PictureWidth, y = p / PictureWidth;
            if (y >= PictureHeight) {
                showBitmap();
                return false;
            }
            // The picture may be smaller than the header's geometry (a
            // loaded file, a later header): pixels outside it are dropped.
            if (x < uint64_t(ScreenBitmap.width()) && y < uint64_t(ScreenBitmap.height()))
                ScreenBitmap.setPixelColor(int(x), int(y), palette[value]);
        }
    }
    showBitmap();
    return true;
}

void TfrmSRDisp::showBitmap() { imgChar->setPixmap(QPixmap::fromImage(ScreenBitmap)); }

void TfrmSRDisp::Snapshot1Click() {
    const QString text = QStringLiteral(
        "Requesting a snapshot will generate heavy network traffic & may adversly affect Kelvonet performance. It is "
        "recommended that this functionality only be utilised when the site is not trading. \r\n\r\nDo you wish to "
        "continue?");
    if (QMessageBox::warning(this, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    SendSnapshotRequest(uint16_t(TillID & 0xFFFF));
}

bool TfrmSRDisp::SaveTo(const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ScreenBitmap.save(path, "BMP");
}

bool TfrmSRDisp::LoadFrom(const QString& path) {
    // Loaded into an image of its own first, so a file that fails leaves the shown picture alone.
    QImage loaded;
    if (!loaded.load(path, "BMP")) return false;
    ScreenBitmap = loaded.convertToFormat(QImage::Format_RGB32);
    showBitmap();
    return true;
}

TSRDispManager::~TSRDispManager() {
    // Windows still open when the program's objects go at exit outlive the
    // application object: they are left to the process's end.
    if (!QCoreApplication::instance()) return;
    // Each window's destructor calls RemoveWindow, which would change windows_ under the loop; so
    // the loop runs over a copy and the member is emptied first.
    const std::vector<TfrmSRDisp*> open = windows_;
    windows_.clear();
    for (TfrmSRDisp* w : open) delete w;
}

TfrmSRDisp* TSRDispManager::FindWindow(uint32_t tillId) const {
    for (TfrmSRDisp* w : windows_)
        if (w->TillID == tillId) return w;
    return nullptr;
}

bool TSRDispManager::ShowSnapshot(uint32_t tillId, uint32_t height, uint32_t width, uint32_t bitsPerPixel,
                                  uint32_t chunkCount) {
    TfrmSRDisp* w = FindWindow(tillId);
    if (w) {
        w->SetGeometry(height, width, bitsPerPixel, chunkCount);
    } else {
        w = new TfrmSRDisp(nullptr, tillId, height, width, bitsPerPixel, chunkCount);
        w->setAttribute(Qt::WA_DeleteOnClose);
        windows_.push_back(w);
    }
    w->show();
    return true;
}

bool TSRDispManager::AddSnapshotChunk(uint32_t tillId, uint32_t chunk, const uint8_t* data, int length) {
    TfrmSRDisp* w = FindWindow(tillId);
    if (!w || chunk == 0) return false;
    // Bytes become whole words: 250 bytes give 62 and the last 2 are dropped; a negative length
    // gives none.
    return w->DrawChunk(chunk, data, std::max(0, length) / 4);
}

void TSRDispManager::RemoveWindow(TfrmSRDisp* window) { std::erase(windows_, window); }

TSRDispManager& SnapshotWindows() {
    static TSRDispManager manager;
    return manager;
}

} // namespace updates
