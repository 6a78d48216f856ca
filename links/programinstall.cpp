#include "links/programinstall.h"

#include "links/ethernetservers.h"
#include "shell/programhooks.h"

namespace links {

void InstallIntoProgram() { InstallEthernetLinks(shell::Hooks()); }

} // namespace links
