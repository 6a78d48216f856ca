#include "framework/app/programinstall.h"

#include "framework/common/common.h"

namespace framework {

void InstallIntoProgram() { Common(); }

} // namespace framework
