// Which paths a serial link may open: serial lines only, decided without
// opening anything (opening a serial line raises DTR and RTS, which resets
// some boards), and a line the user may not open refused as such.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/terminal_device.h"

namespace plat {
void PrintTo(terminal_check c, std::ostream* os) {
    const char* names[] = {"serial_line", "missing", "not_a_terminal", "no_permission"};
    *os << names[int(c)];
}
}  // namespace plat

using plat::check_terminal_device;
using plat::terminal_check;

namespace {

// A pseudo-terminal; its serial end has no sysfs entry.
struct pseudo_terminal {
    int master = -1;
    QString path;
    pseudo_terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        path = QString::fromLocal8Bit(::ptsname(master));
    }
    ~pseudo_terminal() {
        if (master >= 0) ::close(master);
    }
};

// Counts the opens of a path (by anyone) from its creation on.
struct open_watch {
    int fd = -1;
    explicit open_watch(const QString& path) {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && ::inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~open_watch() {
        if (fd >= 0) ::close(fd);
    }
    int opens() const {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len))
                ++count;
        return count;
    }
};

// A sysfs of our own: dev/char/MAJ:MIN/subsystem -> ../../class/<subsystem>.
void fake_sysfs_entry(const QString& root, unsigned maj, unsigned min, const QString& subsystem) {
    const QString dir = root + QStringLiteral("/dev/char/%1:%2").arg(maj).arg(min);
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../../class/") + subsystem, dir + QStringLiteral("/subsystem")));
}

// Runs check in a child process as user nobody (when we are root: root may
// open anything), and gives its exit code (-1: it did not end in 10 s).
int as_unprivileged(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    if (child < 0) return -1;
    QElapsedTimer t;
    t.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (t.elapsed() > 10000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalDevice, SerialLinesPassOthersAreRefusedAndNothingIsOpened) {
    pseudo_terminal pty;
    ASSERT_FALSE(pty.path.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("usb-serial-link");
    ASSERT_TRUE(QFile::link(pty.path, link));
    const QString file = dir.filePath("plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An empty sysfs: the pseudo-terminal is known by its device numbers.
    const QString no_sysfs = dir.filePath("sys");
    ASSERT_TRUE(QDir().mkpath(no_sysfs));

    open_watch watch(pty.path);
    ASSERT_GE(watch.fd, 0);
    const struct {
        QString path;
        terminal_check expected;
    } cases[] = {
        {pty.path, terminal_check::serial_line},
        {link, terminal_check::serial_line},  // a /dev/serial/by-id/... style link
        {file, terminal_check::not_a_terminal},
        {dir.path(), terminal_check::not_a_terminal},
        {fifo, terminal_check::not_a_terminal},
        {QStringLiteral("/dev/null"), terminal_check::not_a_terminal},
        {QStringLiteral("/dev/zero"), terminal_check::not_a_terminal},
        {QStringLiteral("/dev/tty"), terminal_check::not_a_terminal},  // the caller's own terminal
        {QStringLiteral("/dev/ptmx"), terminal_check::not_a_terminal},
        {QStringLiteral("/dev/console"), terminal_check::not_a_terminal},
        {pty.path.mid(1), terminal_check::missing},  // relative
        {dir.filePath("missing"), terminal_check::missing},
        {QString(), terminal_check::missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_terminal_device(c.path), c.expected) << c.path.toStdString();
        EXPECT_EQ(check_terminal_device(c.path, no_sysfs), c.expected) << c.path.toStdString();
    }
    EXPECT_EQ(watch.opens(), 0);
}

// What sysfs says of a device's subsystem decides, except for the terminals
// that are never a serial line. The nodes are made here (root only: as
// anyone else mknod is refused), and are only looked at, never opened.
TEST(TerminalDevice, TheTtySubsystemInSysfsDecides) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        unsigned maj, min;
        const char* subsystem;  // in the fake sysfs; null: no entry
        terminal_check expected;
    } cases[] = {
        {"ttyS0", 4, 64, "tty", terminal_check::serial_line},
        {"ttyUSB0", 188, 0, "tty", terminal_check::serial_line},
        {"ttyACM3", 166, 3, "tty", terminal_check::serial_line},
        {"null", 1, 3, "mem", terminal_check::not_a_terminal},
        {"null-said-tty", 1, 3, "tty", terminal_check::serial_line},  // sysfs is what counts
        {"no-entry", 240, 7, nullptr, terminal_check::not_a_terminal},
        {"misc", 10, 200, "misc", terminal_check::not_a_terminal},
        {"tty1", 4, 1, "tty", terminal_check::not_a_terminal},  // a virtual console
        {"tty63", 4, 63, "tty", terminal_check::not_a_terminal},
        {"tty", 5, 0, "tty", terminal_check::not_a_terminal},
        {"console", 5, 1, "tty", terminal_check::not_a_terminal},
        {"ptmx", 5, 2, "tty", terminal_check::not_a_terminal},
        {"ttyprintk", 5, 3, "tty", terminal_check::not_a_terminal},
    };
    for (const auto& c : cases) {
        const QString node = dir.filePath(QString::fromLatin1(c.name));
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(c.maj, c.min)) != 0)
            GTEST_SKIP() << "mknod needs root: " << std::strerror(errno);
        // One tree per case, so that a device number used twice may say two things.
        const QString root = dir.filePath(QStringLiteral("sys-%1").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(QDir().mkpath(root));
        if (c.subsystem) fake_sysfs_entry(root, c.maj, c.min, QString::fromLatin1(c.subsystem));
        EXPECT_EQ(check_terminal_device(node, root), c.expected) << c.name;
    }
}

// A serial line the user may neither read nor write, or one behind a folder
// the user may not enter, says so; a file the user may not read is still no
// serial line.
TEST(TerminalDevice, ALineTheUserMayNotOpenIsRefusedForThatReason) {
    pseudo_terminal pty;
    ASSERT_FALSE(pty.path.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);  // others may enter
    const QByteArray pty_path = QFile::encodeName(pty.path);
    ASSERT_EQ(::chmod(pty_path.constData(), 0), 0);
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_TRUE(QFile::link(pty.path, closed + "/port"));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const QString secret = dir.filePath("secret");
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
    // What a child sees, as an exit code: the terminal_check's value.
    auto seen = [](const QString& path) { return as_unprivileged([path] { return int(check_terminal_device(path)); }); };

    EXPECT_EQ(seen(pty.path), int(terminal_check::no_permission));
    EXPECT_EQ(seen(closed + "/port"), int(terminal_check::no_permission));
    EXPECT_EQ(seen(secret), int(terminal_check::not_a_terminal));
    ASSERT_EQ(::chmod(pty_path.constData(), 0666), 0);
    EXPECT_EQ(seen(pty.path), int(terminal_check::serial_line));
    ::chmod(QFile::encodeName(closed).constData(), 0700);
}

}  // namespace
