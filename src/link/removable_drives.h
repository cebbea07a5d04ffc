#pragma once
// The removable drives an update set can be written to: mounted volumes
// whose block device (or the disk it is a partition of) the kernel marks as
// removable in "<sys>/block/<disk>/removable". Volumes that are not ready or
// are mounted read-only are left out.
//
// A drive can go between its listing and the write: what is written goes
// only to a root that is still a mount point of the device listed there (a
// bare mount-point folder has its parent's device) and takes writes.
#include <QList>
#include <QString>
#include <functional>

namespace usbset {

struct removable_drive {
    QString root;  // mount point
    QString label;
    QString file_system;
    quint64 device = 0;  // of the root when listed (st_dev)
};

enum class drive_state { mounted, gone, read_only };
using mount_check = std::function<drive_state(const removable_drive& drive)>;
// The drive as the system has it now: mounted at its root with its device
// and writable, read-only, or gone.
drive_state system_mount_check(const removable_drive& drive);
// The device (st_dev) of what the path reaches; 0 when nothing.
quint64 device_of(const QString& path);

// "%s(%s) - %s": root, label and file system.
QString drive_entry_text(const removable_drive& drive);

// Whether the kernel marks the block device ("/dev/sdb1", "sdb") or the
// disk it belongs to as removable; sys_root is "/sys" but for tests.
bool is_removable_device(const QString& device, const QString& sys_root = QStringLiteral("/sys"));

QList<removable_drive> system_removable_drives();

}  // namespace usbset
