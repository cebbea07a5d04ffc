#pragma once
// A project for the package export's tests and benchmark: one program with
// an image/text region naming `count` pictures of `bytes` random bytes each
// (they do not compress, so an export takes its time), made in `folder`, the
// program's folder, whose "prj_tmp/" is the work folder. Needs the model's
// root (made here anew); false when a file could not be made.
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

inline bool build_content_project(const QString& folder, int count, qint64 bytes, quint32 seed) {
    plat::setProgramFolder(folder);
    services().prj_tmp_path = folder + QStringLiteral("prj_tmp/");
    QDir().mkpath(services().prj_tmp_path);
    destroy_media_edt();
    ensure_media_edt();
    screen_struct* s = current_screen();
    if (!add_program(s) || !add_window(s, REGION_IMAGE_TEXT)) return false;
    QRandomGenerator random(seed);
    QByteArray block(qsizetype(std::min<qint64>(bytes, 1 << 20)), Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const QString content = folder + QStringLiteral("picture_%1.bmp").arg(i);
        QFile f(content);
        if (!f.open(QIODevice::WriteOnly)) return false;
        for (qint64 written = 0; written < bytes; written += block.size()) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            if (f.write(block.constData(), std::min<qint64>(block.size(), bytes - written)) <= 0) return false;
        }
        f.close();
        if (!add_file(s, content)) return false;
    }
    return true;
}
