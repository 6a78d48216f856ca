#include "services/languagebinding.h"

#include <dlfcn.h>
#include <mutex>

#include "platform/cp1252.h"
#include "platform/translate.h"
#include "services/kmbridge.h"
#include "services/modulebinder.h"

namespace services {

namespace {
extern "C" {
using GetLanguageStringFn = const char* (*)(void* owner, const char* text, const char* language);
using GetLanguageNameFn = const char* (*)();
}

struct Export {
    bool tried = false;
    void* address = nullptr;
};
std::mutex mu;
Export getString, getFirst, getNext;
// A reference of the binding's own on the library an address came from, so
// the library stays mapped while the binding may call it, whoever else
// releases it (the module list is released at exit).
void* pin = nullptr;

void pinLibraryOf(void* address) {
    Dl_info info{};
    if (pin || !address || !dladdr(address, &info) || !info.dli_fname) return;
    pin = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

template <typename Fn>
Fn bound(Export& e, const char* name) {
    std::lock_guard lk(mu);
    if (!e.tried) {
        e.tried = true;
        e.address = LoadModuleFunction(name, QLatin1String(LanguageLibrary), true);
        pinLibraryOf(e.address);
    }
    return reinterpret_cast<Fn>(e.address);
}
} // namespace

QString TranslateWithLanguageLibrary(const QString& text) {
    auto fn = bound<GetLanguageStringFn>(getString, "GetLanguageString");
    if (!fn || text.isEmpty()) return text;
    const QByteArray in = platform::toCp1252(text);
    const QByteArray language = platform::toCp1252(ProgramLanguage());
    const char* out = fn(nullptr, in.constData(), language.constData());
    // The caller's own pointer back means no translation: keep the caller's
    // text as it was (also what the code page could not hold).
    if (!out || out == in.constData()) return text;
    return platform::fromCp1252(QByteArray(out));
}

QString FirstLanguageName() {
    auto fn = bound<GetLanguageNameFn>(getFirst, "GetLanguageFirst");
    if (!fn) return QStringLiteral("English");
    const char* name = fn();
    return name ? platform::fromCp1252(QByteArray(name)) : QString();
}

std::optional<QString> NextLanguageName() {
    auto fn = bound<GetLanguageNameFn>(getNext, "GetLanguageNext");
    if (!fn) return std::nullopt;
    const char* name = fn();
    if (!name) return std::nullopt;
    return platform::fromCp1252(QByteArray(name));
}

void InstallLanguageBinding() { platform::setTranslator(TranslateWithLanguageLibrary); }

void ForgetLanguageLibrary() {
    std::lock_guard lk(mu);
    getString = getFirst = getNext = Export{};
    if (pin) dlclose(pin);
    pin = nullptr;
}

} // namespace services
