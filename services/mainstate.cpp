#include "services/mainstate.h"

namespace services {

namespace {
MainWindowState*& installed() {
    static MainWindowState* state = nullptr;
    return state;
}
} // namespace

MainWindowState& MainState() {
    static MainWindowState fallback;
    MainWindowState* s = installed();
    return s ? *s : fallback;
}

ScopedMainState::ScopedMainState(MainWindowState& state) : previous_(installed()) { installed() = &state; }
ScopedMainState::~ScopedMainState() { installed() = previous_; }

} // namespace services
