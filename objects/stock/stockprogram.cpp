#include "objects/stock/stockprogram.h"

#include "objects/stock/stockinstall.h"

namespace objects {

void InstallStockIntoProgram() { InstallStockObjects(); }

} // namespace objects
