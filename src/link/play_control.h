#pragma once
// The play-control submenu: each item sends one A2 frame whose data byte is
// the item's code (kept in its Tag).
#include <QByteArray>
#include <cstdint>
#include <functional>

class link_context;

struct play_control_item {
    const char* name;     // menu item object name
    const char* caption;  // designed caption; nullptr for a separator
    int tag;              // play-control code; 0 for a separator
};

// In menu order, separators included.
extern const play_control_item play_control_items[10];

constexpr std::uint8_t play_next_program = 1;
constexpr std::uint8_t play_pause = 3;
constexpr std::uint8_t play_screen_off = 4;
constexpr std::uint8_t play_resume = 5;  // also screen on
constexpr std::uint8_t play_enter_self_test = 6;
constexpr std::uint8_t play_leave_self_test = 7;
constexpr std::uint8_t play_reset = 255;

// A2 00 00 00 00 01 code code.
QByteArray play_control_frame(std::uint8_t code);

// What every play-control item does: open, send, and close only after a
// successful send (a failed send goes without the close). Shows nothing of
// its own. done gets the result of the step that ended it.
void send_play_control(link_context& link, int tag, std::function<void(int)> done = {});
