#pragma once
// Volunteer types (tblVolunteerType): a kind of volunteer and the body behind
// it, with its department, address, three contacts, business number, ledger
// code and notes. Removing one marks it IsDeleted = 'Y'; managers (and the
// reference VolunteerTypeRef) list only those not deleted, while
// VolunteerTypeNameExists counts deleted rows too. Notes are stored as their
// lines each followed by "<C!R>".
//
// Threads: as bobject.h.

#include <array>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects::suites {

inline const QString kVolunteerTypeTable = QStringLiteral("tblVolunteerType");

struct TVolunteerContact {
    QString Name, Phone, Fax, Mobile, Pager, Email, Web;
};

class TVolunteerType;
class TVolunteerTypeDB : public framework::bo::TKindDB<TVolunteerType> {
public:
    explicit TVolunteerTypeDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  ORDER BY Description ")); }
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
};

class TVolunteerType : public framework::bo::TKindObject<TVolunteerType, TVolunteerTypeDB> {
public:
    static const framework::bo::TKindDecl<TVolunteerType>& Kind();
    TVolunteerType();
    QString Code, Description;
    qint32 DepartmentID = 0;
    QString AddressLine1, AddressLine2, AddressLine3, State, Postcode;
    std::array<TVolunteerContact, 3> Contacts;
    QString ABN, GeneralLedger;
    QStringList Notes;
    bool IsDeleted = false;
    QString DisplayString() const override { return Description; }
    // Same code, letter case counting.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TfltVolunteerType : public framework::bo::TObjectFilter {
public:
    QString IDList;
    qint32 DepartmentID = 0;
    framework::bo::TBooleanFilter IsDeleted = framework::bo::bfFilterNo;
    // Keeps the ID list.
    void Clear() {
        DepartmentID = 0;
        IsDeleted = framework::bo::bfFilterNo;
    }
};

class TmgrVolunteerType : public framework::bo::TKindManager<TVolunteerType, TVolunteerTypeDB> {
public:
    TmgrVolunteerType();
    TfltVolunteerType Filter;
    TVolunteerType* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TVolunteerType& t) const override;
};

extern TmgrVolunteerType* VolunteerTypeRef;
bool VolunteerTypeNameExists(qint32 id, const QString& description);

void InstallVolunteerTypeKind();
void RemoveVolunteerTypeKind();

} // namespace objects::suites
