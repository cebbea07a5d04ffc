// The header, the check byte and the fixed items, against bytes written out
// from their tables.
#include <QFile>
#include <cstring>

#include "render/fixed_items.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::hex;
using namespace rtest;

namespace {

// Builds n zero bytes, the padding used for every fixed-width field in the expected items below.
QByteArray z(int n) { return QByteArray(n, '\0'); }

// "gui_sfpl", 0, check, 0, kind, letter, format, 0 0, then 16 zeros.
QByteArray header(const char* kindLetterFormat) {
    // Gives 32 bytes: the 8-byte tag at 0-7, zeros at 8-10 (the check byte at 9 stays 0 here), the
    // three given bytes at 11-13, then 18 zeros; tests that need a check byte patch offset 9
    // afterwards with checkByteOf.
    return hex("67 75 69 5F 73 66 70 6C 00 00 00") + hex(kindLetterFormat) + hex("00 00") + z(16);
}

}  // namespace

// The 256-byte template holds only the tag, while play_file_header yields the 32-byte header with
// kind, letter and format placed at 11-13; a kind-2 header carries letter 0.
TEST(PlayHeader, TemplateAndKinds) {
    const QByteArray& tpl = render::play_header_template();
    ASSERT_EQ(tpl.size(), 256);
    EXPECT_EQ(tpl.left(8), QByteArray("gui_sfpl"));
    EXPECT_EQ(tpl.mid(8), z(248));

    struct Case {
        std::uint8_t kind;
        char letter;
        char format;
        const char* bytes;
    };
    const Case cases[] = {
        {2, 0, 'A', "02 00 41"},   {3, 'B', 'A', "03 42 41"}, {3, 'S', 'A', "03 53 41"},
        {3, 'C', 'B', "03 43 42"}, {3, 'D', 'A', "03 44 41"}, {3, 'F', 'A', "03 46 41"},
        {3, 'O', 'A', "03 4F 41"}, {3, 'K', 'A', "03 4B 41"}, {3, 'W', 'A', "03 57 41"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::play_file_header(c.kind, c.letter, c.format), header(c.bytes)) << c.bytes;
}

TEST_F(PlayFileTest, PatchXorCheckStoresTheXorOfTheOtherBytes) {
    // Bytes other than offset 9 XOR to 0x5A; whatever stands at 9 does not count.
    QByteArray b = hex("10 20 30 40 00 00 00 00 00 77 1A");
    ASSERT_TRUE(testsupport::writeFile(path("a.bin"), b));
    // 0x10 ^ 0x20 ^ 0x30 ^ 0x40 ^ 0x1A = 0x5A, so the old 0x77 at offset 9 is replaced and the
    // whole file then XORs to zero.
    ASSERT_TRUE(patch_xor_check(path("a.bin"), 9));
    const QByteArray out = testsupport::readFile(path("a.bin"));
    EXPECT_EQ(out, hex("10 20 30 40 00 00 00 00 00 5A 1A"));
    EXPECT_EQ(xorAll(out), 0u);

    // Longer than one 4096-byte block: the same as one pass over the whole.
    QByteArray big(10000, '\0');
    // A varying pattern makes the check byte depend on bytes in all three 4096-byte blocks, so a
    // pass that skipped or repeated a block would give a different byte.
    for (int i = 0; i < big.size(); ++i) big[i] = char((i * 7 + 3) & 0xFF);
    ASSERT_TRUE(testsupport::writeFile(path("big.bin"), big));
    ASSERT_TRUE(patch_xor_check(path("big.bin"), 9));
    QByteArray expected = big;
    expected[9] = checkByteOf(big);
    EXPECT_EQ(testsupport::readFile(path("big.bin")), expected);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PlayFileTest, PatchXorCheckReportsAFileItCannotOpen) {
    // A file that cannot be opened yields false and one message naming its path, and no empty file
    // is left behind.
    EXPECT_FALSE(patch_xor_check(path("missing.prg"), 9));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], QString("生成文件失败!") + path("missing.prg"));
    EXPECT_FALSE(QFile::exists(path("missing.prg")));
}

TEST_F(PlayFileTest, BorderItem) {
    program_struct p;
    const u8 action[4] = {1, 2, 3, 4};
    const u8 speed[4] = {5, 6, 7, 8};
    // frame_pattern values keep red in the low byte and blue in the high byte; a channel lights
    // only above 100.
    p.frame_pattern[0][0] = 0x0000FF;   // red
    p.frame_pattern[0][9] = 0x00FF00;   // green
    // Entry [a][b] is bit a*64+b of each plane: [7][63] is bit 511, byte 63 mask 0x80; [0][9] is
    // byte 1 mask 0x02.
    p.frame_pattern[7][63] = 0xC85A96;  // (150, 90, 200): red and blue only
    p.frame_pattern[3][5] = 0x646464;   // 100 is not above 100
    std::memcpy(p.Frame_Action, action, 4);
    std::memcpy(p.Frame_Speed, speed, 4);

    QByteArray red = z(64), green = z(64), blue = z(64);
    red[0] = char(0x01);
    red[63] = char(0x80);
    green[1] = char(0x02);
    blue[63] = char(0x80);
    // After the header come a 5-byte name padded to 64, then 128 (00 80), 32 (00 20), the 2 passed
    // in, the four action and four speed bytes, 19 zeros and the 64-byte red, green and blue
    // planes: 320 bytes in all.
    QByteArray expected = header("03 46 41") + hex("B1 DF BF F2 31") + z(59) +
                          hex("00 80 00 20 02 01 02 03 04 05 06 07 08") + z(19) + red + green + blue;
    ASSERT_EQ(expected.size(), 320);
    // The check byte is set last, once every other byte is in place.
    expected[9] = checkByteOf(expected);

    const QByteArray block = render::border_block(128, 32, 2, p.Frame_Action, p.Frame_Speed, p.frame_pattern);
    ASSERT_TRUE(write_border_file(block, dir.path(), "pnl0"));
    const QByteArray written = testsupport::readFile(path("pnl0.pnl"));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(xorAll(written), 0u);
}

TEST_F(PlayFileTest, VoiceItem) {
    struct Case {
        QString text;
        i32 counts;
        u8 restart;
        // Each tail starts at offset 96: the play count's low 16 bits, the restart byte, zeros, a
        // big-endian text length n at 112, zeros up to 128, then the GBK text.
        QByteArray tail;
    };
    const Case cases[] = {
        // n = 4: "你好" in GBK.
        {"你好", 3, 1, hex("00 00 00 00 00 03 01") + z(9) + hex("00 04") + z(14) + hex("C4 E3 BA C3")},
        // Five Chinese characters: n = 10, 138 bytes; a count above 65535 keeps its low 16 bits.
        {"中文语音啊", 65537, 0,
         hex("00 00 00 00 00 01 00") + z(9) + hex("00 0A") + z(14) + hex("D6 D0 CE C4 D3 EF D2 F4 B0 A1")},
        // Empty text: n = 0, 128 bytes.
        {"", 1, 0, hex("00 00 00 00 00 01 00") + z(9) + hex("00 00") + z(14)},
    };
    for (const Case& c : cases) {
        program_struct p;
        p.tts.TTS_Text = c.text;
        p.tts.TTS_Play_Counts = c.counts;
        p.tts.TTS_Restart = c.restart;
        const QByteArray expected = header("03 4F 41") + hex("D3 EF D2 F4 31") + z(59) + c.tail;
        // The returned value is the number of bytes written, 128 + n.
        EXPECT_EQ(write_voice_file(p, dir.path(), "pnl5"), expected.size()) << c.text.toStdString();
        EXPECT_EQ(testsupport::readFile(path("pnl5.pnl")), expected) << c.text.toStdString();
    }
}

TEST_F(PlayFileTest, VoiceTextLongerThanItsLengthFieldIsCutAtACharacter) {
    program_struct p;
    p.tts.TTS_Text = QString(40000, QChar(0x4E2D));  // 80000 bytes in GBK
    const QByteArray item = render::voice_item_bytes(p);
    // 40000 two-byte characters make 80000 bytes; the cut keeps 65534 (0xFFFE), the largest even
    // count within 65535, so no character is split.
    ASSERT_EQ(item.size(), 128 + 65534);
    EXPECT_EQ(item.mid(112, 2), hex("FF FE"));
    EXPECT_EQ(item.right(2), hex("D6 D0"));
}

TEST_F(PlayFileTest, DynamicTextItem) {
    window_struct r;
    r.type = REGION_DYNAMIC_FONT;
    r.Panel_Name = "K1";
    r.content_rect.width = 58;
    r.content_rect.height = 26;
    r.Font_Size = 16;
    r.Win_NO() = "12";
    r.Win_Type() = 1;
    r.Align() = 2;
    r.Def_Action() = 255;
    r.Def_Action_Speed = 3;
    r.Def_Stay = 5;
    r.Def_Txt() = "AB中";
    // From 96: width 58, height 26, 4-byte text length 4, font 16, window number in 3 bytes, then
    // type, alignment, action, speed and stay; text starts at 128 with a two-zero terminator.
    const QByteArray expected = header("03 4B 41") + hex("4B 00 31 00") + z(60) +
                                hex("00 3A 00 1A  00 00 00 04  00 10  31 32 00  01 02 00 FF 03 00 05") + z(12) +
                                hex("41 42 D6 D0 00 00");
    QByteArray item;
    ASSERT_TRUE(write_dyzk_item(r, item));
    EXPECT_EQ(item, expected);
}

TEST(DynamicTextItem, TextAndWindowNumberAreCutToTheirFields) {
    window_struct r;
    // 300 bytes of text keep 255 of them, so the length field reads 0xFF and the item is 128 + 255
    // + 2 bytes.
    r.Def_Txt() = QString(300, 'a');
    struct Case {
        QString winNo;
        QByteArray field;
    };
    const Case cases[] = {
        {"1234", hex("31 32 33")},  // three bytes, no room for a terminator
        {"中文", hex("D6 D0 00")},  // a character is never split
        {"7", hex("37 00 00")},
    };
    for (const Case& c : cases) {
        r.Win_NO() = c.winNo;
        const QByteArray item = render::dyzk_item_bytes(r);
        ASSERT_EQ(item.size(), 128 + 255 + 2);
        EXPECT_EQ(item.mid(100, 4), hex("00 00 00 FF"));
        EXPECT_EQ(item.mid(106, 3), c.field) << c.winNo.toStdString();
        EXPECT_EQ(item.mid(128, 255), QByteArray(255, 'a'));
        EXPECT_EQ(item.right(2), z(2));
    }
}

TEST_F(PlayFileTest, DynamicDrawingItem) {
    window_struct r;
    r.type = REGION_DYNAMIC_DRAWING;
    r.Panel_Name = "W1";
    r.content_rect.width = 32;
    r.content_rect.height = 28;
    r.Win_NO() = "12";
    const QByteArray expected =
        header("03 57 41") + hex("57 00 31 00") + z(60) + hex("00 20 00 1C") + z(12) + hex("31 32") + z(14);
    QByteArray item;
    ASSERT_TRUE(write_dydraw_item(r, item));
    EXPECT_EQ(item, expected);
    ASSERT_EQ(expected.size(), 128);

    // Longer than the field: 15 bytes and the terminator.
    r.Win_NO() = "12345678901234567890";
    EXPECT_EQ(render::dydraw_item_bytes(r).mid(112), QByteArray("123456789012345") + z(1));
}

TEST(PlayBytes, NameFieldTakesTheFirst32CodeUnits) {
    const QString name = QString("程序") + QString(40, 'x');
    const QByteArray f = render::utf16NameField(name);
    ASSERT_EQ(f.size(), 64);
    // The field is 32 UTF-16LE code units: 2 characters and 30 of the 40 'x', so it ends in 'x';
    // shorter names are zero-padded.
    EXPECT_EQ(f.left(6), hex("0B 7A 8F 5E 78 00"));
    EXPECT_EQ(f.right(2), hex("78 00"));
    EXPECT_EQ(render::utf16NameField(QString("A")), hex("41 00") + z(62));
}
