// The spreadsheet writer's functions the keypad layout printout uses,
// opened at the first call (platform/systemlibrary.h): it and the ZIP and
// crypto libraries it brings are loaded only by a run that writes a
// printout. Without it no workbook is made.
#include <xlsxwriter.h>

#include "platform/systemlibrary.h"

namespace {

// The static local is constructed on the first call and shared by all wrappers below, so they use
// one library object. C++ guarantees that this construction happens once even if threads race to
// it.
platform::SystemLibrary& xlsxLibrary() {
    static platform::SystemLibrary library(CORVIX_XLSXWRITER_SONAME);
    return library;
}

// A writable static array, because lxw_strerror returns a non-const char* and a string literal
// does not convert to that in C++. The text outlives the call and must not be freed by the caller.
char* notInstalled() {
    static char text[] = "the spreadsheet library is not installed";
    return text;
}

} // namespace

extern "C" {

// This and the functions below carry the names, signatures and C linkage of the library's own, so
// callers include xlsxwriter.h and call them as usual. The macro's third argument is the result to
// give when the library cannot be used; it is left empty for void functions.
void format_set_align(lxw_format* format, uint8_t alignment) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_align, , format, alignment);
}

void format_set_bg_color(lxw_format* format, lxw_color_t color) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_bg_color, , format, color);
}

void format_set_bold(lxw_format* format) { SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_bold, , format); }

void format_set_bottom(lxw_format* format, uint8_t style) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_bottom, , format, style);
}

void format_set_font_color(lxw_format* format, lxw_color_t color) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_font_color, , format, color);
}

void format_set_font_name(lxw_format* format, const char* font_name) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_font_name, , format, font_name);
}

void format_set_font_size(lxw_format* format, double size) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_font_size, , format, size);
}

void format_set_left(lxw_format* format, uint8_t style) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_left, , format, style);
}

void format_set_pattern(lxw_format* format, uint8_t index) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_pattern, , format, index);
}

void format_set_right(lxw_format* format, uint8_t style) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_right, , format, style);
}

void format_set_text_wrap(lxw_format* format) { SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_text_wrap, , format); }

void format_set_top(lxw_format* format, uint8_t style) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), format_set_top, , format, style);
}

// The fallback ignores error_num, so a caller printing the error text still gets a readable
// reason.
char* lxw_strerror(lxw_error error_num) { SYSTEM_LIBRARY_CALL(xlsxLibrary(), lxw_strerror, notInstalled(), error_num); }

// A null format is the fallback. The cell, row and column functions of the library accept null as
// no format.
lxw_format* workbook_add_format(lxw_workbook* workbook) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), workbook_add_format, nullptr, workbook);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), workbook_add_worksheet, nullptr, workbook, sheetname);
}

// The fallback is an error code, so a caller that checks the result does not take the workbook for
// written.
lxw_error workbook_close(lxw_workbook* workbook) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), workbook_close, LXW_ERROR_CREATING_XLSX_FILE, workbook);
}

// The first call a printout makes on the library. Null is also what the library returns when it
// cannot create a workbook, so one check covers both cases.
lxw_workbook* workbook_new(const char* filename) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), workbook_new, nullptr, filename);
}

void worksheet_fit_to_pages(lxw_worksheet* worksheet, uint16_t width, uint16_t height) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_fit_to_pages, , worksheet, width, height);
}

// The wrappers returning lxw_error, apart from workbook_close, fall back to this code. It differs
// from LXW_NO_ERROR, so the call does not pass for a success.
lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format* format) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_column, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, first_col, last_col, width, format);
}

lxw_error worksheet_set_footer_opt(lxw_worksheet* worksheet, const char* string, lxw_header_footer_options* options) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_footer_opt, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, string, options);
}

lxw_error worksheet_set_header_opt(lxw_worksheet* worksheet, const char* string, lxw_header_footer_options* options) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_header_opt, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, string, options);
}

void worksheet_set_landscape(lxw_worksheet* worksheet) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_landscape, , worksheet);
}

void worksheet_set_margins(lxw_worksheet* worksheet, double left, double right, double top, double bottom) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_margins, , worksheet, left, right, top, bottom);
}

void worksheet_set_paper(lxw_worksheet* worksheet, uint8_t paper_type) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_paper, , worksheet, paper_type);
}

// The parameter types have to stay those of xlsxwriter.h: with C linkage, a definition that
// differs from the declared one conflicts with it instead of becoming an overload.
lxw_error worksheet_set_row(lxw_worksheet* worksheet, lxw_row_t row, double height, lxw_format* format) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_set_row, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, row, height, format);
}

lxw_error worksheet_write_blank(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_write_blank, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, row, col, format);
}

// A further library function needs a wrapper of the same form here, with a fallback that its
// callers can recognise as failure.
lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format) {
    SYSTEM_LIBRARY_CALL(xlsxLibrary(), worksheet_write_string, LXW_ERROR_NULL_PARAMETER_IGNORED, worksheet, row, col, string, format);
}

} // extern "C"
