#include "updates/updateengine.h"

#include <system_error>
#include <QCoreApplication>
#include <QThread>

#include "dispatch/families.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "updates/fPrinterError.h"
#include "updates/fSRDisp.h"
#include "updates/keypadupdate.h"
#include "updates/processtillupdates.h"
#include "updates/ramcode.h"
#include "updates/senders.h"
#include "updates/sqltillupdate.h"
#include "tillstore/tilllookup.h"

namespace updates {

namespace {

class Engine final : public dispatch::UpdateEngine {
public:
    void RefreshUpdateColumn() override {
        const auto refresh = [] {
            if (const auto& hook = services::Hooks().refreshUpdateColumn) hook();
        };
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) refresh();
        else QMetaObject::invokeMethod(QCoreApplication::instance(), refresh, Qt::QueuedConnection);
    }
    // The main thread's send results close their rows on the data-access worker.
    void CloseTillUpdateRecord(uint32_t dbTag, int flag) override {
        services::CallDataAccess([dbTag, flag] { updates::CloseTillUpdateRecord(int32_t(dbTag), flag != 0); });
    }
    bool StartRAMCodeDownload(uint32_t dbTag, const TillStruct& till, const SRMStruct& endpoint) override {
        try {
            TRAMCode_Thread::Start(int32_t(dbTag), till, endpoint);
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    bool TillHasPendingUpdates(const TillStruct& till) override { return updates::TillHasPendingUpdates(till); }
    // As the main window's "Request Updates": the update a till's request
    // queued is served at once, not on the module's next round.
    bool RequestUpdates() override {
        services::RequestTillUpdatesNow();
        return true;
    }
    // Screen snapshots: the header (its height, then width, as the till
    // sends them) opens the till's window, the chunks draw into it.
    bool ShowSnapshot(uint16_t tillId, uint16_t height, uint16_t width, uint8_t bitsPerPixel,
                      uint16_t chunkCount) override {
        return SnapshotWindows().ShowSnapshot(tillId, height, width, bitsPerPixel, chunkCount);
    }
    bool AddSnapshotChunk(uint16_t tillId, uint16_t chunk, const uint8_t* data, int length) override {
        return SnapshotWindows().AddSnapshotChunk(tillId, chunk, data, length);
    }
    // The printer-error window: opened (not modal) on the first job nobody
    // took, then fed chunk by chunk.
    bool OpenPrinterErrorWindow() override { return TfrmPrinterError::Open() != nullptr; }
    bool ShowPrinterErrorData(uint16_t tillId, const uint8_t* data, int length) override {
        TfrmPrinterError::Open()->AddPrintData(tillId, data, length);
        return true;
    }
    bool ShowPrinterErrorMessage(uint16_t tillId, const uint8_t* message, int length) override {
        TfrmPrinterError::Open()->AddPrintMessage(tillId, message, uint16_t(length));
        return true;
    }
    bool AddResentPrintMessage(uint16_t tillId, const uint8_t* stored, const uint8_t* current, int length) override {
        if (TfrmPrinterError* w = TfrmPrinterError::Instance()) w->AddResentPrintMessage(tillId, stored, current, length);
        return true;
    }
    bool SendPLUEnable(bool enable, const TillStruct& till, uint32_t plu) override {
        return updates::SendPLUEnable(enable, till, plu);
    }
    bool SendAreaUpdate(uint16_t tillId, const AreaStruct& area, const SRMStruct& endpoint) override {
        uint8_t deviceType = 0;
        uint16_t codeVersion = 0;
        tillstore::Record<TillStruct> till;
        till.setTillId(tillId);
        tillstore::GetTillRecord(till);
        if (till.tillId() == tillId) {
            deviceType = till.deviceType();
            codeVersion = till.codeVersion();
        }
        bool recordChanged = false;
        // Its outcome goes out with the send results of the series.
        (void)updates::SendAreaUpdate(nullptr, area, 0, tillId, deviceType, codeVersion,
                                      GetActivePriceLevels(area.activePriceLevels()), &endpoint, recordChanged);
        return true;
    }
    bool SendKeypadUpdate(const TillStruct& till, const SRMStruct& endpoint) override {
        // The request names the keypad wanted: a keypad schedule in force on
        // the till does not overrule it. The record is a copy of the stored
        // one; the counters and the picture list the send writes into it are
        // not kept, so the till's own keypad update later sends its pictures
        // again over the requested ones.
        tillstore::Record<TillStruct> requested;
        requested.bytes().copyIn(0, till.data(), TillStruct::Size);
        requested.setScheduledKeypad(0);
        tillstore::Record<AreaStruct> area;
        PriceLevelSet levels;
        GetTillAreaAndPriceLevels(requested, area, levels);
        // Its outcome goes out with the send results of the series.
        (void)updates::SendKeypadUpdate(nullptr, 0, requested, endpoint, levels, area, tillstore::ukKeypadChange, true);
        return true;
    }
};

} // namespace

void RegisterUpdateEngine() {
    static Engine engine;
    dispatch::RegisterUpdateEngine(&engine);
}

} // namespace updates
