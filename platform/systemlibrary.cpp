/*
 * Opens a shared library when a symbol is first asked of it and looks up names in it, under one
 * lock.
 */
#include "platform/systemlibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace platform {

void* SystemLibrary::symbol(const char* name) {
    std::lock_guard<std::mutex> guard(lock_);
    // failed_ keeps a missing library from being tried and reported again.
    if (!handle_ && !failed_) {
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            failed_ = true;
            const char* why = ::dlerror();
            std::fprintf(stderr, "%s cannot be loaded: %s\n", soname_, why ? why : "not found");
        }
    }
    if (!handle_) return nullptr;
    void* address = ::dlsym(handle_, name);
    if (!address) std::fprintf(stderr, "%s has no %s\n", soname_, name);
    return address;
}

} // namespace platform
