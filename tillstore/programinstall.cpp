#include "tillstore/programinstall.h"

#include "tillstore/activetills.h"
#include "tillstore/datedfiles.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/updateflags.h"

namespace tillstore {

void InstallIntoProgram() {
    // Read at each open, so an edited AJL store counts from the next journal
    // written.
    setAuditJournalDefinitions([] {
        std::vector<AuditJournalDefinition> out;
        const RecordStores* stores = RecordStores::instance();
        if (!stores) return out;
        const ListStruct& ajl = stores->store(StoreKind::AuditJournal);
        int32_t cursor = 0;
        ajl.First(cursor);
        while (uint8_t* r = ajl.Next(cursor)) {
            const AJLStruct a(platform::ByteView(r, AJLStruct::Size));
            if (a.number() != 0) out.push_back({a.number(), a.name(), a.path()});
        }
        return out;
    });
    SaleAmountHooks h = SaleAmountHooksInForce();
    h.markTillsForMember = [](uint32_t member) {
        if (RecordStores* stores = RecordStores::instance()) SetTerminalsMemberFlag(stores->tills(), member);
    };
    h.tillOnline = [](uint16_t tillId) {
        SRMStruct endpoint;
        TActiveTills* online = OnlineTills();
        return online && online->FindTill(tillId, endpoint);
    };
    SetSaleAmountHooks(std::move(h));
}

} // namespace tillstore
