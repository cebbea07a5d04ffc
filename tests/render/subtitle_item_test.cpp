// The subtitle item: records and block by hand (glyph widths come from the
// font layer), rotation and italic sizes, bitmaps turned with the rotation,
// colour codes from RTF, totals counted while writing, and the refusals.
#include <QFile>
#include <set>

#include "platform/gfx/canvas.h"
#include "render/play_bytes.h"
#include "render/program_file.h"
#include "render/subtitle_item.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::hex;
using namespace rtest;

namespace {

std::string hx(const QByteArray& b) { return b.toHex(' ').toStdString(); }
QByteArray z(int n) { return QByteArray(n, '\0'); }
QByteArray be16(int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }

// "宋体" 12 pt, the editor's normal text that plain text takes.
gfx::LogFont normalFont() { return gfx::LogFont{}; }
int widthOf(const QString& s) { return gfx::textWidth(normalFont(), s); }

// The 16-byte head of a character record.
QByteArray charHead(char16_t code, int w, int h, int colour, int nextLine = 0) {
    return hex("AA") + QByteArray(1, char(code & 0xFF)) + QByteArray(1, char(code >> 8)) + be16(w) + be16(h) +
           QByteArray(1, char(colour)) + be16((h + 7) / 8) + be16(nextLine) + z(4);
}

// The lit pixels of a column-major bitmap, top pixel in the high bit.
std::set<std::pair<int, int>> litOf(const render::subtitle_glyph& g) {
    std::set<std::pair<int, int>> lit;
    const int c = (g.height + 7) / 8;
    for (int x = 0; x < g.width; ++x)
        for (int y = 0; y < g.height; ++y)
            if (uchar(g.bitmap[x * c + y / 8]) & (0x80 >> (y % 8))) lit.insert({x, y});
    return lit;
}

richtext::CharInfo charOf(char16_t c, bool italic = false) {
    richtext::CharInfo ch;
    ch.ch = c;
    ch.fontName = QStringLiteral("宋体");
    ch.size = 12;
    ch.italic = italic;
    ch.colour = 0x0000FF;
    return ch;
}

}  // namespace

class SubtitleItemTest : public PlayFileTest {
protected:
    QByteArray item(window_struct* r, bool expectOk = true) {
        render::store_content_rect(*r, 0);
        render::work_pictures work;
        QByteArray out;
        EXPECT_EQ(render::write_subtitle_item(*r, work, out), expectOk);
        return out;
    }
    HandScreen s{64, 16, 0};
    program_struct* p = s.program("P");
};

TEST_F(SubtitleItemTest, TwoLinesGiveFiveRecordsAndTheBreakCarriesTheNextLine) {
    ASSERT_TRUE(testsupport::writeFile(path("two.txt"), "AB\r\nCD"));
    window_struct* r = s.region(p, "R1", REGION_SUBTITLE, 0, 0, 64, 16);
    file_struct* f = s.file(r, path("two.txt"), 2);
    f->page_count = 99;  // what a preview once stored counts for nothing
    const QByteArray out = item(r);

    const int wA = widthOf("A"), wB = widthOf("B"), wC = widthOf("C"), wD = widthOf("D");
    ASSERT_GT(wA, 0);
    EXPECT_EQ(hx(out.left(32)), hx(hex("67 75 69 5F 73 66 70 6C 00 00 00 03 53 41 00 00") + z(16)));
    EXPECT_EQ(hx(out.mid(32, 64)), hx(hex("52 00 31 00") + z(60)));
    EXPECT_EQ(hx(out.mid(96, 32)), hx(hex("0040 0010 00000005") + z(24)));
    // File record: the fixture's settings, then V_Align at byte 9.
    EXPECT_EQ(hx(out.mid(128, 16)), hx(hex("CC 00 01 01 00 00 05 00 00 02") + z(6)));

    // A, B, the break (no columns, the width of "CD" after it), C, D: red
    // (code 1), 16 rows, 2 bytes a column.
    const struct {
        char16_t code;
        int width, nextLine;
    } records[] = {{u'A', wA, 0}, {u'B', wB, 0}, {u'\r', 0, wC + wD}, {u'C', wC, 0}, {u'D', wD, 0}};
    qsizetype at = 144;
    for (const auto& rec : records) {
        SCOPED_TRACE(int(rec.code));
        EXPECT_EQ(hx(out.mid(at, 16)), hx(charHead(rec.code, rec.width, 16, 1, rec.nextLine)));
        at += 16 + rec.width * 2;
    }
    EXPECT_EQ(at, out.size());
    EXPECT_EQ(f->page_count, 5);
    EXPECT_EQ(r->total_pages, 5);
}

TEST_F(SubtitleItemTest, MeasuringALineStopsAfterItsBreak) {
    const std::vector<richtext::CharInfo> chars = {charOf(u'A'), charOf(u'B'), charOf(u'\r'), charOf(u'C'),
                                                   charOf(u'D')};
    EXPECT_EQ(render::measure_subtitle_line(chars, -1), widthOf("A") + widthOf("B") + widthOf("\r"));
    EXPECT_EQ(render::measure_subtitle_line(chars, 2), widthOf("C") + widthOf("D"));
    EXPECT_EQ(render::measure_subtitle_line(chars, 4), 0);
}

TEST(SubtitleGlyph, RotationTurnsTheUprightGlyph) {
    const int tw = widthOf("A"), th = gfx::textHeight(normalFont(), "A");
    gfx::Bitmap work;
    const render::subtitle_glyph up = render::draw_subtitle_glyph(charOf(u'A'), 0, work);
    ASSERT_EQ(up.width, tw);
    ASSERT_EQ(up.height, th);
    EXPECT_EQ(up.bitmap.size(), tw * ((th + 7) / 8));
    const auto upright = litOf(up);
    ASSERT_FALSE(upright.empty());
    // Packing: the bitmap holds exactly what the canvas draws in white.
    gfx::Bitmap drawn(tw, th);
    gfx::Canvas canvas(drawn);
    canvas.font = normalFont();
    canvas.font.color = 0xFFFFFF;
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.textOut(0, 0, "A");
    std::set<std::pair<int, int>> white;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (drawn.pixel(x, y) == 0xFFFFFF) white.insert({x, y});
    EXPECT_EQ(upright, white);

    // By rotation: size, and where upright pixel (u, v) lands.
    const struct {
        int rotate, width, height;
        std::pair<int, int> (*to)(int u, int v, int tw, int th);
    } cases[] = {
        {1, th, tw,
         [](int u, int v, int, int th) {
             return std::pair{th - 1 - v, u};
         }},  // 270: a quarter clockwise
        {2, tw, th,
         [](int u, int v, int tw, int th) {
             return std::pair{tw - 1 - u, th - 1 - v};
         }},
        {3, th, tw,
         [](int u, int v, int tw, int) {
             return std::pair{v, tw - 1 - u};
         }},
        {5, tw, th,
         [](int u, int v, int, int) {
             return std::pair{u, v};
         }},  // other values: upright
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        const render::subtitle_glyph g = render::draw_subtitle_glyph(charOf(u'A'), c.rotate, work);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.bitmap.size(), c.width * ((c.height + 7) / 8));
        std::set<std::pair<int, int>> turned;
        for (auto [u, v] : upright) turned.insert(c.to(u, v, tw, th));
        EXPECT_EQ(litOf(g), turned);
    }
    // Italic: W grows by a tenth after the turn.
    gfx::LogFont italic = normalFont();
    italic.italic = true;
    const QSize ti = gfx::textExtent(italic, "A");
    EXPECT_EQ(render::draw_subtitle_glyph(charOf(u'A', true), 0, work).width, ti.width() + ti.width() / 10);
    EXPECT_EQ(render::draw_subtitle_glyph(charOf(u'A', true), 1, work).width, ti.height() + ti.height() / 10);
}

TEST_F(SubtitleItemTest, RtfColoursBecomeColourCodes) {
    // Green, yellow, a colour without a code, and no colour at all. The
    // subtitle page saves RTF into ".txt" files too: the content decides.
    for (const char* name : {"colours.rtf", "colours.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testsupport::writeFile(
            path(name), "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}"
                        "{\\colortbl;\\red0\\green255\\blue0;\\red255\\green255\\blue0;\\red10\\green20\\blue30;}"
                        "\\f0\\fs24\\cf1 A\\cf2 B\\cf3 C\\cf0 D}"));
        window_struct* r = s.region(p, name, REGION_SUBTITLE, 0, 0, 64, 16);
        s.file(r, path(name));
        const QByteArray out = item(r);
        std::vector<int> codes;
        for (qsizetype at = 144; at + 16 <= out.size();) {
            codes.push_back(out[at + 7]);
            const int w = render::getBe16(out, at + 3), h = render::getBe16(out, at + 5);
            at += 16 + w * ((h + 7) / 8);
        }
        EXPECT_EQ(codes, (std::vector<int>{2, 3, 1, 1}));
    }
}

TEST_F(SubtitleItemTest, FilesWithoutCharactersAddTheirRecordAlone) {
    ASSERT_TRUE(testsupport::writeFile(path("letter.doc"), "AB"));
    ASSERT_TRUE(testsupport::writeFile(path("page.rvt"), "AB"));
    ASSERT_TRUE(testsupport::writeFile(path("noext"), "AB"));
    window_struct* r = s.region(p, "R1", REGION_SUBTITLE, 0, 0, 64, 16);
    for (const char* name : {"letter.doc", "page.rvt", "noext", "Notes.RTF"}) s.file(r, path(name))->page_count = 7;
    const QByteArray out = item(r);
    EXPECT_EQ(hx(out.mid(96, 32)), hx(hex("0040 0010 00000000") + z(24)));
    EXPECT_EQ(out.size(), 128 + 4 * 16);
    for (file_struct* f : render::files_of(*r)) EXPECT_EQ(f->page_count, 0);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SubtitleItemTest, RefusedRegions) {
    // A second line of 7000 "A": wider than the break's two-byte field.
    ASSERT_TRUE(testsupport::writeFile(path("wide.txt"), "A\r\n" + QByteArray(7000, 'A')));
    const int wide = 7000 * widthOf("A");
    ASSERT_GT(wide, 0xFFFF);
    const struct {
        const char* what;
        int width, height;
        QString file;
        QString message;
    } cases[] = {
        {"missing file", 64, 16, path("gone.rtf"),
         "[ P ] 的 [ R ] 无法打开文件 " + path("gone.rtf") + QStringLiteral(u": 文件或文件夹不存在")},
        {"no height", 64, 0, "", "[ P ] 的 [ R ] 的内容区域 64 x 0 无效,无法生成节目文件!"},
        {"line too wide", 64, 16, path("wide.txt"),
         QString("[ P ] 的 [ R ] 的行宽 %1 超过上限 65535,无法生成节目文件!").arg(wide)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        HandScreen one(64, 16, 0);
        window_struct* r = one.region(one.program("P"), "R", REGION_SUBTITLE, 0, 0, c.width, c.height);
        if (!c.file.isEmpty()) one.file(r, c.file);
        item(r, false);
        EXPECT_EQ(notifier.messages, std::vector<QString>{c.message});
        EXPECT_EQ(r->total_pages, 0);
    }
}
