#pragma once
// What the venue kinds share: the lenient number lists of their filters and
// logical-ID lists, the "another row holds this value" count, and the one
// install step that declares their tables and makes their global
// references.
//
// Lists: comma-separated texts; an entry counts when it reads as a decimal
// integer from 0 to 2147483647 (blanks around it allowed); everything else
// is left out, never read as 0.

#include <QList>
#include <QString>

#include "framework/bo/bobjectdb.h"

namespace objects {

using framework::db::TSqlValue;

// The entry as a list number; none for anything else.
std::optional<qint32> ListNumber(const QString& entry);
QList<qint32> ListNumbers(const QString& list);
bool NumberInList(qint64 value, const QString& list);
// A non-negative decimal integer; 0 for anything else ("7a" too).
qint32 LogicalIDFromText(const QString& text);

// "column in ( … )" of the list's numbers; a non-empty list without one
// selects nothing. An empty list adds nothing.
void AddNumberListCondition(framework::bo::TBASEObjectDB& db, framework::bo::TSQLStrings& where, const QString& column, const QString& list);

// True when a row other than ID (every row for ID 0) has the value in the
// column. Texts compare exactly as stored.
bool ValueExistsElsewhere(framework::bo::TBASEObjectDB& db, const QString& column, const framework::db::TSqlValue& value, qint32 id);
// The same for a kind whose rows carry no name of their own but take it
// from the row they refer to: true when a row other than ID refers through
// `reference` to a row of `table` whose `column` holds the value.
bool ReferredValueExistsElsewhere(framework::bo::TBASEObjectDB& db, const QString& reference, const QString& table, const QString& column,
                                  const framework::db::TSqlValue& value, qint32 id);

// Declares every venue table and makes the global references (idempotent);
// RemoveVenueKinds frees the references.
void InstallVenueKinds();
void RemoveVenueKinds();

} // namespace objects
