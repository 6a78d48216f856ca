#pragma once
// Texts for a till's own peripheral ports (its printer or its display) as
// "D" messages: 'D', the port number on the till, then the text decoded
// from its hex escapes and converted for the till printer, at most 255
// bytes. The display line is exactly 32 characters on port 1.
//
// Any thread: a call off the main thread (an update worker) is handed to the
// main thread and waits there, as the message router expects.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace dispatch {

constexpr int LocalPortTextLimit = 255;
constexpr int DisplayLineWidth = 32;

// 'D', port, the text as printer text (tillstore::ConvertPrinterText), at
// most LocalPortTextLimit bytes of it.
QByteArray LocalPortMessage(uint8_t port, const QString& text);

bool SendLocalPortText(void* sender, uint16_t tillId, const tillstore::SRMStruct& endpoint, const QString& text,
                       uint8_t port, int deviceType, int priority);
bool SendLocalPortLine(void* sender, uint16_t tillId, const tillstore::SRMStruct& endpoint, const QString& text,
                       int deviceType, int priority);
inline bool SendLocalPortLineDirect(uint16_t tillId, const tillstore::SRMStruct& endpoint, const QString& text,
                                    int deviceType, int priority) {
    return SendLocalPortLine(nullptr, tillId, endpoint, text, deviceType, priority);
}
// One byte 'O' with priority 1 and the till's device type.
bool SendOpenDrawer(uint16_t tillId, uint8_t deviceType, const tillstore::SRMStruct& endpoint);

// Puts the sender in the till side's slot (program install).
void InstallLocalPortTextSender();

} // namespace dispatch
