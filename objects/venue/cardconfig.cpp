#include "objects/venue/cardconfig.h"

#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrCreditCardConfig* CreditCardConfigRef = nullptr;
TmgrCreditcardType* CreditcardTypeRef = nullptr;

namespace {
const QString kDefaultMask = QStringLiteral("____****____****");

void auditForm(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

template <class O, class D>
void companions(O* o) {
    o->DB = std::make_unique<D>(o);
    o->GUI = std::make_unique<TBASEObjectGUI>(o);
    o->GUI->ShowRemovedAsInactive = true;
}
} // namespace

// ---- configurations -----------------------------------------------------------

TCreditCardConfig::TCreditCardConfig() {
    companions<TCreditCardConfig, TCreditCardConfigDB>(this);
    Clear();
    ReferenceManager = CreditCardConfigRef;
    LoadFromReferenceFlag = CreditCardConfigRef != nullptr;
}

void TCreditCardConfig::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCreditCardConfig*>(source)) {
        Code = s->Code;
        Description = s->Description;
        Mask = s->Mask;
        Path = s->Path;
        Directory = s->Directory;
        ItemCode = s->ItemCode;
        ItemText = s->ItemText;
        IsDefault = s->IsDefault;
        TerminalID = s->TerminalID;
    }
}

void TCreditCardConfig::Clear() {
    TBASEObject::Clear();
    Code = -1;
    Description.clear();
    Mask = kDefaultMask;
    Path.clear();
    Directory.clear();
    ItemCode = 1;
    ItemText = QStringLiteral("SALE");
    IsDefault = false;
    TerminalID = 0;
}

void TCreditCardConfig::LoadAsDefault() {
    Clear();
    const QString option = SystemOptionValueByID(kDefaultCardConfigOption);
    if (option.isEmpty())
        return;
    bool ok = false;
    const int id = option.trimmed().toInt(&ok);
    ID = ok ? id : 0;
    Load();
}

void TCreditCardConfigDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Code", "Description", "Mask", "Path", "Directory", "ItemCode", "ItemText", "IsDefault", "TerminalID"})
        lines.Add(QLatin1String(c));
}

void TCreditCardConfigDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TCreditCardConfig*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->Code));
    lines.AddValue(SqlText(c->Description));
    lines.AddValue(SqlText(c->Mask));
    lines.AddValue(SqlText(c->Path));
    lines.AddValue(SqlText(c->Directory));
    lines.AddValue(SqlInt(c->ItemCode));
    lines.AddValue(SqlText(c->ItemText));
    lines.AddValue(SqlBool(c->IsDefault));
    lines.AddValue(SqlInt(c->TerminalID));
}

void TCreditCardConfigDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TCreditCardConfig*>(OwnerObject());
    c->Code = query.FieldByName(QStringLiteral("Code")).AsInteger();
    c->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    c->Mask = query.FieldByName(QStringLiteral("Mask")).AsString();
    c->Path = query.FieldByName(QStringLiteral("Path")).AsString();
    c->Directory = query.FieldByName(QStringLiteral("Directory")).AsString();
    c->ItemCode = query.FieldByName(QStringLiteral("ItemCode")).AsInteger();
    c->ItemText = query.FieldByName(QStringLiteral("ItemText")).AsString();
    c->IsDefault = query.FieldByName(QStringLiteral("IsDefault")).AsBoolean();
    c->TerminalID = query.FieldByName(QStringLiteral("TerminalID")).AsInteger();
}

void TCreditCardConfigDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCreditCardConfig*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TCreditCardConfigDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCreditCardConfigDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* c = dynamic_cast<TCreditCardConfig*>(OwnerObject()); c && c->MatchByKey && c->Code != -1)
        lines.Add(QStringLiteral("  (Code = ?)"), {SqlInt(c->Code)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TCreditCardConfigDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCreditCardConfig*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddSubstringCondition(lines, QStringLiteral("Description"), m->Filter.DescriptionLike);
}

TmgrCreditCardConfig::TmgrCreditCardConfig() {
    companions<TmgrCreditCardConfig, TCreditCardConfigDB>(this);
    Filter.Clear();
    ReferenceManager = CreditCardConfigRef;
    LoadFromReferenceFlag = false; // a configuration list reads the table through its filter
}

void TmgrCreditCardConfig::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TCreditCardConfig*>(object);
    if (!c || (!Filter.IDList.isEmpty() && !NumberInList(c->ID, Filter.IDList)) ||
        (!Filter.DescriptionLike.isEmpty() && !TObjectFilter::MatchSubstring(Filter.DescriptionLike, c->Description)))
        return;
    Add()->Assign(c);
}

TCreditCardConfig* TmgrCreditCardConfig::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCreditCardConfig*>(o.get())->Description == text)
            return static_cast<TCreditCardConfig*>(o.get());
    return nullptr;
}

// ---- card types ---------------------------------------------------------------

TCreditcardType::TCreditcardType() {
    companions<TCreditcardType, TCreditcardTypeDB>(this);
    ReferenceManager = CreditcardTypeRef;
    LoadFromReferenceFlag = CreditcardTypeRef != nullptr;
}

void TCreditcardType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCreditcardType*>(source)) {
        Description = s->Description;
        LowerLimit = s->LowerLimit;
        UpperLimit = s->UpperLimit;
        CardLength = s->CardLength;
    }
}

void TCreditcardType::Clear() {
    TBASEObject::Clear();
    Description.clear();
    LowerLimit = UpperLimit = 0;
    CardLength = 15;
}

bool TCreditcardType::ValidateCardNumber(const QString& number) const {
    bool ok = false;
    int prefix = number.left(4).toInt(&ok);
    // Only digits read as a number (a sign or blank does not).
    for (QChar c : number.left(4))
        if (!c.isDigit())
            ok = false;
    if (!ok)
        prefix = 0;
    return number.size() == CardLength && LowerLimit <= prefix && prefix <= UpperLimit;
}

TCreditcardTypeDB::TCreditcardTypeDB(TABSTRACTObject* owner) : TFieldListObjectDB(owner) {
    UnusedIDLow = 20000;
    UnusedIDHigh = 1000000;
}

qint32 TCreditcardTypeDB::GenerateNewIDFromStoredProcedure() {
    const qint32 id = GetFirstUnusedID();
    return id >= UnusedIDLow && id <= UnusedIDHigh ? id : 0;
}

void TCreditcardTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "UpperLimit", "LowerLimit", "CardLength"})
        lines.Add(QLatin1String(c));
}

void TCreditcardTypeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TCreditcardType*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(t->Description));
    lines.AddValue(SqlInt(t->UpperLimit));
    lines.AddValue(SqlInt(t->LowerLimit));
    lines.AddValue(SqlInt(t->CardLength));
}

void TCreditcardTypeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = static_cast<TCreditcardType*>(OwnerObject());
    t->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    t->UpperLimit = query.FieldByName(QStringLiteral("UpperLimit")).AsInteger();
    t->LowerLimit = query.FieldByName(QStringLiteral("LowerLimit")).AsInteger();
    t->CardLength = query.FieldByName(QStringLiteral("CardLength")).AsInteger();
}

void TCreditcardTypeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCreditcardType*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TCreditcardTypeDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCreditcardTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCreditcardType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrCreditcardType::TmgrCreditcardType() {
    companions<TmgrCreditcardType, TCreditcardTypeDB>(this);
    ReferenceManager = CreditcardTypeRef;
    LoadFromReferenceFlag = CreditcardTypeRef != nullptr;
}

void TmgrCreditcardType::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* t = dynamic_cast<const TCreditcardType*>(object); t && (Filter.IDList.isEmpty() || NumberInList(t->ID, Filter.IDList)))
        Add()->Assign(t);
}

TCreditcardType* TmgrCreditcardType::ObjectByCardNumber(const QString& number) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCreditcardType*>(o.get())->ValidateCardNumber(number))
            return static_cast<TCreditcardType*>(o.get());
    return nullptr;
}

TCreditcardType* TmgrCreditcardType::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCreditcardType*>(o.get())->Description == text)
            return static_cast<TCreditcardType*>(o.get());
    return nullptr;
}

bool CreditCardConfigNameExists(qint32 id, const QString& description) {
    TCreditCardConfig probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool CreditCardConfigIDExists(qint32 id, qint32 otherID) {
    TCreditCardConfig probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("ID"), SqlInt(otherID), id);
}

bool CreditcardTypeNameExists(qint32 id, const QString& description) {
    TCreditcardType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallCardKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kCreditCardConfigTable,
                        {{QStringLiteral("Code"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 100},
                         {QStringLiteral("Mask"), K::Text, 40},
                         {QStringLiteral("Path"), K::Text, 255},
                         {QStringLiteral("Directory"), K::Text, 255},
                         {QStringLiteral("ItemCode"), K::Integer},
                         {QStringLiteral("ItemText"), K::Text, 40},
                         {QStringLiteral("IsDefault"), K::Flag},
                         {QStringLiteral("TerminalID"), K::Integer}},
                        {}});
    DeclareMergedTable({kCreditcardTypeTable,
                        {{QStringLiteral("Description"), K::Text, 100},
                         {QStringLiteral("UpperLimit"), K::Integer},
                         {QStringLiteral("LowerLimit"), K::Integer},
                         {QStringLiteral("CardLength"), K::Integer}},
                        {}});
    if (!CreditCardConfigRef) {
        CreditCardConfigRef = new TmgrCreditCardConfig();
        CreditCardConfigRef->LoadFromReferenceFlag = false;
        CreditCardConfigRef->SetAsReference();
    }
    if (!CreditcardTypeRef) {
        CreditcardTypeRef = new TmgrCreditcardType();
        CreditcardTypeRef->SetAsReference();
    }
}

void RemoveCardKinds() {
    delete CreditcardTypeRef;
    CreditcardTypeRef = nullptr;
    delete CreditCardConfigRef;
    CreditCardConfigRef = nullptr;
}

} // namespace objects::venue
