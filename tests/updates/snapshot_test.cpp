// Till screen snapshots: the header opens the till's window, the chunks'
// pixel words land in the picture through the key palette, row by row.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include "components/keypalette.h"
#include "dispatch/families.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "updates/fSRDisp.h"
#include "updates/updateengine.h"

namespace {

using updates::TfrmSRDisp;

// A chunk of 62 little-endian pixel words.
QByteArray words(const std::vector<uint32_t>& w) {
    QByteArray out(248, '\0');
    for (size_t i = 0; i < w.size() && i < 62; ++i)
        for (int b = 0; b < 4; ++b) out[int(4 * i) + b] = char((w[i] >> (8 * b)) & 0xFF);
    return out;
}
const uint8_t* bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }
QColor colour(int index) { return components::KeyPalette()[size_t(index)]; }
// What the window shows at a pixel of its picture.
QColor shown(const TfrmSRDisp& w, int x, int y) { return w.imgChar->pixmap().toImage().pixelColor(x, y); }

class SnapshotTest : public senderfixture::SenderTest {
protected:
    ~SnapshotTest() override {
        while (TfrmSRDisp* w = updates::SnapshotWindows().FindWindow(7)) delete w;
    }
};

TEST_F(SnapshotTest, EmptyHeaderTakesTheDefaultGeometryWithAnEmptyPicture) {
    TfrmSRDisp w(nullptr, 7, 0, 0, 0, 12);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Till 7 snapshot"));
    EXPECT_EQ(w.PictureWidth, 1024u);
    EXPECT_EQ(w.PictureHeight, 768u);
    EXPECT_EQ(w.BitsPerPixel, 8u);
    EXPECT_EQ(w.PixelsPerWord, 4u);
    EXPECT_EQ(w.PixelShift, 8u);
    EXPECT_EQ(w.ScreenBitmap.size(), QSize(0, 0));
    EXPECT_EQ(w.pgbDiscountRule->maximum(), 12);
    // More than 32 bits a pixel divides by nothing.
    w.SetGeometry(10, 10, 40, 1);
    EXPECT_EQ(w.PixelsPerWord, 1u);
}

TEST_F(SnapshotTest, EightBitChunksFillRowsInScreenOrder) {
    TfrmSRDisp w(nullptr, 7, 768, 1024, 8, 3172);
    std::vector<uint32_t> ramp(62);
    for (uint32_t i = 0; i < 62; ++i) ramp[i] = (4 * i) | (4 * i + 1) << 8 | (4 * i + 2) << 16 | (4 * i + 3) << 24;
    ASSERT_TRUE(w.DrawChunk(1, bytes(words(ramp)), 62));
    EXPECT_EQ(w.pgbDiscountRule->value(), 1);
    // Chunk 5 covers pixels 992 to 1239: the end of row 0 and the start of row 1.
    ASSERT_TRUE(w.DrawChunk(5, bytes(words(std::vector<uint32_t>(62, 0x05050505))), 62));
    const struct {
        int x, y, index;
    } cells[] = {{0, 0, 0}, {1, 0, 1}, {5, 0, 5}, {247, 0, 247}, {992, 0, 5}, {1023, 0, 5}, {0, 1, 5}, {215, 1, 5}};
    for (const auto& c : cells) EXPECT_EQ(shown(w, c.x, c.y), colour(c.index)) << c.x << "," << c.y;
    EXPECT_NE(shown(w, 216, 1), colour(5));
    // The last chunk reaches past row 767: pixels 1000 to 1023 drawn, then false.
    EXPECT_FALSE(w.DrawChunk(3172, bytes(words(std::vector<uint32_t>(62, 0x09090909))), 62));
    EXPECT_EQ(shown(w, 1000, 767), colour(9));
    EXPECT_EQ(shown(w, 1023, 767), colour(9));
    EXPECT_NE(shown(w, 999, 767), colour(9));
}

TEST_F(SnapshotTest, NarrowAndWidePixelsOfAWord) {
    TfrmSRDisp four(nullptr, 7, 4, 16, 4, 1);
    EXPECT_EQ(four.PixelsPerWord, 8u);
    ASSERT_TRUE(four.DrawChunk(1, bytes(words({0x87654321, 0x0000000F})), 2));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(shown(four, x, 0), colour(x + 1)) << x;
    EXPECT_EQ(shown(four, 8, 0), colour(15));
    EXPECT_EQ(shown(four, 9, 0), colour(0));
    // 16 bits a pixel: values above 255 leave their pixels as they were.
    TfrmSRDisp wide(nullptr, 7, 2, 4, 16, 1);
    ASSERT_TRUE(wide.DrawChunk(1, bytes(words({0x01000030})), 1));
    EXPECT_EQ(shown(wide, 0, 0), colour(0x30));
    EXPECT_EQ(shown(wide, 1, 0), QColor(Qt::black));
}

TEST_F(SnapshotTest, TheEngineKeepsOneWindowPerTillAndRequestsOnYes) {
    updates::RegisterUpdateEngine();
    dispatch::UpdateEngine* engine = dispatch::Updates();
    // A chunk without a window is refused.
    const QByteArray chunk = words(std::vector<uint32_t>(62, 0x02020202));
    EXPECT_FALSE(engine->AddSnapshotChunk(7, 1, bytes(chunk), chunk.size()));
    ASSERT_TRUE(engine->ShowSnapshot(7, 2, 200, 8, 2));
    TfrmSRDisp* w = updates::SnapshotWindows().FindWindow(7);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ScreenBitmap.size(), QSize(200, 2));
    EXPECT_TRUE(engine->AddSnapshotChunk(7, 1, bytes(chunk), chunk.size()));
    EXPECT_EQ(shown(*w, 199, 0), colour(2));
    // A second header reuses the window and its picture.
    ASSERT_TRUE(engine->ShowSnapshot(7, 4, 100, 8, 4));
    EXPECT_EQ(updates::SnapshotWindows().FindWindow(7), w);
    EXPECT_EQ(w->ScreenBitmap.size(), QSize(200, 2));
    EXPECT_EQ(w->PictureWidth, 100u);

    tillstore::TActiveTills online(tillstore::TActiveTills::OnlineList);
    tillstore::TActiveTills* previous = tillstore::OnlineTills();
    tillstore::InstallActiveTills(&online, tillstore::SeenTills());
    tillstore::SRMStruct e;
    online.TillOnline(e, 7, 0, false, 0, QString());
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Yes)->click();
    });
    answer.start(10);
    w->Snapshot1Click();
    answer.stop();
    tillstore::InstallActiveTills(previous, tillstore::SeenTills());
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(queue.messages[0].payload, QByteArray("\x01\x08\xFF", 3));
    EXPECT_EQ(queue.messages[0].kind, 18);
    EXPECT_EQ(queue.messages[0].priority, 1);

    w->close();
    QApplication::processEvents();
    EXPECT_EQ(updates::SnapshotWindows().FindWindow(7), nullptr);
    dispatch::RegisterUpdateEngine(nullptr);
}

} // namespace
