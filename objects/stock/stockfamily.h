#pragma once
// Stock families (tblStockFamily): a named set of stock items defined by
// links to groups, categories and single items (tblStockFamilyGroup,
// tblStockFamilyCategory, tblStockFamilyStock). The back office resolves
// the links into the member list tblStockFamilyItem (procedures below);
// this unit writes the family row and the link lists.
//
// Saving a family whose LinksChanged is set queues its till update and
// sends the three link lists. The single-item list goes whole: the call's
// text (what the log shows) keeps the four-part form of 3000-character
// parts cut at a comma and says when more followed, but the values bound
// carry every id (the fourth part holds the rest).
//
// Procedures (procedure host, one transaction each):
//   sp_tblStockFamilyGroup_Update (family, ids)     the family's group links
//   sp_tblStockFamilyCategory_Update (family, ids)  become the listed ids
//   sp_tblStockFamilyStock_Update (family, p1..p4)  (the parts joined by ",");
//     entries that are no number are left out. Each then resolves the
//     members: the linked items, the items of the linked categories and of
//     the categories of the linked groups, items not deleted, each once.
//   sp_tblTillUpdate_AddStockFamily (family)        kind 50 with the
//     family's id for every till (when no other body is registered).

#include <memory>
#include <vector>

#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects {

namespace venue {
class TDepartment;
}

inline const QString kStockFamilyTable = QStringLiteral("tblStockFamily");
constexpr qint32 kTillUpdateStockFamily = 50;
constexpr int kFamilyListPartLength = 3000;

// The four parts of a list as the call's text shows them: each part ends
// before the first comma at or after position 3000 (counted from 1) of what
// is left; more is true when text followed the fourth part.
QStringList FamilyListParts(const QString& list, bool* more = nullptr);

class TStockFamily;
class TStockFamilyItem;
class TmgrStockFamilyItem;
class TmgrStockFamily;
class TmgrStockCategory;
class TStock;
class TStockFamilyDB : public framework::bo::TKindDB<TStockFamily> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockFamily : public framework::bo::TKindObject<TStockFamily, TStockFamilyDB> {
public:
    static const framework::bo::TKindDecl<TStockFamily>& Kind();
    TStockFamily();
    ~TStockFamily() override;
    QString Description;
    QStringList Comments;
    qint32 DepartmentID = 0;
    QString CategoryIDs, GroupIDs, StockIDs;
    bool LinksChanged = false;
    void Save() override;
    void SetRemoved() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // The family's department: DepartmentID is what is stored; the
    // department is read on first use and again once DepartmentID changed.
    venue::TDepartment& GetDepartment();
    // Takes a copy of the department, and its id.
    void SetDepartment(const venue::TDepartment& department);
    // The link targets as stored, comma-separated in row order.
    QString GetStockFamilyGroupIDs();
    QString GetStockFamilyCategoryIDs();
    QString GetStockFamilyFamilyIDs();
    QString GetStockFamilyStockIDs();
    // Member stock ids, from tblStockFamilyItem.
    QList<qint32> MemberStockIDs();
    // The stock is a member, but through a group, category or family link
    // only: no direct link of its own.
    bool StockAssignedByInheritance(qint32 stockID);
    // A member row for the stock in tblStockFamilyItem.
    bool StockExistsInItems(qint32 stockID);

    // The members (tblStockFamilyItem), read when the subjects are
    // activated. Edits in memory are never stored: a reload reads the rows
    // again.
    std::unique_ptr<TmgrStockFamilyItem> Items;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // The members, read first when the subjects are not active.
    TmgrStockFamilyItem& GetItems();

    QString GetCommentsAsString() const { return Comments.join(QStringLiteral("  ")); }
    // 1-based; null out of range.
    TStockFamilyItem* StockItem(int n);
    TStock* StockStub(int n);
    QString StockStubName(int n);
    // Up to count descriptions of members not removed, joined by " , ",
    // then " ..." when a member not removed follows.
    QString StockStubNames(int count);
    bool HasStockStub(const framework::bo::TBASEObject* stub);
    // Drops every member that is not a supplied item.
    void StripNonSuppliedItems();
    // The set operations on the members; a null argument does nothing.
    // Every other family's members, duplicates included.
    void ImportFamily(const TStockFamily* other);
    // Keeps only the members the other family has too.
    void ImportInclusiveFamily(TStockFamily* other);
    // The first family's members that every further family has (their
    // members as the caller loaded them).
    void ImportInclusiveFamilies(TmgrStockFamily* families);
    // Every stock of a transfer's items not removed: added when missing,
    // restored when removed. Anything but a stock transfer does nothing.
    void ImportStockTransferItems(framework::bo::TBASEObject* transfer);
    // The members' categories into the list: a missing one is read and
    // added, a removed one restored.
    void ExportCategories(TmgrStockCategory* categories);

protected:
    void AssignRest(const TStockFamily& s) override;
    void ClearRest() override;

private:
    std::unique_ptr<venue::TDepartment> department_;
};

class TfltStockFamily : public framework::bo::TObjectFilter {
public:
    void Clear() { IDList.clear(); DepartmentID = 0; }
    QString IDList;
    qint32 DepartmentID = 0;
};

class TmgrStockFamily : public framework::bo::TKindManager<TStockFamily, TStockFamilyDB> {
public:
    TmgrStockFamily();
    TfltStockFamily Filter;
    // The first family in the list whose description is the text exactly,
    // letter case included; the list is not loaded for it.
    TStockFamily* ObjectByDescription(const QString& text) const {
        return FirstWhere([&](const TStockFamily& f) { return f.Description == text; });
    }

protected:
    bool Matches(const TStockFamily& f) const override;
};

extern TmgrStockFamily* StockFamilyRef;

bool StockFamilyNameExists(qint32 id, const QString& name);
void StockFamilyAddTillUpdate_ByStockFamily(qint32 familyID);
void StockFamilyAddTillUpdate_ByGroup(qint32 groupA, qint32 groupB);
void StockFamilyAddTillUpdate_ByCategory(qint32 categoryA, qint32 categoryB, qint32 groupID);

// The family table's declaration for the set-up step, the one every user of
// the table takes (kept in stockfamilytable.cpp, so a user that needs only
// the table links nothing else of this unit). Columns another kind declared
// for the table stay.
void DeclareStockFamilyTable();

void InstallStockFamilyKind();
void RemoveStockFamilyKind();

} // namespace objects
