#pragma once
// What the communications setup puts into the running program: the
// "Communications", "Credit Cards" and "Member Data" dialogs, registered
// with the dialog registry for their menu commands and tool buttons. The
// program entry calls this once, with the main window's edition level.

#include <functional>

namespace comms::setup {

void InstallIntoProgram(std::function<int()> editionLevel);

} // namespace comms::setup
