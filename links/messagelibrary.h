#pragma once
// Ready-made KelvoNet command sequences for one device. Each returns a new
// queue that the caller owns, with the messages in it (see messagecentre.h);
// every message carries the same number in all three tags.

#include <memory>
#include <QString>
#include "links/messagecentre.h"

namespace links {

// The RAM-code download: automatic sending of sales paused, code reset, one
// load message per block of at most 255 bytes, go, automatic sending back on.
// Null when the code file cannot be read: a till must never be reset
// without the code that follows.
std::unique_ptr<TknMessageQueue> LoadRamCode(uint16_t device, const QString& codeFileName);
// 50 numbered texts through the till's local port 1.
std::unique_ptr<TknMessageQueue> TestLocalPort(uint16_t device);
// Keys 1 to 25 as test keys.
std::unique_ptr<TknMessageQueue> SetupKeyboard(uint16_t device);
// The clock, three idle lines and the idle time.
std::unique_ptr<TknMessageQueue> SetupIdleMessage(uint16_t device);

} // namespace links
