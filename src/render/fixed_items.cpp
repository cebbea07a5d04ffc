/*
 * Builds the small fixed-layout items: border, voice, dynamic text and dynamic drawing. Each
 * starts with the play file header and a name field, then a settings block of exact widths. The
 * border item is packed from a 32-byte block plus three bit planes made from an 8 x 64 pattern,
 * and its check byte is stored last. The save functions write a built item to folder/name.pnl
 * through the atomic writer.
 */
#include "render/fixed_items.h"

#include <QFileInfo>

#include "platform/atomic_file.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"

namespace render {

namespace {

// Fixed names of the border and voice items, in GBK.
const QByteArray kBorderName("\xB1\xDF\xBF\xF2"
                             "1");  // 边框1
const QByteArray kVoiceName("\xD3\xEF\xD2\xF4"
                            "1");  // 语音1

// Keeps the low 16 bits, so 70000 becomes 4464.
u16 low16(i32 v) { return u16(std::uint32_t(v) & 0xFFFF); }

}  // namespace

QByteArray border_planes(const u32 (&pattern)[8][64]) {
    QByteArray planes(192, '\0');
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 64; ++x) {
            const u32 c = pattern[row][x];
            // Each row takes 8 bytes of 8 pixels. Row 2, x = 13 is byte 17, bit 1 << 5.
            const int byte = row * 8 + x / 8;
            const char bit = char(1 << (x % 8));
            if ((c & 0xFF) > 100) planes[byte] = char(planes[byte] | bit);
            if (((c >> 8) & 0xFF) > 100) planes[64 + byte] = char(planes[64 + byte] | bit);
            if (((c >> 16) & 0xFF) > 100) planes[128 + byte] = char(planes[128 + byte] | bit);
        }
    return planes;
}

QByteArray border_block(int width, int height, int border_width, const u8 (&action)[4], const u8 (&speed)[4],
                        const u32 (&pattern)[8][64]) {
    ByteWriter w(224);
    w.be16(unsigned(width));
    w.be16(unsigned(height));
    w.u8(unsigned(border_width));
    w.raw(reinterpret_cast<const char*>(action), 4);
    w.raw(reinterpret_cast<const char*>(speed), 4);
    // 2 + 2 + 1 + 4 + 4 + 19 makes the 32-byte block, and the 192 plane bytes bring it to 224.
    w.zeros(19);
    w.raw(border_planes(pattern));
    return w.bytes();
}

QByteArray border_item_bytes(const QByteArray& block) {
    ByteWriter w(kBorderItemSize);
    w.raw(play_file_header(KIND_ITEM, LETTER_BORDER));
    w.field(kBorderName, kNameFieldSize);
    w.field(block, 224);
    // The XOR of every byte before kCheckOffset is stored once the whole item is assembled, so it
    // covers the final bytes.
    w.bytes()[kCheckOffset] = char(xorOf(w.bytes(), kCheckOffset));
    return w.bytes();
}

QByteArray voice_item_bytes(const program_struct& program) {
    const tts_struct& tts = program.tts;
    // The text is cut to 65535 bytes so its length fits the 16-bit field written below.
    const QByteArray text = toAnsiCut(tts.TTS_Text, kVoiceTextMax);
    ByteWriter w(128 + text.size());
    w.raw(play_file_header(KIND_ITEM, LETTER_VOICE));
    w.field(kVoiceName, kNameFieldSize);
    w.zeros(4);
    w.be16(low16(tts.TTS_Play_Counts));
    w.u8(tts.TTS_Restart);
    w.zeros(9);
    w.be16(unsigned(text.size()));
    w.zeros(14);
    w.raw(text);
    return w.bytes();
}

QByteArray dyzk_item_bytes(const window_struct& region) {
    QString def = region.Custom_Str.str();
    if (def.size() > kDefaultTextMaxChars) {
        qsizetype n = kDefaultTextMaxChars;
        // Cutting at 255 would split a surrogate pair when character 254 is a high surrogate. In
        // that case 254 characters are kept.
        if (def.at(n - 1).isHighSurrogate()) --n;
        def.truncate(n);
    }
    const QByteArray text = toAnsi(def);
    // Three bytes for the window number; NUL-terminated only when shorter.
    const QByteArray winNo = toAnsiCut(region.Custom_Com.str(), 3);

    ByteWriter w(130 + text.size());
    w.raw(play_file_header(KIND_ITEM, LETTER_DYNAMIC_TEXT));
    w.raw(utf16NameField(region.Panel_Name.str()));
    w.be16(unsigned(region.content_rect.width));
    w.be16(unsigned(region.content_rect.height));
    w.be32(std::uint32_t(text.size()));
    w.u8(0);
    w.u8(region.Font_Size);
    w.field(winNo, 3);
    w.u8(region.Show_Type);  // Win_Type
    w.u8(region.Font_Para);  // Align
    w.u8(0);
    w.u8(region.Action);  // Def_Action
    w.u8(region.Def_Action_Speed);
    w.be16(region.Def_Stay);
    w.zeros(12);
    w.raw(text);
    w.zeros(2);
    return w.bytes();
}

QByteArray dydraw_item_bytes(const window_struct& region) {
    // Sixteen bytes, always NUL-terminated.
    const QByteArray winNo = toAnsiCut(region.Custom_Com.str(), 15);
    ByteWriter w(128);
    w.raw(play_file_header(KIND_ITEM, LETTER_DYNAMIC_DRAWING));
    w.raw(utf16NameField(region.Panel_Name.str()));
    w.be16(unsigned(region.content_rect.width));
    w.be16(unsigned(region.content_rect.height));
    w.zeros(12);
    w.field(winNo, 16);
    return w.bytes();
}

QString play_file_path(const QString& folder, const QString& name, const QString& ext) {
    QString f = folder;
    // A slash is added only when missing: "out", "a", ".pnl" gives "out/a.pnl".
    if (!f.endsWith(u'/')) f += u'/';
    return f + name + ext;
}

bool save_play_file(const QString& path, const QByteArray& bytes, QString* error) {
    return plat::write_file_atomically(path, bytes, error, plat::Durability::Scratch);
}

}  // namespace render

bool write_border_file(const QByteArray& block, const QString& folder, const QString& name, QString* error) {
    return render::save_play_file(render::play_file_path(folder, name, QStringLiteral(".pnl")),
                                  render::border_item_bytes(block), error);
}

qint64 write_voice_file(const program_struct& program, const QString& folder, const QString& name, QString* error) {
    const QString path = render::play_file_path(folder, name, QStringLiteral(".pnl"));
    // Returns 0 on failure, so a size of 0 also means nothing was written.
    if (!render::save_play_file(path, render::voice_item_bytes(program), error)) return 0;
    return QFileInfo(path).size();
}

bool write_dyzk_item(window_struct& region, QByteArray& out) {
    out = render::dyzk_item_bytes(region);
    // Building cannot fail, so the result is always true.
    return true;
}

bool write_dydraw_item(window_struct& region, QByteArray& out) {
    out = render::dydraw_item_bytes(region);
    return true;
}
