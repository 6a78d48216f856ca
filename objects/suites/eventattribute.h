#pragma once
// Event attributes: named, typed slots such as "Attendance" and "Attendance
// Forecast" (tblEventAttribute); the attributes an event type gives its
// events with a default value and weight (tblEventTypeAttribute); and each
// event's own value and weight per attribute (tblEventAttributeValue).
// Values are text, weights whole numbers. Names are compared exactly
// (letter case counts). Removing any of them deletes its row.
//
// Attributes load through EventAttributeRef; a value or type row holds a
// copy of its attribute, found there by ID.
//
// Threads: as bobject.h.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

class QComboBox;

namespace objects::suites {

class TEventType;

inline const QString kEventAttributeTable = QStringLiteral("tblEventAttribute");
inline const QString kEventAttributeValueTable = QStringLiteral("tblEventAttributeValue");
inline const QString kEventTypeAttributeTable = QStringLiteral("tblEventTypeAttribute");

inline const QString kAttendanceAttribute = QStringLiteral("Attendance");
inline const QString kAttendanceForecastAttribute = QStringLiteral("Attendance Forecast");

class TEventAttribute;

class TEventAttributeDB : public framework::bo::TKindDB<TEventAttribute> {
public:
    using TKindDB::TKindDB;
    // A removed attribute's row is marked AttributeType = 'DELETED'.
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventAttribute : public framework::bo::TKindObject<TEventAttribute, TEventAttributeDB> {
public:
    static const framework::bo::TKindDecl<TEventAttribute>& Kind();
    TEventAttribute();
    QString Description, AttributeType;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrEventAttribute : public framework::bo::TKindManager<TEventAttribute, TEventAttributeDB> {
public:
    TmgrEventAttribute();
    // Exact, letter case counting; null when none.
    TEventAttribute* ObjectByName(const QString& name);
    TEventAttribute* ObjectByAttributeType(const QString& type);
    // Appends the attributes of that type (the box is not emptied).
    void LoadComboBoxWithAttributeType(QComboBox* box, const QString& type);
};

extern TmgrEventAttribute* EventAttributeRef;
bool EventAttributeNameExists(qint32 id, const QString& name);
bool EventAttributeLogicalIDExists(qint32 id, qint32 logicalID);

// ---- an event's values -----------------------------------------------------------------

class TEventAttributeValue;

class TEventAttributeValueDB : public framework::bo::TKindDB<TEventAttributeValue> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    // The rows' attributes, once the rows are read.
    void ObjectsLoaded() override;
};

class TEventAttributeValue : public framework::bo::TKindObject<TEventAttributeValue, TEventAttributeValueDB> {
public:
    static const framework::bo::TKindDecl<TEventAttributeValue>& Kind();
    TEventAttributeValue();
    qint32 EventID = 0; // kept by Clear; assigned only to a value of no event
    TEventAttribute Attribute;
    QString Value;
    qint32 Weight = 0;
    QString DisplayString() const override { return Value; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TfltEventAttributeValue : public framework::bo::TObjectFilter {
public:
    qint32 EventID = 0, AttributeID = 0;
    void Clear() { EventID = AttributeID = 0; }
};

class TmgrEventAttributeValue : public framework::bo::TKindManager<TEventAttributeValue, TEventAttributeValueDB> {
public:
    TmgrEventAttributeValue();
    TfltEventAttributeValue Filter;
    TEventAttributeValue* ObjectByAttribute(const TEventAttribute& attribute);
    TEventAttributeValue* ObjectByAttributeName(const QString& name);
    // "0" when the event has no value of that name.
    QString ValueByAttributeName(const QString& name);
    // True only when a value of the name existed and took the text; a new
    // value is added when an attribute of the name exists (false).
    bool SetValueByAttributeName(const QString& name, const QString& text);
    qint32 CalculatedTotalWeights() const;
    void LoadComboBoxWithCode(QComboBox* box, const QString& code);
    // Each text once (the box's own search, any letter case).
    void LoadComboBoxUnique(QComboBox* box);

protected:
    // A new value is of the filter's event, read through this list's director.
    void Added(TEventAttributeValue& value) override;
    // The filter's event and attribute.
    bool Matches(const TEventAttributeValue& value) const override;
};

// ---- an event type's defaults ------------------------------------------------------------

class TEventTypeAttribute;

class TEventTypeAttributeDB : public framework::bo::TKindDB<TEventTypeAttribute> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TEventTypeAttribute : public framework::bo::TKindObject<TEventTypeAttribute, TEventTypeAttributeDB> {
public:
    static const framework::bo::TKindDecl<TEventTypeAttribute>& Kind();
    TEventTypeAttribute();
    TEventType* EventType = nullptr; // not owned; kept by Clear
    TEventAttribute Attribute;
    QString DefaultValue;
    qint32 DefaultWeight = 0;
    QString DisplayString() const override { return DefaultValue; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TmgrEventTypeAttribute : public framework::bo::TKindManager<TEventTypeAttribute, TEventTypeAttributeDB> {
public:
    explicit TmgrEventTypeAttribute(TEventType* owner = nullptr);
    TEventType* EventType;
    // The type's rows by ID when there is no owner object.
    qint32 EventTypeID = 0;
    TEventTypeAttribute* ObjectByAttribute(const TEventAttribute& attribute);
    TEventTypeAttribute* ObjectByAttributeName(const QString& name);
    // Empty when the type has none of that name.
    QString ValueByAttributeName(const QString& name);
    qint32 CalculatedTotalWeights() const;
    void LoadComboBoxWithCode(QComboBox* box, const QString& code);

protected:
    // A new row is of the list's type, read through its director.
    void Added(TEventTypeAttribute& row) override;
};

extern TmgrEventAttributeValue* EventAttributeValueRef;
extern TmgrEventTypeAttribute* EventTypeAttributeRef;

// ---- what events and event types do with them ---------------------------------------------

// The type's attribute defaults total exactly 100 (removed rows left out).
bool EventTypeValidateWeights(qint32 eventTypeID);
bool EventTypeValidateWeights(const TmgrEventTypeAttribute& attributes);
// No values, or the values' weights total exactly 100.
bool EventValidateWeights(qint32 eventID);
bool EventValidateWeights(const TmgrEventAttributeValue& values);
// The values follow the type's attributes: values of other attributes are
// removed, each attribute of the type gets a value (its default value and
// weight) or has its removed value back; the list is then changed.
void EventReconcileAttributes(TmgrEventAttributeValue& values, qint32 eventID, qint32 eventTypeID);
// "Attendance" (when not 0) else "Attendance Forecast", as numbers; a
// missing attribute or a text that is no number counts 0.
double EventCalculatedAttendanceActual(qint32 eventID);
double EventCalculatedAttendanceForecast(qint32 eventID);
double EventCalculatedAttendance(qint32 eventID);

void InstallEventAttributeKinds();
void RemoveEventAttributeKinds();

} // namespace objects::suites
