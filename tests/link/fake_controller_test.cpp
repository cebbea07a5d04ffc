// The fake controller finds faulty frames, so a clean error list in the other
// tests means something.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "fake_controller.h"
#include "test_support.h"

using testsupport::hex;

namespace {

// Each call runs its own host, so no case's errors carry into the next and its connection is
// always "tcp 1". Port 0 lets the system pick a free port, and the returned port is the one to
// connect to.
QStringList send_raw(const QByteArray& bytes) {
    fake::FakeControllerHost host;
    const quint16 port = host.start_tcp(0);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(s.waitForConnected(3000));
    s.write(bytes);
    s.waitForBytesWritten(3000);
    s.disconnectFromHost();
    // disconnectFromHost can close at once when nothing is left to write, so the wait runs only
    // while the socket is still closing.
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(3000);
    // The fake has read all there was once it has seen the connection close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 30000));
    // The errors are read only after the close is logged, so they cover every byte that was
    // written.
    return host.fake().errors();
}

TEST(FakeController, ReportsFaultyFrames) {
    // Each case gives the bytes in hex and a piece of text that must appear among the errors, not
    // the whole error.
    const struct {
        const char* name;
        const char* bytes;
        const char* error;
    } cases[] = {
        {"bad check byte", "55 AA A2 00 00 00 00 01 05 04", "bad check byte"},
        {"stray bytes", "00 13 55 AA A2 00 00 00 00 01 05 05", "stray bytes"},
        {"unknown command", "55 AA 77 00 00 00 00 00 00", "unknown command"},
        {"wrong length", "55 AA A2 00 00 00 00 02 05 05 00", "with 2 data bytes"},
        {"block too long", "55 AA A0 00 00 00 02 01", "with 513 data bytes"},
        {"blocks out of order", "55 AA A0 00 00 00 00 02 01 02 03 55 AA A0 00 00 02 00 00 00", "out of order"},
        {"end before the last block", "55 AA A0 00 00 00 02 00", "incomplete"},
        {"cut short", "55 AA A3 00 00 00 00 11 01 02", "unfinished frame"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = hex(c.bytes);
        // These two cases need runs of data too long for the table, so the bytes are added here by
        // name. For "block too long" that is 513 zero bytes plus one more byte, which matches the
        // "513 data bytes" the error must name.
        if (QByteArray(c.name) == "block too long") {
            bytes += QByteArray(513, '\0') + QByteArray(1, '\0');
        } else if (QByteArray(c.name) == "end before the last block") {
            bytes += QByteArray(512, '\0') + QByteArray(1, '\0') + hex("55 AA A1 00 00 00 00 01 03 03");
        }
        const QStringList errors = send_raw(bytes);
        // ASSERT ends the whole test at the first case the fake lets through, and names that case.
        ASSERT_FALSE(errors.isEmpty()) << c.name;
        EXPECT_TRUE(errors.join('\n').contains(QLatin1String(c.error)))
            << c.name << ": " << errors.join('\n').toStdString();
    }
}

// The program's frame log file: every line after the moment it was logged
// (milliseconds of the monotonic clock every process shares), in order, the
// serial acknowledgements among the frames, each line readable back.
TEST(FakeControllerProgram, TheLogFileTimesEveryLine) {
    // The time is given in microseconds and written as milliseconds with three decimals,
    // right-aligned to 14 characters, then two spaces and the text. For example, 81234567 becomes
    // "81234.567" behind five spaces.
    EXPECT_EQ(fake::log_file_line(81234567, QStringLiteral("serial ack 03")),
              QStringLiteral("     81234.567  serial ack 03"));
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("frames.log"));
    QProcess program;
    // "--tcp 0" lets the program pick its port, and "late:30" makes each answer come 30 ms late.
    program.start(QStringLiteral(LED_BIN_DIR "/fake_controller"),
                  {"--tcp", "0", "--pty", "--ack", "late:30", "--log", log_path});
    ASSERT_TRUE(program.waitForStarted(10000));
    // It says where it listens once it is ready.
    QString pty;
    quint16 port = 0;
    const bool ready = QTest::qWaitFor(
        [&] {
            // "serial " is 7 characters, so mid(7) is the pty path. The TCP port is whatever
            // follows the last colon. Polling goes on until both are known.
            while (program.canReadLine()) {
                const QString line = QString::fromUtf8(program.readLine()).trimmed();
                if (line.startsWith(QLatin1String("serial "))) pty = line.mid(7);
                if (line.startsWith(QLatin1String("TCP "))) port = quint16(line.section(QLatin1Char(':'), -1).toUInt());
            }
            return !pty.isEmpty() && port;
        },
        60000);
    ASSERT_TRUE(ready) << program.readAllStandardError().toStdString();
    ASSERT_FALSE(pty.isEmpty());
    ASSERT_NE(port, 0);

    // Taken before any frame is sent, so the first logged line cannot be earlier than this.
    const qint64 before = fake::FakeController::now_us();
    QSerialPort serial;
    serial.setPortName(pty);
    ASSERT_TRUE(serial.open(QIODevice::ReadWrite));
    serial.write(hex("55 AA A2 00 00 00 00 01 03 03"));
    ASSERT_TRUE(serial.waitForReadyRead(60000));  // the answer, 30 ms late
    EXPECT_EQ(serial.readAll(), hex("03"));
    // The TCP link opens only after the serial answer has been read, which fixes the order of the
    // five lines checked below.
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(tcp.waitForConnected(5000));
    tcp.write(hex("55 AA A2 00 00 00 00 01 05 05"));
    tcp.waitForBytesWritten(5000);
    tcp.disconnectFromHost();
    if (tcp.state() != QAbstractSocket::UnconnectedState) tcp.waitForDisconnected(5000);

    // Every line is in the file once the connection's close is.
    QList<fake::timed_line> lines;
    QStringList unreadable;
    const bool written = QTest::qWaitFor(
        [&] {
            // Each poll reads the whole file again from scratch, because lines may still be
            // arriving. The empty piece after the final newline is skipped.
            lines.clear();
            unreadable.clear();
            for (const QByteArray& raw : testsupport::readFile(log_path).split('\n')) {
                fake::timed_line l;
                if (raw.isEmpty()) continue;
                if (fake::parse_log_file_line(QString::fromUtf8(raw), &l))
                    lines << l;
                else
                    unreadable << QString::fromUtf8(raw);
            }
            // The close of the TCP connection is the last thing logged, so seeing it means the
            // file is complete.
            return !lines.isEmpty() && lines.last().line == QLatin1String("tcp 1 closed");
        },
        60000);
    EXPECT_TRUE(written);
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join('\n').toStdString();
    program.terminate();
    program.waitForFinished(10000);
    QStringList texts;
    for (const fake::timed_line& l : lines) texts << l.line;
    EXPECT_EQ(texts, QStringList({"serial cmd a2000000 03", "serial ack 03", "tcp 1 connected", "tcp 1 cmd a2000000 05",
                                  "tcp 1 closed"}));
    // The size is asserted before the times are indexed.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_GE(lines[0].at_us, before);
    // Times never go backwards from one line to the next.
    for (int i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].at_us, lines[i - 1].at_us) << i;
    // No logged time lies after the moment it is checked.
    EXPECT_LE(lines.last().at_us, fake::FakeController::now_us());
}

}  // namespace
