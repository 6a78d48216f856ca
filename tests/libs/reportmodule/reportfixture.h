/*
 * Constructing a ReportFolder lays out the folder, opens an SQLite file in it, runs the
 * LocalSchema statements and points the report module at the alias and at a handler that collects
 * its messages in boxes. Tests then add rows with exec, read single results with value and reach
 * files by relative name. The destructor takes the module's settings back before it closes the
 * database. The connection name is fixed and the module's settings are shared, so one ReportFolder
 * should live at a time.
 */
#pragma once
// A program folder with a local database as the program leaves it (the
// tables the reports read, a few rows), the shipped report definitions in
// its "_45BK" folder, and the library's message boxes caught.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "libs/reportmodule/reportmodule.h"
#include "tests/support/tempfolder.h"

namespace reporttest {

// Built once, on the first call, and shared by later folders. It holds table definitions only;
// rows are left to the tests.
inline const QStringList& LocalSchema() {
    static const QStringList schema = [] {
        QStringList s = {
            R"(CREATE TABLE "tblLocation" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40)))",
            R"(CREATE TABLE "tblCategory" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40), "GroupID" INTEGER, "Instruction" INTEGER))",
            R"(CREATE TABLE "Clerks" ("ID" INTEGER PRIMARY KEY, "Name" CHAR(100)))",
            R"(CREATE TABLE "tblStockFamily" ("ID" INTEGER PRIMARY KEY, "Name" CHAR(100)))",
            R"(CREATE TABLE "tblPLV" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40), "Alias" INTEGER, "Percentage" FLOAT, "PLV" INTEGER))",
            R"(CREATE TABLE "tblGroup" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40)))",
            R"(CREATE TABLE "tblCustomer" ("ID" INTEGER PRIMARY KEY, "Name" CHAR(50), "Address" CHAR(150), "PhoneH" CHAR(50), "PhoneW" CHAR(50), "MemberID" INTEGER, "MemberActive" INTEGER, "Points" FLOAT, "MemberType" INTEGER, "AccountActive" INTEGER, "Limit" FLOAT, "Balance" FLOAT))",
            R"(CREATE TABLE "tblClerkClockData" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "ClerkID" INTEGER, "TillID" INTEGER, "LocationID" INTEGER, "Type" INTEGER, "DateTime" TIMESTAMP, "JobTypeID" INTEGER, "PreviousHoursWorked" FLOAT, "JobDescription" CHAR(40), "Rate" FLOAT, "OT_Hours1" FLOAT, "OT_Rate1" FLOAT, "OT_Hours2" FLOAT, "OT_Rate2" FLOAT))",
            R"(CREATE TABLE "tblPLUFamily" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "FamilyID" INTEGER, "PLUID" INTEGER))",
            R"(CREATE TABLE "tblRecipeItems" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "PLUID" INTEGER, "IngredientID" INTEGER, "Quantity" FLOAT))",
            R"(CREATE TABLE "tblIngredients" ("ID" INTEGER PRIMARY KEY, "Name" CHAR(100), "UnitLabel" CHAR(100), "Cost" FLOAT, "TransferLabel" CHAR(100), "TransferUnits" INTEGER))",
            R"(CREATE TABLE "tblTakings" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "DateTime" TIMESTAMP, "TillID" INTEGER, "LocationID" INTEGER, "ClerkID" INTEGER, "Takings" INTEGER, "SaleID" INTEGER))",
            R"(CREATE TABLE "tblTips" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "DateTime" TIMESTAMP, "State" INTEGER, "RefID" INTEGER, "TillID" INTEGER, "LocationID" INTEGER, "ClerkID" INTEGER, "CardNumber" CHAR(40), "ExpiryString" CHAR(40), "Authorisation" INTEGER, "SaleTotal" INTEGER, "Tendered" INTEGER, "TaxTotal" INTEGER, "TipAmount" INTEGER, "PriorAuthAmount" INTEGER, "TipType" INTEGER, "TableID" FLOAT))",
            R"(CREATE TABLE "tblMemberType" ("ID" INTEGER PRIMARY KEY, "Name" CHAR(50)))",
            R"(CREATE TABLE "tblTill" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40)))",
            R"(CREATE TABLE "tblMedia" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40)))",
            R"(CREATE TABLE "tblSaleHeader" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "DateTime" TIMESTAMP, "SaleID" INTEGER, "TillID" INTEGER, "LocationID" INTEGER, "PLV" INTEGER, "TableID" FLOAT, "ClerkID" INTEGER, "MemberID" INTEGER, "AccountID" INTEGER, "PreviousPoints" FLOAT, "AwardedPoints" FLOAT, "PreviousBalance" INTEGER))",
            R"(CREATE TABLE "tblSaleItems" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "SaleID" INTEGER, "PLU" INTEGER, "Quantity" FLOAT, "LinePrice" INTEGER, "ClerkID" INTEGER, "PriceLevel" INTEGER, "StringPLU" CHAR(40), "LoyaltyMultiplier" INTEGER))",
            R"(CREATE TABLE "tblSaleMedia" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "SaleID" INTEGER, "MediaID" INTEGER, "Amount" INTEGER))",
        };
        QString plu = R"(CREATE TABLE "tblPLU" ("ID" INTEGER PRIMARY KEY, "Description" CHAR(40), "CategoryID" INTEGER, "Barcode" CHAR(300))";
        // Adds the columns PLV1 to PLV50; the Cost column after the loop also closes the
        // statement.
        for (int n = 1; n <= 50; ++n) plu += QStringLiteral(", \"PLV%1\" INTEGER").arg(n);
        s << plu + QStringLiteral(", \"Cost\" INTEGER)");
        return s;
    }();
    return schema;
}

class ReportFolder {
public:
    explicit ReportFolder(const QString& alias = QStringLiteral("Corvix32DB")) : alias_(alias) {
        // SQLite creates a missing database file but not its folder, so this has to come before
        // the open.
        QDir().mkpath(folder_.file(alias));
        QDir().mkpath(folder_.file("_45BK"));
        // The tests get copies, so one can delete a definition without touching the source. The
        // file name is appended directly, so REPORT_DEFINITIONS has to end with a slash.
        for (const QString& f : QDir(QStringLiteral(REPORT_DEFINITIONS)).entryList({"*.bkr"}, QDir::Files))
            QFile::copy(QStringLiteral(REPORT_DEFINITIONS) + f, folder_.file("_45BK/" + f));
        db_ = QSqlDatabase::addDatabase("QSQLITE", "reporttest");
        db_.setDatabaseName(databaseFile());
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(db_.open());
        // One transaction saves a separate commit for each table.
        db_.transaction();
        for (const QString& sql : LocalSchema()) exec(sql);
        db_.commit();
        // Has to follow the commit: SQLite does not let this setting change inside a transaction.
        exec("PRAGMA synchronous = OFF");
        reportmodule::SetActiveAlias(alias);
        // The handler holds this object's address, so the destructor must remove it before boxes
        // goes away.
        reportmodule::SetMessageBox([this](const QString& text, const QString& caption) {
            boxes << caption + QStringLiteral(": ") + text;
        });
    }
    ~ReportFolder() {
        reportmodule::SetMessageBox(nullptr);
        reportmodule::SetActiveAlias(QString());
        db_.close();
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase("reporttest");
    }
    QString databaseFile() const { return folder_.file(alias_ + "/CorvixDB.db"); }
    QString path() const { return folder_.path(); }
    QString file(const QString& name) const { return folder_.file(name); }
    QByteArray read(const QString& name) const { return folder_.read(name); }

    // Values are bound in the order of the placeholders. A failed ASSERT leaves only this
    // function, which must return void for that; the caller runs on with the failure recorded.
    void exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
        for (const QVariant& v : binds) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }
    // Gives the first column of the first row. A failed query and an empty result both give an
    // invalid QVariant, so a test cannot tell them apart here.
    QVariant value(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    // Use it by reference: a copy kept beyond this object would still hold the connection when it
    // is removed.
    QSqlDatabase& db() { return db_; }

    QStringList boxes;

private:
    // Declared first, so it is destroyed last, after the database handle.
    testsupport::TempProgramFolder folder_;
    QString alias_;
    QSqlDatabase db_;
};

} // namespace reporttest
