#include "framework/bo/stakkum.h"

#include "framework/bo/boservices.h"

namespace framework::bo {

void TStakkumTexts::Log(const QString& text) const { LogLine(Kind, text); }

void TStakkumTexts::Show(const QString& text) const { ShowError(text); }

} // namespace framework::bo
