// The other program of the killed-export tests and campaign:
//   package_export_loop FOLDER PATH once       exports once and exits
//   package_export_loop FOLDER PATH pause AT   exports, prints "inside" once
//                                              AT (0 to 1) of the archive is
//                                              written and waits there, in the
//                                              write, to be killed
//   package_export_loop FOLDER PATH stop STEP  exports, prints STEP ("opened",
//                                              "written", "synced", "renamed")
//                                              once the save reaches it and
//                                              waits there to be killed
//   package_export_loop FOLDER PATH loop AT    exports until killed, printing
//                                              "inside" in each export once AT
//                                              of it is written
// FOLDER is the program's folder (its "prj_tmp" the work folder); the project
// has an image/text region with a few large content files, made there.
#include "content_project.h"
#include "model/package/project_package.h"
#include "save_stops.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    if (!build_content_project(folder, 4, 512 * 1024, 7)) return 3;
    screen_struct* s = current_screen();
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QByteArray mode = argv[3];
    if (mode == "once") return export_project_package(*s, target).ok ? 0 : 1;
    if (argc != 5) return 2;
    if (mode == "stop") {
        if (!save_stops::stop_at_save_step(argv[4])) return 2;
        export_project_package(*s, target);
        return 4;  // the step never came
    }
    if (mode != "loop" && mode != "pause") return 2;
    const double at = QByteArray(argv[4]).toDouble();
    bool told = false;
    const auto progress = [&](double done) {
        // At 1 the archive is in place: "pause" waits only inside the write.
        if (told || done < at || (mode == "pause" && done >= 1)) return;
        if (mode == "pause") save_stops::stop_here("inside");
        told = true;
        std::printf("inside\n");
        std::fflush(stdout);
    };
    for (;;) {
        told = false;
        if (!export_project_package(*s, target, progress).ok) return 1;
    }
}
