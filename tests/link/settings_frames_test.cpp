// The timer-switch, brightness and network-configuration payloads against
// bytes written by hand from their layouts.
#include <gtest/gtest.h>

#include "link/brightness.h"
#include "link/frames.h"
#include "link/net_config.h"
#include "link/timer_switch.h"
#include "model/Struct.h"
#include "test_support.h"

using testsupport::hex;

namespace {

// The factory slots: not in use, 01:00-03:00, 04:00-06:00, 10:00-16:00.
control_card_struct default_timer_card() {
    control_card_struct c;
    // On and off minutes counted from midnight for the three slots. Fields not set here keep
    // control_card_struct's defaults.
    const u16 minutes[3][2] = {{60, 180}, {240, 360}, {600, 960}};
    for (int i = 0; i < 3; ++i) {
        c.timer_slots[i].marker = 0;
        c.timer_slots[i].on_minute = minutes[i][0];
        c.timer_slots[i].off_minute = minutes[i][1];
    }
    return c;
}

// Each test builds the whole frame around its payload, so the header and final byte are checked
// along with the data.
QByteArray frame_of(const ledlink::command_bytes& cmd, const QByteArray& data) {
    return ledlink::make_frame(cmd, data);
}

}  // namespace

// Each slot is sixteen bytes, and its values are written low byte first. The marker 85 appears as
// 55 00, 480 = 0x01E0 as E0 01, and 1110 = 0x0456 as 56 04. The other slots follow the same
// pattern, with 240 as F0 00 and 960 as C0 03.
TEST(TimerSwitchFrame, SlotOneOnFromEightToHalfPastSix) {
    control_card_struct c = default_timer_card();
    c.timer_switch_on = 1;
    c.timer_slots[0] = {85, 480, 1110, 0, {}};
    ASSERT_EQ(check_timer_slots(c).kind, timer_slot_fault::none);
    // The check words are stored in the record before the payload is built from it.
    store_timer_check_words(c);
    const QByteArray expected = hex("55 AA A5 00 00 00 00 30"
                                    " 55 00 E0 01 56 04 E3 05 00 00 00 00 00 00 00 00"
                                    " 00 00 F0 00 68 01 98 01 00 00 00 00 00 00 00 00"
                                    " 00 00 58 02 C0 03 98 01 00 00 00 00 00 00 00 00"
                                    " 00");
    // Compared as spaced hex text, so a mismatch prints readable bytes instead of raw arrays.
    EXPECT_EQ(
        QString::fromLatin1(frame_of(ledlink::cmd_set_timer_switch, timer_switch_data(c)).toHex(' ')).toStdString(),
        QString::fromLatin1(expected.toHex(' ')).toStdString());
}

// With the switch flag left at 0, the payload is 48 bytes of 0xFF whatever the slots hold, and the
// frame's last byte is 0.
TEST(TimerSwitchFrame, OffSendsFortyEightFFAndCheckZero) {
    control_card_struct c = default_timer_card();
    c.timer_slots[0] = {85, 480, 1110, 0, {}};
    const QByteArray expected = hex("55 AA A5 00 00 00 00 30") + QByteArray(48, char(0xFF)) + hex("00");
    EXPECT_EQ(frame_of(ledlink::cmd_set_timer_switch, timer_switch_data(c)), expected);
}

// A marker of 0 exempts a slot from the on-before-off check but not from the range check. Equal on
// and off times pass, and 1439 is the last minute allowed. Each fault reports index 2, the slot
// edited.
TEST(TimerSwitchFrame, SlotFaults) {
    struct row {
        u16 marker, on, off;
        timer_slot_fault::kind_t fault;
    };
    const row rows[] = {
        {85, 600, 500, timer_slot_fault::inverted},
        {0, 600, 500, timer_slot_fault::none},  // a slot not in use blocks nothing
        {85, 500, 500, timer_slot_fault::none},
        {85, 0, 1439, timer_slot_fault::none},
        {85, 0, 1440, timer_slot_fault::minute_out_of_range},
        {0, 0xFFFF, 10, timer_slot_fault::minute_out_of_range},  // checked in use or not
    };
    for (const row& r : rows) {
        control_card_struct c = default_timer_card();
        c.timer_switch_on = 0;  // the flag does not matter
        c.timer_slots[2] = {r.marker, r.on, r.off, 0, {}};
        const timer_slot_fault f = check_timer_slots(c);
        EXPECT_EQ(f.kind, r.fault) << r.marker << " " << r.on << " " << r.off;
        if (r.fault != timer_slot_fault::none) {
            EXPECT_EQ(f.slot, 2);
        }
    }
    const timer_slot_fault inverted{timer_slot_fault::inverted, 0};
    EXPECT_EQ(inverted.message(), QStringLiteral("关屏时间必须大于开屏时间,请重新设置"));
}

// The final byte equals the XOR of the payload bytes. For the timed frame, 01^01^07^1E^0C = 15;
// for the automatic one, 02^03^0E^2C^01 = 22.
TEST(BrightnessFrame, FixedTimedAndAutomatic) {
    control_card_struct fixed;
    fixed.Screen_B_Mode = 0;
    fixed.brightness[0] = 16;
    EXPECT_EQ(frame_of(ledlink::cmd_set_brightness, brightness_data(fixed)),
              hex("55 AA A3 00 00 00 00 11  00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  10"));

    control_card_struct timed;
    timed.Screen_B_Mode = 1;
    // Returns a pointer into the record's entry bytes; writes through it are what brightness_data
    // sends.
    std::uint8_t* e = brightness_timed_entry(timed, 0);
    e[0] = 1, e[1] = 7, e[2] = 30, e[3] = 12;
    EXPECT_EQ(frame_of(ledlink::cmd_set_brightness, brightness_data(timed)),
              hex("55 AA A3 00 00 00 00 11  01 01 07 1E 0C 00 00 00 00 00 00 00 00 00 00 00 00  15"));

    control_card_struct automatic;
    automatic.Screen_B_Mode = 2;
    // brightness_byte returns a reference, so the assignment writes the record.
    // set_brightness_period then puts 300 in the next two bytes as 2C 01.
    brightness_byte(automatic, 1) = 3;
    brightness_byte(automatic, 2) = 14;
    set_brightness_period(automatic, 300);
    EXPECT_EQ(brightness_period(automatic), 300);
    EXPECT_EQ(frame_of(ledlink::cmd_set_brightness, brightness_data(automatic)),
              hex("55 AA A3 00 00 00 00 11  02 03 0E 2C 01 00 00 00 00 00 00 00 00 00 00 00 00  22"));
}

// Modes 0, 1 and 2 map to themselves, 0xFF to 2 and 0xFD to 0, and every other listed byte to 1.
// The normalizer returns that page and also writes it back into the record.
TEST(BrightnessFrame, ModeByteGivesAPageAndTheRecordTakesIt) {
    const std::pair<std::uint8_t, int> rows[] = {{0, 0},    {1, 1},    {2, 2},    {4, 1},   {0x7F, 1},
                                                 {0x80, 1}, {0xFE, 1}, {0xFF, 2}, {0xFD, 0}};
    for (const auto& [mode, page] : rows) {
        EXPECT_EQ(brightness_page(mode), page) << int(mode);
        control_card_struct c;
        c.Screen_B_Mode = mode;
        EXPECT_EQ(normalize_brightness_mode(c), page);
        EXPECT_EQ(c.Screen_B_Mode, page);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Settings that fill every field; fixed_block below is their expected encoding.
net_settings fixed_settings() {
    net_settings s;
    s.address = QStringLiteral("192.168.1.229");
    s.mask = QStringLiteral("255.255.255.0");
    s.gateway = QStringLiteral("192.168.1.1");
    s.port = QStringLiteral("08080");  // decimal, not octal
    s.server_used = true;
    s.server_address = QStringLiteral("10.1.2.3");
    s.domain = QStringLiteral("led.example.net");
    s.server_port = QStringLiteral("50615");
    s.server_name = QStringLiteral("qzwpv");
    s.server_password = QStringLiteral("secret");
    return s;
}

// Copies the text without its terminating zero, relying on the block's zero fill to end it.
void put(QByteArray& b, int offset, const char* text) {
    for (int i = 0; text[i]; ++i) b[offset + i] = text[i];
}

// The block as laid out by hand; byte 0 still to be set.
QByteArray fixed_block() {
    QByteArray b(288, '\0');
    b[10] = 'N';
    // The tests below show byte 16 following DHCP, and byte 17 being 0 without a server and 2 in
    // domain mode.
    b[16] = 0;
    b[17] = 1;
    put(b, 32, "192.168.1.229");
    put(b, 48, "255.255.255.0");
    put(b, 64, "192.168.1.1");
    // Ports are stored high byte first: 8080 is 0x1F90 and 50615 is 0xC5B7.
    b[112] = char(0x1F), b[113] = char(0x90);  // 8080
    put(b, 128, "led.example.net");
    put(b, 192, "10.1.2.3");
    b[208] = char(0xC5), b[209] = char(0xB7);  // 50615
    return b;
}

// XOR of every byte after byte 0. Storing it in byte 0 makes the XOR of the whole block zero.
std::uint8_t xor_from_one(const QByteArray& b) {
    std::uint8_t x = 0;
    for (int i = 1; i < b.size(); ++i) x ^= std::uint8_t(b[i]);
    return x;
}

}  // namespace

TEST(NetConfigBlock, FixedAddressesPortDomainAndServer) {
    QByteArray block;
    // The builder fills byte 0 itself, so the expected block gets its byte 0 from xor_from_one
    // before the comparison.
    ASSERT_EQ(build_net_config_block(fixed_settings(), &block).kind, net_config_fault::none);
    QByteArray expected = fixed_block();
    expected[0] = char(xor_from_one(expected));
    EXPECT_EQ(block.toHex(' '), expected.toHex(' '));
    // Byte 0 makes the XOR of the whole block 0, so the frame ends with 0.
    const QByteArray frame = ledlink::make_frame(ledlink::cmd_write_net_config, block);
    EXPECT_EQ(frame.left(8), hex("55 AA 90 09 10 00 01 20"));
    EXPECT_EQ(frame.back(), '\0');
}

TEST(NetConfigBlock, WithMacAddressAndDomainMode) {
    net_settings s = fixed_settings();
    s.mac_given = true;
    s.mac = QStringLiteral("00-1A-2b-3C-4d-5E");
    s.server_by_domain = true;
    QByteArray block;
    ASSERT_EQ(build_net_config_block(s, &block).kind, net_config_fault::none);
    QByteArray expected = fixed_block();
    // A given MAC sets eight bytes from offset 80: two bytes that do not come from the text, then
    // the six parts read as hex, with mixed case accepted.
    expected[17] = 2;
    expected.replace(80, 8, hex("55 1E 00 1A 2B 3C 4D 5E"));
    expected[0] = char(xor_from_one(expected));
    EXPECT_EQ(block.toHex(' '), expected.toHex(' '));
}

// Each text field keeps at least one zero byte. Forty sevens become fifteen plus a zero, a 63-byte
// domain just fits its 64 bytes, and the server address is cut to 15 digits. Under DHCP the
// address is not validated, and an empty mask leaves its field all zero.
TEST(NetConfigBlock, TextsStayInsideTheirFields) {
    net_settings s = fixed_settings();
    s.dhcp = true;
    s.address = QString(40, QLatin1Char('7'));  // not checked under DHCP
    s.mask.clear();
    s.server_used = false;
    s.server_address = QStringLiteral("1234567890123456789");
    s.domain = QString(63, QLatin1Char('d'));
    QByteArray block;
    ASSERT_EQ(build_net_config_block(s, &block).kind, net_config_fault::none);
    // Byte 16 set means DHCP; byte 17 is 0 because the server is not used.
    EXPECT_EQ(block[16], 1);
    EXPECT_EQ(block[17], 0);
    EXPECT_EQ(block.mid(32, 16), QByteArray(15, '7') + QByteArray(1, '\0'));
    EXPECT_EQ(block.mid(48, 16), QByteArray(16, '\0'));
    EXPECT_EQ(block.mid(64, 12), QByteArray("192.168.1.1") + QByteArray(1, '\0'));
    EXPECT_EQ(block.mid(128, 64), QByteArray(63, 'd') + QByteArray(1, '\0'));
    EXPECT_EQ(block.mid(192, 16), QByteArray("123456789012345") + QByteArray(1, '\0'));
    EXPECT_EQ(block.mid(208, 2), hex("C5 B7"));
}

// Every refused row must leave the output exactly as it was, so the builder writes only after all
// checks pass.
TEST(NetConfigBlock, RefusedEntries) {
    struct row {
        const char* what;
        void (*change)(net_settings&);
        net_config_fault::kind_t fault;
    };
    // The domain limit counts encoded bytes, not characters: 32 of these characters fail, while 63
    // ASCII letters pass.
    const row rows[] = {
        {"two dots", [](net_settings& s) { s.address = "10.20.30"; }, net_config_fault::invalid_address},
        {"double dot", [](net_settings& s) { s.mask = "10..20.30"; }, net_config_fault::invalid_address},
        {"leading dot", [](net_settings& s) { s.gateway = ".10.20.30"; }, net_config_fault::invalid_address},
        {"trailing dot", [](net_settings& s) { s.address = "1.1.1.1."; }, net_config_fault::invalid_address},
        {"octet 256", [](net_settings& s) { s.address = "256.1.1.1"; }, net_config_fault::invalid_address},
        {"all ones", [](net_settings& s) { s.address = "255.255.255.255"; }, net_config_fault::invalid_address},
        {"server empty in domain mode",
         [](net_settings& s) {
             s.server_by_domain = true;
             s.server_address.clear();
         },
         net_config_fault::invalid_address},
        {"colons", [](net_settings& s) { s.mac_given = true, s.mac = "00:1A:2B:3C:4D:5E"; },
         net_config_fault::invalid_mac},
        {"five parts", [](net_settings& s) { s.mac_given = true, s.mac = "00-1A-2B-3C-4D"; },
         net_config_fault::invalid_mac},
        {"part 1FF", [](net_settings& s) { s.mac_given = true, s.mac = "00-1A-2B-3C-4D-1FF"; },
         net_config_fault::invalid_mac},
        {"part +1", [](net_settings& s) { s.mac_given = true, s.mac = "00-1A-2B-3C-4D-+1"; },
         net_config_fault::invalid_mac},
        {"empty part", [](net_settings& s) { s.mac_given = true, s.mac = "00-1A--3C-4D-5E"; },
         net_config_fault::invalid_mac},
        {"domain of 64 bytes", [](net_settings& s) { s.domain = QString(64, QLatin1Char('d')); },
         net_config_fault::domain_too_long},
        {"domain of 32 Chinese characters", [](net_settings& s) { s.domain = QString(32, QChar(0x4E2D)); },
         net_config_fault::domain_too_long},
        {"port 65536", [](net_settings& s) { s.port = "65536"; }, net_config_fault::port_out_of_range},
        {"server port 99999", [](net_settings& s) { s.server_port = "99999"; }, net_config_fault::port_out_of_range},
    };
    for (const row& r : rows) {
        net_settings s = fixed_settings();
        r.change(s);
        QByteArray block("untouched");
        EXPECT_EQ(build_net_config_block(s, &block).kind, r.fault) << r.what;
        EXPECT_EQ(block, QByteArray("untouched")) << r.what;
    }
    const net_config_fault address{net_config_fault::invalid_address}, mac{net_config_fault::invalid_mac};
    EXPECT_EQ(address.message(), QStringLiteral("不是合法的IP地址!"));
    EXPECT_EQ(mac.message(), QStringLiteral("MAC地址格式错误!"));
}

// Leading zeros still read as decimal parts. A trailing space or letters make the text invalid.
TEST(NetConfigBlock, AddressTextsAndPorts) {
    EXPECT_TRUE(is_valid_ipv4_text("10.20.30.123"));
    EXPECT_TRUE(is_valid_ipv4_text("010.020.030.040"));  // decimal parts
    EXPECT_FALSE(is_valid_ipv4_text("1.2.3.4 "));
    EXPECT_FALSE(is_valid_ipv4_text("1.2.3.0x"));
    EXPECT_EQ(port_from_text("", 50612), 50612);
    EXPECT_EQ(port_from_text("0080", 1), 80);
    EXPECT_EQ(port_from_text("12a", 50615), 50615);
    // port_from_text falls back to its default on empty or non-numeric text but returns 65536
    // unchecked, which leaves the range check to the block builder.
    EXPECT_EQ(port_from_text("65536", 1), 65536);
}

// Empty port texts store the defaults 50612 and 50615. Reading the record back turns the port into
// text and keeps the password and domain mode.
TEST(NetConfigBlock, RecordRoundTripWithDefaultPorts) {
    control_card_struct c;
    net_settings s = fixed_settings();
    s.port.clear();
    s.server_port.clear();
    s.server_by_domain = true;
    s.beat_seconds = 90;
    store_net_settings(c, s);
    EXPECT_EQ(c.Screen_Stitic_Port, 50612);
    EXPECT_EQ(c.Screen_Server_Port, 50615);
    EXPECT_EQ(c.Screen_Server_Mode, 1);
    EXPECT_EQ(c.Screen_Server_Beattim, 90);
    const net_settings back = net_settings_from_card(c);
    EXPECT_EQ(back.port, QStringLiteral("50612"));
    EXPECT_EQ(back.server_password, QStringLiteral("secret"));
    EXPECT_TRUE(back.server_by_domain);
}
