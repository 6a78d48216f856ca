// A stand-in for the screen library: it opens a mirror window for a till on
// the till's first screen message (display answers 1 once per till, until
// the window is removed), and logs each call.
#include <cstdint>
#include <set>

#include "tests/support/standinlog.h"

namespace {
std::set<uint16_t> open;
}

extern "C" {
uint32_t version() { return 1000002u; }
void init() { logLine("init"); }
void finit() { logLine("finit"); }
int32_t display(uint16_t till, uint16_t length, const uint8_t*) {
    logLine("display(%u,%u)", unsigned(till), unsigned(length));
    return open.insert(till).second ? 1 : 0;
}
void form(uint16_t till, const char* caption, void* panel) {
    logLine("form(%u,%s,%s)", unsigned(till), caption, panel ? "panel" : "none");
}
// Exported as "remove", a name the C library's header takes already.
void removeWindow(uint16_t till) __asm__("remove");
void removeWindow(uint16_t till) {
    logLine("remove(%u)", unsigned(till));
    open.erase(till);
}
}
