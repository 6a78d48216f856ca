#pragma once
// The member-link settings in force for a till's area: the system's own,
// unless the area says to use its own instead (its "use global setting"
// byte is 0).

#include <QString>

namespace tillstore {

class AreaStruct;
class SystemSettingsStruct;

struct MemberLinkSettings {
    bool memberDataFromHost = true;  // false: member data stored at the tills
    bool loyaltyEngineOn = false;    // link 1
    QString loyaltyProgram;
    bool loyaltySendAdjustments = false;
    bool accountEngineOn = false;    // link 0
    QString accountProgram;
    bool accountSendAdjustments = false;
};

// area may be null (no area): the system's settings.
MemberLinkSettings EffectiveMemberLinks(const AreaStruct* area, const SystemSettingsStruct& system);

} // namespace tillstore
