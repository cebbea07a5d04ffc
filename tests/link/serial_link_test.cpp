// The serial transport against the fake controller on a pseudo-terminal:
// the acknowledgement table, the port list, baud rates, a stop while a frame
// waits for its answer.
#include <QSerialPort>
#include <atomic>
#include <poll.h>
#include <sys/ioctl.h>

#include "link/play_control.h"
#include "link_fixture.h"

using fake::ack_action;
using namespace linktest;

namespace {

// A default-constructed link_timing must carry exactly these values, so changing any default fails
// here first instead of quietly shifting the waits that every other link test depends on.
TEST(LinkTiming, DefaultsAreTheControllersTiming) {
    const link_timing t;
    EXPECT_EQ(t.ack_wait_ms, 100);
    EXPECT_EQ(t.ack_polls, 50);
    EXPECT_EQ(t.attempts, 2);
    EXPECT_EQ(t.connect_timeout_ms, 1000);
    EXPECT_EQ(t.tcp_reply_wait_ms, 100);
    EXPECT_EQ(t.before_blocks_ms, 50);
    EXPECT_EQ(t.after_blocks_ms, 500);
    EXPECT_EQ(t.after_close_ms, 1000);
}

// Runs the shared LinkTest setup first and then switches it to the serial transport, so every test
// below opens the pseudo-terminal that the base fixture prepared.
class SerialLink : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        use_serial();
    }
};

TEST_F(SerialLink, PseudoTerminalOpensAsAPort) {
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    EXPECT_TRUE(s.vcm1().isOpen());
    // The port reports a shorter name than the full pseudo-terminal path it opened, so the check
    // is a suffix match and prints the reported name when it fails.
    EXPECT_TRUE(pty.endsWith(s.vcm1().portName())) << s.vcm1().portName().toStdString();
    EXPECT_EQ(card.com_port_number, 7);
    EXPECT_EQ(link_close(s), 1);
    EXPECT_FALSE(s.vcm1().isOpen());
    // A clean open and close ends with the success text as the last status line and raises no
    // message box.
    EXPECT_EQ(status.texts.last(), QStringLiteral("发送成功!"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(SerialLink, AcknowledgementTable) {
    const QByteArray frame = play_control_frame(3);
    // Each case lists the acknowledgements the fake controller gives, in order. It also gives the
    // link_send result, the number of error boxes, and how many copies of the frame the controller
    // should have received.
    struct ack_case {
        const char* name;
        QList<ack_action> script;
        int result;
        int frames_seen;  // copies of the frame the controller received
        int boxes;
    } cases[] = {
        {"byte 2 accepts", {ack_action::accept_with(2)}, 1, 1, 0},
        {"level 3 accepts at once", {ack_action::accept_with(3)}, 1, 1, 0},
        {"a reply frame accepts (0x55 >= 2)", {ack_action::accept_with(0x55)}, 1, 1, 0},
        {"silence, then accept on the retry", {ack_action::none(), ack_action::accept_with(3)}, 1, 2, 0},
        {"failure byte, then accept", {ack_action::failure(1), ack_action::accept_with(2)}, 1, 2, 0},
        {"an answer late in the polls", {ack_action::after(20, 3)}, 1, 1, 0},
        {"silence twice fails once", {ack_action::none(), ack_action::none()}, 0, 2, 1},
        {"bytes 0 and 1 are silence", {ack_action::failure(0), ack_action::failure(1)}, 0, 2, 1},
    };
    // Read together, the cases show the rule. Any acknowledgement byte of 2 or more accepts the
    // frame, and bytes 0 and 1 count as silence. Two unanswered attempts fail with one box. For
    // example, a silent first attempt followed by accept_with(3) gives result 1 with two frames
    // received.
    for (const ack_case& c : cases) {
        SCOPED_TRACE(c.name);
        // reset drops the events and script left by the previous case. A default of none then
        // leaves unanswered any attempt beyond the script, so an extra retry shows up as a
        // failure.
        host.fake().reset();
        host.fake().set_default_ack(ack_action::none());
        host.fake().script_acks(c.script);
        notifier.boxes.clear();
        link_session& s = session();
        ASSERT_EQ(link_open(s), 1);
        EXPECT_EQ(link_send(s, frame), c.result);
        // Waits until the fake has recorded the expected number of frames, so the count below is
        // not read before the controller side has caught up.
        ASSERT_TRUE(wait_events(c.frames_seen));
        EXPECT_EQ(host.fake().events().size(), c.frames_seen);
        EXPECT_EQ(notifier.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(notifier.boxes.first(), QStringLiteral("通信错误,请检查串口连接!"));
        }
        // The fake notes anything it found wrong in what it received; the list is joined into the
        // failure message so the cause is visible.
        EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
        // Closed inside the loop so that the next case's link_open finds the port free.
        link_close(s);
    }
}

// A byte already waiting in the driver before a frame is sent must not count as that frame's
// answer. Because nothing answers the real frame, the send has to fail and raise the communication
// box.
TEST_F(SerialLink, StaleAnswerDoesNotAcceptTheNextFrame) {
    host.fake().set_default_ack(ack_action::none());
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    // An answer that came too late for an earlier frame, still in the driver.
    host.write_serial(QByteArray(1, '\x03'));
    // Waits for it without reading, so the port itself has not taken it in.
    pollfd ready = {int(s.vcm1().handle()), POLLIN, 0};
    // Polls for up to 30 s until the byte is readable. FIONREAD then confirms that exactly one
    // byte is pending in the kernel, which proves the stale answer is there before link_send
    // starts.
    ASSERT_EQ(::poll(&ready, 1, 30000), 1);
    int pending = 0;
    ASSERT_EQ(::ioctl(ready.fd, FIONREAD, &pending), 0);
    ASSERT_EQ(pending, 1);
    // The only byte available is the stale 0x03, which would accept the frame if it were counted.
    // A result of 0 shows the link did not take it as the answer.
    EXPECT_EQ(link_send(s, play_control_frame(1)), 0);
    EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral("通信错误,请检查串口连接!")});
    link_close(s);
}

// A channel whose stop comes the moment the controller sees a frame: the
// frame in flight still waits for its answer (no second attempt, no frame
// after it), and the close says the transfer was stopped.
struct stop_on_frame_channel : direct_channel {
    // Atomic because the signal handler writes it while the link reads it through stop_requested
    // and sleep_until.
    std::atomic<bool> stop{false};
    bool stop_requested() const override { return stop.load(); }
    // Once the stop is set, every wait returns false at once instead of running to its deadline.
    // Until then it sleeps just as direct_channel does.
    bool sleep_until(clock::time_point deadline) override { return stop ? false : direct_channel::sleep_until(deadline); }
};

// The two cases differ only in whether an answer arrives inside the shortened answer window. A
// late answer still accepts the frame; with no answer the send returns link_stopped rather than
// trying again.
TEST_F(SerialLink, AStopLetsTheFrameInFlightHaveItsAnswerAndSendsNothingMore) {
    const struct {
        const char* name;
        QList<ack_action> script;
        int result;
    } cases[] = {
        {"a late answer still accepts it", {ack_action::after(80, 3)}, 1},
        {"no answer: no second attempt", {ack_action::none()}, link_stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.fake().reset();
        host.fake().script_acks(c.script);
        stop_on_frame_channel channel;
        // The connection lives in a shared_ptr whose deleter disconnects and frees it. Because it
        // is declared after channel, it is destroyed first at the end of each iteration, before
        // the lambda's reference to channel could dangle.
        const std::shared_ptr<void> watching(
            new QMetaObject::Connection(QObject::connect(
                &host.fake(), &fake::FakeController::event_recorded, &host.fake(),
                [&channel](const QString&) { channel.stop = true; }, Qt::DirectConnection)),
            [](void* c) {
                QObject::disconnect(*static_cast<QMetaObject::Connection*>(c));
                delete static_cast<QMetaObject::Connection*>(c);
            });
        // The shortened window keeps the unanswered case quick while still leaving room for the
        // late answer.
        link->timing.ack_wait_ms = 5;
        link->timing.ack_polls = 40;  // 200 ms to answer
        status.texts.clear();
        notifier.boxes.clear();
        // The session is built here instead of through session() so that it can use this channel.
        // The sinks feed the same status and notice recorders the fixture checks.
        session_sinks sinks;
        sinks.status = [this](const QString& t) { status.set_link_status(t); };
        sinks.notice = [this](const QString& t) { notifier.boxes << t; };
        link_session s(fix_destination(*link), link->timing, channel, sinks);
        ASSERT_EQ(link_open(s), 1);
        EXPECT_EQ(link_send(s, play_control_frame(1)), c.result);
        EXPECT_TRUE(channel.stop_requested());
        // After the stop, a new frame is refused with link_stopped and never reaches the
        // controller.
        EXPECT_EQ(link_send(s, play_control_frame(3)), link_stopped);
        EXPECT_FALSE(s.pause(60000));  // ends at once
        EXPECT_EQ(link_close(s), 1);
        EXPECT_EQ(status.texts.last(), QStringLiteral("传输已停止"));
        EXPECT_TRUE(notifier.boxes.isEmpty());  // a stop is no failure
        // Exactly one event, the first frame, shows there was no retry and no second frame in
        // either case.
        EXPECT_EQ(host.fake().events(), QStringList{"cmd a2000000 01"});
    }
}

// A failed frame still lets link_close return 1, but the last status line becomes the failure
// text. The inner block only keeps the two session names apart.
TEST_F(SerialLink, StatusAfterAFailedFrameTellsTheFailure) {
    host.fake().set_default_ack(ack_action::none());
    {
        link_session& s = session();
        ASSERT_EQ(link_open(s), 1);
        EXPECT_EQ(link_send(s, play_control_frame(1)), 0);
        EXPECT_EQ(link_close(s), 1);
        EXPECT_EQ(status.texts.last(), QStringLiteral("失败!"));
    }
    // The next successful exchange reports success again.
    host.fake().set_default_ack(ack_action::accept_with(3));
    link_session& s = session();
    ASSERT_EQ(link_open(s), 1);
    EXPECT_EQ(link_send(s, play_control_frame(1)), 1);
    link_close(s);
    EXPECT_EQ(status.texts.last(), QStringLiteral("发送成功!"));
}

// Each name is one the link refuses. The port stays closed, the status gets a single line naming
// it, and no box is raised.
TEST_F(SerialLink, OnlyListedPortsAndTerminalsOpen) {
    const char* names[] = {"COM9", "", "/dev/null", "/dev/tty", "../../dev/ptmx"};
    for (const char* name : names) {
        card.Screen_Com = QString::fromLatin1(name);
        status.texts.clear();
        link_session& s = session();
        EXPECT_EQ(link_open(s), 0) << name;
        EXPECT_FALSE(s.vcm1().isOpen());
        EXPECT_EQ(status.texts, QStringList{QStringLiteral("无法打开: ") + card.Screen_Com});
    }
    EXPECT_TRUE(notifier.boxes.isEmpty());
    // The device path itself, when listed, opens too.
    card.Screen_Com = pty;
    EXPECT_EQ(link_open(session()), 1);
    // So does a terminal device that the list lacks (a name from a project).
    ports.clear();
    EXPECT_EQ(link_open(session()), 1);
}

// Only the exact text "9600" selects 9600 baud. Any other text, including "19200", an empty string
// and "9600 " with a trailing space, falls back to 57600. The frame settings stay 8 data bits, no
// parity, one stop bit and no flow control.
TEST_F(SerialLink, BaudRateFromTheRecord) {
    const struct {
        const char* text;
        qint32 baud;
    } cases[] = {{"9600", 9600}, {"19200", 57600}, {"", 57600}, {"9600 ", 57600}, {"57600", 57600}};
    for (const auto& c : cases) {
        card.Screen_ComB = QString::fromLatin1(c.text);
        link_session& s = session();
        ASSERT_EQ(link_open(s), 1);
        EXPECT_EQ(s.vcm1().baudRate(), c.baud) << c.text;
        EXPECT_EQ(s.vcm1().dataBits(), QSerialPort::Data8);
        EXPECT_EQ(s.vcm1().parity(), QSerialPort::NoParity);
        EXPECT_EQ(s.vcm1().stopBits(), QSerialPort::OneStop);
        EXPECT_EQ(s.vcm1().flowControl(), QSerialPort::NoFlowControl);
        EXPECT_EQ(link->serial_baud, c.baud);  // the serial search probes at it
        link_close(s);
    }
}

// For these modes, open, send and close each return 0. No status line, box, frame or open port
// results, and the play-control helper also answers 0.
TEST_F(SerialLink, OtherLinkModesDoNothing) {
    for (int mode : {2, 3, -1}) {
        card.Screen_Mode = mode;
        status.texts.clear();
        link_session& s = session();
        EXPECT_EQ(link_open(s), 0);
        EXPECT_EQ(link_send(s, play_control_frame(1)), 0);
        EXPECT_EQ(link_close(s), 0);
        // answer_of collects the int that send_play_control hands to its done callback.
        EXPECT_EQ(answer_of<int>([&](auto done) { send_play_control(*link, 255, done); }), 0);
        EXPECT_TRUE(status.texts.isEmpty());
        EXPECT_FALSE(s.serial_open_now());
    }
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_TRUE(host.fake().events().isEmpty());
}

TEST_F(SerialLink, PlayControlSendsAndCloses) {
    // Items without a caption are skipped. Each captioned item must send and end with the success
    // status, and the eight recorded events follow the order of play_control_items.
    for (const play_control_item& item : play_control_items) {
        if (!item.caption) continue;
        ASSERT_EQ(answer_of<int>([&](auto done) { send_play_control(*link, item.tag, done); }), 1) << item.name;
        EXPECT_EQ(status.texts.last(), QStringLiteral("发送成功!"));
    }
    ASSERT_TRUE(wait_events(8));
    EXPECT_EQ(host.fake().events(),
              QStringList({"cmd a2000000 03", "cmd a2000000 05", "cmd a2000000 01", "cmd a2000000 06",
                           "cmd a2000000 07", "cmd a2000000 05", "cmd a2000000 04", "cmd a2000000 ff"}));
    // The last frame is also compared byte for byte with play_control_frame(255), not only through
    // its event summary.
    EXPECT_EQ(host.fake().frames().last().raw, play_control_frame(255));
    EXPECT_TRUE(host.fake().errors().isEmpty());
}

// The play control goes without its close after a failed send, so the
// status panel says nothing of a result; the transfer's end closes the port
// all the same, and it opens again at once.
TEST_F(SerialLink, PlayControlWithoutAnswerLeavesNoPortOpen) {
    host.fake().set_default_ack(ack_action::none());
    status.texts.clear();
    // Tag 3 goes unanswered, so the helper answers 0 and the communication box appears.
    EXPECT_EQ(answer_of<int>([&](auto done) { send_play_control(*link, 3, done); }), 0);
    EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral("通信错误,请检查串口连接!")});
    EXPECT_TRUE(status.texts.isEmpty());
    // A second port opening the same pseudo-terminal succeeds only if the link has let go of it.
    QSerialPort again;
    again.setPortName(pty);
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
}

}  // namespace

namespace {

// Without an injected record the link uses the current screen's.
TEST_F(SerialLink, DefaultRecordIsTheCurrentScreens) {
    // Creates the editor whose current screen supplies the record; the context below is given
    // ports and timing but no record of its own.
    ensure_media_edt();
    ASSERT_NE(current_screen(), nullptr);
    control_card_struct& screen_card = current_screen()->play_list->card;
    screen_card.Screen_Mode = 0;
    screen_card.Screen_Com = QStringLiteral("COM7");
    link_context own;
    own.serial_ports = [this] { return ports; };
    own.timing = test_timing();
    direct_channel channel;
    auto open = [&] {
        link_session s(fix_destination(own), own.timing, channel);
        // Counts as open only if link_open succeeded and the serial port really is open.
        return link_open(s) == 1 && s.serial_open_now();
    };
    EXPECT_TRUE(open());
    // With the screen's record set to another mode the open fails. That shows the link reads this
    // record and not the fixture's card.
    screen_card.Screen_Mode = 2;
    EXPECT_FALSE(open());
    // With no current screen left, there is no record to fall back on and the open fails too.
    destroy_media_edt();
    EXPECT_FALSE(open());
}

}  // namespace
