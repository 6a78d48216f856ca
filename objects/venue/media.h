#pragma once
// Media (tblMedia), the tender types a till takes payment in, with their
// cash type and number classes; and cash media (tblCashMedia), the
// denominations counted in cash counts, each tied to one media. Media are
// deleted softly (IsDeleted 'Y'); a single media never loads once deleted,
// while lists hold deleted media unless a caller filters them.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/rule.h"

namespace objects::venue {

inline const QString kMediaTable = QStringLiteral("tblMedia");
inline const QString kCashMediaTable = QStringLiteral("tblCashMedia");

enum TMediaCashType : uint8_t { mcNone, mcCash, mcNonDenom, mcCashDrop, mcChange, mcNonProcessed };
// 1 to 5 as themselves, anything else (a text that is no number too) mcNone.
TMediaCashType MediaCashTypeFromInteger(int n);
TMediaCashType MediaCashTypeFromText(const QString& text);

class TMedia;

class TMediaDB : public framework::bo::TKindDB<TMedia> {
public:
    explicit TMediaDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itIncrementMax; }
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TMedia : public framework::bo::TKindObject<TMedia, TMediaDB> {
public:
    static const framework::bo::TKindDecl<TMedia>& Kind();
    TMedia();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    TMediaCashType CashType = mcNone;
    bool IsDeleted = false;
    TExtraData Option1ExtraData;
    TExtraData Option2ExtraData;
    bool IsCreditCard = false;
    bool IsIncludedInCashCount = false;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    int GetCashTypeAsInteger() const { return CashType; }
    QString GetCashTypeAsChar() const { return QString::number(CashType); }
    void SetCashTypeAsInteger(int n) { CashType = MediaCashTypeFromInteger(n); }
    void SetCashTypeAsChar(const QString& text) { CashType = MediaCashTypeFromText(text); }
    bool IsCashTypeChange() const { return CashType == mcChange; }
    // The lowest free number 1-65535; false, unchanged, when none or on an error.
    bool GenerateLogicalID();
    bool LogicalSystemRange() const;
    bool IncludedInTotalPrice() const;
    bool LogicalIDExistsInIDList(const QString& list) const;
    TExtraData& GetOption1ExtraData();
    TExtraData& GetOption2ExtraData();

protected:
    void AssignRest(const TMedia& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TfltMedia : public framework::bo::TObjectFilter {
public:
    QString IDList;
    QString LogicalIDNotInList;
    void Clear() {
        IDList.clear();
        LogicalIDNotInList.clear();
    }
};

class TmgrMedia : public framework::bo::TKindManager<TMedia, TMediaDB> {
public:
    TmgrMedia();
    TfltMedia Filter;
    TMedia* ObjectByCode(const QString& text);
    TMedia* ObjectByDescription(const QString& text);
    TMedia* ObjectByLogicalID(qint32 logicalID);
    TMedia* ObjectByCashType(TMediaCashType type);

protected:
    bool Matches(const TMedia& media) const override;
};

class TCashMedia;

class TCashMediaDB : public framework::bo::TKindDB<TCashMedia> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCashMedia : public framework::bo::TKindObject<TCashMedia, TCashMediaDB> {
public:
    static const framework::bo::TKindDecl<TCashMedia>& Kind();
    TCashMedia();
    qint32 LogicalID = 0;
    QString Description;
    bool Denomination = false;
    double DenominationAmount = 0;
    bool Rolled = false;
    double InRollQuantity = 0;
    TMedia Media;
    bool Bankable = false;
    qint32 Ordering = 1;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    // The lowest free number 19000-20000; false, unchanged, when none or on an error.
    bool GenerateLogicalID();
    bool LogicalIDExistsInIDList(const QString& list) const;
    TMedia& GetMedia();

protected:
    void ClearRest() override { Ordering = 1; }
};

class TfltCashMedia : public framework::bo::TObjectFilter {
public:
    QString IDList;
    QString LogicalIDList;
    framework::bo::TBooleanFilter Denomination = framework::bo::bfUnfiltered;
    void Clear() {
        IDList.clear();
        LogicalIDList.clear();
        Denomination = framework::bo::bfUnfiltered;
    }
};

class TmgrCashMedia : public framework::bo::TKindManager<TCashMedia, TCashMediaDB> {
public:
    TmgrCashMedia();
    TfltCashMedia Filter;
    void SortByOrdering();

protected:
    bool Matches(const TCashMedia& media) const override;
};

extern TmgrMedia* MediaRef;
extern TmgrCashMedia* CashMediaRef;

bool MediaNameExists(qint32 id, const QString& description);
bool MediaLogicalIDExists(qint32 id, qint32 logicalID);
QString MediaDescriptionByLogicalID(qint32 logicalID);
TMedia* MediaChange();
TMedia* MediaCreditCard();
bool CashMediaNameExists(qint32 id, const QString& description);

void InstallMediaKinds();
void RemoveMediaKinds();

} // namespace objects::venue
