#pragma once
// Restaurant tables a till opened (tblTable) and their items
// (tblTableItem). The till side's table messages and the event-day order
// handler read and write them, always through SQL (load-from-reference
// off). A table's items are its subject list: activate the subjects to
// load them, mark the list changed after editing, and the table's save
// writes its own row first and then the items with the table's ID.
//
// Both kinds update quietly: a row that a till dropped meanwhile passes
// (one log line, no box).
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"

namespace objects::venue {

inline const QString kTillTableTable = QStringLiteral("tblTable");
inline const QString kTillTableItemTable = QStringLiteral("tblTableItem");

class TmgrTillTableItem;

class TTillTable;
class TTillTableItem;

class TTillTableDB : public framework::bo::TKindDB<TTillTable> {
public:
    explicit TTillTableDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { QuietUpdate = true; }
    // The loader thread's update procedure runs on each row read.
    void NextObject2(framework::db::TBASEQuery& query, framework::bo::TManagerThread* thread, const QString& directorCode) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillTable : public framework::bo::TKindObject<TTillTable, TTillTableDB> {
public:
    static const framework::bo::TKindDecl<TTillTable>& Kind();
    TTillTable();
    ~TTillTable() override;
    qint32 LogicalID = 0;
    qint32 TotalValue = 0;
    qint32 LastPacket = 0;
    qint32 TillLogicalID = 0;
    qint32 ClerkLogicalID = 0;
    std::unique_ptr<TmgrTillTableItem> Items;

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;

protected:
    void ClearRest() override;
};

class TfltTillTable : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    qint32 MinimumLogicalID = 0;
    qint32 MaximumLogicalID = 0;
    // That clerk or till number or any lower one.
    qint32 ClerkLogicalID = 0;
    qint32 TillLogicalID = 0;
    void Clear();
};

class TmgrTillTable : public framework::bo::TKindManager<TTillTable, TTillTableDB> {
public:
    TmgrTillTable();
    TfltTillTable Filter;
    // The filter as the select applies it; the loader thread's update
    // procedure runs on each copy.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    void SortByLogicalID();
};

class TTillTableItemDB : public framework::bo::TKindDB<TTillTableItem> {
public:
    explicit TTillTableItemDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { QuietUpdate = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillTableItem : public framework::bo::TKindObject<TTillTableItem, TTillTableItemDB> {
public:
    static const framework::bo::TKindDecl<TTillTableItem>& Kind();
    TTillTableItem() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
    // The owning table, not owned; TableID is not read. An assigned item
    // keeps its own table when it has one.
    TTillTable* Table = nullptr;
    qint32 PLU = 0;
    qint32 Quantity = 0;
    qint32 Price = 0;
    qint32 State = 0;
    platform::TDateTime TimeOut = 0;
    qint32 PacketNumber = 0;
    qint32 SortOrder = 0;
    qint32 TillLogicalID = 0;
    qint32 TillPacketNumber = 0;

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrTillTableItem : public framework::bo::TKindManager<TTillTableItem, TTillTableItemDB> {
public:
    TmgrTillTableItem() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TTillTable* Table = nullptr; // the owning table; none loads every item
    void SortBySortOrder();
};

extern TmgrTillTable* TillTableRef;

bool TillTableLogicalIDExists(qint32 id, qint32 logicalID);
// tblTable keeps no Description: always false, and nothing is asked.
bool TillTableNameExists(qint32 id, const QString& description);

void InstallTillTableKinds();
void RemoveTillTableKinds();

} // namespace objects::venue
