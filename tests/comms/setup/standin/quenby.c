/* The data-access library's till-update exports, logged one call a line. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static void logLine(const char* format, int32_t a, int32_t b, const char* text, int32_t c, int withC) {
    const char* path = getenv("STANDIN_LOG");
    if (!path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    if (withC) fprintf(f, format, a, b, text, c);
    else fprintf(f, format, a, b, text);
    fputc('\n', f);
    fclose(f);
}

void SetTillUpdate(int32_t till, int32_t type, const char* text) {
    logLine("SetTillUpdate(%d,%d,%s)", till, type, text, 0, 0);
}

void SetTillUpdate2(int32_t till, int32_t type, const char* text, int32_t priority) {
    logLine("SetTillUpdate2(%d,%d,%s,%d)", till, type, text, priority, 1);
}
