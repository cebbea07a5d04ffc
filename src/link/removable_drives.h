#pragma once
// The removable drives an update set can be written to: mounted volumes
// whose block device (or the disk it is a partition of) the kernel marks as
// removable in "<sys>/block/<disk>/removable". Volumes that are not ready or
// are mounted read-only are left out.
#include <QList>
#include <QString>

namespace usbset {

struct removable_drive {
    QString root;  // mount point
    QString label;
    QString file_system;
};

// "%s(%s) - %s": root, label and file system.
QString drive_entry_text(const removable_drive& drive);

// Whether the kernel marks the block device ("/dev/sdb1", "sdb") or the
// disk it belongs to as removable; sys_root is "/sys" but for tests.
bool is_removable_device(const QString& device, const QString& sys_root = QStringLiteral("/sys"));

QList<removable_drive> system_removable_drives();

}  // namespace usbset
