// A stand-in of the outside docket launcher module: its four exports with
// the records by value, each call logged as one line (support/standinlog.h);
// the e-mail report record of AutoEmailObject is also appended, all 3872
// bytes, to the log's file name + ".rec".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/standinlog.h"

namespace {
struct Params {
    uint8_t bytes[260];
};
struct Report {
    uint8_t bytes[3872];
};
int32_t docketType(const Params& p) {
    return int32_t(uint32_t(p.bytes[0]) | uint32_t(p.bytes[1]) << 8 | uint32_t(p.bytes[2]) << 16 |
                   uint32_t(p.bytes[3]) << 24);
}
std::string text(const uint8_t* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n]) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) void PrintObject(uint32_t owner, Params p) {
    logLine("PrintObject:%u:%d:%s", owner, docketType(p), text(p.bytes + 4, 256).c_str());
}
__attribute__((visibility("default"))) void PreviewObject(uint32_t owner, Params p) {
    logLine("PreviewObject:%u:%d:%s", owner, docketType(p), text(p.bytes + 4, 256).c_str());
}
__attribute__((visibility("default"))) void EmailObject(uint32_t owner, const char* email, Params p) {
    logLine("EmailObject:%u:%s:%d:%s", owner, text(reinterpret_cast<const uint8_t*>(email), 256).c_str(),
            docketType(p), text(p.bytes + 4, 256).c_str());
}
__attribute__((visibility("default"))) void AutoEmailObject(uint32_t owner, int32_t event, Report r) {
    // The record before the call's line: a reader that sees the line finds
    // its record already there.
    if (const char* path = std::getenv("STANDIN_LOG")) {
        if (FILE* f = std::fopen((std::string(path) + ".rec").c_str(), "ab")) {
            std::fwrite(r.bytes, 1, sizeof r.bytes, f);
            std::fclose(f);
        }
    }
    logLine("AutoEmailObject:%u:%d", owner, event);
}
}
