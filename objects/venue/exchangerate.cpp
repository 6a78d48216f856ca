#include "objects/venue/exchangerate.h"

#include "objects/venue/till.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrExchangeRate* ExchangeRateRef = nullptr;

TExchangeRate::TExchangeRate() {
    DB = std::make_unique<TExchangeRateDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ExchangeRateRef;
    LoadFromReferenceFlag = ExchangeRateRef != nullptr;
}

void TExchangeRate::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TExchangeRate*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        Rate = s->Rate;
        SendExchangeRateUpdate = s->SendExchangeRateUpdate;
    }
}

void TExchangeRate::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    Rate = 0;
    SendExchangeRateUpdate = false;
}

bool TExchangeRate::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* r = dynamic_cast<const TExchangeRate*>(other);
    return r && r->LogicalID == LogicalID;
}

void TExchangeRate::Save() {
    TBASEObject::Save();
    const bool send = SendExchangeRateUpdate;
    SendExchangeRateUpdate = false;
    if (send && !DB->IsSaveErr())
        PostTillUpdate(tuKeypad, QString());
}

bool TExchangeRate::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), kFirstExchangeRate, 50257, QString());
        if (n < kFirstExchangeRate || n > 50257)
            return false;
        LogicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}

void TExchangeRate::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    LogicalID = (ok ? n : 0) + (kFirstExchangeRate - 1);
}

bool TExchangeRate::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TExchangeRateDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "Rate"})
        lines.Add(QLatin1String(c));
}

void TExchangeRateDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TExchangeRate*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(r->LogicalID));
    lines.AddValue(SqlText(r->Description));
    lines.AddValue(SqlFloat(r->Rate));
}

void TExchangeRateDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* r = static_cast<TExchangeRate*>(OwnerObject());
    r->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    r->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    r->Rate = q.FieldByName(QStringLiteral("Rate")).AsFloat();
}

void TExchangeRateDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrExchangeRate*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TExchangeRateDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrExchangeRate*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrExchangeRate::TmgrExchangeRate() {
    DB = std::make_unique<TExchangeRateDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ExchangeRateRef;
    LoadFromReferenceFlag = ExchangeRateRef != nullptr;
}

void TmgrExchangeRate::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TExchangeRate*>(object);
    if (r && (Filter.LogicalIDList.isEmpty() || r->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        Add()->Assign(r);
}

TExchangeRate* TmgrExchangeRate::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TExchangeRate*>(o.get())->LogicalID == logicalID)
            return static_cast<TExchangeRate*>(o.get());
    return nullptr;
}

bool ExchangeRateNameExists(qint32 id, const QString& description) {
    TExchangeRate probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool ExchangeRateLogicalIDExists(qint32 id, qint32 logicalID) {
    TExchangeRate probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallExchangeRateKind() {
    DeclareMergedTable({kExchangeRateTable,
                        {{QStringLiteral("LogicalID"), TColumnKind::Integer},
                         {QStringLiteral("Description"), TColumnKind::Text, 50},
                         {QStringLiteral("Rate"), TColumnKind::Float}},
                        {}});
    if (!ExchangeRateRef) {
        ExchangeRateRef = new TmgrExchangeRate();
        ExchangeRateRef->SetAsReference();
    }
}

void RemoveExchangeRateKind() {
    delete ExchangeRateRef;
    ExchangeRateRef = nullptr;
}

} // namespace objects::venue
