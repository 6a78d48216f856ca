/* A host of the data-access library written in C, with no Qt application:
 * it opens the library named by its one argument with dlopen, binds the
 * exports it uses by name and runs the commands it reads, one a line, from
 * its standard input, on its main thread. Each command answers one line on
 * its standard output; the update procedure prints a line of its own for
 * each row it is handed, whatever thread it is called on.
 *
 *   init                          -> "init <Initialize> <ResultID>"
 *   updates <limit>               -> "updates": the update procedure set, the limit given
 *   timer <on> <delay seconds>    -> "timer <UpdateTimerActive>"
 *   request                       -> "requested" (after RequestTillUpdates2)
 *   movement <till> <type> <date> <stock> <quantity>
 *                                 -> "movement <MovementClose> <ResultID>"
 *   exec <statement>              -> "exec <ExternalExecSQL> <ResultID>"
 *   finalize                      -> "finalized"
 *   quit (or the end of input)
 *
 *   update procedure              -> "update <row> <till> <type> <ids>"
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dataaccess/quenby.h"

static void* library;

static void* bound(const char* name) {
    void* p = dlsym(library, name);
    if (!p) {
        printf("no export %s\n", name);
        fflush(stdout);
        exit(2);
    }
    return p;
}
#define BIND(name) ((__typeof__(&name))bound(#name))

static uint8_t procedure(int32_t update, int32_t till, int32_t a, int32_t b, int32_t type, int32_t priority,
                         const char* ids, const char* levels, const char* c) {
    (void)a;
    (void)b;
    (void)priority;
    (void)levels;
    (void)c;
    printf("update %d %d %d %s\n", update, till, type, ids ? ids : "");
    fflush(stdout);
    return 1;
}

static void answer(const char* text) {
    printf("%s\n", text);
    fflush(stdout);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: quenbyhost LIBRARY\n");
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        printf("dlopen %s\n", dlerror());
        return 2;
    }
    char line[4096];
    char out[4200];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strcmp(line, "init") == 0) {
            const uint8_t ok = BIND(Initialize)();
            snprintf(out, sizeof out, "init %d %d", ok, BIND(ResultID)());
        } else if (strncmp(line, "updates ", 8) == 0) {
            BIND(SetUpdateProcedure3)(procedure);
            BIND(SetUpdateInformation)(atoi(line + 8));
            snprintf(out, sizeof out, "updates");
        } else if (strncmp(line, "timer ", 6) == 0) {
            int on = 0, delay = 0;
            sscanf(line + 6, "%d %d", &on, &delay);
            BIND(UpdateState)(1, delay);
            BIND(UpdateTimer)((uint8_t)on);
            snprintf(out, sizeof out, "timer %d", BIND(UpdateTimerActive)());
        } else if (strcmp(line, "request") == 0) {
            BIND(RequestTillUpdates2)();
            snprintf(out, sizeof out, "requested");
        } else if (strncmp(line, "movement ", 9) == 0) {
            int till = 0, type = 0, stock = 0;
            double date = 0, quantity = 0;
            sscanf(line + 9, "%d %d %lf %d %lf", &till, &type, &date, &stock, &quantity);
            BIND(MovementOpen)(till, type, date);
            BIND(MovementAddStock)(stock, quantity);
            const int32_t closed = BIND(MovementClose)();
            snprintf(out, sizeof out, "movement %d %d", closed, BIND(ResultID)());
        } else if (strncmp(line, "exec ", 5) == 0) {
            const uint8_t ran = BIND(ExternalExecSQL)(line + 5);
            snprintf(out, sizeof out, "exec %d %d", ran, BIND(ResultID)());
        } else if (strcmp(line, "finalize") == 0) {
            BIND(Finalize)();
            snprintf(out, sizeof out, "finalized");
        } else if (strcmp(line, "quit") == 0) {
            break;
        } else {
            snprintf(out, sizeof out, "unknown %s", line);
        }
        answer(out);
    }
    return 0;
}
