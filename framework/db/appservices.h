#pragma once
// The database layer on the application manager's services: its log
// director ("DB" lines), error handler, common dialogs, SQL-wait cursor and
// appended files; and the manager's datasource director slot holding the
// back-office connection.

#include <memory>

#include "framework/app/appmgr.h"
#include "framework/db/zavaruviager.h"

namespace framework::db {

// Fills DbServices() from AppMgr; what AppMgr lacks keeps its default.
void UseApplicationServices();

// AppMgr's datasource director: the back-office connection and its
// start-up dialogue.
class TZavarUviagerConnection : public framework::TDatasourceConnection {
public:
    TZavarUviagerConnection() : Director(std::make_unique<TdsdZavarUviager>()) {}
    bool InitialiseConnection() override { return Director->InitialiseConnection(); }
    QString SystemWorkstationLanguage() const override { return Director->WorkstationLanguage; }
    std::unique_ptr<TdsdZavarUviager> Director;
};

// The back-office connection AppMgr holds, or null.
TdsdZavarUviager* ApplicationDatasource();

} // namespace framework::db
