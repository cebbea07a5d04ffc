#pragma once
// The brightness block of the controller record: the mode byte
// (Screen_B_Mode) and the 16 bytes after it, sent as the 17 data bytes of the
// A3 frame. Levels run from 1 (dark) to 16 (bright).
//
//   mode 0 fixed:     byte 1 level
//   mode 1 timed:     bytes 1 + 4i .. 4 + 4i for entry i = 0..3: on, hour,
//                     minute, level
//   mode 2 automatic: byte 1 lowest, byte 2 highest level, bytes 3..4 the
//                     sampling period in seconds, little-endian
#include <QByteArray>
#include <cstdint>
#include <functional>

struct control_card_struct;
class link_context;

constexpr int brightness_block_size = 17;
constexpr int brightness_levels = 16;
constexpr int brightness_timed_entries = 4;

// The page a mode byte shows: the byte taken as signed, modulo 3, never
// negative (0xFF shows the automatic page, 4 the timed one).
int brightness_page(std::uint8_t mode_byte);
// Sets the record's mode to the page it is shown as and returns that page.
int normalize_brightness_mode(control_card_struct& card);

// Byte k (1..16) of the block.
std::uint8_t& brightness_byte(control_card_struct& card, int k);
// Entry i (0..3) of the timed mode: its on, hour, minute and level bytes.
std::uint8_t* brightness_timed_entry(control_card_struct& card, int i);
int brightness_period(const control_card_struct& card);
void set_brightness_period(control_card_struct& card, int seconds);

QByteArray brightness_data(const control_card_struct& card);

// Sends the block as it stands now through open/send/close and shows the
// success box; link failures are told by the transport alone. done(ok) runs
// once the transfer has ended.
void send_brightness(link_context& link, const control_card_struct& card, std::function<void(bool)> done = {});
