// A program that starts a picture read and is killed during it: the tests
// find whether its reader ends with it. It reads the picture file given,
// stops its reader at once when asked ("stop": the reader hangs), prints
// "reading" once the read is under way and then waits for ever.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/picture/picture_reader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    plat::picture_request request;
    request.path = QString::fromLocal8Bit(argv[1]);
    request.shown = QSize(16, 16);
    request.wall_ms = 600000;
    plat::picture_read read(request);
    if (QByteArray(argv[2]) == "stop") {
        // Its one child is the reader.
        const QByteArray parent = QByteArray::number(qint64(getpid()));
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1] == parent) kill(pid_t(entry.toLongLong()), SIGSTOP);
        }
    }
    QImage frame;
    int index = 0;
    read.next(&frame, &index, [] {
        std::puts("reading");
        std::fflush(stdout);
        for (;;) pause();
        return true;
    });
    return 1;
}
