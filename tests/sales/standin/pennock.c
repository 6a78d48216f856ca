/* A stand-in for the PLU notes library: notes for PLUs 12 and 40. */
#include <stdint.h>
#include <string.h>

static const struct { int32_t plu; const char* notes; } notes[] = {{12, "Serve chilled"}, {40, "No ice"}};
static int at = 0;
static char stored[301];

const char* RetrieveMethod(int32_t plu) {
    for (int i = 0; i < 2; ++i)
        if (notes[i].plu == plu) return notes[i].notes;
    return 0;
}

int32_t SetMethod(int32_t plu, const char* text) {
    /* Copying stops at 300 characters, so the last of the 301 bytes keeps its initial zero and
       ends a longer text. */
    strncpy(stored, text, 300);
    return plu;
}

/* Both find calls walk through here on the shared `at`; 0 means the walk is over and leaves the
   buffer untouched. */
static int32_t give(char* buffer, int32_t size) {
    if (at >= 2) return 0;
    strncpy(buffer, notes[at].notes, (size_t)size - 1);
    buffer[size - 1] = 0;
    return notes[at++].plu;
}

int32_t FindFirstMethod(char* buffer, int32_t size) {
    at = 0;
    return give(buffer, size);
}

int32_t FindNextMethod(char* buffer, int32_t size) { return give(buffer, size); }
