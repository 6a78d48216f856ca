#pragma once
// tblReportLanguage: the texts of the report form and of the caption numbers
// the reports pass to their files, by language ID. The library creates the
// table in the local database and fills it with its texts the first time it
// finds it missing; a site may then edit the texts there.

#include <vector>
#include <QString>

class QSqlDatabase;

namespace reportmodule {

struct LanguageText {
    int id;
    const char* text;  // UTF-8
};

const std::vector<LanguageText>& ReportLanguageSeed();

// Creates and seeds the table when the database lacks it, in one
// transaction; an existing table is left as it is. False, with the
// engine's message, when that failed.
bool EnsureReportLanguageTable(QSqlDatabase& db, QString* error);

} // namespace reportmodule
