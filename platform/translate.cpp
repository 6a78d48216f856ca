/*
 * Passes text through an installed function, or back unchanged without one.
 */
#include "platform/translate.h"

#include <mutex>

#include "platform/hooks.h"

namespace platform {

namespace {
std::mutex mu;
Hook<QString(const QString&)> translator{"platform.translator"};
} // namespace

QString TranslateText(const QString& text) {
    std::function<QString(const QString&)> t;
    {
        // The function is fetched under the lock but called outside it, so a translator may itself
        // call TranslateText.
        std::lock_guard lk(mu);
        t = translator.function();
    }
    return t ? t(text) : text;
}

void setTranslator(std::function<QString(const QString&)> t) {
    std::lock_guard lk(mu);
    translator = std::move(t);
}

} // namespace platform
