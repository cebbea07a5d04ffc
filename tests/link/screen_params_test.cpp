// The screen-parameter and clock commands: their bytes, worked out by hand,
// and the exchanges with the fake controller.
#include <QRegularExpression>
#include <QSerialPort>

#include "link/screen_params.h"
#include "link_fixture.h"
#include "test_support.h"

using namespace linktest;
using testsupport::hex;

namespace {

TEST(ScreenParamBlock, ThreeColour512x32) {
    // "LED_GUI", check 71 at 9, 'A' at 13, "显示屏1" in GBK at 32, size and
    // indexes at 112..118.
    QByteArray expected(128, '\0');
    expected.replace(0, 14, hex("4C 45 44 5F 47 55 49 00 00 71 00 00 00 41"));
    expected.replace(32, 7, hex("CF D4 CA BE C6 C1 31"));
    expected.replace(112, 7, hex("02 00 00 20 02 02 02"));
    const QByteArray block = screenparam::screen_param_block(QStringLiteral("显示屏1"), 512, 32, 2, 2, 2);
    EXPECT_EQ(block.toHex(' '), expected.toHex(' '));

    const QByteArray frame = ledlink::make_frame(ledlink::cmd_write_screen_params, block);
    ASSERT_EQ(frame.size(), 137);
    EXPECT_EQ(frame.left(8), hex("55 AA 90 09 01 10 00 80"));
    EXPECT_EQ(frame.at(136), '\0');
}

TEST(ScreenParamBlock, NameIsCutBetweenCharactersAndIndexesMayBeUnset) {
    const QString wide(40, QChar(u'显'));  // 80 bytes in GBK
    const QByteArray a = screenparam::screen_param_block(wide, 8, 8, -1, 0, 1);
    QByteArray cut;
    for (int i = 0; i < 39; ++i) cut += "\xCF\xD4";
    EXPECT_EQ(a.mid(32, 78), cut);
    EXPECT_EQ(a.mid(110, 2), hex("00 00"));
    EXPECT_EQ(a.mid(112, 7), hex("00 08 00 08 FF 00 01"));

    const QByteArray b = screenparam::screen_param_block(QStringLiteral("a") + wide, 8, 8, 0, 0, 0);
    EXPECT_EQ(b.at(32), 'a');
    EXPECT_EQ(b.mid(109, 3), hex("CF D4 00"));  // 1 + 39 * 2 = 79 bytes, then the terminator
}

TEST(ClockData, SundayMorning) {
    const QDateTime when(QDate(2024, 3, 10), QTime(9, 5, 7));
    EXPECT_EQ(screenparam::clock_data(when), hex("07 E8 03 0A 00 09 05 07 00 00"));
    EXPECT_EQ(ledlink::make_frame(ledlink::cmd_set_clock, screenparam::clock_data(when)),
              hex("55 AA 90 09 04 00 00 0A 07 E8 03 0A 00 09 05 07 00 00 ED"));
    EXPECT_EQ(screenparam::clock_data(QDateTime(QDate(2023, 12, 30), QTime(23, 59, 59))).mid(2, 3),
              hex("0C 1E 06"));  // a Saturday
}

class ScreenCommands : public LinkTest {};

// The parameters and the play code in two sessions, the second opened once
// the first has closed, under one hold: a command started while either frame
// waits for the controller's answer is refused with the busy text and sends
// nothing, so nothing comes between the two.
TEST_F(ScreenCommands, ParametersThenPlayControlInTwoSessionsWithNothingBetween) {
    use_tcp();
    hold_tcp_answers();
    const QByteArray block = screenparam::screen_param_block(QStringLiteral("显示屏1"), 512, 32, 2, 2, 2);
    const QString params = "cmd 90090110 " + QString::fromLatin1(block.toHex());
    QSignalSpy ended(link.get(), &link_context::transfer_finished);
    auto ok = std::make_shared<std::optional<bool>>();
    screenparam::send_screen_params(*link, block, [ok](bool r) { *ok = r; });
    QStringList refused;
    for (const QString& frame : {"tcp 1 " + params, QStringLiteral("tcp 2 cmd a2000000 01")}) {
        ASSERT_TRUE(logged(frame)) << frame.toStdString();
        notifier.boxes.clear();
        bool clock_sent = true;
        screenparam::send_clock(*link, QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7)),
                                [&clock_sent](bool r) { clock_sent = r; });
        EXPECT_FALSE(clock_sent);
        refused << notifier.boxes;
        answer_tcp();
    }
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    EXPECT_EQ(*ok, std::optional<bool>(true));
    EXPECT_EQ(refused, QStringList({"正在通信中,请稍候...", "正在通信中,请稍候..."}));
    EXPECT_EQ(notifier.boxes, QStringList({"正在通信中,请稍候...", "发送参数成功!"}));

    // Each connection by itself (the fake may take the second one in before
    // it sees the first close), and only these lines in all.
    ASSERT_TRUE(logged(QStringLiteral("tcp 2 closed")));
    const QStringList log = host.fake().frame_log();
    const QStringList first = log.filter(QRegularExpression("^tcp 1 "));
    const QStringList second = log.filter(QRegularExpression("^tcp 2 "));
    EXPECT_EQ(first, QStringList({"tcp 1 connected", "tcp 1 " + params, "tcp 1 closed"}));
    EXPECT_EQ(second, QStringList({"tcp 2 connected", "tcp 2 cmd a2000000 01", "tcp 2 closed"}));
    EXPECT_EQ(log.size(), 6) << log.join('\n').toStdString();
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    // Our side closed the first link before it opened the second.
    const QString connected = ledlink::text_connected() + "(IP 127.0.0.1)" + ledlink::text_successfully();
    const QStringList session = {ledlink::text_establish(), connected, ledlink::text_setup_successfully()};
    EXPECT_EQ(status.texts, session + session);
}

TEST_F(ScreenCommands, ClockOverSerial) {
    use_serial();
    EXPECT_TRUE(answer_of<bool>(
        [&](auto done) { screenparam::send_clock(*link, QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7)), done); }));
    ASSERT_TRUE(wait_events(1));
    EXPECT_EQ(host.fake().events(), QStringList({"cmd 90090400 07e8030a000905070000"}));
    EXPECT_EQ(notifier.boxes, QStringList({QStringLiteral("时间校正成功!")}));
}

TEST_F(ScreenCommands, LinkThatFailsToOpenSendsNothingAndClaimsNothing) {
    card.Screen_Mode = 0;
    card.Screen_Com = QStringLiteral("COM9");  // not present
    const QByteArray block = screenparam::screen_param_block(QStringLiteral("x"), 64, 16, 0, 2, 2);
    EXPECT_FALSE(answer_of<bool>([&](auto done) { screenparam::send_screen_params(*link, block, done); }));
    EXPECT_FALSE(answer_of<bool>([&](auto done) { screenparam::send_clock(*link, QDateTime::currentDateTime(), done); }));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(ScreenCommands, SilentControllerEndsWithoutSuccessAndClosesThePort) {
    use_serial();
    host.fake().set_default_ack(fake::ack_action::none());
    const QByteArray block = screenparam::screen_param_block(QStringLiteral("x"), 64, 16, 0, 2, 2);
    EXPECT_FALSE(answer_of<bool>([&](auto done) { screenparam::send_screen_params(*link, block, done); }));
    EXPECT_FALSE(notifier.boxes.contains(QStringLiteral("发送参数成功!")));
    EXPECT_TRUE(port_opens_again());
}

}  // namespace
