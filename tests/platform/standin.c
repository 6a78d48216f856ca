/* A tiny library the loader tests load by name. Built several times under
   different names; STANDIN_NAME tells the copies apart. */
#include <stddef.h>

typedef void (*UnloadHook)(const char*);
static UnloadHook hook = NULL;

__attribute__((visibility("default"))) const char* StandInName(void) { return STANDIN_NAME; }

__attribute__((visibility("default"))) void SetUnloadHook(UnloadHook h) { hook = h; }

__attribute__((destructor)) static void unloading(void) {
    if (hook) hook(STANDIN_NAME);
}
