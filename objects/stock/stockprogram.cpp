/*
 * Passes the program's stock set-up call straight on to InstallStockObjects.
 */
#include "objects/stock/stockprogram.h"

#include "objects/stock/stockinstall.h"

using namespace framework::bo;

namespace objects {

void InstallStockIntoProgram() { InstallStockObjects(); }

} // namespace objects
