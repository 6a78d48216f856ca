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

using namespace framework::bo;

inline const QString kVolunteerTypeTable = QStringLiteral("tblVolunteerType");

struct TVolunteerContact {
    QString Name, Phone, Fax, Mobile, Pager, Email, Web;
};

class TVolunteerType;
class TVolunteerTypeDB : public TKindDB<TVolunteerType> {
public:
    explicit TVolunteerTypeDB(TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetOrderSQL(TSQLStrings& lines) override { lines.Add(QStringLiteral("  ORDER BY Description ")); }
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TVolunteerType : public TKindObject<TVolunteerType, TVolunteerTypeDB> {
public:
    static const TKindDecl<TVolunteerType>& Kind();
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
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TfltVolunteerType : public TObjectFilter {
public:
    QString IDList;
    qint32 DepartmentID = 0;
    TBooleanFilter IsDeleted = bfFilterNo;
    // Keeps the ID list.
    void Clear() {
        DepartmentID = 0;
        IsDeleted = bfFilterNo;
    }
};

class TmgrVolunteerType : public TKindManager<TVolunteerType, TVolunteerTypeDB> {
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
