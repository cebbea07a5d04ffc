#pragma once
// The small items that carry settings rather than pictures: border ('F'),
// voice ('O'), dynamic text ('K'), dynamic drawing ('W'); and the empty item
// of a festival region, which is a file of 0 bytes.
#include <QByteArray>
#include <QString>

#include "model/Struct.h"

namespace render {

constexpr int kBorderItemSize = 320;
constexpr int kVoiceTextMax = 0xFFFF;      // 16-bit length field
constexpr int kDefaultTextMaxChars = 255;  // dynamic text: keeps the text within 512 bytes

// Three 64-byte planes (red, green, blue) of an 8 x 64 pattern: row-major,
// leftmost pixel in the low bit; set where the component is above 100.
QByteArray border_planes(const u32 (&pattern)[8][64]);

// The 32-byte settings block of a border item followed by its planes (224
// bytes), as the program file writer hands it to write_border_file.
QByteArray border_block(int width, int height, int border_width, const u8 (&action)[4], const u8 (&speed)[4],
                        const u32 (&pattern)[8][64]);

// Whole items in memory, as they are written.
QByteArray border_item_bytes(const QByteArray& block);  // check byte stored
QByteArray voice_item_bytes(const program_struct& program);
QByteArray dyzk_item_bytes(const window_struct& region);
QByteArray dydraw_item_bytes(const window_struct& region);

// folder + "/" + name + ext
QString play_file_path(const QString& folder, const QString& name, const QString& ext);

// Saves a play file whole or not at all. Play files are rebuilt on every run,
// so they skip the disk sync that projects get.
bool save_play_file(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace render

// Saves folder/name.pnl (atomically) with the check byte stored. False
// (without a message; the caller reports *error) when the file cannot be
// written.
bool write_border_file(const QByteArray& block, const QString& folder, const QString& name,
                       QString* error = nullptr);

// Saves folder/name.pnl (atomically) and returns its size as the file system
// reports it; 0 when it cannot be written.
qint64 write_voice_file(const program_struct& program, const QString& folder, const QString& name,
                        QString* error = nullptr);

// The item writers of the dynamic text and dynamic drawing regions: fill
// `out` with the whole item.
bool write_dyzk_item(window_struct& region, QByteArray& out);
bool write_dydraw_item(window_struct& region, QByteArray& out);
