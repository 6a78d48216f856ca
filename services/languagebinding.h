#pragma once
// The program's one binding of the language library (Lexwyn.dll, the
// platform's libLexwyn.so): every text put through platform::TranslateText,
// and the language names the setup dialogs list, come from it.
//
// Each export is resolved on its function's first call, through the module
// binder in its quiet mode, and kept; without the library (or the export)
// the caller's own text comes back and the program runs untranslated. The
// library answers a copy of its own, which the binding turns into the
// program's text; the library keeps its copies, so nothing is freed here.
// Texts are looked up in the program's language (ProgramLanguage).
//
// Any thread may translate: the library serialises its calls.

#include <optional>
#include <QString>

namespace services {

// The translation hook's look-up.
QString TranslateWithLanguageLibrary(const QString& text);
// The first language's name, "English" without the library.
QString FirstLanguageName();
// The next language's name; none after the last, or without the library.
std::optional<QString> NextLanguageName();

// Installs the look-up as the program's translator (program entry).
void InstallLanguageBinding();
// Forgets the resolved exports, so the next call resolves them again (after
// the library was released, and in tests).
void ForgetLanguageLibrary();

inline constexpr const char* LanguageLibrary = "Lexwyn.dll";

} // namespace services
