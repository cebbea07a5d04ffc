/*
 * Turns each character of a subtitle region's text files into a one-bit column bitmap and appends
 * it to the item. The item's block is reserved by begin_item and patched once the character total
 * is known. write_subtitle_item loads each rtf or txt file into the run's work document.
 * render_subtitle_chars then walks its characters, draws each on the shared work picture through
 * draw_subtitle_glyph and encodes it. Page counts are stored only at the end.
 */
#include "render/subtitle_item.h"

#include "model/message_text.h"
#include "platform/richtext/text_limits.h"
#include "render/content_files.h"
#include "render/generation_progress.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/program_file.h"

namespace render {

namespace {

constexpr message_text kCharacterSize{"CharacterSize", "character size", u"字符大小"};
constexpr message_text kLineWidth{"LineWidth", "line width", u"行宽"};

// By the file's rotation: the escapement and where the turned cell's
// top-left corner goes so that the glyph fills [0, W) x [0, H).
struct rotation_row {
    int escapement;
    bool swap;  // W and H are the text's height and width
    bool at_right, at_bottom;
};
// Indexed by the file's Rotate, with the escapement in tenths of a degree. The turned rows draw
// from the cell's far corner; row 1 (2700), for example, starts at x = W so that the turned glyph
// runs back into [0, W).
constexpr rotation_row kRotations[4] = {
    {0, false, false, false},
    {2700, true, true, false},
    {1800, false, true, true},
    {900, true, false, true},
};
const rotation_row& rotation_of(int rotate) { return kRotations[rotate >= 0 && rotate <= 3 ? rotate : 0]; }

bool is_line_break(char16_t c) { return c == u'\r'; }

QString text_of(const richtext::CharInfo& ch) { return QString(QChar(ch.ch)); }

// Line breaks are measured like any character but never drawn.
int text_width(const richtext::CharInfo& ch) { return gfx::textWidth(subtitle_font(ch), text_of(ch)); }

}  // namespace

gfx::LogFont subtitle_font(const richtext::CharInfo& ch) {
    gfx::LogFont f;
    f.name = ch.fontName;
    f.size = ch.size;
    f.bold = ch.bold;
    f.italic = ch.italic;
    f.underline = ch.underline;
    f.color = 0xFFFFFF;
    return f;
}

int measure_subtitle_line(const std::vector<richtext::CharInfo>& chars, int index) {
    int width = 0;
    // Starts after `index`, so -1 begins at the first character, and the break itself is counted
    // before the loop stops: widths 5, 6 and a break of 4 give 15.
    for (size_t i = size_t(std::max(0, index + 1)); i < chars.size(); ++i) {
        width += text_width(chars[i]);
        if (is_line_break(chars[i].ch)) break;
    }
    return width;
}

subtitle_glyph draw_subtitle_glyph(const richtext::CharInfo& ch, int rotate, gfx::Bitmap& work) {
    const rotation_row& rot = rotation_of(rotate);
    gfx::LogFont font = subtitle_font(ch);
    const QString s = text_of(ch);
    const QSize text = gfx::textExtent(font, s);
    subtitle_glyph g;
    g.width = rot.swap ? text.height() : text.width();
    g.height = rot.swap ? text.width() : text.height();
    // Italic glyphs get a tenth more columns, added after any swap: a width of 20 becomes 22.
    if (ch.italic) g.width += g.width / 10;

    // c is the number of bytes per column, with rows rounded up to whole bytes: H = 13 gives c =
    // 2.
    const int W = g.width, H = g.height, c = (H + 7) / 8;
    g.bitmap = QByteArray(qsizetype(W) * c, '\0');
    if (W <= 0 || H <= 0) return g;
    // The work picture only grows, so one buffer serves every glyph; only [0, W) x [0, H) is
    // cleared and read.
    if (work.width() < W || work.height() < H) work.setSize(std::max(work.width(), W), std::max(work.height(), H));
    gfx::Canvas canvas(work);
    canvas.brush = {0, gfx::BrushStyle::Solid};
    canvas.fillRect(0, 0, W, H);
    if (!is_line_break(ch.ch)) {
        font.escapement = rot.escapement;
        canvas.font = font;
        canvas.brush.style = gfx::BrushStyle::Clear;
        canvas.textOut(rot.at_right ? W : 0, rot.at_bottom ? H : 0, s);
    }
    uchar* bits = reinterpret_cast<uchar*>(g.bitmap.data());
    // A pixel is set when byte x*3+2 of its scan line reaches 80. Column x owns c bytes, and row y
    // goes to byte y/8 at bit 7 - y%8: y = 10 sets 0x20 in the column's second byte.
    for (int y = 0; y < H; ++y) {
        const uchar* row = work.scanLine(y);
        for (int x = 0; x < W; ++x)
            if (row[x * 3 + 2] >= 80) bits[x * c + y / 8] |= uchar(0x80 >> (y % 8));
    }
    return g;
}

namespace {

// Appends the characters of one loaded document; their number, or -1 when
// the region is refused (reported) or the run is to end.
qint64 render_subtitle_chars(window_struct& region, const std::vector<richtext::CharInfo>& chars, int rotate,
                             gfx::Bitmap& work, QByteArray& out) {
    const int n = int(chars.size());
    for (int i = 0; i < n; ++i) {
        // The gauge and the stop are checked before each character, so a stop returns -1 before
        // that character is drawn.
        generation_progress().set_item_gauge(n, i + 1);
        if (!generation_goes_on()) return -1;
        const richtext::CharInfo& ch = chars[size_t(i)];
        const subtitle_glyph g = draw_subtitle_glyph(ch, rotate, work);
        if (g.width > kMaxField16 || g.height > kMaxField16) {
            report_too_large(region, language_text_or(kCharacterSize), std::max(g.width, g.height), kMaxField16);
            return -1;
        }
        int next_line = 0;
        // Only a line break carries the width of the line that follows it; every other character
        // stores 0 there.
        if (is_line_break(ch.ch)) {
            next_line = measure_subtitle_line(chars, i);
            if (next_line > kMaxField16) {
                report_too_large(region, language_text_or(kLineWidth), next_line, kMaxField16);
                return -1;
            }
        }
        ByteWriter w(16 + g.bitmap.size());
        w.u8(0xAA);
        w.u8(ch.ch & 0xFF);  // the one little-endian number of the item
        w.u8(ch.ch >> 8);
        w.be16(unsigned(g.width));
        w.be16(unsigned(g.height));
        w.u8(color_to_code(ch.colour));
        w.be16(unsigned((g.height + 7) / 8));
        w.be16(unsigned(next_line));
        w.zeros(4);
        w.raw(g.bitmap);
        out += w.bytes();
        // Checked after each character is appended, so the region is refused as soon as the item
        // passes kMaxItemBytes, with `out` left partial.
        if (out.size() > kMaxItemBytes) {
            report_too_large(region, language_text_or(kProgramFileSize), out.size(), kMaxItemBytes);
            return -1;
        }
    }
    return n;
}

}  // namespace

bool write_subtitle_item(window_struct& region, work_pictures& work, QByteArray& out) {
    if (!content_size_fits(region)) return false;
    // blockAt is where the 32 bytes wait that are overwritten once the total is known.
    const qsizetype blockAt = begin_item(out, LETTER_SUBTITLE, region);

    const auto files = files_of(region);
    std::vector<qint64> counts;
    qint64 total = 0;
    for (file_struct* f : files) {
        // Every file adds its record whatever its kind; files that are not rtf or txt count 0
        // characters.
        out += file_record(*f, u8(f->V_Align));
        const QString path = content_path(*f);
        qint64 written = 0;
        const content_kind kind = content_kind_of(path);
        if (kind == content_kind::rtf || kind == content_kind::txt) {
            QString error;
            if (!load_subtitle_document(work, path, &error)) {
                report_unreadable(region, path, error);
                return false;
            }
            note_document_notes(region, &work.redt_1, path);
            // A document of more characters than a subtitle can send is refused here, before any
            // glyph is drawn.
            if (!text_fits_region(region, path, &work.redt_1, richtext::kMaxSubtitleCharacters)) return false;
            written = render_subtitle_chars(region, richtext::characterWalk(&work.redt_1), f->Rotate, work.img1, out);
            if (written < 0) return false;
        }
        counts.push_back(written);
        total += written;
    }
    ByteWriter block(32);
    block.be16(unsigned(region.content_rect.width));
    block.be16(unsigned(region.content_rect.height));
    block.be32(std::uint32_t(total));
    block.zeros(24);
    // The block is replaced in place at its reserved size, so the item's length does not change.
    out.replace(blockAt, 32, block.bytes());

    // Counts are stored only once the whole item succeeded, clamped to INT32_MAX; any refusal
    // above returns first and leaves the earlier counts.
    for (size_t i = 0; i < files.size(); ++i) files[i]->page_count = i32(std::min<qint64>(counts[i], INT32_MAX));
    region.total_pages = i32(std::min<qint64>(total, INT32_MAX));
    return true;
}

}  // namespace render
