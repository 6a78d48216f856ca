#include "objects/venue/media.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrMedia* MediaRef = nullptr;
TmgrCashMedia* CashMediaRef = nullptr;

TMediaCashType MediaCashTypeFromInteger(int n) { return n >= 1 && n <= 5 ? TMediaCashType(n) : mcNone; }

TMediaCashType MediaCashTypeFromText(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? MediaCashTypeFromInteger(n) : mcNone;
}

namespace {
bool generateIn(TBASEObjectDB& db, qint32& logicalID, qint32 low, qint32 high) {
    try {
        const qint32 n = db.GetIntegerFieldUnused(QStringLiteral("LogicalID"), low, high, QString());
        if (n < low || n > high)
            return false;
        logicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}

template <class T, class P>
T* firstIn(TBASEObjectManager& m, P pick) {
    m.Load();
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (pick(*static_cast<T*>(o.get())))
            return static_cast<T*>(o.get());
    return nullptr;
}
} // namespace

// ---- media -------------------------------------------------------------------------

TMedia::TMedia() {
    DB = std::make_unique<TMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = MediaRef;
    LoadFromReferenceFlag = MediaRef != nullptr;
}

void TMedia::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TMedia*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Code = s->Code;
    Description = s->Description;
    CashType = s->CashType;
    IsDeleted = s->IsDeleted;
    Option1ExtraData.Assign(&s->Option1ExtraData);
    Option2ExtraData.Assign(&s->Option2ExtraData);
    IsCreditCard = s->IsCreditCard;
    IsIncludedInCashCount = s->IsIncludedInCashCount;
}

void TMedia::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
    CashType = mcNone;
    IsDeleted = IsCreditCard = IsIncludedInCashCount = false;
    Option1ExtraData.Clear();
    Option2ExtraData.Clear();
}

bool TMedia::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* m = dynamic_cast<const TMedia*>(other);
    return m && m->LogicalID == LogicalID;
}

bool TMedia::GenerateLogicalID() { return generateIn(*DB, LogicalID, 1, 65535); }

bool TMedia::LogicalSystemRange() const {
    switch (LogicalID) {
    case 0: case 1: case 3: case 99: case 100: case 9996:
        return true;
    default:
        return LogicalID > 50000 && LogicalID != 61453;
    }
}

bool TMedia::IncludedInTotalPrice() const {
    return !(LogicalID == 39318 || (LogicalID >= 65496 && LogicalID <= 65503) || LogicalID == 65535);
}

bool TMedia::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

TExtraData& TMedia::GetOption1ExtraData() {
    if (!Option1ExtraData.DB->IsLoaded() && Option1ExtraData.ID != 0)
        Option1ExtraData.Load();
    return Option1ExtraData;
}

TExtraData& TMedia::GetOption2ExtraData() {
    if (!Option2ExtraData.DB->IsLoaded() && Option2ExtraData.ID != 0)
        Option2ExtraData.Load();
    return Option2ExtraData;
}

void TMediaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "CashTypeID", "IsDeleted", "Option1ExtraDataID",
                          "Option2ExtraDataID", "IsCreditCard", "IsIncludedInCashCount"})
        lines.Add(QLatin1String(c));
}

void TMediaDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TMedia*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->LogicalID));
    lines.AddValue(SqlText(m->Description));
    lines.AddValue(SqlText(m->GetCashTypeAsChar()));
    lines.AddValue(SqlBool(m->IsDeleted));
    lines.AddValue(SqlInt(m->Option1ExtraData.ID));
    lines.AddValue(SqlInt(m->Option2ExtraData.ID));
    lines.AddValue(SqlBool(m->IsCreditCard));
    lines.AddValue(SqlBool(m->IsIncludedInCashCount));
}

void TMediaDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TMedia*>(OwnerObject());
    m->Option1ExtraData.DB->DirectorCode = DirectorCode;
    m->Option2ExtraData.DB->DirectorCode = DirectorCode;
    m->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    m->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    m->SetCashTypeAsChar(q.FieldByName(QStringLiteral("CashTypeID")).AsString());
    m->IsDeleted = q.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
    m->Option1ExtraData.Clear();
    m->Option1ExtraData.ID = q.FieldByName(QStringLiteral("Option1ExtraDataID")).AsInteger();
    m->Option2ExtraData.Clear();
    m->Option2ExtraData.ID = q.FieldByName(QStringLiteral("Option2ExtraDataID")).AsInteger();
    m->IsCreditCard = q.FieldByName(QStringLiteral("IsCreditCard")).AsBoolean();
    m->IsIncludedInCashCount = q.FieldByName(QStringLiteral("IsIncludedInCashCount")).AsBoolean();
}

void TMediaDB::NextObject(TBASEQuery& q) { static_cast<TmgrMedia*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TMediaDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TMediaDB::GetWhereSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TMedia*>(OwnerObject());
    if (m && m->MatchByKey && m->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
    if (!lines.IsEmpty())
        lines.Add(QStringLiteral("  COALESCE(IsDeleted, 'N') = 'N'"));
}

void TMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrMedia*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    if (!m->Filter.LogicalIDNotInList.isEmpty()) {
        QStringList parts;
        for (qint32 n : ListNumbers(m->Filter.LogicalIDNotInList))
            parts << QString::number(n);
        if (parts.isEmpty())
            lines.Add(QStringLiteral("  1 = 0"));
        else
            AddIDListCondition(lines, QStringLiteral("LogicalID"), parts.join(QLatin1Char(',')), true);
    }
}

TmgrMedia::TmgrMedia() {
    DB = std::make_unique<TMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = MediaRef;
    LoadFromReferenceFlag = MediaRef != nullptr;
}

void TmgrMedia::LoadFromReferenceObject(const TBASEObject* object) {
    auto* m = dynamic_cast<const TMedia*>(object);
    if (!m)
        return;
    if (!Filter.IDList.isEmpty() && !NumberInList(m->ID, Filter.IDList))
        return;
    if (!Filter.LogicalIDNotInList.isEmpty() &&
        (ListNumbers(Filter.LogicalIDNotInList).isEmpty() || m->LogicalIDExistsInIDList(Filter.LogicalIDNotInList)))
        return;
    Add()->Assign(m);
}

TMedia* TmgrMedia::ObjectByCode(const QString& text) {
    return firstIn<TMedia>(*this, [&](const TMedia& m) { return m.Code == text; });
}
TMedia* TmgrMedia::ObjectByDescription(const QString& text) {
    return firstIn<TMedia>(*this, [&](const TMedia& m) { return m.Description == text; });
}
TMedia* TmgrMedia::ObjectByLogicalID(qint32 n) {
    return firstIn<TMedia>(*this, [&](const TMedia& m) { return m.LogicalID == n; });
}
TMedia* TmgrMedia::ObjectByCashType(TMediaCashType type) {
    return firstIn<TMedia>(*this, [&](const TMedia& m) { return m.CashType == type; });
}

// ---- cash media --------------------------------------------------------------------

TCashMedia::TCashMedia() {
    DB = std::make_unique<TCashMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CashMediaRef;
    LoadFromReferenceFlag = CashMediaRef != nullptr;
}

void TCashMedia::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TCashMedia*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Description = s->Description;
    Denomination = s->Denomination;
    DenominationAmount = s->DenominationAmount;
    Rolled = s->Rolled;
    InRollQuantity = s->InRollQuantity;
    Media.Assign(&s->Media);
    Bankable = s->Bankable;
    Ordering = s->Ordering;
}

void TCashMedia::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    Denomination = Rolled = Bankable = false;
    DenominationAmount = InRollQuantity = 0;
    Media.Clear();
    Ordering = 1;
}

bool TCashMedia::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* m = dynamic_cast<const TCashMedia*>(other);
    return m && m->LogicalID == LogicalID;
}

bool TCashMedia::GenerateLogicalID() { return generateIn(*DB, LogicalID, 19000, 20000); }

bool TCashMedia::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

TMedia& TCashMedia::GetMedia() {
    if (!Media.DB->IsLoaded() && Media.ID != 0)
        Media.Load();
    return Media;
}

void TCashMediaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "Denomination", "DenominationAmount", "Rolled", "InRollQuantity",
                          "MediaID", "Bankable", "Ordering"})
        lines.Add(QLatin1String(c));
}

void TCashMediaDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TCashMedia*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->LogicalID));
    lines.AddValue(SqlText(m->Description));
    lines.AddValue(SqlBool(m->Denomination));
    lines.AddValue(SqlAmount(m->DenominationAmount));
    lines.AddValue(SqlBool(m->Rolled));
    lines.AddValue(SqlAmount(m->InRollQuantity));
    lines.AddValue(SqlInt(m->Media.ID));
    lines.AddValue(SqlBool(m->Bankable));
    lines.AddValue(SqlInt(m->Ordering));
}

void TCashMediaDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TCashMedia*>(OwnerObject());
    m->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    m->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    m->Denomination = q.FieldByName(QStringLiteral("Denomination")).AsBoolean();
    m->DenominationAmount = q.FieldByName(QStringLiteral("DenominationAmount")).AsFloat();
    m->Rolled = q.FieldByName(QStringLiteral("Rolled")).AsBoolean();
    m->InRollQuantity = q.FieldByName(QStringLiteral("InRollQuantity")).AsFloat();
    m->Media.Clear();
    m->Media.ID = q.FieldByName(QStringLiteral("MediaID")).AsInteger();
    m->Bankable = q.FieldByName(QStringLiteral("Bankable")).AsBoolean();
    m->Ordering = q.FieldByName(QStringLiteral("Ordering")).AsInteger();
}

void TCashMediaDB::NextObject(TBASEQuery& q) { static_cast<TmgrCashMedia*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TCashMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCashMedia*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
    if (m->Filter.Denomination == bfFilterYes)
        lines.Add(QStringLiteral("  Denomination = 'Y' "));
    else if (m->Filter.Denomination == bfFilterNo)
        lines.Add(QStringLiteral("  Denomination = 'N' "));
}

TmgrCashMedia::TmgrCashMedia() {
    DB = std::make_unique<TCashMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CashMediaRef;
    LoadFromReferenceFlag = CashMediaRef != nullptr;
}

void TmgrCashMedia::LoadFromReferenceObject(const TBASEObject* object) {
    auto* m = dynamic_cast<const TCashMedia*>(object);
    if (!m || (!Filter.IDList.isEmpty() && !NumberInList(m->ID, Filter.IDList)) ||
        (!Filter.LogicalIDList.isEmpty() && !m->LogicalIDExistsInIDList(Filter.LogicalIDList)) ||
        !TObjectFilter::MatchBoolean(Filter.Denomination, m->Denomination))
        return;
    Add()->Assign(m);
}

void TmgrCashMedia::SortByOrdering() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 x = static_cast<const TCashMedia*>(a)->Ordering, y = static_cast<const TCashMedia*>(b)->Ordering;
        return x < y ? -1 : (x > y ? 1 : 0);
    });
}

// ---- unit functions ----------------------------------------------------------------

bool MediaNameExists(qint32 id, const QString& description) {
    TMedia probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool MediaLogicalIDExists(qint32 id, qint32 logicalID) {
    TMedia probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

QString MediaDescriptionByLogicalID(qint32 logicalID) {
    const TMedia* m = MediaRef ? MediaRef->ObjectByLogicalID(logicalID) : nullptr;
    return m ? m->Description : QString();
}

TMedia* MediaChange() { return MediaRef ? MediaRef->ObjectByCashType(mcChange) : nullptr; }
TMedia* MediaCreditCard() { return MediaRef ? MediaRef->ObjectByLogicalID(3) : nullptr; }

bool CashMediaNameExists(qint32 id, const QString& description) {
    TCashMedia probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallMediaKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kMediaTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("CashTypeID"), K::Text, 1},
                         {QStringLiteral("IsDeleted"), K::Flag},
                         {QStringLiteral("Option1ExtraDataID"), K::Integer},
                         {QStringLiteral("Option2ExtraDataID"), K::Integer},
                         {QStringLiteral("IsCreditCard"), K::Flag},
                         {QStringLiteral("IsIncludedInCashCount"), K::Flag}},
                        {}});
    DeclareMergedTable({kCashMediaTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("Denomination"), K::Flag},
                         {QStringLiteral("DenominationAmount"), K::Float},
                         {QStringLiteral("Rolled"), K::Flag},
                         {QStringLiteral("InRollQuantity"), K::Float},
                         {QStringLiteral("MediaID"), K::Integer},
                         {QStringLiteral("Bankable"), K::Flag},
                         {QStringLiteral("Ordering"), K::Integer}},
                        {}});
    if (!MediaRef) {
        MediaRef = new TmgrMedia();
        MediaRef->SetAsReference();
    }
    if (!CashMediaRef) {
        CashMediaRef = new TmgrCashMedia();
        CashMediaRef->SetAsReference();
    }
}

void RemoveMediaKinds() {
    delete CashMediaRef;
    CashMediaRef = nullptr;
    delete MediaRef;
    MediaRef = nullptr;
}

} // namespace objects::venue
