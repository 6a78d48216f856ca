#pragma once
// The rule a keypad graphic's picture must keep: the cached copies are named
// by the picture's file name alone (Cache/<size prefix><file name>), so two
// graphics whose pictures share a file name in different folders would
// share, and overwrite, each other's copies. The graphics page refuses such
// a choice. Main thread only.

#include <cstdint>
#include <QString>

namespace tillstore {
class ListStruct;
}

namespace setup::system {

// The number of another graphic of the store (not `number`, not deleted)
// whose picture has the same file name as `path`; 0 when none has. File
// names compare without regard to letter case, as the tills' cache does.
uint16_t GraphicWithSameFileName(const tillstore::ListStruct& graphics, uint16_t number, const QString& path);

} // namespace setup::system
