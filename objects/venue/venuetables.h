#pragma once
// Declaring a table that a row kind may have declared already: the columns
// of the earlier declaration are kept and the new ones added after them, so
// neither declaration loses a column whatever the install order.

#include "framework/bo/kind.h"

namespace objects::venue {

using framework::bo::DeclareBorrowedColumns;
using framework::bo::DeclareMergedTable;

} // namespace objects::venue
