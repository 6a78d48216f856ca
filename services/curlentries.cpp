// The transfer library's functions the program calls (mail, FTP, TFTP),
// opened at the first call (platform/systemlibrary.h). Without the library
// a transfer cannot start: no handle, CURLE_FAILED_INIT.
#define CURL_DISABLE_TYPECHECK
#include <cstdarg>
#include <curl/curl.h>

#include "platform/systemlibrary.h"

namespace {

platform::SystemLibrary& curlLibrary() {
    static platform::SystemLibrary library(CORVIX_CURL_SONAME);
    return library;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) { SYSTEM_LIBRARY_CALL(curlLibrary(), curl_global_init, CURLE_FAILED_INIT, flags); }

CURL* curl_easy_init() { SYSTEM_LIBRARY_CALL(curlLibrary(), curl_easy_init, nullptr); }

void curl_easy_cleanup(CURL* curl) {
    if (curl) SYSTEM_LIBRARY_CALL(curlLibrary(), curl_easy_cleanup, , curl);
}

void curl_easy_reset(CURL* curl) {
    if (curl) SYSTEM_LIBRARY_CALL(curlLibrary(), curl_easy_reset, , curl);
}

CURLcode curl_easy_perform(CURL* curl) { SYSTEM_LIBRARY_CALL(curlLibrary(), curl_easy_perform, CURLE_FAILED_INIT, curl); }

const char* curl_easy_strerror(CURLcode code) {
    SYSTEM_LIBRARY_CALL(curlLibrary(), curl_easy_strerror, "the transfer library is not installed", code);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    SYSTEM_LIBRARY_CALL(curlLibrary(), curl_slist_append, nullptr, list, text);
}

void curl_slist_free_all(curl_slist* list) {
    if (list) SYSTEM_LIBRARY_CALL(curlLibrary(), curl_slist_free_all, , list);
}

// An option's value is a long, a pointer, a function or a 64-bit offset by
// the option's number range; each is passed on as the type it was given.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto real = curlLibrary().function<CURLcode(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = real(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = real(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = real(curl, option, va_arg(args, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = real(curl, option, va_arg(args, curl_off_t));
    } else {
        rc = real(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// Every kind of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto real = curlLibrary().function<CURLcode(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* answer = va_arg(args, void*);
    va_end(args);
    return real(curl, info, answer);
}

} // extern "C"
