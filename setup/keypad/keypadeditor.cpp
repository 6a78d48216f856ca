/*
 * Edits keypads on working copies of the keypad and till lists and puts both live in Commit. One
 * keypad at a time sits in record_; choosing another writes it to the working copy, loads the new
 * one and redraws. Clicks, keyboard moves and drags all pass through MouseDown and MouseUp, which
 * set current_ and currentKeyIndex_, and the setters for key properties act on the key these name.
 * While a recording runs, clicks go to RecordReference instead and are stored as references in the
 * key that started it. Menu keypads have no grid: their keys live in design_, and its content must
 * be saved into record_ before the record is stored.
 */
#include "setup/keypad/keypadeditor.h"

#include <algorithm>
#include <cstring>

#include "components/workingstores.h"
#include "setup/keypad/keydata.h"
#include "setup/keypad/keypadprint.h"
#include "tillstore/prodrecords.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/storeiterators.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::keypad {

using tillstore::KeypadKey;
using tillstore::KeypadStruct;
using tillstore::ListStruct;

namespace {

tillstore::RecordStores& storesOr(tillstore::RecordStores* s) { return s ? *s : *tillstore::RecordStores::instance(); }

// Size code of a key without its bold bit.
uint8_t sizeOf(const KeypadKey& k) { return k.keySize(); }

} // namespace

TKeypadEditor::TKeypadEditor(tillstore::RecordStores* stores) : stores_(&storesOr(stores)) {
    ListStruct& live = stores_->store(tillstore::StoreKind::Keypad);
    // A keypad is "changed" only by an edit made in this dialog.
    int32_t cursor;
    // The marks are cleared in the live list before the working copy is taken from it, so the copy
    // starts without marks too.
    live.First(cursor);
    while (uint8_t* p = live.Next(cursor)) KeypadStruct(platform::ByteView(p, KeypadStruct::Size)).setChanged(0);
    keypads_ = components::WorkingCopy(live);
    tills_ = components::WorkingTillCopy(stores_->tills());
    // Layout 255 and number 0 stand for no keypad loaded. ShowKeypad compares the layout with that
    // of the next keypad and so builds its grid.
    record_.setLayoutType(255);
    record_.setNumber(0);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(colours::Face);
    design_.translate = [](const QString& t) { return TranslateText(t); };
    // The menu design is the editor's own; the form listens to it.
    seams.saveMenuDesign = [this] {
        // The number test keeps a design loaded for one keypad from being written into another
        // that has meanwhile taken its place in record_.
        if (designLoaded_ && designFor_ == record_.number()) design_.Save(record_);
    };
    seams.openMenuDesign = [this] {
        // The node and key on show belong to the design about to be replaced, so they are dropped
        // before the new one is loaded.
        menuNode_ = nullptr;
        menuKey_.reset();
        design_.Load(record_);
        designLoaded_ = true;
        designFor_ = record_.number();
        if (notify.menuDesignChanged) notify.menuDesignChanged();
    };
    seams.startMenuDesign = [this] {
        // The starting menu is written into the record first and then opened like a stored one, so
        // new and old keypads take the same path into design_.
        TMenuDesign::InitMenuKeypad(record_, TranslateText(QStringLiteral("Main menu")));
        seams.openMenuDesign();
    };
}

TKeypadEditor::~TKeypadEditor() = default;

// ---------------------------------------------------------------- opening

void TKeypadEditor::LoadKeypadSettings() {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QString::fromLatin1(SettingsKey);
    // Without stored settings, or without one of the two values, the members keep what they had.
    if (!user.keyExists(key)) return;
    if (auto id = user.readInteger(key, QStringLiteral("Keypad_ID"))) keypadToSelect_ = *id;
    if (auto sort = user.readInteger(key, QStringLiteral("CatPLUMenuSortFlag"))) catSort_ = *sort != 0;
}

bool TKeypadEditor::SaveKeypadSettings() const {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QString::fromLatin1(SettingsKey);
    // Both values are written before the results are combined, so a failure of the first does not
    // skip the second.
    const bool a = user.writeInteger(key, QStringLiteral("Keypad_ID"), record_.number());
    const bool b = user.writeInteger(key, QStringLiteral("CatPLUMenuSortFlag"), catSort_ ? 1 : 0);
    return a && b;
}

// Inserts by name without regard to case, behind entries with an equal name. The list must already
// be in this order. The position is handed back so that the caller can select the new entry.
void TKeypadEditor::insertSorted(std::vector<KeypadListItem>& list, const KeypadListItem& item, int* at) {
    auto it = std::upper_bound(list.begin(), list.end(), item, [](const KeypadListItem& a, const KeypadListItem& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    if (at) *at = int(it - list.begin());
    list.insert(it, item);
}

// Fills two lists from the working copy: list_ sorted by name for choosing a keypad, and
// changeList_ in store order, with a "none" entry of number 0 in front, for keys that switch
// keypads.
void TKeypadEditor::LoadKeypadList() {
    list_.clear();
    changeList_.clear();
    changeList_.push_back({TranslateText(QStringLiteral(" <None>")), 0});
    int32_t cursor;
    keypads_->First(cursor);
    while (uint8_t* p = keypads_->Next(cursor)) {
        const KeypadStruct k(platform::ByteView(p, KeypadStruct::Size));
        // Number 0 marks an empty slot.
        if (k.number() == 0) continue;
        insertSorted(list_, {k.name(), k.number()});
        changeList_.push_back({k.name(), k.number()});
    }
    noKeypads_ = list_.empty();
    if (noKeypads_) {
        // The placeholder gives ChooseKeypad an entry to index when there are no keypads.
        // noKeypads_ tells it apart from a real one.
        list_.push_back({TranslateText(QStringLiteral(" <None>")), 0});
    }
}

void TKeypadEditor::LoadMenuSources() {
    MenuSources src;
    const ListStruct& cats = stores_->store(tillstore::StoreKind::Category);
    int32_t cursor;
    cats.First(cursor);
    while (uint8_t* p = cats.Next(cursor)) {
        const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
        if (c.number() != 0) src.categories.push_back({c.number(), c.name()});
    }
    const ListStruct& plus = stores_->store(tillstore::StoreKind::PLU);
    plus.First(cursor);
    while (uint8_t* p = plus.Next(cursor)) {
        const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
        if (r.number() != 0) src.plus.push_back({r.number(), r.description(), r.CategoryID()});
    }
    design_.setSources(std::move(src));
}

// Prepares the sources and lists, then shows the keypad remembered from the last run. Assigning
// lists_ replaces the whole set, so the list of keypads can be filled in only after it.
void TKeypadEditor::Open(const ChoiceSources& sources) {
    LoadMenuSources();
    LoadKeypadList();
    lists_ = BuildChoiceLists(sources);
    ChoiceList& change = lists_[QStringLiteral("cbxKPChangeKeypad")];
    change.items.clear();
    for (const KeypadListItem& k : changeList_) change.items.push_back({k.name, k.number});
    // The record is emptied before ChooseKeypad, which stores whatever is in record_ before it
    // loads the chosen keypad.
    record_.setLayoutType(255);
    record_.setNumber(0);
    selected_ = 0;
    LoadKeypadSettings();
    // As a combo finds an ID: the first item with it, else the last "none"
    // item, else the first item.
    int index = -1, noneIndex = -1;
    for (int i = 0; i < int(list_.size()); ++i) {
        if (index < 0 && list_[size_t(i)].number == keypadToSelect_) index = i;
        if (list_[size_t(i)].number == 0) noneIndex = i;
    }
    if (index < 0) index = noneIndex >= 0 ? noneIndex : 0;
    ChooseKeypad(index);
}

// ---------------------------------------------------------------- commit

bool TKeypadEditor::Commit() {
    // The order matters: the menu design goes into the record, the record into the working copy,
    // and then the copies go live. Skipping a step would leave the last edits behind.
    if (record_.layoutType() == KeypadStruct::HandheldLayout && seams.saveMenuDesign) seams.saveMenuDesign();
    tillstore::SaveKeypadRecord(record_, keypads_.get(), tills_.get());
    components::DialogCommit commit(nullptr);
    commit.makeLive(stores_->slot(tillstore::StoreKind::Keypad), keypads_);
    commit.makeTillsLive(stores_->slot(tillstore::StoreKind::Till), tills_);
    // On failure the reason is kept for the caller and the user settings are not written.
    if (!commit.Run()) {
        failure_ = commit.failure();
        return false;
    }
    SaveKeypadSettings();
    return true;
}

// ---------------------------------------------------------------- keypads

std::optional<KeypadKey> TKeypadEditor::currentKey() const {
    // A menu keypad answers with the key of the selected node, a grid keypad with the key at
    // currentKeyIndex_. The KeypadKey is a view on the key's bytes, so its setters change the
    // record itself even through a const object.
    if (menuKeypad()) return menuKey_;
    if (!KeyIndexValid(currentKeyIndex_)) return std::nullopt;
    return KeyAt(currentKeyIndex_);
}

// Writes the keypad on show to the working copies, not to the live lists. This must run before
// record_ is loaded with another keypad, or its edits are lost.
void TKeypadEditor::StoreCurrent() {
    if (record_.layoutType() == KeypadStruct::HandheldLayout && seams.saveMenuDesign) seams.saveMenuDesign();
    tillstore::SaveKeypadRecord(record_, keypads_.get(), tills_.get());
}

bool TKeypadEditor::StoreHasRoom() const {
    // The store's slots are numbered below its capacity; a keypad numbered
    // beyond them could never be stored.
    tillstore::Record<KeypadStruct> probe;
    // With a capacity of 100 the highest usable number is 99.
    probe.NextFreeNumber(keypads_.get());
    return probe.number() != 0 && probe.number() < keypads_->Capacity();
}

// Clicks the selected cell once more, which switches it off in MouseDown and also updates the
// form.
void TKeypadEditor::Deselect() {
    if (current_.valid() && grid_.at(current_).selected) {
        const KeyCell& c = grid_.at(current_);
        ClickCell(current_);
        (void)c;
    }
}

// Leaves the current keypad and shows the one at index in list_; an index out of range means the
// first. Deselecting comes first because that click still works on the keypad being left.
void TKeypadEditor::ChooseKeypad(int index) {
    SetFirstMoveFlags();
    Deselect();
    if (index < 0 || index >= int(list_.size())) index = 0;
    // Read before the load below overwrites the record, so that ShowKeypad can tell whether the
    // layout changed.
    const uint8_t previousLayout = record_.layoutType();
    StoreCurrent();
    selected_ = index;
    tillstore::LoadKeypadRecord(list_[size_t(index)].number, record_, keypads_.get());
    ShowKeypad(previousLayout);
}

// Shows the keypad just loaded into record_ with nothing selected and on its first level. The
// touch level is kept.
void TKeypadEditor::ShowKeypad(uint8_t previousLayout) {
    current_ = {};
    currentKeyIndex_ = -1;
    // A running recording is dropped rather than stopped: the key it wrote to belonged to the
    // previous content of record_, and StopRecording would go back to a cell of that keypad.
    if (mode_ != Recording::None) {
        mode_ = Recording::None;
        recording_ = false;
        recordingKey_.reset();
    }
    menuNode_ = nullptr;
    menuKey_.reset();
    designLoaded_ = false;
    if (record_.layoutType() == KeypadStruct::HandheldLayout) {
        grid_.Clear();
        SetupLayout();
        if (seams.openMenuDesign) seams.openMenuDesign();
    } else {
        level2_ = false;
        // The grid is built again only for another layout, an empty grid, or after the last keypad
        // was deleted. Otherwise drawing the new keys into the existing cells is enough.
        if (record_.layoutType() != previousLayout || grid_.empty() || relayoutPending_) {
            previous_ = {};
            SetupLayout();   // draws the level too
            relayoutPending_ = false;
        } else {
            DrawLevel();
        }
    }
    if (notify.keypadsChanged) notify.keypadsChanged();
    if (notify.showKey) notify.showKey(false);
}

void TKeypadEditor::SetupLayout() {
    const FamilySpec s = SpecOfLayout(record_.layoutType());
    if (s.family != grid_.family() || grid_.empty() || grid_.layoutType() != record_.layoutType()) grid_.Clear();
    if (s.family != Family::Menu) grid_.Build(record_.layoutType(), cellWidth_, cellHeight_);
    // The form hears of the new layout before the picture is resized and drawn, so a handler finds
    // the new grid but still the old picture.
    if (notify.layoutChanged) notify.layoutChanged();
    // The picture takes the family's default size; the form sizes it anew
    // when its panel is larger.
    const QSize want = DefaultPictureSize();
    if (s.family != Family::Menu) Resize(want.width(), want.height());
}

QSize TKeypadEditor::DefaultPictureSize() const {
    const FamilySpec s = SpecOfLayout(record_.layoutType());
    return {s.defaultWidth, s.defaultHeight};
}

bool TKeypadEditor::AddKeypad(uint8_t layoutType) {
    Deselect();
    StoreCurrent();
    // The current keypad has already been stored at this point, so its number counts as taken.
    // When there is no room it stays on show, without a selected key.
    if (!StoreHasRoom()) return false;
    const uint8_t previousLayout = record_.layoutType();
    record_.InitNew(keypads_.get());
    // Layout 1 keeps the keys InitNew has set up. For another layout they are cleared, as they
    // were made for a different arrangement.
    if (layoutType != 1) {
        record_.setLayoutType(layoutType);
        record_.ClearKeys();
    }
    // The "none" placeholder has to go before the first real keypad is inserted, or it would
    // remain as an entry.
    if (list_.size() == 1 && list_.front().number == 0 && noKeypads_) list_.clear();
    noKeypads_ = false;
    const KeypadListItem item{record_.name(), record_.number()};
    changeList_.push_back(item);
    lists_[QStringLiteral("cbxKPChangeKeypad")].items.push_back({item.name, item.number});
    int at = 0;
    insertSorted(list_, item, &at);
    selected_ = at;
    // A new menu keypad does not go through ShowKeypad, because that would open a design from a
    // record that has none yet. startMenuDesign writes the starting menu and then opens it.
    if (layoutType == KeypadStruct::HandheldLayout) {
        grid_.Clear();
        current_ = previous_ = {};
        currentKeyIndex_ = -1;
        menuNode_ = nullptr;
        menuKey_.reset();
        SetupLayout();
        if (seams.startMenuDesign) seams.startMenuDesign();
        if (notify.keypadsChanged) notify.keypadsChanged();
        if (notify.showKey) notify.showKey(false);
        return true;
    }
    // After a menu keypad there is no grid. Passing 255 makes the layout count as changed, so one
    // is built.
    ShowKeypad(previousLayout == KeypadStruct::HandheldLayout ? 255 : previousLayout);
    return true;
}

bool TKeypadEditor::CopyKeypad() {
    StoreCurrent();
    if (!StoreHasRoom() || noKeypads_) return false;
    // The original was stored above, so it is enough to give the record in memory a new number and
    // name. The copy itself reaches the working list with the next StoreCurrent or Commit.
    record_.NextFreeNumber(keypads_.get());
    record_.MakeUniqueName(keypads_.get());
    // The design on show is now the copy's.
    if (menuKeypad() && designLoaded_) designFor_ = record_.number();
    const KeypadListItem item{record_.name(), record_.number()};
    changeList_.push_back(item);
    lists_[QStringLiteral("cbxKPChangeKeypad")].items.push_back({item.name, item.number});
    int at = 0;
    insertSorted(list_, item, &at);
    selected_ = at;
    if (notify.keypadsChanged) notify.keypadsChanged();
    return true;
}

void TKeypadEditor::DeleteKeypad() {
    if (noKeypads_ || list_.empty()) return;
    // Kept in a local, as it is needed to find the entries in the other lists and the record is
    // reset further down.
    const uint16_t number = record_.number();
    for (auto* l : {&changeList_})
        l->erase(std::remove_if(l->begin(), l->end(), [&](const KeypadListItem& k) { return k.number == number && number != 0; }),
                 l->end());
    auto& change = lists_[QStringLiteral("cbxKPChangeKeypad")].items;
    change.erase(std::remove_if(change.begin(), change.end(),
                                [&](const ChoiceItem& k) { return k.id == number && number != 0; }),
                 change.end());
    // Removed by position, so selected_ must point at the keypad in record_ whenever this is
    // called.
    list_.erase(list_.begin() + selected_);
    tillstore::DeleteKeypadRecord(record_, keypads_.get());
    if (list_.empty()) {
        list_.push_back({TranslateText(QStringLiteral(" <None>")), 0});
        noKeypads_ = true;
        grid_.DeselectAll();
        // With the last keypad gone the record is set up anew, and ShowKeypad must lay out the
        // grid even if the layout number happens to be the same.
        relayoutPending_ = true;
        record_.InitNew(keypads_.get());
    }
    // ChooseKeypad first stores record_. With number 0 the deleted keypad cannot come back under
    // its old number.
    record_.setNumber(0);
    // Without a current cell the Deselect in ChooseKeypad has nothing to click.
    current_ = previous_ = {};
    ChooseKeypad(0);
}

void TKeypadEditor::RenameKeypad(const QString& text) {
    // Names are cut to 19 characters. The name is held in list_, changeList_, the choice list and
    // the record, and all four are updated here by the keypad's number.
    const QString name = text.left(19);
    const uint16_t number = record_.number();
    // The " <None>" placeholder names no keypad.
    if (number == 0) return;
    for (KeypadListItem& k : changeList_)
        if (k.number == number) {
            k.name = name;
            break;
        }
    for (ChoiceItem& k : lists_[QStringLiteral("cbxKPChangeKeypad")].items)
        if (k.id == number) {
            k.text = name;
            break;
        }
    record_.setName(name);
    for (int i = 0; i < int(list_.size()); ++i)
        if (list_[size_t(i)].number == number) {
            list_[size_t(i)].name = name;
            selected_ = i;
            break;
        }
    if (notify.keypadsChanged) notify.keypadsChanged();
}

void TKeypadEditor::SetOption(KeypadOption option, bool on, bool focused) {
    const uint8_t v = on ? 1 : 0;
    switch (option) {
    // Sticky and LargeMenus share one field of the record, so setting one also changes what Option
    // returns for the other.
    case KeypadOption::Sticky: case KeypadOption::LargeMenus: record_.setSticky(v); break;
    case KeypadOption::RecordVoids: record_.setRecordVoids(v); break;
    case KeypadOption::RecordCancelled: record_.setRecordCancelledSales(v); break;
    // This option has no accessor of its own: it is a 32-bit integer at byte 30 of the record,
    // read back the same way in Option.
    case KeypadOption::BlankLockedKeys: record_.bytes().setI32(30, v); break;
    }
    // Without focus the value is stored but the keypad is not marked as changed.
    if (focused) Changed();
}

bool TKeypadEditor::Option(KeypadOption option) const {
    switch (option) {
    case KeypadOption::Sticky: case KeypadOption::LargeMenus: return record_.sticky() != 0;
    case KeypadOption::RecordVoids: return record_.recordVoids() != 0;
    case KeypadOption::RecordCancelled: return record_.recordCancelledSales() != 0;
    case KeypadOption::BlankLockedKeys: return record_.bytes().i32(30) != 0;
    }
    return false;
}

// Collects the layouts that suit the tills in the live list, in the order the tills come and
// without repeats. Device types 4, 1 and 12 give the layouts 1 and 7.
std::vector<uint8_t> TKeypadEditor::OfferedLayouts() const {
    std::vector<uint8_t> out;
    auto offer = [&](uint8_t layout) {
        if (std::find(out.begin(), out.end(), layout) == out.end()) out.push_back(layout);
    };
    const ListStruct& live = stores_->tills();
    int32_t cursor;
    live.First(cursor);
    while (uint8_t* p = live.Next(cursor)) {
        const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
        // The first till without an ID ends the scan; entries behind it are not looked at.
        if (t.tillId() == 0) break;
        switch (t.deviceType()) {
        case 1: case 4: offer(1); break;
        case 3: offer(3); break;
        case 5: case 6: offer(5); break;
        case 7: case 12: offer(7); break;
        case 10: offer(10); break;
        case 9: case 15: offer(9); break;
        case 21: case 24: offer(21); break;
        default: break;
        }
    }
    return out;
}

void TKeypadEditor::Changed() { record_.setChanged(1); }

// ---------------------------------------------------------------- key types

KeyTypeContext TKeypadEditor::Context() const { return ContextFromLists(lists_, record_.layoutType()); }

std::vector<ChoiceItem> TKeypadEditor::KeyTypeList() const {
    std::vector<ChoiceItem> items = KeyTypeListItems(record_.layoutType());
    // Translated before sorting, so the order follows the words the user sees.
    for (ChoiceItem& i : items) i.text = TranslateText(i.text);
    SortChoiceItems(items);
    return items;
}

bool TKeypadEditor::ChooseKeyType(uint16_t code, bool listFocused) {
    const std::optional<KeypadKey> key = currentKey();
    const KeyTypeEntry* entry = FindKeyType(code);
    if (!key || !entry) return false;
    // Code 248 needs a yes from the user. When no question can be asked, because the callback is
    // not set, that counts as a no.
    if (code == 248 && !(seams.confirmTableIndexing && seams.confirmTableIndexing(0))) {
        // Table indexing stays off: the key becomes a key without a type
        // and is selected anew.
        ChooseKeyTypeDefaults(*key, *FindKeyType(0), Context(), TranslateText);
        // The declined choice is no choice to repeat on the next empty key.
        lastChosen_.reset();
        RepaintKey(currentKeyIndex_);
        if (current_.valid()) {
            // Copied because the clicks below move current_.
            const CellPos cell = current_;
            const KeyCell& c = grid_.at(cell);
            MouseDown(Qt::LeftButton, c.left + 5, c.top + 5);
            MouseUp(Qt::LeftButton, c.left + 5, c.top + 5);
            // A click on a selected cell switches it off, so a second one is needed to leave it
            // selected.
            if (!grid_.at(cell).selected) ClickCell(cell);
        }
        return false;
    }
    KeyTypeContext context = Context();
    // A report key starts on its first report entry, "Default start" and
    // "Shift" on their first items (Yesterday, Current).
    if (code == 257 || code == 258 || code == 260)
        context.firstReport = ReportCode(code == 257 ? 1 : code == 258 ? 11 : 21, false, false).value_or(0);
    ChooseKeyTypeDefaults(*key, *entry, context, TranslateText);
    // Code 257 marks the keypad as changed even when the list has no focus.
    if (code == 257) Changed();
    RepaintKey(currentKeyIndex_);
    if (listFocused) Changed();
    return true;
}

void TKeypadEditor::SetDescription(const QString& text, bool focused) {
    const std::optional<KeypadKey> key = currentKey();
    if (!key) return;
    key->setPrintLabel(text.left(40));
    // In a menu keypad the text exists twice, in the key and as the name of its item in the
    // design. Both are set, or the menu would go on showing the old name.
    if (menuKeypad() && menuNode_ && !menuNode_->placeholder()) {
        const int32_t kind = design_.item(menuNode_).kind;
        if (kind == KeyItem || kind == DefaultFinaliser) design_.item(menuNode_).name = text.left(40);
    }
    RepaintKey(currentKeyIndex_);
    if (focused) Changed();
}

// ---------------------------------------------------------------- mouse

CellPos TKeypadEditor::CellAt(int x, int y) const { return grid_.HitTest(x, y); }

// Tells whether a cell takes no clicks: blank cells, and the single odd keys of touch level 6 that
// DrawKey shows as bare background.
bool TKeypadEditor::Inert(const KeyCell& c) const {
    if (c.keyIndex == cellcode::Blank) return true;
    return grid_.family() == Family::Touch && touchLevel_ == 6 && c.keyIndex >= 0 && c.keyIndex <= 215 &&
           (c.keyIndex & 1) && sizeOf(KeyAt(c.keyIndex)) == 0;
}

void TKeypadEditor::RedirectCovered(bool reset) {
    // Layout 7 can have cells hidden under an enlarged key. Their key has size 1 and the owner's
    // index as key data, so a click on key 41 covered by key 40 moves current_ to key 40.
    if (record_.layoutType() != 7 || !current_.valid()) return;
    const int k = grid_.at(current_).keyIndex;
    if (!KeyIndexValid(k) || sizeOf(KeyAt(k)) != 1) return;
    const CellPos cover = grid_.FindExact(KeyAt(k).keyData());
    if (cover.valid()) {
        current_ = cover;
    } else if (reset) {
        // The owner is not in the grid on show, so the mark is of no use and the key becomes a
        // single one again.
        KeyAt(k).setKeySize(0);
        KeyAt(k).setKeyData(0);
    }
}

// Selects, deselects or switches level, and notes the pressed key as the possible start of a drag.
// A selected cell is switched off by a second left click, which Deselect and ChooseKeyType build
// on.
void TKeypadEditor::MouseDown(int button, int x, int y) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    mouseDown_ = true;
    const CellPos hit = CellAt(x, y);
    // A press outside the cells keeps the previous current cell and goes on with that one.
    if (hit.valid()) current_ = hit;
    if (!current_.valid()) return;
    if (Inert(grid_.at(current_))) return;
    RedirectCovered(true);
    const int k = grid_.at(current_).keyIndex;
    dragKey_ = k;
    dragKeypad_ = record_.number();
    heldCell_ = current_;
    if (KeyIndexValid(k)) {
        // The bytes are copied now, because by the time of the drop record_ may hold another
        // keypad.
        std::memcpy(dragCopy_.data(), KeyAt(k).data(), KeypadKey::Size);
        currentKeyIndex_ = k;
    }
    if (k > 262) return;
    KeyCell& cell = grid_.at(current_);
    if (!cell.selected) {
        // previous_ is the cell selected last. Switching it off here keeps the selection to one
        // cell.
        if (previous_.valid() && !(previous_ == current_) && grid_.at(previous_).selected) {
            grid_.at(previous_).selected = 0;
            RepaintCell(previous_);
        }
        previous_ = current_;
        // Key 256 is touch level 1 and 261 is level 6, hence the subtraction of 255.
        if (k >= cellcode::FirstTouchLevel && k <= cellcode::LastTouchLevel) {
            SelectTouchLevel(k - 255, button, x, y);
            return;
        }
        if (k == cellcode::LevelKey) {
            // Cleared first, so DrawLevel does not mark a cell of the new level as selected.
            current_ = {};
            level2_ = !level2_;
            DrawLevel();
            return;
        }
        cell.selected = 1;
        RepaintCell(current_);
        ShowSelectedKey(false);
        // Tested again because ShowSelectedKey may have recorded the click and moved or cleared
        // the selection.
        if (current_.valid() && grid_.at(current_).selected && button == Qt::RightButton && record_.layoutType() == 7) {
            // The button counts as released before the menu opens, so later mouse moves are not
            // taken for a drag.
            mouseDown_ = false;
            if (notify.popupKeyMenu) notify.popupKeyMenu(x, y);
        }
    } else {
        if (button == Qt::RightButton && record_.layoutType() == 7) {
            mouseDown_ = false;
            if (notify.popupKeyMenu) notify.popupKeyMenu(x, y);
        } else {
            cell.selected = 0;
            RepaintCell(current_);
            ShowSelectedKey(false);
            SetFirstMoveFlags();
        }
    }
}

void TKeypadEditor::SelectTouchLevel(int level, int button, int x, int y) {
    touchLevel_ = level;
    DrawLevel();
    // The reverse of the sum in MouseDown: level 3 has key 258. The key is repainted after the
    // level, with currentKeyIndex_ already on it.
    const int k = 255 + level;
    currentKeyIndex_ = k;
    RepaintKey(k);
    if (notify.touchLevelKey) notify.touchLevelKey(level);
    if (button == Qt::RightButton && notify.popupKeyMenu) {
        mouseDown_ = false;
        notify.popupKeyMenu(x, y);
    }
}

// Returns true once the pointer has left the cell where the button was pressed, which is when a
// drag may begin. During a recording there is no dragging.
bool TKeypadEditor::MouseMove(int x, int y) {
    if (!mouseDown_ || recording_) {
        dragging_ = false;
        return false;
    }
    dragging_ = true;
    if (!current_.valid()) return false;
    const KeyCell& c = grid_.at(current_);
    return x < c.left || x > c.right || y < c.top || y > c.bottom;
}

void TKeypadEditor::MouseUp(int button, int x, int y) {
    mouseDown_ = false;
    dragging_ = false;
    if (button != Qt::LeftButton || recording_) return;
    // A release outside the picture drops nothing; it only arms the level key again.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) {
        hoverArmed_ = true;
        return;
    }
    const CellPos hit = CellAt(x, y);
    if (hit.valid()) current_ = hit;
    RedirectCovered(false);
    if (!current_.valid() || Inert(grid_.at(current_))) {
        hoverArmed_ = true;
        return;
    }
    const int target = grid_.at(current_).keyIndex;
    // Keys 0 to 254 and those above 261 can be moved. Index 255 and the touch level keys 256 to
    // 261 stay where they are, both as source and as target.
    const auto movable = [](int k) { return k >= 0 && k < 255; };
    const bool sourceOk = movable(dragKey_) || (dragKey_ > 261 && dragKey_ < tillstore::KeypadStruct::KeyCount);
    const bool targetOk = movable(target) || (target > 261 && target < tillstore::KeypadStruct::KeyCount);
    if (target != dragKey_ && sourceOk && targetOk) {
        if (crossKeypad_) {
            // A drop on another keypad is an exchange across two records. The target's old key is
            // saved here, as it goes into the source keypad at the place the dragged key came
            // from.
            std::array<uint8_t, KeypadKey::Size> targetCopy{};
            std::memcpy(targetCopy.data(), KeyAt(target).data(), KeypadKey::Size);
            tillstore::Record<KeypadStruct> source;
            if (tillstore::LoadKeypadRecord(dragKeypad_, source, keypads_.get())) {
                std::memcpy(source.key(dragKey_).data(), targetCopy.data(), KeypadKey::Size);
                source.setChanged(1);
                tillstore::SaveKeypadRecord(source, keypads_.get(), tills_.get());
            }
            // The drag may have come back to the keypad it started from. The source was then
            // changed in the working copy, and record_ has to be read again to include that
            // change.
            if (record_.number() != 0 && record_.number() == dragKeypad_)
                tillstore::LoadKeypadRecord(record_.number(), record_, keypads_.get());
            // This must follow the reload above, which would otherwise overwrite the dropped key.
            std::memcpy(KeyAt(target).data(), dragCopy_.data(), KeypadKey::Size);
            crossKeypad_ = false;
        } else {
            // Each position keeps its own size; the bold bit goes with the key.
            const KeypadKey a = KeyAt(dragKey_), b = KeyAt(target);
            // The sizes are noted before the bytes are exchanged and put back after. If key 40 is
            // double width and key 60 single, their contents change places but 40 stays the wide
            // one.
            const uint8_t sizeA = a.keySize(), sizeB = b.keySize();
            std::array<uint8_t, KeypadKey::Size> tmp{};
            std::memcpy(tmp.data(), a.data(), KeypadKey::Size);
            std::memcpy(a.data(), b.data(), KeypadKey::Size);
            std::memcpy(b.data(), tmp.data(), KeypadKey::Size);
            a.setKeySize(sizeA);
            b.setKeySize(sizeB);
            const CellPos again = CellAt(x, y);
            if (again.valid()) current_ = again;
            RedirectCovered(false);
        }
        grid_.at(current_).selected = 1;
        RepaintCell(current_);
        if (previous_.valid() && !(previous_ == current_)) {
            grid_.at(previous_).selected = 0;
            RepaintCell(previous_);
        }
        previous_ = current_;
        currentKeyIndex_ = grid_.at(current_).keyIndex;
        ShowSelectedKey(true);
        Changed();
    }
    // A release that leaves an unselected key current clears it, so later commands find no cell to
    // work on. Cells with codes from 256 up are kept.
    if (current_.valid() && !grid_.at(current_).selected && !recording_ && grid_.at(current_).keyIndex < 256)
        current_ = {};
    hoverArmed_ = true;
}

// Plays a full press and release five pixels inside the cell's corner. Keyboard moves and calls
// from the code thus follow the same rules as the mouse, including covered and inert cells.
void TKeypadEditor::ClickCell(CellPos cell) {
    if (!cell.valid() || cell.row >= grid_.rows() || cell.column >= grid_.columns()) return;
    const KeyCell& c = grid_.at(cell);
    const int x = c.left + 5, y = c.top + 5;
    MouseDown(Qt::LeftButton, x, y);
    MouseUp(Qt::LeftButton, x, y);
}

// Lets a dragged key reach the other level: holding it over the level key switches levels. It
// counts its own calls, so it has to be called repeatedly while the button is down.
void TKeypadEditor::CheckLevelKeyHover(int x, int y) {
    if (!mouseDown_ || !current_.valid() || !levelKeyCell_.valid()) return;
    const KeyCell& q = grid_.at(levelKeyCell_);
    const int left = q.left, top = q.top;
    if (x <= left || x > left + cellWidth_ || y <= top || y > top + cellHeight_) {
        hoverTicks_ = 0;
        hoverArmed_ = true;
        return;
    }
    // After a switch the pointer must leave the level key, or the button must be released, before
    // it can switch again. Otherwise the levels would flip back and forth under a resting pointer.
    if (!hoverArmed_) return;
    // The third call in a row over the key switches; leaving it starts the count again.
    if (++hoverTicks_ < 3) return;
    hoverArmed_ = false;
    hoverTicks_ = 0;
    level2_ = !level2_;
    DrawLevel();
    if (current_.valid()) {
        grid_.at(current_).selected = 0;
        RepaintCell(current_);
        ShowSelectedKey(false);
    }
}

void TKeypadEditor::DragToKeypad(int index) {
    crossKeypad_ = true;
    // ChooseKeypad deselects by a simulated click, and that overwrites the drag data in MouseDown.
    // So the data is kept in locals here and written back afterwards.
    const CellPos held = heldCell_;
    const int key = dragKey_;
    const uint16_t keypad = dragKeypad_;
    const auto copy = dragCopy_;
    ChooseKeypad(index);
    // The key picked up stays the one being dragged.
    dragKey_ = key;
    dragKeypad_ = keypad;
    dragCopy_ = copy;
    crossKeypad_ = true;
    // The new keypad may have a smaller grid, so the held position is taken over only if it exists
    // there.
    if (held.valid() && held.row < grid_.rows() && held.column < grid_.columns()) current_ = held;
}

// ---------------------------------------------------------------- showing

void TKeypadEditor::ShowSelectedKey(bool fromDrag) {
    if (!current_.valid()) {
        if (notify.showKey) notify.showKey(false);
        return;
    }
    // While recording, a click names a key to refer to and must not change which key the form
    // shows.
    if (recording_) {
        RecordClick();
        return;
    }
    const KeyCell& cell = grid_.at(current_);
    currentKeyIndex_ = cell.keyIndex;
    if (cell.selected) {
        // With a key selected, arrow keys step from it instead of starting at the layout's first
        // cell.
        firstMove_ = {false, false};
        // An empty key selected by hand takes over the type chosen last. After a drop this is left
        // out, so moving an empty key does not fill it.
        if (lastChosen_ && KeyIndexValid(currentKeyIndex_) && KeyAt(currentKeyIndex_).keyType() == 0 && !fromDrag) {
            ChooseKeyType(*lastChosen_, false);
            if (notify.showKey) notify.showKey(true);
            return;
        }
        if (notify.showKey) notify.showKey(true);
    } else {
        if (notify.showKey) notify.showKey(false);
    }
    RepaintCell(current_);
}

// ---------------------------------------------------------------- sizes

CellPos TKeypadEditor::WidthNeighbour(CellPos c) const {
    const KeyCell& k = grid_.at(c);
    // In the last column the neighbour to the left is used. With cells of 60 in a picture 600
    // wide, a key at 540 gives 605, which is too far, so the cell at 485 is taken.
    if (k.left + cellWidth_ + 5 > image_.width()) return CellAt(k.left - cellWidth_ + 5, k.top + 5);
    return CellAt(k.left + cellWidth_ + 5, k.top + 5);
}

CellPos TKeypadEditor::HeightNeighbour(CellPos c) const {
    const KeyCell& k = grid_.at(c);
    if (k.top + cellHeight_ + 5 > image_.height()) return CellAt(k.left + 5, k.top - cellHeight_ + 5);
    return CellAt(k.left + 5, k.top + cellHeight_ + 5);
}

// Unlike the other two this has no fallback at the edges. PopupState switches the double size off
// for cells in the last row or column.
CellPos TKeypadEditor::DiagonalNeighbour(CellPos c) const {
    const KeyCell& k = grid_.at(c);
    return CellAt(k.left + cellWidth_ + 5, k.top + cellHeight_ + 5);
}

// Works out which sizes the menu may offer for the current key. A key of size 2 or 3 can still
// grow to 4 or go back to single, but cannot change straight to the other direction.
SizeMenuState TKeypadEditor::PopupState() const {
    SizeMenuState s;
    if (!current_.valid()) {
        s.size = false;
        return s;
    }
    const KeyCell& c = grid_.at(current_);
    const int k = c.keyIndex;
    if (KeyIndexValid(k)) {
        const int state = sizeOf(KeyAt(k));
        if (state == 2 || state == 3) s.width2 = s.height2 = false;
        if (state == 4) s.width2 = s.height2 = s.both2 = false;
    }
    // No sizes for cell codes, for keys from 256 up, or for key 245 of layout 7.
    if (k >= 256 || k < 0 || (record_.layoutType() == 7 && k == 245)) {
        s.size = false;
        return s;
    }
    if (c.top + cellHeight_ + 10 > image_.height()) s.height2 = s.both2 = false;
    else if (c.left + cellWidth_ + 10 > image_.width()) s.width2 = s.both2 = false;
    auto code = [&](int x, int y) {
        const CellPos p = CellAt(x, y);
        // The value -2 stands for a point outside the cells and matches none of the tests below.
        return p.valid() ? grid_.at(p).keyIndex : -2;
    };
    if (code(c.left + cellWidth_ + 5, c.top + 5) == 245) s.width2 = s.both2 = false;
    const int below = code(c.left + 5, c.top + cellHeight_ + 5);
    // Key 245 and the touch level keys must not be covered, so sizes that would reach them are
    // switched off.
    if (below == 245 || (below >= 256 && below <= 261)) s.height2 = s.both2 = false;
    if (code(c.left + cellWidth_ + 5, c.top + cellHeight_ + 5) == 245) s.both2 = false;
    return s;
}

// Saves the content of an enlarged key whose own cell is about to be covered. It is made single,
// and its content moves into a cell it used to cover: the one beside it for size 2, the one below
// for sizes 3 and 4.
void TKeypadEditor::ReleaseEnlargedKey(CellPos n) {
    const int k = grid_.at(n).keyIndex;
    const int state = sizeOf(KeyAt(k));
    const CellPos w = WidthNeighbour(n), h = HeightNeighbour(n);
    SingleKeyAt(n);
    CellPos receiver = state == 2 ? w : h;
    if (!receiver.valid()) return;
    const int r = grid_.at(receiver).keyIndex;
    if (!KeyIndexValid(r)) return;
    std::memcpy(KeyAt(r).data(), KeyAt(k).data(), KeypadKey::Size);
    // The copied bytes include the size, which has to be reset, as the receiver starts out as a
    // single key.
    KeyAt(r).setKeySize(0);
    // A key of four cells loses its upper row but can keep the lower one, so the receiver becomes
    // a double width key.
    if (state == 4) EnlargeAt(receiver, 2);
    RepaintCell(receiver);
}

// Gives cell n to the enlarged key k. step tells where n lies: 0 beside, 1 above or below, 2
// diagonal. Whatever held the cell is reduced first, so that no cell ends up belonging to two
// keys.
void TKeypadEditor::TakeNeighbour(CellPos n, int k, int step) {
    if (!n.valid()) return;
    const int nk = grid_.at(n).keyIndex;
    if (!KeyIndexValid(nk) || nk == k || nk == cellcode::Blank) return;
    const int state = sizeOf(KeyAt(nk));
    if (state == 1) {
        // The neighbour is itself covered, and its key data names the owner, which has to give up
        // that cell.
        const int m = KeyAt(nk).keyData();
        const CellPos mc = FindKeyCell(m);
        if (mc.valid() && KeyIndexValid(m)) {
            const int ms = sizeOf(KeyAt(m));
            // When the cell beside is taken, an owner of four cells keeps its own row as double
            // width, and a double height one becomes single. For the other directions it is the
            // reverse: four cells become double height, and double width becomes single.
            if (step == 0) {
                if (ms == 4) {
                    SingleKeyAt(mc);
                    EnlargeAt(mc, 2);
                } else if (ms == 3) {
                    SingleKeyAt(mc);
                }
            } else {
                if (ms == 4) {
                    SingleKeyAt(mc);
                    EnlargeAt(mc, 3);
                } else if (ms == 2) {
                    SingleKeyAt(mc);
                }
            }
        }
    } else if (state >= 2 && state <= 4) {
        ReleaseEnlargedKey(n);
    }
    // Done last, because making the former owner single clears the cells it covered, this one
    // included.
    tillstore::ClearKeypadKey(KeyAt(nk));
    KeyAt(nk).setKeySize(1);
    KeyAt(nk).setKeyData(uint16_t(k));
}

// Takes the neighbours needed for size 2 (wide), 3 (high) or 4 (both) and then sets the key's own
// size. The size has to be stored before the repaint, as DrawKey reads it from the key.
void TKeypadEditor::EnlargeAt(CellPos c, int state) {
    const int k = grid_.at(c).keyIndex;
    if (!KeyIndexValid(k)) return;
    if (state == 2 || state == 4) TakeNeighbour(WidthNeighbour(c), k, 0);
    if (state == 3 || state == 4) TakeNeighbour(HeightNeighbour(c), k, 1);
    if (state == 4) TakeNeighbour(DiagonalNeighbour(c), k, 2);
    KeyAt(k).setKeySize(uint8_t(state));
    RepaintCell(c);
}

void TKeypadEditor::SingleKeyAt(CellPos c) {
    const int k = grid_.at(c).keyIndex;
    if (!KeyIndexValid(k)) return;
    const int state = sizeOf(KeyAt(k));
    // Single and covered keys are left alone; a covered one has to be resolved to its owner first,
    // as MakeSingle does.
    if (state < 2) return;
    std::vector<CellPos> covered;
    if (state == 2) covered = {WidthNeighbour(c)};
    if (state == 3) covered = {HeightNeighbour(c)};
    if (state == 4) covered = {WidthNeighbour(c), HeightNeighbour(c), DiagonalNeighbour(c)};
    KeyAt(k).setKeySize(0);
    for (CellPos p : covered) {
        if (!p.valid()) continue;
        const int ck = grid_.at(p).keyIndex;
        if (!KeyIndexValid(ck) || ck == k) continue;
        // The cells given back become empty single keys; what they held before being covered was
        // cleared at that time.
        tillstore::ClearKeypadKey(KeyAt(ck));
        RepaintCell(p);
    }
    RepaintCell(c);
}

void TKeypadEditor::ForgetGraphic(int k) {
    if (!KeyIndexValid(k)) return;
    const uint16_t g = KeyAt(k).graphic();
    // This changes the working copy of the tills, so it takes effect with Commit like the key
    // itself.
    if (g != 0) tillstore::ForgetTillGraphic(*tills_, uint8_t(g), 0);
}

void TKeypadEditor::Widen() {
    if (!current_.valid()) return;
    EnlargeAt(current_, 2);
    ForgetGraphic(grid_.at(current_).keyIndex);
    Changed();
}

void TKeypadEditor::Heighten() {
    if (!current_.valid()) return;
    EnlargeAt(current_, 3);
    ForgetGraphic(grid_.at(current_).keyIndex);
    Changed();
}

void TKeypadEditor::WidenAndHeighten() {
    if (!current_.valid()) return;
    EnlargeAt(current_, 4);
    ForgetGraphic(grid_.at(current_).keyIndex);
    Changed();
}

void TKeypadEditor::MakeSingle() {
    if (!current_.valid()) return;
    CellPos c = current_;
    int k = grid_.at(c).keyIndex;
    if (!KeyIndexValid(k)) return;
    // For a covered cell the owner is the one to reduce. Its index is in the key data.
    if (sizeOf(KeyAt(k)) == 1) {
        k = KeyAt(k).keyData();
        const CellPos cover = grid_.FindExact(k);
        if (!cover.valid()) return;
        c = cover;
    }
    // A key that is single already is not touched, and the keypad is not marked as changed.
    if (!KeyIndexValid(k) || sizeOf(KeyAt(k)) < 2) return;
    SingleKeyAt(c);
    ForgetGraphic(k);
    Changed();
}

void TKeypadEditor::SetKeyGroup(int item) {
    const std::optional<KeypadKey> key = currentKey();
    if (!key) return;
    key->setSecurity(WithKeyGroup(key->security(), item));
    Changed();
}

void TKeypadEditor::SetKeypadEntry(bool checked, bool focused) {
    const std::optional<KeypadKey> key = currentKey();
    // On a grid keypad the key must also be selected, since currentKeyIndex_ can still name a key
    // after its cell was switched off.
    if (!key || (!menuKeypad() && (!current_.valid() || !grid_.at(current_).selected))) return;
    // The top bit means the opposite of the check box: checked clears it, so 0x85 becomes 0x05,
    // and unchecked sets it. The lower seven bits are kept.
    key->setSecurity(uint8_t(checked ? key->security() & 0x7F : key->security() | 0x80));
    if (focused) Changed();
}

void TKeypadEditor::KeyLookChanged() {
    if (current_.valid()) RepaintCell(current_);
}

// ---------------------------------------------------------------- keyboard

void TKeypadEditor::MoveSelection(Move move) {
    if (grid_.empty()) return;
    // Right and down share one flag, left and up the other. While its flag is set, a move goes to
    // the layout's starting cell for that direction; after that, moves step from the current
    // place.
    const int flag = move == Move::Right || move == Move::Down ? 0 : 1;
    if (firstMove_[size_t(flag)]) {
        firstMove_ = {false, false};
        ClickCell(FirstMoveCell(record_.layoutType(), move));
        return;
    }
    ClickCell(StepFrom(grid_, record_.layoutType(), move));
}

void TKeypadEditor::Jump() {
    SetFirstMoveFlags();
    ClickCell(JumpCell(record_.layoutType()));
}

// ---------------------------------------------------------------- recording

uint16_t TKeypadEditor::fastClerkNextKey() const {
    const uint16_t k = record_.fastClerkKey();
    // Values above 300 are read as 255, the mark for no key: 300 stays 300, 301 becomes 255.
    return k > 300 ? 255 : k;
}

QString TKeypadEditor::ReferenceText(int reference) const {
    // A reference is an item's number in a menu keypad and a key index in a grid keypad. The casts
    // are there because the key view wants writable bytes; nothing is written here.
    if (menuKeypad()) {
        MenuNode* n = const_cast<TMenuDesign&>(design_).KeyItemOf(reference);
        if (!n) return QString();
        return KeypadKey(platform::ByteView(const_cast<uint8_t*>(design_.item(n).key.data()), KeypadKey::Size)).printLabel();
    }
    return KeyIndexValid(reference) ? KeyAt(reference).printLabel() : QString();
}

void TKeypadEditor::StartRecording(Recording mode) {
    if (mode == Recording::None) return;
    // A running recording is closed before the current key is read, because closing it moves the
    // selection back to the key it started from.
    if (mode_ != Recording::None) StopRecording();
    const std::optional<KeypadKey> key = currentKey();
    // The fast clerk key is kept in the keypad record, so this mode can do without a selected key.
    // The others write into the key.
    if (!key && mode != Recording::FastClerk) return;
    mode_ = mode;
    recording_ = true;
    recordedList_.clear();
    nextKeyTarget_ = currentKeyIndex_;
    // The clicks to come change currentKeyIndex_, so the key being written to is held separately.
    recordingKey_ = key;
    switch (mode) {
    case Recording::FastCash: case Recording::String: key->setKeyData(255); break;
    case Recording::FastClerk: record_.setFastClerkKey(255); break;
    case Recording::Clear: case Recording::Delete:
        // The high byte holds the next key, here 255 for none, and bit 1 says that one was
        // recorded. Only bit 0 survives the reset: 0x0503 becomes 0xFF01.
        key->setKeyData(uint16_t(0xFF00 | (key->keyData() & 1)));
        break;
    case Recording::MultiKey:
        for (int s = 0; s < MultiKeySlots; ++s) SetMultiKeySlot(*key, s, 255);
        break;
    default: break;
    }
    if (menuKeypad()) {
        savedMenuNode_ = menuNode_;
    } else {
        if (current_.valid()) savedCell_ = current_;
        else if (mode == Recording::MultiKey && savedCell_.valid()) current_ = savedCell_;
        // RecordClick compares with this code to keep a key from recording itself. The cell is
        // switched off below, so no key looks selected while waiting for clicks.
        startCode_ = savedCell_.valid() ? grid_.at(savedCell_).keyIndex : -1;
        if (savedCell_.valid()) {
            grid_.at(savedCell_).selected = 0;
            RepaintCell(savedCell_);
        }
    }
    Changed();
    if (notify.recordingChanged) notify.recordingChanged();
}

// Stores a clicked key in the form its mode needs: the next free slot for a multi key, the key
// data, the record's fast clerk field, or the high byte. The single modes accept one reference and
// ignore further ones until recording starts again.
void TKeypadEditor::RecordReference(int reference, const QString& description, uint16_t clickedType) {
    const QString text = description.isEmpty() ? TranslateText(QStringLiteral("<No Description>")) : description;
    const std::optional<KeypadKey>& target = recordingKey_;
    switch (mode_) {
    case Recording::MultiKey: {
        if (!target || recordedList_.size() >= size_t(MultiKeySlots)) break;
        // 255 marks an empty slot: a key of that index cannot be held.
        if (clickedType == 0 || reference >= 255) break;
        for (int s = 0; s < MultiKeySlots; ++s)
            if (MultiKeySlot(*target, s) == 255) {
                SetMultiKeySlot(*target, s, uint16_t(reference));
                recordedList_.push_back({text, reference});
                break;
            }
        break;
    }
    case Recording::FastCash: case Recording::String:
        if (!target || !recordedList_.empty() || reference >= 255) return;
        recordedList_.push_back({description, reference});
        target->setKeyData(uint16_t(reference));
        break;
    case Recording::FastClerk:
        if (!recordedList_.empty() || reference >= 255) return;
        recordedList_.push_back({description, reference});
        record_.setFastClerkKey(uint16_t(reference));
        break;
    case Recording::Clear: case Recording::Delete: {
        // The next key rides in the high byte: 255 and above cannot.
        if (!target || !recordedList_.empty() || reference >= 255) return;
        recordedList_.push_back({description, reference});
        // Sets bit 1 and puts the reference into the high byte: starting from 0xFF01, reference 12
        // gives 0x0C03.
        uint16_t v = uint16_t(target->keyData() & 0x00FF);
        v = uint16_t(v | 2);
        target->setKeyData(uint16_t(v + reference * 256));
        break;
    }
    default: return;
    }
    if (notify.recordingChanged) notify.recordingChanged();
}

void TKeypadEditor::RecordClick() {
    if (!current_.valid()) return;
    KeyCell& cell = grid_.at(current_);
    const int k = cell.keyIndex;
    if (k == startCode_ || !KeyIndexValid(k)) return;   // a key cannot record itself
    const Recording mode = mode_;
    RecordReference(k, KeyAt(k).printLabel(), KeyAt(k).keyType());
    if (mode == Recording::MultiKey) {
        // Switched off at once, so the next click on the same key selects it and records it again
        // instead of merely deselecting it.
        cell.selected = 0;
        RepaintCell(current_);
        if (recordedList_.size() >= size_t(MultiKeySlots)) StopRecording();
    } else if (!recordedList_.empty()) {
        StopRecording();
    }
}

void TKeypadEditor::RecordMenuKey(int sequence) {
    if (mode_ == Recording::None) return;
    MenuNode* n = design_.KeyItemOf(sequence);
    const std::optional<KeypadKey> clicked = currentKey();
    const uint16_t type = clicked ? clicked->keyType() : 0;
    const QString description = n ? design_.item(n).name : QString();
    const Recording mode = mode_;
    // The key's own label is preferred; the name of its menu item stands in when the label is
    // empty.
    RecordReference(sequence, ReferenceText(sequence).isEmpty() ? description : ReferenceText(sequence), type);
    // Apart from the multi key mode, one click ends the recording here, whether or not the key was
    // accepted.
    if (mode != Recording::MultiKey || recordedList_.size() >= size_t(MultiKeySlots)) StopRecording();
}

void TKeypadEditor::StopRecording() {
    if (mode_ == Recording::None) return;
    // The mode is ended before anything is shown; otherwise ShowSelectedKey below would record the
    // key instead of showing it.
    mode_ = Recording::None;
    recording_ = false;
    if (menuKeypad()) {
        SelectMenuNode(savedMenuNode_);
    } else {
        for (CellPos c : {current_, previous_})
            if (c.valid() && grid_.at(c).keyIndex >= 0) {
                grid_.at(c).selected = 0;
                RepaintCell(c);
            }
        // Goes back to the cell where the recording began. It stays unselected, so the form is
        // told to hide the key's details.
        current_ = previous_ = savedCell_;
        if (savedCell_.valid()) {
            currentKeyIndex_ = grid_.at(savedCell_).keyIndex;
            RepaintCell(savedCell_);
        }
        ShowSelectedKey(false);
    }
    recordingKey_.reset();
    Changed();
    if (notify.recordingChanged) notify.recordingChanged();
}

void TKeypadEditor::ShowRecordedKeys() {
    // The list is built again from the key on show, reading back what RecordReference wrote: the
    // whole key data, the fast clerk field, the high byte or the slots, depending on the key's
    // type.
    recordedList_.clear();
    const std::optional<KeypadKey> key = currentKey();
    if (!key) return;
    const QString none = TranslateText(QStringLiteral(" <None>"));
    auto nextKey = [&](int ref, bool recorded) {
        // No recorded key, or the mark 255, gives one "none" line, so the list does not look empty
        // by mistake.
        if (!recorded || ref == 255) {
            recordedList_.push_back({none, 255});
            return;
        }
        if (menuKeypad() && !design_.KeyItemOf(ref)) return;   // no such item: the list stays empty
        const QString text = ReferenceText(ref);
        recordedList_.push_back({text.isEmpty() && menuKeypad() ? none : text, ref});
    };
    switch (key->keyType()) {
    case 100: case 26: nextKey(key->keyData(), true); break;
    case 67: nextKey(fastClerkNextKey(), true); break;
    // The next key counts only with bit 1 set: 0x0C03 gives key 12, while 0xFF01 gives "none".
    case 7: case 10: nextKey(key->keyData() >> 8, (key->keyData() & 2) != 0); break;
    case 60:
        for (int s = 0; s < MultiKeySlots; ++s) {
            const uint16_t ref = MultiKeySlot(*key, s);
            if (ref == 255) continue;
            QString text = ReferenceText(ref);
            if (text.isEmpty()) text = TranslateText(QStringLiteral("<No Description>"));
            recordedList_.push_back({text, ref});
        }
        break;
    default: break;
    }
}

bool TKeypadEditor::DeleteRecordedEntry(int row) {
    const std::optional<KeypadKey> key = currentKey();
    if (!key || row < 0 || row >= int(recordedList_.size())) return false;
    // The later slots move up by one and the last becomes empty, so 5, 9, 14 without row 0 is 9,
    // 14, 255. The row serves as slot number, which holds as long as the slots are filled from the
    // front without gaps.
    for (int s = row; s < MultiKeySlots - 1; ++s) SetMultiKeySlot(*key, s, MultiKeySlot(*key, s + 1));
    SetMultiKeySlot(*key, MultiKeySlots - 1, 255);
    recordedList_.erase(recordedList_.begin() + row);
    Changed();
    return true;
}

// ---------------------------------------------------------------- menu keypads

void TKeypadEditor::SelectMenuNode(MenuNode* node) {
    menuNode_ = node;
    menuKey_.reset();
    // Without a node, or on a placeholder, there is no current key, and the setters that ask
    // currentKey do nothing.
    if (!node || node->placeholder()) return;
    const int32_t kind = design_.item(node).kind;
    // A key item also sets currentKeyIndex_, from its own number. A default finaliser has a key to
    // edit but leaves the index as it was.
    if (kind == KeyItem) {
        menuKey_ = design_.keyOf(node);
        currentKeyIndex_ = design_.item(node).number;
    } else if (kind == DefaultFinaliser) {
        menuKey_ = design_.keyOf(node);
    }
}

// ---------------------------------------------------------------- printing

bool TKeypadEditor::PrintLayout(const QString& path, QString* error) const {
    // Prints the record as it stands in the editor, not the one in the live list.
    return WriteKeypadWorkbook(record_.view(), path, [](const QString& t) { return TranslateText(t); }, error);
}

} // namespace setup::keypad
