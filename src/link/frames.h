#pragma once
// Command frames to a controller board and the frames it returns.
//
//   55 AA c0 c1 c2 c3 nHi nLo data[n] xor
//
// The check byte is the XOR of the data bytes alone (0 for an empty frame).
// Replies carry two bytes after the lead-in instead of four command bytes.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace ledlink {

using command_bytes = std::array<std::uint8_t, 4>;

constexpr int frame_overhead = 9;  // lead-in, command, length, check
constexpr int max_frame_data = 0xFFFF;
constexpr int program_block_size = 512;  // data of one bundle block
constexpr int max_bundle_size = 131072;  // larger bundles are not sent

// The command table.
constexpr command_bytes cmd_query_info{0x90, 0x09, 0x00, 0x00};
constexpr command_bytes cmd_read_version{0x90, 0x09, 0x05, 0x00};
constexpr command_bytes cmd_write_screen_params{0x90, 0x09, 0x01, 0x10};
constexpr command_bytes cmd_write_scan_block(std::uint8_t k) { return {0x90, 0x09, 0x01, k}; }
constexpr command_bytes cmd_set_clock{0x90, 0x09, 0x04, 0x00};
constexpr command_bytes cmd_write_net_config{0x90, 0x09, 0x10, 0x00};
constexpr command_bytes cmd_program_block(std::uint8_t row, std::uint16_t block) {
    return {0xA0, row, std::uint8_t(block >> 8), std::uint8_t(block & 0xFF)};
}
// Row 0xFF with data 0x00 clears every program; a row with data 0x00 deletes
// that program, with data 0x03 marks its bundle complete.
constexpr command_bytes cmd_program_control(std::uint8_t row) { return {0xA1, row, 0x00, 0x00}; }
constexpr std::uint8_t program_control_all = 0xFF;
constexpr std::uint8_t program_control_delete = 0x00;
constexpr std::uint8_t program_control_complete = 0x03;
constexpr command_bytes cmd_play_control{0xA2, 0x00, 0x00, 0x00};
constexpr command_bytes cmd_set_brightness{0xA3, 0x00, 0x00, 0x00};
constexpr command_bytes cmd_set_timer_switch{0xA5, 0x00, 0x00, 0x00};
constexpr command_bytes cmd_firmware_block(std::uint16_t n) {
    return {0xB0, 0x03, std::uint8_t(n >> 8), std::uint8_t(n & 0xFF)};
}
constexpr command_bytes cmd_firmware_control(std::uint8_t s) { return {0xB1, s, 0x00, 0x00}; }
constexpr command_bytes cmd_flash_block(std::uint16_t n) {
    return {0xB2, 0x01, std::uint8_t(n >> 8), std::uint8_t(n & 0xFF)};
}
constexpr command_bytes cmd_flash_control(std::uint8_t s) { return {0xB3, s, 0x00, 0x00}; }
constexpr command_bytes cmd_font_block_ascii(std::uint16_t n) {
    return {0xC0, 0x00, std::uint8_t(n >> 8), std::uint8_t(n & 0xFF)};
}
constexpr command_bytes cmd_font_block_gb2312(std::uint16_t n) {
    return {0xC2, 0x00, std::uint8_t(n >> 8), std::uint8_t(n & 0xFF)};
}

// XOR of the bytes, starting from 0.
std::uint8_t xor_check(const std::uint8_t* data, int n);

// Writes a frame into buf (room for n + 9 bytes) and returns its length;
// -1 when n is out of range.
int build_frame(std::uint8_t* buf, const command_bytes& cmd, const std::uint8_t* data, int n);
QByteArray make_frame(const command_bytes& cmd, const QByteArray& data = QByteArray());
QByteArray make_frame(const command_bytes& cmd, std::uint8_t data_byte);

// The buffer the settings senders start from: "12345678LED_GUI" and zeros,
// so that data bytes 0..6 read "LED_GUI" until overwritten.
QByteArray settings_send_buffer(int size);

// A reply frame dcc_reply: 55 AA x x nHi nLo data xor.
struct dcc_reply {
    std::uint8_t b2 = 0, b3 = 0;
    QByteArray data;
    bool check_ok = false;
};
// Finds the first complete reply in bytes (skipping anything before its
// lead-in). Sets *consumed to the bytes up to the end of that reply; empty
// while no complete reply is present.
std::optional<dcc_reply> parse_reply(const QByteArray& bytes, int* consumed = nullptr);

// ---------------------------------------------------------------------------
// Direct link: the controller cabled to the PC's adapter gets an address in
// the adapter's subnet through the "set_if" datagram.

constexpr int set_if_size = 56;
constexpr std::uint16_t default_tcp_port = 50612;
constexpr std::uint16_t default_udp_port = 50610;

QByteArray make_set_if(const QString& controller_address, const QString& mask,
                       const QString& gateway = QStringLiteral("192.168.1.1"));

struct adapter_entry {
    int type = 0;     // 6 Ethernet, 71 wireless, others skipped
    QString address;  // first IPv4 address, dotted
    QString mask;
};

struct direct_link_plan {
    QString pc_address;  // the adapter's address chosen
    QString mask;
    QString controller_address;
    QString broadcast;   // (address AND mask) OR NOT mask
    bool valid = false;  // false: address or mask not a dotted address
};

// Walks the adapters as the direct link does: an Ethernet adapter always
// replaces the remembered address, a wireless one only while nothing usable
// was found.
direct_link_plan plan_direct_link(const QList<adapter_entry>& adapters);

// Parses a strict dotted IPv4 address.
std::optional<std::uint32_t> parse_ipv4(const QString& text);
QString format_ipv4(std::uint32_t value);

}  // namespace ledlink
