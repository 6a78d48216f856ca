#pragma once
// Till hardware: terminal types (tblTerminalType, named by tills and
// keypads), port types (tblPortType, named twice by every till port) and the
// links of a till port to the stock categories it prints
// (tblTillPortCategory). The data-access library's row kind of
// tblTerminalType (tillkinds.h) reads the terminal type's declaration.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/venue/stockcategory.h"

namespace objects::venue {

inline const QString kTerminalTypeTable = QStringLiteral("tblTerminalType");
inline const QString kPortTypeTable = QStringLiteral("tblPortType");
inline const QString kTillPortCategoryTable = QStringLiteral("tblTillPortCategory");

// The terminal type whose tills run the menu system.
inline constexpr qint32 kMenuSystemTerminalType = 9;

// Terminal and port types have one shape: an in-memory Code (not stored,
// the key of ObjectMatch), Description and Disabled.
class THardwareType : public framework::bo::TBASEObject {
public:
    QString Code;
    QString Description;
    bool Disabled = false;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

template <class T>
class THardwareTypeOf : public framework::bo::TKindObject<T, framework::bo::TKindDB<T>, THardwareType> {
public:
    explicit THardwareTypeOf(framework::bo::TBASEObjectManager* reference) : framework::bo::TKindObject<T, framework::bo::TKindDB<T>, THardwareType>(reference) {}

protected:
    void ClearRest() override { this->Code.clear(); }
    void AssignRest(const T& s) override { this->Code = s.Code; }
};

class TTerminalType : public THardwareTypeOf<TTerminalType> {
public:
    static const framework::bo::TKindDecl<TTerminalType>& Kind();
    TTerminalType();
    bool GetUseMenuSystem() const { return ID == kMenuSystemTerminalType; }
};

class TPortType : public THardwareTypeOf<TPortType> {
public:
    static const framework::bo::TKindDecl<TPortType>& Kind();
    TPortType();
};

template <class T>
class TmgrHardwareType : public framework::bo::TKindManager<T> {
public:
    explicit TmgrHardwareType(framework::bo::TBASEObjectManager* reference, const QString& name) : framework::bo::TKindManager<T>(reference) {
        this->ReferenceName = name;
    }
    // Loads, then the first type of exactly that Code; null when none.
    T* ObjectByCode(const QString& text) {
        this->Load();
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (static_cast<T*>(o.get())->Code == text)
                return static_cast<T*>(o.get());
        return nullptr;
    }
};

class TmgrTerminalType : public TmgrHardwareType<TTerminalType> {
public:
    TmgrTerminalType();
};

class TmgrPortType : public TmgrHardwareType<TPortType> {
public:
    TmgrPortType();
};

extern TmgrTerminalType* TerminalTypeRef;
extern TmgrPortType* PortTypeRef;

bool TerminalTypeNameExists(qint32 id, const QString& description);
bool PortTypeNameExists(qint32 id, const QString& description);

// ---- till port categories ---------------------------------------------

class TTillPortCategory;

class TTillPortCategoryDB : public TNamesStockCategoriesDB<TTillPortCategory> {
public:
    using TNamesStockCategoriesDB::TNamesStockCategoriesDB;
    // A read link is selected.
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;

protected:
    // A list's rows take its port before they are read.
    void ListRowAdded(TTillPortCategory& link) override;
};

class TTillPortCategory : public framework::bo::TKindObject<TTillPortCategory, TTillPortCategoryDB> {
public:
    static const framework::bo::TKindDecl<TTillPortCategory>& Kind();
    TTillPortCategory();
    // The owning till port (not owned); written as its ID.
    framework::bo::TBASEObject* TillPort = nullptr;
    TStockCategory Category;
    // True for every link read or added; a link saved while false is deleted.
    bool Selected = false;
    QString DisplayString() const override { return Selected ? QStringLiteral("Y") : QStringLiteral("N"); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Save() override;

protected:
    void AssignRest(const TTillPortCategory& source) override { Selected = source.Selected; }
    void ClearRest() override { Selected = false; }
};

class TmgrTillPortCategory : public framework::bo::TKindManager<TTillPortCategory, TTillPortCategoryDB> {
public:
    TmgrTillPortCategory();
    framework::bo::TBASEObject* TillPort = nullptr; // set by the port; not owned
    // No load; the first link whose category has that category's ID.
    TTillPortCategory* ObjectByCategory(const TStockCategory& category) const;
    // The linked categories' logical numbers in list order, "5,7,3".
    QString GetLogicalIDList() const;
    // Marks removed the links whose category number the text does not hold
    // (compared by value) and adds the numbers it lacks; parts that are not
    // numbers, and numbers no category has, add nothing. Removed links stay
    // in the list until it is reloaded.
    void SetLogicalIDList(const QString& list);
    // The argument is a category's logical number.
    void AddCategoryStubByID(qint32 logicalID);
};

void InstallTerminalTypeKinds();
void RemoveTerminalTypeKinds();

} // namespace objects::venue
