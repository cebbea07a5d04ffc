#pragma once
// The 32-byte header every play file starts with, and the check byte that
// the program file, the bundle and the border item store in it.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace render {

constexpr int kHeaderSize = 32;
constexpr int kCheckOffset = 9;
constexpr int kNameFieldSize = 64;

// Byte [11] of the header.
enum play_file_kind : std::uint8_t {
    KIND_PROGRAM = 2,
    KIND_ITEM = 3,
};

// Item letters (byte [12] of an item's header, byte 1 of its table entry).
enum item_letter : char {
    LETTER_PAGE = 'B',
    LETTER_SUBTITLE = 'S',
    LETTER_GLYPH = 'C',
    LETTER_DIAL = 'D',
    LETTER_BORDER = 'F',
    LETTER_VOICE = 'O',
    LETTER_DYNAMIC_TEXT = 'K',
    LETTER_DYNAMIC_DRAWING = 'W',
    LETTER_EMPTY = 'U',
};

// The constant block every header is copied from: "gui_sfpl" and zeros,
// 256 bytes in all.
const QByteArray& play_header_template();

// A fresh 32-byte header: kind at [11], letter at [12], format at [13];
// check byte 0.
QByteArray play_file_header(std::uint8_t kind, char letter, char format = 'A');

}  // namespace render

// Stores at `offset` the XOR of every other byte of the file, so that the
// whole file XORs to 0. Reads in blocks of 4096 bytes. A file that cannot be
// opened is left alone and reported ("生成文件失败!" + path); returns false
// then.
bool patch_xor_check(const QString& path, int offset = render::kCheckOffset);
