// The other program of the atomic save tests:
//   atomic_save_child hold PATH TEXT   a streamed save of PATH: writes TEXT,
//                                      prints "ready", and commits when a line
//                                      comes on its input
//   atomic_save_child save PATH TEXT   one whole-file save
//   atomic_save_child beside PATH TEXT prints "ready", and when a line comes
//                                      writes TEXT beside PATH as PATH_<n>
//                                      (never over a file) and prints its name
//   atomic_save_child lock PATH -      takes the lock of a save of PATH at
//                                      once; prints "held" and lets go when a
//                                      line comes, or "busy", or the failure
// The saves print "saved" or the failure's text. It takes its locale from the
// environment, as any program on the platform layer may. PATH is taken as
// the bytes it is.
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/folder_lock.h"

#include <QString>

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc != 4) return 2;
    const QString path = plat::file_name_text(argv[2]);
    const QByteArray text = argv[3];
    QString error;
    bool ok = false;
    const auto wait_for_line = [] {
        char line[16];
        return std::fgets(line, sizeof line, stdin) != nullptr;
    };
    if (std::strcmp(argv[1], "lock") == 0) {
        const plat::SaveLock lock(plat::real_file_path(path), 0);
        if (lock.held()) {
            std::printf("held\n");
            std::fflush(stdout);
            wait_for_line();
        } else {
            std::printf("%s\n", lock.busy() ? "busy" : plat::system_reason(lock.failure()).toLocal8Bit().constData());
        }
        return 0;
    }
    if (std::strcmp(argv[1], "beside") == 0) {
        std::printf("ready\n");
        std::fflush(stdout);
        if (!wait_for_line()) return 3;
        const QString written =
            plat::write_new_file_atomically([&](int n) { return path + QLatin1Char('_') + QString::number(n); }, text, &error);
        std::printf("%s\n", written.isEmpty() ? error.toLocal8Bit().constData() : plat::file_name_bytes(written).constData());
        return written.isEmpty() ? 1 : 0;
    }
    if (std::strcmp(argv[1], "save") == 0) {
        ok = plat::write_file_atomically(path, text, &error);
    } else if (std::strcmp(argv[1], "hold") == 0) {
        plat::AtomicFile file(path);
        if (file.open() && file.device()->write(text) == text.size()) {
            std::printf("ready\n");
            std::fflush(stdout);
            if (!wait_for_line()) return 3;
        }
        ok = file.commit();
        error = file.error();
    } else {
        return 2;
    }
    std::printf("%s\n", ok ? "saved" : error.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
