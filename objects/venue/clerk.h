#pragma once
// Clerks (tblClerk): the staff who operate tills and the back office, each
// with a number the tills know (LogicalID), a clerk type that grants access
// areas, a numeric password and a charge balance. A removed clerk stays in
// the table with IsDeleted 'Y'. Saving with SendTillUpdate queues kind 1012
// (withdraw the number the clerk was loaded with) when the number changed
// or the clerk was removed, then kind 12 with the current number.
//
// Passwords: the tills check them, so they are stored as entered; they
// never reach a log, a shown statement or a list text.
//
// The access check guards back-office requests: CheckAccess asks the
// database by the clerk's ID whether the type stored for that clerk has the
// area (one statement, no cache; a stored clerk without a type has none);
// a clerk never stored (ID 0) passes. ClerkHasRights adds the log-on dialog
// (main thread only).
//
// Threads: CheckAccess on any thread (the thread's own connection);
// ClerkRef shared under the framework's locking.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/clerktype.h"

class QWidget;

namespace objects::venue {

inline const QString kClerkTable = QStringLiteral("tblClerk");

class TClerk;

class TClerkDB : public framework::bo::TKindDB<TClerk> {
public:
    explicit TClerkDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // The row's number is the number the clerk was loaded with.
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TClerk : public framework::bo::TKindObject<TClerk, TClerkDB> {
public:
    static const framework::bo::TKindDecl<TClerk>& Kind();
    TClerk();
    qint32 LogicalID = 0;
    QString FullName;
    TClerkType ClerkType;
    QString Password;
    QStringList Address;
    QString PhoneHome;
    QString PhoneOther;
    double Balance = 0;
    double CreditLimit = 0;
    QStringList Notes;
    bool IsDeleted = false;
    qint32 LoadedLogicalID = 0;
    bool SendTillUpdate = false;

    void Save() override;
    QString DisplayString() const override { return FullName; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    // The clerk type, loaded from its reference first when it is not.
    TClerkType& GetClerkType();
    void SetClerkType(const TClerkType& type) { ClerkType.Assign(&type); }
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;

protected:
    void AssignRest(const TClerk& source) override {
        LoadedLogicalID = source.LoadedLogicalID;
        SendTillUpdate = source.SendTillUpdate;
    }
    void ClearRest() override {
        LoadedLogicalID = 0;
        SendTillUpdate = false;
    }
};

class TClerkGUI : public framework::bo::TBASEObjectGUI {
public:
    explicit TClerkGUI(framework::bo::TABSTRACTObject* owner) : framework::bo::TBASEObjectGUI(owner) { ShowRemovedAsInactive = true; }
    void CopyToListItem(QList<QStandardItem*>& row) override;
};

class TfltClerk : public framework::bo::TObjectFilter {
public:
    QString IDList;
    bool ExcludeIDList = false;
    QString LogicalIDList;
    QString FullNameLike;
    QString FullName;
    framework::bo::TBooleanFilter AccessArea1 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter AccessArea2 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter AccessArea3 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter AccessArea18 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter AccessArea14 = framework::bo::bfUnfiltered;
    // Not owned: clerks whose type has no department or this one.
    const framework::bo::TBASEObject* Department = nullptr;
    // Not owned: clerks whose type is not linked to this location.
    const TLocation* Location = nullptr;
    void Clear();
};

class TmgrClerk : public framework::bo::TKindManager<TClerk, TClerkDB> {
public:
    TmgrClerk();
    TfltClerk Filter;
    TClerk* ObjectByLogicalID(qint32 logicalID);
    // Exact, case-sensitive, no trimming.
    TClerk* ObjectByFullName(const QString& name);

protected:
    // The filter as the select applies it.
    bool Matches(const TClerk& clerk) const override;
};

extern TmgrClerk* ClerkRef;

bool ClerkNameExists(qint32 id, const QString& fullName);
// Rows with IsDeleted NULL count as not deleted.
bool ClerkLogicalIDExists(qint32 id, qint32 logicalID);
QString ClerkDescriptionByLogicalID(qint32 logicalID);

// True for a clerk never stored (ID 0); otherwise whether the clerk type
// stored for the clerk with that ID has the access area.
bool CheckAccess(const TClerk& clerk, qint32 accessAreaID);
// CheckAccess, and when it fails with an area name: the message, the
// log-on dialog (modal, owned by owner) and the check of the clerk who
// logged on. The caller's clerk is never changed. Main thread.
bool ClerkHasRights(const QString& areaName, qint32 accessAreaID, const TClerk& clerk, QWidget* owner);

// A stored password as the tills read it: the digits of a whole number of
// 1-11 digits (blanks around allowed) as its value; none for anything else
// (empty, blanks, letters, more digits).
std::optional<qint64> PasswordNumber(const QString& stored);

void InstallClerkKinds();
void RemoveClerkKinds();

} // namespace objects::venue
