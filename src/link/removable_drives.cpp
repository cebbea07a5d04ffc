#include "link/removable_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace usbset {

QString drive_entry_text(const removable_drive& drive) {
    return QStringLiteral("%1(%2) - %3").arg(drive.root, drive.label, drive.file_system);
}

bool is_removable_device(const QString& device, const QString& sys_root) {
    // Device links (by-uuid, by-label) lead to the node the kernel names.
    const QString real = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(real.isEmpty() ? device : real).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    const QDir block(sys_root + QStringLiteral("/block"));
    // A whole disk has its own entry; a partition is a folder inside its disk's.
    QString disk;
    if (block.exists(name)) {
        disk = name;
    } else {
        for (const QString& candidate : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo(block.filePath(candidate + QLatin1Char('/') + name)).isDir()) {
                disk = candidate;
                break;
            }
    }
    if (disk.isEmpty()) return false;
    QFile flag(block.filePath(disk + QStringLiteral("/removable")));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

QList<removable_drive> system_removable_drives() {
    QList<removable_drive> drives;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly()) continue;
        if (!is_removable_device(QString::fromLocal8Bit(v.device()))) continue;
        drives.append({v.rootPath(), v.name(), QString::fromLatin1(v.fileSystemType())});
    }
    return drives;
}

}  // namespace usbset
