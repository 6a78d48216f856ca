#pragma once
// What the communications setup puts into the running program: the
// "Communications", "Credit Cards" and "Member Data" dialogs, registered
// with the dialog registry for their menu commands and tool buttons, the FTP
// page's link to the exchange, the card check of a suite order's payment and
// the credit dialog's part in an RPL run. The
// program entry calls this once, with the main window's edition level.

#include <functional>

namespace comms::setup {

void InstallIntoProgram(std::function<int()> editionLevel);

} // namespace comms::setup
