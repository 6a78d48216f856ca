#pragma once
// Whether a PostgreSQL server takes a session within a bound: a login made
// without blocking (the driver's own open waits up to its connect time-out
// for a server that takes the connection and never answers), on the
// calling thread, given up at the bound. A thread that must not wait for
// the database asks this before the driver opens its connection.

#include <QString>

#include "framework/db/dialect.h"

namespace framework::db {

// True when the server of `spec` took a login within `boundMs`; else false
// with what went wrong in `why`.
bool ServerAnswersWithin(const TConnectionSpec& spec, int boundMs, QString& why);

} // namespace framework::db
