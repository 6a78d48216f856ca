#include "framework/bo/boservices.h"

#include "framework/app/appmgr.h"
#include "framework/common/prompter.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"

namespace framework::bo {

void ShowError(const QString& text, int seconds) {
    if (framework::AppMgr && framework::AppMgr->ErrorHandler)
        framework::AppMgr->ErrorHandler->Show(text, seconds);
    else
        framework::db::DbServices().Show(text, seconds);
}

void ShowInformation(const QString& text, int seconds) {
    if (framework::AppMgr && framework::AppMgr->ErrorHandler)
        framework::AppMgr->ErrorHandler->ShowInformation(text, seconds);
    else
        framework::db::DbServices().Show(text, seconds);
}

bool ShowAndConfirm(const QString& text) {
    if (framework::AppMgr && framework::AppMgr->ErrorHandler) return framework::AppMgr->ErrorHandler->ShowAndConfirm(text);
    return framework::prompter().confirm(text, framework::ConfirmButtons::OkCancel);
}

void LogLine(const QString& category, const QString& text) {
    if (framework::TLogDirector* log = framework::ProgramLog())
        log->Write(category, text);
    else
        framework::db::DbServices().Log(category, text);
}

framework::db::TDatasourceDirector* Datasource() { return framework::db::ApplicationDatasource(); }

} // namespace framework::bo
