// The exported entry points of libLexwyn.so (lexwyn.h) over the module's
// own services, and the module's end at unload.

#include "libs/language/lexwyn.h"

#include "libs/language/flanguageeditor.h"
#include "libs/language/languagedb.h"
#include "libs/language/languagelookup.h"

#define LEXWYN_EXPORT __attribute__((visibility("default")))

extern "C" {

LEXWYN_EXPORT const char* GetLanguageString(void* owner, const char* text, const char* language) {
    return language::GetLanguageString(owner, text, language);
}
LEXWYN_EXPORT const char* GetLanguageStringByID(void* owner, int32_t id, const char* language) {
    return language::GetLanguageStringByID(owner, id, language);
}
LEXWYN_EXPORT int32_t SetLanguageString(void* owner, int32_t id, const char* text, const char* language) {
    return language::SetLanguageString(owner, id, text, language);
}
LEXWYN_EXPORT const char* GetLanguageFirst() { return language::GetLanguageFirst(); }
LEXWYN_EXPORT const char* GetLanguageNext() { return language::GetLanguageNext(); }
LEXWYN_EXPORT void ResetCounters() { language::ResetCounters(); }
LEXWYN_EXPORT int32_t GetCounter() { return language::GetCounter(); }
LEXWYN_EXPORT double GetTimer() { return language::GetTimer(); }
LEXWYN_EXPORT int32_t GetStringCount() { return language::GetStringCount(); }
// The editor, as data for callers of the old protocol (with the two
// companion dialogs' slots, which stay empty); nothing in the system reads them.
LEXWYN_EXPORT void* LanguageEditorDialog = nullptr;
LEXWYN_EXPORT void* AddStringDialog = nullptr;
LEXWYN_EXPORT void* AddLanguageDialog = nullptr;

LEXWYN_EXPORT void DialogInvokeHandleClerk(uintptr_t window, int32_t clerk) {
    language::DialogInvokeHandleClerk(window, clerk);
    LanguageEditorDialog = language::LanguageEditor();
}
}

namespace {
struct Unload {
    ~Unload() {
        language::FreeLanguageEditor();
        LanguageEditorDialog = nullptr;
        language::CloseLanguageModule();
    }
} unload;
} // namespace
