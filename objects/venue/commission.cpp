#include "objects/venue/commission.h"

#include <cmath>
#include <QStringList>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrCommissionGroup* CommissionGroupRef = nullptr;

namespace {

double Round2(double v) { return v == -1 ? v : std::round(v * 100.0) / 100.0; }

void auditForm(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

class TCommissionGroupDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCommissionGroupTable; }
    void SetFieldStrings(TSQLStrings& lines) override {
        lines.Clear();
        lines.Add(QStringLiteral("Description"));
    }
    void SetObjectStrings(TSQLStrings& lines) override {
        lines.Clear();
        lines.AddValue(SqlText(static_cast<TCommissionGroup*>(OwnerObject())->Description));
    }
    void LoadObject(TBASEQuery& query) override {
        TBASEObjectDB::LoadObject(query);
        static_cast<TCommissionGroup*>(OwnerObject())->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    }
    void NextObject(TBASEQuery& query) override {
        static_cast<TmgrCommissionGroup*>(OwnerManager())->Add()->DB->LoadObject(query);
    }
    void GetAuditDeleteSQL(TSQLStrings& lines) override { auditForm(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override {
        lines.Clear();
        if (auto* m = dynamic_cast<TmgrCommissionGroup*>(OwnerManager()))
            AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    }
};

class TCommissionGroupRangeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCommissionGroupRangeTable; }
    void SetFieldStrings(TSQLStrings& lines) override {
        lines.Clear();
        for (const char* c : {"CommissionGroupID", "RangeStartQty", "RangeEndQty", "CommissionRate"})
            lines.Add(QLatin1String(c));
    }
    void SetObjectStrings(TSQLStrings& lines) override {
        auto* r = static_cast<TCommissionGroupRange*>(OwnerObject());
        lines.Clear();
        lines.AddValue(SqlInt(r->CommissionGroup ? r->CommissionGroup->ID : 0));
        lines.AddValue(SqlFloat2(Round2(r->RangeStartQty)));
        lines.AddValue(SqlFloat2(Round2(r->RangeEndQty)));
        lines.AddValue(SqlFloat2(Round2(r->CommissionRate)));
    }
    void LoadObject(TBASEQuery& query) override {
        TBASEObjectDB::LoadObject(query);
        auto* r = static_cast<TCommissionGroupRange*>(OwnerObject());
        r->RangeStartQty = query.FieldByName(QStringLiteral("RangeStartQty")).AsFloat();
        r->RangeEndQty = query.FieldByName(QStringLiteral("RangeEndQty")).AsFloat();
        r->CommissionRate = query.FieldByName(QStringLiteral("CommissionRate")).AsFloat();
    }
    void NextObject(TBASEQuery& query) override {
        auto* m = static_cast<TmgrCommissionGroupRange*>(OwnerManager());
        TCommissionGroupRange* r = m->Add();
        r->CommissionGroup = m->Filter.CommissionGroup;
        r->DB->LoadObject(query);
    }
    void GetAuditDeleteSQL(TSQLStrings& lines) override { auditForm(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override {
        lines.Clear();
        if (auto* m = dynamic_cast<TmgrCommissionGroupRange*>(OwnerManager()); m && m->Filter.CommissionGroup)
            lines.Add(QStringLiteral("  CommissionGroupID = ?"), {SqlInt(m->Filter.CommissionGroup->ID)});
    }
};

template <class O, class D>
void companions(O* o) {
    o->DB = std::make_unique<D>(o);
    o->GUI = std::make_unique<TBASEObjectGUI>(o);
    o->GUI->ShowRemovedAsInactive = true;
}

TCommissionGroupRange* rangeAt(const TObjectList& list, size_t i) { return static_cast<TCommissionGroupRange*>(list[i].get()); }

} // namespace

// ---- ranges -----------------------------------------------------------------

TCommissionGroupRange::TCommissionGroupRange() { companions<TCommissionGroupRange, TCommissionGroupRangeDB>(this); }

void TCommissionGroupRange::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCommissionGroupRange*>(source)) {
        RangeStartQty = s->RangeStartQty;
        RangeEndQty = s->RangeEndQty;
        CommissionRate = s->CommissionRate;
    }
}

void TCommissionGroupRange::Clear() {
    TBASEObject::Clear();
    RangeStartQty = RangeEndQty = CommissionRate = 0;
}

QString TCommissionGroupRange::RangeEndQtyDisplayString() const {
    if (IsRangeEndQtyInfinite())
        return QString::number(RangeStartQty, 'f', 0) + QLatin1Char('+');
    return QString::number(RangeEndQty, 'f', 0);
}

int RangeEndQtyCompare(const TCommissionGroupRange* a, const TCommissionGroupRange* b) {
    if (!a || !b || a->RangeEndQty == b->RangeEndQty)
        return 0;
    if (a->IsRangeEndQtyInfinite())
        return 1;
    if (b->IsRangeEndQtyInfinite())
        return -1;
    return a->RangeEndQty > b->RangeEndQty ? 1 : -1;
}

TmgrCommissionGroupRange::TmgrCommissionGroupRange() { companions<TmgrCommissionGroupRange, TCommissionGroupRangeDB>(this); }

void TmgrCommissionGroupRange::SortByRangeEndQty() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return RangeEndQtyCompare(static_cast<const TCommissionGroupRange*>(a), static_cast<const TCommissionGroupRange*>(b));
    });
}

TCommissionGroupRange* TmgrCommissionGroupRange::ObjectByInfiniteRangeEndQty() const {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        if (rangeAt(GetList(), i)->IsRangeEndQtyInfinite())
            return rangeAt(GetList(), i);
    return nullptr;
}

TCommissionGroupRange* TmgrCommissionGroupRange::ObjectByNextHighestRangeEndQty(double quantity, bool followOn) const {
    if (quantity == -1)
        return nullptr;
    auto g = LockList();
    TCommissionGroupRange* best = nullptr;
    for (size_t i = 0; i < GetList().size(); ++i) {
        TCommissionGroupRange* r = rangeAt(GetList(), i);
        if (r->IsRemoved())
            continue;
        const bool qualifies = followOn ? (r->RangeEndQty >= quantity && !r->Reconciled) : r->RangeEndQty > quantity;
        if (qualifies && (!best || r->RangeEndQty < best->RangeEndQty))
            best = r;
    }
    return best ? best : ObjectByInfiniteRangeEndQty();
}

double TmgrCommissionGroupRange::GetHighestRangeStartQty() const {
    auto g = LockList();
    double high = 0;
    for (size_t i = 0; i < GetList().size(); ++i)
        high = std::max(high, rangeAt(GetList(), i)->RangeStartQty);
    return high;
}

double TmgrCommissionGroupRange::GetHighestFiniteRangeEndQty() const {
    auto g = LockList();
    double high = 0;
    for (size_t i = 0; i < GetList().size(); ++i)
        high = std::max(high, rangeAt(GetList(), i)->RangeEndQty);
    return high;
}

bool TmgrCommissionGroupRange::ValidateRanges() const {
    auto g = LockList();
    const TCommissionGroupRange* previous = nullptr;
    for (size_t i = 0; i < GetList().size(); ++i) {
        const TCommissionGroupRange* r = rangeAt(GetList(), i);
        if (r->IsRemoved())
            continue;
        const double end = r->IsRangeEndQtyInfinite() ? kInfiniteRangeQty : r->RangeEndQty;
        if (end < r->RangeStartQty)
            return false;
        if (previous) {
            const double previousEnd = previous->IsRangeEndQtyInfinite() ? kInfiniteRangeQty : previous->RangeEndQty;
            if (r->RangeStartQty != previousEnd + 1)
                return false;
        }
        previous = r;
    }
    return true;
}

void TmgrCommissionGroupRange::ReconcileRanges() {
    ReconcileRanges_Infinity();
    ReconcileRanges_StartQtys();
}

void TmgrCommissionGroupRange::ReconcileRanges_Infinity() {
    if (ObjectByInfiniteRangeEndQty())
        return;
    const double start = GetHighestRangeStartQty();
    TCommissionGroupRange* r = Add();
    r->CommissionGroup = Filter.CommissionGroup;
    r->RangeStartQty = start;
    r->RangeEndQty = -1;
    r->CommissionRate = 0;
}

void TmgrCommissionGroupRange::ReconcileRanges_StartQtys() {
    ClearAllReconciledFlags();
    double previousEnd = 0;
    bool followOn = false;
    // Every pass marks one range, so the walk ends after at most one pass per range.
    for (int guard = GetCount() + 1; guard > 0; --guard) {
        TCommissionGroupRange* r = ObjectByNextHighestRangeEndQty(previousEnd, followOn);
        if (!r || r->Reconciled)
            break;
        r->RangeStartQty = previousEnd + 1;
        r->Reconciled = true;
        r->SetChanged();
        previousEnd = r->RangeEndQty;
        followOn = true;
    }
    ClearAllReconciledFlags();
}

void TmgrCommissionGroupRange::ClearAllReconciledFlags() {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        rangeAt(GetList(), i)->Reconciled = false;
}

// ---- groups -----------------------------------------------------------------

TCommissionGroup::TCommissionGroup() {
    companions<TCommissionGroup, TCommissionGroupDB>(this);
    ReferenceManager = CommissionGroupRef;
    LoadFromReferenceFlag = CommissionGroupRef != nullptr;
}

TCommissionGroup::~TCommissionGroup() { Ranges.reset(); }

void TCommissionGroup::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCommissionGroup*>(source))
        Description = s->Description;
}

void TCommissionGroup::Clear() {
    TBASEObject::Clear();
    Description.clear();
    if (Ranges)
        Ranges->Clear();
}

void TCommissionGroup::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Ranges = std::make_unique<TmgrCommissionGroupRange>();
    Ranges->Filter.CommissionGroup = this;
}

void TCommissionGroup::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Ranges.reset();
}

void TCommissionGroup::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (Ranges)
        Ranges->Load();
}

void TCommissionGroup::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TCommissionGroup*>(source);
    if (!s || !s->Ranges)
        return;
    if (!Ranges)
        CreateSubjects();
    SubjectState = sbActivated;
    Ranges->Assign(s->Ranges.get());
}

void TCommissionGroup::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Ranges)
        return;
    {
        auto g = Ranges->LockList();
        for (const auto& o : Ranges->GetList())
            static_cast<TCommissionGroupRange*>(o.get())->CommissionGroup = this;
    }
    Ranges->Save();
}

void TCommissionGroup::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Ranges)
        Ranges->SetNew();
}

void TCommissionGroup::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Ranges)
        Ranges->SetAllRemoved();
}

TmgrCommissionGroup::TmgrCommissionGroup() {
    companions<TmgrCommissionGroup, TCommissionGroupDB>(this);
    ReferenceManager = CommissionGroupRef;
    LoadFromReferenceFlag = CommissionGroupRef != nullptr;
}

void TmgrCommissionGroup::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* g = dynamic_cast<const TCommissionGroup*>(object); g && (Filter.IDList.isEmpty() || NumberInList(g->ID, Filter.IDList)))
        Add()->Assign(g);
}

TCommissionGroup* TmgrCommissionGroup::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCommissionGroup*>(o.get())->Description == text)
            return static_cast<TCommissionGroup*>(o.get());
    return nullptr;
}

bool TmgrCommissionGroup::ExportDescriptionsToStrings(QStringList* list) const {
    if (!list)
        return false;
    list->clear();
    auto g = LockList();
    for (const auto& o : GetList())
        *list << static_cast<TCommissionGroup*>(o.get())->Description;
    return true;
}

bool CommissionGroupNameExists(qint32 id, const QString& description) {
    TCommissionGroup probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallCommissionKinds() {
    DeclareMergedTable({kCommissionGroupTable, {{QStringLiteral("Description"), TColumnKind::Text, 100}}, {}});
    DeclareMergedTable({kCommissionGroupRangeTable,
                        {{QStringLiteral("CommissionGroupID"), TColumnKind::Integer},
                         {QStringLiteral("RangeStartQty"), TColumnKind::Float},
                         {QStringLiteral("RangeEndQty"), TColumnKind::Float},
                         {QStringLiteral("CommissionRate"), TColumnKind::Float}},
                        {},
                        {{QStringLiteral("CommissionGroupID")}}});
    if (!CommissionGroupRef) {
        CommissionGroupRef = new TmgrCommissionGroup();
        CommissionGroupRef->SetAsReference();
    }
}

void RemoveCommissionKinds() {
    delete CommissionGroupRef;
    CommissionGroupRef = nullptr;
}

} // namespace objects::venue
