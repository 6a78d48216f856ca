#pragma once
// What keypad keys are made of: key types (tblKeyType), picture sizes
// (tblKeypadGraphicSize), pictures (tblKeypadGraphic) and the menu tree of a
// keypad (tblKeypadMenu, one row per node).
//
// Menu tree: a node is known within its keypad by NodeIndex and hangs under
// the node whose NodeIndex is its RootNodeIndex; LinkType and LinkNodeIndex
// point to another node of the same keypad.
//
// A picture takes the lowest free number from 1 to 100 the first time its
// row is written; with all hundred in use the save fails with a message.
// Node passwords keep their stored form (the tills need it) and never reach
// a log or a list text.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"

namespace objects::venue {

inline const QString kKeyTypeTable = QStringLiteral("tblKeyType");
inline const QString kKeypadGraphicSizeTable = QStringLiteral("tblKeypadGraphicSize");
inline const QString kKeypadGraphicTable = QStringLiteral("tblKeypadGraphic");
inline const QString kKeypadMenuTable = QStringLiteral("tblKeypadMenu");

inline constexpr qint32 kHighestGraphicNumber = 100;

// ---- key types ------------------------------------------------------------

class TKeyType;
using TKeyTypeDB = framework::bo::TKindDB<TKeyType>;

class TKeyType : public framework::bo::TKindObject<TKeyType> {
public:
    static const framework::bo::TKindDecl<TKeyType>& Kind();
    TKeyType();
    QString Code; // in memory only
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TKeyType& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrKeyType : public framework::bo::TKindManager<TKeyType> {
public:
    TmgrKeyType();
    TKeyType* ObjectByCode(const QString& code);
};

extern TmgrKeyType* KeyTypeRef;

// ---- picture sizes --------------------------------------------------------

class TKeypadGraphicSize;

class TKeypadGraphicSizeDB : public framework::bo::TKindDB<TKeypadGraphicSize> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TKeypadGraphicSize : public framework::bo::TKindObject<TKeypadGraphicSize, TKeypadGraphicSizeDB> {
public:
    static const framework::bo::TKindDecl<TKeypadGraphicSize>& Kind();
    TKeypadGraphicSize();
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TfltKeypadGraphicSize : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrKeypadGraphicSize : public framework::bo::TKindManager<TKeypadGraphicSize, TKeypadGraphicSizeDB> {
public:
    TmgrKeypadGraphicSize();
    TfltKeypadGraphicSize Filter;
    // Exact description.
    TKeypadGraphicSize* ObjectByCode(const QString& code);

protected:
    bool Matches(const TKeypadGraphicSize& size) const override;
};

extern TmgrKeypadGraphicSize* KeypadGraphicSizeRef;

// ---- pictures ---------------------------------------------------------------

class TKeypadGraphic;

class TKeypadGraphicDB : public framework::bo::TKindDB<TKeypadGraphic> {
public:
    using TKindDB::TKindDB;
    // Gives a picture without a number the lowest free one first.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    // The sizes are read first: the rows are copied out of them.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
};

class TKeypadGraphic : public framework::bo::TKindObject<TKeypadGraphic, TKeypadGraphicDB> {
public:
    static const framework::bo::TKindDecl<TKeypadGraphic>& Kind();
    TKeypadGraphic() : TKindObject(nullptr) {}
    QString Description;
    TKeypadGraphicSize KeypadGraphicSize;
    QString GraphicPath;
    qint32 LogicalID = 0;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrKeypadGraphic : public framework::bo::TKindManager<TKeypadGraphic, TKeypadGraphicDB> {
public:
    TmgrKeypadGraphic() : TKindManager(nullptr) {}
};

// ---- menu nodes -------------------------------------------------------------

enum TKeypadMenuNodeType { ntRoot, ntMenu, ntCategory, ntProduct, ntKey };
enum TKeypadMenuSortType { stNone, stAscending, stDescending };
enum TKeypadMenuLinkType { ltNone, ltMenu, ltCategory };

QString ReturnKeypadMenuNodeTypeAsChar(int type);
QString ReturnKeypadMenuSortTypeAsChar(int type);
QString ReturnKeypadMenuLinkTypeAsChar(int type);
// Letters compare upper-cased; anything else gives ntMenu, stNone, ltNone.
TKeypadMenuNodeType ReturnCharAsKeypadMenuNodeType(const QString& text);
TKeypadMenuSortType ReturnCharAsKeypadMenuSortType(const QString& text);
TKeypadMenuLinkType ReturnCharAsKeypadMenuLinkType(const QString& text);

class TKeypadMenu;

class TKeypadMenuDB : public framework::bo::TKindDB<TKeypadMenu> {
public:
    using TKindDB::TKindDB;
    // Refuses a discount amount that is not a number.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TKeypadMenu : public framework::bo::TKindObject<TKeypadMenu, TKeypadMenuDB> {
public:
    static const framework::bo::TKindDecl<TKeypadMenu>& Kind();
    TKeypadMenu();
    qint32 KeypadID = 0;
    qint32 NodeIndex = 0;
    qint32 RootNodeIndex = 0;
    TKeypadMenuNodeType NodeType = ntMenu;
    qint32 ItemLogicalID = 0;
    QString Description;
    TKeypadMenuSortType SortType = stNone;
    bool Sticky = false;
    TKeypadMenuLinkType LinkType = ltNone;
    qint32 LinkNodeIndex = 0;
    QString TillDescription;
    qint32 KeyTypeID = 0;
    double DiscountAmount = 0;
    qint32 Spare = 0;
    qint32 Data = 0;
    bool HasPassword = false;
    QString PasswordText;
    qint32 FontSize = 0;
    bool FontBold = false;
    qint32 FontColourID = 0;
    qint32 Security = 0;
    QString MultiValues;
    qint32 KeypadGraphicID = 0;
    qint32 KeySize = 0;

    // A node without a keypad takes its manager's keypad first.
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    QString GetNodeTypeAsChar() const { return ReturnKeypadMenuNodeTypeAsChar(NodeType); }
    void SetNodeTypeAsChar(const QString& t) { NodeType = ReturnCharAsKeypadMenuNodeType(t); }
    QString GetSortTypeAsChar() const { return ReturnKeypadMenuSortTypeAsChar(SortType); }
    void SetSortTypeAsChar(const QString& t) { SortType = ReturnCharAsKeypadMenuSortType(t); }
    QString GetLinkTypeAsChar() const { return ReturnKeypadMenuLinkTypeAsChar(LinkType); }
    void SetLinkTypeAsChar(const QString& t) { LinkType = ReturnCharAsKeypadMenuLinkType(t); }

protected:
    void ClearRest() override { NodeType = ntMenu; }
};

class TfltKeypadMenu : public framework::bo::TObjectFilter {
public:
    qint32 KeypadID = 0;
    qint32 KeypadLogicalID = 0;
    qint32 NodeIndex = 0;
    qint32 RootNodeIndex = 0;
    QString IDList;
    void Clear() {
        KeypadID = KeypadLogicalID = NodeIndex = RootNodeIndex = 0;
        IDList.clear();
    }
};

class TmgrKeypadMenu : public framework::bo::TKindManager<TKeypadMenu, TKeypadMenuDB> {
public:
    TmgrKeypadMenu();
    TfltKeypadMenu Filter;
    framework::bo::TBASEObject* Keypad = nullptr; // not owned

protected:
    bool Matches(const TKeypadMenu& n) const override;
};

extern TmgrKeypadMenu* KeypadMenuRef;

bool KeypadMenuNameExists(qint32 id, const QString& name);
bool KeyTypeNameExists(qint32 id, const QString& name);
bool KeypadGraphicNameExists(qint32 id, const QString& name);

void InstallKeypadPartKinds();
void RemoveKeypadPartKinds();

} // namespace objects::venue
