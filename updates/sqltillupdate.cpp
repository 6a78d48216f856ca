#include "updates/sqltillupdate.h"

#include "services/mainstate.h"
#include "tillstore/activetills.h"
#include "platform/cp1252.h"
#include "platform/mainthread.h"
#include "updates/backoffice.h"
#include "updates/sqldataaccesscore.h"

namespace updates {

namespace {
// Tills the server reaches without the online-till list: the server's own
// till and the exchange nodes.
bool reachedWithoutList(int32_t tillId, int32_t terminalType) {
    return tillId == 1 || terminalType == 252 || terminalType == 254 || terminalType == 255;
}

QString text(const char* s) { return s ? platform::fromCp1252(QByteArray(s)) : QString(); }

// The main window's state is the main thread's: the procedure, called
// inside the module's pass on whichever thread runs it, hands the change
// over and never waits for the main thread there.
void clearSalesCheck() {
    platform::postToMain([] {
        services::MainWindowState& state = services::MainState();
        state.salesChecked = false;
        if (state.view) state.view->setMenuChecked(QStringLiteral("Sales2"), false);
    });
}
} // namespace

TillUpdateThreadSlot& SQLUpdateThreadSlot() {
    static TillUpdateThreadSlot slot;
    return slot;
}

int32_t CloseTillUpdateRecord(int32_t updateId, bool success) {
    return SQLDataAccessCore::UpdateClose(updateId, success ? 1 : 0);
}

extern "C" uint8_t SQLTillUpdateProcedure(int32_t updateId, int32_t tillId, int32_t tillVersion, int32_t terminalType,
                                          int32_t updateType, int32_t priority, const char* idList,
                                          const char* priceLevelList, const char* extraText) {
    SQLTillUpdateRequest r;
    r.endpoint.TillID = uint16_t(tillId);
    // A closing program starts no job: its online list and stores go.
    if (platform::shutdownBegun()) {
        CloseTillUpdateRecord(updateId, false);
        return 0;
    }
    if (!reachedWithoutList(tillId, terminalType)) {
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online || !online->FindTill(uint16_t(tillId), r.endpoint) || !r.endpoint.portInRange()) {
            CloseTillUpdateRecord(updateId, false);
            return 1;
        }
    }
    TillUpdateThreadSlot& slot = SQLUpdateThreadSlot();
    if (!slot.TryTake()) {
        CloseTillUpdateRecord(updateId, false);
        return 0;
    }
    clearSalesCheck();
    r.updateId = updateId;
    r.tillId = uint16_t(tillId);
    r.tillVersion = tillVersion;
    r.terminalType = uint16_t(terminalType);
    r.updateType = updateType;
    r.priority = priority != 0 ? 1 : 0;
    r.idList = text(idList);
    r.priceLevelList = text(priceLevelList);
    r.extraText = text(extraText);
    BackOfficeUpdateSource* source = BackOfficeSource();
    if (!source || !source->StartTillUpdateThread(r, slot)) {
        slot.Release();
        CloseTillUpdateRecord(updateId, false);
    }
    return 0;
}

} // namespace updates
