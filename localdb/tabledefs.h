#pragma once
// The target shape of every local table the start-up keeps: an ordered list
// of column steps, each optionally followed by its index step. A new table
// gets its columns in this order; a column an existing table lacks is added
// after the columns it has.

#include <QList>
#include <QString>
#include "platform/localtables.h"

namespace localdb {

struct TableStep {
    enum Kind { Column, PrimaryIndex, SecondaryIndex };
    Kind kind = Column;
    QString name;  // column, or the secondary index (named after its field)
    platform::FieldType type = platform::FieldType::Integer;
    int size = 0;          // Char only
    bool convert = false;  // an existing column of another type is converted
};

enum class Seeding {
    None, ToolButtons, SeatConfigItems, Customers, MemberTypes, PLUs, Tills, Groups, Locations,
    Media, PriceLevels, Categories
};

struct TableDefinition {
    QString name;
    QList<TableStep> steps;
    Seeding seeding = Seeding::None;
    bool analysisEdition = false;  // handled only at edition level 3
};

// The 39 tables in the order the start-up handles them.
const QList<TableDefinition>& LocalTableDefinitions();
const TableDefinition* FindTableDefinition(const QString& name);

// The field definitions a new table of this definition gets, in order.
QList<platform::FieldDef> NewTableFields(const TableDefinition& def);

} // namespace localdb
