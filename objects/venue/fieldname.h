#pragma once
// A column of a query's current row by a name given as plain characters.
// Loads read every column of every row by name; building a string for each
// name would allocate once per column per row. The name is written into one
// buffer per thread instead, whose room is kept from call to call.

#include <QString>

#include "framework/db/query.h"

namespace objects {

inline framework::db::TFieldValue FieldByLatin1Name(const framework::db::TBASEQuery& query, const char* name) {
    thread_local QString buffer;
    buffer.resize(0);
    buffer.append(QLatin1String(name));
    return query.FieldByName(buffer);
}

} // namespace objects
