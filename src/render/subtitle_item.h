#pragma once
// The subtitle item ('S') of a subtitle region: one small bitmap per
// character of its files, each in the character's own font, size, style and
// colour, so the controller lays the characters out itself.
//
//   header (32) | name (64) | block (32) | per file: record (16), characters
//   block:     w', h' (2 each), total characters (4), 24 zeros
//   character: 0xAA, UTF-16 code unit (2, little-endian), W, H (2 each),
//              colour code (1), column bytes c = ceil(H / 8) (2), width of
//              the next line after a line break "\r" else 0 (2), 4 zeros,
//              then W columns of c bytes, top pixel in the high bit
//
// Only ".rtf" and ".txt" files (extension exact) have characters; other
// files add their record alone. The total is the number of characters
// written. Refused with a message, leaving `out` unspecified: a content
// rectangle below 1 x 1 or above 65535, a file that cannot be opened or read
// (with the reader's reason), a file of more characters than a subtitle can
// send (richtext::kMaxSubtitleCharacters), and a glyph or line wider than a
// two-byte field. On success each file's
// page count (its characters) and the region's total are stored.
#include <QByteArray>
#include <vector>

#include "model/Struct.h"
#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "render/work_pictures.h"

namespace render {

bool write_subtitle_item(window_struct& region, work_pictures& work, QByteArray& out);

// The font a character is drawn and measured in (upright).
gfx::LogFont subtitle_font(const richtext::CharInfo& ch);

// The width in pixels of the text after position `index` up to and including
// the next line break, each character in its own font; -1 gives the first
// line. The preview measures its lines with it too.
int measure_subtitle_line(const std::vector<richtext::CharInfo>& chars, int index);

// One character drawn for the item with the file's rotation (0 upright, 1
// 270, 2 180, 3 90 degrees; any other value upright).
struct subtitle_glyph {
    int width = 0;      // W: bitmap columns
    int height = 0;     // H: bitmap rows
    QByteArray bitmap;  // W x ceil(H / 8) bytes
};
subtitle_glyph draw_subtitle_glyph(const richtext::CharInfo& ch, int rotate, gfx::Bitmap& work);

}  // namespace render
