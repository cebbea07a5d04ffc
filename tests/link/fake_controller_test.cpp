// The fake controller finds faulty frames, so a clean error list in the other
// tests means something.
#include <gtest/gtest.h>

#include <QTcpSocket>

#include "fake_controller.h"
#include "test_support.h"

using testsupport::hex;

namespace {

QStringList send_raw(const QByteArray& bytes) {
    fake::FakeControllerHost host;
    const quint16 port = host.start_tcp(0);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(s.waitForConnected(3000));
    s.write(bytes);
    s.waitForBytesWritten(3000);
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(3000);
    fake::FakeControllerHost::wait_until([&] { return !host.fake().errors().isEmpty(); }, 3000);
    fake::FakeControllerHost::wait_until([] { return false; }, 50);  // let the rest arrive
    return host.fake().errors();
}

TEST(FakeController, ReportsFaultyFrames) {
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
        if (QByteArray(c.name) == "block too long") {
            bytes += QByteArray(513, '\0') + QByteArray(1, '\0');
        } else if (QByteArray(c.name) == "end before the last block") {
            bytes += QByteArray(512, '\0') + QByteArray(1, '\0') + hex("55 AA A1 00 00 00 00 01 03 03");
        }
        const QStringList errors = send_raw(bytes);
        ASSERT_FALSE(errors.isEmpty()) << c.name;
        EXPECT_TRUE(errors.join('\n').contains(QLatin1String(c.error)))
            << c.name << ": " << errors.join('\n').toStdString();
    }
}

}  // namespace
