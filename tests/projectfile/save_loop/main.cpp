// Saves the large project for the kill-during-save test:
//   project_save_loop TAG PATH once   saves once and exits
//   project_save_loop TAG PATH loop   prints "ready" once the project is
//                                     built, then saves until it is killed
#include "big_project.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    QTemporaryDir folder;
    plat::setProgramFolder(folder.path() + "/");
    build_big_project(QString::fromLocal8Bit(argv[1]));
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (qstrcmp(argv[3], "once") == 0) return write_project_file(*current_screen(), path).ok ? 0 : 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        if (!write_project_file(*current_screen(), path).ok) return 1;
}
