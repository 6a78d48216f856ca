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

namespace {
template <class T>
T* first(TBASEObjectManager& m, const std::function<bool(const T&)>& match) {
    m.Load();
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (match(*static_cast<T*>(o.get())))
            return static_cast<T*>(o.get());
    return nullptr;
}
} // namespace

// ---- key types ------------------------------------------------------------

TKeyType::TKeyType() {
    DB = std::make_unique<TKeyTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = KeyTypeRef;
    LoadFromReferenceFlag = KeyTypeRef != nullptr;
}

void TKeyType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TKeyType*>(source)) {
        Code = s->Code;
        Description = s->Description;
    }
}

void TKeyType::Clear() {
    TBASEObject::Clear();
    Code.clear();
    Description.clear();
}

bool TKeyType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* k = dynamic_cast<const TKeyType*>(other);
    return k && k->Code == Code;
}

void TKeyTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
}

void TKeyTypeDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TKeyType*>(OwnerObject())->Description));
}

void TKeyTypeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    static_cast<TKeyType*>(OwnerObject())->Description = query.FieldByName(QStringLiteral("Description")).AsString();
}

void TKeyTypeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrKeyType*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrKeyType::TmgrKeyType() {
    DB = std::make_unique<TKeyTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = KeyTypeRef;
    LoadFromReferenceFlag = KeyTypeRef != nullptr;
    ReferenceName = QStringLiteral("KEYTYPE");
}

void TmgrKeyType::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* k = dynamic_cast<const TKeyType*>(object))
        Add()->Assign(k);
}

TKeyType* TmgrKeyType::ObjectByCode(const QString& code) {
    return first<TKeyType>(*this, [&](const TKeyType& k) { return k.Code == code; });
}

// ---- picture sizes --------------------------------------------------------

TKeypadGraphicSize::TKeypadGraphicSize() {
    DB = std::make_unique<TKeypadGraphicSizeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = KeypadGraphicSizeRef;
    LoadFromReferenceFlag = KeypadGraphicSizeRef != nullptr;
}

void TKeypadGraphicSize::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TKeypadGraphicSize*>(source))
        Description = s->Description;
}

void TKeypadGraphicSize::Clear() {
    TBASEObject::Clear();
    Description.clear();
}

void TKeypadGraphicSizeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
}

void TKeypadGraphicSizeDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TKeypadGraphicSize*>(OwnerObject())->Description));
}

void TKeypadGraphicSizeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    static_cast<TKeypadGraphicSize*>(OwnerObject())->Description =
        query.FieldByName(QStringLiteral("Description")).AsString();
}

void TKeypadGraphicSizeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrKeypadGraphicSize*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TKeypadGraphicSizeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrKeypadGraphicSize*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrKeypadGraphicSize::TmgrKeypadGraphicSize() {
    DB = std::make_unique<TKeypadGraphicSizeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = KeypadGraphicSizeRef;
    LoadFromReferenceFlag = KeypadGraphicSizeRef != nullptr;
    ReferenceName = QStringLiteral("KEYPADGRAPHICSIZE");
}

void TmgrKeypadGraphicSize::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TKeypadGraphicSize*>(object);
    if (!s || (!Filter.IDList.isEmpty() && !NumberInList(s->ID, Filter.IDList)))
        return;
    Add()->Assign(s);
}

TKeypadGraphicSize* TmgrKeypadGraphicSize::ObjectByCode(const QString& code) {
    return first<TKeypadGraphicSize>(*this, [&](const TKeypadGraphicSize& s) { return s.Description == code; });
}

// ---- pictures ---------------------------------------------------------------

TKeypadGraphic::TKeypadGraphic() {
    DB = std::make_unique<TKeypadGraphicDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    LoadFromReferenceFlag = false;
}

void TKeypadGraphic::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TKeypadGraphic*>(source)) {
        Description = s->Description;
        KeypadGraphicSize.Assign(&s->KeypadGraphicSize);
        GraphicPath = s->GraphicPath;
        LogicalID = s->LogicalID;
    }
}

void TKeypadGraphic::Clear() {
    TBASEObject::Clear();
    Description.clear();
    KeypadGraphicSize.Clear();
    GraphicPath.clear();
    LogicalID = 0;
}

void TKeypadGraphicDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "KeypadGraphicSizeID", "GraphicPath", "LogicalID"})
        lines.Add(QLatin1String(c));
}

void TKeypadGraphicDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TKeypadGraphic*>(OwnerObject());
    lines.Clear();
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
            lines.Refuse(QStringLiteral("Every keypad picture number from 1 to %1 is in use: the picture \"%2\" "
                                        "was not saved.")
                             .arg(kHighestGraphicNumber)
                             .arg(g->Description));
    }
    lines.AddValue(SqlText(g->Description));
    lines.AddValue(SqlInt(g->KeypadGraphicSize.ID));
    lines.AddValue(SqlText(g->GraphicPath));
    lines.AddValue(SqlInt(g->LogicalID));
}

void TKeypadGraphicDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* g = static_cast<TKeypadGraphic*>(OwnerObject());
    g->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    g->KeypadGraphicSize.Clear();
    g->KeypadGraphicSize.ID = query.FieldByName(QStringLiteral("KeypadGraphicSizeID")).AsInteger();
    if (KeypadGraphicSizeRef && g->KeypadGraphicSize.ID != 0) {
        auto lock = KeypadGraphicSizeRef->LockList();
        if (TBASEObject* s = KeypadGraphicSizeRef->ObjectByID(g->KeypadGraphicSize.ID))
            g->KeypadGraphicSize.Assign(s);
    }
    g->GraphicPath = query.FieldByName(QStringLiteral("GraphicPath")).AsString();
    g->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
}

void TKeypadGraphicDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrKeypadGraphic*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TKeypadGraphicDB::GetSelectSQL(TSQLStrings& lines) {
    if (KeypadGraphicSizeRef)
        KeypadGraphicSizeRef->Load();
    GetSelectSQLFromFields(lines);
}

TmgrKeypadGraphic::TmgrKeypadGraphic() {
    DB = std::make_unique<TKeypadGraphicDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    LoadFromReferenceFlag = false;
}

void TmgrKeypadGraphic::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* g = dynamic_cast<const TKeypadGraphic*>(object))
        Add()->Assign(g);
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
    DeclareMergedTable({kKeyTypeTable, {{QStringLiteral("Description"), K::Text, 50}}, {}});
    DeclareMergedTable({kKeypadGraphicSizeTable, {{QStringLiteral("Description"), K::Text, 50}}, {}});
    DeclareMergedTable({kKeypadGraphicTable,
                        {{QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("KeypadGraphicSizeID"), K::Integer},
                         {QStringLiteral("GraphicPath"), K::Text, 255},
                         {QStringLiteral("LogicalID"), K::Integer}},
                        {}});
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
