#pragma once
// Groups (tblGroup) and stock categories (tblCategory) as business objects,
// their managers and filters, and the global references GroupRef and
// CategoryRef (the category reference also holds the till constants).
//
// Categories with logical numbers 0, 253, 254 and 255 are till constants:
// a cleared category filter leaves them out. Deleting either kind is a
// soft delete (IsDeleted 'Y'). Saving a group or a category with
// TillUpdateRequired queues the category till updates (kind 10, the
// category's ID) for every till.
//
// Links: each category has two links, to another category ("C") or to a
// stock item ("S"), held by ID. A link to a product of the category itself,
// or a chain of category links back to it, is refused when a category is
// assigned ("Error in assigning category links" / "Error in assigning stock
// links").
//
// Threads: objects belong to the caller's thread; the references are
// locked managers.

#include <memory>
#include <stdexcept>
#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects {

inline const QString kGroupTable = QStringLiteral("tblGroup");
inline const QString kCategoryTable = QStringLiteral("tblCategory");
inline const QString kCategoryModifierTable = QStringLiteral("tblCategoryModifier");

class TGroup;
class TGroupDB : public framework::bo::TKindDB<TGroup> {
public:
    explicit TGroupDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TGroup : public framework::bo::TKindObject<TGroup, TGroupDB> {
public:
    static const framework::bo::TKindDecl<TGroup>& Kind();
    TGroup();
    qint32 LogicalID = 0;
    QString Description;
    qint32 DepartmentID = 0;
    bool IsDeleted = false;
    bool TillUpdateRequired = false;
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    bool LogicalIDExistsInIDList(const QString& list) const;

protected:
    // Assigned, not cleared.
    void AssignRest(const TGroup& s) override { TillUpdateRequired = s.TillUpdateRequired; }
};

class TfltGroup : public framework::bo::TObjectFilter {
public:
    TfltGroup() { Clear(); }
    void Clear();
    QString LogicalIDs;
    QString Description;
    qint32 DepartmentID = 0;
    framework::bo::TBooleanFilter LogicalIDFilter = framework::bo::bfFilterYes;
    framework::bo::TBooleanFilter DeletedFilter = framework::bo::bfFilterNo;
    bool Matches(const TGroup& g) const;
};

class TmgrGroup : public framework::bo::TKindManager<TGroup, TGroupDB> {
public:
    TmgrGroup();
    TfltGroup Filter;
    TGroup* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TGroup& g) const override { return Filter.Matches(g); }
};

enum TCategoryLinkType : quint8 { ltUnknown = 0, ltCategory = 1, ltStock = 2 };
QString CategoryLinkTypeAsString(TCategoryLinkType type);
TCategoryLinkType CategoryLinkTypeFromString(const QString& text);

struct TStockCategoryLink {
    TCategoryLinkType LinkType = ltUnknown;
    qint32 LinkID = 0;
    void Clear() { LinkType = ltUnknown; LinkID = 0; }
};

class ECategoryLinks : public std::runtime_error {
public:
    explicit ECategoryLinks(const QString& text) : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

class TmgrStockCategoryModifier;

class TStockCategory;
class TStockCategoryDB : public framework::bo::TKindDB<TStockCategory> {
public:
    explicit TStockCategoryDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockCategory : public framework::bo::TKindObject<TStockCategory, TStockCategoryDB> {
public:
    static const framework::bo::TKindDecl<TStockCategory>& Kind();
    TStockCategory();
    ~TStockCategory() override;
    qint32 LogicalID = 0;
    QString Description;
    qint32 GroupID = 0;
    bool AutoAdd = true, Fractional = false, NonSale = false, Instruction = false;
    TStockCategoryLink Link1, Link2;
    QString ColourList, SizeList;
    bool IsDeleted = false;
    qint32 DefaultStockID = 0;
    bool TillUpdateRequired = false;
    qint32 PreviousGroupID = 0;
    qint32 RuleID = 0;
    // The category's modifiers in position order: a subject list, made and
    // read on first use (GetModifiers) and saved with the category.
    std::unique_ptr<TmgrStockCategoryModifier> Modifiers;

    // Throws ECategoryLinks when the source's links fail a check, before
    // anything is assigned.
    void Assign(const framework::bo::TBASEObject* source) override;
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    bool IsTillConstant() const;
    bool LogicalIDExistsInIDList(const QString& list) const;
    // False when a link chain of at most nine categories comes back to this
    // category, or a linked product belongs to it.
    bool ValidateCategoryLinks() const;
    bool ValidateStockLinks() const;

    TmgrStockCategoryModifier& GetModifiers();
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void AssignRest(const TStockCategory& s) override;
    void ClearRest() override;
};

class TfltStockCategory : public framework::bo::TObjectFilter {
public:
    TfltStockCategory() { Clear(); }
    void Clear();
    framework::bo::TBooleanFilter TillConstantFilter = framework::bo::bfFilterNo;
    QString LogicalIDs;
    QString Description;
    qint32 GroupID = 0;
    qint32 DepartmentID = 0;
    qint32 ExcludeDepartmentID = 0;
    framework::bo::TBooleanFilter LogicalIDFilter = framework::bo::bfFilterYes;
    framework::bo::TBooleanFilter DeletedFilter = framework::bo::bfFilterNo;
    bool Matches(const TStockCategory& c) const;
};

class TmgrStockCategory : public framework::bo::TKindManager<TStockCategory, TStockCategoryDB> {
public:
    TmgrStockCategory();
    TfltStockCategory Filter;
    // The copy skips the link checks: the stored links were checked when
    // they were assigned.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TStockCategory* ObjectByLogicalID(qint32 logicalID);
    TStockCategory* ObjectByDescription(const QString& text);
};

extern TmgrGroup* GroupRef;
extern TmgrStockCategory* CategoryRef;

bool GroupNameExists(qint32 id, const QString& name);
bool CategoryNameExists(qint32 id, const QString& name);
TStockCategory* CategoryByID(qint32 id);
// The category's modifiers (tblCategoryModifier) in position order as one
// text (TmgrStockCategoryModifier::GetDescriptionList).
QString CategoryModifierDescriptionList(qint32 categoryID);

void InstallStockCategoryKinds();
void RemoveStockCategoryKinds();

} // namespace objects
