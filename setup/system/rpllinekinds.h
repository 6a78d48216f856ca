#pragma once
// The line kinds this folder's files put in the RPL dispatch table; the
// table calls them once, before its first use.

namespace setup::system {

void RegisterCommandLineKinds();    // U F V KP DM B S Q H I O (rplcommands.cpp)
void RegisterInterfaceLineKinds();  // TR AJ RD FF (rplinterface.cpp)
void RegisterPromptLineKind();      // N (rplprompts.cpp)

} // namespace setup::system
