#pragma once
// Senders that cut texts and binary data into till messages of the sizes the
// till link accepts and put them on a till's queue.
//
// The queue itself (QueueTillMessage) and the local-port text sender
// (SendLocalPortText) belong to the links and the message dispatch; they
// install themselves here at start-up. Until then every send answers false.
// Both are called on the main thread (worker threads reach them through a
// blocking call onto it); the installed objects outlive every sender call.

#include <cstdint>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tillstore/srmstruct.h"

namespace tillstore {

// Kind tags carried back in the send-result events.
constexpr int LocalDataKind = 18;
constexpr int DelayedSaleKind = 20;

class TillMessageQueue {
public:
    virtual ~TillMessageQueue() = default;
    // Queues one message for the till on its port or TCP connection; false
    // when the endpoint is missing or not routable or queueing fails.
    virtual bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                                  const SRMStruct* endpoint, int priority, int deviceType) = 0;
};

class LocalPortTextSender {
public:
    virtual ~LocalPortTextSender() = default;
    // Sends a text to the till's local (printer) port: 'D', the sub-code
    // byte and the text converted for the till printer. `updater` is the
    // update thread's context when the caller runs in it, else null.
    virtual bool SendLocalPortText(void* updater, uint16_t tillId, const SRMStruct& endpoint, int priority,
                                   int deviceType, int subCode, const QString& text) = 0;
};

void InstallTillMessageQueue(TillMessageQueue* queue);
void InstallLocalPortTextSender(LocalPortTextSender* sender);

bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                      const SRMStruct* endpoint, int priority, int deviceType);
// The installed local-port sender's answer; false while none is installed.
bool SendLocalPortText(void* updater, uint16_t tillId, const SRMStruct& endpoint, int priority, int deviceType,
                       int subCode, const QString& text);

constexpr int LongTextPiece = 250;
constexpr int DataBlockBytes = 254;
constexpr int InputPromptSize = 41;
constexpr int InputPromptTextWidth = 32;

// The pieces a long text goes out in: at most 250 characters each, never
// ending inside a hex escape. Line 0 is a display line: first padded or cut
// to exactly 32 characters.
QStringList LongTextPieces(int line, const QString& text);
void SendLongTextToTill(void* updater, const SRMStruct& endpoint, int line, const QString& text);

// 'D', the line number, then at most 254 data bytes.
QByteArray DataBlockPayload(int line, const uint8_t* data, int length);
bool SendDataBlockToTill(uint16_t tillId, const SRMStruct& endpoint, const uint8_t* data, int length, int line,
                         int deviceType);
// Blocks of 254 bytes (the last holds the rest); line 0 sends nothing.
void SendDataToTill(const SRMStruct& endpoint, int line, const uint8_t* data, int length);

// The counter (when given) grows by one and its new value goes as tag1.
bool QueueCountedTillMessage(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                             const uint8_t* data, int deviceType, int priority);

bool SendDSaleExists(uint16_t tillId, const SRMStruct& endpoint, int deviceType);

// 'I', 2, value, clerk, a zero byte, then the prompt blank-padded to 32
// characters with no terminator.
QByteArray InputPromptPayload(uint16_t value, uint32_t clerk, const QString& text);
// False without a line when the till is not online.
bool SendTillInputPrompt(uint16_t tillId, uint16_t value, uint32_t clerk, const QString& text, int deviceType);

} // namespace tillstore
