// Media number classes and names, and the default till prompt texts.

#include <gtest/gtest.h>

#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/prompttexts.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"

using namespace tillstore;

namespace {

TEST(MediaNumberClasses, FollowTheNumberRanges) {
    struct Case { uint32_t number; int code; const char* name; };
    const Case cases[] = {{65024, 2, "System"}, {65025, 1, "Stock"}, {65279, 1, "Stock"}, {65280, 2, "System"},
                          {5, 0, "Normal"},     {0, 2, "System"},    {99, 2, "System"},   {100, 2, "System"},
                          {101, 0, "Normal"},   {9994, 0, "Normal"}, {9995, 2, "System"}, {9999, 2, "System"},
                          {10000, 0, "Normal"}, {65535, 2, "System"}, {50010, 0, "Normal"}};
    for (const Case& c : cases) {
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(MediaNumberClass(c.number, &name), c.code) << c.number;
        EXPECT_EQ(name, QLatin1String(c.name)) << c.number;
        EXPECT_EQ(MediaNumberClass(c.number), c.code);
    }
}

class MediaNames : public ::testing::Test {
protected:
    MediaNames()
        : media(1000, 32, 2, false, 0, 2, 0, 1, 0, 0), taxes(51, 76, 17, true, 0, 2, 0, 1, 0, 0) {
        AddDefaultMedia(media);
        SystemSettings().setSqlMode(0);
    }
    ~MediaNames() override {
        SystemSettings().setSqlMode(0);
        setMediaObjectLookup(nullptr);
    }
    void addTax(uint16_t number, const char* name, bool inUse) {
        Record<TaxStruct> t;
        t.Clear();
        t.setNumber(number);
        t.setName(QLatin1String(name));
        t.setInUse(inUse);
        ASSERT_TRUE(taxes.PutRecord(number, t.data()));
    }
    QString name(int32_t number, bool receipt = false, int* result = nullptr) {
        QString out = QStringLiteral("untouched");
        const int r = MediaName(out, number, media, receipt, taxes);
        if (result) *result = r;
        return out;
    }
    ListStruct media;
    ListStruct taxes;
};

TEST_F(MediaNames, NameFixedValuesAndRecords) {
    int r = -1;
    EXPECT_EQ(name(-1, false, &r), QStringLiteral("Account Charge"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(name(-2, false, &r), QStringLiteral("Tip"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(name(0, false, &r), QStringLiteral("Discount"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(name(1), QStringLiteral("Cash"));
    EXPECT_EQ(name(50010, false, &r), QStringLiteral("Foreign Currency"));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(name(777, false, &r), QStringLiteral("Unknown"));
    EXPECT_EQ(r, 0);
}

TEST_F(MediaNames, ReceiptFormatPadsAndMarks) {
    EXPECT_EQ(name(65525, true), QStringLiteral("Member Credit  %"));
    EXPECT_EQ(name(1, true), QStringLiteral("Cash            "));
    // Stock media always print with "_": the stored record learns it.
    EXPECT_EQ(name(65025, true), QStringLiteral("_Stocktake      "));
    EXPECT_EQ(name(65025, false), QStringLiteral("Stocktake"));
}

TEST_F(MediaNames, TaxMediaUseTheTaxNameWhenItIsInUse) {
    addTax(2, "GST", true);
    addTax(1, "Sales tax", false);
    int r = -1;
    EXPECT_EQ(name(65497, false, &r), QStringLiteral("GST"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(name(65489), QStringLiteral("GST"));
    EXPECT_EQ(name(65488), QStringLiteral("USA Tax 1"));  // tax 1's name is not in use
    QString out = QStringLiteral("untouched");
    EXPECT_EQ(TaxMediaName(out, 65488, taxes), 0);
    EXPECT_EQ(out, QStringLiteral("Tax"));
    out = QStringLiteral("untouched");
    EXPECT_EQ(TaxMediaName(out, 65491, taxes), 0);
    EXPECT_EQ(out, QStringLiteral("untouched"));
    EXPECT_EQ(TaxMediaName(out, 65487, taxes), 0);
    EXPECT_EQ(out, QStringLiteral("untouched"));
}

TEST_F(MediaNames, SqlModeNamesFromTheMediaObjects) {
    SystemSettings().setSqlMode(1);
    setMediaObjectLookup([](int32_t id) -> std::optional<QString> {
        if (id == 65525) return QStringLiteral("Member credit line");
        if (id == 65030) return QStringLiteral("Spoilt");
        if (id == 1) return QStringLiteral("Cash");
        return std::nullopt;
    });
    EXPECT_EQ(name(65525), QStringLiteral("Member credit li%"));
    EXPECT_EQ(name(65030), QStringLiteral("_Spoilt"));
    EXPECT_EQ(name(1), QStringLiteral("Cash"));
    int r = -1;
    EXPECT_EQ(name(2, false, &r), QStringLiteral("Unknown"));  // no object: the store is not asked
    EXPECT_EQ(r, 0);
}

struct PromptRow { int number; const char* text; const char* description; };
const PromptRow promptRows[] = {
    {0, "$", "Currency"},
    {1, ".", "Decimal place"},
    {2, "x", "Multiplier"},
    {3, "Subtotal", "Subtotal"},
    {4, "Balance", "Balance"},
    {5, "Total", "Total"},
    {6, "Change", "Change"},
    {7, "Rounding", "Rounding"},
    {8, "Charge", "Charge"},
    {9, "Grand", "Grand"},
    {10, "Credit", "Credit"},
    {11, "Payment type", "Payment type"},
    {12, "Price", "Price"},
    {13, "Error", "Error"},
    {14, "Failed", "Failed"},
    {15, "Table", "Table"},
    {16, "Unavailable", "Unavailable"},
    {17, "All Time Total", "All time total"},
    {18, "Enter number", "Get number"},
    {19, "Enter amount", "Get amount"},
    {20, "Enter percent", "Get percent"},
    {21, "Enter password", "Get password"},
    {22, "Drawer total", "Drawer total"},
    {23, "Media?", "Media"},
    {24, "Clerk?", "Clerk"},
    {25, "Successful", "Successful"},
    {26, "Requesting", "Requesting"},
    {27, "Locked", "Locked"},
    {28, "Close Drawer", "Close Drawer"},
    {29, "Held", "Held"},
    {30, "Points", "Points"},
    {31, "TAX", "Tax"},
    {32, "Member", "Member"},
    {33, "Off", "Off"},
    {34, "On", "On"},
    {35, "Auto", "Auto"},
    {36, "Misc", "Misc"},
    {37, "** COPY ONLY **", "Copy Only"},
    {38, "JAN", "January"},
    {39, "FEB", "February"},
    {40, "MAR", "March"},
    {41, "APR", "April"},
    {42, "MAY", "May"},
    {43, "JUN", "June"},
    {44, "JUL", "July"},
    {45, "AUG", "August"},
    {46, "SEP", "September"},
    {47, "OCT", "October"},
    {48, "NOV", "November"},
    {49, "DEC", "December"},
    {50, "Bad PLU", "Bad PLU"},
    {51, "Memory FULL", "Memory full"},
    {52, "Memory RESET", "Memory reset"},
    {53, "No host", "No host"},
    {54, "Key?", "Bad key"},
    {55, "Unknown barcode", "Bad barcode"},
    {56, "Price level", "Bad price level"},
    {57, "No record", "No record"},
    {58, "Not approved", "Not credit"},
    {59, "Log off first", "Log off first"},
    {60, "Cancelled", "Cancelled"},
    {61, "Close table", "Close table"},
    {62, "Invalid table", "Bad table"},
    {63, "Bad password", "Bad password"},
    {64, "Send error", "Send error"},
    {65, "Request error", "Request error"},
    {66, "No Remote Till", "No remote till"},
    {67, "MORE", "More"},
    {68, "Sale =", "Sale"},
    {69, "End Report", "End report"},
    {70, "Next Customer", "Next customer"},
    {71, "Reset", "Reset"},
    {72, "P0731?", "Port fail"},
    {73, "Please Wait..", "Please wait"},
    {74, "Saving", "Saving"},
    {75, "Use Master Till", "Large table"},
    {76, "$ Drawer", "Full drawer"},
    {77, "Buzzer", "Buzzer"},
    {78, "Contrast", "Contrast"},
    {79, "Brightness", "Brightness"},
    {80, "Brightness-C", "Brightness (Customer)"},
    {81, "Contrast-C", "Contrast (Customer)"},
    {82, "0. Exit", "Menu exit"},
    {83, "Use Power Switch", "Use power switch"},
    {84, "Ball Tray?", "Tray not closed"},
    {85, nullptr, nullptr},
    {86, "Voids", "Voids"},
    {87, "No Access", "No access"},
    {88, "Training", "Training"},
    {89, "Swipe Card", "Swipe Card"},
    {90, "Temp2", "Photo Verified?"},
    {91, "Photo Verified?", "Temp2"},
};

TEST(DefaultPromptTexts, EveryPromptByteForByte) {
    ASSERT_EQ(std::size(promptRows), size_t(PromptCount));
    for (const PromptRow& row : promptRows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(DefaultPromptText(row.number), row.text ? QLatin1String(row.text) : QLatin1String(""));
        EXPECT_EQ(GetDefaultPromptText(row.number, 0), DefaultPromptText(row.number));
        QString d = QStringLiteral("untouched");
        EXPECT_EQ(PromptDescription(row.number, d), row.description != nullptr);
        EXPECT_EQ(d, row.description ? QLatin1String(row.description) : QLatin1String("untouched"));
    }
}

TEST(DefaultPromptTexts, OutsideTheTableGiveNothing) {
    EXPECT_EQ(DefaultPromptText(38), QStringLiteral("JAN"));
    QString d;
    ASSERT_TRUE(PromptDescription(38, d));
    EXPECT_EQ(d, QStringLiteral("January"));
    for (int n : {-1, 85, 92, 1000}) {
        EXPECT_EQ(DefaultPromptText(n), QString()) << n;
        QString keep = QStringLiteral("keep");
        EXPECT_FALSE(PromptDescription(n, keep)) << n;
        EXPECT_EQ(keep, QStringLiteral("keep"));
    }
}

} // namespace
