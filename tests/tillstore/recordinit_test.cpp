// Every initialiser of the record kinds, byte for byte: each case starts
// from a record full of a fill byte, runs the initialiser and compares the
// whole record with the image the layout tables give (unnamed bytes keep the
// fill).

#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/translate.h"
#include "recordimage.h"
#include "tests/support/tempfolder.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/workrecords.h"

using namespace tillstore;
using recordimage::Image;
using platform::ByteView;

namespace {

const QDate Today(2024, 3, 15);
// Hour, minute and second are three different numbers, so a time stored in the wrong order shows
// up in the comparison.
const QDateTime Now(Today, QTime(10, 20, 30));

// An empty memory-only store with the catalogue layout of the kind.
std::unique_ptr<ListStruct> emptyStore(StoreKind kind) {
    // This constructor gets no file name. The list starts without records, so InitNew has to hand
    // out number 1, and the expected images rely on that.
    const StoreSpec& s = SpecOf(kind);
    return std::make_unique<ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset, s.keyLength,
                                        s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

// run and expect each get a record that is already full of the fill byte. run also does the setup
// an initialiser needs, such as writing the number that TillStruct::SetDefaults turns into a name.
struct InitCase {
    const char* name;
    size_t size;
    std::function<void(ByteView)> run;
    std::function<void(Image&)> expect;
};

void tillPorts(Image& e) {
    for (size_t k = 0; k < 10; ++k) {
        const size_t p = 2141 + 341 * k;
        // The clearing has to come first, as the three values lie inside the cleared range. Ten
        // ports of 341 bytes run from 2141 to 5551, where the next field in tillDefaults begins.
        e.zero(p, 341).i32(p + 10, 9600).u16(p + 20, 9).u8(p + 24, 0x80);
    }
}

void tillDefaults(Image& e) {
    // The case writes the 7 before SetDefaults runs: the initialiser keeps the number and builds
    // the name from it.
    e.u16(0, 7).text(2, 17, "Till 7").u8(19, 0);
    for (int k = 0; k <= 21; ++k) {
        // Of the 22 flags at 20 to 107, these 14 start at 1. Flag 12, for instance, is the four
        // bytes at 68.
        const bool pending = k == 0 || (k >= 2 && k <= 12) || k == 18 || k == 21;
        e.i32(20 + 4 * size_t(k), pending ? 1 : 0);
    }
    // The offsets left out are part of the check. Nothing names 108 to 175, so those bytes must
    // still hold 0xA5 afterwards.
    e.i32(176, 0).u16(260, 0).text(262, 255, "").u16(517, 0).zero(519, 400).u8(919, 0).u8(949, 1).zero(950, 150);
    e.u16(1100, 0).zero(1319, 400).zero(1719, 400).i32(2119, -1).u8(2123, 1).i32(2124, 0).i32(2128, 0).zero(2132, 9);
    tillPorts(e);
    e.i32(5551, 0).zero(5555, 8).zero(5567, 8).zero(5581, 6).date(5593, Today).u8(5599, 1).u8(5600, 32);
    e.zero(5601, 21).zero(5622, 6).i32(5628, 0).u8(5682, 0).u8(5683, 2).u16(5684, 5).zero(5686, 40);
}

void areaDefaults(Image& e, uint16_t number) {
    // Pass only 0 or 1 as the number, because the name is picked from two fixed texts. Clear gives
    // 0, and InitNew in an empty store gives 1.
    e.u16(0, number).u8(2, 0).text(3, 17, number ? "Location 1" : "Location 0");
    e.u8(20, 1).u8(21, 0).text(22, 110, "    <Time>   \r\n   <Date>").i32(132, 10).u8(136, 2).u8(137, 0).i32(140, 5);
    e.text(144, 257, "Enter Printer Header Here\r\n").text(401, 257, "Enter Printer Trailer Here\r\n");
    e.u8(914, 0).u8(915, 1).text(916, 41, "-XXXXXXXX-------------------").u16(958, 0).u8(960, 4).u16(962, 0x1E);
    e.text(966, 41, "").text(1007, 41, "").u16(1048, 0).i32(1052, 200000000).u8(1056, 4).u8(1057, 1).u8(1058, 0);
    // The 255 values end at 1060 + 4 * 255 = 2080, where the first of three 32-byte bit sets
    // starts. In each set the last byte goes from 0xA5 to 0x01: seven bits cleared, one kept.
    for (size_t t = 0; t < 255; ++t) e.i32(1060 + 4 * t, -1);
    // Bits 0 to 254 cleared, bit 255 (the fill's low bit) kept.
    for (size_t set : {2080, 2112, 2144}) e.zero(set, 31).u8(set + 31, uint8_t(recordimage::Fill) & 0x01);
    e.u8(2176, 1).u8(2177, 0).u8(2178, 1).u8(2179, 1).u8(2180, 0).u8(2181, 0).text(2182, 260, "").text(2442, 260, "");
    e.u16(2704, 0).u16(2706, 0).i32(2708, 0).i32(2712, 0).u8(2716, 0).u8(2717, 0).u8(2718, 0).u8(2719, 0);
    e.i32(2720, 0).u8(2724, 0).u8(2725, 0).u8(2726, 0).u8(2727, 0).u8(2728, 0).u8(2729, 2).u16(2730, 5).zero(2732, 40);
}

void scheduleDefaults(Image& e) {
    // These 33 bytes are a whole price level change; a keypad change starts the same way and adds
    // two day numbers behind them. Bytes 2 and 3 are not written.
    e.u16(0, 1).u8(4, 0).i32(5, 0).i32(9, 1).i32(13, 0).i32(17, 0).u16(21, 0).u8(23, 0).u8(24, 0).i32(25, 0).i32(29, 0);
}

void prodDefaults(Image& e, uint16_t number, const char* description) {
    e.u16(0, number).u8(2, 1).u16(4, 0).text(6, 20, description).u16(60, 0).u8(62, 0);
    // Fifty values fill 64 to 263, right up to the field at 264. The element count at 60 is zero,
    // so nothing follows the 572 bytes of a new record.
    for (size_t n = 0; n < 50; ++n) e.i32(64 + 4 * n, 100000000);
    e.i32(264, 0).text(268, 300, "").i32(568, 0);
}

void categoryFields(Image& e) {
    // Number, name and byte 2 are left to the cases, since the initialisers differ there: Clear
    // sets byte 2 to 0 and leaves number and name alone, while Reset and InitNew set it to 1 and
    // write both.
    e.u8(20, 0).u8(21, 0).u8(22, 1).u16(24, 0).u8(26, 0).u16(28, 0).u16(30, 0).u16(40, 0);
}

void clerkDefaults(Image& e, uint16_t id, const char* name) {
    e.u16(0, id).u8(2, 1).u16(4, 0).text(6, 17, name).text(23, 101, "None").text(124, 21, "0").text(145, 21, "0");
    // Offsets 176, 224 and 228 start at -1 while their neighbours start at 0. The day at 216 is a
    // double, unlike the day, month and year values in a customer record.
    e.i32(168, 0).i32(172, 0).i32(176, -1).i32(180, 0).i32(184, 0).i32(208, 0);
    e.f64(216, platform::toDateValue(Today)).i32(224, -1).i32(228, -1);
}

void customerFields(Image& e) {
    // Number, name and the text at 23 are left to the cases: Clear writes " <None>" with a leading
    // space at 23, InitNew writes "None".
    e.u16(4, 0).u8(2, 1).text(124, 21, "0").text(145, 21, "0").u8(166, 0).u8(168, 0).i32(172, 0).i32(176, 0);
    e.i32(180, 0).u16(184, 0).u8(186, 0).i32(188, 0).u8(192, 255).u8(193, 0).i32(196, 0).i32(200, 0).i32(204, 0);
    e.i32(208, 0).date(212, Today).i32(220, 0).i32(224, 0).text(228, 20, "").i32(248, 0).date(252, Today);
    e.i32(260, 0).i32(264, 0).text(268, 20, "").f64(288, 0).zero(296, 8);
}

void keypadKeys(Image& e, size_t first) {
    for (size_t k = 0; k < 300; ++k) {
        const size_t at = first + 140 * k;
        // Clears the key first, then sets its two defaults. With first at 34, key 1 starts at 174,
        // so its defaults sit at 309 and 312.
        e.zero(at, 140).u16(at + 135, 8).u8(at + 138, 8);
    }
}

// Wraps InitNew for record types that take a store by reference. Each run makes a new store, so
// one case can't use up numbers for another. kind is captured by value because the lambda outlives
// this call.
template <class R>
std::function<void(ByteView)> initNewIn(StoreKind kind) {
    return [kind](ByteView v) {
        auto store = emptyStore(kind);
        R(v).InitNew(*store);
    };
}

// For record types whose cases give a numeric code instead of a StoreKind; here too the list lives
// for one run only.
template <class R>
std::function<void(ByteView)> initNewInList(int16_t code) {
    return [code](ByteView v) {
        auto list = MakeMemoryOnlyList(code);
        R(v).InitNew(*list);
    };
}

const std::vector<InitCase>& cases() {
    static const std::vector<InitCase> all = {
        {"TillStruct::SetDefaults", TillStruct::Size,
         [](ByteView v) { v.setU16(0, 7); TillStruct(v).SetDefaults(); }, tillDefaults},
        {"TillPortStruct::Clear", TillPortStruct::Size, [](ByteView v) { TillPortStruct(v).Clear(); },
         [](Image& e) { e.zero(0, 341).i32(10, 9600).u16(20, 9).u8(24, 0x80); }},
        {"AreaStruct::Clear", AreaStruct::Size, [](ByteView v) { AreaStruct(v).Clear(); },
         [](Image& e) { areaDefaults(e, 0); }},
        {"AreaStruct::InitNew", AreaStruct::Size, initNewIn<AreaStruct>(StoreKind::Area),
         [](Image& e) { areaDefaults(e, 1); }},
        {"PriceLevelChangeStruct::InitNew", PriceLevelChangeStruct::Size,
         initNewIn<PriceLevelChangeStruct>(StoreKind::PriceLevelChange), scheduleDefaults},
        {"KeypadChangeStruct::InitNew", KeypadChangeStruct::Size,
         initNewIn<KeypadChangeStruct>(StoreKind::KeypadChange),
         [](Image& e) {
             scheduleDefaults(e);
             e.i32(33, platform::toGridDay(Today)).i32(37, platform::toGridDay(Today));
         }},
        {"ProdStruct::Clear", ProdStruct::Size, [](ByteView v) { ProdStruct(v).Clear(); },
         [](Image& e) { prodDefaults(e, 0, "PLU"); }},
        {"ProdStruct::InitNew", ProdStruct::Size, initNewIn<ProdStruct>(StoreKind::PLU),
         [](Image& e) { prodDefaults(e, 1, "PLU 1"); }},
        {"CategoryStruct::Clear", CategoryStruct::Size, [](ByteView v) { CategoryStruct(v).Clear(); },
         [](Image& e) { categoryFields(e); e.u8(2, 0); }},
        {"CategoryStruct::Reset", CategoryStruct::Size, [](ByteView v) { CategoryStruct(v).Reset(); },
         [](Image& e) { categoryFields(e); e.u16(0, 0).u8(2, 1).text(3, 17, "Category 0"); }},
        {"CategoryStruct::InitNew", CategoryStruct::Size, initNewIn<CategoryStruct>(StoreKind::Category),
         [](Image& e) { categoryFields(e); e.u16(0, 1).u8(2, 1).text(3, 17, "Category 1"); }},
        {"GroupStruct::InitNew", GroupStruct::Size,
         [](ByteView v) {
             // Numbers 1, 2 and 4 are taken and passed in the order 4, 1, 2. The result has to be
             // 3: the lowest gap, not the highest number plus one, and found without sorted input.
             std::vector<Record<GroupStruct>> held(3);
             held[0].setNumber(1);
             held[1].setNumber(2);
             held[2].setNumber(4);
             GroupStruct(v).InitNew({held[2], held[0], held[1]});
         },
         [](Image& e) { e.u16(0, 3).u8(2, 1).text(3, 17, "Group 3").u8(20, 0); }},
        {"UpsizeStruct::Clear", UpsizeStruct::Size, [](ByteView v) { UpsizeStruct(v).Clear(); },
         [](Image& e) { e.zero(0, 42); }},
        {"UpsizeStruct::InitNew", UpsizeStruct::Size, initNewIn<UpsizeStruct>(StoreKind::Upsize),
         [](Image& e) { e.zero(0, 42).u16(0, 1).text(4, 32, "Upsize 1"); }},
        {"PLUPromoStruct::InitNew", PLUPromoStruct::Size, initNewIn<PLUPromoStruct>(StoreKind::PLUPromo),
         [](Image& e) { e.u16(0, 1).u16(2, 0).text(4, 21, "PLU Promo 1").zero(25, 32).i32(60, 0).i32(64, 100); }},
        {"FamilyStruct::Construct", FamilyStruct::Size, [](ByteView v) { FamilyStruct(v).Construct(); },
         [](Image& e) { e.zero(0, 40).u16(2, 1); }},
        {"FamilyStruct::InitNew", FamilyStruct::Size, initNewInList<FamilyStruct>(50),
         [](Image& e) { e.zero(0, 40).u16(0, 1).u16(2, 1).text(4, 32, "Family 1"); }},
        {"ClerkStruct::Clear", ClerkStruct::Size, [](ByteView v) { ClerkStruct(v).Clear(); },
         [](Image& e) { clerkDefaults(e, 0, "Clerk 0"); }},
        {"ClerkStruct::InitNew", ClerkStruct::Size, initNewInList<ClerkStruct>(9),
         [](Image& e) { clerkDefaults(e, 1, "Clerk 1"); }},
        {"ClerkTypeStruct::InitNew", ClerkTypeStruct::Size, initNewIn<ClerkTypeStruct>(StoreKind::ClerkType),
         [](Image& e) {
             e.u16(0, 1).u16(2, 0).text(4, 21, "Clerk type 1").u8(25, 255).u8(26, 0).i32(128, 0).i32(132, 0);
             // All 50 access right bytes of a new type start at zero. A converted old type
             // differs: there 137 to 185 are set to 1.
             e.zero(136, 50);
         }},
        {"CustomerStruct::Clear", CustomerStruct::Size, [](ByteView v) { CustomerStruct(v).Clear(); },
         [](Image& e) { customerFields(e); e.u16(0, 0).text(6, 17, "Customer").text(23, 101, " <None>"); }},
        {"CustomerStruct::InitNew", CustomerStruct::Size, initNewIn<CustomerStruct>(StoreKind::Customer),
         [](Image& e) { customerFields(e); e.u16(0, 1).text(6, 17, "Customer 1").text(23, 101, "None"); }},
        {"MemberTypeStruct::InitNew", MemberTypeStruct::Size, initNewIn<MemberTypeStruct>(StoreKind::MemberType),
         [](Image& e) { e.u16(0, 1).u16(2, 0).text(4, 21, "Member type 1").u8(25, 255); }},
        {"JobCodeStruct::InitNew", JobCodeStruct::Size, initNewInList<JobCodeStruct>(43),
         [](Image& e) { e.zero(0, 40).u16(0, 1).u16(2, 1).text(4, 32, "Job code 1"); }},
        {"JobGroupStruct::InitNew", JobGroupStruct::Size, initNewInList<JobGroupStruct>(44),
         [](Image& e) { e.zero(0, 40).u16(0, 1).u16(2, 1).text(4, 32, "Job group 1"); }},
        {"JobCodeDataStruct::InitNew", JobCodeDataStruct::Size, initNewInList<JobCodeDataStruct>(45),
         [](Image& e) { e.zero(0, 52).u16(0, 1).u16(2, 1).text(20, 32, "Description 1"); }},
        {"JobGroupDataStruct::InitNew", JobGroupDataStruct::Size, initNewInList<JobGroupDataStruct>(46),
         [](Image& e) { e.zero(0, 12).u16(0, 1).u16(2, 1); }},
        {"JobScheduleStruct::InitNew", JobScheduleStruct::Size, initNewInList<JobScheduleStruct>(47),
         [](Image& e) {
             // The same day is stored in two forms, as a double date value at 40 and as an integer
             // day number at 48. Both have to follow the clock.
             e.zero(0, 56).u16(0, 1).u16(2, 1).text(8, 32, "Job schedule 1").f64(40, platform::toDateValue(Today));
             e.i32(48, platform::toGridDay(Today));
         }},
        {"MediaStruct::InitNew", MediaStruct::Size, initNewIn<MediaStruct>(StoreKind::Media),
         [](Image& e) { e.u16(0, 1).text(2, 18, "Media 1").u16(20, 0).u16(22, 0); }},
        {"TaxStruct::Clear", TaxStruct::Size, [](ByteView v) { TaxStruct(v).Clear(); },
         [](Image& e) {
             // The 32-byte set at 33 counts its bits from the high end, so 0x80 switches on
             // category 0 alone. The six 0xFF bytes at 70 give 48 bits, one for each price level.
             e.u16(0, 0).u16(2, 1).u16(4, 1).u16(6, 1).u16(8, 0).i32(12, 0).text(16, 17, "").zero(33, 32).u8(33, 0x80);
             e.u16(66, 0).u16(68, 1).bytes(70, 6, 0xFF);
         }},
        {"ExchangeRateStruct::InitNew", ExchangeRateStruct::Size,
         initNewIn<ExchangeRateStruct>(StoreKind::ExchangeRate),
         [](Image& e) { e.u16(0, 1).u16(2, 0).text(4, 17, "Exchange Rate 1").f64(24, 1.0); }},
        {"LevyStruct::Clear", LevyStruct::Size, [](ByteView v) { LevyStruct(v).Clear(); },
         [](Image& e) { e.zero(0, 50); }},
        {"DiscountTypeStruct::InitNew", DiscountTypeStruct::Size,
         initNewIn<DiscountTypeStruct>(StoreKind::DiscountType),
         [](Image& e) { e.u16(0, 1).u16(2, 0).text(4, 21, "Discount type 1").f64(25, 0).u16(33, 1); }},
        {"RuleStruct::Clear", RuleStruct::Size, [](ByteView v) { RuleStruct(v).Clear(); },
         [](Image& e) { e.u16(0, 0).text(4, 32, "").i32(36, 0).zero(40, 32); }},
        {"RuleStruct::InitNew", RuleStruct::Size, initNewIn<RuleStruct>(StoreKind::Rule),
         [](Image& e) { e.u16(0, 1).text(4, 32, "Rule 1").i32(36, 0).zero(40, 32); }},
        {"RuleStruct::ResetParameters (type 2)", RuleStruct::Size,
         [](ByteView v) { v.setI32(36, 2); RuleStruct(v).ResetParameters(); },
         [](Image& e) { e.i32(36, 2).zero(40, 48).i16(46, -1000); }},
        {"LoyaltyConditionStruct::InitNew", LoyaltyConditionStruct::Size,
         initNewIn<LoyaltyConditionStruct>(StoreKind::LoyaltyCondition),
         [](Image& e) {
             // Each 32-byte set is cleared before its first byte becomes 0x80, so just the top bit
             // is on. Bytes 36 to 258 between the two sets must keep the fill.
             e.u16(0, 1).u16(2, 1).zero(4, 32).u8(4, 0x80).zero(259, 32).u8(259, 0x80).u16(514, 7).u16(516, 7);
             e.zero(518, 6).u16(524, 59).u16(526, 59).u16(528, 23).u16(530, 100).i16(532, -1);
             e.text(538, 17, "Condition 1");
         }},
        {"ECMStruct::SetDefaults", ECMStruct::Size, [](ByteView v) { ECMStruct(v).SetDefaults(); },
         [](Image& e) {
             // The texts at 52 and 312 read the same as in a converted old record. At 52 the whole
             // field is zeroed here, while conversion clears only its first byte.
             e.i32(0, 1).u8(4, 0).text(5, 17, "ECM").u16(22, 1).zero(24, 16).i32(40, 0).u16(44, 1).u16(46, 1);
             e.zero(48, 4).text(52, 256, "").i32(308, 0).text(312, 17, "acovt").zero(329, 4).i32(336, 0);
         }},
        {"CommPortStruct::SetDefaults (port 3)", CommPortStruct::Size,
         [](ByteView v) { CommPortStruct(v).SetDefaults(3); },
         [](Image& e) {
             // The 3 passed in shows up in the name. Offsets 4, 40, 64, 76, 80 and 84 are also the
             // ones SetTimings writes, so the modem case repeats them with other values, such as
             // 5000 instead of 1000 at 76.
             e.u8(0, 0).u8(1, 0).i32(4, 256).u8(8, 7).u8(9, 0).i32(40, 1).text(44, 20, "Port 3").i32(64, 2);
             e.i32(72, 0).i32(76, 1000).i32(80, 150).i32(84, 100);
         }},
        {"CommPortStruct::SetTimings (modem)", CommPortStruct::Size,
         [](ByteView v) { CommPortStruct(v).SetTimings(true); },
         [](Image& e) { e.i32(4, 100).i32(40, 10).i32(64, 3).i32(76, 5000).i32(80, 200).i32(84, 300); }},
        {"ModemStruct::SetDefaults", ModemStruct::Size, [](ByteView v) { ModemStruct(v).SetDefaults(); },
         [](Image& e) {
             e.i32(4, 100).i32(8, 500).u16(12, 5).u16(14, 3).u16(16, 256).u16(18, 30).u16(20, 2).u16(22, 30);
             // The doubled backslash is C++ escaping; the record holds a single one before N0.
             // Text and zeros fill 24 to 127.
             e.text(24, 104, "AT &F &D0 &K0 S95=0 %C0 \\N0");
         }},
        {"DialupStruct::InitNew", DialupStruct::Size, initNewIn<DialupStruct>(StoreKind::Dialup),
         [](Image& e) {
             e.u16(0, 1).u16(2, 1).i32(4, 0).i32(8, 0).u8(12, 0).u8(33, 0).i32(36, 0).i32(40, 0).i32(44, 0);
             e.text(48, 24, "Dialup 1").i32(72, 60).i32(76, 0).i32(80, 0);
         }},
        {"FTPStruct::InitNew", FTPStruct::Size, initNewIn<FTPStruct>(StoreKind::FTPSite),
         [](Image& e) {
             e.u16(0, 1).u16(2, 1).zero(4, 16).text(20, 261, "").text(281, 51, "").text(332, 51, "").u8(383, 0);
             e.zero(384, 8).i32(392, 0).text(396, 24, "FTP 1").i32(420, 1).i32(424, 0);
         }},
        {"FontStruct::InitNew", FontStruct::Size, initNewIn<FontStruct>(StoreKind::Font),
         [](Image& e) { e.u16(0, 1).u16(2, 1).text(4, 17, "Font 1").i32(21, 32).zero(25, 11); }},
        {"GraphicStruct::InitNew", GraphicStruct::Size, initNewIn<GraphicStruct>(StoreKind::Graphic),
         [](Image& e) { e.u16(0, 1).u16(2, 1).text(4, 17, "Graphic 1").text(21, 260, "").u8(281, 0); }},
        {"DataNameStruct::InitNew", DataNameStruct::Size, initNewIn<DataNameStruct>(StoreKind::DataName),
         [](Image& e) { e.u16(0, 1).u16(2, 1).text(4, 17, "Data name 1").u8(21, 0).u16(22, 0); }},
        {"AJLStruct::InitNew", AJLStruct::Size, initNewIn<AJLStruct>(StoreKind::AuditJournal),
         [](Image& e) { e.u16(0, 1).u16(2, 1).text(4, 10, "aj1").u8(14, 0); }},
        {"ExceptionTypeStruct::InitNew", ExceptionTypeStruct::Size, initNewInList<ExceptionTypeStruct>(29),
         [](Image& e) { e.zero(0, 1044).u16(0, 1).u16(2, 1).text(8, 255, "Message 1"); }},
        {"KeypadStruct::InitNew", KeypadStruct::Size,
         [](ByteView v) {
             // KeypadStruct::InitNew takes a pointer to the store, so initNewIn doesn't fit and
             // the store is made here.
             auto store = emptyStore(StoreKind::Keypad);
             KeypadStruct(v).InitNew(store.get());
         },
         [](Image& e) {
             // The keys fill 34 to 42033. Bytes 30 to 33 and everything from 42034 to the end of
             // the record must keep the fill.
             e.u16(0, 1).u8(2, 0).text(3, 20, "Keypad 1").u8(23, 1).u8(24, 0).u16(25, 255).u8(27, 1).u8(28, 0);
             e.u8(29, 0);
             keypadKeys(e, 34);
         }},
        {"TradingDateStruct::Clear", TradingDateStruct::Size, [](ByteView v) { TradingDateStruct(v).Clear(); },
         [](Image& e) { e.u16(2, 0).u16(4, 0).i32(8, 0).date(12, QDate(2024, 1, 1)); }},
        {"SerStruct::Init", SerStruct::Size, [](ByteView v) { SerStruct(v).Init(); },
         [](Image& e) {
             e.u16(2, 0).u16(4, 0).u16(6, 0).date(8, Today).date(14, Today).u16(32, 0).u16(34, 0);
             // Both times are stored as second, minute, hour in two bytes each, so 10:20:30 gives
             // 30, 20, 10 at offset 20 and again at 26.
             for (size_t t : {20, 26}) e.u16(t, 30).u16(t + 2, 20).u16(t + 4, 10);
         }},
        {"InitSaleWorkBlock", SaleWorkBlockSize, [](ByteView v) { InitSaleWorkBlock(v); },
         [](Image& e) { e.u16(0, 0).u16(26, 1).u8(32, 1).u8(33, 0).u8(34, 0).i32(36, 0); }},
        {"InitSaleWorkIndex", SaleWorkIndexSize, [](ByteView v) { InitSaleWorkIndex(v); },
         [](Image& e) { e.i16(0, -1).i32(4, 0).i32(8, 0).i32(12, 0); }},
    };
    return all;
}

class RecordInitialisers : public ::testing::TestWithParam<size_t> {
protected:
    testsupport::TempProgramFolder folder;  // settings (the ECM password) live here
    recordimage::FixedClock fixed{Now};
    platform::ScopedClock clock{&fixed};
};

TEST_P(RecordInitialisers, WriteExactlyTheDefaultsOfTheLayout) {
    const InitCase& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    // Both buffers start with the same fill, so a write that the expected image doesn't name shows
    // up as a difference, and so does a named field that was skipped. Only a written 0xA5 would go
    // unnoticed.
    Image got(c.size);
    c.run(got.view());
    Image want(c.size);
    c.expect(want);
    EXPECT_EQ(got.data(), want.data()) << c.name << ": " << recordimage::firstDifferences(got.data(), want.data());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, RecordInitialisers, ::testing::Range(size_t(0), cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Two names must not become equal through the replacement, as gtest
                             // needs them unique. TillStruct::SetDefaults becomes
                             // TillStruct__SetDefaults.
                             std::string n = cases()[info.param].name;
                             for (char& ch : n)
                                 if (!isalnum(uint8_t(ch))) ch = '_';
                             return n;
                         });

} // namespace
