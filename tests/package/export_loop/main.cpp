// The other program of the killed-export tests:
//   package_export_loop FOLDER PATH once       exports once and exits
//   package_export_loop FOLDER PATH loop AT    exports until killed, printing
//                                              "inside" in each export once
//                                              AT (0 to 1) of it is written
//   package_export_loop FOLDER PATH pause AT   exports, prints "inside" once
//                                              AT of it is written and waits
//                                              there, in the write, to be killed
// FOLDER is the program's folder (its "prj_tmp" the work folder); the project
// has an image/text region with a few large content files, made there.
#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/services.h"
#include "platform/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    plat::setProgramFolder(folder);
    services().prj_tmp_path = folder + QStringLiteral("prj_tmp/");
    QDir().mkpath(services().prj_tmp_path);
    destroy_media_edt();
    ensure_media_edt();
    screen_struct* s = current_screen();
    if (!add_program(s) || !add_window(s, REGION_IMAGE_TEXT)) return 3;
    // Bytes that do not compress, so that each export takes a while.
    QRandomGenerator random(7);
    for (int i = 0; i < 4; ++i) {
        const QString content = folder + QStringLiteral("picture_%1.bmp").arg(i);
        QByteArray bytes(512 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(content);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !add_file(s, content)) return 3;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QByteArray mode = argv[3];
    if (mode == "once") return export_project_package(*s, target).ok ? 0 : 1;
    if (argc != 5 || (mode != "loop" && mode != "pause")) return 2;
    const double at = QByteArray(argv[4]).toDouble();
    bool told = false;
    const auto progress = [&](double done) {
        // At 1 the archive is in place: "pause" waits only inside the write.
        if (told || done < at || (mode == "pause" && done >= 1)) return;
        told = true;
        std::printf("inside\n");
        std::fflush(stdout);
        if (mode == "pause")
            for (;;) ::pause();
    };
    for (;;) {
        told = false;
        if (!export_project_package(*s, target, progress).ok) return 1;
    }
}
