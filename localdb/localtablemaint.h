#pragma once
// Local table maintenance: at every start-up the local tables are created
// when missing and moved towards their definitions (tabledefs.h) when they
// exist: missing columns and indexes are added, a few columns converted to
// their new type, the key of tblPLUFamily made an AutoInc. A table that is
// created is filled from its record store or with its default rows.
//
// Each table is handled in one transaction: a start-up that fails part way
// through a table leaves that table as it was, and the next start-up does
// the rest. Main thread, before communications start; takes no lock.
//
// Reports go to the activity window as shown, journalled lines that replace
// a transient line before them.

#include <QString>
#include "platform/localtables.h"

namespace localdb {

class LocalData;
class LocalTableSources;

// Drops one column; false when the engine refused. Reports nothing.
bool DropColumnFromDB(platform::LocalTable& table, const QString& column);
// Adds column + suffix after the existing columns. A failed try appends the
// attempt number to suffix and tries again (column, column0, column01 ...
// six tries); the caller sees the suffix that was used. After the sixth
// failure one "Exception in AddColumnToDB " line is posted.
void AddColumnToDB(platform::LocalTable& table, const QString& column, QString& suffix, int attempt, int size,
                   platform::FieldType type);
void AddIndexToDB(platform::LocalTable& table, const QString& indexName, const QString& fields);
// Converts a column to a new type keeping its values (none for Char): the
// values go through a column named column + "Temp" (which stays), the column
// is dropped and added again, after the others.
void AlterColumnToDB(platform::LocalTable& table, const QString& column, platform::FieldType type, int size);
// Makes the key column an AutoInc column of the same name, keeping the rows.
void AlterIDColumnToDB(platform::LocalTable& table, const QString& column);

// The whole step. True when every table was handled; false when a failure
// ended it ("Exception in FormCreate " posted); the tables after the failing
// one wait for the next start-up.
bool UpgradeLocalTables(LocalData& data, LocalTableSources& sources);

} // namespace localdb
