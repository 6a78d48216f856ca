// A stand-in for the screen library: it opens a mirror window for a till on
// the till's first screen message (display answers 1 once per till, until
// the window is removed), hosts the panel the program hands it, and logs
// each call. Removing a till's window frees the panel in it, as the library
// frees its mirror window with everything in it; finit frees them all.
#include <cstdint>
#include <map>
#include <set>
#include <QPointer>
#include <QWidget>

#include "tests/support/standinlog.h"

namespace {
std::set<uint16_t> open;
std::map<uint16_t, QPointer<QWidget>> panels;

void freePanel(uint16_t till) {
    const auto it = panels.find(till);
    if (it == panels.end()) return;
    // Later: the call may come from inside one of the panel's own events.
    if (it->second) it->second->deleteLater();
    panels.erase(it);
}
} // namespace

extern "C" {
uint32_t version() { return 1000002u; }
void init() { logLine("init"); }
void finit() {
    logLine("finit");
    while (!panels.empty()) freePanel(panels.begin()->first);
    open.clear();
}
int32_t display(uint16_t till, uint16_t length, const uint8_t*) {
    logLine("display(%u,%u)", unsigned(till), unsigned(length));
    return open.insert(till).second ? 1 : 0;
}
void form(uint16_t till, const char* caption, void* panel) {
    logLine("form(%u,%s,%s)", unsigned(till), caption, panel ? "panel" : "none");
    freePanel(till);
    if (panel) panels[till] = static_cast<QWidget*>(panel);
}
// Exported as "remove", a name the C library's header takes already.
void removeWindow(uint16_t till) __asm__("remove");
void removeWindow(uint16_t till) {
    logLine("remove(%u)", unsigned(till));
    open.erase(till);
    freePanel(till);
}
}
