#include "objects/venue/media.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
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

} // namespace

// ---- media -------------------------------------------------------------------------

const TKindDecl<TMedia>& TMedia::Kind() {
    using M = TMedia;
    static const TKindDecl<M> k{
        kMediaTable,
        {Column<&M::LogicalID>("LogicalID"), Column<&M::Description>("Description"),
         Custom<M>(
             "CashTypeID", TColumnKind::Text, 1, [](const M& m) { return SqlText(m.GetCashTypeAsChar()); },
             [](M& m, const TFieldValue& f) { m.SetCashTypeAsChar(f.AsString()); },
             [](M& m, const M& s) { m.CashType = s.CashType; }, [](M& m) { m.CashType = mcNone; }),
         Column<&M::IsDeleted>("IsDeleted"),
         Reference<&M::Option1ExtraData>("Option1ExtraDataID", crClearOnRead | crOwnersDirector),
         Reference<&M::Option2ExtraData>("Option2ExtraDataID", crClearOnRead | crOwnersDirector),
         Column<&M::IsCreditCard>("IsCreditCard"), Column<&M::IsIncludedInCashCount>("IsIncludedInCashCount")},
        {},
        {.deletedFlag = "IsDeleted"}};
    return k;
}

TMedia::TMedia() : TKindObject(MediaRef) {}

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

void TMediaDB::GetWhereSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TMedia*>(OwnerObject());
    if (m && m->MatchByKey && m->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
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

TmgrMedia::TmgrMedia() : TKindManager(MediaRef) {}

bool TmgrMedia::Matches(const TMedia& media) const {
    const TMedia* m = &media;
    if (!Filter.IDList.isEmpty() && !NumberInList(m->ID, Filter.IDList))
        return false;
    return Filter.LogicalIDNotInList.isEmpty() ||
           (!ListNumbers(Filter.LogicalIDNotInList).isEmpty() && !m->LogicalIDExistsInIDList(Filter.LogicalIDNotInList));
}

TMedia* TmgrMedia::ObjectByCode(const QString& text) {
    return LoadedFirstWhere([&](const TMedia& m) { return m.Code == text; });
}
TMedia* TmgrMedia::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TMedia& m) { return m.Description == text; });
}
TMedia* TmgrMedia::ObjectByLogicalID(qint32 n) {
    return LoadedFirstWhere([&](const TMedia& m) { return m.LogicalID == n; });
}
TMedia* TmgrMedia::ObjectByCashType(TMediaCashType type) {
    return LoadedFirstWhere([&](const TMedia& m) { return m.CashType == type; });
}

// ---- cash media --------------------------------------------------------------------

const TKindDecl<TCashMedia>& TCashMedia::Kind() {
    using M = TCashMedia;
    const auto amount = [](TKindColumn<M> c, TSqlValue (*value)(const M&)) {
        c.value = value;
        return c;
    };
    static const TKindDecl<M> k{
        kCashMediaTable,
        {Column<&M::LogicalID>("LogicalID"), Column<&M::Description>("Description"),
         Column<&M::Denomination>("Denomination"),
         amount(Column<&M::DenominationAmount>("DenominationAmount"),
                [](const M& m) { return SqlAmount(m.DenominationAmount); }),
         Column<&M::Rolled>("Rolled"),
         amount(Column<&M::InRollQuantity>("InRollQuantity"), [](const M& m) { return SqlAmount(m.InRollQuantity); }),
         Reference<&M::Media>("MediaID"), Column<&M::Bankable>("Bankable"), Column<&M::Ordering>("Ordering")}};
    return k;
}

TCashMedia::TCashMedia() : TKindObject(CashMediaRef) {}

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

TmgrCashMedia::TmgrCashMedia() : TKindManager(CashMediaRef) {}

bool TmgrCashMedia::Matches(const TCashMedia& media) const {
    const TCashMedia* m = &media;
    return !((!Filter.IDList.isEmpty() && !NumberInList(m->ID, Filter.IDList)) ||
             (!Filter.LogicalIDList.isEmpty() && !m->LogicalIDExistsInIDList(Filter.LogicalIDList)) ||
             !TObjectFilter::MatchBoolean(Filter.Denomination, m->Denomination));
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
    DeclareKindTable<TMedia>();
    DeclareKindTable<TCashMedia>();
    MakeReference<TmgrMedia>(MediaRef);
    MakeReference<TmgrCashMedia>(CashMediaRef);
}

void RemoveMediaKinds() {
    delete CashMediaRef;
    CashMediaRef = nullptr;
    delete MediaRef;
    MediaRef = nullptr;
}

} // namespace objects::venue
