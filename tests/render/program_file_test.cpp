// The program file, its items and its bundle for small programs, against
// bytes written out from the tables; the overlap check; the refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "render/generation.h"
#include "render/program_bundle.h"
#include "render/program_file.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::hex;
using testsupport::readFile;
using namespace rtest;

namespace {

// n zero bytes, used for the padding and reserved runs in the expected layouts.
QByteArray z(int n) { return QByteArray(n, '\0'); }

// The 32-byte start of a program file: 16 fixed bytes, then 16 zeros. Byte 9 is 0 here and is
// later replaced by withCheck.
QByteArray programHeader() { return hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(16); }

// An item table entry: the first 16 bytes as given, then the name, NUL-padded.
QByteArray entry(const char* first16, const char* name) {
    // The name goes straight after the 16 given bytes and the result is padded to 32 with zeros,
    // so a name like "pnl1.pnl" fills bytes 16..23 and leaves 24..31 zero.
    QByteArray e = hex(first16) + QByteArray(name);
    return e + z(32 - e.size());
}

// The same entry as the bundle rewrites it: byte 14 is 2 and bytes 16..19
// hold the offset; the rest of the name field stays.
QByteArray bundleEntry(const char* first16, const char* name, const char* offset) {
    QByteArray e = entry(first16, name);
    // In the written file byte 14 of each entry is 1, as in every kEntries row; the bundle sets it
    // to 2. An entry that already has 2 is copied unchanged (see
    // BundleCopiesAnEntryThatIsNotInAFileOfItsOwn).
    e[14] = 2;
    // The four offset bytes overwrite the first four name bytes. For "pnl1.pnl", only ".pnl" and
    // the zero padding remain after the offset.
    e.replace(16, 4, hex(offset));
    return e;
}

QByteArray withCheck(QByteArray b) {
    // checkByteOf is run on the finished bytes. The tests then expect xorAll of the whole file to
    // be 0, for program files and bundles alike.
    b[9] = checkByteOf(b);
    return b;
}

}  // namespace

// Holds one example program and its expected bytes. Every test here builds it afresh on a 128 x 32
// HandScreen with colour mode 1. The head, the entries and the items are then compared byte for
// byte with what write_program_file and pack_program_bundle produce.
class ProgramFileTest : public PlayFileTest {
protected:
    // A 128 x 32 two-colour screen with one program "P1": program border 2,
    // a dynamic-text region with a border that fits, a dynamic-drawing region,
    // a festival region whose border does not fit, and spoken text.
    program_struct* buildExample(HandScreen& s) {
        program_struct* p = s.program("P1");
        p->Play_Time_Type = 7;
        // Dates are stored as year minus 2000 and month minus one. 2026-03-05 becomes 1A 02 05 and
        // 2027-12-31 becomes 1B 0B 1F in exampleHead's schedule bytes.
        p->start_date = {2026, 3, 5};
        p->end_date = {2027, 12, 31};
        p->start_time = {8, 30, 0};
        p->end_time = {23, 59, 59};
        p->Play_Week = 0x7F;
        p->Play_Mode = 1;
        p->Play_Counts = 70000;  // low 16 bits: 0x1170
        p->Frame = 1;
        p->Frame_Width = 2;
        const u8 action[4] = {1, 2, 3, 4}, speed[4] = {5, 6, 7, 8};
        std::memcpy(p->Frame_Action, action, 4);
        std::memcpy(p->Frame_Speed, speed, 4);
        p->frame_pattern[0][0] = 0x0000FF;
        p->tts.TTS_Enable = 1;
        p->tts.TTS_Text = "你好";
        p->tts.TTS_Play_Counts = 3;
        p->tts.TTS_Restart = 1;

        // Placed at 0,0 with region border 1 inside the program border 2. Its border item
        // therefore sits at 2,2 with size 60 x 28, and its content at 3,3 with size 58 x 26, which
        // is 60 - 2 by 28 - 2.
        window_struct* k = s.region(p, "K1", REGION_DYNAMIC_FONT, 0, 0, 60, 28, 1);
        k->Font_Size = 16;
        k->Win_NO() = "12";
        k->Win_Type() = 1;
        k->Align() = 2;
        k->Def_Action() = 255;
        k->Def_Action_Speed = 3;
        k->Def_Stay = 5;
        k->Def_Txt() = "AB中";
        for (int x = 0; x < 64; ++x) k->frame_pattern[0][x] = 0xFFFFFF;
        const u8 kAction[4] = {9, 9, 9, 9};
        std::memcpy(k->Panel_Frame_Action, kAction, 4);
        k->Panel_Frame_Speed[0] = 1;

        // Has no region border, so only the program border of 2 moves it: content 62,2, size 32 x
        // 28, and no border item.
        window_struct* w = s.region(p, "W1", REGION_DYNAMIC_DRAWING, 60, 0, 32, 28);
        w->Win_NO() = "7";
        s.region(p, "F1", REGION_FESTIVAL, 92, 0, 32, 6, 3);  // 2 x 3 is not below 6
        return p;
    }

    // Lengths: programHeader 32, name field 4 + 60 = 64, schedule 16, parameters 10 + 6 + 1 + 31 =
    // 48, item table head 16. That totals 176, the offset where the 32-byte entries start.
    static QByteArray exampleHead() {
        return programHeader() + hex("50 00 31 00") +
               z(60)
               // schedule: type 7; 26-02-05 .. 27-11-31; 08:30:00 .. 23:59:59; week 0x7F
               + hex("07 1A 02 05 1B 0B 1F 08 1E 00 17 3B 3B 7F 00 00")
               // parameters: 128 x 32, two colours, by count, 0x1170 times, 1, border 2, 1
               + hex("00 80 00 20 01 01 11 70 01 02") + z(6) + hex("01") +
               z(31)
               // item table head: 6 entries, 128 x 32
               + hex("EE 06 00 00 00 00 00 80 00 20") + z(6);
    }

    // The example's item files, written out from the item tables.
    static QByteArray itemHeader(const char* kindLetterFormat) {
        // 11 fixed bytes, 3 bytes that vary by item, 2 zeros and 16 zeros make 32 bytes. The
        // middle of the three varying bytes matches byte 1 of the item's table entry, for example
        // 46 for both border entries and 4B for K1.
        return hex("67 75 69 5F 73 66 70 6C 00 00 00") + hex(kindLetterFormat) + hex("00 00") + z(16);
    }
    static QByteArray borderItem(const char* block13, const QByteArray& planes) {
        // Border item layout: 32-byte header, 64-byte name field, a 13-byte block padded to 32,
        // then 192 plane bytes. That is 320 bytes, the 00000140 in both border entries of
        // kEntries.
        return withCheck(itemHeader("03 46 41") + hex("B1 DF BF F2 31") + z(59) + hex(block13) + z(19) + planes);
    }
    static std::vector<std::pair<QString, QByteArray>> exampleItems() {
        // Both kinds of planes total 192 bytes. Three 64-byte planes of whiteRow give the same
        // length as redPixel's 1 + 191.
        QByteArray redPixel = hex("01") + z(191);                 // pattern pixel (0, 0) red
        QByteArray whiteRow = QByteArray(8, char(0xFF)) + z(56);  // row 0 white, each plane
        // Lengths 320, 134, 128, 0, 320 and 132 match the size field of each entry. In pnl1, 00 3A
        // 00 1A is the 58 x 26 content area and 00 10 is the font size 16. In pnl6, 00 04 is the
        // length of the four text bytes that follow.
        return {
            {"pnl0", borderItem("00 80 00 20 02 01 02 03 04 05 06 07 08", redPixel)},
            {"pnl1", itemHeader("03 4B 41") + hex("4B 00 31 00") + z(60) +
                         hex("00 3A 00 1A  00 00 00 04  00 10  31 32 00  01 02 00 FF 03 00 05") + z(12) +
                         hex("41 42 D6 D0 00 00")},
            {"pnl2",
             itemHeader("03 57 41") + hex("57 00 31 00") + z(60) + hex("00 20 00 1C") + z(12) + hex("37") + z(15)},
            {"pnl3", QByteArray()},
            {"pnl4", borderItem("00 3C 00 1C 01 09 09 09 09 01 00 00 00", whiteRow + whiteRow + whiteRow)},
            {"pnl6", itemHeader("03 4F 41") + hex("D3 EF D2 F4 31") + z(59) + hex("00 00 00 00 00 03 01") + z(9) +
                         hex("00 04") + z(14) + hex("C4 E3 BA C3")},
        };
    }

    // Per entry: byte 1 is the kind byte, then x, y, width and height as two bytes each, the
    // item's length in four bytes, and byte 14 = 1. The numbering as the names show: pnl0 is the
    // program border, pnl1..3 are the regions in order, and region borders follow. F1's border
    // does not fit, so pnl5 stays unused and the voice item is pnl6.
    static constexpr const char* kEntries[6][2] = {
        {"AA 46 0000 0000 0080 0020 00000140 01 00", "pnl0.pnl"},  // program border
        {"AA 4B 0003 0003 003A 001A 00000086 01 00", "pnl1.pnl"},  // K1: 3,3 58x26
        {"AA 57 003E 0002 0020 001C 00000080 01 00", "pnl2.pnl"},  // W1: 62,2 32x28
        {"AA 55 005E 0002 0020 0006 00000000 01 00", "pnl3.pnl"},  // F1: 94,2 32x6, empty
        {"AA 46 0002 0002 003C 001C 00000140 01 00", "pnl4.pnl"},  // K1's border: 2,2 60x28
        {"AA 4F 0000 0000 0000 0000 00000084 01 00", "pnl6.pnl"},  // voice; no pnl5
    };
};

// Writes the example program file and checks four things: it equals the assembled bytes, its XOR
// is zero, exactly the named items exist, and each region's content rectangle was stored back.
TEST_F(ProgramFileTest, ExampleProgramFileAndItemNumbering) {
    HandScreen s(128, 32, 1);
    program_struct* p = buildExample(s);
    QDir().mkpath(path("out"));
    ASSERT_TRUE(write_program_file(s.screen, *p, path("out"), "prg1"));
    EXPECT_TRUE(notifier.messages.empty());

    QByteArray expected = exampleHead();
    for (const auto& e : kEntries) expected += entry(e[0], e[1]);
    expected = withCheck(expected);
    // 176 head bytes plus 6 entries of 32 bytes gives 368.
    ASSERT_EQ(expected.size(), 176 + 6 * 32);
    const QByteArray written = readFile(path("out/prg1.prg"));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(xorAll(written), 0u);

    // The items the entries name, and nothing else.
    QStringList files = QDir(path("out")).entryList(QDir::Files, QDir::Name);
    // pnl3.pnl is listed even though F1's item is empty. pnl5.pnl is absent because no entry names
    // it.
    EXPECT_EQ(files, QStringList({"pnl0.pnl", "pnl1.pnl", "pnl2.pnl", "pnl3.pnl", "pnl4.pnl", "pnl6.pnl", "prg1.prg"}));
    for (const auto& [item, bytes] : exampleItems())
        EXPECT_EQ(readFile(path("out/" + item + ".pnl")), bytes) << item.toStdString();

    // Content rectangles stored back into the regions.
    const auto regions = render::regions_of(*p);
    // Each row is left, top, width, height for K1, W1 and F1, as kEntries places them. F1 keeps
    // its full 32 x 6 because its border does not fit.
    const int rects[3][4] = {{3, 3, 58, 26}, {62, 2, 32, 28}, {94, 2, 32, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(regions[i]->content_rect.left, rects[i][0]) << i;
        EXPECT_EQ(regions[i]->content_rect.top, rects[i][1]) << i;
        EXPECT_EQ(regions[i]->content_rect.width, rects[i][2]) << i;
        EXPECT_EQ(regions[i]->content_rect.height, rects[i][3]) << i;
    }
}

// Packs the example into the .prz bundle. Each entry gets its item's offset, and the items are
// appended in table order after the table.
TEST_F(ProgramFileTest, ExampleBundle) {
    HandScreen s(128, 32, 1);
    program_struct* p = buildExample(s);
    QDir().mkpath(path("out"));
    ASSERT_TRUE(write_program_file(s.screen, *p, path("out"), "prg1"));
    ASSERT_TRUE(pack_program_bundle(path("out/prg1.prg")));

    // Items back to back from 368: 320, 134, 128, 0, 320, 132 bytes.
    const char* offsets[6] = {"00000170", "000002B0", "00000336", "000003B6", "000003B6", "000004F6"};
    // Worked offsets: 368 = 0x170, 368 + 320 = 688 = 0x2B0, + 134 = 822 = 0x336, + 128 = 950 =
    // 0x3B6. The empty pnl3 leaves pnl4 at 0x3B6 too, and + 320 = 1270 = 0x4F6.
    QByteArray expected = exampleHead();
    for (int i = 0; i < 6; ++i) expected += bundleEntry(kEntries[i][0], kEntries[i][1], offsets[i]);
    for (const auto& item : exampleItems()) expected += item.second;
    expected = withCheck(expected);
    // 1270 + 132 = 1402: the head, the table and every item byte.
    ASSERT_EQ(expected.size(), 1402);

    const QByteArray bundle = readFile(path("out/prg1.prz"));
    EXPECT_EQ(bundle, expected);
    EXPECT_EQ(xorAll(bundle), 0u);
    EXPECT_TRUE(notifier.messages.empty());
}

// Each pass recreates the output folder with a folder in place of one file, so writing that file
// fails. The pass expects one named error and no files left behind, including the old bundle put
// there first.
TEST_F(ProgramFileTest, AFileThatCannotBeWrittenLeavesNoPlayFiles) {
    // Each file of the example in turn blocked by a folder of its name.
    for (const char* blocked : {"prg1.prg", "pnl0.pnl", "pnl1.pnl", "pnl3.pnl", "pnl4.pnl", "pnl6.pnl"}) {
        notifier.messages.clear();
        QDir(path("out")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("out/") + blocked));
        // A stale bundle from an earlier run must also be gone after the failed write, as the
        // empty file list below checks.
        ASSERT_TRUE(testsupport::writeFile(path("out/prg1.prz"), "old bundle"));
        HandScreen s(128, 32, 1);
        EXPECT_FALSE(write_program_file(s.screen, *buildExample(s), path("out"), "prg1")) << blocked;
        EXPECT_EQ(notifier.messages,
                  std::vector<QString>{"生成文件失败!" + path("out/") + blocked + QStringLiteral(u": 这是一个文件夹")})
            << blocked;
        EXPECT_TRUE(QDir(path("out")).entryList(QDir::Files).isEmpty()) << blocked;
    }
}

// 64 x 16 screen with no program border and no voice. The only items are two region items,
// numbered from pnl1, so the file is 176 + 2 * 32 = 240 bytes.
TEST_F(ProgramFileTest, TwoRegionsWithoutBorderOrVoice) {
    HandScreen s(64, 16, 0);
    program_struct* p = s.program("AB");
    p->start_date = {2000, 1, 1};
    p->end_date = {2099, 12, 31};
    p->end_time = {23, 59, 59};
    // Border 8 does not fit a height of 16, because twice the border must be below the side. So W
    // has no border item and its content is the whole 32 x 16.
    s.region(p, "W", REGION_DYNAMIC_DRAWING, 0, 0, 32, 16, 8);  // 16 is not below 16
    s.region(p, "F", REGION_FESTIVAL, 32, 0, 32, 16);
    QDir().mkpath(path("out"));
    ASSERT_TRUE(write_program_file(s.screen, *p, path("out"), "prg1"));

    // Default schedule: type 0, 2000-01-01 as 00 00 01, 2099-12-31 as 63 0B 1F, end time 23:59:59,
    // week byte FF. The item table head has count 02 and size 00 40 00 10 (64 x 16).
    const QByteArray expected = withCheck(
        programHeader() + hex("41 00 42 00") + z(60) + hex("00 00 00 01 63 0B 1F 00 00 00 17 3B 3B FF 00 00") +
        hex("00 40 00 10 00 03 00 01 01 00") + z(6) + hex("01") + z(31) + hex("EE 02 00 00 00 00 00 40 00 10") + z(6) +
        entry("AA 57 0000 0000 0020 0010 00000080 01 00", "pnl1.pnl") +
        entry("AA 55 0020 0000 0020 0010 00000000 01 00", "pnl2.pnl"));
    const QByteArray written = readFile(path("out/prg1.prg"));
    EXPECT_EQ(written.size(), 240);
    EXPECT_EQ(written, expected);
}

// Region borders under a program border of 3. Both regions are offset by 3 before their own
// borders are applied.
TEST_F(ProgramFileTest, BorderGeometryUnderAProgramBorder) {
    HandScreen s(128, 64, 2);
    program_struct* p = s.program("G");
    p->Frame = 1;
    p->Frame_Width = 3;
    // 10 + 3 = 13 and 4 + 3 = 7 give the border item at 13,7 with size 64 x 32. The inset of 2
    // gives content at 15,9 with size 60 x 28.
    window_struct* a = s.region(p, "A", REGION_FESTIVAL, 10, 4, 64, 32, 2);
    // 2 * 3 = 6 is not below the height 6, so B has no border. Its content is just shifted by the
    // program border, to 83,3.
    window_struct* b = s.region(p, "B", REGION_FESTIVAL, 80, 0, 20, 6, 3);
    QDir().mkpath(path("out"));
    ASSERT_TRUE(write_program_file(s.screen, *p, path("out"), "prg1"));

    EXPECT_EQ((std::array{a->content_rect.left, a->content_rect.top, a->content_rect.width, a->content_rect.height}),
              (std::array{15, 9, 60, 28}));
    EXPECT_EQ((std::array{b->content_rect.left, b->content_rect.top, b->content_rect.width, b->content_rect.height}),
              (std::array{83, 3, 20, 6}));
    const QByteArray prg = readFile(path("out/prg1.prg"));
    ASSERT_EQ(prg.size(), 176 + 4 * 32);
    // Byte 161 is the entry count: it follows the 0xEE at byte 160, at the start of the item table
    // head.
    EXPECT_EQ(prg[161], char(4));
    // The fourth entry is A's border item pnl3. B's border would have been pnl4, which is never
    // written.
    EXPECT_EQ(prg.mid(176 + 3 * 32, 32), entry("AA 46 000D 0007 0040 0020 00000140 01 00", "pnl3.pnl"));
    EXPECT_FALSE(QFile::exists(path("out/pnl4.pnl")));
}

// Bundles a program file written by hand, not by write_program_file. The offsets must come from
// the actual item lengths: 240 = 0xF0 for the first item, then 240 + 1000 = 1240 = 0x4D8.
TEST_F(PlayFileTest, BundleOffsetsFollowTheItemSizes) {
    // A program file of 240 bytes written by hand, with items of 1000 and 500 bytes.
    const QByteArray head =
        hex("67 75 69 5F 73 66 70 6C 00 33 00 02 00 41 00 00") + z(144) + hex("EE 02 00 00 00 00 00 40 00 10") + z(6);
    // The size fields 0x3E8 = 1000 and 0x1F4 = 500 agree with the item files written below.
    const QByteArray e1 = entry("AA 57 0000 0000 0020 0010 000003E8 01 00", "pnl1.pnl");
    const QByteArray e2 = entry("AA 55 0020 0000 0020 0010 000001F4 01 00", "pnl2.pnl");
    QByteArray item1(1000, '\0'), item2(500, '\0');
    // Non-constant item bytes let the comparison catch an item copied to the wrong place or cut
    // short.
    for (int i = 0; i < 1000; ++i) item1[i] = char(i * 13);
    for (int i = 0; i < 500; ++i) item2[i] = char(i * 29 + 1);
    ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prg"), head + e1 + e2));
    ASSERT_TRUE(testsupport::writeFile(path("p/pnl1.pnl"), item1));
    ASSERT_TRUE(testsupport::writeFile(path("p/pnl2.pnl"), item2));

    ASSERT_TRUE(pack_program_bundle(path("p/prg1.prg")));
    const QByteArray bundle = readFile(path("p/prg1.prz"));
    // 240 table bytes plus 1000 + 500 item bytes.
    ASSERT_EQ(bundle.size(), 1740);
    const QByteArray expected =
        withCheck(head + bundleEntry("AA 57 0000 0000 0020 0010 000003E8 01 00", "pnl1.pnl", "000000F0") +
                  bundleEntry("AA 55 0020 0000 0020 0010 000001F4 01 00", "pnl2.pnl", "000004D8") + item1 + item2);
    EXPECT_EQ(bundle, expected);
    EXPECT_EQ(xorAll(bundle), 0u);
}

TEST_F(PlayFileTest, BundleCopiesAnEntryThatIsNotInAFileOfItsOwn) {
    // Head with an entry count of 3. It is 16 + 144 + 16 = 176 bytes, like every head built in
    // these tests.
    const QByteArray head = hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(144) + hex("EE 03") + z(14);
    // Byte 14 is already 2 and the offset field holds 00000123. The bytes after it are data, not a
    // file name, so the bundle copies this entry unchanged and reads no file for it.
    const QByteArray inside = hex("AA 42 0000 0000 0010 0010 00000005 02 00 00000123") + QByteArray("xyz");
    const QByteArray insideEntry = inside + z(32 - inside.size());
    ASSERT_TRUE(testsupport::writeFile(
        path("p/prg1.prg"), head + entry("AA 57 0000 0000 0020 0010 00000003 01 00", "pnl1.pnl") + insideEntry +
                                entry("AA 55 0020 0000 0020 0010 00000002 01 00", "pnl2.pnl")));
    ASSERT_TRUE(testsupport::writeFile(path("p/pnl1.pnl"), "abc"));
    ASSERT_TRUE(testsupport::writeFile(path("p/pnl2.pnl"), "de"));
    ASSERT_TRUE(pack_program_bundle(path("p/prg1.prg")));
    // Items from 176 + 96 = 272; the middle entry neither moves nor counts.
    EXPECT_EQ(readFile(path("p/prg1.prz")),
              withCheck(head + bundleEntry("AA 57 0000 0000 0020 0010 00000003 01 00", "pnl1.pnl", "00000110") +
                        insideEntry + bundleEntry("AA 55 0020 0000 0020 0010 00000002 01 00", "pnl2.pnl", "00000113") +
                        "abcde"));
}

// Each case leaves an empty pnl1.pnl and a stale bundle, so a refusal can only come from the
// program file itself. In every case the stale bundle must be removed.
TEST_F(PlayFileTest, BundleRefusesAProgramFileItCannotTrust) {
    // 161 bytes, ending at the 0xEE. Each case then adds a count byte and the rest of the head, or
    // leaves it short.
    const QByteArray head0 = hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(144) + hex("EE");
    const QByteArray one = entry("AA 55 0000 0000 0008 0008 00000000 01 00", "pnl1.pnl");
    QByteArray many;
    for (int i = 0; i < 97; ++i) many += one;
    struct Case {
        const char* what;
        QByteArray file;
        bool bundleMessage;
    };
    // 0x80 is a count that is negative as a signed byte. 0x61 is 97, a count matched by 97 entries
    // that is still refused. Count 2 is given only one entry. The last case is a complete table
    // followed by one extra byte.
    const Case cases[] = {
        {"missing", QByteArray(), false},
        {"shorter than its head", head0, true},
        {"negative count", head0 + hex("80") + z(14), true},
        {"97 entries", head0 + hex("61") + z(14) + many, true},
        {"fewer entries than its count", head0 + hex("02") + z(14) + one, true},
        {"bytes after its table", head0 + hex("01") + z(14) + one + "x", true},
    };
    for (const Case& c : cases) {
        notifier.messages.clear();
        QFile::remove(path("p/prg1.prg"));
        // A null file means the missing case: the program file is removed and not rewritten.
        if (!c.file.isNull()) {
            ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prg"), c.file)) << c.what;
        }
        ASSERT_TRUE(testsupport::writeFile(path("p/pnl1.pnl"), ""));
        ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prz"), "stale"));
        // Only the missing-file case reports the open failure with its reason. All the others
        // report the generic bundle failure naming the .prz.
        EXPECT_FALSE(pack_program_bundle(path("p/prg1.prg"))) << c.what;
        const QString expected = c.bundleMessage ? "生成文件失败!" + path("p/prg1.prz")
                                                 : "无法打开 " + path("p/prg1.prg") + QStringLiteral(u": 文件或文件夹不存在");
        EXPECT_EQ(notifier.messages, std::vector<QString>{expected}) << c.what;
        EXPECT_FALSE(QFile::exists(path("p/prg1.prz"))) << c.what;
    }
}

// The item name climbs out of the program file's folder to an existing file of exactly the entry's
// 0x0B = 11 bytes. So the refusal depends on the name alone, not on a missing or mis-sized file.
TEST_F(PlayFileTest, BundleRefusesAnItemNameOutsideItsFolder) {
    ASSERT_TRUE(testsupport::writeFile(path("secret.pnl"), "not an item"));
    const QByteArray head = hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(144) + hex("EE 01") + z(14);
    ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prg"),
                                       head + entry("AA 55 0000 0000 0008 0008 0000000B 01 00", "../secret.pnl")));
    EXPECT_FALSE(pack_program_bundle(path("p/prg1.prg")));
    // The message names the joined path as written and gives no reason.
    EXPECT_EQ(notifier.messages, std::vector<QString>{"无法打开 " + path("p/../secret.pnl")});
    EXPECT_FALSE(QFile::exists(path("p/prg1.prz")));
}

TEST_F(PlayFileTest, BundleOfAnEmptyTableIsTheHeadAlone) {
    const QByteArray head = hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(144) + hex("EE 00") + z(14);
    ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prg"), head));
    ASSERT_TRUE(pack_program_bundle(path("p/prg1.prg")));
    // Count 0: the bundle is the 176-byte head with only its check byte set.
    EXPECT_EQ(readFile(path("p/prg1.prz")), withCheck(head));
}

// pnl1 is missing while pnl2 exists. The first missing item stops the bundle with one message, and
// the stale bundle is removed.
TEST_F(PlayFileTest, BundleRefusesAMissingItem) {
    const QByteArray head = hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + z(144) + hex("EE 02") + z(14);
    ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prg"),
                                       head + entry("AA 57 0000 0000 0020 0010 00000003 01 00", "pnl1.pnl") +
                                           entry("AA 55 0020 0000 0020 0010 00000003 01 00", "pnl2.pnl")));
    ASSERT_TRUE(testsupport::writeFile(path("p/pnl2.pnl"), "abc"));
    ASSERT_TRUE(testsupport::writeFile(path("p/prg1.prz"), "stale"));
    EXPECT_FALSE(pack_program_bundle(path("p/prg1.prg")));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "无法打开 " + path("p/pnl1.pnl") + QStringLiteral(u": 文件或文件夹不存在"));
    EXPECT_FALSE(QFile::exists(path("p/prg1.prz")));
}

// Region A covers x 0..31 and y 0..15. Each B is placed relative to it. The overlap test counts
// shared pixels only, so touching edges or corners is allowed.
TEST_F(PlayFileTest, OverlapCheck) {
    struct Case {
        const char* what;
        int b[4];
        bool overlaps;
    };
    const Case cases[] = {
        {"touching on the right", {32, 0, 10, 10}, false},
        {"touching below", {0, 16, 32, 10}, false},
        {"touching at a corner", {32, 16, 5, 5}, false},
        {"one pixel into the right edge", {31, 0, 10, 10}, true},
        {"one pixel into the bottom edge", {5, 15, 4, 4}, true},
        {"inside", {4, 4, 2, 2}, true},
        {"around", {-5, -5, 50, 50}, true},
    };
    for (const Case& c : cases) {
        notifier.messages.clear();
        HandScreen s(128, 32, 0);
        program_struct* p1 = s.program("节目1");
        // A first program with a lone region, so the check must go on to the second program and
        // name it in the message.
        s.region(p1, "X", REGION_FESTIVAL, 64, 0, 8, 8);
        program_struct* p2 = s.program("节目2");
        s.region(p2, "A", REGION_FESTIVAL, 0, 0, 32, 16);
        // The "around" case spans -5..44 and contains A entirely. It does not reach X at 64, which
        // is in a different program anyway.
        s.region(p2, "B", REGION_FESTIVAL, c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(check_region_overlap(&s.list), c.overlaps) << c.what;
        if (c.overlaps) {
            ASSERT_EQ(notifier.messages.size(), 1u) << c.what;
            EXPECT_EQ(notifier.messages[0], "[ 节目2 ] 的 [ A ] 与 [ B ] 重叠,请重新修改!") << c.what;
        } else {
            EXPECT_TRUE(notifier.messages.empty()) << c.what;
        }
    }
}

TEST_F(PlayFileTest, OverlappingRegionsWriteNothing) {
    HandScreen s(128, 32, 0);
    program_struct* p = s.program("P");
    s.region(p, "one", REGION_FESTIVAL, 0, 0, 32, 16);
    // Spans x 16..47 and y 8..23, which overlaps "one" at 16..31 by 8..15. The refusal must happen
    // before any row is returned or tmp is created.
    s.region(p, "two", REGION_DYNAMIC_DRAWING, 16, 8, 32, 16);
    QList<render::bundle_row> rows;
    EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(notifier.messages, std::vector<QString>{"[ P ] 的 [ one ] 与 [ two ] 重叠,请重新修改!"});
    EXPECT_FALSE(QFileInfo::exists(path("tmp")));
}

// A region of width or height 0 is refused, named, whatever its kind: its
// item would have no content area.
TEST_F(PlayFileTest, AZeroSizeRegionOfAnyKindWritesNothing) {
    // Each of these kinds is tried at 0 x 16 and at 32 x 0. Every one must give the same
    // content-area message with the size as given.
    const int kinds[] = {REGION_TIME,          REGION_DIAL,    REGION_TIMER,        REGION_SENSOR,
                         REGION_MULTIFUNCTION, REGION_WEATHER, REGION_DYNAMIC_FONT, REGION_DYNAMIC_DRAWING,
                         REGION_IMAGE_TEXT,    REGION_SUBTITLE};
    for (const int kind : kinds)
        for (const QSize size : {QSize(0, 16), QSize(32, 0)}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << size.width() << " x " << size.height());
            notifier.messages.clear();
            HandScreen s(128, 32, 0);
            program_struct* p = s.program("P");
            s.region(p, "R", kind, 0, 0, size.width(), size.height());
            QList<render::bundle_row> rows;
            EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
            EXPECT_EQ(notifier.messages, std::vector<QString>{QStringLiteral(u"[ P ] 的 [ R ] 的内容区域 %1 x %2 "
                                                                             u"无效,无法生成节目文件!")
                                                                  .arg(size.width())
                                                                  .arg(size.height())});
            EXPECT_FALSE(QFileInfo::exists(path("tmp/prg1/prg1.prz")));
        }
}

// A screen whose size the play files' two-byte fields cannot hold stops the
// run before anything is written, whatever its regions.
TEST_F(PlayFileTest, AScreenTooLargeForThePlayFilesWritesNothing) {
    // Widths or heights of 65536 and 70000 do not fit two bytes, and 0 is below the allowed
    // minimum of 1.
    for (const QSize size : {QSize(65536, 32), QSize(128, 70000), QSize(0, 32)}) {
        SCOPED_TRACE(size.width());
        notifier.messages.clear();
        HandScreen s(size.width(), size.height(), 0);
        program_struct* p = s.program("P");
        // At x 65530 with width 4, A ends inside the 65536-wide screen. The single message
        // expected below therefore shows that the screen check comes first and stops before any
        // region is checked.
        s.region(p, "A", REGION_FESTIVAL, 65530, 0, 4, 16);
        QList<render::bundle_row> rows;
        EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0],
                  QStringLiteral(u"显示屏尺寸 %1 x %2 超出节目文件所能记录的范围(每边 1 至 65535 像素)")
                      .arg(size.width())
                      .arg(size.height()));
        EXPECT_FALSE(QFileInfo::exists(path("tmp")));
    }
}

// A region the item table would place outside the screen stops every program
// before anything is written, named with its program, as an overlap does.
TEST_F(PlayFileTest, ARegionOutsideTheScreenWritesNothing) {
    // Screen 128 x 32. Program 1 fills it with region A, so B is tested in a second program
    // without an overlap. A program border is added to B's position before the edge test.
    struct Case {
        const char* what;
        u8 program_border;
        int b[4];
        bool refused;
    };
    const Case cases[] = {
        {"against the right and bottom edges", 0, {96, 16, 32, 16}, false},
        {"one pixel past the right edge", 0, {97, 0, 32, 16}, true},
        {"one pixel past the bottom edge", 0, {0, 17, 32, 16}, true},
        {"wholly right of the screen", 0, {154, 0, 16, 32}, true},
        {"before the left edge", 0, {-1, 0, 16, 16}, true},
        {"above the top edge", 0, {0, -1, 16, 16}, true},
        {"inside a program border of 2", 2, {94, 14, 32, 16}, false},
        {"pushed past the edge by a program border of 2", 2, {95, 0, 32, 16}, true},
        // Sums that wrap in 32 bits (the table would get x = 65488).
        {"a left that wraps when the width is added", 0, {2147483600, 0, 100, 16}, true},
        {"the widest width", 0, {0, 0, 2147483647, 16}, true},
        {"a top that wraps when the height is added", 0, {0, 2147483600, 16, 100}, true},
        {"a left that wraps with the program border", 2, {2147483646, 0, 16, 16}, true},
        {"the most negative left", 0, {-2147483647 - 1, 0, 16, 16}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        QDir(path("tmp")).removeRecursively();
        HandScreen s(128, 32, 0);
        program_struct* p1 = s.program("节目1");
        // Because regions are checked per program, A filling the screen does not overlap B.
        s.region(p1, "A", REGION_FESTIVAL, 0, 0, 128, 32);
        program_struct* p2 = s.program("节目2");
        // Frame is set only when there is a border, so the cases with border 0 use no program
        // border.
        p2->Frame = c.program_border ? 1 : 0;
        p2->Frame_Width = c.program_border;
        s.region(p2, "B", REGION_FESTIVAL, c.b[0], c.b[1], c.b[2], c.b[3]);
        QList<render::bundle_row> rows;
        EXPECT_EQ(render::write_screen_bundles(s.screen, &rows), !c.refused);
        if (c.refused) {
            EXPECT_EQ(notifier.messages, std::vector<QString>{"[ 节目2 ] 的 [ B ] 超出显示屏范围,请重新修改!"});
            EXPECT_FALSE(QFileInfo::exists(path("tmp")));
        } else {
            EXPECT_TRUE(notifier.messages.empty());
            EXPECT_EQ(rows.size(), 2);
        }
        // The preview writes the current program alone, under the same rule.
        notifier.messages.clear();
        QString play_file;
        // write_current_program follows the same edge rule. Any refusal gives exactly one message,
        // and an accepted program gives none.
        EXPECT_EQ(render::write_current_program(s.screen, &play_file), !c.refused);
        EXPECT_EQ(notifier.messages.size(), c.refused ? 1u : 0u);
    }
}
