/*
 * Answers what the update threads ask of the back office, and moves keypads between the database
 * and a keypad image of fixed layout. A keypad is first found by its number with
 * KeypadByLogicalID; the id and number returned then drive the copying of its fields, keys and
 * menus, and the saving or resetting of a single key. Keypads, discounts, seats, prompts, tills
 * and locations are read into objects made for the call. System options come from the shared
 * SystemOptionRef, and stock questions go to the callbacks given to SetStockAnswers.
 */
#include "objects/venue/backofficesource.h"

#include "objects/venue/seatassignment.h"

#include "objects/venue/discounttype.h"
#include "objects/venue/keypad.h"
#include "objects/venue/keypadparts.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tillmessages.h"
#include "tillstore/keypadrecord.h"

namespace objects::venue {

namespace {
// Built on first use, so the answers can be set at any point of the start-up. Set them before
// other threads ask, because the readers take no lock.
TStockAnswers& stockAnswers() {
    static TStockAnswers answers;
    return answers;
}
} // namespace

void SetStockAnswers(TStockAnswers answers) { stockAnswers() = std::move(answers); }

std::optional<uint16_t> TVenueBackOfficeSource::StockNumber(updates::UpdateThread*, int stockId) {
    // An empty callback means that nobody answers stock questions, which the caller sees as a
    // stock item without a number.
    const auto& f = stockAnswers().stockNumber;
    return f ? f(stockId) : std::nullopt;
}

std::vector<uint16_t> TVenueBackOfficeSource::FamilyDefaultPLUs(updates::UpdateThread*, int32_t familyId) {
    const auto& f = stockAnswers().familyDefaultPLUs;
    return f ? f(familyId) : std::vector<uint16_t>{};
}

std::optional<QString> TVenueBackOfficeSource::SystemOption(updates::UpdateThread*, int optionId) {
    const QString value = SystemOptionValueByID(optionId);
    if (!SystemOptionRef)
        return std::nullopt;
    auto g = SystemOptionRef->LockList();
    // The value is plain text and cannot tell a missing option from an empty one. This look-up
    // can: a missing option gives nullopt, an option with empty text gives that text.
    if (!SystemOptionRef->ObjectByID(optionId))
        return std::nullopt;
    return value;
}

std::vector<updates::BackOfficeDiscount> TVenueBackOfficeSource::DiscountTypes(updates::UpdateThread*) {
    std::vector<updates::BackOfficeDiscount> out;
    TmgrDiscountType types;
    types.Load();
    auto g = types.LockList();
    for (const auto& o : types.GetList()) {
        auto* d = static_cast<TDiscountType*>(o.get());
        // Filled by position, so the order must stay that of the fields of BackOfficeDiscount.
        out.push_back({d->LogicalID, d->PriceLevel.ID, d->Percentage});
    }
    return out;
}

// Gives one configuration for each level in use, in the order section, row, seat with codes 1, 2
// and 3. A level that is switched off or has no ranges is left out and the codes do not move up:
// with sections off, rows and seats still come as 2 and 3. An id of 0 or less, or an assignment
// that cannot be loaded, gives an empty list.
std::vector<updates::SeatConfiguration> TVenueBackOfficeSource::SeatAssignment(updates::UpdateThread*,
                                                                             int32_t seatAssignmentId) {
    std::vector<updates::SeatConfiguration> out;
    if (seatAssignmentId <= 0)
        return out;
    TSeatAssignment s;
    s.LoadFromReferenceFlag = false; // this thread's own copy, read from the table
    s.ID = seatAssignmentId;
    s.Load();
    if (!s.DB->IsLoaded())
        return out;
    // Has to come before the table below, which takes its range pointers out of s and keeps
    // references to its texts.
    s.ActivateSubjects(true, true);
    const struct {
        uint8_t code;
        bool on;
        const QString& description;
        qint32 width;
        TmgrSeatAssignmentRange* ranges;
    } levels[] = {{1, s.SectionEnabled, s.SectionDescription, s.SectionLength, s.SectionRanges.get()},
                  {2, s.RowEnabled, s.RowDescription, s.RowLength, s.RowRanges.get()},
                  {3, s.SeatEnabled, s.SeatDescription, s.SeatLength, s.SeatRanges.get()}};
    for (const auto& level : levels) {
        if (!level.on || !level.ranges || level.ranges->GetCount() == 0)
            continue;
        updates::SeatConfiguration c;
        c.code = level.code;
        c.description = level.description.toLatin1();
        c.width = level.width;
        auto g = level.ranges->LockList();
        for (const auto& o : level.ranges->GetList()) {
            auto* r = static_cast<TSeatAssignmentRange*>(o.get());
            c.ranges.emplace_back(r->RangeStartQty.toLatin1(), r->RangeEndQty.toLatin1());
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<updates::BackOfficeKeypad> TVenueBackOfficeSource::KeypadByLogicalID(updates::UpdateThread*,
                                                                                   int32_t logicalId) {
    if (logicalId <= 0)
        return std::nullopt;
    TKeypad k;
    k.LogicalID = logicalId;
    // Makes Load look for the logical number instead of the ID. The ID starts at 0 and is filled
    // by a row that is found, so 0 afterwards means there is no such keypad.
    k.MatchByKey = true;
    k.Load();
    if (k.ID == 0)
        return std::nullopt;
    return updates::BackOfficeKeypad{k.ID, k.LogicalID, k.TerminalType.ID};
}

namespace {
// Up to eight numbers of a multi key's till text, comma-separated decimal
// digits each: a field without digits or over the maximum keeps the fill,
// as do the places after the last field.
void multiKeyWords(const QString& text, uint16_t maximum, uint16_t fill, const platform::ByteView& out) {
    const QStringList fields = text.split(QLatin1Char(','));
    for (int i = 0; i < 8; ++i) {
        uint16_t value = fill;
        if (i < fields.size()) {
            bool ok = false;
            const uint v = fields[i].trimmed().toUInt(&ok);
            // With maximum 270 and fill 255, the text "12,,999" gives 12, then 255 for the empty
            // field, 255 for 999, which is over the maximum, and 255 for the five places left. The
            // first-character test also refuses a signed number, and the maximum keeps the cast to
            // 16 bits from losing anything.
            if (ok && !fields[i].trimmed().isEmpty() && fields[i].trimmed()[0].isDigit() && v <= maximum)
                value = uint16_t(v);
        }
        out.setU16(size_t(2 * i), value);
    }
}

// What a key record takes from a keypad key or a menu key node.
struct KeyFields {
    // The records are filled by position from two brace lists further down, so a field added or
    // moved here has to be added or moved in both. The text pointers refer to strings of the
    // source key, which must outlive the copy, and all three must be set because copyKeyFields
    // follows them without a test.
    qint32 type = 0;
    const QString* description = nullptr;
    double discountAmount = 0;
    qint32 graphic = 0;
    const QString* tillDescription = nullptr;
    qint32 spare = 0, data = 0;
    bool hasPassword = false;
    const QString* password = nullptr;
    qint32 fontSize = 0;
    bool bold = false;
    qint32 keySize = 0, colour = 0, security = 0;
};

void copyKeyFields(const KeyFields& f, const tillstore::KeypadKey& key) {
    key.setKeyType(uint16_t(f.type));
    key.setPrintLabel(f.description->left(40));
    // The record holds a whole number, so the amount is rounded: 12.6 is stored as 13.
    key.setConversionRate(uint16_t(qRound(f.discountAmount)));
    key.setGraphic(uint16_t(f.graphic));
    struct Multi {
        qint32 type;
        uint16_t maximum, fill;
    };
    // For these key types the till text is a list of numbers, not a prompt. Each has its own
    // highest number and its own fill for unused places.
    static constexpr Multi multis[] = {{60, 270, 255}, {82, 60000, 60000}, {84, 300, 300}, {264, 65535, 65535}};
    const Multi* multi = nullptr;
    for (const Multi& m : multis)
        if (m.type == f.type) multi = &m;
    // Eight 16-bit words take the 16 bytes from offset 48 on; for every other type the text is
    // written as the display prompt, cut to 40 characters.
    if (multi) multiKeyWords(*f.tillDescription, multi->maximum, multi->fill, key.bytes().sub(48, 16));
    else key.setDisplayPrompt(f.tillDescription->left(40));
    key.setSpare(uint16_t(f.spare));
    key.setKeyData(uint16_t(f.data));
    key.setPasswordSet(f.hasPassword ? 1 : 0);
    key.setPassword(f.password->left(40));
    key.setFontSize(uint16_t(f.fontSize));
    // Bit 0 is the bold mark and the key size sits above it: bold with size 3 gives 1 | 6 = 7.
    key.bytes().setU8(137, uint8_t((f.bold ? 1 : 0) | (f.keySize << 1)));
    key.setColour(uint8_t(f.colour));
    key.setSecurity(uint8_t(f.security));
}

// The key's place in the keypad image, filled from the key.
void copyKeyToImage(TKeypadKey& k, const tillstore::KeypadStruct& out) {
    // Brings the number into the 300 key places of the image, so 305 goes to place 5. Of two keys
    // with the same place the later one stands. Only the loaded object is changed; it is not saved
    // here.
    k.LogicalID %= 300;
    copyKeyFields({k.KeyType.ID(), &k.Description, k.DiscountAmount, k.KeypadGraphic.ID(), &k.TillDescription, k.Spare,
                   k.Data, k.HasPassword, &k.PasswordText, k.FontSize, k.FontBold, k.KeySize,
                   k.GetFontColourAsInteger(), k.Security},
                  out.key(k.LogicalID));
}

// Menus are numbered from 30001 by their item number; a menu table slot
// holds its number, name, root flag (byte 18), sticky and sort kind.
constexpr qint32 FirstMenuItem = 30000;
constexpr size_t MenuRootFlag = 18;

// The slot counts from 0 and the number from 1, so callers pass both: the root is slot 0 with
// number 1, and menu 3 is slot 2.
void copyMenuSlot(const TKeypadMenu& n, int slot, int number, bool root, const tillstore::KeypadStruct& out) {
    const tillstore::KeypadMenu m = out.menu(slot);
    m.setMenuId(uint8_t(number));
    m.setLabel(n.Description.left(16));
    m.bytes().setU8(MenuRootFlag, root ? 1 : 0);
    m.setSticky(n.Sticky ? 1 : 0);
    m.setSortOrder(int32_t(n.SortType));
}

// One node of a menu keypad into the image: the root and each menu into
// the menu table, every other node into the menu key of its node index.
// A node whose menu number or node index has no place in the image is left
// out.
void copyMenuNodeToImage(const TKeypadMenu& n, const tillstore::KeypadStruct& out) {
    if (n.NodeType == ntRoot) {
        copyMenuSlot(n, 0, 1, true, out);
        return;
    }
    if (n.NodeType == ntMenu) {
        // Item number 30003 gives menu 3. A menu does not end here as the root does: whether or
        // not it has a slot, it goes on to fill the menu item of its node index as well.
        const qint32 m = n.ItemLogicalID - FirstMenuItem;
        if (m >= 1 && m <= tillstore::KeypadStruct::MenuCount) copyMenuSlot(n, m - 1, m, false, out);
    }
    // Node indexes count from 1 and the image's items from 0, so index 0 has no place and index 1
    // goes to item 0.
    if (n.NodeIndex < 1 || n.NodeIndex > tillstore::KeypadStruct::MenuItemCount) return;
    const tillstore::KeypadMenuItem item = out.menuItem(n.NodeIndex - 1);
    item.setWord0(0);
    // The parent's index counts from 0 and menu numbers from 1: index 0 becomes 1, the number the
    // root's slot carries.
    item.setMenuId(uint8_t(n.RootNodeIndex + 1));
    item.setItemId(uint16_t(n.ItemLogicalID));
    item.setLinkId(uint16_t(n.LinkNodeIndex));
    // Other nodes have no key of their own, so the key part of their item is not written.
    if (n.NodeType != ntKey) return;
    copyKeyFields({n.KeyTypeID, &n.Description, n.DiscountAmount, n.KeypadGraphicID, &n.TillDescription, n.Spare, n.Data,
                   n.HasPassword, &n.PasswordText, n.FontSize, n.FontBold, n.KeySize, n.FontColourID, n.Security},
                  item.key());
}
} // namespace

void TVenueBackOfficeSource::CopyKeypadFields(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                              const tillstore::KeypadStruct& out) {
    // The keypad is read again here because the caller's record holds only its numbers. If it has
    // gone in the meantime, the image is left as it was.
    TKeypad k;
    k.LogicalID = keypad.logicalId;
    k.MatchByKey = true;
    k.Load();
    if (k.ID == 0)
        return;
    out.setNumber(uint16_t(k.LogicalID));
    out.setName(k.Description.left(19));
    out.setLayoutType(uint8_t(k.TerminalType.ID));
    out.setSticky(k.Sticky ? 1 : 0);
    out.setFastClerkKey(uint16_t(k.FastClerkKey.LogicalID));
    out.setRecordVoids(k.Voids ? 1 : 0);
    out.setRecordCancelledSales(k.CS ? 1 : 0);
    out.bytes().setI32(30, k.DefaultFinaliser);
}

void TVenueBackOfficeSource::CopyKeypadKeys(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                            const tillstore::KeypadStruct& out) {
    if (keypad.id <= 0)
        return;
    // The owner only carries the two numbers and is not loaded. It is declared before the key
    // list, which points to it, and so is destroyed after it.
    TKeypad owner;
    owner.ID = keypad.id;
    owner.LogicalID = keypad.logicalId;
    TmgrKeypadKey keys;
    keys.Keypad = &owner;
    keys.Load();
    auto g = keys.LockList();
    for (const auto& o : keys.GetList())
        copyKeyToImage(*static_cast<TKeypadKey*>(o.get()), out);
}

bool TVenueBackOfficeSource::CopyKeypadMenus(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                             const tillstore::KeypadStruct& out) {
    if (keypad.id <= 0)
        return false;
    TmgrKeypadMenu menus;
    menus.LoadFromReferenceFlag = false; // this thread's own copy, read from the table
    menus.Filter.KeypadID = keypad.id;
    menus.Load();
    // False tells the caller that the menus could not be read; a keypad that simply has no menus
    // returns true with nothing copied.
    if (!menus.IsLoaded())
        return false;
    auto g = menus.LockList();
    for (const auto& o : menus.GetList())
        copyMenuNodeToImage(*static_cast<TKeypadMenu*>(o.get()), out);
    return true;
}

namespace {
// The keypad's key of that number, loaded; null when it has none.
std::unique_ptr<TmgrKeypadKey> keysOf(TKeypad& owner, const updates::BackOfficeKeypad& keypad, uint16_t logicalId) {
    // The list itself is always returned, empty when the keypad has no key of that number, so
    // callers test its count. It keeps a pointer to owner, which has to live longer than the list.
    owner.ID = keypad.id;
    owner.LogicalID = keypad.logicalId;
    auto keys = std::make_unique<TmgrKeypadKey>();
    keys->Keypad = &owner;
    keys->Filter.LogicalIDList = QString::number(logicalId);
    keys->Load();
    return keys;
}

// Clears what belonged to the key's former function. Graphic, font, colour, key size and security
// are not touched.
void clearFunction(TKeypadKey& k) {
    k.DiscountAmount = 0;
    k.Spare = 0;
    k.HasPassword = false;
    k.PasswordText.clear();
}

void markKeypadsDirty() {
    TKeypad probe;
    probe.DB->SetDirty();
}
} // namespace

// Writes one key of the image back to the database, adding it when the keypad has none of that
// number. Key type, data and both texts come from the image; the amount, spare value and password
// are cleared. Returns whether the key's DB counts as loaded after the save, and the keypads are
// marked dirty either way.
bool TVenueBackOfficeSource::SaveKeypadKey(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                           uint16_t logicalId, const tillstore::KeypadKey& key) {
    if (keypad.id <= 0)
        return false;
    TKeypad owner;
    auto keys = keysOf(owner, keypad, logicalId);
    TKeypadKey* k = keys->GetCount() > 0 ? keys->GetItem(0) : nullptr;
    if (!k) {
        k = keys->Add();
        k->Keypad = &owner;
        k->LogicalID = logicalId;
    } else {
        k->SetChanged();
    }
    k->KeyType.SetID(key.keyType());
    k->Data = key.keyData();
    k->Description = key.printLabel();
    k->TillDescription = key.displayPrompt();
    clearFunction(*k);
    k->Save();
    const bool ok = k->DB->IsLoaded();
    markKeypadsDirty();
    return ok;
}

void TVenueBackOfficeSource::ResetKeypadKey(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                            uint16_t logicalId) {
    if (keypad.id <= 0)
        return;
    TKeypad owner;
    auto keys = keysOf(owner, keypad, logicalId);
    // There is nothing to reset without a stored key, and none is created for it. A key that
    // exists stays as a row with type and data 0, and its two texts are kept.
    if (keys->GetCount() == 0)
        return;
    TKeypadKey* k = keys->GetItem(0);
    k->SetChanged();
    k->KeyType.SetID(0);
    k->Data = 0;
    clearFunction(*k);
    k->Save();
    markKeypadsDirty();
}

std::vector<std::pair<int, QByteArray>> TVenueBackOfficeSource::TillPrompts(updates::UpdateThread*) {
    TmgrTillPrompt prompts;
    prompts.LoadFromReferenceFlag = false;
    prompts.Load();
    std::vector<std::pair<int, QByteArray>> out;
    {
        auto g = prompts.LockList();
        for (const auto& o : prompts.GetList()) {
            auto* p = static_cast<TTillPrompt*>(o.get());
            out.emplace_back(p->LogicalID, p->Definition.toLatin1());
        }
    }
    // Prompts with the same number keep the order they had in the list. The lock is already
    // released, since out holds its own copies.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

namespace {
std::unique_ptr<TTill> tillWithPorts(std::unique_ptr<TTill> t) {
    t->LoadFromReferenceFlag = false;
    t->Load();
    // Both tests are needed: a search by number that finds nothing leaves the ID at 0, while a
    // search by ID starts with the ID set and shows its failure only in the load state. The till
    // is then destroyed and null returned.
    if (t->ID == 0 || !t->DB->IsLoaded())
        return nullptr;
    t->ActivateSubjects(true, true);
    return t;
}
} // namespace

// The till is handed over to the caller with its subjects activated. Null means a number of 0 or
// less, or a till that could not be loaded.
std::unique_ptr<TTill> TVenueBackOfficeSource::TillByLogicalID(int32_t logicalId) {
    if (logicalId <= 0)
        return nullptr;
    auto t = std::make_unique<TTill>();
    t->LogicalID = logicalId;
    t->MatchByKey = true;
    return tillWithPorts(std::move(t));
}

std::unique_ptr<TTill> TVenueBackOfficeSource::TillByID(int32_t id) {
    if (id <= 0)
        return nullptr;
    auto t = std::make_unique<TTill>();
    t->ID = id;
    return tillWithPorts(std::move(t));
}

std::unique_ptr<TLocation> TVenueBackOfficeSource::LocationByID(int32_t id) {
    if (id <= 0)
        return nullptr;
    auto l = std::make_unique<TLocation>();
    l->LoadFromReferenceFlag = false;
    l->ID = id;
    l->Load();
    if (l->ID == 0 || !l->DB->IsLoaded())
        return nullptr;
    return l;
}

std::unique_ptr<TLocation> TVenueBackOfficeSource::LocationOfTill(int32_t tillLogicalId) {
    auto t = TillByLogicalID(tillLogicalId);
    // Only the ID is taken from the till's location; the location itself is loaded anew. A till
    // without a location has ID 0, which LocationByID answers with null.
    return t ? LocationByID(t->Location.ID) : nullptr;
}

TVenueBackOfficeSource& VenueBackOfficeSource() {
    // Built on the first call and shared by all callers; the language makes sure that this happens
    // once, even when threads arrive together.
    static TVenueBackOfficeSource source;
    return source;
}

} // namespace objects::venue
