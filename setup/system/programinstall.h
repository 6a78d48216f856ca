#pragma once
// What the RPL exchange puts into the running program: the drop-file import
// of the one-second timer. The program entry calls this once, before the
// main window's timers start, and fills the run's services
// (RplServices(), rplimport.h) with the main window's own.

#include <cstdint>
#include <utility>
#include <vector>
#include <QString>

#include "platform/hooks.h"

namespace setup::system {

void InstallIntoProgram();

// SQL mode: the back office's saleable stock items with a PLU, as
// (description, PLU), which the table covers list offers. The program entry
// fills it.
using SaleableStockItemsFn = std::vector<std::pair<QString, int32_t>>();
platform::Hook<SaleableStockItemsFn>& SaleableStockItems();

} // namespace setup::system
