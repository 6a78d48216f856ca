#pragma once
// Light stand-ins for the kinds of the folders above this one that the
// venue kinds own by an ID column: events and event types, suite and stock
// families, customers' suite links, departments, volunteer types, stock
// items, stock groups and clerks. Each reads its number, its texts and
// nothing else of its row straight from the table, by ID, or by logical
// number when MatchByKey is on; the full kinds live in their own folders.
//
// Threads: an object belongs to the thread that uses it.

#include <QMap>
#include <QStringList>

#include "framework/bo/bmanager.h"

namespace objects::venue {

class TRowDouble : public framework::bo::TBASEObject {
public:
    TRowDouble(const QString& table, const QStringList& texts, bool hasLogicalID = true);
    const QString Table;
    const QStringList TextColumns;
    const bool HasLogicalID;
    qint32 LogicalID = 0;
    QString Text(const QString& column) const { return texts_.value(column); }
    void SetText(const QString& column, const QString& value) { texts_[column] = value; }
    QString Description() const { return Text(QStringLiteral("Description")); }

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description(); }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
    // Nothing without an ID or a logical number to look for.
    void Load() override;
    bool IsLoaded() const;
    // The table as the set-up step should know it (merged with others).
    void Declare() const;

private:
    QMap<QString, QString> texts_;
};

class TRowDoubleDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override;
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
};

struct TEventDouble : TRowDouble {
    TEventDouble() : TRowDouble(QStringLiteral("tblEvent"), {QStringLiteral("Description")}) {}
};
struct TEventTypeDouble : TRowDouble {
    TEventTypeDouble() : TRowDouble(QStringLiteral("tblEventType"), {QStringLiteral("Description")}) {}
};
struct TSuiteFamilyDouble : TRowDouble {
    TSuiteFamilyDouble() : TRowDouble(QStringLiteral("tblSuiteFamily"), {QStringLiteral("Description")}) {}
};
struct TStockFamilyDouble : TRowDouble {
    TStockFamilyDouble() : TRowDouble(QStringLiteral("tblStockFamily"), {QStringLiteral("Description")}) {}
};
struct TDepartmentDouble : TRowDouble {
    TDepartmentDouble() : TRowDouble(QStringLiteral("tblDepartment"), {QStringLiteral("Description")}) {}
};
struct TVolunteerTypeDouble : TRowDouble {
    TVolunteerTypeDouble() : TRowDouble(QStringLiteral("tblVolunteerType"), {QStringLiteral("Description")}) {}
};
struct TCustomerDouble : TRowDouble {
    TCustomerDouble() : TRowDouble(QStringLiteral("tblCustomer"), {QStringLiteral("Description")}) {}
};
struct TStockMiniDouble : TRowDouble {
    TStockMiniDouble() : TRowDouble(QStringLiteral("tblStock"), {QStringLiteral("Description")}, false) {}
};
// A clerk by its number; FullName as the clerk kind writes it.
struct TClerkDouble : TRowDouble {
    TClerkDouble() : TRowDouble(QStringLiteral("tblClerk"), {QStringLiteral("FirstName"), QStringLiteral("LastName")}) {}
    QString FullName() const;
    QString DisplayString() const override { return FullName(); }
};

// Declares the tables of the doubles (idempotent).
void DeclareVenueDoubleTables();

} // namespace objects::venue
