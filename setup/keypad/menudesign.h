#pragma once
// TMenuDesign: the menus of a menu keypad (layout 9) as the editor holds
// them while the keypad is current. A tree: the main menu first, its first
// child the default finaliser, then sub menus, PLU items, category items
// and key items; a menu that holds nothing shows one placeholder. Every
// node but a placeholder carries one item of a pool of 555 slots.
//
// Load reads the design from a keypad record and Save writes it back:
// 255 menu entries of 24 bytes from offset 34 and 300 menu keys of 147
// bytes from offset 6410, menus numbered in tree order. Menu identifiers in
// memory are not stored: a link to a menu is written as the number the
// walk gives that menu, so adding, moving or deleting a sub menu never
// points a link at another menu. No addition may take the design past 300
// menu keys or 255 menus, nor a menu past 100 entries: nothing is ever
// written past the record.
//
// Messages and questions go through the callbacks (text, caption). Main
// thread only; node pointers stay valid until their node is deleted or the
// design is loaded or cleared again.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QString>

#include "tillstore/keypadrecord.h"

namespace setup::keypad {

enum MenuKind : int32_t { MainMenu = 1, SubMenu = 2, CategoryItem = 3, PluItem = 4, KeyItem = 5, DefaultFinaliser = 6 };

// One slot of the item pool.
struct MenuItem {
    int32_t id = -1;        // menus and key items; 0 for the others; -1 a free slot
    int32_t kind = 0;
    int32_t link = 0;       // 0 none, 1-999 a menu identifier, 1000 + n category n
    int32_t number = -1;    // PLU, category or key sequence number
    QString name;
    uint8_t mainMenu = 0, sticky = 0;
    int32_t sortMode = 0;
    int32_t count = 0;      // menus: the entries they hold, by weight
    int32_t weight = 0;     // what the item counts in its menu
    std::array<uint8_t, tillstore::KeypadKey::Size> key{};
    bool free() const { return id == -1; }
};

struct MenuNode {
    int item = -1;                                 // pool slot; -1 for a placeholder
    MenuNode* parent = nullptr;
    std::vector<std::unique_ptr<MenuNode>> children;
    bool placeholder() const { return item < 0; }
};

// What the source tree lists.
struct MenuSources {
    struct Category {
        uint16_t number = 0;
        QString name;
    };
    struct Plu {
        uint16_t number = 0;
        QString description;
        uint16_t category = 0;
    };
    std::vector<Category> categories;
    std::vector<Plu> plus;
};

class TMenuDesign {
public:
    static constexpr int PoolSize = 555;
    static constexpr int MenuLimit = 100;

    std::function<void(const QString& text, const QString& caption)> message;
    std::function<bool(const QString& text, const QString& caption)> confirm;
    std::function<QString(const QString&)> translate;

    void setSources(MenuSources s) { sources_ = std::move(s); }
    const MenuSources& sources() const { return sources_; }

    // ---- the record
    // A new keypad: entry 0 is the main menu.
    static void InitMenuKeypad(const tillstore::KeypadStruct& record, const QString& mainMenuName);
    void Load(const tillstore::KeypadStruct& record);
    void Save(const tillstore::KeypadStruct& record) const;
    void Clear();

    // ---- the tree
    MenuNode* root() const { return root_.get(); }
    MenuNode* finaliser() const;
    const MenuItem& item(const MenuNode* n) const { return pool_[size_t(n->item)]; }
    MenuItem& item(MenuNode* n) { return pool_[size_t(n->item)]; }
    const std::array<MenuItem, PoolSize>& pool() const { return pool_; }
    QString caption(const MenuNode* n) const;
    // The icon of a node (-1 for none).
    int image(const MenuNode* n) const;
    // The menu a node's entry belongs to (a menu's own is its parent).
    MenuNode* menuOf(MenuNode* n) const;
    static bool isMenu(int32_t kind) { return kind == MainMenu || kind == SubMenu; }
    bool isMenuNode(const MenuNode* n) const { return n && !n->placeholder() && isMenu(item(n).kind); }
    // Tree order (depth first).
    std::vector<MenuNode*> Nodes() const;
    // The key item of a sequence number.
    MenuNode* KeyItemOf(int number) const;
    // The key of a key item or the default finaliser.
    tillstore::KeypadKey keyOf(MenuNode* n) { return tillstore::KeypadKey(platform::ByteView(item(n).key.data(), tillstore::KeypadKey::Size)); }
    int keyCounter() const { return keyCounter_; }
    bool placed(bool plu, int number) const;

    // ---- operations; null or false when refused (the reason shown)
    // "&Add menu" and "Add Key" by the selected node.
    MenuNode* AddSubMenu(MenuNode* selected);
    MenuNode* AddKey(MenuNode* selected);
    // A PLU or category dragged from the source tree onto a design node.
    MenuNode* DropSource(MenuNode* target, bool plu, uint16_t number);
    // A design node dragged onto another: before it, or as its last child.
    bool Move(MenuNode* dragged, MenuNode* target, bool asLastChild);
    // Asks first; the main menu and the default finaliser stay.
    bool Delete(MenuNode* node, bool ask = true);
    bool Rename(MenuNode* node, const QString& text);
    void SetSticky(MenuNode* menu, bool on);
    void SetSortMode(MenuNode* menu, int mode);
    // A link for an item, or for every PLU and category item directly in a
    // menu (asked first).
    bool SetLink(MenuNode* node, int32_t link);
    int GetFreeMenuID();
    int CountCategoryPLUs(int category) const;
    int menuCount() const;       // main and sub menus
    int storedKeyCount() const;  // menu keys the design needs

private:
    int SetMenuItem(const MenuItem& proto, const QString& caption);
    void FreeMenuItem(int slot);
    MenuNode* insert(MenuNode* parent, int at, int slot);
    MenuNode* placeFor(MenuNode* selected, int weight, int32_t kind, const QString& caption, MenuNode** menuOut);
    bool CheckMenuLimit(MenuNode* menu, int weight) const;
    bool CheckRecordRoom(int menus, int keys, const QString& caption) const;
    void AddPlaceholder(MenuNode* menu);
    void DropPlaceholder(MenuNode* menu);
    void DeleteBranch(MenuNode* node);
    void RenumberMenus(int removedId);
    int weightOf(const MenuNode* n) const;
    void say(const QString& text, const QString& caption) const;
    QString tr(const QString& t) const { return translate ? translate(t) : t; }

    std::array<MenuItem, PoolSize> pool_{};
    std::unique_ptr<MenuNode> root_;
    MenuSources sources_;
    int keyCounter_ = 0;
};

} // namespace setup::keypad
