// The settings senders through the transport to the fake controller: what
// arrives, what the operator is told, and that a refused entry sends nothing.
#include <QTcpServer>

#include "link/brightness.h"
#include "link/net_config.h"
#include "link/timer_switch.h"
#include "link_fixture.h"

using namespace linktest;

namespace {

// Every test in this fixture starts on TCP, and NetConfigFailureIsToldOnce switches to serial
// partway through.
class SettingsSend : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        use_tcp();
    }
    // Nothing reached the controller: the link was not even opened.
    void expect_nothing_sent() {
        // A refused entry must stop before the link is touched, so there is neither a status text
        // nor any event at the fake controller.
        EXPECT_TRUE(status.texts.isEmpty());
        EXPECT_TRUE(host.fake().events().isEmpty());
    }
};

}  // namespace

TEST_F(SettingsSend, TimerSwitchArrivesWithCheckWords) {
    // Only slot 0 has a nonzero first field, and it is the one whose check word the sender
    // computes and writes back into the card.
    card.timer_switch_on = 1;
    card.timer_slots[0] = {85, 480, 1110, 0, {}};
    card.timer_slots[1] = {0, 240, 360, 0, {}};
    card.timer_slots[2] = {0, 600, 960, 0, {}};
    // answer_of returns the value the sender hands to its done callback; true means the send was
    // reported successful.
    ASSERT_TRUE(answer_of<bool>([&](auto done) { send_timer_switch(*link, card, done); }));
    // send_timer_switch stores the computed check word in the card itself, which is why it can be
    // checked here after the call.
    EXPECT_EQ(card.timer_slots[0].check_word, 0x05E3);
    // The frame reaches the fake asynchronously, so the test waits for the event before comparing.
    ASSERT_TRUE(wait_events(1));
    // One command carries all three slots, compared whole, so any change to the slot encoding or
    // to the check word changes this string.
    EXPECT_EQ(host.fake().events(), QStringList{"cmd a5000000 "
                                                "5500e0015604e305"
                                                "0000000000000000"
                                                "0000f00068019801"
                                                "0000000000000000"
                                                "00005802c0039801"
                                                "0000000000000000"});
    // The fake reports an error for any frame it cannot accept; on failure they are printed joined
    // by newlines.
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    EXPECT_EQ(notifier.boxes, QStringList{"设置成功!"});
}

TEST_F(SettingsSend, RefusedTimerSlotsSendNothing) {
    card.timer_switch_on = 0;  // the check ignores the flag
    // The second field (600) is after the third (500), so this slot gets the message that the
    // close time must be later than the open time.
    card.timer_slots[1] = {85, 600, 500, 0, {}};
    EXPECT_FALSE(answer_of<bool>([&](auto done) { send_timer_switch(*link, card, done); }));
    EXPECT_EQ(notifier.boxes, QStringList{"关屏时间必须大于开屏时间,请重新设置"});
    // A refused slot gets no check word; it keeps the 0 it was given.
    EXPECT_EQ(card.timer_slots[1].check_word, 0);

    notifier.boxes.clear();
    // 5000 lies outside the range 00:00 to 23:59 named in the message, so range-checked values
    // from a project file are refused before sending.
    card.timer_slots[1] = {0, 5000, 500, 0, {}};  // as a project file may hold
    EXPECT_FALSE(answer_of<bool>([&](auto done) { send_timer_switch(*link, card, done); }));
    EXPECT_EQ(notifier.boxes, QStringList{"定时时间超出范围(00:00-23:59),请重新设置"});
    // Neither refusal opened the link.
    expect_nothing_sent();
}

TEST_F(SettingsSend, BrightnessArrives) {
    card.Screen_B_Mode = 0;
    card.brightness[0] = 16;
    // With mode 0, only brightness[0] is expected in the single command.
    ASSERT_TRUE(answer_of<bool>([&](auto done) { send_brightness(*link, card, done); }));
    ASSERT_TRUE(wait_events(1));
    EXPECT_EQ(host.fake().events(), QStringList{"cmd a3000000 0010000000000000000000000000000000"});
    EXPECT_EQ(notifier.boxes, QStringList{"亮度设置成功!"});
}

TEST_F(SettingsSend, NetConfigArrivesWhole) {
    net_settings s = net_settings_from_card(card);
    s.address = "192.168.1.229", s.mask = "255.255.255.0", s.gateway = "192.168.1.1", s.port = "50612";
    QByteArray block;
    // The block is built and checked before sending; a fault here would mean the addresses
    // themselves were refused, not the transfer.
    ASSERT_EQ(build_net_config_block(s, &block).kind, net_config_fault::none);
    ASSERT_TRUE(answer_of<bool>([&](auto done) { send_net_config(*link, block, done); }));
    ASSERT_TRUE(wait_events(1));
    ASSERT_EQ(host.fake().frames().size(), 1);
    // The frame's data must equal the block byte for byte, so send_net_config adds nothing to and
    // changes nothing in what it was given.
    EXPECT_EQ(host.fake().frames().first().data, block);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    EXPECT_EQ(notifier.boxes, QStringList{"配置网络参数成功!"});
}

TEST_F(SettingsSend, NetConfigFailureIsToldOnce) {
    // Nothing listening: the open fails and the dialog tells it.
    QTcpServer probe;
    // Listening on port 0 makes the system choose a free port; closing the server at once leaves
    // that port with nothing listening, so the open is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    link->tcp_port = probe.serverPort();
    probe.close();
    EXPECT_FALSE(answer_of<bool>([&](auto done) { send_net_config(*link, QByteArray(288, '\0'), done); }));
    // The communication-error box names the serial port even on TCP, and there is exactly one box,
    // not one from the transport and another from the sender.
    EXPECT_EQ(notifier.boxes, QStringList{"通信错误,请检查串口连接!"});

    // A serial frame without acknowledgement: only the transport's box.
    notifier.boxes.clear();
    use_serial();
    // With no acknowledgement the frame goes unanswered, and the only box is the one the transport
    // shows.
    host.fake().set_default_ack(fake::ack_action::none());
    EXPECT_FALSE(answer_of<bool>([&](auto done) { send_net_config(*link, QByteArray(288, '\0'), done); }));
    EXPECT_EQ(notifier.boxes, QStringList{"通信错误,请检查串口连接!"});
}
