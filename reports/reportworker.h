#pragma once
// What the two till report threads share: starting a report on a worker of
// its own, reading the till side's record stores from the main thread,
// finding a till's printer and sending a report text to it.
//
// A report worker serves one request and ends; it is registered with the
// program's workers so that shutdown asks it to stop and waits for it.
// Everything that touches the record stores, the till links or a window is
// handed to the main thread with platform::runOnMain (the worker waits; the
// main thread never waits for a worker). Once shutdown has begun those
// hand-overs answer false and the report ends without output.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace reports {

// Runs body on a new worker thread named `name`. The body gets the stop
// request of shutdown. Local-table connections the body opened on its thread
// are closed when it returns. `exclusive`, when not empty, names a slot of
// which one worker at a time may run: a start while the slot is busy runs
// nothing and answers false.
bool StartReportWorker(const QString& name, std::function<void(const std::atomic<bool>& stop)> body,
                       const QString& exclusive = {});
// Workers of the reports running now (tests wait for this to reach 0).
int RunningReportWorkers();

// A copy of a till record of the till store, made on the main thread.
std::optional<QByteArray> TillRecordCopy(uint16_t tillId);
// Name look-ups of the till side, run on the main thread.
QString MediaNameOnMain(int32_t media);
QString AreaNameOnMain(uint16_t area);
QString ReceiptHeaderOnMain(uint16_t area, uint16_t till);

// A till's first local printer port (kind 1 to 3 whose device setting is
// 1): its kind. 0 when there is none.
uint32_t LocalPrinterPort(const QByteArray& till);
// A till's first redirection (kind above 3 whose device value, bits 16 to
// 23 of the setting, is 1): the till (bits 0 to 15) and the port (bits 24
// to 31). False when there is none.
bool RedirectedPrinter(const QByteArray& till, uint16_t& targetTill, uint32_t& targetPort);

// The endpoint of an online till; nothing when the till is not online.
std::optional<tillstore::SRMStruct> OnlineEndpoint(uint16_t tillId);

// Report texts go out in pieces of this many characters.
constexpr int ReportChunkLength = 250;
// Each piece, in order, as a local-port text to the till's printer port
// (sub-code port + 1), priority 1, device type 1, handed to the main thread
// one at a time. False when a hand-over failed (shutdown).
bool SendReportText(uint16_t till, const tillstore::SRMStruct& endpoint, uint32_t port, const QString& text);

} // namespace reports
