#pragma once
// A column of a query's current row by a name given as plain characters.
// Loads read every column of every row by name; building a string for each
// name would allocate once per column per row. The name is written into one
// buffer per thread instead, whose room is kept from call to call.

#include <QString>
#include <QStringList>

#include "framework/bo/kind.h"
#include "framework/db/query.h"

namespace objects {

inline framework::db::TFieldValue FieldByLatin1Name(const framework::db::TBASEQuery& query, const char* name) {
    return framework::bo::FieldNamed(query, name);
}

using framework::bo::SameColumnNames;

// Where each of these names is among the query's columns, regardless of
// case (the first of a name wins); -1 for a name the result lacks. False
// when any is missing.
inline bool FindColumnPlaces(const framework::db::TBASEQuery& query, const char* const* names, int count, int* places) {
    bool found = true;
    const int columns = query.FieldCount();
    for (int k = 0; k < count; ++k) {
        places[k] = -1;
        for (int c = 0; c < columns && places[k] < 0; ++c)
            if (query.FieldName(c).compare(QLatin1String(names[k]), Qt::CaseInsensitive) == 0)
                places[k] = c;
        found = found && places[k] >= 0;
    }
    return found;
}

} // namespace objects
