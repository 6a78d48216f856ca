#pragma once
// The language library libLexwyn.so: the C entry points other programs bind
// by name. The main program loads it on its first translation request; the
// language editor is opened through the module entry DialogInvokeHandleClerk.
//
// Texts are zero-terminated Windows-1252. GetLanguageString answers a copy
// made by the library when it has a translation, else the very pointer it
// was given; the other text functions answer a copy or null. Copies stay
// valid and unchanged until the process ends; callers free nothing.
// The owner argument is accepted for callers of the old protocol and not
// used: the library owns its database itself.
//
// Any thread may call; the calls are serialised inside the library.
// DialogInvokeHandleClerk runs on the host's user-interface thread.

#include <cstdint>

extern "C" {
const char* GetLanguageString(void* owner, const char* text, const char* language);
const char* GetLanguageStringByID(void* owner, int32_t id, const char* language);
// 1 done, 0 refused or not written.
int32_t SetLanguageString(void* owner, int32_t id, const char* text, const char* language);
const char* GetLanguageFirst();
const char* GetLanguageNext();
void ResetCounters();
int32_t GetCounter();
double GetTimer();
int32_t GetStringCount();
// Creates the language editor on the first call and shows it, modeless,
// every time. The clerk number is not used.
void DialogInvokeHandleClerk(uintptr_t window, int32_t clerk);
}
