// The keypad panel of a till's mirrored screen: its layout families, the
// keys it sends, its levels, and its recording and playback.
#include <gtest/gtest.h>

#include <memory>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include "components/snooppanel.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

using components::KeyCell;
using components::TSnoopPanel;

namespace {

struct Sent {
    int kind, tag1, tag2;
    uint16_t tillId;
    QByteArray data;
    int priority, deviceType;
};
class RecordingQueue : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct*, int priority, int deviceType) override {
        sent.push_back({kind, tag1, tag2, tillId, QByteArray(reinterpret_cast<const char*>(data), length), priority,
                        deviceType});
        return true;
    }
    std::vector<Sent> sent;
};

class SnoopPanel : public ::testing::Test {
protected:
    void SetUp() override {
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        online = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
        tillstore::InstallActiveTills(online.get(), nullptr);
        tillstore::InstallTillMessageQueue(&queue);
        components::SnoopPanels().tillKeypad = [this](const tillstore::TillStruct& till,
                                                      const tillstore::KeypadStruct& out) {
            if (till.keypadNumber() != 1) return false;
            std::memcpy(out.data(), keypad.data(), tillstore::KeypadStruct::Size);
            return true;
        };
        keypad.setNumber(1);
    }
    void TearDown() override {
        panel.reset();
        components::SnoopPanels().tillKeypad = nullptr;
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::InstallActiveTills(nullptr, nullptr);
        online.reset();
        tillstore::RecordStores::install(nullptr);
    }
    void addTill(uint16_t id, int32_t keypadNumber, bool isOnline = true) {
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(id);
        t.setKeypadNumber(keypadNumber);
        tillstore::ProcessTillStore()->AddRecord(t.data(), t.data(), true);
        tillstore::SRMStruct ep;
        if (isOnline) online->TillOnline(ep, id, 0, false, 0, QString());
    }
    TSnoopPanel& make(uint8_t deviceKind) {
        panel = std::make_unique<TSnoopPanel>(QList<QIcon>{}, &host, deviceKind);
        return *panel;
    }
    // The centre of the cell in row r, column c.
    QPoint centre(int r, int c) const {
        const KeyCell& k = panel->grid()[size_t(r)][size_t(c)];
        return {(k.left + k.right) / 2, (k.top + k.bottom) / 2};
    }
    void press(int r, int c) {
        const QPoint p = centre(r, c);
        panel->imgKeypadMouseDown(Qt::LeftButton, p.x(), p.y());
        panel->imgKeypadMouseUp(p.x(), p.y());
    }
    QList<int> sentKeys() const {
        QList<int> keys;
        for (const Sent& s : queue.sent) keys << (uint8_t(s.data[1]) | uint8_t(s.data[2]) << 8);
        return keys;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<tillstore::TActiveTills> online;
    RecordingQueue queue;
    tillstore::Record<tillstore::KeypadStruct> keypad;
    QWidget host;
    std::unique_ptr<TSnoopPanel> panel;
};

} // namespace

TEST_F(SnoopPanel, LayoutFamiliesByLayoutType) {
    struct Case {
        uint8_t type;
        TSnoopPanel::Family family;
        int columns, rows, width, height, hostWidth;
    } cases[] = {
        {1, TSnoopPanel::FamilyA, 11, 11, 363, 275, 689}, {4, TSnoopPanel::FamilyA, 11, 11, 363, 275, 689},
        {99, TSnoopPanel::FamilyA, 11, 11, 363, 275, 689}, {3, TSnoopPanel::FamilyB, 17, 10, 567, 263, 800},
        {5, TSnoopPanel::FamilyC, 18, 10, 600, 263, 800}, {6, TSnoopPanel::FamilyC, 18, 10, 600, 263, 800},
        {7, TSnoopPanel::FamilyD, 10, 11, 336, 277, 656}, {21, TSnoopPanel::FamilyE, 7, 11, 237, 277, 557},
        {24, TSnoopPanel::FamilyE, 7, 11, 237, 277, 557},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        TSnoopPanel& p = make(c.type);
        EXPECT_EQ(p.objectName(), QStringLiteral("TSnoopPanel"));
        EXPECT_TRUE(p.isHidden());
        EXPECT_EQ(p.family(), c.family);
        ASSERT_EQ(p.grid().size(), size_t(c.rows));
        EXPECT_EQ(p.grid()[0].size(), size_t(c.columns));
        EXPECT_EQ(p.width(), c.width);
        EXPECT_EQ(p.height(), c.height + p.coolBar->height() + 2);
        EXPECT_EQ(p.keyWidth(), c.width / c.columns);
        EXPECT_EQ(p.keyHeight(), c.height / c.rows);
        EXPECT_EQ(p.hostWidth(), c.hostWidth);
        EXPECT_EQ(p.hostHeight(), 380);
        EXPECT_EQ(p.picture().size(), QSize(c.width, c.height));
    }
    TSnoopPanel& d = make(7);
    const KeyCell& large = d.grid()[9][9];
    EXPECT_EQ(large.key, 245);
    EXPECT_EQ(QRect(QPoint(large.left, large.top), QPoint(large.right, large.bottom)),
              QRect(QPoint(9 * 33, 9 * 25), QPoint(10 * 33, 11 * 25)));
    EXPECT_EQ(d.grid()[10][9].right, 0) << "the cell under the large key is empty";
}

// A click sends 'i' and the key number under kind 18, first tag 1, priority
// 2; the till's keypad decides the layout once the panel is bound.
TEST_F(SnoopPanel, AClickSendsTheKeyToTheTill) {
    keypad.setLayoutType(6);
    keypad.key(20).setPrintLabel(QStringLiteral("BEER"));
    addTill(5, 1);
    TSnoopPanel& p = make(1);
    p.SetTill(5);
    EXPECT_EQ(p.family(), TSnoopPanel::FamilyC) << "the keypad's own layout type";
    press(6, 12);   // family C, row 6 column 12: key 20
    press(9, 1);    // key 114
    ASSERT_EQ(queue.sent.size(), 2u);
    const Sent& s = queue.sent[0];
    EXPECT_EQ(s.data, QByteArray("i\x14\x00", 3));
    EXPECT_EQ(s.kind, 18);
    EXPECT_EQ(s.tag1, 1);
    EXPECT_EQ(s.tag2, 0);
    EXPECT_EQ(s.tillId, 5);
    EXPECT_EQ(s.priority, 2);
    EXPECT_EQ(s.deviceType, 1);
    EXPECT_EQ(sentKeys(), (QList<int>{20, 114}));
    EXPECT_FALSE(p.grid()[6][12].pressed) << "released on mouse up";
    // The text is cut to the key's width in whatever font stands in here.
    EXPECT_TRUE(QStringLiteral("BEER").startsWith(p.captionOf(6, 12).at(0).text));
    EXPECT_FALSE(p.captionOf(6, 12).at(0).text.isEmpty());

    // A right click, a blank cell and a miss send nothing.
    const QPoint at = centre(6, 12);
    p.imgKeypadMouseDown(Qt::RightButton, at.x(), at.y());
    press(0, 0);
    p.imgKeypadMouseDown(Qt::LeftButton, 5000, 5000);
    EXPECT_EQ(queue.sent.size(), 2u);
}

TEST_F(SnoopPanel, TheLogoSwitchesToTheSecondLevel) {
    addTill(5, 1);
    keypad.setLayoutType(1);
    TSnoopPanel& p = make(1);
    p.SetTill(5);
    press(10, 0);   // logo
    EXPECT_TRUE(p.secondLevel());
    EXPECT_EQ(p.grid()[0][3].key, 120) << "the cell of key 0 shows key 120";
    press(0, 3);
    press(10, 10);
    EXPECT_EQ(sentKeys(), (QList<int>{120, 224}));
    press(10, 0);
    EXPECT_EQ(p.grid()[0][3].key, 0);
    p.SetTill(5);
    EXPECT_FALSE(p.secondLevel());

    // Families B, C and E go up by 128.
    keypad.setLayoutType(24);
    p.SetTill(5);
    press(10, 0);
    EXPECT_EQ(p.grid()[7][0].key, 128);
}

TEST_F(SnoopPanel, FamilyDLevels) {
    addTill(5, 1);
    keypad.setLayoutType(7);
    keypad.key(245).setPrintLabel(QStringLiteral("TOTAL"));
    TSnoopPanel& p = make(7);
    p.SetTill(5);
    press(6, 5);   // level key 2
    EXPECT_EQ(p.level(), 2);
    EXPECT_EQ(p.grid()[0][4].key, 36);
    press(0, 4);
    EXPECT_EQ(sentKeys(), (QList<int>{36}));
    press(6, 9);   // level 6: columns 5, 7 and 9 of rows 0 to 5 are blank
    EXPECT_EQ(p.level(), 6);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(p.grid()[size_t(r)][5].key, 255);
        EXPECT_EQ(p.grid()[size_t(r)][4].key, 180 + 6 * r);
    }
    press(6, 7);   // level 4: the large key still shows key 245
    EXPECT_EQ(p.level(), 4);
    EXPECT_EQ(p.grid()[9][9].key, 245);
    EXPECT_EQ(p.captionOf(9, 9).at(0).text, QStringLiteral("TOTAL"));
    p.SetTill(5);
    EXPECT_EQ(p.level(), 4) << "the level survives binding";
}

TEST_F(SnoopPanel, CaptionFontsAndArrows) {
    addTill(5, 1);
    keypad.setLayoutType(1);
    keypad.key(3).setPrintLabel(QStringLiteral("CASH"));
    keypad.key(2).setPrintLabel(QStringLiteral("CHEQUE"));
    keypad.key(1).setPrintLabel(QStringLiteral("HOUSE WINE"));
    keypad.key(0).setPrintLabel(QStringLiteral("SUPERCALIFRAGILISTIC"));
    keypad.key(35).setKeyType(17);   // previous item: a red up arrow
    TSnoopPanel& p = make(1);
    p.SetTill(5);
    const auto first = [&](int c) { return p.captionOf(0, c); };
    EXPECT_EQ(first(0).at(0).family, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(first(0).at(0).pointSize, 8);
    EXPECT_EQ(first(1).at(0).pointSize, 6);
    EXPECT_EQ(first(1).at(0).family, QStringLiteral("Small Fonts"));
    ASSERT_EQ(first(2).size(), 2u) << "two words, two lines";
    EXPECT_TRUE(QStringLiteral("HOUSE").startsWith(first(2)[0].text));
    EXPECT_TRUE(QStringLiteral("WINE").startsWith(first(2)[1].text));
    EXPECT_EQ(first(2)[1].text.left(1), QStringLiteral("W"));
    EXPECT_LT(first(3).at(0).text.size(), 20) << "too wide: cut from its end";
    EXPECT_TRUE(QStringLiteral("SUPERCALIFRAGILISTIC").startsWith(first(3).at(0).text));
    EXPECT_TRUE(p.captionOf(0, 4).empty()) << "an arrow instead of the caption";
    const KeyCell& arrow = p.grid()[0][4];
    const int dx = p.keyWidth() / 5, dy = p.keyHeight() / 5;
    EXPECT_EQ(p.picture().pixelColor(arrow.left + 2 * dx + dx / 2, arrow.top + 2 * dy + dy / 2), QColor(Qt::red));
}

TEST_F(SnoopPanel, RecordsAndReplaysItsKeyPresses) {
    addTill(5, 1);
    keypad.setLayoutType(1);
    TSnoopPanel& p = make(1);
    p.SetTill(5);
    p.tbtnRecord->click();
    ASSERT_TRUE(p.recording());
    for (int c = 0; c < 4; ++c) press(0, c);   // keys 3, 2, 1, 0
    EXPECT_EQ(p.recorded().size(), 4u);
    EXPECT_EQ(p.trkPlay->maximum(), 4);
    EXPECT_EQ(p.trkPlay->value(), 4);
    p.tbtnRecord->click();
    queue.sent.clear();

    // Play at the end starts from the first key press, 10 ms apart.
    p.trkReplyRate->setValue(10);
    p.tbtnPlay->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !p.tmrPlayback->isActive(); }, testsupport::WaitLimitAfter(10000)));
    EXPECT_EQ(sentKeys(), (QList<int>{3, 2, 1, 0}));
    EXPECT_FALSE(p.tbtnPlay->isChecked());
    EXPECT_EQ(p.recorded().size(), 4u) << "replays are not recorded";

    p.JumpToStartClick();
    p.FastForward10KPClick();
    EXPECT_EQ(p.trkPlay->value(), 4);
    p.tbtnRewindClick();
    p.trkPlay->setValue(3);
    p.Rewind10KPClick();
    EXPECT_EQ(p.trkPlay->value(), 0);

    // A new recording empties the list even from the middle.
    p.trkPlay->setValue(2);
    p.tbtnRecord->click();
    EXPECT_TRUE(p.recorded().empty());
    EXPECT_EQ(p.trkPlay->maximum(), 0);
    p.tbtnRecord->click();
    // An empty recording plays nothing and stops.
    queue.sent.clear();
    p.tbtnPlay->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !p.tmrPlayback->isActive(); }, testsupport::WaitLimitAfter(10000)));
    EXPECT_TRUE(queue.sent.empty());
}

// A till that is not online: presses are drawn, nothing is sent or recorded.
TEST_F(SnoopPanel, ATillOfflineGetsNothing) {
    addTill(6, 1, false);
    keypad.setLayoutType(1);
    TSnoopPanel& p = make(1);
    p.SetTill(6);
    p.tbtnRecord->click();
    press(0, 0);
    EXPECT_TRUE(queue.sent.empty());
    EXPECT_TRUE(p.recorded().empty());
    // No till record or no keypad: the panel keeps what it shows.
    addTill(8, 2);
    keypad.setLayoutType(7);
    p.SetTill(8);
    p.SetTill(99);
    EXPECT_EQ(p.family(), TSnoopPanel::FamilyA);
}
