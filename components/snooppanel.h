#pragma once
// TSnoopPanel: a till's keypad drawn as a picture of keys beside the till's
// mirrored screen. A click on a key sends the till the generate-keypress
// message ('i', key number low byte first), and the till acts as if the key
// had been pressed. The panel can record the key presses it sent and replay
// them at a chosen rate (play, stop, rewind, fast-forward).
//
// The dispatch makes one panel for each new mirror window the screen library
// opens: it creates the panel with the till record's device kind as the
// first layout, hands it to the library's window and calls SetTill. The
// panel needs nothing of the till's screen messages: from the till ID it
// finds the till record, the till's keypad (through SnoopPanels(), filled by
// the update engine's install) and the till's route in the online-till list.
//
// The keypad's layout type picks one of five layout families (grid and key
// map); each family draws into its own off-screen picture. Main thread only;
// the panel takes no locks and queues its messages on the main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QTimer>
#include "platform/hooks.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"

class QMenu;
class QSlider;
class QToolBar;
class QToolButton;

namespace tillstore {
class TillStruct;
}

namespace components {

struct KeyCell {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // A key record's index; -1 the logo key; 255 no key; family D also 245
    // (the large key), 256 to 261 (the level keys) and 263 (under the large key).
    int32_t key = 255;
    bool pressed = false;
};

// A copy of a message the panel sent.
class TKeyPress {
public:
    static constexpr size_t BufferSize = 324;
    TKeyPress(const uint8_t* message, uint16_t length);
    std::array<uint8_t, BufferSize> Message{};
    uint16_t Length = 0;
};

// What the panel needs of the layers above it; filled by the update engine's
// install.
struct SnoopPanelServices {
    // Copies the till's keypad record into out; false when it has none.
    platform::Hook<bool(const tillstore::TillStruct& till, const tillstore::KeypadStruct& out)> tillKeypad{
        "components.snoopTillKeypad"};
};
SnoopPanelServices& SnoopPanels();

// The pictures of the panel's tool buttons in the order the panel takes
// them: a red dot to record, then the style's rewind, fast forward, play and
// stop. Main thread, with the application made.
QList<QIcon> SnoopButtonImages();

constexpr uint8_t GenerateKeypressType = 'i';
constexpr int SnoopMessageKind = 18;

class TSnoopPanel : public QFrame {
    Q_OBJECT
public:
    enum Family { FamilyA, FamilyB, FamilyC, FamilyD, FamilyE };

    // images: the tool buttons' pictures (0 record, 1 rewind, 2 fast
    // forward, 3 play, 4 stop). The owner becomes the parent. The panel is
    // created hidden and shows an empty keypad of that layout.
    TSnoopPanel(const QList<QIcon>& images, QWidget* owner, uint8_t layoutType);
    ~TSnoopPanel() override;

    // Binds the panel to the till and shows its keypad; a till without a
    // record or a keypad leaves the panel as it was.
    void SetTill(uint16_t tillId);

    static Family FamilyOf(uint8_t layoutType);

    QWidget* coolBar = nullptr;
    QToolBar* toolBar = nullptr;
    QSlider* trkReplyRate = nullptr;
    QToolButton* tbtnStop = nullptr;
    QToolButton* tbtnPlay = nullptr;
    QToolButton* tbtnFastForward = nullptr;
    QToolButton* tbtnRewind = nullptr;
    QSlider* trkPlay = nullptr;
    QToolButton* tbtnRecord = nullptr;
    QWidget* pnlKeypad = nullptr;
    QWidget* imgKeypad = nullptr;
    QTimer* tmrPlayback = nullptr;

    void tbtnRecordClick();
    void trkPlayChange() {}
    void trkReplyRateChange();
    void tbtnRewindClick();
    void tbtnFastForwardClick();
    void tbtnStopClick();
    void tmrPlaybackTimer();
    void tbtnPlayClick();
    void JumpToStartClick();
    void JumpToEndClick();
    void FastForward10KPClick();
    void Rewind10KPClick();
    void imgKeypadMouseDown(Qt::MouseButton button, int x, int y);
    void imgKeypadMouseUp(int x, int y);

    // What the panel shows, for whoever hosts it.
    uint16_t tillId() const { return tillId_; }
    Family family() const { return family_; }
    int keyWidth() const { return keyWidth_; }
    int keyHeight() const { return keyHeight_; }
    int level() const { return level_; }
    bool secondLevel() const { return secondLevel_; }
    bool recording() const { return recording_; }
    int hostWidth() const { return hostWidth_; }
    int hostHeight() const { return hostHeight_; }
    const std::vector<std::vector<KeyCell>>& grid() const { return grids_[size_t(family_)]; }
    const QImage& picture() const { return bitmaps_[size_t(family_)]; }
    const std::vector<std::unique_ptr<TKeyPress>>& recorded() const { return recorded_; }
    // A text drawn on a key, as last drawn into each cell.
    struct DrawnText {
        QString text;
        QString family;
        int pointSize = 0;
    };
    const std::vector<DrawnText>& captionOf(int row, int column) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct FamilySpec;
    static const FamilySpec& specOf(Family f);

    void LayoutKeypad();
    void BuildGrid();
    void FillKeyMap();
    KeyCell* LocateKey(int32_t k);
    void DrawKeyRange(int32_t from, int32_t to);
    void DrawKeypad();
    void DrawLevelKeypad();
    void DrawKey(KeyCell& cell, const QString& caption);
    void DrawLogo(QPainter& p, const KeyCell& cell);
    void DrawCaption(QPainter& p, const KeyCell& cell, const QString& caption, std::vector<DrawnText>& drawn);
    void DrawArrow(QPainter& p, const KeyCell& cell, bool up, const QColor& fill);
    void ResizeKeypad();
    KeyCell* HitTestKey(int x, int y);
    void SelectLevel(int level);
    void SendKeyPress(int32_t k);
    bool SendToTill(const uint8_t* message);
    QString captionOfKey(int32_t k) const;
    int keyTypeOf(int32_t k) const;
    void drawCellWithCaption(KeyCell& cell);
    void showPicture();
    void placeChildren();
    std::vector<DrawnText>& drawnAt(const KeyCell& cell);

    QList<QIcon> images_;
    QMenu* fastForwardMenu_ = nullptr;
    QMenu* rewindMenu_ = nullptr;
    bool recording_ = false;
    std::vector<std::unique_ptr<TKeyPress>> recorded_;
    uint16_t tillId_ = 0;
    tillstore::Record<tillstore::KeypadStruct> keypad_;
    std::array<QImage, 5> bitmaps_;
    std::array<std::vector<std::vector<KeyCell>>, 5> grids_;
    std::array<std::vector<std::vector<std::vector<DrawnText>>>, 5> drawn_;
    Family family_ = FamilyA;
    int keyWidth_ = 33, keyHeight_ = 25;
    KeyCell* currentCell_ = nullptr;
    int32_t pressedKey_ = 255;
    bool secondLevel_ = false;
    bool logoPressed_ = false;
    bool logoPending_ = false;
    int level_ = 1;
    int hostWidth_ = 0, hostHeight_ = 0;
    QSize laidOut_;
};

} // namespace components
