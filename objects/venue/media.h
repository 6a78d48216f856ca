#pragma once
// Media (tblMedia), the tender types a till takes payment in, with their
// cash type and number classes; and cash media (tblCashMedia), the
// denominations counted in cash counts, each tied to one media. Media are
// deleted softly (IsDeleted 'Y'); a single media never loads once deleted,
// while lists hold deleted media unless a caller filters them.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/rule.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kMediaTable = QStringLiteral("tblMedia");
inline const QString kCashMediaTable = QStringLiteral("tblCashMedia");

enum TMediaCashType : uint8_t { mcNone, mcCash, mcNonDenom, mcCashDrop, mcChange, mcNonProcessed };
// 1 to 5 as themselves, anything else (a text that is no number too) mcNone.
TMediaCashType MediaCashTypeFromInteger(int n);
TMediaCashType MediaCashTypeFromText(const QString& text);

class TMedia : public TBASEObject {
public:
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

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;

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
};

class TMediaDB : public TFieldListObjectDB {
public:
    explicit TMediaDB(TABSTRACTObject* owner) : TFieldListObjectDB(owner) { AuditDelete = true; }
    QString TableName() const override { return kMediaTable; }
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itIncrementMax; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
    void GetWhereSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltMedia : public TObjectFilter {
public:
    QString IDList;
    QString LogicalIDNotInList;
    void Clear() {
        IDList.clear();
        LogicalIDNotInList.clear();
    }
};

class TmgrMedia : public TBASEObjectManagerOf<TMedia> {
public:
    TmgrMedia();
    TfltMedia Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TMedia* ObjectByCode(const QString& text);
    TMedia* ObjectByDescription(const QString& text);
    TMedia* ObjectByLogicalID(qint32 logicalID);
    TMedia* ObjectByCashType(TMediaCashType type);
};

class TCashMedia : public TBASEObject {
public:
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

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    // The lowest free number 19000-20000; false, unchanged, when none or on an error.
    bool GenerateLogicalID();
    bool LogicalIDExistsInIDList(const QString& list) const;
    TMedia& GetMedia();
};

class TCashMediaDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCashMediaTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltCashMedia : public TObjectFilter {
public:
    QString IDList;
    QString LogicalIDList;
    TBooleanFilter Denomination = bfUnfiltered;
    void Clear() {
        IDList.clear();
        LogicalIDList.clear();
        Denomination = bfUnfiltered;
    }
};

class TmgrCashMedia : public TBASEObjectManagerOf<TCashMedia> {
public:
    TmgrCashMedia();
    TfltCashMedia Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    void SortByOrdering();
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
