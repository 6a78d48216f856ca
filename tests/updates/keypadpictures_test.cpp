#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>

#include "platform/activity.h"
#include "platform/programfolder.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/devicerecords.h"
#include "updates/keypadgraphiccache.h"
#include "updates/keypadpictures.h"

using namespace updates;
using tillstore::GraphicStruct;
using tillstore::Record;
using tillstore::StoreKind;

namespace {

class KeypadPictures : public senderfixture::SenderTest {
protected:
    KeypadPictures() {
        till.setTillId(7);
        till.setDeviceTypeByte(12);
        platform::takeUnsunkActivity();
    }
    // A graphic record for a picture file of the program folder.
    void graphic(uint16_t number, const QString& file, uint8_t multiSize, const QByteArray& bytes) {
        const QString path = platform::programPath(file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        Record<GraphicStruct> g;
        g.setNumber(number);
        g.setText(path);
        g.setMultiSize(multiSize);
        put(StoreKind::Graphic, g);
    }
    GraphicStruct stored(uint16_t number) {
        return GraphicStruct(platform::ByteView(store(StoreKind::Graphic).FindRecord(number), GraphicStruct::Size));
    }
    void holds(int i, uint8_t graphic, uint8_t slot, uint8_t resend) {
        till.setGraphicNumber(i, graphic);
        till.setGraphicByte(i, slot);
        till.setGraphicChanged(i, resend);
    }
    KeypadMessageQueue q{nullptr, 7, &endpoint, 12};
    Record<tillstore::TillStruct> till;
    KeypadGraphicsTable table;
};

TEST_F(KeypadPictures, TwoSizesOfOneMultiSizePictureShareItsSlot) {
    graphic(4, "logo.gif", 1, "GIF89a");
    EXPECT_EQ(GraphicImageNumber(4, 0, table, till), 3) << "normal: N, slot 1";
    EXPECT_EQ(GraphicImageNumber(4, 4, table, till), 6) << "wide and high: HW";
    EXPECT_EQ(GraphicImageNumber(4, 0, table, till), 3);
    EXPECT_EQ(table.slotCounter, 2);
    EXPECT_EQ(table.entries[0].image, (std::array<uint8_t, 6>{3, 0, 3, 0, 0, 6}));
}

TEST_F(KeypadPictures, SizeIndexOfEachKeySize) {
    graphic(4, "logo.gif", 1, "GIF89a");
    graphic(5, "plain.gif", 0, "GIF89a");
    const int expected[] = {2, 2, 3, 4, 5, 1, 2};
    for (int size = 0; size <= 6; ++size) EXPECT_EQ(GraphicSizeIndex(4, size), expected[size]) << size;
    EXPECT_EQ(GraphicSizeIndex(5, 4), 0);
    EXPECT_EQ(GraphicSizeIndex(77, 4), 0) << "no record";
}

TEST_F(KeypadPictures, PictureTheTillListsKeepsItsSlotAndIsNotSentAgain) {
    graphic(5, "menu.gif", 1, QByteArray(10, 'x'));
    holds(0, 5, 2, 0);
    till.setGraphicListState(3);
    table.slotCounter = 3;
    for (int size : {5, 0, 2, 3, 4}) GraphicImageNumber(5, size, table, till);
    EXPECT_EQ(table.entries[0].image, (std::array<uint8_t, 6>{8, 8, 9, 10, 11, 12}));
    EXPECT_EQ(table.slotCounter, 3);
    KeypadPictureMaps maps;
    ASSERT_TRUE(SendKeypadPictures(q, 6, 0, 1, till, table, maps));
    ASSERT_EQ(queue.messages.size(), 3u) << "options and the two maps only";
    EXPECT_EQ(queue.messages[0].payload, QByteArray::fromHex("01050401"));

    // A resend flag sends it again, each size its keys use.
    queue.messages.clear();
    till.setGraphicChanged(0, 1);
    ASSERT_TRUE(SendKeypadPictures(q, 6, 0, 1, till, table, maps));
    EXPECT_EQ(queue.messages.size(), 3u + 5 * 2);
    EXPECT_EQ(till.graphicChanged(0), 0);
}

// A single-size picture of exactly one chunk: the chunk, its end, and the
// maps; the till then lists it in its slot.
TEST_F(KeypadPictures, SingleSizePictureOfOneChunk) {
    QByteArray picture(251, '\0');
    for (int i = 0; i < 251; ++i) picture[i] = char(i);
    graphic(9, "one.gif", 0, picture);
    KeypadPictureMaps maps;
    maps.Set(3, GraphicImageNumber(9, 2, table, till));
    maps.Set(254, GraphicImageNumber(9, 5, table, till));
    maps.Set(261, 1);
    ASSERT_TRUE(SendKeypadPictures(q, 6, 0, 0, till, table, maps));
    const auto p = payloads();
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p[1].size(), 256);
    EXPECT_EQ(p[1].left(5), QByteArray::fromHex("0104010000"));
    EXPECT_EQ(p[1].mid(5), picture);
    EXPECT_EQ(p[2], QByteArray::fromHex("010401"));
    ASSERT_EQ(p[3].size(), 256);
    EXPECT_EQ(p[3].left(4), QByteArray::fromHex("01060000"));
    EXPECT_EQ(uint8_t(p[3][4 + 3]), 1);
    EXPECT_EQ(p[4], QByteArray::fromHex("0106fc00" "00000100" "00000000" "0001"));
    EXPECT_EQ(tag1s(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(till.graphicNumber(0), 9);
    EXPECT_EQ(till.graphicByte(0), 1);
    EXPECT_EQ(till.graphicListState(), 2);
}

TEST_F(KeypadPictures, EmptyPictureSendsOnlyItsEnd) {
    graphic(9, "empty.gif", 0, QByteArray());
    GraphicImageNumber(9, 0, table, till);
    ASSERT_TRUE(SendKeypadGraphic(q, 0, stored(9), table.entries[0]));
    EXPECT_EQ(payloads(), (QList<QByteArray>{QByteArray::fromHex("010401")}));
}

TEST_F(KeypadPictures, ChunkPositionsWrapPastSixteenBits) {
    graphic(9, "big.gif", 0, QByteArray(70000, 'p'));
    GraphicImageNumber(9, 0, table, till);
    ASSERT_TRUE(SendKeypadGraphic(q, 0, stored(9), table.entries[0]));
    const auto p = payloads();
    ASSERT_EQ(p.size(), 70000 / 251 + 1 + 1);
    const int k = 65536 / 251 + 1;  // the first chunk past 65535
    EXPECT_EQ(uint16_t(uint8_t(p[k][3]) | uint8_t(p[k][4]) << 8), uint16_t(k * 251));
    EXPECT_EQ(p[p.size() - 2].size(), 5 + 70000 % 251);
}

TEST_F(KeypadPictures, UnreadablePictureIsNamedAndTriedAgainNextTime) {
    Record<GraphicStruct> g;
    g.setNumber(8);
    g.setText(QStringLiteral("/nonexistent/gone.gif"));
    put(StoreKind::Graphic, g);
    GraphicImageNumber(8, 0, table, till);
    KeypadPictureMaps maps;
    ASSERT_TRUE(SendKeypadPictures(q, 6, 0, 0, till, table, maps));
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("Unable to open graphics file /nonexistent/gone.gif")));
    EXPECT_EQ(payloads().size(), 3);
    EXPECT_EQ(till.graphicNumber(0), 8);
    EXPECT_EQ(till.graphicChanged(0), 1);
}

// Forty-two slots fill the image numbers of a byte: the till lists those.
TEST_F(KeypadPictures, TillRemembersThePicturesThatGotASlot) {
    for (int g = 1; g <= 60; ++g) GraphicImageNumber(uint16_t(g), 0, table, till);
    StoreTillGraphics(till, table);
    EXPECT_EQ(till.graphicNumber(0), 1);
    EXPECT_EQ(till.graphicNumber(41), 42);
    EXPECT_EQ(till.graphicByte(41), 42);
    EXPECT_EQ(till.graphicNumber(42), 0);
    EXPECT_EQ(till.graphicListState(), 43);
}

// Image numbers are one byte: past slot 42 a slot this keypad leaves free
// is reused, and with none free the picture gets no image number.
TEST_F(KeypadPictures, ImageNumbersNeverPassAByte) {
    holds(0, 200, 5, 0);
    till.setGraphicListState(43);
    table.slotCounter = 43;
    EXPECT_EQ(GraphicImageNumber(100, 0, table, till), 1) << "slot 1 reused";
    EXPECT_EQ(GraphicImageNumber(200, 0, table, till), 25) << "its own slot 5";
    for (int g = 1; g <= 40; ++g) EXPECT_NE(GraphicImageNumber(uint16_t(g), 0, table, till), 0) << g;
    EXPECT_EQ(GraphicImageNumber(99, 0, table, till), 0);
    for (const auto& e : table.entries) EXPECT_LE(e.slot, 42);
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_TRUE(lines.contains(QStringLiteral("Warning: Key picture slot 1 reused for picture 100")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Warning: Number of key pictures exceeded! Picture 99 not sent")));
}

TEST_F(KeypadPictures, SizePrefixes) {
    EXPECT_EQ(GraphicSizePrefix(1, 0), "M");
    EXPECT_EQ(GraphicSizePrefix(2, 0), "N");
    EXPECT_EQ(GraphicSizePrefix(3, 0), "W");
    EXPECT_EQ(GraphicSizePrefix(4, 0), "H");
    EXPECT_EQ(GraphicSizePrefix(5, 0), "HW");
    EXPECT_EQ(GraphicSizePrefix(0, 3), "W");
    EXPECT_EQ(GraphicSizePrefix(0, 0), "");
}

// The cached copies are made on demand, in every size, as GIF pictures.
TEST_F(KeypadPictures, MissingCachedCopyIsMadeFromTheStoredPicture) {
    for (const char* format : {"BMP", "JPG"}) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        const QString name = QStringLiteral("logo.") + QString::fromLatin1(format).toLower();
        ASSERT_TRUE(img.save(platform::programPath(name), format));
        Record<GraphicStruct> g;
        g.setNumber(3);
        g.setText(platform::programPath(name));
        g.setMultiSize(1);
        EXPECT_EQ(GraphicFileFor(3, g), platform::programPath(QStringLiteral("Cache/W") + name)) << format;
        for (auto [prefix, w, h] : {std::tuple{"N", 97, 67}, {"M", 97, 43}, {"H", 97, 139}, {"W", 199, 67}, {"HW", 199, 139}}) {
            const QImage copy(platform::programPath(QStringLiteral("Cache/") + prefix + name), "GIF");
            ASSERT_FALSE(copy.isNull()) << prefix << " " << format;
            EXPECT_EQ(copy.size(), QSize(w, h));
            const QColor c = copy.pixelColor(w / 2, h / 2);
            EXPECT_NEAR(c.red(), 200, 12);
            EXPECT_NEAR(c.green(), 30, 12);
        }
    }
    // A GIF picture (one of the copies) resampled again.
    Record<GraphicStruct> gif;
    gif.setNumber(4);
    QFile::copy(platform::programPath(QStringLiteral("Cache/Nlogo.bmp")), platform::programPath(QStringLiteral("pic.gif")));
    gif.setText(platform::programPath(QStringLiteral("pic.gif")));
    gif.setMultiSize(1);
    CacheKeypadGraphic(gif);
    const QImage hw(platform::programPath(QStringLiteral("Cache/HWpic.gif")), "GIF");
    ASSERT_EQ(hw.size(), QSize(199, 139));
    EXPECT_NEAR(hw.pixelColor(100, 70).red(), 200, 12);
}

TEST_F(KeypadPictures, PictureThatCannotBeCachedIsSentAsStored) {
    graphic(6, "notapicture.gif", 1, "text, not a picture");
    EXPECT_EQ(GraphicFileFor(2, stored(6)), platform::programPath(QStringLiteral("notapicture.gif")));
    EXPECT_FALSE(QFile::exists(platform::programPath(QStringLiteral("Cache/Nnotapicture.gif"))));
}

} // namespace
