/*
 * Keeps numbered exchange rates and, on request, posts a till update once a rate has been saved.
 * The numbers are stored with an offset: rates counted from 1 in text begin at kFirstExchangeRate
 * in LogicalID, and the filter, the lookup and the duplicate check all work on the stored number.
 * The SQL condition and Matches apply the same number list and must agree.
 */
#include "objects/venue/exchangerate.h"

#include "objects/venue/till.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrExchangeRate* ExchangeRateRef = nullptr;

const TKindDecl<TExchangeRate>& TExchangeRate::Kind() {
    using R = TExchangeRate;
    static const TKindDecl<R> k{kExchangeRateTable, {Column<&R::LogicalID>("LogicalID"),
                                                     Column<&R::Description>("Description"), Column<&R::Rate>("Rate")}};
    return k;
}

TExchangeRate::TExchangeRate() : TKindObject(ExchangeRateRef) {}

bool TExchangeRate::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* r = dynamic_cast<const TExchangeRate*>(other);
    return r && r->LogicalID == LogicalID;
}

void TExchangeRate::Save() {
    TBASEObject::Save();
    const bool send = SendExchangeRateUpdate;
    // The request counts for one save. It is dropped even when the save reports an error, so a
    // caller who tries again must set it again.
    SendExchangeRateUpdate = false;
    if (send && !DB->IsSaveErr())
        PostTillUpdate(tuKeypad, QString());
}

bool TExchangeRate::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), kFirstExchangeRate, 50257, QString());
        // An answer outside the range counts as a failure and never reaches LogicalID, so the
        // object keeps its old number.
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
    // Text 1 gives kFirstExchangeRate and text 3 gives kFirstExchangeRate + 2. Empty or unreadable
    // text counts as 0 and gives kFirstExchangeRate - 1, just below the numbers GenerateLogicalID
    // hands out.
    LogicalID = (ok ? n : 0) + (kFirstExchangeRate - 1);
}

bool TExchangeRate::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TExchangeRateDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // The list must hold stored numbers, offset included, because it is compared with the
    // LogicalID column as it stands.
    if (auto* m = dynamic_cast<TmgrExchangeRate*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrExchangeRate::TmgrExchangeRate() : TKindManager(ExchangeRateRef) {}

bool TmgrExchangeRate::Matches(const TExchangeRate& r) const {
    return Filter.LogicalIDList.isEmpty() || r.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TExchangeRate* TmgrExchangeRate::ObjectByLogicalID(qint32 logicalID) {
    // Expects the stored number, not the one counted from 1.
    return LoadedFirstWhere([&](const TExchangeRate& r) { return r.LogicalID == logicalID; });
}

bool ExchangeRateNameExists(qint32 id, const QString& description) {
    TExchangeRate probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool ExchangeRateLogicalIDExists(qint32 id, qint32 logicalID) {
    // The probe only lends its DB object; the row with the given id is left out of the search.
    TExchangeRate probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallExchangeRateKind() {
    DeclareKindTable<TExchangeRate>();
    MakeReference<TmgrExchangeRate>(ExchangeRateRef);
}

void RemoveExchangeRateKind() {
    delete ExchangeRateRef;
    // Null again, so rates made later do not receive the deleted manager.
    ExchangeRateRef = nullptr;
}

} // namespace objects::venue
