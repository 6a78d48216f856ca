/*
 * Holds the fixed table of device kinds and answers lookups in it by kind number. DeviceKindOf
 * gives the whole row and DeviceTypeText translates that row's text, so both treat an unknown
 * number alike. The table is constant, so a reference handed out stays valid for the whole run.
 */
#include "components/devicekinds.h"

#include <array>

#include "platform/translate.h"

namespace components {

namespace {
//                                  kind text                 lp rows kl   fw     upg    remote barc   delay  snap   disp   listed legend
constexpr std::array<DeviceKind, 22> kinds = {{
    {2, "Controller", 1, 1, 2, false, true, false, false, false, false, false, true, 'A'},
    {3, "ECR645-7", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
    {4, "Multiline", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
    {5, "ECR445-7", 3, 10, 5, true, true, true, false, false, false, false, true, 0},
    {6, "MCR445-7", 3, 10, 5, true, true, true, false, false, false, false, true, 0},
    {7, "Touch Screen", 4, 10, 7, false, false, true, false, false, false, false, true, 0},
    {8, "KMC", 1, 1, 2, false, true, false, false, false, false, false, true, 0},
    {9, "Vedevaz", 3, 10, 9, false, false, true, true, false, false, false, true, 0},
    {10, "Loyalty Node", 1, 0, 10, false, true, true, false, false, false, false, true, 0},
    {11, "Door Opener", 1, 1, 2, false, true, false, false, true, false, false, true, 0},
    {12, "Sorrel", 3, 10, 7, true, true, true, false, false, true, false, true, 0},
    {13, "Brask", 3, 10, 2, false, true, false, false, false, true, true, true, 'A'},
    {14, "Pellow", 3, 10, 1, true, true, true, false, false, true, false, true, 0},
    {15, "Rovane", 1, 10, 9, true, true, true, true, false, false, false, true, 0},
    {16, "Ferrul", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
    {21, "Dual Concession", 2, 10, 21, true, true, true, false, false, false, false, true, 0},
    {24, "Multi Concession", 2, 10, 21, true, true, true, false, false, false, false, true, 0},
    {253, "ZU Vazire", 0, 0, 2, false, true, false, false, false, false, false, false, 'B'},
    {254, "Web exchange node", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
    {255, "Exchange node", 3, 10, 9, false, true, true, false, false, false, false, true, 'N'},
    {1, "Terminal", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
    {0, "Terminal", 3, 10, 1, true, true, true, false, false, false, false, true, 0},
}};
} // namespace

const DeviceKind& DeviceKindOf(uint8_t kind) {
    for (const DeviceKind& k : kinds)
        if (k.kind == kind) return k;
    // The last row but one is kind 1: with 22 rows this is index 20, so an unknown kind such as 99
    // reads as "Terminal" with three local ports. The index counts from the end, so the rows for
    // kinds 1 and 0 must stay last and in that order; a new row belongs above them.
    return kinds[kinds.size() - 2];
}

// The table holds only the untranslated text, so the translation is made anew at each call.
QString DeviceTypeText(uint8_t kind) { return platform::TranslateText(QString::fromLatin1(DeviceKindOf(kind).typeText)); }

} // namespace components
