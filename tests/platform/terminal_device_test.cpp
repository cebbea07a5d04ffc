// Which paths a serial link may open: terminal devices only, checked without
// writing to anything and without opening what is not a character device.
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/terminal_device.h"

namespace {

TEST(TerminalDevice, OnlyTerminalsThatCanBeSerialLinesPass) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString pty = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("usb-serial-link");
    ASSERT_TRUE(QFile::link(pty, link));
    const QString file = dir.filePath("plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        bool terminal;
    } cases[] = {
        {pty, true},
        {link, true},  // a /dev/serial/by-id/... style link
        {file, false},
        {dir.path(), false},
        {fifo, false},
        {QStringLiteral("/dev/null"), false},
        {QStringLiteral("/dev/zero"), false},
        {QStringLiteral("/dev/tty"), false},  // the caller's own terminal
        {QStringLiteral("/dev/ptmx"), false},
        {QStringLiteral("/dev/console"), false},
        {pty.mid(1), false},  // relative
        {dir.filePath("missing"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::is_terminal_device(c.path), c.terminal) << c.path.toStdString();
    ::close(master);
}

}  // namespace
