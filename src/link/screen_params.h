#pragma once
// The screen-parameter and clock commands: their data bytes and the two
// exchanges that send them to the current screen's controller.
//
// Screen parameters: 128 bytes, "LED_GUI" at 0, check byte at 9 (XOR of the
// other 127), 0x41 at 13, the name at 32 in the system code page (at most 79
// bytes, cut between characters, then a zero), width and height big-endian at
// 112 and 114, colour mode, OE and data polarity at 116..118 (255 for "none
// chosen"). Clock: 10 bytes, year big-endian, month, day, day of the week
// (Sunday 0), hour, minute, second, 0, 0 - from the local time given.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class link_context;

namespace screenparam {

constexpr int block_size = 128;
constexpr int name_at = 32;
constexpr int name_field = 80;  // the terminator included
constexpr int clock_size = 10;

// A negative index (nothing chosen) is sent as 255.
QByteArray screen_param_block(const QString& name, int width, int height, int colour, int oe, int da);
QByteArray clock_data(const QDateTime& local);

// Parameters, then play control 1: two sessions (open, send, close each) in
// one transfer, the second only when the first went through, nothing of
// another command between them; shows "发送参数成功!" only when both went
// through. Both commands close the link behind a failed send; done(ok) runs
// once the transfer has ended.
void send_screen_params(link_context& link, const QByteArray& block, std::function<void(bool)> done = {});
// Shows "时间校正成功!" when the clock frame went through.
void send_clock(link_context& link, const QDateTime& local, std::function<void(bool)> done = {});

}  // namespace screenparam
