/*
 * Keeps the typed attributes of events and event types, their text values and whole-number
 * weights, and the checks and calculations built on them. Rows come in with only an attribute ID;
 * once a list has been read, ObjectsLoaded fills in each row's attribute, and the lookups by name
 * work on those filled copies. The templates in the unnamed namespace serve both an event's values
 * and a type's defaults, so the two lists behave alike. The free functions near the end take IDs,
 * load a local list and work on that. InstallEventAttributeKinds has to run before anything that
 * goes through EventAttributeRef.
 */
#include "objects/suites/eventattribute.h"

#include <cmath>
#include <QComboBox>

#include "framework/db/schema.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/suitegui.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::db;

namespace objects::suites {

// These lists are null until InstallEventAttributeKinds runs and again after
// RemoveEventAttributeKinds.
TmgrEventAttribute* EventAttributeRef = nullptr;
TmgrEventAttributeValue* EventAttributeValueRef = nullptr;
TmgrEventTypeAttribute* EventTypeAttributeRef = nullptr;

namespace {

// Marks the row instead of deleting it: for ID 12 and column AttributeType the statement sets
// AttributeType to 'DELETED' where ID is 12. The table and column names go straight into the
// statement text, so they must be names fixed in the code; only the ID is bound as a parameter.
void deleteByIDLines(TBASEObjectDB& db, const QString& column, TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" ") + column + QStringLiteral(" = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject()->ID)});
}

// The attribute of a row: its ID from the row, read through the row's
// director; the rest from the reference once the rows are read (no second
// statement while they are).
template <class Row> TKindColumn<Row> attributeColumn() {
    auto c = Reference<&Row::Attribute>("AttributeID");
    c.read = [](Row& r, const TFieldValue& f) {
        // Clear goes first, so that nothing of an earlier attribute stays beside the new ID.
        r.Attribute.Clear();
        r.Attribute.DB->DirectorCode = r.DB->GetDirectorCode();
        r.Attribute.ID = f.AsInteger();
    };
    return c;
}

// Every object in the list must be a Row, as the cast is unchecked. The list stays locked while
// the attributes load.
template <typename Row> void loadAttributes(TBASEObjectManager* m) {
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList()) {
        TEventAttribute& a = static_cast<Row*>(o.get())->Attribute;
        // ID 0 means the row has no attribute, and a loaded attribute is not loaded again.
        if (a.ID != 0 && !a.DB->IsLoaded()) {
            // The ID is put back after the load, so the row still refers to its attribute whatever
            // Load leaves in the object.
            const qint32 id = a.ID;
            a.Load();
            a.ID = id;
        }
    }
}

// Removed rows are found too, which EventReconcileAttributes relies on to bring a value back. An
// id of 0 would match a row without an attribute, so the ObjectByAttribute methods turn 0 away
// beforehand.
template <typename Row, typename Mgr> Row* byAttributeID(Mgr& m, qint32 id) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (static_cast<Row*>(o.get())->Attribute.ID == id)
            return static_cast<Row*>(o.get());
    return nullptr;
}

// Compares the filled-in Description, so a row whose attribute did not load cannot be found by its
// real name. The first match in list order wins, removed rows included.
template <typename Row, typename Mgr> Row* byAttributeName(Mgr& m, const QString& name) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (static_cast<Row*>(o.get())->Attribute.Description == name)
            return static_cast<Row*>(o.get());
    return nullptr;
}

// Removed rows do not count: weights 60, 40 and a removed 25 total 100.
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

const TKindDecl<TEventAttribute>& TEventAttribute::Kind() {
    using A = TEventAttribute;
    static const TKindDecl<A> k{kEventAttributeTable, {Column<&A::Description>("Description"), Column<&A::AttributeType>("AttributeType")}};
    return k;
}

TEventAttribute::TEventAttribute() : TKindObject(EventAttributeRef) { GUI->ShowRemovedAsInactive = true; }

void TEventAttributeDB::GetAuditDeleteSQL(TSQLStrings& lines) { deleteByIDLines(*this, QStringLiteral("AttributeType"), lines); }

TmgrEventAttribute::TmgrEventAttribute() : TKindManager(EventAttributeRef) {}

TEventAttribute* TmgrEventAttribute::ObjectByName(const QString& name) {
    return LoadedFirstWhere([&](const TEventAttribute& x) { return x.Description == name; });
}

TEventAttribute* TmgrEventAttribute::ObjectByAttributeType(const QString& type) {
    return LoadedFirstWhere([&](const TEventAttribute& x) { return x.AttributeType == type; });
}

void TmgrEventAttribute::LoadComboBoxWithAttributeType(QComboBox* box, const QString& type) {
    TEventAttributeGUI::LoadComboBoxWithAttributeType(*this, box, type);
}

bool EventAttributeNameExists(qint32 id, const QString& name) {
    // The probe is a throwaway attribute, made only for its DB object.
    TEventAttribute probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool EventAttributeLogicalIDExists(qint32 id, qint32 logicalID) {
    TEventAttribute probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

// ---- values ----------------------------------------------------------------------------

const TKindDecl<TEventAttributeValue>& TEventAttributeValue::Kind() {
    using V = TEventAttributeValue;
    auto event = Column<&V::EventID>("EventID");
    // A value that already belongs to an event keeps it when another is copied onto it: copying a
    // value of event 7 gives 7 to a value with EventID 0, but leaves one of event 9 at 9.
    event.copy = [](V& to, const V& from) {
        if (to.EventID == 0)
            to.EventID = from.EventID;
    };
    event.clear = [](V&) {};
    static const TKindDecl<V> k{kEventAttributeValueTable,
                                {event, attributeColumn<V>(), Column<&V::Value>("Value", 255), Column<&V::Weight>("Weight")},
                                {{}, {}, {}, {{QStringLiteral("EventID")}}},
                                {.deletedByCode = true}};
    return k;
}

TEventAttributeValue::TEventAttributeValue() : TKindObject(nullptr) {}

// A filter field of 0 adds no condition. Matches applies the same rule to rows in memory, so the
// two must change together.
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

TmgrEventAttributeValue::TmgrEventAttributeValue() : TKindManager(nullptr) { Filter.Clear(); }

// EventID comes from the filter, so the filter has to be set before Add; otherwise the new value
// has event 0.
void TmgrEventAttributeValue::Added(TEventAttributeValue& v) {
    v.DB->DirectorCode = DB->DirectorCode;
    v.EventID = Filter.EventID;
}

bool TmgrEventAttributeValue::Matches(const TEventAttributeValue& v) const {
    return (Filter.EventID == 0 || v.EventID == Filter.EventID) &&
           (Filter.AttributeID == 0 || v.Attribute.ID == Filter.AttributeID);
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

// The "0" for a missing value reads as the number 0 in the attendance functions, the same as a
// stored "0".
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
    // Without the reference list there is no way to look the name up, so nothing is added.
    if (!EventAttributeRef)
        return false;
    if (TEventAttribute* a = EventAttributeRef->ObjectByName(name)) {
        // Add supplies the event from the filter. The weight is not set here and stays at its
        // default of 0.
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

// Works on the rows already in the list: unlike the ObjectBy methods it does not call Load first.
// Values are matched exactly and removed rows are not skipped.
void TmgrEventAttributeValue::LoadComboBoxWithCode(QComboBox* box, const QString& code) {
    if (!box)
        return;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventAttributeValue*>(o.get())->Value == code)
            o->GUI->AddToComboBox(box);
}

void TmgrEventAttributeValue::LoadComboBoxUnique(QComboBox* box) { TEventAttributeValueGUI::LoadComboBoxUnique(*this, box); }

// ---- an event type's rows ----------------------------------------------------------------

const TKindDecl<TEventTypeAttribute>& TEventTypeAttribute::Kind() {
    using T = TEventTypeAttribute;
    auto type = Owner<&T::EventType>("EventTypeID");
    // Clearing a row leaves its event type in place, so it still belongs to its list's type.
    type.clear = [](T&) {};
    static const TKindDecl<T> k{kEventTypeAttributeTable,
                                {type, attributeColumn<T>(), Column<&T::DefaultValue>("DefaultValue", 255),
                                 Column<&T::DefaultWeight>("DefaultWeight")},
                                {{}, {}, {}, {{QStringLiteral("EventTypeID")}}},
                                {.deletedByCode = true}};
    return k;
}

TEventTypeAttribute::TEventTypeAttribute() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TEventTypeAttributeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTypeAttribute*>(OwnerManager());
    if (!m)
        return;
    // An owner object takes precedence over EventTypeID. An owner with ID 0 still adds the
    // condition, so a type without an ID does not pick up the rows of other types; with no owner
    // and ID 0 the list is not limited to one type.
    const qint32 id = m->EventType ? m->EventType->ID : m->EventTypeID;
    if (m->EventType || id != 0)
        lines.Add(QStringLiteral("  EventTypeID = ?"), {SqlInt(id)});
}

void TEventTypeAttributeDB::ObjectsLoaded() { loadAttributes<TEventTypeAttribute>(OwnerManager()); }

TmgrEventTypeAttribute::TmgrEventTypeAttribute(TEventType* owner) : TKindManager(nullptr), EventType(owner) {}

void TmgrEventTypeAttribute::Added(TEventTypeAttribute& t) {
    t.DB->DirectorCode = DB->DirectorCode;
    t.EventType = EventType;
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

// A missing attribute gives an empty text here, not the "0" that an event's list returns.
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

// Defaults of 60 and 40 pass, 60 and 30 do not. A type without attributes totals 0 and fails,
// whereas an event without values passes.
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

// With type attributes 3 and 5 and values for 3 and 8, the value for 8 is removed, the one for 3
// keeps its own text and weight, and one for 5 is added with the type's defaults.
void EventReconcileAttributes(TmgrEventAttributeValue& values, qint32 eventID, qint32 eventTypeID) {
    values.Filter.EventID = eventID;
    values.Load();
    TmgrEventTypeAttribute type;
    type.EventTypeID = eventTypeID;
    type.LoadFromDB();
    {
        // The inner block releases this lock before the second loop starts adding to the same
        // list.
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
        // The lookup also returns removed values, so a value removed earlier is restored with its
        // old text and weight instead of being added a second time.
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
    // The list is marked changed even when no value was added, removed or restored.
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

// An actual figure of "420" gives 420; an actual of "0", or none, with a forecast of "350" gives
// 350. The forecast is loaded only when the actual is 0, as a second load of the event's values.
double EventCalculatedAttendance(qint32 eventID) {
    const double actual = EventCalculatedAttendanceActual(eventID);
    return actual != 0 ? actual : EventCalculatedAttendanceForecast(eventID);
}

void InstallEventAttributeKinds() {
    DeclareOwnTable(TEventAttribute::Kind().Table());
    DeclareOwnTable(TEventAttributeValue::Kind().Table());
    DeclareOwnTable(TEventTypeAttribute::Kind().Table());
    framework::bo::MakeReference<TmgrEventAttribute>(EventAttributeRef);
    framework::bo::MakeReference<TmgrEventAttributeValue>(EventAttributeValueRef);
    framework::bo::MakeReference<TmgrEventTypeAttribute>(EventTypeAttributeRef);
}

// Each pointer is set to null after its delete, so a later test such as the one in
// SetValueByAttributeName sees that the list is gone.
void RemoveEventAttributeKinds() {
    delete EventAttributeRef;
    EventAttributeRef = nullptr;
    delete EventAttributeValueRef;
    EventAttributeValueRef = nullptr;
    delete EventTypeAttributeRef;
    EventTypeAttributeRef = nullptr;
}

} // namespace objects::suites
