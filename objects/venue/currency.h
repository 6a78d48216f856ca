#pragma once
// Currencies (tblCurrency) and their formats (tblCurrencyFormat): the
// symbol and the side it goes on when the back office shows an amount.
//
// Format patterns: "#1.1" symbol then amount, "# 1.1" symbol, two spaces,
// amount, "1.1#" amount then symbol, "1.1 #" amount, two spaces, symbol;
// any other pattern leaves the amount bare.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kCurrencyFormatTable = QStringLiteral("tblCurrencyFormat");
inline const QString kCurrencyTable = QStringLiteral("tblCurrency");

class TCurrencyFormat : public framework::bo::TKindObject<TCurrencyFormat> {
public:
    static const framework::bo::TKindDecl<TCurrencyFormat>& Kind();
    TCurrencyFormat();
    QString Code; // in memory only
    QString Format;
    QString DisplayString() const override { return Format; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TCurrencyFormat& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrCurrencyFormat : public framework::bo::TKindManager<TCurrencyFormat> {
public:
    TmgrCurrencyFormat();
    TCurrencyFormat* ObjectByCode(const QString& code);
};

class TCurrency;

class TCurrencyDB : public framework::bo::TKindDB<TCurrency> {
public:
    using TKindDB::TKindDB;
    // The formats are copied while the rows are read: no second query then.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
};

class TCurrency : public framework::bo::TKindObject<TCurrency, TCurrencyDB> {
public:
    static const framework::bo::TKindDecl<TCurrency>& Kind();
    TCurrency();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Name;
    QString Symbol;
    TCurrencyFormat CurrencyFormat;
    QString InternationalSymbol;
    TCurrencyFormat InternationalFormat;
    qint32 DecimalPlaces = 2;

    QString DisplayString() const override { return Name; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    // The amount with that many decimals (DecimalPlaces when negative); no
    // thousands separator. Empty for an amount that is not a number.
    QString DisplayAmount(qint32 places, double amount) const;
    QString FormatAmountString(const QString& text) const;
    QString FormatAmount(qint32 places, double amount) const;

protected:
    void AssignRest(const TCurrency& source) override { Code = source.Code; }
    void ClearRest() override {
        Code.clear();
        DecimalPlaces = 2;
    }
};

class TmgrCurrency : public framework::bo::TKindManager<TCurrency, TCurrencyDB> {
public:
    TmgrCurrency();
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
