/*
 * Lists the writable mounted volumes whose block device sysfs marks as removable, and rechecks a
 * listed drive before writing to it. system_removable_drives filters QStorageInfo volumes through
 * is_removable_device and stores each root's st_dev from device_of. system_mount_check later
 * compares the root's device at that moment with the stored one, and tells a plain folder from a
 * mount point by comparing with its parent.
 */
#include "link/removable_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace usbset {

QString drive_entry_text(const removable_drive& drive) {
    return QStringLiteral("%1(%2) - %3").arg(drive.root, drive.label, drive.file_system);
}

// For "/dev/sdb1" there is no block/sdb1 entry, so the loop finds block/sdb/sdb1 and reads
// block/sdb/removable.
bool is_removable_device(const QString& device, const QString& sys_root) {
    // Device links (by-uuid, by-label) lead to the node the kernel names.
    const QString real = QFileInfo(device).canonicalFilePath();
    // When the path cannot be resolved, the given name is used as it stands.
    const QString name = QFileInfo(real.isEmpty() ? device : real).fileName();
    // Rejecting "." and ".." keeps the lookups inside the block folder.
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
    // The file's content must be "1" once its trailing newline is trimmed; an unreadable file
    // counts as not removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

QList<removable_drive> system_removable_drives() {
    QList<removable_drive> drives;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly()) continue;
        if (!is_removable_device(QString::fromLocal8Bit(v.device()))) continue;
        // device is 0 when stat fails on the root.
        drives.append({v.rootPath(), v.name(), QString::fromLatin1(v.fileSystemType()), device_of(v.rootPath())});
    }
    return drives;
}

quint64 device_of(const QString& path) {
    struct stat st;
    if (path.isEmpty() || ::stat(plat::file_name_bytes(path).constData(), &st) != 0) return 0;
    return quint64(st.st_dev);
}

drive_state system_mount_check(const removable_drive& drive) {
    if (drive.root.isEmpty()) return drive_state::gone;
    const QByteArray root = plat::file_name_bytes(drive.root);
    struct stat here, parent;
    if (::stat(root.constData(), &here) != 0 || !S_ISDIR(here.st_mode)) return drive_state::gone;
    if (::stat((root + "/..").constData(), &parent) != 0) return drive_state::gone;
    // The root of a file system whose device is the one listed; "/" is
    // its own parent and never a drive.
    if (quint64(here.st_dev) != drive.device || here.st_dev == parent.st_dev) return drive_state::gone;
    struct statvfs fs;
    if (::statvfs(root.constData(), &fs) != 0) return drive_state::gone;
    // A drive is read_only if it is mounted read-only or if this process lacks write access to its
    // root.
    if ((fs.f_flag & ST_RDONLY) != 0 || ::access(root.constData(), W_OK) != 0) return drive_state::read_only;
    return drive_state::mounted;
}

}  // namespace usbset
