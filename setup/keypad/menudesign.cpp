/*
 * Holds the menus of one keypad as a tree of nodes over a fixed pool of items, fills both from a
 * keypad record, edits them and writes them back. A node stores only a pool slot number, so names,
 * links and counts are reached through item(), and a slot has to be claimed and released together
 * with its node. An addition finds the receiving menu, checks its weight limit and the room in the
 * record, claims a slot, places the node and raises the menu's count. Load resolves stored codes
 * against the source lists, so setSources has to come before it.
 */
#include "setup/keypad/menudesign.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace setup::keypad {

using tillstore::KeypadKey;
using tillstore::KeypadStruct;

namespace {

// The figures in these texts are typed out, so a change to MenuLimit, MenuItemCount or MenuCount
// has to be repeated here.
constexpr const char* LimitText = "Menus can only have 100 items included in them.";
constexpr const char* KeysFullText = "Menu keypads can only have 300 items included in them.";
constexpr const char* MenusFullText = "Menu keypads can only have 255 menus included in them.";
constexpr const char* SettingText = "Error setting Menu Item.";

// Pre-order: a menu comes before its entries, and entries keep their order among siblings. Save
// numbers the menus in this order and RenumberMenus closes gaps along it, so changing it changes
// what is stored.
void walk(MenuNode* n, std::vector<MenuNode*>& out) {
    out.push_back(n);
    for (auto& c : n->children) walk(c.get(), out);
}

// Reads byte 18 of a menu entry directly. InitMenuKeypad and Save write the same offset, so the
// three have to change together.
uint8_t mainFlag(const tillstore::KeypadMenu& m) { return m.bytes().u8(18); }

} // namespace

void TMenuDesign::say(const QString& text, const QString& caption) const {
    if (message) message(text, caption);
}

// ---------------------------------------------------------------- the pool

int TMenuDesign::SetMenuItem(const MenuItem& proto, const QString& caption) {
    // The first free slot is taken, so slot order says nothing about tree order. The prototype
    // needs an id other than -1, or the filled slot would still count as free.
    for (int i = 0; i < PoolSize; ++i)
        if (pool_[size_t(i)].free()) {
            pool_[size_t(i)] = proto;
            return i;
        }
    say(QString::fromLatin1(SettingText), caption);
    return -1;
}

void TMenuDesign::FreeMenuItem(int slot) {
    // The range check lets a placeholder's -1 pass through without effect.
    if (slot < 0 || slot >= PoolSize) return;
    pool_[size_t(slot)] = MenuItem{};
}

int TMenuDesign::GetFreeMenuID() {
    // One more than the highest identifier in use. (Counting only the
    // slots before the first free one would hand out an identifier a
    // renumbered menu behind a freed slot still holds.)
    bool anyFree = false;
    // Starting from 0 makes 1 the lowest identifier handed out. Key items carry identifiers too
    // and are counted: with 1, 2 and 5 in use the result is 6, not 3.
    int highest = 0;
    for (const MenuItem& m : pool_) {
        if (m.free()) anyFree = true;
        else highest = std::max(highest, int(m.id));
    }
    if (!anyFree) {
        // A full pool is reported here, before the caller builds an item it could not store.
        say(QStringLiteral("Error getting Menu ID."), QStringLiteral("Error - GetFreeMenuID()."));
        return -1;
    }
    return highest + 1;
}

void TMenuDesign::Clear() {
    // Pool, tree and key counter are reset together because nodes refer to slots by number; the
    // source lists stay. All node pointers handed out earlier are dead after this.
    for (MenuItem& m : pool_) m = MenuItem{};
    root_.reset();
    keyCounter_ = 0;
}

// ---------------------------------------------------------------- the tree

MenuNode* TMenuDesign::finaliser() const {
    if (!root_) return nullptr;
    // The main menu's children are searched instead of taking the first, because additions made on
    // the main menu are inserted at index 0 and push the finaliser back.
    for (auto& c : root_->children)
        if (!c->placeholder() && item(c.get()).kind == DefaultFinaliser) return c.get();
    return nullptr;
}

std::vector<MenuNode*> TMenuDesign::Nodes() const {
    std::vector<MenuNode*> out;
    if (root_) walk(root_.get(), out);
    return out;
}

MenuNode* TMenuDesign::KeyItemOf(int number) const {
    for (MenuNode* n : Nodes())
        if (!n->placeholder() && item(n).kind == KeyItem && item(n).number == number) return n;
    return nullptr;
}

bool TMenuDesign::placed(bool plu, int number) const {
    for (MenuNode* n : Nodes())
        if (!n->placeholder() && item(n).kind == (plu ? PluItem : CategoryItem) && item(n).number == number) return true;
    return false;
}

QString TMenuDesign::caption(const MenuNode* n) const {
    return n->placeholder() ? tr(QStringLiteral(" <None>")) : item(n).name;
}

int TMenuDesign::image(const MenuNode* n) const {
    if (n->placeholder()) return -1;
    const MenuItem& m = item(n);
    switch (m.kind) {
    case MainMenu: case SubMenu: return 2;
    case DefaultFinaliser: return 9;
    // The larger range is tested first, since a link of 1000 or more would also pass the second
    // test. A category with link 1005 gives 7, with link 3 it gives 8, and without a link 3.
    case CategoryItem: return m.link >= 1000 ? 7 : m.link >= 1 ? 8 : 3;
    case PluItem: return m.link >= 1000 ? 4 : m.link >= 1 ? 5 : 6;
    default: return -1;
    }
}

MenuNode* TMenuDesign::menuOf(MenuNode* n) const { return n ? n->parent : nullptr; }

int TMenuDesign::CountCategoryPLUs(int category) const {
    return int(std::count_if(sources_.plus.begin(), sources_.plus.end(),
                             [&](const MenuSources::Plu& p) { return p.category == category; }));
}

// What a node adds to its menu's count. A category weighs as many PLUs as the source list has in
// it, so one with 30 PLUs uses 30 of the menu's 100 entries, while a sub menu weighs 1 whatever it
// holds.
int TMenuDesign::weightOf(const MenuNode* n) const {
    if (n->placeholder()) return 0;
    const MenuItem& m = item(n);
    switch (m.kind) {
    case SubMenu: case PluItem: return 1;
    case CategoryItem: return CountCategoryPLUs(m.number);
    case KeyItem: return m.weight;
    default: return 0;
    }
}

int TMenuDesign::menuCount() const {
    int n = 0;
    for (MenuNode* node : Nodes())
        if (isMenuNode(node)) ++n;
    return n;
}

// Matches what Save writes: one key for each entry including the default finaliser, none for the
// main menu or placeholders. A main menu with its finaliser and one sub menu of three PLUs needs 1
// + 1 + 3 = 5.
int TMenuDesign::storedKeyCount() const {
    int n = 0;
    for (MenuNode* node : Nodes())
        if (!node->placeholder() && node != root_.get()) ++n;
    return n;
}

bool TMenuDesign::CheckMenuLimit(MenuNode* menu, int weight) const {
    // The limit itself is allowed: a count of 99 takes a weight of 1, a count of 100 does not. A
    // null menu is refused as well.
    return menu && item(menu).count + weight <= MenuLimit;
}

// Separate from the weight limit: here a category costs one key however many PLUs it stands for.
// Nothing is changed, so a refusal leaves the design as it was.
bool TMenuDesign::CheckRecordRoom(int menus, int keys, const QString& caption) const {
    if (menuCount() + menus > KeypadStruct::MenuCount) {
        say(QString::fromLatin1(MenusFullText), caption);
        return false;
    }
    if (storedKeyCount() + keys > KeypadStruct::MenuItemCount) {
        say(QString::fromLatin1(KeysFullText), caption);
        return false;
    }
    return true;
}

MenuNode* TMenuDesign::insert(MenuNode* parent, int at, int slot) {
    auto node = std::make_unique<MenuNode>();
    node->item = slot;
    node->parent = parent;
    MenuNode* raw = node.get();
    // Clamping also turns the -1 that indexIn gives for an unknown child into the front position.
    at = std::clamp(at, 0, int(parent->children.size()));
    parent->children.insert(parent->children.begin() + at, std::move(node));
    return raw;
}

void TMenuDesign::AddPlaceholder(MenuNode* menu) {
    // Does nothing for a menu that has entries, so it can be called after any change.
    if (menu && menu->children.empty()) insert(menu, 0, -1);
}

void TMenuDesign::DropPlaceholder(MenuNode* menu) {
    if (!menu) return;
    auto& c = menu->children;
    // Destroys the placeholder nodes, so a pointer to one must not be used afterwards. No pool
    // slot is released because placeholders have none.
    c.erase(std::remove_if(c.begin(), c.end(), [](const std::unique_ptr<MenuNode>& n) { return n->placeholder(); }),
            c.end());
}

static int indexIn(const MenuNode* parent, const MenuNode* child) {
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == child) return int(i);
    return -1;
}

// ---------------------------------------------------------------- record

void TMenuDesign::InitMenuKeypad(const KeypadStruct& record, const QString& mainMenuName) {
    // m is a handle onto the record, so the setters below change the record itself although both
    // are const.
    const tillstore::KeypadMenu m = record.menu(0);
    m.setMenuId(1);
    m.setLabel(mainMenuName.left(16));
    // The main menu flag. Save tests it to decide that this menu gets an entry but no key in a
    // parent.
    m.bytes().setU8(18, 1);
    m.setSticky(0);
    m.setSortOrder(1);
}

// Rebuilds pool and tree in one pass over the menu keys. A key can only be hung under a menu
// already met, so a sub menu's own key has to stand before the keys inside it; the depth-first
// order of Save provides that.
void TMenuDesign::Load(const KeypadStruct& record) {
    Clear();
    const tillstore::KeypadMenu entry0 = record.menu(0);
    MenuItem main;
    main.id = entry0.menuId();
    main.kind = MainMenu;
    main.name = entry0.label();
    main.mainMenu = mainFlag(entry0);
    main.sticky = entry0.sticky();
    main.sortMode = entry0.sortOrder();
    const int mainSlot = SetMenuItem(main, QStringLiteral("Error - LoadMenuDesignItems()."));
    if (mainSlot < 0) return;
    root_ = std::make_unique<MenuNode>();
    root_->item = mainSlot;
    std::map<int, MenuNode*> menus;
    menus[main.id] = root_.get();

    MenuItem fin;
    fin.id = 0;
    fin.kind = DefaultFinaliser;
    fin.sortMode = 1;
    fin.name = QStringLiteral("<Default Finaliser>");
    const int finSlot = SetMenuItem(fin, QStringLiteral("Error - btnAddKeyClick()."));
    // The finaliser is placed before any key is read, so it becomes the first child and later keys
    // are appended behind it.
    MenuNode* finNode = finSlot >= 0 ? insert(root_.get(), 0, finSlot) : nullptr;

    auto plu = [&](int n) -> const MenuSources::Plu* {
        for (const auto& p : sources_.plus)
            if (p.number == n) return &p;
        return nullptr;
    };
    auto category = [&](int n) -> const MenuSources::Category* {
        for (const auto& c : sources_.categories)
            if (c.number == n) return &c;
        return nullptr;
    };
    const QString caption = QStringLiteral("Error - AddToMenu().");
    for (int j = 0; j < KeypadStruct::MenuItemCount; ++j) {
        const tillstore::KeypadMenuItem slot = record.menuItem(j);
        if (slot.menuId() == 0) continue;
        auto found = menus.find(slot.menuId());
        if (found == menus.end()) continue;   // a parent the design does not hold
        MenuNode* parent = found->second;
        const uint16_t code = slot.itemId();
        MenuItem m;
        m.link = slot.linkId();
        if (code >= 30001 && code <= 49999) {
            // Save stores 30000 plus the menu number, and the main menu is number 1 in entry 0.
            // Code 30002 therefore gives (30002 - 30001) % 255 = 1, the second entry.
            const tillstore::KeypadMenu e = record.menu((code - 30001) % 255);
            // A menu already in the map is skipped, so each menu has one node and entries that
            // refer to each other cannot form a loop in the tree.
            if (e.menuId() == 0 || menus.count(e.menuId())) continue;
            m.id = e.menuId();
            m.kind = SubMenu;
            m.name = e.label();
            m.sticky = e.sticky();
            m.sortMode = e.sortOrder();
            m.link = 0;
        } else if (code >= 20001 && code <= 30000) {
            // Code 20007 stands for category 7. A category no longer in the source list is dropped
            // from the design, and the next Save will not write it; PLUs are treated the same way
            // below.
            const auto* c = category(code - 20000);
            if (!c) continue;
            m.id = 0;
            m.kind = CategoryItem;
            m.number = c->number;
            m.name = c->name;
        } else if (code >= 1 && code <= 20000) {
            const auto* p = plu(code);
            if (!p) continue;
            m.id = 0;
            m.kind = PluItem;
            m.number = p->number;
            m.name = p->description + QStringLiteral(" {") + QString::number(p->number) + QLatin1Char('}');
        } else if (code >= 50000 && code <= 59999) {
            m.id = 0;
            m.kind = KeyItem;
            // The stored code only shows that this is a key; the number is dealt afresh from 0 in
            // reading order. Three loaded keys get 0, 1 and 2 and leave the counter at 3, so the
            // next AddKey takes 4.
            m.number = keyCounter_++;
            m.weight = 0;
            std::memcpy(m.key.data(), slot.key().data(), KeypadKey::Size);
            m.name = slot.key().printLabel();
            m.link = 0;
        } else if (code >= 60000) {
            // Only key bytes and label are taken over, since the node exists already. If several
            // keys carry such a code, the last one read wins.
            if (finNode) {
                MenuItem& f = item(finNode);
                std::memcpy(f.key.data(), slot.key().data(), KeypadKey::Size);
                f.name = slot.key().printLabel();
            }
            continue;
        } else {
            continue;
        }
        const int s = SetMenuItem(m, caption);
        if (s < 0) continue;
        MenuNode* node = insert(parent, int(parent->children.size()), s);
        // Registering the menu is what lets the keys that follow find it as their parent.
        if (m.kind == SubMenu) menus[m.id] = node;
        if (isMenu(item(parent).kind)) item(parent).count += weightOf(node);
    }
    // Placeholders come last; added earlier, they would stay beside the entries read after them.
    for (auto& [id, node] : menus) AddPlaceholder(node);
}

void TMenuDesign::Save(const KeypadStruct& record) const {
    // All keys are cleared first because the walk fills only as many as the design needs, and
    // leftovers would be read back as entries. This happens even without a tree.
    for (int j = 0; j < KeypadStruct::MenuItemCount; ++j) tillstore::ClearKeypadMenuKey(record.menuItem(j));
    record.ClearKeys();
    record.bytes().fill(6155, 255, 0);
    if (!root_) return;
    // The numbers the walk gives the menus, by identifier, for the links.
    std::map<int, int> numberOf;
    int counter = 0;
    // The numbers need a pass of their own because a link may point to a menu further down the
    // tree. It visits menus in the same order as the write below, so both count alike.
    for (MenuNode* n : Nodes())
        if (isMenuNode(n) && counter < KeypadStruct::MenuCount) numberOf[item(n).id] = ++counter;
    auto storedLink = [&](int32_t link) -> uint16_t {
        // Menus with identifiers 1, 4 and 2 in tree order are numbered 1, 2 and 3, so a link to 4
        // is stored as 2. A link to a menu not in the tree becomes 0, and category links from 1000
        // up are stored unchanged.
        if (link >= 1 && link <= 999) {
            auto it = numberOf.find(link);
            return it == numberOf.end() ? 0 : uint16_t(it->second);
        }
        return uint16_t(link & 0xFFFF);
    };
    counter = 0;
    int entryIndex = 0, keyIndex = 0;
    std::function<void(MenuNode*, int)> write = [&](MenuNode* n, int parentNumber) {
        if (n->placeholder()) return;
        const MenuItem& m = item(n);
        if (isMenu(m.kind)) {
            if (counter >= KeypadStruct::MenuCount) return;
            const int number = ++counter;
            const tillstore::KeypadMenu e = record.menu(entryIndex);
            e.setMenuId(uint8_t(number));
            e.setLabel(m.name.left(16));
            e.bytes().setU8(18, m.mainMenu);
            e.setSticky(m.sticky);
            e.setSortOrder(m.sortMode);
            // A sub menu is stored twice: as an entry of its own and as a key in its parent, which
            // Load follows back to the entry.
            if (m.mainMenu == 0) {
                if (keyIndex >= KeypadStruct::MenuItemCount) return;
                const tillstore::KeypadMenuItem k = record.menuItem(keyIndex);
                k.setMenuId(uint8_t(parentNumber));
                k.setItemId(uint16_t(30000 + number));
                if (parentNumber != 0) ++keyIndex;
            }
            // Index 254 is the last of the 255 entries, so the index stops there.
            if (entryIndex < 254) ++entryIndex;
            for (auto& c : n->children) write(c.get(), number);
            return;
        }
        if (keyIndex >= KeypadStruct::MenuItemCount) return;
        const tillstore::KeypadMenuItem k = record.menuItem(keyIndex);
        k.setMenuId(uint8_t(parentNumber));
        uint16_t code = 0;
        switch (m.kind) {
        case PluItem: code = uint16_t(m.number); break;
        case CategoryItem: code = uint16_t(20000 + m.number); break;
        case KeyItem: code = uint16_t(50000 + m.number); break;
        case DefaultFinaliser: code = 60000; break;
        default: return;
        }
        k.setItemId(code);
        k.setLinkId(storedLink(m.link));
        // Only these two kinds own key bytes; PLU and category keys are left as cleared above.
        if (m.kind == KeyItem || m.kind == DefaultFinaliser) std::memcpy(k.key().data(), m.key.data(), KeypadKey::Size);
        ++keyIndex;
    };
    write(root_.get(), 0);
}

// ---------------------------------------------------------------- additions

MenuNode* TMenuDesign::placeFor(MenuNode* selected, int weight, int32_t kind, const QString& caption,
                                MenuNode** menuOut) {
    (void)kind;
    if (!selected || !root_) return nullptr;
    MenuNode* menu = nullptr;
    // The new entry goes beside the selected node, not into it: with a sub menu selected it lands
    // in that menu's parent. An empty sub menu is filled by selecting its placeholder. The main
    // menu has no parent, so it receives the entry itself.
    if (selected->placeholder()) menu = selected->parent;
    else if (item(selected).kind == DefaultFinaliser) return nullptr;
    else if (selected == root_.get()) menu = root_.get();
    else menu = selected->parent;
    if (!CheckMenuLimit(menu, weight)) {
        say(QString::fromLatin1(LimitText), caption);
        return nullptr;
    }
    *menuOut = menu;
    return selected;
}

// Puts a claimed slot into the tree: a placeholder is reused in place, otherwise the new node goes
// in front of the selected one. The caller passes insert in because it is a private member this
// free function cannot reach.
static MenuNode* placeAt(MenuNode* menu, MenuNode* selected, MenuNode* root, int slot,
                         const std::function<MenuNode*(MenuNode*, int, int)>& insert) {
    if (selected->placeholder()) {
        selected->item = slot;   // the placeholder takes the item
        return selected;
    }
    if (selected == root) {
        for (auto& c : root->children)
            if (c->placeholder()) {
                c->item = slot;
                return c.get();
            }
        return insert(root, 0, slot);
    }
    return insert(menu, indexIn(menu, selected), slot);
}

MenuNode* TMenuDesign::AddSubMenu(MenuNode* selected) {
    const QString caption = QStringLiteral("Error - btnAddClick().");
    MenuNode* menu = nullptr;
    if (!placeFor(selected, 1, SubMenu, caption, &menu)) return nullptr;
    // One menu entry and one key in the parent are needed. All checks precede SetMenuItem, so a
    // refusal leaves no slot occupied.
    if (!CheckRecordRoom(1, 1, caption)) return nullptr;
    const int id = GetFreeMenuID();
    if (id < 0) return nullptr;
    MenuItem m;
    m.id = id;
    m.kind = SubMenu;
    m.name = tr(QStringLiteral("Sub menu"));
    m.sortMode = 1;
    m.weight = 1;
    const int slot = SetMenuItem(m, caption);
    if (slot < 0) return nullptr;
    MenuNode* node = placeAt(menu, selected, root_.get(), slot, [this](MenuNode* p, int at, int s) { return insert(p, at, s); });
    item(menu).count += 1;
    // The new menu is empty and gets its own placeholder, the node to select for its first entry.
    // If a placeholder was selected, node is that same pointer, now turned into the menu.
    AddPlaceholder(node);
    return node;
}

MenuNode* TMenuDesign::AddKey(MenuNode* selected) {
    const QString caption = QStringLiteral("Error - btnAddKeyClick().");
    MenuNode* menu = nullptr;
    if (!placeFor(selected, 1, KeyItem, caption, &menu)) return nullptr;
    if (!CheckRecordRoom(0, 1, caption)) return nullptr;
    const int id = GetFreeMenuID();
    if (id < 0) return nullptr;
    MenuItem m;
    m.id = id;
    m.kind = KeyItem;
    m.name = tr(QStringLiteral("Key Type"));
    m.number = ++keyCounter_;
    m.weight = 1;
    const int slot = SetMenuItem(m, caption);
    if (slot < 0) {
        // Takes the number back, so a refused key leaves no gap in the sequence.
        --keyCounter_;
        return nullptr;
    }
    MenuNode* node = placeAt(menu, selected, root_.get(), slot, [this](MenuNode* p, int at, int s) { return insert(p, at, s); });
    item(menu).count += 1;
    return node;
}

MenuNode* TMenuDesign::DropSource(MenuNode* target, bool plu, uint16_t number) {
    const QString caption = QStringLiteral("Error - DragFromCategoryStock().");
    if (!target || !root_) return nullptr;
    if (target == root_.get()) {
        if (root_->children.empty()) return nullptr;
        // The main menu has no parent to insert into, so a drop on it means in front of its first
        // child.
        target = root_->children.front().get();
    }
    MenuItem m;
    m.id = 0;
    m.kind = plu ? PluItem : CategoryItem;
    m.number = number;
    if (plu) {
        const auto it = std::find_if(sources_.plus.begin(), sources_.plus.end(),
                                     [&](const MenuSources::Plu& p) { return p.number == number; });
        if (it == sources_.plus.end()) return nullptr;
        m.name = it->description + QStringLiteral(" {") + QString::number(number) + QLatin1Char('}');
    } else {
        const auto it = std::find_if(sources_.categories.begin(), sources_.categories.end(),
                                     [&](const MenuSources::Category& c) { return c.number == number; });
        if (it == sources_.categories.end()) return nullptr;
        m.name = it->name;
    }
    // Has to agree with weightOf, which Delete and Move later use to take the same amount off the
    // count.
    m.weight = plu ? 1 : CountCategoryPLUs(number);
    MenuNode* menu = target->parent;
    if (!menu) return nullptr;
    if (!CheckMenuLimit(menu, m.weight)) {
        say(QString::fromLatin1(LimitText), caption);
        return nullptr;
    }
    if (!CheckRecordRoom(0, 1, caption)) return nullptr;
    const int slot = SetMenuItem(m, caption);
    if (slot < 0) return nullptr;
    MenuNode* node;
    if (target->placeholder()) {
        target->item = slot;
        node = target;
    } else {
        node = insert(menu, indexIn(menu, target), slot);
    }
    item(menu).count += m.weight;
    return node;
}

bool TMenuDesign::Move(MenuNode* dragged, MenuNode* target, bool asLastChild) {
    if (!dragged || !target || dragged->placeholder() || dragged == root_.get()) return false;
    if (item(dragged).kind == DefaultFinaliser) return false;
    if (target == root_.get() && !asLastChild) {
        if (root_->children.empty()) return false;
        target = root_->children.front().get();
    }
    if (target == dragged) return false;
    // Climbs from the target to the root; meeting the dragged node means the target lies inside
    // it, and the move would cut the branch off from the tree.
    for (MenuNode* p = target; p; p = p->parent)
        if (p == dragged) return false;   // never into itself
    MenuNode* receiving = asLastChild ? target : target->parent;
    if (!isMenuNode(receiving)) return false;
    MenuNode* former = dragged->parent;
    const int w = weightOf(dragged);
    // Moving within one menu leaves its count unchanged, so even a full menu can be reordered.
    if (receiving != former && !CheckMenuLimit(receiving, w)) {
        say(QString::fromLatin1(LimitText), QStringLiteral("Error - DragFromMenuTree()."));
        return false;
    }
    // Take the node out, then put it in place.
    std::unique_ptr<MenuNode> moving;
    {
        auto& c = former->children;
        const int at = indexIn(former, dragged);
        // Ownership is taken before the erase, which would otherwise destroy the node and its
        // branch. The slot and identifiers stay, so links to a moved menu still hold.
        moving = std::move(c[size_t(at)]);
        c.erase(c.begin() + at);
    }
    moving->parent = receiving;
    // Noted now because DropPlaceholder destroys the target.
    const bool placeholderTarget = !asLastChild && target->placeholder();
    if (asLastChild) {
        DropPlaceholder(receiving);
        receiving->children.push_back(std::move(moving));
    } else {
        // The index is looked up after the removal, which may have shifted it. Moving A before D
        // in A B C D leaves B C D, finds D at 2 and gives B C A D.
        const int at = indexIn(receiving, target);
        receiving->children.insert(receiving->children.begin() + at, std::move(moving));
        if (placeholderTarget) DropPlaceholder(receiving);
    }
    // Within one menu the two changes cancel out.
    item(former).count -= w;
    item(receiving).count += w;
    AddPlaceholder(former);
    return true;
}

// ---------------------------------------------------------------- deleting

void TMenuDesign::DeleteBranch(MenuNode* node) {
    // Releases the slots of the whole branch but leaves the nodes; the caller erases the top node,
    // which destroys the rest.
    for (auto& c : node->children) DeleteBranch(c.get());
    if (!node->placeholder()) FreeMenuItem(node->item);
}

bool TMenuDesign::Delete(MenuNode* node, bool ask) {
    if (!node || node->placeholder() || node == root_.get()) return false;
    MenuItem& m = item(node);
    if (m.kind == DefaultFinaliser) return false;
    MenuNode* menu = node->parent;
    const QString caption = tr(QStringLiteral("Warning"));
    if (m.kind == SubMenu) {
        // Without a confirm callback the deletion goes ahead unasked.
        if (ask && confirm && !confirm(tr(QStringLiteral("This will delete ALL Sub-Menu Items, are you sure?")), caption))
            return false;
        // Copied first because m refers to the pool slot that DeleteBranch resets.
        const int id = m.id;
        DeleteBranch(node);
        menu->children.erase(menu->children.begin() + indexIn(menu, node));
        item(menu).count -= 1;
        RenumberMenus(id);
    } else {
        if (ask && confirm && !confirm(tr(QStringLiteral("Sure you want to delete this item?")), caption)) return false;
        // The weight has to be read before the slot is released: a freed item has kind 0 and would
        // weigh nothing.
        item(menu).count -= weightOf(node);
        FreeMenuItem(node->item);
        menu->children.erase(menu->children.begin() + indexIn(menu, node));
    }
    AddPlaceholder(menu);
    return true;
}

void TMenuDesign::RenumberMenus(int removed) {
    std::map<int, int> renumbered;
    int next = removed + 1;
    for (MenuNode* n : Nodes()) {
        if (!isMenuNode(n)) continue;
        MenuItem& m = item(n);
        // With menus 1, 2, 3 and 4 in tree order and 2 removed, 3 becomes 2 and 4 becomes 3. An
        // identifier met out of this sequence keeps its value.
        if (m.id == next) {
            renumbered[m.id] = next - 1;
            m.id = next - 1;
            ++next;
        }
    }
    // Links follow their menus; a link to the deleted menu goes.
    for (MenuItem& m : pool_) {
        // Each link is looked up once in the finished map, so one changed from 4 to 3 is not
        // lowered again to 2. Category links lie above 999 and are left alone.
        if (m.free() || m.link < 1 || m.link > 999) continue;
        if (m.link == removed) m.link = 0;
        else if (auto it = renumbered.find(m.link); it != renumbered.end()) m.link = it->second;
    }
}

// ---------------------------------------------------------------- options

bool TMenuDesign::Rename(MenuNode* node, const QString& text) {
    if (!node || node->placeholder() || item(node).kind != SubMenu) return false;
    // Cut to the 16 characters that Save stores, so the editor shows the name as it will be read
    // back.
    item(node).name = text.left(16);
    return true;
}

void TMenuDesign::SetSticky(MenuNode* menu, bool on) {
    if (isMenuNode(menu)) item(menu).sticky = on ? 1 : 0;
}

void TMenuDesign::SetSortMode(MenuNode* menu, int mode) {
    if (isMenuNode(menu)) item(menu).sortMode = mode;
}

bool TMenuDesign::SetLink(MenuNode* node, int32_t link) {
    if (!node || node->placeholder()) return false;
    if (isMenuNode(node)) {
        bool any = false;
        // A menu holding only a placeholder is refused before the question is asked.
        for (auto& c : node->children) any = any || !c->placeholder();
        if (!any) return false;
        if (confirm && !confirm(QStringLiteral("This action will replace ALL links within this Menu.  Do you wish to continue?"),
                                QStringLiteral("Warning!!!")))
            return false;
        // Direct children only: entries inside nested sub menus keep their links.
        for (auto& c : node->children)
            if (!c->placeholder() && (item(c.get()).kind == PluItem || item(c.get()).kind == CategoryItem))
                item(c.get()).link = link;
        return true;
    }
    MenuItem& m = item(node);
    if (m.kind != PluItem && m.kind != CategoryItem) return false;
    m.link = link;
    return true;
}

} // namespace setup::keypad
