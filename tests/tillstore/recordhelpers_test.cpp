// Small helpers over the record fields: serial port counts of device types,
// tax type and style names, the room interface baud rate and the member-link
// settings in force for an area.

#include <gtest/gtest.h>

#include "tillstore/memberlinks.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

using namespace tillstore;

namespace {

// Types with no special count, such as 9 and 255, give 3.
TEST(RecordHelpers, SerialPortsOfDeviceTypes) {
    const std::pair<uint8_t, int> cases[] = {{7, 4}, {21, 2}, {24, 2}, {2, 1}, {8, 1}, {10, 1}, {11, 1},
                                             {15, 1}, {253, 0}, {1, 3}, {9, 3}, {255, 3}};
    for (auto [type, ports] : cases) EXPECT_EQ(SerialPortCount(type), ports) << int(type);
}

TEST(RecordHelpers, TaxTypeAndStyleNames) {
    // A type outside the known ones, such as 9, is named like type 1.
    EXPECT_EQ(TaxTypeName(0), QStringLiteral("USA"));
    EXPECT_EQ(TaxTypeName(1), QStringLiteral("VAT"));
    EXPECT_EQ(TaxTypeName(2), QStringLiteral("VAT_A"));
    EXPECT_EQ(TaxTypeName(9), QStringLiteral("VAT"));
    EXPECT_EQ(TaxStyleName(0), QStringLiteral("GROSS"));
    EXPECT_EQ(TaxStyleName(1), QStringLiteral("NET"));
    Record<TaxStruct> t;
    // Clear switches on all 48 price levels, so a new tax applies everywhere until it is
    // restricted; the loop would catch a single missing bit.
    t.Clear();
    EXPECT_EQ(TaxStyleName(t.style()), QStringLiteral("NET"));
    EXPECT_TRUE(t.taxesCategory(0));
    for (unsigned level = 0; level < 48; ++level) EXPECT_TRUE(t.taxesPriceLevel(level));
}

TEST(RecordHelpers, RoomInterfaceBaudRates) {
    SystemSettingsStruct b;
    // Index 5 lies between valid ones and 200 beyond them, and both fall back to 9600. As 7 is
    // valid, a check against an upper limit alone wouldn't be enough.
    const std::pair<uint8_t, int32_t> cases[] = {{0, 1200}, {1, 2400}, {2, 4800}, {3, 9600}, {4, 19200},
                                                 {5, 9600}, {7, 115200}, {200, 9600}};
    for (auto [index, rate] : cases) {
        b.setRoomInterfaceBaudIndex(index);
        EXPECT_EQ(b.roomInterfaceBaudRate(), rate) << int(index);
    }
}

TEST(RecordHelpers, AnAreaWithItsOwnMemberSettingsReplacesTheSystemOnes) {
    SystemSettingsStruct sys;
    sys.SetDefaults();
    sys.setMemberLink1On(1);
    sys.setMemberLink1Path(QStringLiteral("/opt/loyalty"));
    Record<AreaStruct> area;
    area.Clear();
    MemberLinkSettings s = EffectiveMemberLinks(&area, sys);
    EXPECT_TRUE(s.loyaltyEngineOn);
    EXPECT_EQ(s.loyaltyProgram, QStringLiteral("/opt/loyalty"));

    // After Clear the area follows the system settings. With this flag at 0 its own settings
    // replace them as a whole and aren't merged: the area sets no link 1, so the loyalty engine is
    // off and its path empty although the system has both.
    area.setUseGlobalMemberSettings(0);
    area.setMemberData(0);
    area.setMemberLink0On(1);
    area.setMemberLink0Path(QStringLiteral("/opt/accounts"));
    area.setMemberLink0SendAdjustments(1);
    s = EffectiveMemberLinks(&area, sys);
    EXPECT_FALSE(s.memberDataFromHost);
    EXPECT_FALSE(s.loyaltyEngineOn);
    EXPECT_EQ(s.loyaltyProgram, QString());
    EXPECT_TRUE(s.accountEngineOn);
    EXPECT_EQ(s.accountProgram, QStringLiteral("/opt/accounts"));
    EXPECT_TRUE(s.accountSendAdjustments);

    // Without an area the system settings apply again, unaffected by the calls before.
    s = EffectiveMemberLinks(nullptr, sys);
    EXPECT_TRUE(s.loyaltyEngineOn);
    EXPECT_TRUE(s.memberDataFromHost);
}

} // namespace
