#pragma once
// System libraries the program calls only now and then (the transfer
// library, the PostgreSQL client, the Paradox reader) are opened at their
// first call, not at start: each brings a tree of libraries of its own
// (TLS, Kerberos, LDAP, GLib …) whose loading and linking was a large share
// of every start, though most runs never call them. The folders that call
// one define its functions as small entries of the same name that open the
// library once and call on through what it exports (SYSTEM_LIBRARY_CALL).
//
// A library that cannot be opened, or lacks a function, is named once on
// the error output; its entries then answer the failure their own library
// answers (a null handle, an error code), so callers take the path they
// take when the library refuses. It stays open until the process ends.
// Safe from any thread.

#include <mutex>
#include <type_traits>

namespace platform {

class SystemLibrary {
public:
    // `soname`: the name the dynamic linker finds it by ("libcurl.so.4").
    explicit SystemLibrary(const char* soname) : soname_(soname) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The address of `name`, opening the library on the first call; nullptr
    // when the library or the function is missing.
    void* symbol(const char* name);
    template <typename Fn>
    Fn* function(const char* name) {
        return reinterpret_cast<Fn*>(symbol(name));
    }
    const char* soname() const { return soname_; }

private:
    const char* soname_;
    std::mutex lock_;
    void* handle_ = nullptr;
    bool failed_ = false;
};

} // namespace platform

// In an entry defined with the library's own declaration: calls the
// library's function of the same name with the arguments, or answers
// `failure` when it cannot be reached. Looked up once per entry.
#define SYSTEM_LIBRARY_CALL(library, name, failure, ...)                                          \
    do {                                                                                          \
        static decltype(&name) const real_ = (library).function<std::remove_pointer_t<decltype(&name)>>(#name); \
        if (!real_) return failure;                                                               \
        return real_(__VA_ARGS__);                                                                \
    } while (false)
