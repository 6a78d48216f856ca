#pragma once
// What the system setup puts into the running program: the "System Setup"
// dialog, registered with the dialog registry, and the step that writes the
// scheduled jobs into the user's crontab. The program entry calls this once.

#include <cstdint>
#include <utility>
#include <vector>
#include <QString>

#include "platform/hooks.h"

namespace setup::system {

void InstallIntoProgram();

// SQL mode: the back office's saleable stock items with a PLU, as
// (description, PLU), which the table covers list offers. The back office's
// install fills it.
using SaleableStockItemsFn = std::vector<std::pair<QString, int32_t>>();
platform::Hook<SaleableStockItemsFn>& SaleableStockItems();

} // namespace setup::system
