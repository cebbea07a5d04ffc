#pragma once
// Whether a path names a terminal device that a serial link may open: a
// character device (links such as /dev/serial/by-id/... are followed) that,
// opened read-only without becoming the controlling terminal and without
// blocking, says it is a terminal. A serial adapter, a built-in port and a
// pseudo-terminal pass; a file, a folder, a pipe, a disk or /dev/null do
// not, nor do the terminals that are never a serial line: /dev/tty (the
// caller's own terminal), /dev/console, /dev/ptmx and the virtual consoles.
// Nothing is ever opened for writing here, and a path that is not such a
// character device is not opened at all.
#include <QString>

namespace plat {

bool is_terminal_device(const QString& path);

}  // namespace plat
