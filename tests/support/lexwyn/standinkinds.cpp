// A stand-in library with one export of each method kind: each records the
// arguments it was given, which LastCall answers.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string last;
char buffer[512];
const char* const kText = "sixty-four bits";
} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT const char* LastCall() { return last.c_str(); }
EXPORT void Proc1() { last = "Proc1"; }
EXPORT void Proc2(int32_t a) { last = "Proc2 " + std::to_string(a); }
// Reads the short string it is given and fills it with 255 'y' characters.
EXPORT void Proc3(int32_t a, uint8_t* s) {
    last = "Proc3 " + std::to_string(a) + " " + std::string(reinterpret_cast<char*>(s + 1), s[0]);
    s[0] = 255;
    std::memset(s + 1, 'y', 255);
}
EXPORT void Proc4(int32_t a, double d) {
    std::snprintf(buffer, sizeof buffer, "Proc4 %d %.2f", a, d);
    last = buffer;
}
EXPORT void Proc5(int32_t a, const char* t) { last = "Proc5 " + std::to_string(a) + " " + t; }
EXPORT void Proc6(int32_t a, int32_t b, double d) {
    std::snprintf(buffer, sizeof buffer, "Proc6 %d %d %.2f", a, b, d);
    last = buffer;
}
EXPORT void Proc7(int32_t a, int32_t b, double c, double d, uint8_t* s) {
    std::snprintf(buffer, sizeof buffer, "Proc7 %d %d %.2f %.2f ", a, b, c, d);
    last = buffer + std::string(reinterpret_cast<char*>(s + 1), s[0]);
}
EXPORT void Proc8(intptr_t h) { last = "Proc8 " + std::to_string(h); }
EXPORT const char* Func9() {
    last = "Func9";
    return kText;
}
EXPORT int32_t Func10(const char* t) {
    last = std::string("Func10 ") + t;
    return int32_t(std::strlen(t));
}
