#pragma once
// The call log of the module-library stand-ins: each call appends one line,
// "<STANDIN_NAME>:<text>", to the file that STANDIN_LOG names (none: no log).
// Included by the stand-in libraries only, which define STANDIN_NAME.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* fmt, ...) {
    const char* path = std::getenv("STANDIN_LOG");
    if (!path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::fprintf(f, "%s:", STANDIN_NAME);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fclose(f);
}
} // namespace
