#pragma once
// Whether a path names a terminal device that a serial link may open, decided
// without opening it: opening a serial line raises its DTR and RTS lines,
// which resets some boards. The path (links such as /dev/serial/by-id/... are
// followed) must be a character device of the tty subsystem, as sysfs tells
// by /sys/dev/char/MAJOR:MINOR/subsystem, or a pseudo-terminal's serial end
// (devpts has no sysfs entry; its device numbers tell). Never a serial line:
// /dev/tty (the caller's own terminal), /dev/console, /dev/ptmx and the other
// alternate terminals of major 5, and the virtual consoles. A serial line the
// user may not both read and write is refused as such, so that the operator
// is told to ask for the permission rather than that it is no port.
#include <QString>

namespace plat {

enum class terminal_check {
    serial_line,
    missing,         // nothing there, or not an absolute path
    not_a_terminal,  // a file, folder, pipe, disk, /dev/null, /dev/tty ...
    no_permission    // a serial line (or a path) the user may not open
};

// sysfs_root: where sysfs is mounted; tests give a tree of their own.
terminal_check check_terminal_device(const QString& path, const QString& sysfs_root = QStringLiteral("/sys"));

}  // namespace plat
