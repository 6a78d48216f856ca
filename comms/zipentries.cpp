// The ZIP library's functions the FTP archives use, opened at the first
// call (platform/systemlibrary.h): it and the crypto library it brings are
// loaded only by a run that packs or unpacks an archive. Without it no
// archive opens (ZIP_ER_INTERNAL).
#include <zip.h>

#include "platform/systemlibrary.h"

namespace {

// Defines libzip's own function names as thin forwarders: code written against zip.h calls these,
// and each one hands its arguments to the function of the same name found in the library at run
// time. All of them go through the one SystemLibrary object held here. Where the library can't be
// used, a call gives that function's usual failure result, so callers need no separate check for
// it and take their ordinary error path.
platform::SystemLibrary& zipLibrary() {
    static platform::SystemLibrary library(CORVIX_ZIP_SONAME);
    return library;
}

} // namespace

extern "C" {

zip_t* zip_open(const char* path, int flags, int* errorp) {
    // Looked up once and kept for the life of the process, so a failed lookup is not tried again.
    // The forwarding is written out here because a failure must also reach the caller through
    // errorp, which may be null.
    static const auto real = zipLibrary().function<decltype(zip_open)>("zip_open");
    if (!real) {
        if (errorp) *errorp = ZIP_ER_INTERNAL;
        return nullptr;
    }
    return real(path, flags, errorp);
}

int zip_close(zip_t* archive) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_close, -1, archive); }

void zip_discard(zip_t* archive) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_discard, , archive); }

int zip_error_code_zip(const zip_error_t* error) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_error_code_zip, ZIP_ER_INTERNAL, error);
}

// libzip reports success here as 0, so the fallback has to be a nonzero error code.
int zip_fclose(zip_file_t* file) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_fclose, ZIP_ER_INTERNAL, file); }

zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_file_add, -1, archive, name, source, flags);
}

zip_error_t* zip_file_get_error(zip_file_t* file) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_file_get_error, nullptr, file);
}

int zip_file_set_encryption(zip_t* archive, zip_uint64_t index, zip_uint16_t method, const char* password) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_file_set_encryption, -1, archive, index, method, password);
}

zip_file_t* zip_fopen_index_encrypted(zip_t* archive, zip_uint64_t index, zip_flags_t flags, const char* password) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_fopen_index_encrypted, nullptr, archive, index, flags, password);
}

// The fallback is -1 because 0 would read as the end of the entry and pass for an empty file.
zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t length) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_fread, -1, file, buffer, length);
}

zip_error_t* zip_get_error(zip_t* archive) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_get_error, nullptr, archive); }

const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_get_name, nullptr, archive, index, flags);
}

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_get_num_entries, -1, archive, flags);
}

zip_source_t* zip_source_file(zip_t* archive, const char* name, zip_uint64_t start, zip_int64_t length) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_source_file, nullptr, archive, name, start, length);
}

void zip_source_free(zip_source_t* source) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_source_free, , source); }

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_stat_index, -1, archive, index, flags, stat);
}

void zip_stat_init(zip_stat_t* stat) { SYSTEM_LIBRARY_CALL(zipLibrary(), zip_stat_init, , stat); }

// Falls back to a readable text instead of null, so that a message can be built from the result
// either way.
const char* zip_strerror(zip_t* archive) {
    SYSTEM_LIBRARY_CALL(zipLibrary(), zip_strerror, "the ZIP library is not installed", archive);
}

} // extern "C"
