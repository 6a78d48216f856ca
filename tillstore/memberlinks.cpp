#include "tillstore/memberlinks.h"

#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

MemberLinkSettings EffectiveMemberLinks(const AreaStruct* area, const SystemSettingsStruct& system) {
    MemberLinkSettings s;
    if (area && area->useGlobalMemberSettings() == 0) {
        s.memberDataFromHost = area->memberData() != 0;
        s.loyaltyEngineOn = area->memberLink1On() != 0;
        s.loyaltyProgram = area->memberLink1Path();
        s.loyaltySendAdjustments = area->memberLink1SendAdjustments() != 0;
        s.accountEngineOn = area->memberLink0On() != 0;
        s.accountProgram = area->memberLink0Path();
        s.accountSendAdjustments = area->memberLink0SendAdjustments() != 0;
        return s;
    }
    s.memberDataFromHost = system.memberData() != 0;
    s.loyaltyEngineOn = system.memberLink1On() != 0;
    s.loyaltyProgram = system.memberLink1Path();
    s.loyaltySendAdjustments = system.memberLink1SendAdjustments() != 0;
    s.accountEngineOn = system.memberLink0On() != 0;
    s.accountProgram = system.memberLink0Path();
    s.accountSendAdjustments = system.memberLink0SendAdjustments() != 0;
    return s;
}

} // namespace tillstore
