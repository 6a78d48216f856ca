#pragma once
// SQL mode: the stock handheld's list requests (device type 16, message
// type 7): kind 5 the stock of a location, 6 the location list, 7 a purchase
// order's outstanding items, 8 a stock search. Each request runs on a
// worker of its own that reads the back office on its own connection
// ("PQ_SQLMemberThread"'s sibling "TFerrul_Thread") and sends every chunk
// to the device as soon as it is full, through a blocking main-thread call.
//
// The request record is 265 bytes: the device's 32-bit till ID and its
// message, type byte first. Texts are read within their fields only: kind 7
// up to a zero or the record's end, kind 8 the code or description text in
// bytes 7 to 22 and the barcode in bytes 23 to 36 (message offsets). Search
// texts are bound, their LIKE wildcards taken literally.
//
// A request that fails leaves a journal line with the device, the request
// kind and the lists left open; the messages sent stay sent.

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace backoffice {

inline const QString FerrulThreadContext = QStringLiteral("TFerrul_Thread");

struct StockHandheldRequest {
    uint8_t Kind = 0;
    uint16_t First = 0, Second = 0;  // kind 5: the locations' logical IDs
    QByteArray Record;                // 265 bytes, zero when started without one
    tillstore::SRMStruct Endpoint;
};

// The request on the calling thread (the worker's body, and tests). Every
// message goes to send (the program's: kind tag 18, priority 2, device 16).
using HandheldSend = std::function<bool(const tillstore::SRMStruct& endpoint, const QByteArray& message)>;
void RunStockHandheldRequest(const StockHandheldRequest& request, const HandheldSend& send = {});
bool StartStockHandheldRequest(const StockHandheldRequest& request);

// The record of a device message (its till ID first), 265 bytes.
QByteArray HandheldRecord(uint32_t tillId, const uint8_t* message, int length);

// Serves the dispatch's handheld requests and the update job's location
// lists for handhelds; the update engine's other calls go to the engine
// registered before.
void InstallStockHandheld();

} // namespace backoffice
