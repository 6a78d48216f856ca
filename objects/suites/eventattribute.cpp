#include "objects/suites/eventattribute.h"

#include <cmath>
#include <QComboBox>

#include "framework/db/schema.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/suitecommon.h"

using namespace framework::db;

namespace objects::suites {

TmgrEventAttribute* EventAttributeRef = nullptr;
TmgrEventAttributeValue* EventAttributeValueRef = nullptr;
TmgrEventTypeAttribute* EventTypeAttributeRef = nullptr;

namespace {

template <typename T> T* own(TBASEObjectDB* db) { return static_cast<T*>(db->OwnerObject()); }

void deleteByIDLines(TBASEObjectDB& db, const QString& column, TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" ") + column + QStringLiteral(" = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject()->ID)});
}

// The attribute of a row: its ID from the row; the rest from the reference
// once the rows are read (no second statement while they are).
void loadAttribute(TEventAttribute& a, qint32 id, const QString& directorCode) {
    a.Clear();
    a.DB->DirectorCode = directorCode;
    a.ID = id;
}

template <typename Row> void loadAttributes(TBASEObjectManager* m) {
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList()) {
        TEventAttribute& a = static_cast<Row*>(o.get())->Attribute;
        if (a.ID != 0 && !a.DB->IsLoaded()) {
            const qint32 id = a.ID;
            a.Load();
            a.ID = id;
        }
    }
}

template <typename Row, typename Mgr> Row* byAttributeID(Mgr& m, qint32 id) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (static_cast<Row*>(o.get())->Attribute.ID == id)
            return static_cast<Row*>(o.get());
    return nullptr;
}

template <typename Row, typename Mgr> Row* byAttributeName(Mgr& m, const QString& name) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (static_cast<Row*>(o.get())->Attribute.Description == name)
            return static_cast<Row*>(o.get());
    return nullptr;
}

template <typename Row, typename Mgr, typename F> qint32 totalOf(const Mgr& m, F weight) {
    qint32 total = 0;
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (!o->IsRemoved())
            total += weight(static_cast<const Row*>(o.get()));
    return total;
}

double asNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace

// ---- attributes --------------------------------------------------------------------------

TEventAttribute::TEventAttribute() {
    DB = std::make_unique<TEventAttributeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = EventAttributeRef;
    LoadFromReferenceFlag = EventAttributeRef != nullptr;
}

void TEventAttribute::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* a = dynamic_cast<const TEventAttribute*>(source)) {
        Description = a->Description;
        AttributeType = a->AttributeType;
    }
}

void TEventAttribute::Clear() {
    TBASEObject::Clear();
    Description.clear();
    AttributeType.clear();
}

void TEventAttributeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("AttributeType"));
}

void TEventAttributeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* a = own<TEventAttribute>(this);
    lines.Clear();
    lines.AddValue(SqlText(a->Description));
    lines.AddValue(SqlText(a->AttributeType));
}

void TEventAttributeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* a = own<TEventAttribute>(this);
    a->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    a->AttributeType = query.FieldByName(QStringLiteral("AttributeType")).AsString();
}

void TEventAttributeDB::NextObject(TBASEQuery& query) {
    auto* a = static_cast<TmgrEventAttribute*>(OwnerManager())->Add();
    a->DB->LoadObject(query);
    a->DB->SetLoaded();
}

void TEventAttributeDB::GetAuditDeleteSQL(TSQLStrings& lines) { deleteByIDLines(*this, QStringLiteral("AttributeType"), lines); }

TmgrEventAttribute::TmgrEventAttribute() {
    DB = std::make_unique<TEventAttributeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = EventAttributeRef;
    LoadFromReferenceFlag = EventAttributeRef != nullptr;
}

void TmgrEventAttribute::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* a = dynamic_cast<const TEventAttribute*>(object))
        Add()->Assign(a);
}

TEventAttribute* TmgrEventAttribute::ObjectByName(const QString& name) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventAttribute*>(o.get())->Description == name)
            return static_cast<TEventAttribute*>(o.get());
    return nullptr;
}

TEventAttribute* TmgrEventAttribute::ObjectByAttributeType(const QString& type) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventAttribute*>(o.get())->AttributeType == type)
            return static_cast<TEventAttribute*>(o.get());
    return nullptr;
}

void TmgrEventAttribute::LoadComboBoxWithAttributeType(QComboBox* box, const QString& type) {
    if (!box)
        return;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventAttribute*>(o.get())->AttributeType == type)
            o->GUI->AddToComboBox(box);
}

bool EventAttributeNameExists(qint32 id, const QString& name) {
    TEventAttribute probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

bool EventAttributeLogicalIDExists(qint32 id, qint32 logicalID) {
    TEventAttribute probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(LogicalID = ?)"), {SqlInt(logicalID)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

// ---- values ----------------------------------------------------------------------------

TEventAttributeValue::TEventAttributeValue() {
    DB = std::make_unique<TEventAttributeValueDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TEventAttributeValue::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* v = dynamic_cast<const TEventAttributeValue*>(source)) {
        if (EventID == 0)
            EventID = v->EventID;
        Attribute.Assign(&v->Attribute);
        Value = v->Value;
        Weight = v->Weight;
    }
}

void TEventAttributeValue::Clear() {
    TBASEObject::Clear();
    Attribute.Clear();
    Value.clear();
    Weight = 0;
}

void TEventAttributeValueDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "AttributeID", "Value", "Weight"})
        lines.Add(QLatin1String(c));
}

void TEventAttributeValueDB::SetObjectStrings(TSQLStrings& lines) {
    auto* v = own<TEventAttributeValue>(this);
    lines.Clear();
    lines.AddValue(SqlInt(v->EventID));
    lines.AddValue(SqlInt(v->Attribute.ID));
    lines.AddValue(SqlText(v->Value));
    lines.AddValue(SqlInt(v->Weight));
}

void TEventAttributeValueDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* v = own<TEventAttributeValue>(this);
    v->EventID = query.FieldByName(QStringLiteral("EventID")).AsInteger();
    loadAttribute(v->Attribute, query.FieldByName(QStringLiteral("AttributeID")).AsInteger(), GetDirectorCode());
    v->Value = query.FieldByName(QStringLiteral("Value")).AsString();
    v->Weight = query.FieldByName(QStringLiteral("Weight")).AsInteger();
}

void TEventAttributeValueDB::NextObject(TBASEQuery& query) {
    auto* v = static_cast<TmgrEventAttributeValue*>(OwnerManager())->Add();
    v->DB->LoadObject(query);
    v->DB->SetLoaded();
}

void TEventAttributeValueDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventAttributeValue*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.EventID != 0)
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(m->Filter.EventID)});
    if (m->Filter.AttributeID != 0)
        lines.Add(QStringLiteral("  AttributeID = ?"), {SqlInt(m->Filter.AttributeID)});
}

void TEventAttributeValueDB::ObjectsLoaded() { loadAttributes<TEventAttributeValue>(OwnerManager()); }

void TEventAttributeValueDB::GetAuditDeleteSQL(TSQLStrings& lines) { deleteByIDLines(*this, QStringLiteral("Code"), lines); }

TmgrEventAttributeValue::TmgrEventAttributeValue() {
    DB = std::make_unique<TEventAttributeValueDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Filter.Clear();
}

TEventAttributeValue* TmgrEventAttributeValue::Add() {
    auto* v = TBASEObjectManagerOf<TEventAttributeValue>::Add();
    v->DB->DirectorCode = DB->DirectorCode;
    v->EventID = Filter.EventID;
    return v;
}

void TmgrEventAttributeValue::LoadFromReferenceObject(const TBASEObject* object) {
    auto* v = dynamic_cast<const TEventAttributeValue*>(object);
    if (!v || (Filter.EventID != 0 && v->EventID != Filter.EventID) ||
        (Filter.AttributeID != 0 && v->Attribute.ID != Filter.AttributeID))
        return;
    Add()->Assign(v);
}

TEventAttributeValue* TmgrEventAttributeValue::ObjectByAttribute(const TEventAttribute& attribute) {
    Load();
    if (attribute.ID == 0)
        return nullptr;
    return byAttributeID<TEventAttributeValue>(*this, attribute.ID);
}

TEventAttributeValue* TmgrEventAttributeValue::ObjectByAttributeName(const QString& name) {
    Load();
    return byAttributeName<TEventAttributeValue>(*this, name);
}

QString TmgrEventAttributeValue::ValueByAttributeName(const QString& name) {
    TEventAttributeValue* v = ObjectByAttributeName(name);
    return v ? v->Value : QStringLiteral("0");
}

bool TmgrEventAttributeValue::SetValueByAttributeName(const QString& name, const QString& text) {
    if (TEventAttributeValue* v = ObjectByAttributeName(name)) {
        v->Value = text;
        v->SetChanged();
        SetChanged();
        return true;
    }
    if (!EventAttributeRef)
        return false;
    if (TEventAttribute* a = EventAttributeRef->ObjectByName(name)) {
        TEventAttributeValue* v = Add();
        v->Attribute.Assign(a);
        v->Value = text;
        SetChanged();
    }
    return false;
}

qint32 TmgrEventAttributeValue::CalculatedTotalWeights() const {
    return totalOf<TEventAttributeValue>(*this, [](const TEventAttributeValue* v) { return v->Weight; });
}

void TmgrEventAttributeValue::LoadComboBoxWithCode(QComboBox* box, const QString& code) {
    if (!box)
        return;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventAttributeValue*>(o.get())->Value == code)
            o->GUI->AddToComboBox(box);
}

void TmgrEventAttributeValue::LoadComboBoxUnique(QComboBox* box) {
    if (!box)
        return;
    auto g = LockList();
    for (const auto& o : GetList()) {
        const QString& text = static_cast<TEventAttributeValue*>(o.get())->Value;
        if (box->findText(text, Qt::MatchFixedString) < 0)
            o->GUI->AddToComboBox(box);
    }
}

// ---- an event type's rows ----------------------------------------------------------------

TEventTypeAttribute::TEventTypeAttribute() {
    DB = std::make_unique<TEventTypeAttributeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TEventTypeAttribute::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* t = dynamic_cast<const TEventTypeAttribute*>(source)) {
        if (!EventType)
            EventType = t->EventType;
        Attribute.Assign(&t->Attribute);
        DefaultValue = t->DefaultValue;
        DefaultWeight = t->DefaultWeight;
    }
}

void TEventTypeAttribute::Clear() {
    TBASEObject::Clear();
    Attribute.Clear();
    DefaultValue.clear();
    DefaultWeight = 0;
}

void TEventTypeAttributeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventTypeID", "AttributeID", "DefaultValue", "DefaultWeight"})
        lines.Add(QLatin1String(c));
}

void TEventTypeAttributeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = own<TEventTypeAttribute>(this);
    lines.Clear();
    lines.AddValue(SqlInt(t->EventType ? t->EventType->ID : 0));
    lines.AddValue(SqlInt(t->Attribute.ID));
    lines.AddValue(SqlText(t->DefaultValue));
    lines.AddValue(SqlInt(t->DefaultWeight));
}

void TEventTypeAttributeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = own<TEventTypeAttribute>(this);
    loadAttribute(t->Attribute, query.FieldByName(QStringLiteral("AttributeID")).AsInteger(), GetDirectorCode());
    t->DefaultValue = query.FieldByName(QStringLiteral("DefaultValue")).AsString();
    t->DefaultWeight = query.FieldByName(QStringLiteral("DefaultWeight")).AsInteger();
}

void TEventTypeAttributeDB::NextObject(TBASEQuery& query) {
    auto* t = static_cast<TmgrEventTypeAttribute*>(OwnerManager())->Add();
    t->DB->LoadObject(query);
    t->DB->SetLoaded();
}

void TEventTypeAttributeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTypeAttribute*>(OwnerManager());
    if (!m)
        return;
    const qint32 id = m->EventType ? m->EventType->ID : m->EventTypeID;
    if (m->EventType || id != 0)
        lines.Add(QStringLiteral("  EventTypeID = ?"), {SqlInt(id)});
}

void TEventTypeAttributeDB::ObjectsLoaded() { loadAttributes<TEventTypeAttribute>(OwnerManager()); }

void TEventTypeAttributeDB::GetAuditDeleteSQL(TSQLStrings& lines) { deleteByIDLines(*this, QStringLiteral("Code"), lines); }

TmgrEventTypeAttribute::TmgrEventTypeAttribute(TEventType* owner) : EventType(owner) {
    DB = std::make_unique<TEventTypeAttributeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TEventTypeAttribute* TmgrEventTypeAttribute::Add() {
    auto* t = TBASEObjectManagerOf<TEventTypeAttribute>::Add();
    t->DB->DirectorCode = DB->DirectorCode;
    t->EventType = EventType;
    return t;
}

void TmgrEventTypeAttribute::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* t = dynamic_cast<const TEventTypeAttribute*>(object))
        Add()->Assign(t);
}

TEventTypeAttribute* TmgrEventTypeAttribute::ObjectByAttribute(const TEventAttribute& attribute) {
    Load();
    if (attribute.ID == 0)
        return nullptr;
    return byAttributeID<TEventTypeAttribute>(*this, attribute.ID);
}

TEventTypeAttribute* TmgrEventTypeAttribute::ObjectByAttributeName(const QString& name) {
    Load();
    return byAttributeName<TEventTypeAttribute>(*this, name);
}

QString TmgrEventTypeAttribute::ValueByAttributeName(const QString& name) {
    TEventTypeAttribute* t = ObjectByAttributeName(name);
    return t ? t->DefaultValue : QString();
}

qint32 TmgrEventTypeAttribute::CalculatedTotalWeights() const {
    return totalOf<TEventTypeAttribute>(*this, [](const TEventTypeAttribute* t) { return t->DefaultWeight; });
}

void TmgrEventTypeAttribute::LoadComboBoxWithCode(QComboBox* box, const QString& code) {
    if (!box)
        return;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventTypeAttribute*>(o.get())->DefaultValue == code)
            o->GUI->AddToComboBox(box);
}

// ---- events and types ------------------------------------------------------------------

bool EventTypeValidateWeights(const TmgrEventTypeAttribute& attributes) { return attributes.CalculatedTotalWeights() == 100; }

bool EventTypeValidateWeights(qint32 eventTypeID) {
    TmgrEventTypeAttribute list;
    list.EventTypeID = eventTypeID;
    list.LoadFromDB();
    return EventTypeValidateWeights(list);
}

bool EventValidateWeights(const TmgrEventAttributeValue& values) {
    return values.GetCount() == 0 || values.CalculatedTotalWeights() == 100;
}

bool EventValidateWeights(qint32 eventID) {
    TmgrEventAttributeValue list;
    list.Filter.EventID = eventID;
    list.LoadFromDB();
    return EventValidateWeights(list);
}

void EventReconcileAttributes(TmgrEventAttributeValue& values, qint32 eventID, qint32 eventTypeID) {
    values.Filter.EventID = eventID;
    values.Load();
    TmgrEventTypeAttribute type;
    type.EventTypeID = eventTypeID;
    type.LoadFromDB();
    {
        auto g = values.LockList();
        for (const auto& o : values.GetList()) {
            auto* v = static_cast<TEventAttributeValue*>(o.get());
            if (!byAttributeID<TEventTypeAttribute>(type, v->Attribute.ID))
                v->SetRemoved();
        }
    }
    auto g = type.LockList();
    for (const auto& o : type.GetList()) {
        auto* t = static_cast<TEventTypeAttribute*>(o.get());
        if (t->IsRemoved())
            continue;
        if (TEventAttributeValue* v = byAttributeID<TEventAttributeValue>(values, t->Attribute.ID)) {
            if (v->IsRemoved())
                v->SetUnRemoved();
        } else {
            TEventAttributeValue* n = values.Add();
            n->EventID = eventID;
            n->Attribute.Assign(&t->Attribute);
            n->Value = t->DefaultValue;
            n->Weight = t->DefaultWeight;
        }
    }
    values.SetChanged();
}

double EventCalculatedAttendanceActual(qint32 eventID) {
    TmgrEventAttributeValue list;
    list.Filter.EventID = eventID;
    list.LoadFromDB();
    return asNumber(list.ValueByAttributeName(kAttendanceAttribute));
}

double EventCalculatedAttendanceForecast(qint32 eventID) {
    TmgrEventAttributeValue list;
    list.Filter.EventID = eventID;
    list.LoadFromDB();
    return asNumber(list.ValueByAttributeName(kAttendanceForecastAttribute));
}

double EventCalculatedAttendance(qint32 eventID) {
    const double actual = EventCalculatedAttendanceActual(eventID);
    return actual != 0 ? actual : EventCalculatedAttendanceForecast(eventID);
}

void InstallEventAttributeKinds() {
    using K = TColumnKind;
    DeclareOwnTable({kEventAttributeTable, {{QStringLiteral("Description"), K::Text, 50}, {QStringLiteral("AttributeType"), K::Text, 50}}});
    DeclareOwnTable({kEventAttributeValueTable,
                     {{QStringLiteral("EventID"), K::Integer}, {QStringLiteral("AttributeID"), K::Integer},
                      {QStringLiteral("Value"), K::Text, 255}, {QStringLiteral("Weight"), K::Integer}},
                     {},
                     {{QStringLiteral("EventID")}}});
    DeclareOwnTable({kEventTypeAttributeTable,
                     {{QStringLiteral("EventTypeID"), K::Integer}, {QStringLiteral("AttributeID"), K::Integer},
                      {QStringLiteral("DefaultValue"), K::Text, 255}, {QStringLiteral("DefaultWeight"), K::Integer}},
                     {},
                     {{QStringLiteral("EventTypeID")}}});
    if (!EventAttributeRef) {
        EventAttributeRef = new TmgrEventAttribute();
        EventAttributeRef->SetAsReference();
    }
    if (!EventAttributeValueRef) {
        EventAttributeValueRef = new TmgrEventAttributeValue();
        EventAttributeValueRef->SetAsReference();
    }
    if (!EventTypeAttributeRef) {
        EventTypeAttributeRef = new TmgrEventTypeAttribute();
        EventTypeAttributeRef->SetAsReference();
    }
}

void RemoveEventAttributeKinds() {
    delete EventAttributeRef;
    EventAttributeRef = nullptr;
    delete EventAttributeValueRef;
    EventAttributeValueRef = nullptr;
    delete EventTypeAttributeRef;
    EventTypeAttributeRef = nullptr;
}

} // namespace objects::suites
