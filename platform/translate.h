#pragma once
// Every text the system shows passes through TranslateText. Until the
// language module is bound, a text comes back unchanged.

#include <functional>
#include <QString>

namespace platform {

QString TranslateText(const QString& text);
// The language binding installs its look-up here (nullptr removes it).
void setTranslator(std::function<QString(const QString&)> translator);

} // namespace platform
