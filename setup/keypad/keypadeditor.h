#pragma once
// TKeypadEditor: the keypad editor's working state and every rule of it
// that needs no widget. The dialog (fKeypad.h) binds its controls to it;
// tests drive it directly.
//
// Opening makes memory-only copies of the keypad store and of the till
// store (every pending flag cleared). The editor holds one keypad record at
// a time (the edit record) and stores it into the keypad copy whenever it
// leaves it (choosing another keypad, adding, copying, OK); storing a
// changed keypad flags the tills of the copy that use it. Commit makes both
// copies live and writes their files, all or nothing; dropping the editor
// without Commit changes nothing live.
//
// The keypad picture is a QImage the editor paints into: the grid of the
// keypad's layout family (keypadgrid.h), one bevelled key per cell with its
// caption. Mouse presses and releases arrive in image coordinates; the
// editor tells the form what to show through the Notify callbacks.
//
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <tuple>

#include "setup/keypad/choicelists.h"
#include "setup/keypad/keypadgrid.h"
#include "setup/keypad/keytypes.h"
#include "setup/keypad/menudesign.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"

class QPainter;

namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::keypad {

// The system colours the picture is painted in.
namespace colours {
inline const QColor Face{192, 192, 192};
inline const QColor Light{224, 224, 224};
inline const QColor Shadow{128, 128, 128};
inline const QColor DarkShadow{64, 64, 64};
inline const QColor LevelMark{128, 0, 128};
inline const QColor UpArrowRed{255, 0, 0};
inline const QColor DownArrowBlue{0, 0, 255};
}

// The per-user values of the editor.
inline constexpr const char* SettingsKey = "Software\\Kelvo POS\\Corvix\\Keypad\\";

// The caption colour on touch keypads: white on dark palette colours.
QColor TouchCaptionColour(const QColor& keyColour);
// The colour of a touch key's colour byte.
QColor TouchKeyColour(uint8_t index);

// The font a caption is drawn in: "MS Sans Serif" or "Small Fonts" at a size.
struct CaptionFont {
    bool small = false;
    int points = 8;
    bool operator==(const CaptionFont&) const = default;
};
QFont QFontOf(const CaptionFont& f);
// Grows the font while the text fits the box, then steps back once.
void FitCaptionFont(CaptionFont& font, const QString& text, int width, int height);
// What a (trimmed) caption shows on a key face of the size: its one or two
// lines as they are drawn, each already cut to what fits, and their font.
struct CaptionLines {
    CaptionFont font;
    QString line1, line2;
    bool twoLines = false;
};
CaptionLines LayOutCaptionLines(const QString& caption, int faceWidth, int faceHeight);

enum class KeypadOption { Sticky, LargeMenus, RecordVoids, RecordCancelled, BlankLockedKeys };

// What the key popup offers for the current cell.
struct SizeMenuState {
    bool size = true, width2 = true, height2 = true, both2 = true, single = true;
};

struct KeypadListItem {
    QString name;
    uint16_t number = 0;
};

class TKeypadEditor {
public:
    // Null stores: the process-wide ones. The stores must outlive the editor.
    explicit TKeypadEditor(tillstore::RecordStores* stores = nullptr);
    ~TKeypadEditor();
    TKeypadEditor(const TKeypadEditor&) = delete;
    TKeypadEditor& operator=(const TKeypadEditor&) = delete;

    // ---- what the form is told
    struct Notify {
        std::function<void()> keypadsChanged;           // the list or the selection changed
        std::function<void()> layoutChanged;            // another family: size the picture anew
        std::function<void()> pictureChanged;           // repaint the image widget
        std::function<void(bool selected)> showKey;     // the selected key shown, or the panel emptied
        std::function<void(int x, int y)> popupKeyMenu;
        std::function<void(const QString&)> caption;    // the form's caption
        std::function<void(int level)> touchLevelKey;   // a touch level key was pressed
        std::function<void()> recordingChanged;         // a recording started or stopped, its list changed
        std::function<void()> menuDesignChanged;        // the design was loaded anew
    } notify;

    // The form's hooks into the parts the key data editors and menus own.
    struct Seams {
        std::function<void()> saveMenuDesign;            // a menu keypad is left or stored
        std::function<void()> openMenuDesign;            // a menu keypad became current
        std::function<void()> startMenuDesign;           // a new menu keypad
        std::function<bool(int form)> confirmTableIndexing;
    } seams;

    // ---- opening
    // Loads the per-user values, lists the keypads and chooses the keypad to
    // select. The choice lists come from `sources` (the form fills its
    // widgets from them too).
    void Open(const ChoiceSources& sources);
    void LoadKeypadSettings();
    bool SaveKeypadSettings() const;
    const std::map<QString, ChoiceList>& choiceLists() const { return lists_; }

    // ---- the stores
    tillstore::ListStruct& keypadCopy() const { return *keypads_; }
    tillstore::ListStruct& tillCopy() const { return *tills_; }
    // OK: stores the edit record, makes both copies live and writes their
    // files. False (and nothing live changed) when the files could not be
    // written; failure() says why.
    bool Commit();
    const QString& failure() const { return failure_; }

    // ---- the keypads (cbxKeyPad order, sorted by name; the tabs follow it)
    const std::vector<KeypadListItem>& keypadList() const { return list_; }
    const std::vector<KeypadListItem>& changeKeypadList() const { return changeList_; }
    int selectedKeypad() const { return selected_; }
    bool noKeypads() const { return noKeypads_; }
    int keypadToSelect() const { return keypadToSelect_; }
    bool categorySortFlag() const { return catSort_; }
    void setCategorySortFlag(bool on) { catSort_ = on; }

    tillstore::KeypadStruct keypad() const { return record_.view(); }
    uint8_t layoutType() const { return record_.layoutType(); }
    int currentKeyIndex() const { return currentKeyIndex_; }
    // The current key, or none when no key of the record is current.
    std::optional<tillstore::KeypadKey> currentKey() const;

    // cbxKeyPadClick: stores the edit record, loads the keypad of that list
    // position and shows it.
    void ChooseKeypad(int index);
    // The Add items: false when the store has no free number (nothing changes).
    bool AddKeypad(uint8_t layoutType);
    bool CopyKeypad();
    // After the operator confirmed.
    void DeleteKeypad();
    // cbxKeyPadChange: the name (at most 19 characters); not a change mark.
    void RenameKeypad(const QString& text);
    void SetOption(KeypadOption option, bool on, bool focused);
    bool Option(KeypadOption option) const;
    // Layout types of the site's tills the Add menu offers (item layout types).
    std::vector<uint8_t> OfferedLayouts() const;

    // ---- key types
    std::vector<ChoiceItem> KeyTypeList() const;   // translated, sorted
    KeyTypeContext Context() const;
    // ltbKeyTypeClick for the chosen code; `listFocused` marks the keypad
    // changed. False when the choice was taken back (Table (Split) declined).
    bool ChooseKeyType(uint16_t code, bool listFocused);
    // The type the next empty key takes at once (the last list choice; none
    // for the list's first entry).
    void setLastChosenType(std::optional<uint16_t> code) { lastChosen_ = code; }
    // edtDescription: the key's caption, repainted.
    void SetDescription(const QString& text, bool focused);

    // ---- picture
    const QImage& picture() const { return image_; }
    const KeyGrid& grid() const { return grid_; }
    KeyGrid& grid() { return grid_; }
    int touchLevel() const { return touchLevel_; }
    bool level2() const { return level2_; }
    CellPos currentCell() const { return current_; }
    CellPos previousCell() const { return previous_; }
    CellPos levelKeyCell() const { return levelKeyCell_; }
    // The family's default picture size for the edit record's layout.
    QSize DefaultPictureSize() const;
    // RebuildKeyGrid: the picture at that size, cells placed anew.
    void Resize(int width, int height);
    void DrawLevel();
    void RepaintCell(CellPos cell);
    void RepaintKey(int keyIndex);
    QString FormCaption() const { return caption_; }

    // ---- mouse (image coordinates); buttons: Qt::LeftButton, Qt::RightButton
    void MouseDown(int button, int x, int y);
    // True while the drag cursor is to show.
    bool MouseMove(int x, int y);
    void MouseUp(int button, int x, int y);
    bool mouseDown() const { return mouseDown_; }
    bool dragging() const { return dragging_; }
    // Timer1: the pointer's image position while a key is held.
    void CheckLevelKeyHover(int x, int y);
    // The drag went over a keypad tab: switch to that list position.
    void DragToKeypad(int index);
    bool crossKeypad() const { return crossKeypad_; }
    // A press and release 5 pixels inside the cell's top-left corner.
    void ClickCell(CellPos cell);

    // ---- sizes, look and groups
    SizeMenuState PopupState() const;
    void Widen();          // 2x Width
    void Heighten();       // 2x Height
    void WidenAndHeighten();
    void MakeSingle();
    void SetKeyGroup(int item);
    void SetKeypadEntry(bool checked, bool focused);
    void MarkChanged() { record_.setChanged(1); }
    // After the key display dialog: repaint the current cell.
    void KeyLookChanged();

    // ---- next-key and multi-key recording
    // One mode at a time; the button of each switches it. Recording writes
    // into the key that was current when it started (multi keys through
    // their nine slots), while the clicked keys become current in turn.
    enum class Recording { None, MultiKey, FastCash, FastClerk, String, Clear, Delete };
    void StartRecording(Recording mode);
    void StopRecording();
    Recording recording() const { return mode_; }
    // The recorded-keys list of the current key (text and key reference).
    const std::vector<ChoiceItem>& recordedList() const { return recordedList_; }
    // Fills the list from the current key (the key is shown).
    void ShowRecordedKeys();
    // pmiDeleteClick on a list row; false when no row is chosen.
    bool DeleteRecordedEntry(int row);
    // Menu keypads: a key item (its sequence number) clicked while recording.
    void RecordMenuKey(int sequence);
    // Fast clerk keys share the keypad's next key: 255 when none (or above 300).
    uint16_t fastClerkNextKey() const;

    // ---- menu keypads
    TMenuDesign& menuDesign() { return design_; }
    bool menuKeypad() const { return record_.layoutType() == tillstore::KeypadStruct::HandheldLayout; }
    // trvMenusMouseUp: a key item or the default finaliser becomes the key
    // being edited; any other node (or none) leaves no key current.
    void SelectMenuNode(MenuNode* node);
    MenuNode* selectedMenuNode() const { return menuNode_; }

    // ---- printed layout
    bool PrintLayout(const QString& path, QString* error) const;

    // ---- keyboard
    // Arrow moves and the jump; the form calls them only while the keypad
    // panel has the focus.
    void MoveSelection(Move move);
    void Jump();
    bool firstMoveFlag(int i) const { return firstMove_[size_t(i)]; }
    void SetFirstMoveFlags() { firstMove_ = {true, true}; }

private:
    // painting (keypaddraw.cpp)
    void BuildKeyGrid(bool paint = true);
    void DrawKeyRange(int first, int end);
    void DrawTouchLevel();
    void DrawLoyaltyKeys();
    void DrawKey(QPainter& p, CellPos cell, bool resetSize, const QString& caption, const QColor& brush);
    void DrawKeyCaption(QPainter& p, const KeyCell& cell, const QString& caption, int width, int height,
                        const QColor& fill, bool graphic);
    // A key's face and bevel at that size, painted once and kept.
    static const QImage& KeyFrame(int width, int height, bool selected, const QColor& fill);
    void DrawArrow(QPainter& p, const KeyCell& cell, bool up, const QColor& colour);
    void DrawLevelMark(QPainter& p, const KeyCell& cell, const QRect& face);
    QImage GraphicPicture(uint16_t graphic, int width, int height);
    int LevelOffset() const;
    CellPos FindKeyCell(int key);
    bool Inert(const KeyCell& cell) const;
    QString CaptionOf(int keyIndex) const;
    static QString tr_(const char* text);

    // state helpers
    void LoadKeypadList();
    void StoreCurrent();
    void ShowKeypad(uint8_t previousLayout);
    void SetupLayout();
    void Deselect();
    void ShowSelectedKey(bool fromDrag);
    void SelectTouchLevel(int level, int button, int x, int y);
    void RedirectCovered(bool reset);
    CellPos CellAt(int x, int y) const;
    CellPos WidthNeighbour(CellPos c) const;
    CellPos HeightNeighbour(CellPos c) const;
    CellPos DiagonalNeighbour(CellPos c) const;
    void TakeNeighbour(CellPos n, int k, int step);
    void ReleaseEnlargedKey(CellPos n);
    void SingleKeyAt(CellPos c);
    void EnlargeAt(CellPos c, int state);
    void ForgetGraphic(int keyIndex);
    bool KeyIndexValid(int k) const { return k >= 0 && k < tillstore::KeypadStruct::KeyCount; }
    tillstore::KeypadKey KeyAt(int k) const { return record_.key(k); }
    void Changed();
    void insertSorted(std::vector<KeypadListItem>& list, const KeypadListItem& item, int* at = nullptr);
    bool StoreHasRoom() const;

    tillstore::RecordStores* stores_;
    std::unique_ptr<tillstore::ListStruct> keypads_, tills_;
    tillstore::Record<tillstore::KeypadStruct> record_;
    std::map<QString, ChoiceList> lists_;
    std::vector<KeypadListItem> list_, changeList_;
    int selected_ = 0;
    bool noKeypads_ = false;
    bool relayoutPending_ = false;
    int keypadToSelect_ = 0;
    bool catSort_ = false;
    QString failure_;

    // picture
    KeyGrid grid_;
    QImage image_;
    int cellWidth_ = StartCellWidth, cellHeight_ = StartCellHeight;
    bool level2_ = false;
    int touchLevel_ = 1;
    CellPos current_, previous_, levelKeyCell_, heldCell_;
    bool levelKeyFlag_ = false;
    QString caption_;
    std::map<std::tuple<int, int, int>, QImage> graphics_;

    // keys and mouse
    int currentKeyIndex_ = -1;
    std::optional<uint16_t> lastChosen_;
    bool mouseDown_ = false, dragging_ = false, crossKeypad_ = false;
    int dragKey_ = -1;
    uint16_t dragKeypad_ = 0;
    std::array<uint8_t, tillstore::KeypadKey::Size> dragCopy_{};
    int hoverTicks_ = 0;
    bool hoverArmed_ = true;
    bool recording_ = false;   // the next-key and multi-key recording modes
    Recording mode_ = Recording::None;
    std::optional<tillstore::KeypadKey> recordingKey_;   // the key the references go into
    int nextKeyTarget_ = -1;
    CellPos savedCell_;
    int startCode_ = -1;
    MenuNode* savedMenuNode_ = nullptr;
    std::vector<ChoiceItem> recordedList_;
    void RecordClick();
    void RecordReference(int reference, const QString& description, uint16_t clickedType);
    QString ReferenceText(int reference) const;

    // menu keypads
    TMenuDesign design_;
    uint16_t designFor_ = 0;
    bool designLoaded_ = false;
    MenuNode* menuNode_ = nullptr;
    std::optional<tillstore::KeypadKey> menuKey_;
    void LoadMenuSources();
    std::array<bool, 2> firstMove_{true, true};
};

} // namespace setup::keypad
