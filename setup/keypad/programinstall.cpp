/*
 * Registers the function that opens the keypad dialog under its dialog identifier.
 */
#include "setup/keypad/programinstall.h"

#include "services/dialogregistry.h"
#include "setup/keypad/fKeypad.h"

namespace setup::keypad {

void InstallIntoProgram() { services::RegisterDialog(services::DialogId::Keypads, OpenKeypadDialog); }

} // namespace setup::keypad
