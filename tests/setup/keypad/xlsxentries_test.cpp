/*
 * Checks that the spreadsheet library is not loaded when the program starts and is loaded once a
 * workbook has been created, then writes a one-cell workbook to show that the calls reach it.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <xlsxwriter.h>

#include "tests/support/loadedlibraries.h"
#include "tests/support/tempfolder.h"

namespace {

// Taken before the tests' main runs, before any printout could be written.
const bool loadedAtStart = testsupport::libraryLoaded("libxlsxwriter.so");

} // namespace

TEST(SpreadsheetLibrary, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(loadedAtStart);
    testsupport::TempProgramFolder folder;
    const QByteArray path = QFile::encodeName(folder.file("book.xlsx"));
    lxw_workbook* book = workbook_new(path.constData());
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(testsupport::libraryLoaded("libxlsxwriter.so"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Keys");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(worksheet_write_string(sheet, 0, 0, "PLU 1", nullptr), LXW_NO_ERROR);
    // Closing writes the file and frees the workbook with its sheets, so neither pointer may be
    // used afterwards.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_TRUE(QFile::exists(folder.file("book.xlsx")));
    EXPECT_STREQ(lxw_strerror(LXW_NO_ERROR), "No error.");
}
