// The other program of the killed-export test:
//   package_export_loop FOLDER PATH once   exports once and exits
//   package_export_loop FOLDER PATH loop   prints "ready" once the project is
//                                          built, then exports until killed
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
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
    if (qstrcmp(argv[3], "once") == 0) return export_project_package(*s, target).ok ? 0 : 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        if (!export_project_package(*s, target).ok) return 1;
}
