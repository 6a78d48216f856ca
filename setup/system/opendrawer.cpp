#include "setup/system/opendrawer.h"

#include "links/ethernetlinks.h"
#include "tillstore/tilltexts.h"

namespace setup::system {

bool SendOpenDrawerByID(uint16_t tillId, const tillstore::SRMStruct& endpoint) {
    const uint8_t open = 'O';
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, 1, &open, &endpoint, 1,
                                       links::DefaultTillDeviceType());
}

} // namespace setup::system
