#include "services/programhooks.h"

namespace services {

ProgramHooks& Hooks() {
    static ProgramHooks hooks;
    return hooks;
}
// Listed from the start, so a program that never fills one says so.
[[maybe_unused]] const bool hooksListed = (Hooks(), true);

MainWindowServices& MainServices() {
    static MainWindowServices services;
    return services;
}
[[maybe_unused]] const bool mainServicesListed = (MainServices(), true);

bool InsertBootLogRow(const tillstore::TillStruct* till, uint8_t resetType) {
    const auto& write = Hooks().insertBootLog;
    return write && write(till, int32_t(uint32_t(resetType)));
}

} // namespace services
