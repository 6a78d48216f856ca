#pragma once
// Units of measure (tblUnit), with the singular and plural names stock
// texts print; "Each" is the unit stock items default to. A unit without a
// name reads as "unit", without a plural as its name and "(s)"; a copy and
// a saved row always carry both names.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kUniitTable = QStringLiteral("tblUnit");

class TUniit;

class TUniitDB : public framework::bo::TKindDB<TUniit> {
public:
    using TKindDB::TKindDB;
    // A deleted unit is marked by its description.
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
};

class TUniit : public framework::bo::TKindObject<TUniit, TUniitDB> {
public:
    static const framework::bo::TKindDecl<TUniit>& Kind();
    TUniit();
    // Written and copied as GetDescription and GetPluralDescription give them.
    QString Description;
    QString PluralDescription;
    QString Symbol;
    bool IsLocked = false;
    qint32 LogicalID = 0;
    QString GetDescription() const;
    QString GetPluralDescription() const;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override;
};

class TmgrUniit : public framework::bo::TKindManager<TUniit, TUniitDB> {
public:
    TmgrUniit();
    // The first unit whose GetDescription is the text exactly.
    TUniit* ObjectByDescription(const QString& text);
};

class TUniitQuantity {
public:
    TUniit Unit;
    double Quantity = 1;
    double Cost = 0;
    void Assign(const TUniitQuantity& other);
    double TotalCost() const { return Quantity * Cost; }
};

extern TmgrUniit* UniitRef;

// The unit called "Each" (exactly); null when none.
TUniit* UniitItem();
bool UniitNameExists(qint32 id, const QString& description);

void InstallUniitKind();
void RemoveUniitKind();

} // namespace objects::venue
