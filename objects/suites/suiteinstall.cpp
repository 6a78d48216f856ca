#include "objects/suites/suiteinstall.h"

#include "objects/suites/sale.h"

namespace objects::suites {

void InstallSuiteKinds() {
    InstallSaleKinds();
}

void RemoveSuiteKinds() {}

void InstallSuitesIntoProgram() { InstallSuiteKinds(); }

} // namespace objects::suites
