#include "tillstore/systemsettings.h"

namespace tillstore {

SystemSettingsStruct& SystemSettings() {
    static SystemSettingsStruct block;
    return block;
}

} // namespace tillstore
