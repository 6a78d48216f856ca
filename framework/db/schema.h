#pragma once
// The back office's tables as the units declare them, and the set-up step
// that makes them: a missing table is created (its "ID" integer key first,
// then the columns in their declared order), a missing column is added, and
// a text column the database holds narrower than declared is widened (never
// narrowed; SQLite holds no text to its width, so there nothing is done),
// the declared indexes are made when missing (ix_<table>_<columns>), the
// declared functions whose tables exist are made or replaced, and the
// version row of tblPROPERTIES is written when there is none. The same
// on both engines; run by the program's --setup-back-office option.

#include <optional>
#include <vector>
#include <QString>
#include <QStringList>

#include "framework/db/dialect.h"

namespace framework::db {

class TQtDatabaseDirector;

struct TColumnDecl {
    QString name;
    TColumnKind kind = TColumnKind::Text;
    int width = 0;
};

struct TTableDecl {
    QString name;
    std::vector<TColumnDecl> columns;
    // A column no two rows may share (empty: none beyond ID).
    QString uniqueColumn{};
    // Indexes the kind's filtered loads need, each its columns in order.
    std::vector<QStringList> indexes{};
    // Column sets no two rows may share (ux_<table>_<columns>).
    std::vector<QStringList> uniqueIndexes{};
};

// The wider of two text widths: a width of 0 holds any length, so it is the
// widest. True when a text column declared `declared` wide holds more than
// one `held` wide does.
int WiderTextWidth(int a, int b);
bool TextWiderThan(int declared, int held);

// Declares a table (a second declaration of the same name replaces the first).
void DeclareTable(const TTableDecl& table);
// Declares a table with its own columns first, then those an earlier
// declaration of the same table holds that it lacks.
void DeclareTableMerged(TTableDecl table);
std::vector<TTableDecl> DeclaredTables();
// The declaration of the table of that name (case-insensitive), if any.
std::optional<TTableDecl> DeclaredTable(const QString& name);
// Declares a function (dialect.h; a second declaration of the same name
// replaces the first).
void DeclareFunction(const TFunctionDecl& function);
std::vector<TFunctionDecl> DeclaredFunctions();
// tblTABLESTATES, tblPROPERTIES and tblWorkstation.
void DeclareFrameworkTables();

inline const QString kDatabaseVersion = QStringLiteral("2.4.0");

struct TSetupResult {
    bool ok = false;
    QStringList created;
    QStringList widened; // "table.column": a column added
    QStringList widenedTexts; // "table.column": a text column made as wide as declared
    QStringList functions; // made or replaced
    QString error;
};

TSetupResult SetupBackOfficeSchema(TQtDatabaseDirector& director);

// What the back office lacks of the declared tables, read from its
// catalogue in one statement: the tables missing, the columns missing from
// the tables it has ("table.column"), and the text columns it holds
// narrower than declared. Indexes and functions are not looked at.
struct TSchemaGaps {
    QStringList tables;
    QStringList columns;
    QStringList narrowTexts;
    QString error; // the catalogue could not be read
    bool None() const { return tables.isEmpty() && columns.isEmpty() && narrowTexts.isEmpty(); }
    // "tables tblA, tblB; columns tblC.X; narrow texts tblD.Y" (what there is).
    QString Text() const;
};
TSchemaGaps FindSchemaGaps(TQtDatabaseDirector& director);

} // namespace framework::db
