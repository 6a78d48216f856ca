#pragma once
// Till screen snapshots: TSRDispManager keeps one TfrmSRDisp window per
// till, opened by the till's snapshot header; the chunks of pixel words
// that follow are drawn into the window's picture through the till's
// 256-colour key palette.
//
// Main thread only.

#include <cstdint>
#include <vector>
#include <QImage>

#include "components/fDialog.h"

class QLabel;
class QProgressBar;

namespace updates {

class TfrmSRDisp : public components::TfrmDialog {
    Q_OBJECT
public:
    TfrmSRDisp(QWidget* owner, uint32_t tillId, uint32_t height, uint32_t width, uint32_t bitsPerPixel,
               uint32_t chunkCount);
    ~TfrmSRDisp() override;

    uint32_t TillID = 0;
    uint32_t BitsPerPixel = 8, ChunkCount = 0, PictureHeight = 768, PictureWidth = 1024;
    uint32_t PixelsPerWord = 4, PixelMask = 0xFF, PixelShift = 8, WordsPerChunk = 62;
    QImage ScreenBitmap;

    QLabel* imgChar = nullptr;
    QProgressBar* pgbDiscountRule = nullptr;

    void SetGeometry(uint32_t height, uint32_t width, uint32_t bitsPerPixel, uint32_t chunkCount);
    // Draws chunk n (from 1) of `wordCount` pixel words (at most 62); false
    // once the chunk reaches past the picture's last row.
    bool DrawChunk(uint32_t chunk, const uint8_t* words, int wordCount);
    // Asks the till for a new snapshot (after the operator's yes).
    void Snapshot1Click();
    bool SaveTo(const QString& path) const;
    bool LoadFrom(const QString& path);

private:
    void showBitmap();
};

class TSRDispManager {
public:
    TSRDispManager() = default;
    ~TSRDispManager();
    TfrmSRDisp* FindWindow(uint32_t tillId) const;
    bool ShowSnapshot(uint32_t tillId, uint32_t height, uint32_t width, uint32_t bitsPerPixel, uint32_t chunkCount);
    bool AddSnapshotChunk(uint32_t tillId, uint32_t chunk, const uint8_t* data, int length);
    void RemoveWindow(TfrmSRDisp* window);

private:
    std::vector<TfrmSRDisp*> windows_;
};

// The process-wide manager, made on first use.
TSRDispManager& SnapshotWindows();

// The request a till answers with a snapshot (01 08 FF), queued to the till
// when it is online; false when it is not or the queue refused it. The till
// setup dialog gives the till's device kind; the snapshot window does not
// know it.
bool SendSnapshotRequest(uint16_t tillId, uint8_t deviceKind = 1);

} // namespace updates
