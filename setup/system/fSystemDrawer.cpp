// "Drawer detection": how each till reads its cash drawer sensor, set for
// every till, the tills of a location or one till (value 2 is not offered).
#include "setup/system/scopedtillmode.h"

namespace setup::system {

namespace {
// The till's drawer detection mode (32-bit).
constexpr size_t DrawerModeOffset = 5601;
int32_t drawerMode(const tillstore::TillStruct& t) { return t.bytes().i32(DrawerModeOffset); }
} // namespace

std::unique_ptr<SystemPage> MakeDrawerPage(TfrmSystem& d) {
    return std::make_unique<ScopedTillModePage>(
        d, 46, "cboDrawerMode",
        std::vector<ScopedTillModePage::Choice>{{"Off", 0}, {"Active when open", 1}, {"Active when closed", 3}},
        drawerMode, [](const tillstore::TillStruct& t, int32_t v) { t.bytes().setI32(DrawerModeOffset, v); });
}

} // namespace setup::system
