#pragma once
// Currencies (tblCurrency) and their formats (tblCurrencyFormat): the
// symbol and the side it goes on when the back office shows an amount.
//
// Format patterns: "#1.1" symbol then amount, "# 1.1" symbol, two spaces,
// amount, "1.1#" amount then symbol, "1.1 #" amount, two spaces, symbol;
// any other pattern leaves the amount bare.

#include "framework/bo/bmanager.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kCurrencyFormatTable = QStringLiteral("tblCurrencyFormat");
inline const QString kCurrencyTable = QStringLiteral("tblCurrency");

class TCurrencyFormat : public TBASEObject {
public:
    TCurrencyFormat();
    QString Code; // in memory only
    QString Format;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Format; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TCurrencyFormatDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCurrencyFormatTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrCurrencyFormat : public TBASEObjectManagerOf<TCurrencyFormat> {
public:
    TmgrCurrencyFormat();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TCurrencyFormat* ObjectByCode(const QString& code);
};

class TCurrency : public TBASEObject {
public:
    TCurrency();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Name;
    QString Symbol;
    TCurrencyFormat CurrencyFormat;
    QString InternationalSymbol;
    TCurrencyFormat InternationalFormat;
    qint32 DecimalPlaces = 2;

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Name; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;

    // The amount with that many decimals (DecimalPlaces when negative); no
    // thousands separator. Empty for an amount that is not a number.
    QString DisplayAmount(qint32 places, double amount) const;
    QString FormatAmountString(const QString& text) const;
    QString FormatAmount(qint32 places, double amount) const;
};

class TCurrencyDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCurrencyTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetSelectSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrCurrency : public TBASEObjectManagerOf<TCurrency> {
public:
    TmgrCurrency();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TCurrency* ObjectByCode(const QString& code);
};

extern TmgrCurrencyFormat* CurrencyFormatRef;
extern TmgrCurrency* CurrencyRef;

bool CurrencyNameExists(qint32 id, const QString& name);
bool CurrencyLogicalIDExists(qint32 id, qint32 logicalID);
// Another format row with that pattern (Format, the column the table has).
bool CurrencyFormatNameExists(qint32 id, const QString& format);

void InstallCurrencyKinds();
void RemoveCurrencyKinds();

} // namespace objects::venue
