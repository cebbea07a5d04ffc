// Frames, the set_if datagram and the direct-link address, against bytes
// written out by hand.
#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/play_control.h"
#include "test_support.h"

using namespace ledlink;
using testsupport::hex;

namespace {

// One table row: the frame as built, the bytes it must equal as space-separated hex for `hex` to
// read, and a name that labels a failing row.
struct frame_case {
    const char* name;
    QByteArray frame;
    const char* expected;
};

TEST(Frames, TableMatchesHandWrittenBytes) {
    QByteArray seventeen;
    // Bytes 1..17 give a length byte of 0x11 and, since the XOR of 1..16 is 0, a check byte of
    // 0x01.
    for (int i = 1; i <= 17; ++i) seventeen.append(char(i));  // XOR of 1..17 = 1
    // Each expected frame reads 55 AA, the command byte, three address bytes, a two-byte data
    // length high byte first, the data, then the XOR of the data; e.g. block 256 of row 3 puts 03
    // 01 00 in the address, and the font block's check is F0 XOR 0F = FF.
    const frame_case cases[] = {
        {"empty block", make_frame(cmd_program_block(0, 1)), "55 AA A0 00 00 01 00 00 00"},
        {"empty block 256 of row 3", make_frame(cmd_program_block(3, 256)), "55 AA A0 03 01 00 00 00 00"},
        {"17 data bytes", make_frame(cmd_set_brightness, seventeen),
         "55 AA A3 00 00 00 00 11 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 01"},
        {"clear all", make_frame(cmd_program_control(0xFF), std::uint8_t(0)), "55 AA A1 FF 00 00 00 01 00 00"},
        {"delete row 2", make_frame(cmd_program_control(2), std::uint8_t(0)), "55 AA A1 02 00 00 00 01 00 00"},
        {"row 4 complete", make_frame(cmd_program_control(4), std::uint8_t(3)), "55 AA A1 04 00 00 00 01 03 03"},
        {"next program", play_control_frame(1), "55 AA A2 00 00 00 00 01 01 01"},
        {"pause", play_control_frame(3), "55 AA A2 00 00 00 00 01 03 03"},
        {"screen off", play_control_frame(4), "55 AA A2 00 00 00 00 01 04 04"},
        {"resume / screen on", play_control_frame(5), "55 AA A2 00 00 00 00 01 05 05"},
        {"enter self-test", play_control_frame(6), "55 AA A2 00 00 00 00 01 06 06"},
        {"leave self-test", play_control_frame(7), "55 AA A2 00 00 00 00 01 07 07"},
        {"reset", play_control_frame(255), "55 AA A2 00 00 00 00 01 FF FF"},
        {"query info", make_frame(cmd_query_info, std::uint8_t(0)), "55 AA 90 09 00 00 00 01 00 00"},
        {"scan block 2 head", make_frame(cmd_write_scan_block(2), QByteArray(512, '\x5A')).left(9),
         "55 AA 90 09 01 02 02 00 5A"},
        {"font block", make_frame(cmd_font_block_gb2312(0x0102), QByteArray("\xF0\x0F", 2)),
         "55 AA C2 00 01 02 00 02 F0 0F FF"},
    };
    // Both sides go through toHex(' ') so a mismatch prints readable bytes instead of raw binary.
    for (const frame_case& c : cases) EXPECT_EQ(c.frame.toHex(' '), hex(c.expected).toHex(' ')) << c.name;
}

TEST(Frames, LengthAndCheckOfLargeFrames) {
    QByteArray data(512, '\0');
    // i * 7 wraps within a byte, so the data varies and its XOR check is not trivially zero.
    for (int i = 0; i < 512; ++i) data[i] = char(i * 7);
    const QByteArray f = make_frame(cmd_program_block(0, 0), data);
    // Nine framing bytes (two start, one command, three address, two length, one check) around the
    // 512 data bytes.
    ASSERT_EQ(f.size(), 521);
    // The length 512 = 0x0200 is stored high byte first.
    EXPECT_EQ(std::uint8_t(f[6]), 0x02);
    EXPECT_EQ(std::uint8_t(f[7]), 0x00);
    std::uint8_t x = 0;
    for (char c : data) x ^= std::uint8_t(c);
    EXPECT_EQ(std::uint8_t(f[520]), x);
    // 70000 bytes do not fit the two-byte length field, whose largest value is 65535; make_frame
    // then returns an empty array.
    EXPECT_TRUE(make_frame(cmd_program_block(0, 0), QByteArray(70000, '\0')).isEmpty());
}

TEST(Frames, PlayControlMenuCarriesItsCodes) {
    QStringList seen;
    for (const play_control_item& item : play_control_items)
        seen << QStringLiteral("%1=%2").arg(QString::fromLatin1(item.name)).arg(item.tag);
    // Items appear in menu order; items 1 and 6 both carry tag 5, which the next check turns into
    // identical frames.
    EXPECT_EQ(seen.join(' '), QStringLiteral("N21=3 N23=5 N22=1 N24=6 N25=7 N30=0 N28=5 N29=4 N27=0 N26=255"));
    // Resume and screen on send the same frame.
    EXPECT_EQ(play_control_frame(play_control_items[1].tag), play_control_frame(play_control_items[6].tag));
}

TEST(Frames, SettingsBufferStartsWithMarker) {
    // The requested size, 32, sets the buffer length: a fixed 16-byte marker ending in a NUL, then
    // zero padding.
    const QByteArray b = settings_send_buffer(32);
    EXPECT_EQ(b.left(16), QByteArray("12345678LED_GUI\0", 16));
    EXPECT_EQ(b.mid(16), QByteArray(16, '\0'));
}

TEST(Frames, ReplyParsing) {
    // Noise, then a reply with three data bytes, then the start of another.
    const QByteArray bytes = hex("00 13 55 AA 90 09 00 03 A2 01 10 B3 55 AA");
    int used = 0;
    // The reply after the noise is 55 AA, b2 = 0x90, one more byte, length 00 03, three data bytes
    // and their XOR A2^01^10 = B3; used counts the two noise bytes plus the ten reply bytes,
    // giving 12.
    const auto r = parse_reply(bytes, &used);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->b2, 0x90);
    EXPECT_EQ(r->data, hex("A2 01 10"));
    EXPECT_TRUE(r->check_ok);
    EXPECT_EQ(used, 12);
    // What remains after the consumed bytes is only 55 AA, too short to make a reply.
    EXPECT_FALSE(parse_reply(bytes.mid(used)).has_value());
    EXPECT_FALSE(parse_reply(hex("55 AA 90 09 00 03 A2 01")).has_value());  // not yet complete
    // Length 1 with data 07 needs check 07; a 06 still yields a reply, only with check_ok false,
    // so callers must test the flag.
    const auto bad = parse_reply(hex("55 AA 90 09 00 01 07 06"));
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(bad->check_ok);
}

TEST(DirectLink, SetIfDatagram) {
    const QByteArray d = make_set_if(QStringLiteral("10.0.0.2"), QStringLiteral("255.0.0.0"));
    // The datagram is an 8-byte name field, then three 16-byte NUL-padded fields: the address, the
    // mask, and a fixed third address not taken from the arguments.
    QByteArray want = hex("73 65 74 5F 69 66 00 00"                          // "set_if"
                          "31 30 2E 30 2E 30 2E 32 00 00 00 00 00 00 00 00"  // "10.0.0.2"
                          "32 35 35 2E 30 2E 30 2E 30 00 00 00 00 00 00 00"  // "255.0.0.0"
                          "31 39 32 2E 31 36 38 2E 31 2E 31 00 00 00 00 00"  // "192.168.1.1"
    );
    EXPECT_EQ(d.toHex(' '), want.toHex(' '));
    // A 15-character address still keeps its terminator.
    const QByteArray wide = make_set_if(QStringLiteral("192.168.100.200"), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(wide.mid(8, 16), QByteArray("192.168.100.200\0", 16));
    EXPECT_EQ(wide.mid(24, 16), QByteArray("255.255.255.255\0", 16));
}

TEST(DirectLink, AddressDerivation) {
    struct derivation_case {
        QList<adapter_entry> adapters;
        const char* controller;
        const char* broadcast;
    } cases[] = {
        {{{6, "10.0.0.1", "255.0.0.0"}}, "10.0.0.2", "10.255.255.255"},
        {{{6, "10.0.0.10", "255.255.255.0"}}, "10.0.0.9", "10.0.0.255"},
        {{{6, "10.0.0.2", "255.255.255.0"}}, "10.0.0.3", "10.0.0.255"},
        {{{6, "192.168.1.3", "255.255.255.0"}}, "192.168.1.2", "192.168.1.255"},
        // A later Ethernet adapter always wins; wireless only until an
        // address was found; other adapters never count.
        {{{6, "10.0.0.10", "255.255.255.0"}, {71, "172.16.5.9", "255.255.0.0"}}, "10.0.0.9", "10.0.0.255"},
        {{{6, "0.0.0.0", "0.0.0.0"}, {71, "172.16.5.9", "255.255.0.0"}}, "172.16.5.8", "172.16.255.255"},
        {{{71, "172.16.5.9", "255.255.0.0"}, {6, "192.168.7.1", "255.255.255.0"}}, "192.168.7.2", "192.168.7.255"},
        {{{24, "127.0.0.1", "255.0.0.0"}, {6, "192.168.7.50", "255.255.255.0"}}, "192.168.7.49", "192.168.7.255"},
    };
    for (const auto& c : cases) {
        const direct_link_plan p = plan_direct_link(c.adapters);
        EXPECT_TRUE(p.valid);
        EXPECT_EQ(p.controller_address, QString::fromLatin1(c.controller));
        EXPECT_EQ(p.broadcast, QString::fromLatin1(c.broadcast));
    }
    // An empty list, an adapter of a type that never counts, an octet above 255, a three-part mask
    // and a non-numeric part each leave the plan invalid.
    EXPECT_FALSE(plan_direct_link({}).valid);
    EXPECT_FALSE(plan_direct_link({{24, "127.0.0.1", "255.0.0.0"}}).valid);
    EXPECT_FALSE(plan_direct_link({{6, "10.0.0.256", "255.0.0.0"}}).valid);
    EXPECT_FALSE(plan_direct_link({{6, "10.0.0.1", "255.0.0"}}).valid);
    EXPECT_FALSE(plan_direct_link({{6, "10.0.0.1", "255.0.0.x"}}).valid);
}

}  // namespace
