#pragma once
// Card payments in the back office: the approval settings
// (tblCreditCardConfig; the site's default is the one system option 92
// names) and the card schemes (tblCreditcardType), each recognised by the
// range of a number's first four digits and by its length. Card type IDs
// are unused numbers from 20000 to 1000000 taken from the server.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kCreditCardConfigTable = QStringLiteral("tblCreditCardConfig");
inline const QString kCreditcardTypeTable = QStringLiteral("tblCreditcardType");
inline constexpr qint32 kDefaultCardConfigOption = 92;

class TCreditCardConfig;

class TCreditCardConfigDB : public framework::bo::TKindDB<TCreditCardConfig> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCreditCardConfig : public framework::bo::TKindObject<TCreditCardConfig, TCreditCardConfigDB> {
public:
    static const framework::bo::TKindDecl<TCreditCardConfig>& Kind();
    TCreditCardConfig();
    qint32 Code = -1;
    QString Description;
    QString Mask;
    QString Path;
    QString Directory;
    qint32 ItemCode = 1;
    QString ItemText;
    bool IsDefault = false;
    qint32 TerminalID = 0;
    QString DisplayString() const override { return Description; }
    // Cleared, then the configuration system option 92 names (none when empty).
    void LoadAsDefault();

protected:
    // Code -1, the default mask, item 1 "SALE".
    void ClearRest() override;
};

class TfltCreditCardConfig : public framework::bo::TObjectFilter {
public:
    QString IDList;
    QString DescriptionLike;
    void Clear() {
        IDList.clear();
        DescriptionLike.clear();
    }
};

class TmgrCreditCardConfig : public framework::bo::TKindManager<TCreditCardConfig, TCreditCardConfigDB> {
public:
    TmgrCreditCardConfig();
    TfltCreditCardConfig Filter;
    TCreditCardConfig* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TCreditCardConfig& config) const override;
};

class TCreditcardType;

class TCreditcardTypeDB : public framework::bo::TKindDB<TCreditcardType> {
public:
    explicit TCreditcardTypeDB(framework::bo::TABSTRACTObject* owner);
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itStoredProc; }
    // An unused ID from 20000 to 1000000 (spGetTableUnusedID); 0 when none.
    qint32 GenerateNewIDFromStoredProcedure() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCreditcardType : public framework::bo::TKindObject<TCreditcardType, TCreditcardTypeDB> {
public:
    static const framework::bo::TKindDecl<TCreditcardType>& Kind();
    TCreditcardType();
    QString Description;
    qint32 LowerLimit = 0;
    qint32 UpperLimit = 0;
    qint32 CardLength = 15;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Length CardLength and the first four characters, read as an integer
    // (0 when they are not one), within the limits.
    bool ValidateCardNumber(const QString& number) const;

protected:
    void ClearRest() override { CardLength = 15; }
};

class TfltCreditcardType : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrCreditcardType : public framework::bo::TKindManager<TCreditcardType, TCreditcardTypeDB> {
public:
    TmgrCreditcardType();
    TfltCreditcardType Filter;
    // The first type in list order that takes the number.
    TCreditcardType* ObjectByCardNumber(const QString& number);
    bool ValidateCardNumber(const QString& number) { return ObjectByCardNumber(number) != nullptr; }
    TCreditcardType* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TCreditcardType& type) const override;
};

extern TmgrCreditCardConfig* CreditCardConfigRef;
extern TmgrCreditcardType* CreditcardTypeRef;

bool CreditCardConfigNameExists(qint32 id, const QString& description);
bool CreditCardConfigIDExists(qint32 id, qint32 otherID);
bool CreditcardTypeNameExists(qint32 id, const QString& description);

void InstallCardKinds();
void RemoveCardKinds();

} // namespace objects::venue
