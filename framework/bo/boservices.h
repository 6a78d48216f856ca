#pragma once
// What the business layer reaches of the application manager: its error
// handler (boxes), its log director and its datasource director. Without an
// application manager boxes and lines go to the database layer's services
// (framework/db/dbservices.h) and there is no datasource. Any thread.

#include <QString>

namespace framework::db {
class TDatasourceDirector;
}

namespace framework::bo {

void ShowError(const QString& text, int seconds = 0);
void ShowInformation(const QString& text, int seconds = 0);
// An OK/Cancel question through the error handler; true for OK.
bool ShowAndConfirm(const QString& text);
void LogLine(const QString& category, const QString& text);
framework::db::TDatasourceDirector* Datasource();

} // namespace framework::bo
