#pragma once
// The till device kinds (byte 2123 of a till record) as the till and
// location dialogs show and check them: the type text, the number of local
// ports, how many port rows the ports grid takes, the keypad layout a
// keypad of the till must have, and the rules that single out a kind.

#include <cstdint>
#include <QString>

namespace components {

struct DeviceKind {
    uint8_t kind;
    const char* typeText;   // untranslated
    int localPorts;
    int portRows;
    uint8_t keypadLayout;
    bool firmwareCheck;        // the firmware of the location's tills is compared
    bool upgradeControls;      // the code-upgrade controls are enabled
    bool remotePorts;          // "Remote" and "Windows printer" ports are offered
    bool loadBarcodes;         // "Load barcodes" is shown
    bool openDelay;            // the door opener's delay is shown
    bool snapshot;             // "Snapshot" is shown
    bool displayPort;          // the kind has a display port
    bool listed;               // shown in the till grid
    char legendRule;           // 'A', 'B', 'N' (no legend letter) or 0
};

// The entry of a kind; any kind without one of its own reads as the
// general "Terminal" entry (kind 1, the default of a new till).
const DeviceKind& DeviceKindOf(uint8_t kind);
QString DeviceTypeText(uint8_t kind);   // translated

} // namespace components
