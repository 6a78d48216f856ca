// The Paradox reader's functions the sales import calls, opened at the
// first call (platform/systemlibrary.h): it and the libraries it brings are
// loaded only by a run that imports a Paradox folder. Without it no table
// opens ("pxlib could not start").
// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}

#include "platform/systemlibrary.h"

namespace {

platform::SystemLibrary& pxLibrary() {
    static platform::SystemLibrary library(CORVIX_PX_SONAME);
    return library;
}

} // namespace

extern "C" {

void PX_boot(void) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_boot, ); }

pxdoc_t* PX_new3(void (*errorhandler)(pxdoc_t* p, int type, const char* msg, void* data),
                 void* (*allocproc)(pxdoc_t* p, size_t size, const char* caller),
                 void* (*reallocproc)(pxdoc_t* p, void* mem, size_t size, const char* caller),
                 void (*freeproc)(pxdoc_t* p, void* mem), void* errorhandler_user_data) {
    SYSTEM_LIBRARY_CALL(pxLibrary(), PX_new3, nullptr, errorhandler, allocproc, reallocproc, freeproc,
                        errorhandler_user_data);
}

int PX_open_file(pxdoc_t* pxdoc, const char* filename) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_open_file, -1, pxdoc, filename); }

void PX_close(pxdoc_t* pxdoc) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_close, , pxdoc); }

void PX_delete(pxdoc_t* pxdoc) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_delete, , pxdoc); }

int PX_get_num_records(pxdoc_t* pxdoc) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_num_records, 0, pxdoc); }

pxfield_t* PX_get_field(pxdoc_t* pxdoc, int i) { SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_field, nullptr, pxdoc, i); }

char* PX_get_record(pxdoc_t* pxdoc, int recno, char* data) {
    SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_record, nullptr, pxdoc, recno, data);
}

int PX_get_data_short(pxdoc_t* pxdoc, char* data, int len, short int* value) {
    SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_data_short, -1, pxdoc, data, len, value);
}

int PX_get_data_long(pxdoc_t* pxdoc, char* data, int len, long* value) {
    SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_data_long, -1, pxdoc, data, len, value);
}

int PX_get_data_double(pxdoc_t* pxdoc, char* data, int len, double* value) {
    SYSTEM_LIBRARY_CALL(pxLibrary(), PX_get_data_double, -1, pxdoc, data, len, value);
}

} // extern "C"
