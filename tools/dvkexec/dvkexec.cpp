// Stand-in for the host program's library "dvkExec.dll". A real host would
// learn the editor's window from these calls; this one only writes each call
// as a line into the file named by DVK_EXEC_LOG, so that tests can see them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define DVK_API extern "C" __attribute__((visibility("default")))

namespace {
void record(const char* line) {
    const char* path = std::getenv("DVK_EXEC_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fputs(line, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
const char* safe(const char* s) { return s ? s : "(null)"; }
}  // namespace

DVK_API int dvkPrepare(std::uintptr_t window, std::uintptr_t application, int number) {
    char line[256];
    std::snprintf(line, sizeof line, "dvkPrepare %llu %llu %d", (unsigned long long)window,
                  (unsigned long long)application, number);
    record(line);
    return 1;
}

DVK_API int dvkSendMessage(int number, std::uintptr_t window, const char* text, std::uintptr_t application,
                           const char* text2) {
    char line[512];
    std::snprintf(line, sizeof line, "dvkSendMessage %d %llu %.64s %llu %.64s", number, (unsigned long long)window,
                  safe(text), (unsigned long long)application, safe(text2));
    record(line);
    return 1;
}
