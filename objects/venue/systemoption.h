#pragma once
// Numbered system options (tblSystemOption), named text options
// (tblSystemOptionText) and the tab switches of the module dialogs
// (tblDialogTabState, with the 53-switch record TDialogTabDisplay).
//
// Options are read from memory: SystemOptionRef holds every row sorted by
// ID and is read again only after a set through it or when the table is
// reported dirty. SystemOptionValueByID and SetSystemOptionValueByID may be
// called from any thread: the reference is loaded under one lock of this
// unit, and a read looks up a sorted copy of the values one load left,
// never a half-loaded list.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"

namespace objects {

inline const QString kSystemOptionTable = QStringLiteral("tblSystemOption");
inline const QString kSystemOptionTextTable = QStringLiteral("tblSystemOptionText");
inline const QString kDialogTabStateTable = QStringLiteral("tblDialogTabState");

class TSystemOption;
using TSystemOptionDB = framework::bo::TKindDB<TSystemOption>;

class TSystemOption : public framework::bo::TKindObject<TSystemOption> {
public:
    static const framework::bo::TKindDecl<TSystemOption>& Kind();
    TSystemOption();
    QString Value;
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrSystemOption : public framework::bo::TKindManager<TSystemOption> {
public:
    TmgrSystemOption();
    // The first option whose Description, trimmed, equals the code exactly.
    TSystemOption* ObjectByCode(const QString& code);
    QString GetValueByCode(const QString& code);
    // Changes the value in memory; the caller saves.
    void SetValueByCode(const QString& code, const QString& value);
};

extern TmgrSystemOption* SystemOptionRef;

QString SystemOptionValueByID(qint32 id);
// False, and nothing written, when there is no option of that number.
bool SetSystemOptionValueByID(qint32 id, const QString& value);
QString SystemOptionValueByCode(const QString& code);
bool SystemOptionNameExists(qint32 id, const QString& description);
// Named text options.
bool SystemOptionTextNameExists(qint32 id, const QString& description);
QString SystemOptionTextValueByCode(const QString& code);
// Updates every row of that description, or inserts one; false when the
// statement failed.
bool SetSystemOptionTextValueByCode(const QString& code, const QString& value);

// ---- dialog tab switches

class TDialogTabState;

class TDialogTabStateDB : public framework::bo::TKindDB<TDialogTabState> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override;
};

class TDialogTabState : public framework::bo::TKindObject<TDialogTabState, TDialogTabStateDB> {
public:
    static const framework::bo::TKindDecl<TDialogTabState>& Kind();
    TDialogTabState();
    bool Available = true;
    QString TabName;
    QString DisplayString() const override { return TabName; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void ClearRest() override { Available = true; }
};

class TmgrDialogTabState : public framework::bo::TKindManager<TDialogTabState, TDialogTabStateDB> {
public:
    TmgrDialogTabState();
    TDialogTabState* ObjectByTabName(const QString& tabName);
    bool GetAvailableByTabName(const QString& tabName);
    void SetAvailableByTabName(const QString& tabName, bool available);
};

extern TmgrDialogTabState* DialogTabStateRef;

// True when the tab has no row.
bool DialogTabAvailableByTabName(const QString& tabName);
// Updates the tab's row or inserts one; true.
bool SetAvailableByTabName(const QString& tabName, bool available);
bool DialogTabNameExists(qint32 id, const QString& tabName);

// The location-type tab's stored name; the location module reads this one.
inline const QString kLocationTypeTab = QStringLiteral("ddLocType");

class TDialogTabDisplay {
public:
    enum Group { Stock = 0, Events, SuiteCatering, Vending, PurchaseOrders, Locations, Members, Keypads, GroupCount };
    // The tab names of a group, item 1 first.
    static const QStringList& TabNames(int group);

    void Load();
    // Writes one group (0 to 7); any other number writes nothing. The
    // group's rows are looked up once, then each is written.
    void Save(int group);
    void Clear() {}

    bool GetItem(int group, int n) const;
    void SetItem(int group, int n, bool on);
    bool GetStockItem(int n) const { return GetItem(Stock, n); }
    void SetStockItem(int n, bool on) { SetItem(Stock, n, on); }
    bool GetEventItem(int n) const { return GetItem(Events, n); }
    void SetEventItem(int n, bool on) { SetItem(Events, n, on); }
    bool GetSuiteItem(int n) const { return GetItem(SuiteCatering, n); }
    void SetSuiteItem(int n, bool on) { SetItem(SuiteCatering, n, on); }
    bool GetVendingItem(int n) const { return GetItem(Vending, n); }
    void SetVendingItem(int n, bool on) { SetItem(Vending, n, on); }
    bool GetPurchaseItem(int n) const { return GetItem(PurchaseOrders, n); }
    void SetPurchaseItem(int n, bool on) { SetItem(PurchaseOrders, n, on); }
    bool GetLocationItem(int n) const { return GetItem(Locations, n); }
    void SetLocationItem(int n, bool on) { SetItem(Locations, n, on); }
    bool GetMemberItem(int n) const { return GetItem(Members, n); }
    void SetMemberItem(int n, bool on) { SetItem(Members, n, on); }
    bool GetKeypadItem(int n) const { return GetItem(Keypads, n); }
    void SetKeypadItem(int n, bool on) { SetItem(Keypads, n, on); }

private:
    bool items_[GroupCount][13] = {};
};

void InstallSystemOptionKinds();
void RemoveSystemOptionKinds();

} // namespace objects
