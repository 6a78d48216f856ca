#pragma once
// A column of a query's current row by a name given as plain characters.
// Loads read every column of every row by name; building a string for each
// name would allocate once per column per row. The name is written into one
// buffer per thread instead, whose room is kept from call to call.

#include <QString>
#include <QStringList>

#include "framework/db/query.h"

namespace objects {

inline framework::db::TFieldValue FieldByLatin1Name(const framework::db::TBASEQuery& query, const char* name) {
    thread_local QString buffer;
    buffer.resize(0);
    buffer.append(QLatin1String(name));
    return query.FieldByName(buffer);
}

// True when the query's columns are these names. The columns of one result,
// and of one kept statement's results, share their names' storage, so a
// known result is mostly told by that alone.
inline bool SameColumnNames(const QStringList& names, const framework::db::TBASEQuery& query) {
    if (names.size() != query.FieldCount())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = query.FieldName(i);
        if (name.constData() != names[i].constData() && name != names[i])
            return false;
    }
    return true;
}

} // namespace objects
