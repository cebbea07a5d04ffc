#include "platform/terminal_device.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {

namespace {
// Linux's device numbers: major 4 below minor 64 are the virtual consoles
// (the serial ports start at 64), major 5 minors 0 to 2 are /dev/tty,
// /dev/console and /dev/ptmx.
bool never_a_serial_line(dev_t device) {
    const unsigned maj = major(device), min = minor(device);
    return (maj == 4 && min < 64) || (maj == 5 && min <= 2);
}

bool acceptable_node(const struct stat& st) { return S_ISCHR(st.st_mode) && !never_a_serial_line(st.st_rdev); }
}  // namespace

bool is_terminal_device(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !acceptable_node(st)) return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The node may have been swapped between the two looks: ask the open one.
    struct stat opened {};
    const bool terminal = ::fstat(fd, &opened) == 0 && acceptable_node(opened) && ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

}  // namespace plat
