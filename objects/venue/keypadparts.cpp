#include "objects/venue/keypadparts.h"

#include <cmath>

#include "objects/venue/fieldname.h"
#include "objects/venue/keypad.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrKeyType* KeyTypeRef = nullptr;
TmgrKeypadGraphicSize* KeypadGraphicSizeRef = nullptr;
TmgrKeypadMenu* KeypadMenuRef = nullptr;

// ---- key types ------------------------------------------------------------

const TKindDecl<TKeyType>& TKeyType::Kind() {
    static const TKindDecl<TKeyType> k{kKeyTypeTable, {Column<&TKeyType::Description>("Description")}};
    return k;
}

TKeyType::TKeyType() : TKindObject(KeyTypeRef) {}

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
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrKeypadGraphicSize*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrKeypadGraphicSize::TmgrKeypadGraphicSize() : TKindManager(KeypadGraphicSizeRef) {
    ReferenceName = QStringLiteral("KEYPADGRAPHICSIZE");
}

bool TmgrKeypadGraphicSize::Matches(const TKeypadGraphicSize& s) const {
    return Filter.IDList.isEmpty() || NumberInList(s.ID, Filter.IDList);
}

TKeypadGraphicSize* TmgrKeypadGraphicSize::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TKeypadGraphicSize& s) { return s.Description == code; });
}

// ---- pictures ---------------------------------------------------------------

const TKindDecl<TKeypadGraphic>& TKeypadGraphic::Kind() {
    using G = TKeypadGraphic;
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
    if (g->LogicalID == 0) {
        qint32 n = 0;
        try {
            n = GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, kHighestGraphicNumber, QString());
        } catch (const std::exception&) {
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
    for (int i = ntRoot; i <= ntKey; ++i)
        if (t == ReturnKeypadMenuNodeTypeAsChar(i))
            return TKeypadMenuNodeType(i);
    return ntMenu;
}

TKeypadMenuSortType ReturnCharAsKeypadMenuSortType(const QString& text) {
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

TKeypadMenu::TKeypadMenu() {
    DB = std::make_unique<TKeypadMenuDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

void TKeypadMenu::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TKeypadMenu*>(source);
    if (!s)
        return;
    KeypadID = s->KeypadID;
    NodeIndex = s->NodeIndex;
    RootNodeIndex = s->RootNodeIndex;
    NodeType = s->NodeType;
    ItemLogicalID = s->ItemLogicalID;
    Description = s->Description;
    SortType = s->SortType;
    Sticky = s->Sticky;
    LinkType = s->LinkType;
    LinkNodeIndex = s->LinkNodeIndex;
    TillDescription = s->TillDescription;
    KeyTypeID = s->KeyTypeID;
    DiscountAmount = s->DiscountAmount;
    Spare = s->Spare;
    Data = s->Data;
    HasPassword = s->HasPassword;
    PasswordText = s->PasswordText;
    FontSize = s->FontSize;
    FontBold = s->FontBold;
    FontColourID = s->FontColourID;
    Security = s->Security;
    MultiValues = s->MultiValues;
    KeypadGraphicID = s->KeypadGraphicID;
    KeySize = s->KeySize;
}

void TKeypadMenu::Clear() {
    TBASEObject::Clear();
    KeypadID = NodeIndex = RootNodeIndex = ItemLogicalID = LinkNodeIndex = KeyTypeID = 0;
    Spare = Data = FontSize = FontColourID = Security = KeypadGraphicID = KeySize = 0;
    NodeType = ntMenu;
    SortType = stNone;
    LinkType = ltNone;
    Description.clear();
    TillDescription.clear();
    PasswordText.clear();
    MultiValues.clear();
    Sticky = HasPassword = FontBold = false;
    DiscountAmount = 0;
}

void TKeypadMenu::Save() {
    if (KeypadID == 0)
        if (auto* m = dynamic_cast<TmgrKeypadMenu*>(OwnerManager); m && m->Keypad)
            KeypadID = m->Keypad->ID;
    TBASEObject::Save();
}

void TKeypadMenuDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"KeypadID", "NodeIndex", "RootNodeIndex", "NodeType", "ItemLogicalID", "Description",
                          "SortType", "Sticky", "LinkType", "LinkNodeIndex", "TillDescription", "KeyTypeID",
                          "DiscountAmount", "Spare", "Data", "HasPassword", "PasswordText", "FontSize", "FontBold",
                          "FontColourID", "Security", "MultiValues", "KeypadGraphicID", "KeySize"})
        lines.Add(QLatin1String(c));
}

void TKeypadMenuDB::SetObjectStrings(TSQLStrings& lines) {
    auto* n = static_cast<TKeypadMenu*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(n->KeypadID));
    lines.AddValue(SqlInt(n->NodeIndex));
    lines.AddValue(SqlInt(n->RootNodeIndex));
    lines.AddValue(SqlText(n->GetNodeTypeAsChar()));
    lines.AddValue(SqlInt(n->ItemLogicalID));
    lines.AddValue(SqlText(n->Description));
    lines.AddValue(SqlText(n->GetSortTypeAsChar()));
    lines.AddValue(SqlBool(n->Sticky));
    lines.AddValue(SqlText(n->GetLinkTypeAsChar()));
    lines.AddValue(SqlInt(n->LinkNodeIndex));
    lines.AddValue(SqlText(n->TillDescription));
    lines.AddValue(SqlInt(n->KeyTypeID));
    if (!std::isfinite(n->DiscountAmount))
        lines.Refuse(QStringLiteral("The menu node's discount amount is not a number."));
    lines.AddValue(SqlFloat(n->DiscountAmount));
    lines.AddValue(SqlInt(n->Spare));
    lines.AddValue(SqlInt(n->Data));
    lines.AddValue(SqlBool(n->HasPassword));
    lines.AddValue(SqlText(n->PasswordText));
    lines.AddValue(SqlInt(n->FontSize));
    lines.AddValue(SqlBool(n->FontBold));
    lines.AddValue(SqlInt(n->FontColourID));
    lines.AddValue(SqlInt(n->Security));
    lines.AddValue(SqlText(n->MultiValues));
    lines.AddValue(SqlInt(n->KeypadGraphicID));
    lines.AddValue(SqlInt(n->KeySize));
}

void TKeypadMenuDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* n = static_cast<TKeypadMenu*>(OwnerObject());
    auto f = [&](const char* c) { return FieldByLatin1Name(query, c); };
    n->KeypadID = f("KeypadID").AsInteger();
    n->NodeIndex = f("NodeIndex").AsInteger();
    n->RootNodeIndex = f("RootNodeIndex").AsInteger();
    n->SetNodeTypeAsChar(f("NodeType").AsString());
    n->ItemLogicalID = f("ItemLogicalID").AsInteger();
    n->Description = f("Description").AsString();
    n->SetSortTypeAsChar(f("SortType").AsString());
    n->Sticky = f("Sticky").AsBoolean();
    n->SetLinkTypeAsChar(f("LinkType").AsString());
    n->LinkNodeIndex = f("LinkNodeIndex").AsInteger();
    n->TillDescription = f("TillDescription").AsString();
    n->KeyTypeID = f("KeyTypeID").AsInteger();
    n->DiscountAmount = f("DiscountAmount").AsFloat();
    n->Spare = f("Spare").AsInteger();
    n->Data = f("Data").AsInteger();
    n->HasPassword = f("HasPassword").AsBoolean();
    n->PasswordText = f("PasswordText").AsString();
    n->FontSize = f("FontSize").AsInteger();
    n->FontBold = f("FontBold").AsBoolean();
    n->FontColourID = f("FontColourID").AsInteger();
    n->Security = f("Security").AsInteger();
    n->MultiValues = f("MultiValues").AsString();
    n->KeypadGraphicID = f("KeypadGraphicID").AsInteger();
    n->KeySize = f("KeySize").AsInteger();
}

void TKeypadMenuDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrKeypadMenu*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TKeypadMenuDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrKeypadMenu*>(OwnerManager());
    if (!m)
        return;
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

TmgrKeypadMenu::TmgrKeypadMenu() {
    DB = std::make_unique<TKeypadMenuDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TmgrKeypadMenu::LoadFromReferenceObject(const TBASEObject* object) {
    auto* n = dynamic_cast<const TKeypadMenu*>(object);
    if (!n)
        return;
    const TfltKeypadMenu& f = Filter;
    if (!TObjectFilter::MatchInteger(f.KeypadID, n->KeypadID) || !TObjectFilter::MatchInteger(f.NodeIndex, n->NodeIndex) ||
        !TObjectFilter::MatchInteger(f.RootNodeIndex, n->RootNodeIndex))
        return;
    if (f.KeypadLogicalID != 0) {
        TKeypad keypad;
        keypad.LogicalID = f.KeypadLogicalID;
        keypad.MatchByKey = true;
        keypad.Load();
        if (keypad.ID == 0 || keypad.ID != n->KeypadID)
            return;
    }
    if (!f.IDList.isEmpty() && !NumberInList(n->ID, f.IDList))
        return;
    Add()->Assign(n);
}

bool KeypadMenuNameExists(qint32 id, const QString& name) {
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
    using K = TColumnKind;
    DeclareKindTable<TKeyType>();
    DeclareKindTable<TKeypadGraphicSize>();
    DeclareKindTable<TKeypadGraphic>();
    TTableDecl menu{kKeypadMenuTable, {}, {}};
    auto I = [&](const char* n) { menu.columns.push_back({QLatin1String(n), K::Integer, 0}); };
    auto T = [&](const char* n, int w) { menu.columns.push_back({QLatin1String(n), K::Text, w}); };
    auto Y = [&](const char* n) { menu.columns.push_back({QLatin1String(n), K::Flag, 0}); };
    I("KeypadID"), I("NodeIndex"), I("RootNodeIndex"), T("NodeType", 1), I("ItemLogicalID"), T("Description", 50);
    T("SortType", 1), Y("Sticky"), T("LinkType", 1), I("LinkNodeIndex"), T("TillDescription", 50), I("KeyTypeID");
    menu.columns.push_back({QStringLiteral("DiscountAmount"), K::Float, 0});
    I("Spare"), I("Data"), Y("HasPassword"), T("PasswordText", 50), I("FontSize"), Y("FontBold"), I("FontColourID");
    I("Security"), T("MultiValues", 255), I("KeypadGraphicID"), I("KeySize");
    DeclareMergedTable(menu);
    if (!KeyTypeRef) {
        KeyTypeRef = new TmgrKeyType();
        KeyTypeRef->SetAsReference();
    }
    if (!KeypadGraphicSizeRef) {
        KeypadGraphicSizeRef = new TmgrKeypadGraphicSize();
        KeypadGraphicSizeRef->SetAsReference();
    }
    if (!KeypadMenuRef) {
        KeypadMenuRef = new TmgrKeypadMenu();
        KeypadMenuRef->SetAsReference();
    }
}

void RemoveKeypadPartKinds() {
    delete KeypadMenuRef;
    KeypadMenuRef = nullptr;
    delete KeypadGraphicSizeRef;
    KeypadGraphicSizeRef = nullptr;
    delete KeyTypeRef;
    KeyTypeRef = nullptr;
}

} // namespace objects::venue
