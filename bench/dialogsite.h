#pragma once
// The setup dialogs' site for the dialog bench and the dialog probe: a
// program folder whose record stores hold 19,999 PLUs, 253 categories, 999
// locations, 999 tills and 19,999 members, saved to their files, and the
// local tables made from them.

#include <cstdint>
#include <memory>

#include "localdb/localdata.h"
#include "tests/support/tempfolder.h"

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

} // namespace bench
