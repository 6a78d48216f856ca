/*
 * Maps currencies and their format patterns to their tables and turns amounts into text. Each
 * currency holds its own copies of its two formats, taken from CurrencyFormatRef while rows are
 * read, so the formats are loaded before the currencies. FormatAmount joins the two display steps:
 * DisplayAmount makes the digits, FormatAmountString places the symbol.
 */
#include "objects/venue/currency.h"

#include <cmath>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCurrencyFormat* CurrencyFormatRef = nullptr;
TmgrCurrency* CurrencyRef = nullptr;

const TKindDecl<TCurrencyFormat>& TCurrencyFormat::Kind() {
    static const TKindDecl<TCurrencyFormat> k{kCurrencyFormatTable, {Column<&TCurrencyFormat::Format>("Format", 20)}};
    return k;
}

TCurrencyFormat::TCurrencyFormat() : TKindObject(CurrencyFormatRef) { GUI->ShowRemovedAsInactive = true; }

// Code is held in memory only, so formats that never had one set match each other.
bool TCurrencyFormat::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* f = dynamic_cast<const TCurrencyFormat*>(other);
    return f && f->Code == Code;
}

TmgrCurrencyFormat::TmgrCurrencyFormat() : TKindManager(CurrencyFormatRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("CURRENCYFORMAT");
}

TCurrencyFormat* TmgrCurrencyFormat::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TCurrencyFormat& f) { return f.Code == code; });
}

const TKindDecl<TCurrency>& TCurrency::Kind() {
    using C = TCurrency;
    // The formats are copied out of their reference as they stand.
    static const TKindDecl<C> k{kCurrencyTable,
                                {Column<&C::LogicalID>("LogicalID"), Column<&C::Name>("Name"),
                                 Column<&C::Symbol>("Symbol", 10),
                                 CopiedReference<&C::CurrencyFormat, &CurrencyFormatRef>("FormatID"),
                                 Column<&C::InternationalSymbol>("InternationalSymbol", 10),
                                 CopiedReference<&C::InternationalFormat, &CurrencyFormatRef>("InternationalFormatID"),
                                 Column<&C::DecimalPlaces>("DecimalPlaces")}};
    return k;
}

TCurrency::TCurrency() : TKindObject(CurrencyRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

bool TCurrency::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCurrency*>(other);
    return c && c->Code == Code;
}

// With DecimalPlaces 2, places -1 turns 12.5 into "12.50", and places 0 drops the decimals. The
// count is held to 0 to 15, so a negative DecimalPlaces gives none.
QString TCurrency::DisplayAmount(qint32 places, double amount) const {
    if (!std::isfinite(amount))
        return {};
    const int n = places < 0 ? DecimalPlaces : places;
    return QString::number(amount, 'f', std::clamp(n, 0, 15));
}

// Patterns are compared exactly, so one extra blank already leaves the text bare. With symbol "$"
// and text "12.50", "#1.1" gives "$12.50" and "1.1#" gives "12.50$". The text is not parsed: a
// minus sign stays with the digits, as in "$-5.00". InternationalFormat plays no part here.
QString TCurrency::FormatAmountString(const QString& text) const {
    const QString& f = CurrencyFormat.Format;
    if (f == QLatin1String("#1.1"))
        return Symbol + text;
    if (f == QLatin1String("# 1.1"))
        return Symbol + QStringLiteral("  ") + text;
    if (f == QLatin1String("1.1#"))
        return text + Symbol;
    if (f == QLatin1String("1.1 #"))
        return text + QStringLiteral("  ") + Symbol;
    return text;
}

QString TCurrency::FormatAmount(qint32 places, double amount) const {
    // Tested here as well as in DisplayAmount: the empty text from there would otherwise come back
    // as a lone symbol.
    if (!std::isfinite(amount))
        return {};
    return FormatAmountString(DisplayAmount(places, amount));
}

// Loads the formats before the currency select is built, because the rows copy from them. Without
// a format reference it goes straight to the select.
void TCurrencyDB::GetSelectSQL(TSQLStrings& lines) {
    if (CurrencyFormatRef)
        CurrencyFormatRef->Load();
    TKindDB::GetSelectSQL(lines);
}

TmgrCurrency::TmgrCurrency() : TKindManager(CurrencyRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("CURRENCY");
}

TCurrency* TmgrCurrency::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TCurrency& c) { return c.Code == code; });
}

// The probe serves only for its DB; the row with this id is left out of the search, so a currency
// does not clash with itself.
bool CurrencyNameExists(qint32 id, const QString& name) {
    TCurrency probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Name"), SqlText(name), id);
}

bool CurrencyLogicalIDExists(qint32 id, qint32 logicalID) {
    TCurrency probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool CurrencyFormatNameExists(qint32 id, const QString& format) {
    TCurrencyFormat probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Format"), SqlText(format), id);
}

// Formats come before the currencies that copy them.
void InstallCurrencyKinds() {
    DeclareKindTable<TCurrencyFormat>();
    DeclareKindTable<TCurrency>();
    MakeReference<TmgrCurrencyFormat>(CurrencyFormatRef);
    MakeReference<TmgrCurrency>(CurrencyRef);
}

// Undoes the install in reverse: currencies contain format objects built with CurrencyFormatRef,
// so they go while it still exists. Both pointers are nulled because constructors and GetSelectSQL
// read them.
void RemoveCurrencyKinds() {
    delete CurrencyRef;
    CurrencyRef = nullptr;
    delete CurrencyFormatRef;
    CurrencyFormatRef = nullptr;
}

} // namespace objects::venue
