/*
 * Declares a ledger code as a stored object with its database side, filter and manager. The
 * manager's Filter.IDList limits both what is queried and what counts as a match in memory, and an
 * empty list matches every code. Objects are compared and looked up by Code, while Description is
 * what gets displayed.
 */
#pragma once
// General-ledger codes (tblGLCode): stock items and their reports name one.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kGLCodeTable = QStringLiteral("tblGLCode");

// Needed ahead of the class itself because TGLCodeDB names it as a template argument.
class TGLCode;

class TGLCodeDB : public framework::bo::TKindDB<TGLCode> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TGLCode : public framework::bo::TKindObject<TGLCode, TGLCodeDB> {
public:
    static const framework::bo::TKindDecl<TGLCode>& Kind();
    TGLCode();
    QString Code;
    QString Description;
    bool SubContractor = false;
    bool NoAdjustments = false;
    bool NoCoupons = false;
    QString DisplayString() const override { return Description; }
    // Same code, case-sensitive.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TfltGLCode : public framework::bo::TObjectFilter {
public:
    QString IDList;
    // An empty IDList means no restriction, not an empty result.
    void Clear() { IDList.clear(); }
};

class TmgrGLCode : public framework::bo::TKindManager<TGLCode, TGLCodeDB> {
public:
    TmgrGLCode();
    TfltGLCode Filter;
    // Exact code.
    TGLCode* ObjectByCode(const QString& text);

protected:
    bool Matches(const TGLCode& code) const override;
};

extern TmgrGLCode* GLCodeRef;

bool GLCodeNameExists(qint32 id, const QString& code);

void InstallGLCodeKind();
void RemoveGLCodeKind();

} // namespace objects::venue
