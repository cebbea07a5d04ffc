// Loaded ahead of the C library (LD_PRELOAD) into a program under test, this
// gives it the file systems the test machine does not have. What fails is
// read from the environment:
//   LED_FAULT_NO_RENAME_NOREPLACE=1  renameat2 with RENAME_NOREPLACE: EINVAL
//   LED_FAULT_NO_LINK=1              link, linkat: EPERM (as on FAT)
//   LED_FAULT_SLOW_RENAME_MS=N       rename takes N ms more (a slow share)
//   LED_FAULT_NO_LOCKS=P1:P2...      flock on a file whose path starts with
//                                    one of them: ENOLCK
//   LED_FAULT_UNREADABLE=F           opening the folder F (open, openat,
//                                    opendir): EACCES, as for a user without
//                                    the right to read it (mode 0333)
// Everything else goes to the C library as it came.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

template <typename F> F next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v && std::strcmp(v, "0") != 0;
}

std::string without_trailing_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool unreadable(const char* path, int flags) {
    const char* folder = std::getenv("LED_FAULT_UNREADABLE");
    if (!folder || !*folder || !path) return false;
    const int mode = flags & O_ACCMODE;
    // Opening to read it, or to lock it (O_RDONLY, with or without O_DIRECTORY).
    return mode == O_RDONLY && (flags & O_PATH) == 0 &&
           without_trailing_slash(path) == without_trailing_slash(folder);
}

bool without_locks(int fd) {
    const char* prefixes = std::getenv("LED_FAULT_NO_LOCKS");
    if (!prefixes || !*prefixes) return false;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = 0;
    for (const char* p = prefixes; *p;) {
        const char* end = std::strchr(p, ':');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        if (len > 0 && std::strncmp(target, p, len) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

mode_t mode_of(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0; }

int opened(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode) {
    if (unreadable(path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return opened(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return opened(real, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (path[0] == '/' && unreadable(path, flags)) {
        errno = EACCES;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

DIR* opendir(const char* path) {
    if (unreadable(path, O_RDONLY)) {
        errno = EACCES;
        return nullptr;
    }
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    return real(path);
}

int flock(int fd, int operation) {
    if ((operation & (LOCK_SH | LOCK_EX)) && without_locks(fd)) {
        errno = ENOLCK;
        return -1;
    }
    static const auto real = next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    if ((flags & RENAME_NOREPLACE) && set("LED_FAULT_NO_RENAME_NOREPLACE")) {
        errno = EINVAL;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
    if (const char* ms = std::getenv("LED_FAULT_SLOW_RENAME_MS")) ::usleep(useconds_t(std::atoi(ms)) * 1000);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int link(const char* from, const char* to) {
    if (set("LED_FAULT_NO_LINK")) {
        errno = EPERM;
        return -1;
    }
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if (set("LED_FAULT_NO_LINK")) {
        errno = EPERM;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
