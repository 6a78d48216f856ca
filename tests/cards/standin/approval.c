/* A stand-in for the outside approval program started once per request:
 *   approval -i<request file> -o<answer file>
 * It copies the request to $STANDIN_CAPTURE (when set), waits until the
 * file $STANDIN_HOLD exists (when set: a test releases it; at most a
 * minute), sleeps $STANDIN_SLEEP_MS, then writes $STANDIN_ANSWER (a file's
 * content) as its answer. $STANDIN_MODE "crash" ends it by a signal without an answer,
 * "silent" ends it without one, "slow" writes the answer a byte at a time. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int copy(const char* from, const char* to, int slow) {
    FILE* in = fopen(from, "rb");
    if (!in) return 0;
    FILE* out = fopen(to, "wb");
    if (!out) {
        fclose(in);
        return 0;
    }
    int c;
    while ((c = fgetc(in)) != EOF) {
        fputc(c, out);
        if (slow) {
            fflush(out);
            pause_ms(20);
        }
    }
    fclose(in);
    fclose(out);
    return 1;
}

int main(int argc, char** argv) {
    const char* request = NULL;
    const char* answer = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "-i", 2) == 0) request = argv[i] + 2;
        if (strncmp(argv[i], "-o", 2) == 0) answer = argv[i] + 2;
    }
    if (!request || !answer) return 2;
    const char* capture = getenv("STANDIN_CAPTURE");
    if (capture) copy(request, capture, 0);
    const char* hold = getenv("STANDIN_HOLD");
    for (int waited = 0; hold && access(hold, F_OK) != 0 && waited < 60000; waited += 5) pause_ms(5);
    const char* sleep = getenv("STANDIN_SLEEP_MS");
    if (sleep) pause_ms(atol(sleep));
    const char* mode = getenv("STANDIN_MODE");
    if (mode && strcmp(mode, "crash") == 0) raise(SIGKILL);
    if (mode && strcmp(mode, "silent") == 0) return 0;
    const char* content = getenv("STANDIN_ANSWER");
    if (content) copy(content, answer, mode && strcmp(mode, "slow") == 0);
    return 0;
}
