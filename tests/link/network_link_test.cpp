// The TCP transport and the direct link against the fake controller on
// loopback addresses.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include "link/play_control.h"
#include "link_fixture.h"

using namespace linktest;

namespace {

// Every test in this suite runs over TCP: the base fixture's setup runs first, then use_tcp picks
// the transport before the test body opens any session.
class NetworkLink : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        use_tcp();
    }
};

TEST_F(NetworkLink, OpenSendClose) {
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    EXPECT_EQ(link_send(s, play_control_frame(6)), 1);
    EXPECT_EQ(link_close(s), 1);
    EXPECT_EQ(status.texts, QStringList({"正在与控制卡建立通讯...", "连接到显示屏(IP 127.0.0.1)成功!", "发送成功!"}));
    ASSERT_TRUE(wait_events(1));
    EXPECT_EQ(host.fake().events(), QStringList{"cmd a2000000 06"});
    EXPECT_EQ(host.fake().frames().first().transport, QStringLiteral("tcp"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

// The pause after each frame is 40 ms here, so three sends must take at least 3 × 40 = 120 ms. The
// fake answers only the first frame, with the single byte 0x03.
TEST_F(NetworkLink, PauseAfterEachFrameOutlastsAnOldAnswer) {
    link->timing.tcp_reply_wait_ms = 40;
    host.fake().set_tcp_reply(QByteArray(1, '\x03'));
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    ASSERT_EQ(link_send(s, play_control_frame(1)), 1);
    // The answer may already be buffered. waitForReadyRead waits for data beyond what is there, so
    // it is called only while nothing has arrived.
    if (s.idtcpclnt1().bytesAvailable() == 0) {
        ASSERT_TRUE(s.idtcpclnt1().waitForReadyRead(30000));
    }
    ASSERT_EQ(s.idtcpclnt1().bytesAvailable(), 1);
    // With the reply cleared, later frames get no answer, so any change in the buffered count
    // would come from the link itself.
    host.fake().set_tcp_reply(QByteArray());
    // The answer stays unread; each later frame still gets its whole pause,
    // by the same monotonic clock the waits keep.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(link_send(s, play_control_frame(3)), 1);
    EXPECT_GE(clock.elapsed(), 3 * 40);
    // The single unread byte is still there: the sends neither read it nor cut their pauses short
    // because of it.
    EXPECT_EQ(s.idtcpclnt1().bytesAvailable(), 1);
    EXPECT_EQ(link_close(s), 1);
}

// Within one transfer a second opening keeps the connection; a transfer
// never takes over one from another: each makes and closes its own.
TEST_F(NetworkLink, ConnectionIsReusedWithinATransferOnly) {
    {
        // Within one session, a second link_open keeps the same socket: the local port is
        // unchanged and only the opening text appears, with no new connected line. end_session
        // then ends the session without link_close.
        link_session& s = session();
        ASSERT_EQ(link_open(s), 1);
        const quint16 local = s.idtcpclnt1().localPort();
        status.texts.clear();
        ASSERT_EQ(link_open(s), 1);
        EXPECT_EQ(s.idtcpclnt1().localPort(), local);
        EXPECT_EQ(status.texts, QStringList{"正在与控制卡建立通讯..."});
        EXPECT_EQ(link_send(s, play_control_frame(1)), 1);
        end_session();
    }
    // The transfer ended without its close (a failed send, say): the
    // controller sees the connection go, and the next transfer makes its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return host.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 30000));
    // A fresh session after the fake has logged "tcp 1 closed" must open its own connection, which
    // the fake numbers tcp 2.
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    EXPECT_EQ(link_send(s, play_control_frame(7)), 1);
    link_close(s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return host.fake().frame_log().contains(QStringLiteral("tcp 2 closed")); }, 30000));
    EXPECT_EQ(host.fake().frame_log(), QStringList({"tcp 1 connected", "tcp 1 cmd a2000000 01", "tcp 1 closed",
                                                    "tcp 2 connected", "tcp 2 cmd a2000000 07", "tcp 2 closed"}));
}

// Port 1 has no listener, so link_open returns 0 and reports the failure only on the status line.
// A send on the failed session also returns 0 and raises no box.
TEST_F(NetworkLink, UnreachableHostFailsQuietly) {
    link->tcp_port = 1;  // nothing listens there
    link_session& s = session();
    EXPECT_EQ(link_open(s), 0);
    EXPECT_EQ(status.texts.last(), QStringLiteral("连接到显示屏(IP 127.0.0.1)失败!"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_EQ(link_send(s, play_control_frame(1)), 0);
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(NetworkLink, DroppedConnectionFailsAndTheCloseSaysSo) {
    // The second host is on the heap so the test can delete it while the session is open, taking
    // its listener and connection away.
    fake::FakeControllerHost* other = new fake::FakeControllerHost;
    const quint16 port = other->start_tcp(0);
    link->tcp_port = port;
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    delete other;  // the controller goes away
    // waitForDisconnected is called only if the socket has not already dropped, since it cannot
    // succeed on a socket that is already unconnected.
    if (s.idtcpclnt1().state() != QAbstractSocket::UnconnectedState) {
        ASSERT_TRUE(s.idtcpclnt1().waitForDisconnected(30000));
    }
    EXPECT_EQ(link_send(s, play_control_frame(1)), 0);
    // The close still returns 1 but puts the failure text on the status line, reporting the send
    // that failed before it.
    EXPECT_EQ(link_close(s), 1);
    EXPECT_EQ(status.texts.last(), QStringLiteral("失败!"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(NetworkLink, DirectLinkSendsSetIfAndConnectsToTheDerivedAddress) {
    fake::FakeControllerHost cabled;
    ASSERT_EQ(cabled.start_tcp(link->tcp_port, QHostAddress(QStringLiteral("127.0.0.4"))), link->tcp_port);
    const quint16 udp = host.start_udp(0);
    ASSERT_NE(udp, 0);
    link->udp_port = udp;
    link->set_if_target = QHostAddress::LocalHost;
    link->adapters = [] {
        return std::optional<QList<ledlink::adapter_entry>>(
            QList<ledlink::adapter_entry>{{24, "127.0.0.1", "255.0.0.0"}, {6, "127.0.0.5", "255.0.0.0"}});
    };
    card.Screen_Net_Mode = 0;
    card.Screen_IP = QStringLiteral("127.0.0.1");  // not used in this mode

    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    EXPECT_EQ(card.direct_link_address(), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(status.texts.last(), QStringLiteral("连接到显示屏(IP 127.0.0.4)成功!"));
    EXPECT_EQ(link_send(s, play_control_frame(4)), 1);
    link_close(s);
    ASSERT_TRUE(wait_events(1));
    EXPECT_EQ(host.fake().events(), QStringList{"set_if 127.0.0.4 255.0.0.0 192.168.1.1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cabled.fake().events().size() == 1; }, 30000));
    EXPECT_EQ(cabled.fake().events(), QStringList{"cmd a2000000 04"});

    // Without a target set, the datagram goes to the subnet's broadcast address.
    link->set_if_target = QHostAddress();
    link->udp_port = udp;  // nothing listens on the broadcast address; only the target is checked
    link->adapters = [] {
        return std::optional<QList<ledlink::adapter_entry>>(
            QList<ledlink::adapter_entry>{{6, "127.0.0.5", "255.255.255.0"}});
    };
    fix_destination(*link);
    EXPECT_EQ(link->last_set_if_address, QHostAddress(QStringLiteral("127.0.0.255")));
}

// Without adapter information, the open still returns 1. Two boxes appear, and no set_if is
// recorded because nothing was sent.
TEST_F(NetworkLink, DirectLinkWithoutAdapterInformationKeepsTheLastAddress) {
    card.Screen_Net_Mode = 0;
    card.direct_link_address() = QStringLiteral("127.0.0.1");
    link->adapters = [] { return std::optional<QList<ledlink::adapter_entry>>(); };
    EXPECT_EQ(link_open(session()), 1);
    EXPECT_EQ(notifier.boxes, QStringList({"获取系统网络信息失败", "IP地址或子网掩码错误!"}));
    EXPECT_TRUE(link->last_set_if.isEmpty());

    notifier.boxes.clear();
    link->adapters = [] {
        return std::optional<QList<ledlink::adapter_entry>>(
            QList<ledlink::adapter_entry>{{6, "127.0.0.300", "255.0.0.0"}});
    };
    EXPECT_EQ(link_open(session()), 1);
    EXPECT_EQ(notifier.boxes, QStringList{"IP地址或子网掩码错误!"});
    EXPECT_EQ(card.direct_link_address(), QStringLiteral("127.0.0.1"));
}

TEST_F(NetworkLink, TextsComeFromTheLanguageFile) {
    // The language stub returns the default for every key, so the texts below are the built-in
    // defaults read through services().language_ini.
    struct english : LanguageFile {
        QString readString(const QString&, const QString&, const QString& def) const override { return def; }
    } language;
    services().language_ini = &language;
    {
        link_session& s = session();
        ASSERT_EQ(link_open(s), 1);
        link_close(s);
    }
    EXPECT_EQ(status.texts,
              QStringList({"Establish the communication of the Screen...",
                           "Connected to the screen (IP 127.0.0.1)Successfully!", "Setup successfully!"}));
    // Screen_Mode 0 sends the open through the serial port COM1. That open fails and returns 0,
    // and the failure text names the port.
    card.Screen_Mode = 0;
    card.Screen_Com = QStringLiteral("COM1");
    EXPECT_EQ(link_open(session()), 0);
    EXPECT_EQ(status.texts.last(), QStringLiteral("Unable To Open Serial Port :  COM1"));
}

}  // namespace
