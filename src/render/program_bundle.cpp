#include "render/program_bundle.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "render/fixed_items.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/program_file.h"
#include "render/render_messages.h"

using namespace render;

namespace {

QString bundle_path_of(const QString& prgPath) {
    const QFileInfo fi(prgPath);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".prz");
}

QString failed(const QString& path) { return file_failed_message(path); }

// A file the bundle takes in that cannot be read, with the reason when there is one.
void unreadable(const QString& path) {
    const QString why = plat::read_failure(path);
    show_failure(cannot_open_message(why.isEmpty() ? path : why));
}

}  // namespace

bool pack_program_bundle(const QString& program_file_path) {
    const QString przPath = bundle_path_of(program_file_path);
    QFile::remove(przPath);

    QFile prg(program_file_path);
    if (!prg.open(QIODevice::ReadOnly)) {
        unreadable(program_file_path);
        return false;
    }
    const QByteArray program = prg.readAll();
    prg.close();

    if (program.size() < kProgramHeadSize) {
        show_message(failed(przPath));
        return false;
    }
    // The first item starts right after the table, so a file with anything
    // after its table would shift every item away from its offset.
    const int count = int(qint8(program[161]));
    if (count < 0 || count > kMaxEntries || program.size() != kProgramHeadSize + qsizetype(count) * kEntrySize) {
        show_message(failed(przPath));
        return false;
    }

    const QString dir = QFileInfo(program_file_path).path() + u'/';
    QByteArray bundle = program.left(kProgramHeadSize);
    std::vector<std::pair<QString, qint64>> items;
    std::uint32_t offset = std::uint32_t(program.size());
    for (int i = 0; i < count; ++i) {
        QByteArray entry = program.mid(kProgramHeadSize + qsizetype(i) * kEntrySize, kEntrySize);
        if (entry[14] == 1) {
            const QByteArray name = entry.mid(16, 16);
            const qsizetype nul = name.indexOf('\0');
            const QString path = dir + QString::fromLatin1(nul < 0 ? name : name.left(nul));
            const QFileInfo fi(path);
            // A name that would leave the folder, or a missing item, makes the
            // bundle useless to the controller: refuse it.
            if (name.contains('/') || name.contains('\\') || !fi.isFile()) {
                unreadable(path);
                return false;
            }
            items.emplace_back(path, fi.size());
            entry[14] = 2;
            putBe32(entry, 16, offset);
            offset += std::uint32_t(fi.size());
        }
        bundle += entry;
    }

    bundle.reserve(offset);
    for (const auto& [path, size] : items) {
        QFile item(path);
        if (!item.open(QIODevice::ReadOnly)) {
            unreadable(path);
            return false;
        }
        const QByteArray bytes = item.readAll();
        bundle += bytes;
        // The offsets were taken from the sizes; content that differs would
        // make every later offset wrong.
        if (item.error() != QFileDevice::NoError || bytes.size() != size) {
            unreadable(path);
            return false;
        }
    }

    bundle[kCheckOffset] = char(xorOf(bundle, kCheckOffset));
    QString error;
    if (!save_play_file(przPath, bundle, &error)) {
        show_failure(file_failed_message(przPath, error));
        return false;
    }
    return true;
}
