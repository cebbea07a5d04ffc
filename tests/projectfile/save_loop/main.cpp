// Saves the large project for the tests and the campaign that kill a save:
//   project_save_loop TAG PATH once        saves once and exits
//   project_save_loop TAG PATH stop STEP   saves, prints STEP ("opened",
//                                          "written", "synced", "renamed")
//                                          once the save reaches it and waits
//                                          there to be killed
//   project_save_loop TAG PATH loop        prints "ready" once the project is
//                                          built, then saves until it is killed
#include "big_project.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"
#include "save_stops.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    QTemporaryDir folder;
    plat::setProgramFolder(folder.path() + "/");
    build_big_project(QString::fromLocal8Bit(argv[1]));
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QByteArray mode = argv[3];
    if (mode == "once") return write_project_file(*current_screen(), path).ok ? 0 : 1;
    if (mode == "stop") {
        if (argc != 5 || !save_stops::stop_at_save_step(argv[4])) return 2;
        write_project_file(*current_screen(), path);
        return 3;  // the step never came
    }
    if (mode != "loop") return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        if (!write_project_file(*current_screen(), path).ok) return 1;
}
