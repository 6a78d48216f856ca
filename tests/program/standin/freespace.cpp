// Preloaded into a program run, it makes the file system report the free
// space a test writes into the file named by CORVIX_FREE_SPACE_FILE (a number
// of bytes; read at every query, so the test can fill and empty the disk while
// the program runs). Without the variable or the file, the real answer.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/statvfs.h>

namespace {

template <typename Buf>
void forceFree(Buf* buf) {
    const char* name = std::getenv("CORVIX_FREE_SPACE_FILE");
    if (!name || buf->f_frsize == 0) return;
    FILE* f = std::fopen(name, "r");
    if (!f) return;
    unsigned long long bytes = 0;
    if (std::fscanf(f, "%llu", &bytes) == 1) {
        buf->f_bavail = bytes / buf->f_frsize;
        buf->f_bfree = buf->f_bavail;
    }
    std::fclose(f);
}

} // namespace

extern "C" {

int statvfs(const char* path, struct statvfs* buf) noexcept {
    using Real = int (*)(const char*, struct statvfs*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs"));
    const int r = real ? real(path, buf) : -1;
    if (r == 0) forceFree(buf);
    return r;
}

int statvfs64(const char* path, struct statvfs64* buf) noexcept {
    using Real = int (*)(const char*, struct statvfs64*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs64"));
    const int r = real ? real(path, buf) : -1;
    if (r == 0) forceFree(buf);
    return r;
}

}
