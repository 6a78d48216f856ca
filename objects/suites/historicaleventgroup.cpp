#include "objects/suites/historicaleventgroup.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

TmgrHistoricalEventGroup* HistoricalEventGroupRef = nullptr;

namespace {
constexpr int kEvents = 13; // three percentage events, ten averaged
}

QString ReturnHistoricalEventGroupTypeAsChar(int type) { return type == gtAverage ? QStringLiteral("A") : QStringLiteral("P"); }

THistoricalEventGroupType ReturnCharAsHistoricalEventGroupType(const QString& text) {
    return text == QLatin1String("A") ? gtAverage : gtPercentage;
}

THistoricalEventGroup::THistoricalEventGroup() : resolved_(kEvents, 0) {
    DB = std::make_unique<THistoricalEventGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = HistoricalEventGroupRef;
    LoadFromReferenceFlag = HistoricalEventGroupRef != nullptr;
}

rows::TEvent* THistoricalEventGroup::eventAt(int index) {
    if (index == 0)
        return &PercEvent1;
    if (index == 1)
        return &PercEvent2;
    if (index == 2)
        return &PercEvent3;
    return index >= 3 && index < kEvents ? &AvgEvents[size_t(index - 3)] : nullptr;
}

bool THistoricalEventGroup::IsEventSet(rows::TEvent& event) {
    for (int k = 0; k < kEvents; ++k) {
        rows::TEvent* e = eventAt(k);
        if (e != &event)
            continue;
        if (e->ID != 0 && resolved_[size_t(k)] != e->ID) {
            const qint32 id = e->ID;
            if (!e->LoadByID(id)) {
                e->ID = id;
                e->DB->SetLoadErr();
            }
            resolved_[size_t(k)] = id;
        }
        return e->ID != 0 && e->DB->IsLoaded();
    }
    return event.ID != 0 && event.DB->IsLoaded();
}

rows::TEvent* THistoricalEventGroup::AvgEventValid(int n) {
    int found = 0;
    for (rows::TEvent& e : AvgEvents)
        if (IsEventSet(e) && ++found == n)
            return &e;
    return nullptr;
}

rows::TEvent* THistoricalEventGroup::PercEventDefaultEvent() {
    rows::TEvent* e = PercEventDefault == 1 ? &PercEvent1 : PercEventDefault == 2 ? &PercEvent2 : PercEventDefault == 3 ? &PercEvent3 : nullptr;
    return e && IsEventSet(*e) ? e : nullptr;
}

double THistoricalEventGroup::PercEventDefaultPercentage() {
    if (!PercEventDefaultEvent())
        return 0;
    return PercEventDefault == 1 ? PercEvent1Percent : PercEventDefault == 2 ? PercEvent2Percent : PercEvent3Percent;
}

void THistoricalEventGroup::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const THistoricalEventGroup*>(source);
    if (!s)
        return;
    Description = s->Description;
    GroupType = s->GroupType;
    PercEventDefault = s->PercEventDefault;
    PercEvent1Percent = s->PercEvent1Percent;
    PercEvent2Percent = s->PercEvent2Percent;
    PercEvent3Percent = s->PercEvent3Percent;
    IsDefault = s->IsDefault;
    auto* src = const_cast<THistoricalEventGroup*>(s);
    for (int k = 0; k < kEvents; ++k)
        eventAt(k)->Assign(src->eventAt(k));
    resolved_ = s->resolved_;
}

void THistoricalEventGroup::Clear() {
    TBASEObject::Clear();
    Description.clear();
    GroupType = gtPercentage;
    PercEventDefault = 1;
    PercEvent1Percent = PercEvent2Percent = PercEvent3Percent = 100;
    IsDefault = false;
    for (int k = 0; k < kEvents; ++k)
        eventAt(k)->Clear();
    std::fill(resolved_.begin(), resolved_.end(), 0);
}

void THistoricalEventGroupDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "GroupType", "PercEventDefault", "PercEvent1ID", "PercEvent1Percent", "PercEvent2ID",
                          "PercEvent2Percent", "PercEvent3ID", "PercEvent3Percent"})
        lines.Add(QString::fromLatin1(c));
    for (int n = 1; n <= 10; ++n)
        lines.Add(QStringLiteral("AvgEvent%1ID").arg(n));
    lines.Add(QStringLiteral("IsDefault"));
}

void THistoricalEventGroupDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* g = static_cast<THistoricalEventGroup*>(OwnerObject());
    for (double p : {g->PercEvent1Percent, g->PercEvent2Percent, g->PercEvent3Percent})
        CheckAmount(lines, p, QStringLiteral("A historical event group's percentage"));
    lines.AddValue(SqlText(g->Description));
    lines.AddValue(SqlText(g->GetGroupTypeAsChar()));
    lines.AddValue(SqlInt(g->PercEventDefault));
    lines.AddValue(SqlInt(g->PercEvent1.ID));
    lines.AddValue(SqlPlaces(g->PercEvent1Percent, 2));
    lines.AddValue(SqlInt(g->PercEvent2.ID));
    lines.AddValue(SqlPlaces(g->PercEvent2Percent, 2));
    lines.AddValue(SqlInt(g->PercEvent3.ID));
    lines.AddValue(SqlPlaces(g->PercEvent3Percent, 2));
    for (const rows::TEvent& e : g->AvgEvents)
        lines.AddValue(SqlInt(e.ID));
    lines.AddValue(SqlBool(g->IsDefault));
}

void THistoricalEventGroupDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* g = static_cast<THistoricalEventGroup*>(OwnerObject());
    g->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    g->SetGroupTypeAsChar(query.FieldByName(QStringLiteral("GroupType")).AsString());
    g->PercEventDefault = query.FieldByName(QStringLiteral("PercEventDefault")).AsInteger();
    g->PercEvent1Percent = query.FieldByName(QStringLiteral("PercEvent1Percent")).AsFloat();
    g->PercEvent2Percent = query.FieldByName(QStringLiteral("PercEvent2Percent")).AsFloat();
    g->PercEvent3Percent = query.FieldByName(QStringLiteral("PercEvent3Percent")).AsFloat();
    g->IsDefault = query.FieldByName(QStringLiteral("IsDefault")).AsString() == QLatin1String("Y");
    auto setID = [&](rows::TEvent& e, const QString& column) {
        e.Clear();
        e.ID = query.FieldByName(column).AsInteger();
    };
    setID(g->PercEvent1, QStringLiteral("PercEvent1ID"));
    setID(g->PercEvent2, QStringLiteral("PercEvent2ID"));
    setID(g->PercEvent3, QStringLiteral("PercEvent3ID"));
    for (int n = 1; n <= 10; ++n)
        setID(g->AvgEvents[size_t(n - 1)], QStringLiteral("AvgEvent%1ID").arg(n));
    std::fill(g->resolved_.begin(), g->resolved_.end(), 0);
}

void THistoricalEventGroupDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrHistoricalEventGroup*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void THistoricalEventGroupDB::GetAuditDeleteSQL(TSQLStrings& lines) { SoftDeleteLines(*this, lines); }

void THistoricalEventGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrHistoricalEventGroup*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrHistoricalEventGroup::TmgrHistoricalEventGroup() {
    DB = std::make_unique<THistoricalEventGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = HistoricalEventGroupRef;
    LoadFromReferenceFlag = HistoricalEventGroupRef != nullptr;
}

void TmgrHistoricalEventGroup::LoadFromReferenceObject(const TBASEObject* object) {
    if (!object || (!Filter.IDList.isEmpty() && !NumberInList(object->ID, Filter.IDList)))
        return;
    Add()->Assign(object);
}

THistoricalEventGroup* TmgrHistoricalEventGroup::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<THistoricalEventGroup*>(o.get())->Description == text)
            return static_cast<THistoricalEventGroup*>(o.get());
    return nullptr;
}

THistoricalEventGroup* TmgrHistoricalEventGroup::DefaultObject() {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<THistoricalEventGroup*>(o.get())->IsDefault)
            return static_cast<THistoricalEventGroup*>(o.get());
    return nullptr;
}

void TmgrHistoricalEventGroup::SetDefaultById(qint32 id) {
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* group = static_cast<THistoricalEventGroup*>(o.get());
            group->IsDefault = group->ID == id;
            group->DB->SetChanged();
        }
    }
    SetChanged();
    DB->SetChanged();
    Save();
}

bool HistoricalEventGroupNameExists(qint32 id, const QString& name) {
    THistoricalEventGroup probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallHistoricalEventGroupKind() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, F = TColumnKind::Float, T = TColumnKind::Text;
    std::vector<C> columns{C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("GroupType"), T, 1},
                           C{QStringLiteral("PercEventDefault"), I}};
    for (int n = 1; n <= 3; ++n) {
        columns.push_back(C{QStringLiteral("PercEvent%1ID").arg(n), I});
        columns.push_back(C{QStringLiteral("PercEvent%1Percent").arg(n), F});
    }
    for (int n = 1; n <= 10; ++n)
        columns.push_back(C{QStringLiteral("AvgEvent%1ID").arg(n), I});
    columns.push_back(C{QStringLiteral("IsDefault"), T, 1});
    DeclareOwnTable({kHistoricalEventGroupTable, columns, {}, {}});
    if (!HistoricalEventGroupRef) {
        HistoricalEventGroupRef = new TmgrHistoricalEventGroup();
        HistoricalEventGroupRef->SetAsReference();
    }
}

void RemoveHistoricalEventGroupKind() {
    delete HistoricalEventGroupRef;
    HistoricalEventGroupRef = nullptr;
}

} // namespace objects::suites
