/*
 * Binds the database layer's service slots to the application manager. The lambdas look the
 * manager up at each call, so they may be installed before it exists. Without a manager, error
 * boxes are dropped, the error handler's question answers false and appended text goes to the
 * default appender.
 */
#include "framework/db/appservices.h"

#include "framework/common/common.h"
#include "framework/db/dbservices.h"

namespace framework::db {

void UseApplicationServices() {
    // The members are assigned one by one without a lock, so this must finish before other threads
    // use the services.
    TDbServices& s = DbServices();
    s.Log = [](const QString& category, const QString& text) {
        if (TLogDirector* log = framework::ProgramLog())
            log->Write(category, text);
    };
    s.Logging = [] {
        TLogDirector* log = framework::ProgramLog();
        return log && log->Active.load(std::memory_order_relaxed);
    };
    s.Show = [](const QString& text, int seconds) {
        if (framework::AppMgr && framework::AppMgr->ErrorHandler)
            framework::AppMgr->ErrorHandler->Show(text, seconds);
    };
    s.ShowAndConfirm = [](const QString& text) {
        return framework::AppMgr && framework::AppMgr->ErrorHandler && framework::AppMgr->ErrorHandler->ShowAndConfirm(text);
    };
    s.ConfirmDialog = [](const QString& text) { return framework::Common().ConfirmDialog(text); };
    // Lines are parted by CR here: "a\rb" shows as two.
    s.MemoDialog = [](const QString& text) { framework::Common().GUI.MemoDialog(text.split(QLatin1Char('\r')), true); };
    s.SetSQLCursor = [] {
        if (framework::AppMgr)
            framework::AppMgr->SetSQLCursor();
    };
    s.ResetCursor = [] {
        if (framework::AppMgr)
            framework::AppMgr->ResetCursor();
    };
    s.LogStringAndClose = [](const QString& file, const QString& text) {
        if (framework::AppMgr)
            framework::AppMgr->LogStringAndClose(file, text);
        else
            AppendToProgramFile(file, text);
    };
}

TdsdZavarUviager* ApplicationDatasource() {
    if (!framework::AppMgr)
        return nullptr;
    // Null also when the slot is empty or holds another kind of connection. The connection keeps
    // ownership of what is returned.
    auto* c = dynamic_cast<TZavarUviagerConnection*>(framework::AppMgr->DatasourceDirector.get());
    return c ? c->Director.get() : nullptr;
}

} // namespace framework::db
