#pragma once
// The customer, suite-order and invoice kinds' tables and references, made
// by the folder's installer (suiteinstall.cpp) in this order and freed in
// the reverse one. Main thread, before the set-up step runs.

namespace objects::suites {

void InstallCustomerAndOrderKinds();
void RemoveCustomerAndOrderKinds();

} // namespace objects::suites
