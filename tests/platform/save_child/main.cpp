// The other program of the atomic save tests:
//   atomic_save_child hold PATH TEXT   a streamed save of PATH: writes TEXT,
//                                      prints "ready", and commits when a line
//                                      comes on its input
//   atomic_save_child save PATH TEXT   one whole-file save
// Each prints "saved" or the failure's text. It takes its locale from the
// environment, as any program on the platform layer may.
#include "platform/atomic_file.h"

#include <QString>

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc != 4) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QByteArray text = argv[3];
    QString error;
    bool ok = false;
    if (std::strcmp(argv[1], "save") == 0) {
        ok = plat::write_file_atomically(path, text, &error);
    } else if (std::strcmp(argv[1], "hold") == 0) {
        plat::AtomicFile file(path);
        if (file.open() && file.device()->write(text) == text.size()) {
            std::printf("ready\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin)) return 3;
        }
        ok = file.commit();
        error = file.error();
    } else {
        return 2;
    }
    std::printf("%s\n", ok ? "saved" : error.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
