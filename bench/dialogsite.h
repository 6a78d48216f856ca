#pragma once
// The setup dialogs' site for the dialog bench and the dialog probe: a
// program folder whose record stores hold 19,999 PLUs, 253 categories, 999
// locations, 999 tills and 19,999 members, saved to their files, and the
// local tables made from them.

#include <cstdint>
#include <memory>
#include <vector>

#include "localdb/localdata.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

namespace bench {

constexpr int DialogCategories = 253, DialogLocations = 999, DialogTills = 999, DialogMembers = 19999;

// Member numbers spread as issued cards are, not one run of consecutive
// numbers (which would fill the index's slots in order without a probe).
inline uint32_t DialogMemberNumber(uint16_t n) { return 100000u + (uint32_t(n) * 2654435761u) % 8900000u; }

struct DialogSite {
    testsupport::TempProgramFolder folder;
    std::unique_ptr<localdb::LocalData> data;
    DialogSite();
};

// For the length of its life the given stores hold no records: each is
// replaced by an emptied copy of itself, and put back at the end. A
// dialog's open over them is its anchor: the same widget tree, no data.
class EmptiedStores {
public:
    explicit EmptiedStores(const std::vector<tillstore::StoreKind>& kinds);
    ~EmptiedStores();
    EmptiedStores(const EmptiedStores&) = delete;
    EmptiedStores& operator=(const EmptiedStores&) = delete;

private:
    std::vector<tillstore::StoreKind> kinds_;
    std::vector<std::unique_ptr<tillstore::ListStruct>> aside_;
};

} // namespace bench
