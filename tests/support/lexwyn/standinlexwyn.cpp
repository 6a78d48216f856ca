// A stand-in for the language library: the answer to a text is the
// language name, ":" and the text, except for a few texts that provoke the
// answers a faulty library gives. Built with STANDIN_NO_NEXT it lacks
// GetLanguageNext; built with STANDIN_PREFIX the answer is that prefix and
// the text, whatever the language. The answers are the library's own copies (kept in a
// ring, as a library that never frees would keep them).

#include <cstring>
#include <string>

namespace {
std::string ring[64];
int next = 0;
const char* keep(const std::string& s) {
    std::string& slot = ring[next++ % 64];
    slot = s;
    return slot.c_str();
}
const char* languages[] = {"English", "Francais"};
int cursor = 0;
} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* GetLanguageString(void*, const char* text, const char* language) {
    if (!text) return nullptr;
    if (std::strcmp(text, "answer-null") == 0) return nullptr;
    if (std::strcmp(text, "answer-empty") == 0) return keep("");
    if (std::strcmp(text, "answer-long") == 0) return keep(std::string(300, 'x'));
#ifdef STANDIN_PREFIX
    (void)language;
    return keep(std::string(STANDIN_PREFIX) + text);
#else
    return keep(std::string(language ? language : "?") + ":" + text);
#endif
}

__attribute__((visibility("default"))) const char* GetLanguageFirst() {
    cursor = 0;
    return keep(languages[cursor++]);
}

#ifndef STANDIN_NO_NEXT
__attribute__((visibility("default"))) const char* GetLanguageNext() {
    if (cursor >= 2) return nullptr;
    return keep(languages[cursor++]);
}
#endif
}
