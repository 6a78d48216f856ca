#include "updates/ramcode.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <QFile>

#include "platform/mainthread.h"
#include "services/workers.h"
#include "tillstore/activetills.h"
#include "tillstore/firmware.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"
#include "updates/backoffice.h"

namespace updates {

using tillstore::TillStruct;

namespace {
constexpr int CodeUpgradeKind = tillstore::ukCodeUpgrade;
std::atomic<int> running{0};

bool sendCounted(RamCodeSends* sends, int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                 const QByteArray& m, int deviceType) {
    const auto* data = reinterpret_cast<const uint8_t*>(m.constData());
    if (sends) return sends->SendCounted(kind, counter, tag2, tillId, endpoint, int(m.size()), data, NormalPriority);
    return tillstore::QueueCountedTillMessage(kind, counter, tag2, tillId, endpoint, int(m.size()), data, deviceType,
                                              NormalPriority);
}

int blockSize(const SRMStruct* endpoint) {
    const int kind = SerialLineKind(endpoint);
    return kind == 2 || kind == 5 ? ModemBlockSize : DirectBlockSize;
}

// The sends of the worker: each message is queued on the main thread while
// the worker waits. Once the program closes (or the worker is asked to
// stop) every send fails and the upload ends.
class WorkerSends final : public RamCodeSends {
public:
    WorkerSends(uint8_t deviceType, const std::atomic<bool>& stop) : deviceType_(deviceType), stop_(stop) {}
    bool SendCounted(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                     const uint8_t* data, int priority) override {
        bool ok = false;
        const bool ran = !stop_ && platform::runOnMain([&] {
            ok = tillstore::QueueCountedTillMessage(kind, counter, tag2, tillId, endpoint, length, data, deviceType_,
                                                    priority);
        });
        return ran && ok;
    }
    bool SendGo(int kind, int tag1, int, const SRMStruct* endpoint, const uint8_t* data, int length, uint16_t tillId,
                int tag2) override {
        bool ok = false;
        const bool ran = !stop_ && platform::runOnMain([&] {
            ok = tillstore::QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, NormalPriority,
                                             deviceType_);
        });
        return ran && ok;
    }

private:
    uint8_t deviceType_;
    const std::atomic<bool>& stop_;
};

struct UploadState {
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int workerId = 0;
};
} // namespace

QByteArray DownloadStartMessage() { return QByteArray("\x70\x5F\x01", 3); }

QByteArray CodeBlockMessage(bool numbered, uint16_t block, const QByteArray& data) {
    QByteArray m;
    if (numbered) {
        m.append('#');
        platform::appendU16(m, block);
    } else {
        m.append(char(0xA3));
    }
    return m + data;
}

QByteArray GoCodeMessage(uint16_t lastBlock) {
    QByteArray m(1, '@');
    platform::appendU16(m, lastBlock);
    return m + QByteArray("\xA5\xA5", 2);
}

bool SendRAMCodeFile(RamCodeSends* sends, int kind, int tag2, uint16_t tillId, int deviceType, uint16_t codeVersion,
                     const QString& fileName, const SRMStruct* endpoint) {
    const int size = blockSize(endpoint);
    const bool numbered = codeVersion >= NumberedBlocksVersion;
    int counter = 0;
    if (numbered && !sendCounted(sends, kind, &counter, tag2, tillId, endpoint, DownloadStartMessage(), deviceType))
        return false;

    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        PostUpdateLine(QStringLiteral("Unable to open RAM file %1").arg(fileName));
        return false;
    }
    const qint64 total = f.size();
    uint16_t block = 0;
    for (qint64 at = 0; at < total; ++block) {
        const QByteArray data = f.read(std::min<qint64>(size, total - at));
        if (data.isEmpty()) {
            PostUpdateLine(QStringLiteral("Unable to open RAM file %1").arg(fileName));
            return false;
        }
        if (!sendCounted(sends, kind, &counter, tag2, tillId, endpoint, CodeBlockMessage(numbered, block, data),
                         deviceType))
            return false;
        at += data.size();
    }
    f.close();
    // The go-code closes the series; its own queueing is not looked at.
    const QByteArray go = GoCodeMessage(numbered && block > 0 ? uint16_t(block - 1) : 0);
    const auto* data = reinterpret_cast<const uint8_t*>(go.constData());
    if (sends)
        sends->SendGo(kind, 0, NormalPriority, endpoint, data, int(go.size()), tillId, tag2);
    else
        tillstore::QueueTillMessage(kind, 0, tag2, tillId, int(go.size()), data, endpoint, NormalPriority, deviceType);
    return true;
}

bool SendRAMCodeToTill(RamCodeSends* sends, int tag2, int kind, const TillStruct& till, const SRMStruct* endpoint) {
    if (!endpoint || !endpoint->portInRange() || !PortSlotOf(endpoint).present) return false;
    return SendRAMCodeFile(sends, kind, tag2, till.tillId(), till.deviceType(), till.codeVersion(), till.codeFile(),
                           endpoint);
}

bool UploadRAMCode(RamCodeSends* sends, int tag2, const TillStruct& till, const SRMStruct* endpoint) {
    const uint8_t dt = till.deviceType();
    const int kind = dt >= 12 && dt <= 14 ? tillstore::fkFamilyMarker : tillstore::fkVersionTag;
    uint16_t version = 0, build = 0, family = 0;
    bool valid = false;
    try {
        valid = tillstore::ScanFirmwareImage(till.codeFile(), version, build, kind, family);
    } catch (const tillstore::FirmwareFileError&) {
        PostUpdateLine(QStringLiteral("Unable to open RAM file %1").arg(till.codeFile()));
        return false;
    }
    if (!valid) {
        PostUpdateLine(QStringLiteral("Code file error, invalid file format"));
        return false;
    }
    return SendRAMCodeToTill(sends, tag2, CodeUpgradeKind, till, endpoint);
}

namespace {
std::mutex keptVersionsLock;
std::map<uint16_t, uint16_t> keptVersions;
} // namespace

void KeepVersionForUpgrade(uint16_t tillId, uint16_t codeVersion) {
    std::lock_guard<std::mutex> lock(keptVersionsLock);
    if (codeVersion)
        keptVersions[tillId] = codeVersion;
    else
        keptVersions.erase(tillId);
}

uint16_t TakeVersionForUpgrade(uint16_t tillId) {
    std::lock_guard<std::mutex> lock(keptVersionsLock);
    const auto it = keptVersions.find(tillId);
    if (it == keptVersions.end()) return 0;
    const uint16_t v = it->second;
    keptVersions.erase(it);
    return v;
}

void TRAMCode_Thread::Start(int32_t updateRecordId, const TillStruct& till, const SRMStruct& endpoint) {
    auto state = std::make_shared<UploadState>();
    tillstore::Record<TillStruct> copy;
    copy.bytes().copyIn(0, till.data(), TillStruct::Size);
    // The upgrade's start cleared the reported version in the record.
    const uint16_t kept = TakeVersionForUpgrade(copy.tillId());
    if (copy.codeVersion() == 0) copy.setCodeVersion(kept);
    BackOfficeUpdateSource* const office = ServingBackOffice();
    // The back office holds the pending full reload; the upload's copy does not.
    if (office) copy.setUpdate(tillstore::ukPLUReset, 0);
    state->workerId = services::RegisterWorker(services::WorkerEntry{
        QStringLiteral("TRAMCode_Thread"), [state] { state->stop = true; },
        [state](std::chrono::milliseconds limit) {
            std::unique_lock<std::mutex> lock(state->m);
            return state->cv.wait_for(lock, limit, [&] { return state->done; });
        }});
    ++running;
    std::thread([state, copy, endpoint, updateRecordId, office] {
        try {
            WorkerSends sends(copy.deviceType(), state->stop);
            if (!UploadRAMCode(&sends, updateRecordId, copy, &endpoint) && office) office->CloseUpdate(updateRecordId, 1);
        } catch (const std::exception&) {
            // The upload ends; the update record stays open.
        }
        services::UnregisterWorker(state->workerId);
        --running;
        std::lock_guard<std::mutex> lock(state->m);
        state->done = true;
        state->cv.notify_all();
    }).detach();
}

int TRAMCode_Thread::Running() { return running.load(); }

} // namespace updates
