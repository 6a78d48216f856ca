#include "tillstore/prompttexts.h"

namespace tillstore {

namespace {
struct Prompt {
    const char* text;
    const char* description;
};
// Prompt 85 has no entry in either table.
constexpr Prompt prompts[PromptCount] = {
    {"$", "Currency"},  // 0
    {".", "Decimal place"},  // 1
    {"x", "Multiplier"},  // 2
    {"Subtotal", "Subtotal"},  // 3
    {"Balance", "Balance"},  // 4
    {"Total", "Total"},  // 5
    {"Change", "Change"},  // 6
    {"Rounding", "Rounding"},  // 7
    {"Charge", "Charge"},  // 8
    {"Grand", "Grand"},  // 9
    {"Credit", "Credit"},  // 10
    {"Payment type", "Payment type"},  // 11
    {"Price", "Price"},  // 12
    {"Error", "Error"},  // 13
    {"Failed", "Failed"},  // 14
    {"Table", "Table"},  // 15
    {"Unavailable", "Unavailable"},  // 16
    {"All Time Total", "All time total"},  // 17
    {"Enter number", "Get number"},  // 18
    {"Enter amount", "Get amount"},  // 19
    {"Enter percent", "Get percent"},  // 20
    {"Enter password", "Get password"},  // 21
    {"Drawer total", "Drawer total"},  // 22
    {"Media?", "Media"},  // 23
    {"Clerk?", "Clerk"},  // 24
    {"Successful", "Successful"},  // 25
    {"Requesting", "Requesting"},  // 26
    {"Locked", "Locked"},  // 27
    {"Close Drawer", "Close Drawer"},  // 28
    {"Held", "Held"},  // 29
    {"Points", "Points"},  // 30
    {"TAX", "Tax"},  // 31
    {"Member", "Member"},  // 32
    {"Off", "Off"},  // 33
    {"On", "On"},  // 34
    {"Auto", "Auto"},  // 35
    {"Misc", "Misc"},  // 36
    {"** COPY ONLY **", "Copy Only"},  // 37
    {"JAN", "January"},  // 38
    {"FEB", "February"},  // 39
    {"MAR", "March"},  // 40
    {"APR", "April"},  // 41
    {"MAY", "May"},  // 42
    {"JUN", "June"},  // 43
    {"JUL", "July"},  // 44
    {"AUG", "August"},  // 45
    {"SEP", "September"},  // 46
    {"OCT", "October"},  // 47
    {"NOV", "November"},  // 48
    {"DEC", "December"},  // 49
    {"Bad PLU", "Bad PLU"},  // 50
    {"Memory FULL", "Memory full"},  // 51
    {"Memory RESET", "Memory reset"},  // 52
    {"No host", "No host"},  // 53
    {"Key?", "Bad key"},  // 54
    {"Unknown barcode", "Bad barcode"},  // 55
    {"Price level", "Bad price level"},  // 56
    {"No record", "No record"},  // 57
    {"Not approved", "Not credit"},  // 58
    {"Log off first", "Log off first"},  // 59
    {"Cancelled", "Cancelled"},  // 60
    {"Close table", "Close table"},  // 61
    {"Invalid table", "Bad table"},  // 62
    {"Bad password", "Bad password"},  // 63
    {"Send error", "Send error"},  // 64
    {"Request error", "Request error"},  // 65
    {"No Remote Till", "No remote till"},  // 66
    {"MORE", "More"},  // 67
    {"Sale =", "Sale"},  // 68
    {"End Report", "End report"},  // 69
    {"Next Customer", "Next customer"},  // 70
    {"Reset", "Reset"},  // 71
    {"P0731?", "Port fail"},  // 72
    {"Please Wait..", "Please wait"},  // 73
    {"Saving", "Saving"},  // 74
    {"Use Master Till", "Large table"},  // 75
    {"$ Drawer", "Full drawer"},  // 76
    {"Buzzer", "Buzzer"},  // 77
    {"Contrast", "Contrast"},  // 78
    {"Brightness", "Brightness"},  // 79
    {"Brightness-C", "Brightness (Customer)"},  // 80
    {"Contrast-C", "Contrast (Customer)"},  // 81
    {"0. Exit", "Menu exit"},  // 82
    {"Use Power Switch", "Use power switch"},  // 83
    {"Ball Tray?", "Tray not closed"},  // 84
    {nullptr, nullptr},  // 85
    {"Voids", "Voids"},  // 86
    {"No Access", "No access"},  // 87
    {"Training", "Training"},  // 88
    {"Swipe Card", "Swipe Card"},  // 89
    {"Temp2", "Photo Verified?"},  // 90
    {"Photo Verified?", "Temp2"},  // 91
};
} // namespace

QString DefaultPromptText(int prompt) {
    if (prompt < 0 || prompt >= PromptCount || !prompts[prompt].text) return QString();
    return QString::fromLatin1(prompts[prompt].text);
}

QString GetDefaultPromptText(int prompt, int) { return DefaultPromptText(prompt); }

bool PromptDescription(int prompt, QString& out) {
    if (prompt < 0 || prompt >= PromptCount || !prompts[prompt].description) return false;
    out = QString::fromLatin1(prompts[prompt].description);
    return true;
}

} // namespace tillstore
