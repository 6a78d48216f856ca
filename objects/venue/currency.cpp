#include "objects/venue/currency.h"

#include <cmath>

#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrCurrencyFormat* CurrencyFormatRef = nullptr;
TmgrCurrency* CurrencyRef = nullptr;

TCurrencyFormat::TCurrencyFormat() {
    DB = std::make_unique<TCurrencyFormatDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CurrencyFormatRef;
    LoadFromReferenceFlag = CurrencyFormatRef != nullptr;
}

void TCurrencyFormat::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCurrencyFormat*>(source)) {
        Code = s->Code;
        Format = s->Format;
    }
}

void TCurrencyFormat::Clear() {
    TBASEObject::Clear();
    Code.clear();
    Format.clear();
}

bool TCurrencyFormat::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* f = dynamic_cast<const TCurrencyFormat*>(other);
    return f && f->Code == Code;
}

void TCurrencyFormatDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Format"));
}

void TCurrencyFormatDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TCurrencyFormat*>(OwnerObject())->Format));
}

void TCurrencyFormatDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    static_cast<TCurrencyFormat*>(OwnerObject())->Format = query.FieldByName(QStringLiteral("Format")).AsString();
}

void TCurrencyFormatDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCurrencyFormat*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrCurrencyFormat::TmgrCurrencyFormat() {
    DB = std::make_unique<TCurrencyFormatDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CurrencyFormatRef;
    LoadFromReferenceFlag = CurrencyFormatRef != nullptr;
    ReferenceName = QStringLiteral("CURRENCYFORMAT");
}

void TmgrCurrencyFormat::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* f = dynamic_cast<const TCurrencyFormat*>(object))
        Add()->Assign(f);
}

TCurrencyFormat* TmgrCurrencyFormat::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCurrencyFormat*>(o.get())->Code == code)
            return static_cast<TCurrencyFormat*>(o.get());
    return nullptr;
}

TCurrency::TCurrency() {
    DB = std::make_unique<TCurrencyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CurrencyRef;
    LoadFromReferenceFlag = CurrencyRef != nullptr;
    Clear();
}

void TCurrency::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TCurrency*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Code = s->Code;
    Name = s->Name;
    Symbol = s->Symbol;
    CurrencyFormat.Assign(&s->CurrencyFormat);
    InternationalSymbol = s->InternationalSymbol;
    InternationalFormat.Assign(&s->InternationalFormat);
    DecimalPlaces = s->DecimalPlaces;
}

void TCurrency::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Name.clear();
    Symbol.clear();
    CurrencyFormat.Clear();
    InternationalSymbol.clear();
    InternationalFormat.Clear();
    DecimalPlaces = 2;
}

bool TCurrency::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCurrency*>(other);
    return c && c->Code == Code;
}

QString TCurrency::DisplayAmount(qint32 places, double amount) const {
    if (!std::isfinite(amount))
        return {};
    const int n = places < 0 ? DecimalPlaces : places;
    return QString::number(amount, 'f', std::clamp(n, 0, 15));
}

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
    if (!std::isfinite(amount))
        return {};
    return FormatAmountString(DisplayAmount(places, amount));
}

void TCurrencyDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Name", "Symbol", "FormatID", "InternationalSymbol", "InternationalFormatID",
                          "DecimalPlaces"})
        lines.Add(QLatin1String(c));
}

void TCurrencyDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TCurrency*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->Name));
    lines.AddValue(SqlText(c->Symbol));
    lines.AddValue(SqlInt(c->CurrencyFormat.ID));
    lines.AddValue(SqlText(c->InternationalSymbol));
    lines.AddValue(SqlInt(c->InternationalFormat.ID));
    lines.AddValue(SqlInt(c->DecimalPlaces));
}

namespace {
void loadFormat(TCurrencyFormat& format, qint32 id) {
    format.Clear();
    format.ID = id;
    if (id == 0 || !CurrencyFormatRef)
        return;
    auto g = CurrencyFormatRef->LockList();
    if (TBASEObject* f = CurrencyFormatRef->ObjectByID(id))
        format.Assign(f);
}
} // namespace

void TCurrencyDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TCurrency*>(OwnerObject());
    auto f = [&](const char* n) { return FieldByLatin1Name(query, n); };
    c->LogicalID = f("LogicalID").AsInteger();
    c->Name = f("Name").AsString();
    c->Symbol = f("Symbol").AsString();
    loadFormat(c->CurrencyFormat, f("FormatID").AsInteger());
    c->InternationalSymbol = f("InternationalSymbol").AsString();
    loadFormat(c->InternationalFormat, f("InternationalFormatID").AsInteger());
    c->DecimalPlaces = f("DecimalPlaces").AsInteger();
}

void TCurrencyDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCurrency*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TCurrencyDB::GetSelectSQL(TSQLStrings& lines) {
    if (CurrencyFormatRef)
        CurrencyFormatRef->Load();
    GetSelectSQLFromFields(lines);
}

TmgrCurrency::TmgrCurrency() {
    DB = std::make_unique<TCurrencyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CurrencyRef;
    LoadFromReferenceFlag = CurrencyRef != nullptr;
    ReferenceName = QStringLiteral("CURRENCY");
}

void TmgrCurrency::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* c = dynamic_cast<const TCurrency*>(object))
        Add()->Assign(c);
}

TCurrency* TmgrCurrency::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCurrency*>(o.get())->Code == code)
            return static_cast<TCurrency*>(o.get());
    return nullptr;
}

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

void InstallCurrencyKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kCurrencyFormatTable, {{QStringLiteral("Format"), K::Text, 20}}, {}});
    DeclareMergedTable({kCurrencyTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Name"), K::Text, 50},
                         {QStringLiteral("Symbol"), K::Text, 10},
                         {QStringLiteral("FormatID"), K::Integer},
                         {QStringLiteral("InternationalSymbol"), K::Text, 10},
                         {QStringLiteral("InternationalFormatID"), K::Integer},
                         {QStringLiteral("DecimalPlaces"), K::Integer}},
                        {}});
    if (!CurrencyFormatRef) {
        CurrencyFormatRef = new TmgrCurrencyFormat();
        CurrencyFormatRef->SetAsReference();
    }
    if (!CurrencyRef) {
        CurrencyRef = new TmgrCurrency();
        CurrencyRef->SetAsReference();
    }
}

void RemoveCurrencyKinds() {
    delete CurrencyRef;
    CurrencyRef = nullptr;
    delete CurrencyFormatRef;
    CurrencyFormatRef = nullptr;
}

} // namespace objects::venue
