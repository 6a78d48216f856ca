#include "framework/bo/stakkum.h"

#include "framework/bo/boservices.h"
#include "framework/db/director.h"

namespace framework::bo {

void TStakkumTexts::Log(const QString& text) const { LogLine(Kind, text); }

void TStakkumTexts::Show(const QString& text) const { ShowError(text); }

void OpenThreadConnection(TBASEObjectManager& manager) {
    framework::db::TDatabaseDirector* director = manager.DB ? manager.DB->DatabaseDirector() : nullptr;
    if (!director)
        return;
    try {
        director->ThreadConnection();
    } catch (...) {
        // The load meets the same failure and reports it as a failed load.
    }
}

} // namespace framework::bo
