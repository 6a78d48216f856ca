#pragma once
// Units of measure (tblUnit), with the singular and plural names stock
// texts print; "Each" is the unit stock items default to. A unit without a
// name reads as "unit", without a plural as its name and "(s)"; a copy and
// a saved row always carry both names.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kUniitTable = QStringLiteral("tblUnit");

class TUniit : public TBASEObject {
public:
    TUniit();
    QString Description;
    QString PluralDescription;
    QString Symbol;
    bool IsLocked = false;
    qint32 LogicalID = 0;
    QString GetDescription() const;
    QString GetPluralDescription() const;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString&) const override;
};

class TUniitDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kUniitTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TmgrUniit : public TBASEObjectManagerOf<TUniit> {
public:
    TmgrUniit();
    void LoadFromReferenceObject(const TBASEObject* object) override { Add()->Assign(object); }
    // The first unit whose GetDescription is the text exactly.
    TUniit* ObjectByDescription(const QString& text);
};

// A quantity of a unit at a cost (memory only).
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
