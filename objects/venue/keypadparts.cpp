/*
 * Ties key types, picture sizes, pictures and menu nodes to their tables. Each Kind() maps columns
 * to fields, the DB companions add the checks and filter conditions that SQL needs, and the
 * managers' Matches() applies the filter to objects in memory. Menu nodes keep three enums as
 * one-character codes, converted both ways by the Return... functions. Key types, picture sizes
 * and menu nodes have a shared reference manager that exists only between InstallKeypadPartKinds
 * and RemoveKeypadPartKinds; pictures have none, but their load first loads the size reference.
 */
#include "objects/venue/keypadparts.h"

#include <cmath>

#include "objects/venue/keypad.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null before InstallKeypadPartKinds and again after RemoveKeypadPartKinds, so code that may run
// outside that span has to test them.
TmgrKeyType* KeyTypeRef = nullptr;
TmgrKeypadGraphicSize* KeypadGraphicSizeRef = nullptr;
TmgrKeypadMenu* KeypadMenuRef = nullptr;

// ---- key types ------------------------------------------------------------

const TKindDecl<TKeyType>& TKeyType::Kind() {
    // Built at the first call and then kept. Code is not among the columns, which is why
    // AssignRest and ClearRest handle it by hand.
    static const TKindDecl<TKeyType> k{kKeyTypeTable, {Column<&TKeyType::Description>("Description")}};
    return k;
}

TKeyType::TKeyType() : TKindObject(KeyTypeRef) {}

// Only Code is compared, not ID or Description. Null or an object of another class gives false,
// because the cast yields null.
bool TKeyType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* k = dynamic_cast<const TKeyType*>(other);
    return k && k->Code == Code;
}

TmgrKeyType::TmgrKeyType() : TKindManager(KeyTypeRef) { ReferenceName = QStringLiteral("KEYTYPE"); }

TKeyType* TmgrKeyType::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TKeyType& k) { return k.Code == code; });
}

// ---- picture sizes --------------------------------------------------------

const TKindDecl<TKeypadGraphicSize>& TKeypadGraphicSize::Kind() {
    static const TKindDecl<TKeypadGraphicSize> k{kKeypadGraphicSizeTable,
                                                 {Column<&TKeypadGraphicSize::Description>("Description")}};
    return k;
}

TKeypadGraphicSize::TKeypadGraphicSize() : TKindObject(KeypadGraphicSizeRef) {}

void TKeypadGraphicSizeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    // Starts from no conditions, so nothing stays from an earlier call. Without a size manager as
    // owner the text stays empty and nothing is filtered.
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrKeypadGraphicSize*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrKeypadGraphicSize::TmgrKeypadGraphicSize() : TKindManager(KeypadGraphicSizeRef) {
    ReferenceName = QStringLiteral("KEYPADGRAPHICSIZE");
}

bool TmgrKeypadGraphicSize::Matches(const TKeypadGraphicSize& s) const {
    // The same rule as the SQL condition, for objects in memory; change both together. An empty
    // list lets every size pass.
    return Filter.IDList.isEmpty() || NumberInList(s.ID, Filter.IDList);
}

TKeypadGraphicSize* TmgrKeypadGraphicSize::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TKeypadGraphicSize& s) { return s.Description == code; });
}

// ---- pictures ---------------------------------------------------------------

const TKindDecl<TKeypadGraphic>& TKeypadGraphic::Kind() {
    using G = TKeypadGraphic;
    // The size column is given the address of the KeypadGraphicSizeRef pointer, not its value, so
    // this declaration may be built before the reference exists.
    static const TKindDecl<G> k{
        kKeypadGraphicTable,
        {Column<&G::Description>("Description"),
         CopiedReference<&G::KeypadGraphicSize, &KeypadGraphicSizeRef>("KeypadGraphicSizeID"),
         Column<&G::GraphicPath>("GraphicPath", 255), Column<&G::LogicalID>("LogicalID")}};
    return k;
}

void TKeypadGraphicDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TKeypadGraphic*>(OwnerObject());
    QString refusal;
    // Zero marks a picture without a number. One that has a number keeps it at every later save.
    if (g->LogicalID == 0) {
        qint32 n = 0;
        try {
            n = GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, kHighestGraphicNumber, QString());
        } catch (const std::exception&) {
            // Zero lies outside 1 to 100, so a lookup that throws ends in the refusal below
            // instead of breaking out of the save.
            n = 0;
        }
        if (n >= 1 && n <= kHighestGraphicNumber)
            g->LogicalID = n;
        else
            refusal = QStringLiteral("Every keypad picture number from 1 to %1 is in use: the picture \"%2\" "
                                     "was not saved.")
                          .arg(kHighestGraphicNumber)
                          .arg(g->Description);
    }
    // Comes after the number is set, because the row's values are taken from the object here.
    TKindDB::SetObjectStrings(lines);
    if (!refusal.isEmpty())
        lines.Refuse(refusal);
}

void TKeypadGraphicDB::GetSelectSQL(TSQLStrings& lines) {
    if (KeypadGraphicSizeRef)
        KeypadGraphicSizeRef->Load();
    TKindDB::GetSelectSQL(lines);
}

// ---- menu nodes -------------------------------------------------------------

QString ReturnKeypadMenuNodeTypeAsChar(int type) {
    // The letters stand in the order of TKeypadMenuNodeType: ntCategory is 2 and gives "C", while
    // -1 or 5 gives a null string. A new node type needs its letter at the same place and a higher
    // limit in the next line.
    static const char* codes[] = {"R", "M", "C", "P", "K"};
    return type >= 0 && type < 5 ? QLatin1String(codes[type]) : QString();
}

QString ReturnKeypadMenuSortTypeAsChar(int type) {
    static const char* codes[] = {"0", "1", "2"};
    return type >= 0 && type < 3 ? QLatin1String(codes[type]) : QString();
}

QString ReturnKeypadMenuLinkTypeAsChar(int type) {
    static const char* codes[] = {"N", "M", "C"};
    return type >= 0 && type < 3 ? QLatin1String(codes[type]) : QString();
}

TKeypadMenuNodeType ReturnCharAsKeypadMenuNodeType(const QString& text) {
    const QString t = text.toUpper();
    // Decoding searches the encoder instead of a second table, so the two directions cannot drift
    // apart. For "p", t is "P", which matches at i = 3 and gives ntProduct.
    for (int i = ntRoot; i <= ntKey; ++i)
        if (t == ReturnKeypadMenuNodeTypeAsChar(i))
            return TKeypadMenuNodeType(i);
    return ntMenu;
}

TKeypadMenuSortType ReturnCharAsKeypadMenuSortType(const QString& text) {
    // The codes are digits, so no upper-casing is needed here.
    for (int i = stNone; i <= stDescending; ++i)
        if (text == ReturnKeypadMenuSortTypeAsChar(i))
            return TKeypadMenuSortType(i);
    return stNone;
}

TKeypadMenuLinkType ReturnCharAsKeypadMenuLinkType(const QString& text) {
    const QString t = text.toUpper();
    for (int i = ltNone; i <= ltCategory; ++i)
        if (t == ReturnKeypadMenuLinkTypeAsChar(i))
            return TKeypadMenuLinkType(i);
    return ltNone;
}

const TKindDecl<TKeypadMenu>& TKeypadMenu::Kind() {
    using N = TKeypadMenu;
    // A Coded column is text in the table and an enum in the object, joined by the getter and
    // setter named with it. Key type, colour and picture are plain numbers here, unlike
    // TKeypadKey, which holds objects for them.
    static const TKindDecl<N> k{
        kKeypadMenuTable,
        {Column<&N::KeypadID>("KeypadID"), Column<&N::NodeIndex>("NodeIndex"), Column<&N::RootNodeIndex>("RootNodeIndex"),
         Coded<&N::NodeType, &N::GetNodeTypeAsChar, &N::SetNodeTypeAsChar>("NodeType", 1),
         Column<&N::ItemLogicalID>("ItemLogicalID"), Column<&N::Description>("Description"),
         Coded<&N::SortType, &N::GetSortTypeAsChar, &N::SetSortTypeAsChar>("SortType", 1), Column<&N::Sticky>("Sticky"),
         Coded<&N::LinkType, &N::GetLinkTypeAsChar, &N::SetLinkTypeAsChar>("LinkType", 1),
         Column<&N::LinkNodeIndex>("LinkNodeIndex"), Column<&N::TillDescription>("TillDescription"),
         Column<&N::KeyTypeID>("KeyTypeID"), Column<&N::DiscountAmount>("DiscountAmount"), Column<&N::Spare>("Spare"),
         Column<&N::Data>("Data"), Column<&N::HasPassword>("HasPassword"), Column<&N::PasswordText>("PasswordText"),
         Column<&N::FontSize>("FontSize"), Column<&N::FontBold>("FontBold"), Column<&N::FontColourID>("FontColourID"),
         Column<&N::Security>("Security"), Column<&N::MultiValues>("MultiValues", 255),
         Column<&N::KeypadGraphicID>("KeypadGraphicID"), Column<&N::KeySize>("KeySize")}};
    return k;
}

TKeypadMenu::TKeypadMenu() : TKindObject(nullptr) { Clear(); }

void TKeypadMenu::Save() {
    // Must precede the base save, or the row would be written without its keypad. The number comes
    // from the keypad's ID, so a new keypad has to be saved before its nodes.
    if (KeypadID == 0)
        if (auto* m = dynamic_cast<TmgrKeypadMenu*>(OwnerManager); m && m->Keypad)
            KeypadID = m->Keypad->ID;
    TBASEObject::Save();
}

void TKeypadMenuDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // isfinite turns down the infinities as well as NaN.
    if (!std::isfinite(static_cast<TKeypadMenu*>(OwnerObject())->DiscountAmount))
        lines.Refuse(QStringLiteral("The menu node's discount amount is not a number."));
}

void TKeypadMenuDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrKeypadMenu*>(OwnerManager());
    if (!m)
        return;
    // A zero in a number field means no condition, so this filter cannot ask for nodes whose
    // NodeIndex or RootNodeIndex is 0.
    const TfltKeypadMenu& f = m->Filter;
    if (f.KeypadID != 0)
        lines.Add(QStringLiteral("  ( KeypadID = ? ) "), {SqlInt(f.KeypadID)});
    if (f.KeypadLogicalID != 0)
        lines.Add(QStringLiteral("  ( KeypadID in ( select ID from tblKeypad where LogicalID = ? ) ) "),
                  {SqlInt(f.KeypadLogicalID)});
    if (f.NodeIndex != 0)
        lines.Add(QStringLiteral("  ( NodeIndex = ? ) "), {SqlInt(f.NodeIndex)});
    if (f.RootNodeIndex != 0)
        lines.Add(QStringLiteral("  ( RootNodeIndex = ? ) "), {SqlInt(f.RootNodeIndex)});
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
}

TmgrKeypadMenu::TmgrKeypadMenu() : TKindManager(nullptr) {}

bool TmgrKeypadMenu::Matches(const TKeypadMenu& n) const {
    const TfltKeypadMenu& f = Filter;
    if (!TObjectFilter::MatchInteger(f.KeypadID, n.KeypadID) || !TObjectFilter::MatchInteger(f.NodeIndex, n.NodeIndex) ||
        !TObjectFilter::MatchInteger(f.RootNodeIndex, n.RootNodeIndex))
        return false;
    // A node knows only its keypad's ID, so the number is resolved by loading a keypad by key.
    // That happens for each node that gets this far, which is why the plain comparisons come
    // first.
    if (f.KeypadLogicalID != 0) {
        TKeypad keypad;
        keypad.LogicalID = f.KeypadLogicalID;
        keypad.MatchByKey = true;
        keypad.Load();
        // An ID still 0 means no keypad has that number. Without this test a node with KeypadID 0
        // would pass.
        if (keypad.ID == 0 || keypad.ID != n.KeypadID)
            return false;
    }
    return f.IDList.isEmpty() || NumberInList(n.ID, f.IDList);
}

bool KeypadMenuNameExists(qint32 id, const QString& name) {
    // The probe is never loaded; it only lends its companion, which knows the table. The two
    // functions below work the same way.
    TKeypadMenu probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool KeyTypeNameExists(qint32 id, const QString& name) {
    TKeyType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool KeypadGraphicNameExists(qint32 id, const QString& name) {
    TKeypadGraphic probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallKeypadPartKinds() {
    DeclareKindTable<TKeyType>();
    DeclareKindTable<TKeypadGraphicSize>();
    DeclareKindTable<TKeypadGraphic>();
    DeclareKindTable<TKeypadMenu>();
    MakeReference<TmgrKeyType>(KeyTypeRef);
    MakeReference<TmgrKeypadGraphicSize>(KeypadGraphicSizeRef);
    MakeReference<TmgrKeypadMenu>(KeypadMenuRef);
}

void RemoveKeypadPartKinds() {
    // Deleting null does nothing and each pointer is reset, so a second call has no effect and a
    // later install can start again.
    delete KeypadMenuRef;
    KeypadMenuRef = nullptr;
    delete KeypadGraphicSizeRef;
    KeypadGraphicSizeRef = nullptr;
    delete KeyTypeRef;
    KeyTypeRef = nullptr;
}

} // namespace objects::venue
