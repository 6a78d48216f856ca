#pragma once
// A code upgrade: the till's code file streamed to it in numbered blocks,
// ended by the go-code message that starts the new code.
//
// The upload runs on its own worker (TRAMCode_Thread), started by the send
// result of the reset-code message (kind 1, tag1 10000) while the till is
// online (updates/updateengine.h). The file is read on the worker; every
// message is handed to the till queue on the main thread. Without sends
// (RamCodeSends null) the messages go straight to the queue, for callers
// already on the main thread.

#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QString>

#include "tillstore/tillrecords.h"
#include "updates/updateframe.h"

namespace updates {

class RamCodeSends {
public:
    virtual ~RamCodeSends() = default;
    virtual bool SendCounted(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                             const uint8_t* data, int priority) = 0;
    virtual bool SendGo(int kind, int tag1, int priority, const SRMStruct* endpoint, const uint8_t* data, int length,
                        uint16_t tillId, int tag2) = 0;
};

constexpr uint16_t NumberedBlocksVersion = 586;
constexpr int DirectBlockSize = 200, ModemBlockSize = 100;

// 'p', 95, 1.
QByteArray DownloadStartMessage();
// '#', the block number, the data (new format); 0xA3 and the data (old).
QByteArray CodeBlockMessage(bool numbered, uint16_t block, const QByteArray& data);
// '@', the last block's number (0 in the old format), 0xA5, 0xA5.
QByteArray GoCodeMessage(uint16_t lastBlock);

bool SendRAMCodeFile(RamCodeSends* sends, int kind, int tag2, uint16_t tillId, int deviceType, uint16_t codeVersion,
                     const QString& fileName, const SRMStruct* endpoint);
bool SendRAMCodeToTill(RamCodeSends* sends, int tag2, int kind, const tillstore::TillStruct& till,
                       const SRMStruct* endpoint);
// Checks the code file for the image kind the device needs first.
bool UploadRAMCode(RamCodeSends* sends, int tag2, const tillstore::TillStruct& till, const SRMStruct* endpoint);

// The code version a till reported before its code upgrade cleared it. The
// upload the confirmed reset-code starts sends in that version's format
// (numbered blocks from 586 on) unless the till has reported anew since.
void KeepVersionForUpgrade(uint16_t tillId, uint16_t codeVersion);
uint16_t TakeVersionForUpgrade(uint16_t tillId);

// One upload on a worker thread of its own. Start copies the till record
// and endpoint and runs; the thread frees itself when the upload ends and
// is registered with the program's workers meanwhile, so shutdown stops it
// (a send then fails and the upload ends).
class TRAMCode_Thread {
public:
    // SQL mode closes the back-office update record as passed when the
    // upload fails, so it is not delivered again.
    static void Start(int32_t updateRecordId, const tillstore::TillStruct& till, const SRMStruct& endpoint);
    // Uploads still running (tests, shutdown).
    static int Running();
};

} // namespace updates
