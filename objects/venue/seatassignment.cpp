#include "objects/venue/seatassignment.h"

#include "framework/bo/managerthread.h"
#include "framework/common/commonconvert.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrSeatAssignment* SeatAssignmentRef = nullptr;

namespace {
constexpr int kRangeSteps = 100;

void auditForm(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

class TSeatAssignmentRangeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSeatAssignmentRangeTable; }
    void SetFieldStrings(TSQLStrings& lines) override {
        lines.Clear();
        for (const char* c : {"SeatAssignmentID", "RangeType", "RangeStartQty", "RangeEndQty"})
            lines.Add(QLatin1String(c));
    }
    void SetObjectStrings(TSQLStrings& lines) override {
        auto* r = static_cast<TSeatAssignmentRange*>(OwnerObject());
        lines.Clear();
        lines.AddValue(SqlInt(r->SeatAssignment ? r->SeatAssignment->ID : 0));
        lines.AddValue(SqlText(r->RangeType.GetAsChar()));
        lines.AddValue(SqlText(r->RangeStartQty));
        lines.AddValue(SqlText(r->RangeEndQty));
    }
    void LoadObject(TBASEQuery& query) override {
        TBASEObjectDB::LoadObject(query);
        auto* r = static_cast<TSeatAssignmentRange*>(OwnerObject());
        r->RangeType.SetAsChar(query.FieldByName(QStringLiteral("RangeType")).AsString());
        r->RangeStartQty = query.FieldByName(QStringLiteral("RangeStartQty")).AsString();
        r->RangeEndQty = query.FieldByName(QStringLiteral("RangeEndQty")).AsString();
    }
    void NextObject(TBASEQuery& query) override {
        auto* m = static_cast<TmgrSeatAssignmentRange*>(OwnerManager());
        TSeatAssignmentRange* r = m->Add();
        r->SeatAssignment = m->Filter.SeatAssignment;
        r->DB->LoadObject(query);
    }
    void GetAuditDeleteSQL(TSQLStrings& lines) override { auditForm(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override {
        lines.Clear();
        auto* m = dynamic_cast<TmgrSeatAssignmentRange*>(OwnerManager());
        if (!m)
            return;
        if (m->Filter.SeatAssignment)
            lines.Add(QStringLiteral("  SeatAssignmentID = ?"), {SqlInt(m->Filter.SeatAssignment->ID)});
        if (!m->Filter.RangeType.isEmpty())
            lines.Add(QStringLiteral("  RangeType = ?"), {SqlText(m->Filter.RangeType)});
    }
};

template <class O, class D>
void companions(O* o) {
    o->DB = std::make_unique<D>(o);
    o->GUI = std::make_unique<TBASEObjectGUI>(o);
    o->GUI->ShowRemovedAsInactive = true;
}
} // namespace

QString TSeatAssignmentRangeType::GetAsChar() const {
    switch (Value) {
    case saSeat:
        return QStringLiteral("S");
    case saRow:
        return QStringLiteral("R");
    case saSection:
        return QStringLiteral("C");
    }
    return {};
}

void TSeatAssignmentRangeType::SetAsChar(const QString& text) {
    const QString t = text.toUpper();
    Value = t == QLatin1String("R") ? saRow : t == QLatin1String("C") ? saSection : saSeat;
}

TSeatAssignmentRange::TSeatAssignmentRange() { companions<TSeatAssignmentRange, TSeatAssignmentRangeDB>(this); }

void TSeatAssignmentRange::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSeatAssignmentRange*>(source)) {
        if (!SeatAssignment)
            SeatAssignment = s->SeatAssignment;
        RangeType.Assign(s->RangeType);
        RangeStartQty = s->RangeStartQty;
        RangeEndQty = s->RangeEndQty;
    }
}

void TSeatAssignmentRange::Clear() {
    TBASEObject::Clear();
    RangeType.Value = saSeat;
    RangeStartQty.clear();
    RangeEndQty.clear();
}

QString TSeatAssignmentRange::CheckRange() const {
    static const framework::TCommonConvert convert;
    QString text = RangeStartQty;
    int steps = 0;
    while (steps <= kRangeSteps && text != RangeEndQty) {
        text = convert.AlphaNumericIncrement(text);
        ++steps;
    }
    if (steps <= kRangeSteps)
        return {};
    return QStringLiteral("(") + RangeStartQty + QLatin1Char(' ') + RangeEndQty + QLatin1Char(')');
}

TmgrSeatAssignmentRange::TmgrSeatAssignmentRange() { companions<TmgrSeatAssignmentRange, TSeatAssignmentRangeDB>(this); }

QString TmgrSeatAssignmentRange::CheckRanges() const {
    QString result;
    auto g = LockList();
    for (const auto& o : GetList()) {
        const QString r = static_cast<TSeatAssignmentRange*>(o.get())->CheckRange();
        if (!r.isEmpty())
            result = r;
    }
    return result;
}

TSeatAssignment::TSeatAssignment() {
    companions<TSeatAssignment, TSeatAssignmentDB>(this);
    ReferenceManager = SeatAssignmentRef;
    LoadFromReferenceFlag = SeatAssignmentRef != nullptr;
    Clear();
}

TSeatAssignment::~TSeatAssignment() {
    SeatRanges.reset();
    RowRanges.reset();
    SectionRanges.reset();
}

void TSeatAssignment::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TSeatAssignment*>(source);
    if (!s)
        return;
    Description = s->Description;
    SeatEnabled = s->SeatEnabled;
    RowEnabled = s->RowEnabled;
    SectionEnabled = s->SectionEnabled;
    SeatLength = s->SeatLength;
    RowLength = s->RowLength;
    SectionLength = s->SectionLength;
    SeatDescription = s->SeatDescription;
    RowDescription = s->RowDescription;
    SectionDescription = s->SectionDescription;
    LocationUpdatePending = s->LocationUpdatePending;
}

void TSeatAssignment::Clear() {
    TBASEObject::Clear();
    Description.clear();
    SeatEnabled = RowEnabled = SectionEnabled = true;
    SeatLength = RowLength = SectionLength = 0;
    SeatDescription = QStringLiteral("Seat");
    RowDescription = QStringLiteral("Row");
    SectionDescription = QStringLiteral("Section");
    LocationUpdatePending = false;
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->Clear();
}

void TSeatAssignment::CreateSubjects() {
    TBASEObject::CreateSubjects();
    SeatRanges = std::make_unique<TmgrSeatAssignmentRange>();
    RowRanges = std::make_unique<TmgrSeatAssignmentRange>();
    SectionRanges = std::make_unique<TmgrSeatAssignmentRange>();
}

void TSeatAssignment::DestroySubjects() {
    TBASEObject::DestroySubjects();
    SeatRanges.reset();
    RowRanges.reset();
    SectionRanges.reset();
}

void TSeatAssignment::LoadSubjects() {
    TBASEObject::LoadSubjects();
    const std::pair<TmgrSeatAssignmentRange*, const char*> levels[] = {
        {SeatRanges.get(), "S"}, {RowRanges.get(), "R"}, {SectionRanges.get(), "C"}};
    for (const auto& [list, code] : levels) {
        if (!list)
            continue;
        list->DB->DirectorCode = DB->DirectorCode;
        list->Filter.RangeType = QLatin1String(code);
        list->Filter.SeatAssignment = this;
        list->Load();
    }
}

void TSeatAssignment::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TSeatAssignment*>(source);
    if (!s || !s->SeatRanges)
        return;
    if (!SeatRanges)
        CreateSubjects();
    SubjectState = sbActivated;
    SeatRanges->Assign(s->SeatRanges.get());
    RowRanges->Assign(s->RowRanges.get());
    SectionRanges->Assign(s->SectionRanges.get());
}

void TSeatAssignment::Save() {
    const std::pair<bool, TmgrSeatAssignmentRange*> levels[] = {
        {SeatEnabled, SeatRanges.get()}, {RowEnabled, RowRanges.get()}, {SectionEnabled, SectionRanges.get()}};
    for (const auto& [on, list] : levels)
        if (!on && list)
            list->SetAllRemoved();
    TBASEObject::Save();
    if (LocationUpdatePending)
        DoLocationUpdate();
    LocationUpdatePending = false;
}

void TSeatAssignment::SaveSubjects() {
    TBASEObject::SaveSubjects();
    const std::pair<TmgrSeatAssignmentRange*, TEnumSeatAssignmentRangeType> levels[] = {
        {SeatRanges.get(), saSeat}, {RowRanges.get(), saRow}, {SectionRanges.get(), saSection}};
    for (const auto& [list, type] : levels) {
        if (!list)
            continue;
        {
            auto g = list->LockList();
            for (const auto& o : list->GetList()) {
                auto* r = static_cast<TSeatAssignmentRange*>(o.get());
                r->SeatAssignment = this;
                r->RangeType.Value = type;
            }
        }
        list->Save();
    }
}

void TSeatAssignment::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->SetNew();
}

void TSeatAssignment::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->SetAllRemoved();
}

QStringList TSeatAssignment::CheckRanges() const {
    QStringList lines;
    const std::pair<const TmgrSeatAssignmentRange*, const char*> levels[] = {
        {SeatRanges.get(), "Seat"}, {RowRanges.get(), "Row"}, {SectionRanges.get(), "Section"}};
    for (const auto& [list, level] : levels) {
        const QString r = list ? list->CheckRanges() : QString();
        if (!r.isEmpty())
            lines << QLatin1String(level) + QStringLiteral(" range must be with 100 characters ") + r;
    }
    return lines;
}

void TSeatAssignment::DoLocationUpdate() { PostLocationSeatAssignmentUpdate(ID); }

void TSeatAssignmentDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "SeatEnabled", "RowEnabled", "SectionEnabled", "SeatLength", "RowLength",
                          "SectionLength", "SeatDescription", "RowDescription", "SectionDescription"})
        lines.Add(QLatin1String(c));
}

void TSeatAssignmentDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TSeatAssignment*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(s->Description));
    lines.AddValue(SqlBool(s->SeatEnabled));
    lines.AddValue(SqlBool(s->RowEnabled));
    lines.AddValue(SqlBool(s->SectionEnabled));
    lines.AddValue(SqlInt(s->SeatLength));
    lines.AddValue(SqlInt(s->RowLength));
    lines.AddValue(SqlInt(s->SectionLength));
    lines.AddValue(SqlText(s->SeatDescription));
    lines.AddValue(SqlText(s->RowDescription));
    lines.AddValue(SqlText(s->SectionDescription));
}

void TSeatAssignmentDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TSeatAssignment*>(OwnerObject());
    auto f = [&](const char* c) { return FieldByLatin1Name(query, c); };
    s->Description = f("Description").AsString();
    s->SeatEnabled = f("SeatEnabled").AsBoolean();
    s->RowEnabled = f("RowEnabled").AsBoolean();
    s->SectionEnabled = f("SectionEnabled").AsBoolean();
    s->SeatLength = f("SeatLength").AsInteger();
    s->RowLength = f("RowLength").AsInteger();
    s->SectionLength = f("SectionLength").AsInteger();
    s->SeatDescription = f("SeatDescription").AsString();
    s->RowDescription = f("RowDescription").AsString();
    s->SectionDescription = f("SectionDescription").AsString();
}

void TSeatAssignmentDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSeatAssignment*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TSeatAssignmentDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TSeatAssignmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSeatAssignment*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrSeatAssignment::TmgrSeatAssignment() {
    companions<TmgrSeatAssignment, TSeatAssignmentDB>(this);
    ReferenceManager = SeatAssignmentRef;
    LoadFromReferenceFlag = SeatAssignmentRef != nullptr;
}

void TmgrSeatAssignment::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSeatAssignment*>(object);
    if (!s || (!Filter.IDList.isEmpty() && !NumberInList(s->ID, Filter.IDList)))
        return;
    Add()->Assign(s);
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TSeatAssignment*>(s));
}

TSeatAssignment* TmgrSeatAssignment::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSeatAssignment*>(o.get())->Description == text)
            return static_cast<TSeatAssignment*>(o.get());
    return nullptr;
}

bool SeatAssignmentNameExists(qint32 id, const QString& name) {
    TSeatAssignment probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallSeatAssignmentKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kSeatAssignmentTable,
                        {{QStringLiteral("Description"), K::Text, 100},
                         {QStringLiteral("SeatEnabled"), K::Flag},
                         {QStringLiteral("RowEnabled"), K::Flag},
                         {QStringLiteral("SectionEnabled"), K::Flag},
                         {QStringLiteral("SeatLength"), K::Integer},
                         {QStringLiteral("RowLength"), K::Integer},
                         {QStringLiteral("SectionLength"), K::Integer},
                         {QStringLiteral("SeatDescription"), K::Text, 50},
                         {QStringLiteral("RowDescription"), K::Text, 50},
                         {QStringLiteral("SectionDescription"), K::Text, 50}},
                        {}});
    DeclareMergedTable({kSeatAssignmentRangeTable,
                        {{QStringLiteral("SeatAssignmentID"), K::Integer},
                         {QStringLiteral("RangeType"), K::Text, 1},
                         {QStringLiteral("RangeStartQty"), K::Text, 50},
                         {QStringLiteral("RangeEndQty"), K::Text, 50}},
                        {},
                        {{QStringLiteral("SeatAssignmentID"), QStringLiteral("RangeType")}}});
    if (!SeatAssignmentRef) {
        SeatAssignmentRef = new TmgrSeatAssignment();
        SeatAssignmentRef->SetAsReference();
    }
}

void RemoveSeatAssignmentKinds() {
    delete SeatAssignmentRef;
    SeatAssignmentRef = nullptr;
}

} // namespace objects::venue
