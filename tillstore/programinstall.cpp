#include "tillstore/programinstall.h"

#include "tillstore/datedfiles.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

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
}

} // namespace tillstore
