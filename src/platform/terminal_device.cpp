#include "platform/terminal_device.h"

#include "platform/file_names.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {

namespace {
// Linux's device numbers: major 4 below minor 64 are the virtual consoles
// (the serial ports start at 64); major 5 holds /dev/tty, /dev/console,
// /dev/ptmx and ttyprintk.
bool never_a_serial_line(unsigned maj, unsigned min) { return (maj == 4 && min < 64) || maj == 5; }

// Unix98 pseudo-terminal serial ends (devpts): majors 136 to 143.
bool pseudo_terminal(unsigned maj) { return maj >= 136 && maj <= 143; }

bool tty_subsystem(const QString& sysfs_root, unsigned maj, unsigned min) {
    const QByteArray link = plat::file_name_bytes(
        sysfs_root + QStringLiteral("/dev/char/%1:%2/subsystem").arg(QString::number(maj), QString::number(min)));
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0) return false;
    const QByteArray t(target, n);
    return t == "tty" || t.endsWith("/tty");
}
}  // namespace

terminal_check check_terminal_device(const QString& path, const QString& sysfs_root) {
    if (!path.startsWith(QLatin1Char('/'))) return terminal_check::missing;
    const QByteArray native = plat::file_name_bytes(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno == EACCES ? terminal_check::no_permission : terminal_check::missing;
    if (!S_ISCHR(st.st_mode)) return terminal_check::not_a_terminal;
    const unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
    if (never_a_serial_line(maj, min)) return terminal_check::not_a_terminal;
    if (!pseudo_terminal(maj) && !tty_subsystem(sysfs_root, maj, min)) return terminal_check::not_a_terminal;
    // A link opens its port for reading and writing.
    if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return errno == ENOENT ? terminal_check::missing : terminal_check::no_permission;
    return terminal_check::serial_line;
}

}  // namespace plat
