#include "objects/venue/loyalty.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/common/commonconvert.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects::venue {

TmgrLoyaltyCondition* LoyaltyConditionRef = nullptr;

namespace {

// A time of day in whole milliseconds, so 17:00 read back compares equal.
qint64 dayMs(double moment) {
    const double frac = moment - std::floor(moment);
    return std::llround(frac * 86400000.0) % 86400000;
}

void codeDeleted(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

} // namespace

int LoyaltyDayOfWeek(double moment) {
    // Qt counts 1 = Monday .. 7 = Sunday.
    return platform::fromDateValue(std::floor(moment)).dayOfWeek() - 1;
}

const TLinkSpec& LoyaltyConditionLocationSpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionLocation"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("LocationID"), {}, false};
    return s;
}
const TLinkSpec& LoyaltyConditionStockCategorySpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionCategory"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("CategoryID"), {}, false};
    return s;
}
const TLinkSpec& LoyaltyConditionMediaSpec() {
    static const TLinkSpec s{QStringLiteral("tblLoyaltyConditionMedia"), QStringLiteral("LoyaltyConditionID"),
                             QStringLiteral("MediaID"), {}, false};
    return s;
}

TLoyaltyConditionLocation* TmgrLoyaltyConditionLocation::ObjectByLocation(const TLocation& location) {
    Load();
    return ObjectByLinkedID(location.ID);
}

TLoyaltyConditionLocation* TmgrLoyaltyConditionLocation::ObjectByLocationLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLoyaltyConditionLocation*>(o.get())->Linked.LogicalID == logicalID)
            return static_cast<TLoyaltyConditionLocation*>(o.get());
    return nullptr;
}

TLoyaltyConditionStockCategory* TmgrLoyaltyConditionStockCategory::ObjectByStockCategory(const TStockCategory& category) {
    Load();
    return ObjectByLinkedID(category.ID);
}

TLoyaltyConditionStockCategory* TmgrLoyaltyConditionStockCategory::ObjectByStockPLU(qint32 plu) {
    const QVariant category = QueryScalar(
        *DB, QStringLiteral("select CategoryID from tblStock where PLU = ? and COALESCE(IsDeleted, 'N') <> 'Y'"),
        {SqlInt(plu)});
    if (!category.isValid() || category.toInt() == 0)
        return nullptr;
    Load();
    return ObjectByLinkedID(category.toInt());
}

TLoyaltyConditionMedia* TmgrLoyaltyConditionMedia::ObjectByMedia(const TMedia& media) {
    Load();
    return ObjectByLinkedID(media.ID);
}

TLoyaltyConditionMedia* TmgrLoyaltyConditionMedia::ObjectByMediaLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLoyaltyConditionMedia*>(o.get())->Linked.LogicalID == logicalID)
            return static_cast<TLoyaltyConditionMedia*>(o.get());
    return nullptr;
}

// ---- the condition --------------------------------------------------------------

TLoyaltyCondition::TLoyaltyCondition() {
    DB = std::make_unique<TLoyaltyConditionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = LoyaltyConditionRef;
    LoadFromReferenceFlag = LoyaltyConditionRef != nullptr;
    SubjectState = sbUncreated;
}

TLoyaltyCondition::~TLoyaltyCondition() = default;

void TLoyaltyCondition::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TLoyaltyCondition*>(source)) {
        Description = s->Description;
        Enabled = s->Enabled;
        StartPeriod = s->StartPeriod;
        StartTime = s->StartTime;
        EndPeriod = s->EndPeriod;
        EndTime = s->EndTime;
        PointsPerDollar = s->PointsPerDollar;
        PointsRedemption = s->PointsRedemption;
        PointsEarned = s->PointsEarned;
        ConditionType = s->ConditionType;
    }
}

void TLoyaltyCondition::Clear() {
    TBASEObject::Clear();
    Description.clear();
    Enabled = true;
    StartPeriod = EndPeriod = -1;
    StartTime = EndTime = 0;
    PointsPerDollar = PointsRedemption = PointsEarned = 0;
    ConditionType = ctCategory;
}

bool TLoyaltyCondition::ObjectMatch(const TBASEObject* other, const QString&) const { return other && other->ID == ID; }

void TLoyaltyCondition::Save() {
    if (!IsRemoved() && (!PeriodValid(StartPeriod) || !PeriodValid(EndPeriod))) {
        LogLine(QStringLiteral("Loyalty condition"),
                QStringLiteral("\"%1\" not saved: its days %2 to %3 are not -1 to 6").arg(Description).arg(StartPeriod).arg(EndPeriod));
        DB->State = psSaveErr;
        return;
    }
    TBASEObject::Save();
}

void TLoyaltyCondition::CreateSubjects() {
    Locations = std::make_unique<TmgrLoyaltyConditionLocation>();
    StockCategories = std::make_unique<TmgrLoyaltyConditionStockCategory>();
    Media = std::make_unique<TmgrLoyaltyConditionMedia>();
    Locations->Owner = this;
    StockCategories->Owner = this;
    Media->Owner = this;
    TBASEObject::CreateSubjects();
}

void TLoyaltyCondition::DestroySubjects() {
    Locations.reset();
    StockCategories.reset();
    Media.reset();
    TBASEObject::DestroySubjects();
}

void TLoyaltyCondition::LoadSubjects() {
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{Locations.get(), StockCategories.get(), Media.get()}) {
        m->Clear();
        m->LoadFromDB();
    }
    TBASEObject::LoadSubjects();
}

void TLoyaltyCondition::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TLoyaltyCondition*>(source);
    if (s && s->Locations) {
        Locations->Assign(s->Locations.get());
        StockCategories->Assign(s->StockCategories.get());
        Media->Assign(s->Media.get());
    }
    TBASEObject::AssignSubjects(source);
}

void TLoyaltyCondition::SaveSubjects() {
    Locations->SaveWithOwner(this);
    StockCategories->SaveWithOwner(this);
    Media->SaveWithOwner(this);
}

void TLoyaltyCondition::SetSubjectsNew() {
    Locations->SetAllNew();
    StockCategories->SetAllNew();
    Media->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TLoyaltyCondition::SetSubjectsRemoved() {
    Locations->SetAllRemoved();
    StockCategories->SetAllRemoved();
    Media->SetAllRemoved();
}

QString TLoyaltyCondition::GetActiveDays() const {
    if (StartPeriod == -1)
        return QStringLiteral("0,1,2,3,4,5,6");
    if (!PeriodValid(StartPeriod) || !PeriodValid(EndPeriod))
        return {};
    QStringList days;
    int s = StartPeriod;
    days << QString::number(s);
    s = (s + 1) % 7;
    // At most two passes of the week: a valid end is always reached.
    for (int guard = 0; s != EndPeriod + 1 && guard < 14; ++guard) {
        days << QString::number(s);
        ++s;
        if (s == 7 && EndPeriod != 6)
            s = 0;
    }
    return days.join(QLatin1Char(','));
}

bool TLoyaltyCondition::StartValid(double moment) const {
    if (StartPeriod == LoyaltyDayOfWeek(moment) || StartPeriod == -1)
        return dayMs(StartTime) < dayMs(moment);
    return true;
}

bool TLoyaltyCondition::EndValid(double moment) const {
    if (EndPeriod == LoyaltyDayOfWeek(moment) || StartPeriod == -1)
        return dayMs(EndTime) > dayMs(moment);
    return true;
}

void TLoyaltyCondition::SetConditionTypeAsChar(const QString& code) {
    ConditionType = code.toUpper() == QLatin1String("M") ? ctMedia : ctCategory;
}

void TLoyaltyConditionDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "Enabled", "StartPeriod", "StartTime", "EndPeriod", "EndTime", "PointsPerDollar",
                          "PointsRedemption", "PointsEarned", "ActiveDays", "ConditionType"})
        lines.Add(QLatin1String(c));
}

void TLoyaltyConditionDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TLoyaltyCondition*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(c->Description));
    lines.AddValue(SqlBool(c->Enabled));
    lines.AddValue(SqlInt(c->StartPeriod));
    lines.AddValue(SqlDate(c->StartTime));
    lines.AddValue(SqlInt(c->EndPeriod));
    lines.AddValue(SqlDate(c->EndTime));
    lines.AddValue(SqlFloat(c->PointsPerDollar));
    lines.AddValue(SqlFloat(c->PointsRedemption));
    lines.AddValue(SqlFloat(c->PointsEarned));
    lines.AddValue(SqlText(c->GetActiveDays()));
    lines.AddValue(SqlText(c->GetConditionTypeAsChar()));
}

void TLoyaltyConditionDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* c = static_cast<TLoyaltyCondition*>(OwnerObject());
    c->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    c->Enabled = q.FieldByName(QStringLiteral("Enabled")).AsBoolean();
    c->StartPeriod = q.FieldByName(QStringLiteral("StartPeriod")).AsInteger();
    const double start = q.FieldByName(QStringLiteral("StartTime")).AsDateTime();
    c->StartTime = start - std::floor(start);
    c->EndPeriod = q.FieldByName(QStringLiteral("EndPeriod")).AsInteger();
    const double end = q.FieldByName(QStringLiteral("EndTime")).AsDateTime();
    c->EndTime = end - std::floor(end);
    c->PointsPerDollar = q.FieldByName(QStringLiteral("PointsPerDollar")).AsFloat();
    c->PointsRedemption = q.FieldByName(QStringLiteral("PointsRedemption")).AsFloat();
    c->PointsEarned = q.FieldByName(QStringLiteral("PointsEarned")).AsFloat();
    c->SetConditionTypeAsChar(q.FieldByName(QStringLiteral("ConditionType")).AsString());
    if (!TLoyaltyCondition::PeriodValid(c->StartPeriod) || !TLoyaltyCondition::PeriodValid(c->EndPeriod)) {
        // A window that never closes would earn points at any time: the
        // condition is kept off until its days are mended.
        LogLine(QStringLiteral("Loyalty condition"),
                QStringLiteral("Condition %1 has days %2 to %3 (not -1 to 6): read as switched off")
                    .arg(c->ID).arg(c->StartPeriod).arg(c->EndPeriod));
        c->Enabled = false;
        c->StartPeriod = c->EndPeriod = -1;
    }
}

void TLoyaltyConditionDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrLoyaltyCondition*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TLoyaltyConditionDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

void TLoyaltyConditionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLoyaltyCondition*>(OwnerManager());
    if (!m)
        return;
    if (!m->Filter.Description.isEmpty())
        AddSubstringCondition(lines, QStringLiteral("Description"), m->Filter.Description);
    if (m->Filter.Enabled != bfUnfiltered)
        lines.Add(QStringLiteral("  ( Enabled = ?)"), {SqlBool(m->Filter.Enabled == bfFilterYes)});
}

TmgrLoyaltyCondition::TmgrLoyaltyCondition() {
    DB = std::make_unique<TLoyaltyConditionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = LoyaltyConditionRef;
    LoadFromReferenceFlag = LoyaltyConditionRef != nullptr;
}

void TmgrLoyaltyCondition::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TLoyaltyCondition*>(object);
    if (!c || !TObjectFilter::MatchSubstring(Filter.Description, c->Description) ||
        !TObjectFilter::MatchBoolean(Filter.Enabled, c->Enabled))
        return;
    Add()->Assign(c);
}

TLoyaltyCondition* TmgrLoyaltyCondition::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLoyaltyCondition*>(o.get())->Description == text)
            return static_cast<TLoyaltyCondition*>(o.get());
    return nullptr;
}

void TmgrLoyaltyCondition::StripEmptyTypes() {
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* c = static_cast<TLoyaltyCondition*>(o.get());
            c->ActivateSubjects(true, false);
            bool any = false;
            auto lg = c->Locations->LockList();
            for (const auto& l : c->Locations->GetList())
                any = any || !l->IsRemoved();
            if (!any)
                c->SetRemoved();
        }
    }
    StripRemoved();
}

bool LoyaltyConditionNameExists(qint32 id, const QString& name) {
    TLoyaltyCondition probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallLoyaltyKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kLoyaltyConditionTable,
                        {{QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("Enabled"), K::Flag},
                         {QStringLiteral("StartPeriod"), K::Integer},
                         {QStringLiteral("StartTime"), K::DateTime},
                         {QStringLiteral("EndPeriod"), K::Integer},
                         {QStringLiteral("EndTime"), K::DateTime},
                         {QStringLiteral("PointsPerDollar"), K::Float},
                         {QStringLiteral("PointsRedemption"), K::Float},
                         {QStringLiteral("PointsEarned"), K::Float},
                         {QStringLiteral("ActiveDays"), K::Text, 50},
                         {QStringLiteral("ConditionType"), K::Text, 1},
                         {QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Code"), K::Text, 50}},
                        {}});
    for (auto spec : {LoyaltyConditionLocationSpec, LoyaltyConditionStockCategorySpec, LoyaltyConditionMediaSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}, {QStringLiteral("Code"), K::Text, 50}},
                            {},
                            {{s.ownerColumn}}});
    }
    if (!LoyaltyConditionRef) {
        LoyaltyConditionRef = new TmgrLoyaltyCondition();
        LoyaltyConditionRef->SetAsReference();
    }
}

void RemoveLoyaltyKinds() {
    delete LoyaltyConditionRef;
    LoyaltyConditionRef = nullptr;
}

} // namespace objects::venue
