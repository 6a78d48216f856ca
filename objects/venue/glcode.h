#pragma once
// General-ledger codes (tblGLCode): stock items and their reports name one.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kGLCodeTable = QStringLiteral("tblGLCode");

class TGLCode : public TBASEObject {
public:
    TGLCode();
    QString Code;
    QString Description;
    bool SubContractor = false;
    bool NoAdjustments = false;
    bool NoCoupons = false;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    // Same code, case-sensitive.
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TGLCodeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kGLCodeTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltGLCode : public TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrGLCode : public TBASEObjectManagerOf<TGLCode> {
public:
    TmgrGLCode();
    TfltGLCode Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Exact code.
    TGLCode* ObjectByCode(const QString& text);
};

extern TmgrGLCode* GLCodeRef;

bool GLCodeNameExists(qint32 id, const QString& code);

void InstallGLCodeKind();
void RemoveGLCodeKind();

} // namespace objects::venue
