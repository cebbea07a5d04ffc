// The page item: bytes worked out by hand from its tables for pictures, GIF
// frames, the vertical layouts, the strip and a full-colour document; the
// pixel thresholds; files that cannot be read; and the refusals.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include "picture_documents.h"
#include "platform/gfx/fonts.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"
#include "render/generation.h"
#include "render/page_item.h"
#include "render/page_render.h"
#include "render/program_file.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::hex;
using namespace rtest;

namespace {

std::string hx(const QByteArray& b) { return b.toHex(' ').toStdString(); }
QByteArray z(int n) { return QByteArray(n, '\0'); }
QByteArray rep(const char* bytes, int times) { return hex(bytes).repeated(times); }

const QByteArray kPageHeader = hex("67 75 69 5F 73 66 70 6C 00 00 00 03 42 41 00 00") + z(16);
// "R1" as the 64-byte name field.
const QByteArray kNameR1 = hex("52 00 31 00") + z(60);
// A file record with the fixture's defaults: effect 0, speed 1, alignment 1,
// rotation 0, stay 5, entry stay 0.
const QByteArray kRecord = hex("CC 00 01 01 00 00 05 00 00") + z(7);

// 16 x 8, its left half white: a single-colour page row reads FF 00.
QImage halfWhite() {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

}  // namespace

class PageItemTest : public PlayFileTest {
protected:
    // The region's item, written as the program file writer would.
    QByteArray item(window_struct* r, int mode, bool expectOk = true) {
        render::store_content_rect(*r, 0);
        render::work_pictures work;
        QByteArray out;
        EXPECT_EQ(render::write_page_item(*r, mode, work, out), expectOk);
        return expectOk ? out : QByteArray();
    }
    HandScreen s{64, 32, 0};
    program_struct* p = s.program("P");
};

TEST_F(PageItemTest, HalfWhitePictureInASingleColourRegion) {
    ASSERT_TRUE(testsupport::writeFile(path("half.png"), encoded(halfWhite())));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 16, 8);
    file_struct* f = s.file(r, path("half.png"));
    f->In_Action = 3;
    f->In_Speed = 2;
    f->Stay = 0x0105;
    f->Enter_Stay = 7;
    f->page_count = 42;  // whatever a preview left there

    // Block: 16 x 8, 1 page, 1 plane, 2 row bytes, plane size 16.
    const QByteArray expected = kPageHeader + kNameR1 + hex("0010 0008 0001 01 0002 00000010") + z(19) +
                                hex("CC 03 02 01 00 01 05 00 07") + z(7) + hex("AA") + rep("FF 00", 8);
    EXPECT_EQ(hx(item(r, 0)), hx(expected));
    EXPECT_EQ(f->page_count, 1);
    EXPECT_EQ(r->total_pages, 1);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PageItemTest, EveryFrameOfAGifIsAPage) {
    // Frames: all red; green | white; blue | yellow (4 x 2). Full colour,
    // pictures light at 50: planes red, green, blue of 1 byte a row.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture/three_frames.gif"), path("anim.gif")));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 4, 2);
    s.file(r, path("anim.gif"));
    const QByteArray expected = kPageHeader + kNameR1 + hex("0004 0002 0003 03 0001 00000002") + z(19) + kRecord +
                                hex("AA 0F0F 0000 0000") + hex("AA 0C0C 0F0F 0C0C") + hex("AA 0C0C 0C0C 0303");
    EXPECT_EQ(item(r, 2), expected);
    EXPECT_EQ(r->total_pages, 3);
}

TEST_F(PageItemTest, ShortBlockInEachVerticalLayout) {
    // A white block 8 wide and 10 high drawn at rows 0-9 of an 8 x 32 page
    // (one byte a row): lit height 10.
    ASSERT_TRUE(savePictureDocument(path("block.rvt"), 8, 10));
    const struct {
        int v_align;
        QByteArray plane;
    } cases[] = {
        {0, rep("FF", 10) + z(22)},
        {1, z(11) + rep("FF", 10) + z(11)},  // rows 0-9 moved to (32 - 10) / 2 = 11
        {2, z(22) + rep("FF", 10)},          // rows 0-9 moved to 22
        {7, rep("FF", 10) + z(22)},          // unknown values are top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v_align);
        HandScreen one(8, 32, 0);
        window_struct* r = one.region(one.program("P"), "R1", REGION_IMAGE_TEXT, 0, 0, 8, 32);
        one.file(r, path("block.rvt"), c.v_align);
        const QByteArray expected =
            kPageHeader + kNameR1 + hex("0008 0020 0001 01 0001 00000020") + z(19) + kRecord + hex("AA") + c.plane;
        EXPECT_EQ(hx(item(r, 0)), hx(expected));
    }
    // Nothing lit, or only the top row: the page stays as drawn.
    gfx::Bitmap page(4, 8);
    EXPECT_EQ(render::lit_height(page), 0);
    page.setPixel(3, 0, 0x010000);
    EXPECT_EQ(render::lit_height(page), 1);
    page.setPixel(0, 5, 0x000001);
    EXPECT_EQ(render::lit_height(page), 6);
}

TEST_F(PageItemTest, StripLayoutCutsTheWholeDocumentIntoPages) {
    // 70 rows at a height of 32: pages of rows 0-31, 32-63 and 64-69.
    ASSERT_TRUE(savePictureDocument(path("tall.rvt"), 8, 70));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 8, 32);
    file_struct* f = s.file(r, path("tall.rvt"), 3);
    const QByteArray expected = kPageHeader + kNameR1 + hex("0008 0020 0003 01 0001 00000020") + z(19) + kRecord +
                                hex("AA") + rep("FF", 32) + hex("AA") + rep("FF", 32) + hex("AA") + rep("FF", 6) +
                                z(26);
    EXPECT_EQ(hx(item(r, 0)), hx(expected));
    EXPECT_EQ(f->page_count, 3);

    // Longer than the 9999 rows a strip picture once had: still every row.
    ASSERT_TRUE(savePictureDocument(path("long.rvt"), 8, 10010));
    window_struct* l = s.region(p, "R2", REGION_IMAGE_TEXT, 8, 0, 8, 32);
    s.file(l, path("long.rvt"), 3);
    const QByteArray out = item(l, 0);
    EXPECT_EQ(l->total_pages, 313);  // ceil(10010 / 32)
    ASSERT_EQ(out.size(), 128 + 16 + 313 * 33);
    EXPECT_EQ(hx(out.right(33)), hx(hex("AA") + rep("FF", 26) + z(6)));  // rows 9984-10009
}

TEST_F(PageItemTest, TwoPageFullColourDocument) {
    // Four lines of 16-pixel red text: two pages of 64 x 32.
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("汉字一二\n三四五六\n七八九十\n甲乙丙丁"), richtext::normalTextFormat());
    ASSERT_TRUE(richtext::saveRvtFile(&doc, path("two.rvt")));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 64, 32);
    s.file(r, path("two.rvt"));

    const QByteArray out = item(r, 2);
    // Block: total 2, 3 planes, 8 row bytes, plane size 256; the file's part
    // is 16 + 2 x (1 + 768) bytes.
    EXPECT_EQ(out.mid(96, 32), hex("0040 0020 0002 03 0008 00000100") + z(19));
    ASSERT_EQ(out.size(), 128 + 16 + 2 * 769);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const QByteArray bytes = out.mid(144 + page * 769, 769);
        EXPECT_EQ(bytes[0], char(0xAA));
        EXPECT_NE(bytes.mid(1, 256), z(256));    // red text lights red
        EXPECT_EQ(bytes.mid(257, 512), z(512));  // and nothing else
    }
}

TEST_F(PageItemTest, PlainTextIsTheEditorsRedTextAndExtensionsAreExact) {
    ASSERT_TRUE(testsupport::writeFile(path("notes.txt"), "AB\r\nCD\r\nEF"));
    ASSERT_TRUE(testsupport::writeFile(path("noext"), "AB"));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 32, 32);
    file_struct* txt = s.file(r, path("notes.txt"));
    file_struct* none = s.file(r, path("noext"));
    none->page_count = 5;
    const QByteArray out = item(r, 1);
    // Three 16-pixel lines in pages of 32: two pages; the file without an
    // extension adds its record alone.
    EXPECT_EQ(txt->page_count, 2);
    EXPECT_EQ(none->page_count, 0);
    EXPECT_EQ(out.mid(96, 32), hex("0020 0020 0002 02 0004 00000080") + z(19));
    ASSERT_EQ(out.size(), 128 + 16 + 2 * 257 + 16);
    EXPECT_NE(out.mid(145, 128), z(128));        // red plane of page 1
    EXPECT_EQ(out.mid(145 + 128, 128), z(128));  // green plane
    EXPECT_EQ(out.right(16), kRecord);
}

TEST_F(PageItemTest, FilesThatCannotBeReadKeepTheirRecordsAndTheRestFollows) {
    ASSERT_TRUE(testsupport::writeFile(path("half.png"), encoded(halfWhite())));
    ASSERT_TRUE(testsupport::writeFile(path("bad.rvt"), "no document in here"));
    ASSERT_TRUE(testsupport::writeFile(path("broken.png"), "not a picture"));
    // "notes.TXT" is no text file (the extension counts as written): the
    // picture loader cannot decode it.
    ASSERT_TRUE(testsupport::writeFile(path("notes.TXT"), "AB"));
    window_struct* r = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 16, 8);
    const char* names[] = {"gone.bmp", "half.png", "bad.rvt", "gone.rtf", "broken.png", "notes.TXT"};
    std::vector<file_struct*> files;
    for (const char* name : names) files.push_back(s.file(r, path(name)));

    // Single colour, 16 x 8: 2 row bytes, plane size 16. A missing picture
    // and a text that does not load have their record alone; a picture that
    // does not decode is one page with nothing drawn.
    const QByteArray blank = hex("AA") + z(16);
    const QByteArray expected = kPageHeader + kNameR1 + hex("0010 0008 0003 01 0002 00000010") + z(19) + kRecord +
                                kRecord + hex("AA") + rep("FF 00", 8) + kRecord + kRecord + kRecord + blank + kRecord +
                                blank;
    EXPECT_EQ(hx(item(r, 0)), hx(expected));
    std::vector<int> counts;
    for (const file_struct* f : files) counts.push_back(f->page_count);
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(r->total_pages, 3);

    // Logged in red with the reader's reason, nothing stops: the run names
    // them at its end.
    std::vector<QString> logged;
    const QString gone = QStringLiteral(u": 文件或文件夹不存在"), no_document = QStringLiteral(u": 不是本程序的文档"),
                  no_picture = QStringLiteral(u": 不是可以读取的图片");
    for (const auto& [name, why] : {std::pair{"gone.bmp", gone}, {"bad.rvt", no_document}, {"gone.rtf", gone},
                                    {"broken.png", no_picture}, {"notes.TXT", no_picture}})
        logged.push_back("ff [ P ] 的 [ R1 ] 无法打开文件 " + path(name) + why);
    EXPECT_EQ(log.lines, logged);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PageItemTest, ARunWritesEveryItemAndNamesTheUnreadFilesOnceAtItsEnd) {
    ASSERT_TRUE(testsupport::writeFile(path("half.png"), encoded(halfWhite())));
    ASSERT_TRUE(testsupport::writeFile(path("bad.rvt"), "no document in here"));
    window_struct* r1 = s.region(p, "R1", REGION_IMAGE_TEXT, 0, 0, 16, 8);
    s.file(r1, path("gone.bmp"));
    s.file(r1, path("half.png"));
    window_struct* r2 = s.region(p, "R2", REGION_IMAGE_TEXT, 16, 0, 16, 8);
    s.file(r2, path("bad.rvt"));
    s.file(r2, path("half.png"));
    s.file(s.region(s.program("P2"), "R1", REGION_IMAGE_TEXT, 0, 0, 16, 8), path("half.png"));

    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    ASSERT_EQ(rows.size(), 2);
    // Each item: one page of the half-white picture behind its file's
    // record, the unread file's record alone before it.
    const QByteArray block = hex("0010 0008 0001 01 0002 00000010") + z(19);
    const QByteArray page = kRecord + hex("AA") + rep("FF 00", 8);
    const QByteArray r1Item = kPageHeader + kNameR1 + block + kRecord + page;
    const QByteArray r2Item = kPageHeader + hex("52 00 32 00") + z(60) + block + kRecord + page;
    // A bundle ends with its items, back to back.
    EXPECT_EQ(hx(testsupport::readFile(path("tmp/prg1/prg1.prz")).right(r1Item.size() + r2Item.size())),
              hx(r1Item + r2Item));
    const QByteArray p2Item = kPageHeader + kNameR1 + block + page;
    EXPECT_EQ(hx(testsupport::readFile(path("tmp/prg2/prg2.prz")).right(p2Item.size())), hx(p2Item));

    const QString gone = "[ P ] 的 [ R1 ] 无法打开文件 " + path("gone.bmp") + QStringLiteral(u": 文件或文件夹不存在");
    const QString bad = "[ P ] 的 [ R2 ] 无法打开文件 " + path("bad.rvt") + QStringLiteral(u": 不是本程序的文档");
    EXPECT_EQ(log.lines, (std::vector<QString>{"ff " + gone, "ff " + bad}));
    EXPECT_TRUE(notifier.messages.empty());
    render::tell_files_not_written();
    EXPECT_EQ(notifier.messages,
              std::vector<QString>{"以下文件无法打开,节目中不会显示它们的内容:\n" + gone + "\n" + bad});

    // The next run starts with none; P2 is current and reads its file.
    notifier.messages.clear();
    QString playFile;
    ASSERT_TRUE(render::write_current_program(s.screen, &playFile));
    render::tell_files_not_written();
    EXPECT_TRUE(notifier.messages.empty());

    // A long list is cut in the message (the log keeps every line).
    HandScreen many(64, 32, 0);
    window_struct* r = many.region(many.program("P"), "R1", REGION_IMAGE_TEXT, 0, 0, 16, 8);
    for (int i = 0; i < 22; ++i) many.file(r, path(QString("gone%1.bmp").arg(i)));
    ASSERT_TRUE(render::write_current_program(many.screen, &playFile));
    render::tell_files_not_written();
    ASSERT_EQ(notifier.messages.size(), 1u);
    const QStringList shown = notifier.messages[0].split('\n');
    ASSERT_EQ(shown.size(), 22);
    EXPECT_EQ(shown[20], "[ P ] 的 [ R1 ] 无法打开文件 " + path("gone19.bmp") + QStringLiteral(u": 文件或文件夹不存在"));
    EXPECT_EQ(shown[21], "…… 共 22 个文件");
}

TEST(PagePlanes, Thresholds) {
    // One pixel per case, alone in a 1 x 1 page; expected lit planes as red,
    // green, blue bits (1 = lit).
    using render::pixel_rule;
    const struct {
        QRgb px;
        int mode;
        pixel_rule rule;
        const char* planes;
    } cases[] = {
        {qRgb(255, 255, 255), 0, pixel_rule::text, "1"},     {qRgb(255, 255, 255), 1, pixel_rule::text, "11"},
        {qRgb(255, 255, 255), 2, pixel_rule::text, "111"},   {qRgb(255, 255, 255), 0, pixel_rule::picture, "1"},
        {qRgb(255, 255, 255), 1, pixel_rule::picture, "11"}, {qRgb(255, 255, 255), 2, pixel_rule::picture, "111"},
        {qRgb(120, 0, 0), 0, pixel_rule::text, "1"},         {qRgb(120, 0, 0), 0, pixel_rule::picture, "1"},
        {qRgb(120, 0, 0), 1, pixel_rule::text, "00"},        {qRgb(120, 0, 0), 1, pixel_rule::picture, "10"},
        {qRgb(120, 0, 0), 2, pixel_rule::text, "100"},       {qRgb(120, 0, 0), 2, pixel_rule::picture, "100"},
        {qRgb(60, 140, 0), 1, pixel_rule::text, "11"},       {qRgb(40, 140, 0), 1, pixel_rule::text, "01"},
        {qRgb(140, 60, 0), 1, pixel_rule::text, "11"},       {qRgb(100, 0, 0), 0, pixel_rule::text, "0"},
        {qRgb(120, 60, 70), 2, pixel_rule::text, "111"},  // bright red: threshold 50
        {qRgb(90, 60, 120), 2, pixel_rule::text, "001"},  // dim: threshold 100
        {qRgb(51, 50, 60), 2, pixel_rule::picture, "101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.px << " mode " << c.mode << " rule " << int(c.rule));
        gfx::Bitmap page(1, 1);
        page.setPixel(0, 0, plat::fromQColor(QColor(c.px)));
        QByteArray out;
        render::append_page_planes(page, c.mode, c.rule, out);
        QByteArray expected = hex("AA");
        for (const char* b = c.planes; *b; ++b) expected += char(*b == '1' ? 1 : 0);
        EXPECT_EQ(out, expected);
    }
    // Bit order inside a row: pixel x in byte x / 8, bit x mod 8.
    gfx::Bitmap row(11, 1);
    for (int x : {0, 3, 8, 10}) row.setPixel(x, 0, 0xFFFFFF);
    QByteArray out;
    render::append_page_planes(row, 0, pixel_rule::text, out);
    EXPECT_EQ(out, hex("AA 09 05"));
}

TEST_F(PageItemTest, RefusedRegions) {
    {
        // Five paragraphs of a 1 x 1 picture stretched to 8 x 16384: 81920 rows.
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor c(&doc);
        for (int i = 0; i < 5; ++i) {
            if (i) c.insertBlock();
            ASSERT_TRUE(richtext::insertPicture(c, encoded(white(1, 1)), 8, 16384));
        }
        ASSERT_TRUE(richtext::saveRvtFile(&doc, path("huge.rvt")));
    }
    const struct {
        const char* what;
        int width, height, mode;
        QString file;
        int v_align;
        QString message;
    } cases[] = {
        {"colour mode", 8, 8, 3, "", 0, "[ P ] 的 [ R ] 所在屏幕的颜色模式 3 无效,无法生成节目文件!"},
        {"no width", 0, 8, 0, "", 0, "[ P ] 的 [ R ] 的内容区域 0 x 8 无效,无法生成节目文件!"},
        {"negative height", 8, -2, 0, "", 0, "[ P ] 的 [ R ] 的内容区域 8 x -2 无效,无法生成节目文件!"},
        {"too wide", 70000, 1, 0, "", 0, "[ P ] 的 [ R ] 的内容区域 70000 x 1 无效,无法生成节目文件!"},
        // A strip of 81920 rows in pages 1 row high: more than the block holds.
        {"too many pages", 8, 1, 0, path("huge.rvt"), 3,
         "[ P ] 的 [ R ] 的页数 81920 超过上限 65535,无法生成节目文件!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        HandScreen one(64, 32, 0);
        window_struct* r = one.region(one.program("P"), "R", REGION_IMAGE_TEXT, 0, 0, c.width, c.height);
        if (!c.file.isEmpty()) one.file(r, c.file, c.v_align);
        r->total_pages = 9;
        item(r, c.mode, false);
        EXPECT_EQ(notifier.messages, std::vector<QString>{c.message});
        EXPECT_EQ(r->total_pages, 9);  // nothing stored
    }
}
