#include "libs/reportmodule/reportlanguage.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace reportmodule {

// The captions and titles of the report form and the caption numbers the
// reports pass to their files.
const std::vector<LanguageText>& ReportLanguageSeed() {
    static const std::vector<LanguageText> seed = {
        {781, "Corvix"},
        {782, "Price List"},
        {783, "Print Date"},
        {784, "PLU"},
        {785, "Description"},
        {786, "Barcode"},
        {787, "Price Level"},
        {789, "Category"},
        {790, "PLU Sales by Price Level"},
        {791, "Quantity"},
        {792, "Total Cost"},
        {793, "Total Sales"},
        {794, "Margin"},
        {795, "Report Totals"},
        {796, "PLU Hourly Sales"},
        {821, "Average Sales per Day"},
        {822, "Sale Date"},
        {823, "Sale Count"},
        {824, "Average Sale Value"},
        {825, "Sales"},
        {826, "% of Total Sales"},
        {827, "Sunday"},
        {828, "Monday"},
        {829, "Tuesday"},
        {830, "Wednesday"},
        {831, "Thursday"},
        {832, "Friday"},
        {833, "Saturday"},
        {834, "Average Hourly Sales"},
        {835, "Hourly Range"},
        {836, "Location"},
        {841, "Sort By"},
        {843, "Description"},
        {844, "Category"},
        {846, "Location"},
        {847, "<ALL>"},
        {848, "Filters"},
        {849, "Reporting Period"},
        {850, "Page"},
        {851, "of"},
        {852, "Locations"},
        {853, "Start Date"},
        {854, "End Date"},
        {860, "<ALL Consolidated>"},
        {861, "Clerks"},
        {862, "Media"},
        {863, "Groups"},
        {864, "Media, Clerk & Group Summary"},
        {866, "ID"},
        {867, "Clerk"},
        {868, "Minutes"},
        {869, "Clerk Clock On"},
        {879, "Cash Up"},
        {880, "PLU Family Sales by Clerk"},
        {881, "Location Sales Comparison"},
        {882, "Audit Summary/Detailed"},
        {883, "Exception Sales"},
        {884, "Top Selling Products"},
        {885, "Slow Moving Products"},
        {886, "Average Sales per Customer"},
        {887, "Media by Till"},
        {888, "Weekly Sales Quantity Summary"},
        {890, "Average Sales"},
        {891, "Cash Sales"},
        {892, "Cash Count"},
        {893, "Over/Under"},
        {894, "Tips Credit"},
        {895, "Tips Cash"},
        {896, "Tips Total"},
        {897, "% of Sale"},
        {898, "Family"},
        {902, "Date/Time"},
        {903, "Account"},
        {904, "Member"},
        {905, "Tax"},
        {909, "Family Total"},
        {910, "Customers"},
        {911, "Average"},
        {912, "Weekly Totals"},
        {913, "Week"},
        {915, "Till"},
        {916, "Qty Sold"},
        {917, "Sell Price"},
        {918, "% of Qty"},
        {919, "Last Activity"},
        {920, "Sale Value"},
        {921, "Cost"},
        {923, "Tax Exc."},
        {924, "Tax Inc."},
        {925, "PLU Number"},
        {926, "Report Type"},
        {927, "Detailed Report"},
        {928, "Summary Report"},
        {929, "Data Report"},
        {930, "Chart Report"},
        {931, "Item Quantity Equal to"},
        {932, "Item Quantity Greater than"},
        {933, "Item Quantity Less than"},
        {934, "Sale Value Equal to"},
        {935, "Sale Value Greater than"},
        {936, "Sale Value Less than"},
        {937, "Item Quantity"},
        {938, "Item Sale Value"},
        {939, "Weekly Usage Quantity Summary"},
        {940, "Average Daily Usage"},
        {941, "% of Total Qty Used"},
        {942, "PLU Sales with Gross Margins"},
        {945, "Recipe Listing"},
        {946, "Unit"},
        {947, "Recipe"},
        {948, "Ingredient"},
        {949, "Group"},
        {951, "Sale Number"},
        {952, "Amount"},
        {953, "Balance"},
        {954, "Member Account Summary"},
        {955, "Name"},
        {956, "Number"},
        {957, "Home Phone"},
        {958, "Limit"},
        {959, "Last Sale"},
        {960, "Last Payment"},
        {961, "Member Type"},
        {962, "Member Points Detailed"},
        {963, "Receipt Number"},
        {964, "Sale Value"},
        {965, "Points"},
        {966, "Points Total"},
        {967, "Account Itemised Statement"},
        {968, "Account Code"},
        {969, "Phone"},
        {970, "Fax"},
        {971, "Client Contact"},
        {972, "Current Account Balance"},
        {973, "Charge"},
        {974, "Paid"},
        {975, "Opening Balance"},
        {976, "Total Charges Selected Period"},
        {977, "Total Payments Selected Period"},
        {979, "Amount Paid"},
        {980, "Date of Payment"},
        {981, "Last Sold Before"},
        {982, "Date Range"},
        {983, "Last Zero Balance"},
        {984, "Cash Taking"},
        {985, "Till Media"},
        {986, "Gross Margin"},
        {987, "PLU List with GM"},
        {988, "Total Due"},
        {989, "Account Balance"},
        {990, "Transactions"},
        {991, "Account Audit"},
        {992, "Account Name"},
        {993, "Show Zeros"},
        {994, "Yes"},
        {995, "No"},
    };
    return seed;
}

bool EnsureReportLanguageTable(QSqlDatabase& db, QString* error) {
    if (db.tables().contains(QStringLiteral("tblReportLanguage"), Qt::CaseInsensitive)) return true;
    QSqlQuery q(db);
    auto fail = [&](const QSqlQuery& failed) {
        if (error) *error = failed.lastError().text();
        db.rollback();
        return false;
    };
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"tblReportLanguage\" "
                               "(\"ID\" INTEGER PRIMARY KEY, \"Description\" CHAR(255))")))
        return fail(q);
    if (!q.prepare(QStringLiteral("INSERT OR IGNORE INTO \"tblReportLanguage\" (\"ID\", \"Description\") VALUES (?, ?)")))
        return fail(q);
    for (const LanguageText& t : ReportLanguageSeed()) {
        q.bindValue(0, t.id);
        q.bindValue(1, QString::fromUtf8(t.text));
        if (!q.exec()) return fail(q);
    }
    if (!db.commit()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace reportmodule
