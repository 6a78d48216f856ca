#include "platform/translate.h"

#include <mutex>

namespace platform {

namespace {
std::mutex mu;
std::function<QString(const QString&)> translator;
} // namespace

QString TranslateText(const QString& text) {
    std::function<QString(const QString&)> t;
    {
        std::lock_guard lk(mu);
        t = translator;
    }
    return t ? t(text) : text;
}

void setTranslator(std::function<QString(const QString&)> t) {
    std::lock_guard lk(mu);
    translator = std::move(t);
}

} // namespace platform
