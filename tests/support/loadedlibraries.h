#pragma once
// Whether a shared library is mapped into this process: one whose file name
// begins with `stem` ("libcurl.so").
#include <cstring>
#include <link.h>

namespace testsupport {

inline bool libraryLoaded(const char* stem) {
    struct Search {
        const char* stem;
        bool found;
    } search{stem, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (slash && std::strncmp(slash + 1, s->stem, std::strlen(s->stem)) == 0) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace testsupport
