// The region preview: border phases and the outline, the page count and
// current page of documents and pictures, the name fallback, festival,
// dynamic and subtitle regions, and a region drawn without a panel. Expected
// pixels are worked out by hand from the border and placement rules.
#include <QCoreApplication>
#include <QFile>
#include <QTextCursor>
#include <QTimer>

#include "picture_documents.h"
#include "platform/gfx/fonts.h"
#include "platform/richtext/document.h"
#include "preview_fixture.h"
#include "render/page_item.h"
#include "render/preview_content.h"
#include "render/program_file.h"
#include "render/work_pictures.h"
#include "test_support.h"

using namespace rtest;

namespace {

// Every pixel of the pattern tells its place: red = column * 4 + 3, green =
// row * 30 + 10, blue 1.
plat::WinColor cell(int row, int column) { return plat::winRgb(column * 4 + 3, row * 30 + 10, 1); }

void distinct_pattern(window_struct* r) {
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 64; ++x) r->frame_pattern[row][x] = cell(row, x);
}

}  // namespace

TEST_F(PreviewTest, BorderEdgesTakeTheirPhases) {
    // 100 x 40 with an 8-pixel border: right and left edges start at column
    // (100 + 64 - 8 - 4) mod 64 = 24, the bottom at (40 + 64 - 12) mod 64 = 28.
    window_struct* r = region(REGION_DYNAMIC_DRAWING, 100, 40, 8);
    distinct_pattern(r);
    const gfx::Bitmap& b = draw(r);
    const struct {
        int x, y;
        plat::WinColor want;
    } pixels[] = {
        {10, 3, cell(3, 10)},   // top: row r, column x
        {70, 0, cell(0, 6)},    // top wraps at 64
        {99, 20, cell(0, 44)},  // right, outermost column: row 0, (20 + 24) mod 64
        {92, 20, cell(7, 44)},  // right, innermost column: row 7
        {99, 39, cell(0, 28)},  // bottom over the right edge's corner: i = 0
        {50, 39, cell(0, 13)},  // bottom: i = 49, (49 + 28) mod 64
        {50, 32, cell(7, 13)},  // bottom, innermost row
        {0, 20, cell(0, 43)},   // left: row 39 - j with j = 19, (19 + 24) mod 64
        {7, 20, cell(7, 43)},   // left, innermost column
        {0, 39, cell(0, 24)},   // left over the bottom's corner: j = 0
        {0, 5, cell(5, 0)},     // rows above the left edge's walk keep the top
        {8, 8, 0},              // the content area starts inside
    };
    for (const auto& px : pixels) EXPECT_EQ(b.pixel(px.x, px.y), px.want) << px.x << "," << px.y;
    EXPECT_EQ(panel.shown, b.image());
    EXPECT_EQ(panel.repaints, 1);
}

TEST_F(PreviewTest, ABorderWiderThanThePatternIsLeftBlack) {
    // Ten pixels: no pattern row is read past the eighth, the border stays
    // black and the content starts inside it, as the play file has it.
    window_struct* r = region(REGION_FESTIVAL, 60, 40, 10);
    distinct_pattern(r);
    r->Font_Name = QStringLiteral("宋体");
    r->Text = QStringLiteral("1|?|0x0101|?|元旦");
    const gfx::Bitmap& b = draw(r);
    const QRect lit = lit_box(b);
    ASSERT_FALSE(lit.isNull());
    EXPECT_TRUE(QRect(10, 10, 40, 20).contains(lit));
}

TEST_F(PreviewTest, NoBorderDrawnGivesTheDashDotOutline) {
    // 40 wide with a 20-pixel border: w = 2b, so no border; the outline's
    // dash-dot runs 9 on, 6 off, 3 on, 6 off along the top from (0, 0).
    window_struct* r = region(REGION_DYNAMIC_DRAWING, 40, 50, 20);
    for (auto& row : r->frame_pattern)
        for (auto& v : row) v = 0x00FF00;
    const gfx::Bitmap& b = draw(r);
    EXPECT_FALSE(colours_in(b, b.image().rect()).count(0x00FF00));
    const plat::WinColor top[] = {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF};
    const int at[] = {0, 9, 15, 18, 24};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.pixel(at[i], 0), top[i]) << at[i];
    EXPECT_EQ(colours_in(b, QRect(0, 0, 9, 1)), (std::set<plat::WinColor>{0xFFFFFF}));
    EXPECT_EQ(colours_in(b, QRect(9, 0, 6, 1)), (std::set<plat::WinColor>{0}));
}

TEST_F(PreviewTest, NameFallbackIsCentredInTheContentArea) {
    // A dynamic drawing region always shows its name, in the panel's white
    // 8-point font, centred inside the border.
    window_struct* r = region(REGION_DYNAMIC_DRAWING, 120, 40, 4);
    const gfx::Bitmap& b = draw(r);
    const gfx::LogFont font{QStringLiteral("Tahoma"), 8};
    const QSize e = gfx::textExtent(font, r->Panel_Name.str());
    const QRect cell((120 - 8 - e.width()) / 2 + 4, (40 - 8 - e.height()) / 2 + 4, e.width(), e.height());
    gfx::Bitmap inner(112, 32);
    inner.copyFrom(b, QRect(4, 4, 112, 32), {0, 0});
    const QRect lit = lit_box(inner).translated(4, 4);
    ASSERT_FALSE(lit.isNull());
    EXPECT_TRUE(cell.contains(lit)) << lit.x() << "," << lit.y() << " " << lit.width() << "x" << lit.height();
    EXPECT_EQ(colours_in(inner, inner.image().rect()), (std::set<plat::WinColor>{0, 0xFFFFFF}));
}

TEST_F(PreviewTest, OneLongPageIsCutIntoPagesAndTheCurrentPageKeptInRange) {
    // 250 rows in a 100-pixel area: pages 0-99, 100-199 and 200-249.
    ASSERT_TRUE(savePictureDocument(path("long.rvt"), 100, 250));
    window_struct* r = region(REGION_IMAGE_TEXT, 100, 100);
    file_struct* f = s.file(r, path("long.rvt"), 3);
    f->current_page = 3;
    const gfx::Bitmap& third = draw_read(r);
    EXPECT_EQ(f->page_count, 3);
    EXPECT_EQ(f->current_page, 3);
    EXPECT_EQ(colours_in(third, QRect(0, 0, 100, 50)), (std::set<plat::WinColor>{0xFFFFFF}));
    EXPECT_EQ(colours_in(third, QRect(0, 50, 100, 50)), (std::set<plat::WinColor>{0}));
    EXPECT_EQ(attributes.shown, (std::vector<std::pair<int, int>>{{1, 3}}));

    // A stored page beyond the count comes back to page 1, drawn whole.
    f->current_page = 5;
    const gfx::Bitmap& first = draw(r);
    EXPECT_EQ(f->current_page, 1);
    EXPECT_EQ(colours_in(first, first.image().rect()), (std::set<plat::WinColor>{0xFFFFFF}));
}

// "Hello LED 123" in 20 pt "黑体" in a 128 x 32 region: two lines, each
// taller than the page with nothing drawn in its last rows. The play file and
// the preview make the same two pages, each showing text, in every layout.
TEST_F(PreviewTest, PlayFileAndPreviewMakeTheSamePagesWithoutEmptyOnes) {
    ASSERT_TRUE(testsupport::writeFile(
        path("hello.rtf"), "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs40\\cf1 Hello LED 123\\par}"));
    for (int v_align : {0, 1, 2, 3}) {
        SCOPED_TRACE(v_align);
        window_struct* r = region(REGION_IMAGE_TEXT, 128, 32);
        file_struct* f = s.file(r, path("hello.rtf"), v_align);
        render::store_content_rect(*r, 0);
        render::work_pictures work;
        QByteArray item;
        ASSERT_TRUE(render::write_page_item(*r, 2, work, item));
        EXPECT_EQ(r->total_pages, 2);
        // After the header, name, block and file record: two pages of 1 +
        // 3 planes x 32 rows x 16 bytes, each with some bit lit.
        const QByteArray pages = item.mid(32 + 64 + 32 + 16);
        ASSERT_EQ(pages.size(), 2 * (1 + 3 * 512));
        for (int i = 0; i < 2; ++i) {
            const QByteArray page = pages.mid(i * 1537, 1537);
            EXPECT_EQ(quint8(page[0]), 0xAA);
            EXPECT_NE(page.mid(1).count('\0'), 1536) << "page " << i + 1 << " is empty";
        }

        f->page_count = 0;
        for (int page : {1, 2}) {
            f->current_page = page;
            EXPECT_FALSE(lit_box(draw(r)).isNull()) << "page " << page;
            EXPECT_EQ(f->page_count, 2);
            EXPECT_EQ(f->current_page, page);
        }
    }
}

TEST_F(PreviewTest, ADocumentChangedOnDiskIsLaidOutAgain) {
    ASSERT_TRUE(savePictureDocument(path("doc.rvt"), 20, 50));
    window_struct* r = region(REGION_IMAGE_TEXT, 20, 20);
    file_struct* f = s.file(r, path("doc.rvt"), 3);
    draw_read(r);
    ASSERT_EQ(f->page_count, 3);
    draw(r);  // drawn again from what was kept
    EXPECT_EQ(f->page_count, 3);
    ASSERT_TRUE(savePictureDocument(path("doc.rvt"), 20, 10));
    EXPECT_EQ(lit_box(draw_read(r)), QRect(0, 0, 20, 10));
    EXPECT_EQ(f->page_count, 1);
}

TEST_F(PreviewTest, BottomAlignedPageMovesExactlyItsLitRows) {
    // A 10-row block on a 32-row page: rows 0-9 go to rows 22-31, nothing
    // is read past the page's last row.
    ASSERT_TRUE(savePictureDocument(path("block.rvt"), 8, 10));
    window_struct* r = region(REGION_IMAGE_TEXT, 8, 32);
    s.file(r, path("block.rvt"), 2);
    const gfx::Bitmap& b = draw_read(r);
    EXPECT_EQ(colours_in(b, QRect(0, 0, 8, 22)), (std::set<plat::WinColor>{0}));
    EXPECT_EQ(colours_in(b, QRect(0, 22, 8, 10)), (std::set<plat::WinColor>{0xFFFFFF}));
}

TEST_F(PreviewTest, PicturePageShowsTheFrameThePlayFileHoldsAsThatPage) {
    // Frames of the 4 x 2 GIF: all red; green | white; blue | yellow.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture/three_frames.gif"), path("anim.gif")));
    window_struct* r = region(REGION_IMAGE_TEXT, 4, 2);
    file_struct* f = s.file(r, path("anim.gif"));
    const struct {
        int page;
        plat::WinColor left;
    } cases[] = {{0, 0x0000FF}, {1, 0x0000FF}, {2, 0x00FF00}, {3, 0xFF0000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        f->current_page = c.page;
        // Read while the window goes on, then drawn from the cache.
        ASSERT_TRUE(testsupport::waitUntil([&] { return draw(r).pixel(0, 0) == c.left; }));
        EXPECT_EQ(f->page_count, 3);
    }
    // A picture file that is gone counts -1; one that does not decode, 1.
    ASSERT_TRUE(testsupport::writeFile(path("broken.png"), "not a picture"));
    file_struct* broken = s.file(r, path("broken.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return draw(r), broken->page_count == 1; }));
    ASSERT_TRUE(QFile::remove(path("broken.png")));
    draw(r);
    EXPECT_EQ(broken->page_count, -1);
}

TEST_F(PreviewTest, ARegionWithoutPanelStillStoresItsPageCount) {
    ASSERT_TRUE(savePictureDocument(path("long.rvt"), 20, 50));
    window_struct* r = region(REGION_IMAGE_TEXT, 20, 20);
    file_struct* f = s.file(r, path("long.rvt"), 3);
    f->current_page = 7;
    r->region_panel = nullptr;
    preview.draw_window_preview(*r);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !preview.reading_documents(); }));
    preview.draw_window_preview(*r);
    EXPECT_EQ(f->page_count, 3);
    EXPECT_EQ(f->current_page, 1);
    EXPECT_EQ(panel.repaints, 0);

    // Through the model's service, as every editing path calls it.
    render::install_region_preview(preview);
    f->page_count = 0;
    draw_window_preview(r);
    EXPECT_EQ(f->page_count, 3);
}

TEST_F(PreviewTest, UnreadableOrUnknownFilesShowTheRightFallback) {
    window_struct* r = region(REGION_IMAGE_TEXT, 60, 20);
    // No file: the name and the outline.
    EXPECT_EQ(draw(r).pixel(0, 0), 0xFFFFFFu);
    // A document that does not load: black, no name, no outline, the count kept.
    ASSERT_TRUE(testsupport::writeFile(path("bad.rtf"), "no rich text here"));
    file_struct* f = s.file(r, path("bad.rtf"));
    f->page_count = 4;
    EXPECT_EQ(colours_in(draw(r), QRect(0, 0, 60, 20)), (std::set<plat::WinColor>{0}));
    EXPECT_EQ(f->page_count, 4);
    // No extension: the name again.
    ASSERT_TRUE(testsupport::writeFile(path("plain"), "AB"));
    s.file(r, path("plain"));
    EXPECT_EQ(draw(r).pixel(0, 0), 0xFFFFFFu);
}

TEST_F(PreviewTest, FestivalShowsTheChosenNameCentredInItsColour) {
    window_struct* r = region(REGION_FESTIVAL, 96, 32);
    r->Text = QStringLiteral("1|?|0x0101|?|元旦\r\n1|?|0x0214|?|新建节日");
    r->Font_Name = QStringLiteral("宋体");
    r->Font_Color = 1;  // green in the full-colour palette
    r->festival_selection = 1;
    const gfx::Bitmap& b = draw(r);
    const gfx::LogFont font;  // "宋体" 12: the region's font
    const QSize e = gfx::textExtent(font, QStringLiteral("新建节日"));
    const QRect cell((96 - e.width()) / 2, (32 - e.height()) / 2, e.width(), e.height());
    EXPECT_TRUE(cell.contains(lit_box(b)));
    EXPECT_EQ(colours_in(b, b.image().rect()), (std::set<plat::WinColor>{0, 0x00FF00}));

    // A selection outside the list takes line 0; a line of two parts shows the name.
    r->festival_selection = 9;
    const QImage first = draw(r).image();
    r->festival_selection = 0;
    EXPECT_EQ(draw(r).image(), first);
    r->Text = QStringLiteral("1|?|0x0101");
    EXPECT_EQ(draw(r).pixel(0, 0), 0xFFFFFFu);
}

TEST_F(PreviewTest, DynamicFontShowsItsWindowNumberInRed) {
    window_struct* r = region(REGION_DYNAMIC_FONT, 40, 24);
    r->Win_NO() = QStringLiteral("3");
    const gfx::Bitmap& b = draw(r);
    const QSize e = gfx::textExtent(gfx::LogFont{}, QStringLiteral("3"));
    EXPECT_TRUE(QRect((40 - e.width()) / 2, (24 - e.height()) / 2, e.width(), e.height()).contains(lit_box(b)));
    EXPECT_EQ(colours_in(b, b.image().rect()), (std::set<plat::WinColor>{0, 0x0000FF}));
    r->Win_NO() = QString();
    EXPECT_EQ(draw(r).pixel(0, 0), 0xFFFFFFu);  // the name and outline
}

TEST_F(PreviewTest, CentredSubtitleStopsAtItsFirstLineBreak) {
    ASSERT_TRUE(testsupport::writeFile(path("sub.txt"), "AB\r\nCD"));
    window_struct* r = region(REGION_SUBTITLE, 200, 16);
    file_struct* f = s.file(r, path("sub.txt"));
    f->V_Align = 0;
    const QRect all = lit_box(draw(r));
    EXPECT_EQ(f->page_count, 5);  // A, B, the break, C, D
    f->V_Align = 1;
    const QRect first = lit_box(draw(r));
    // Only "AB", centred on the width of "AB" and the break.
    const gfx::LogFont font;
    const int ab = gfx::textWidth(font, QStringLiteral("AB"));
    const int line = ab + gfx::textWidth(font, QStringLiteral("\r"));
    EXPECT_GE(first.left(), (200 - line) / 2);
    EXPECT_LT(first.right(), (200 - line) / 2 + ab);
    EXPECT_GT(all.width(), first.width());

    // Unsaved edits of that file in the subtitle editor show instead.
    attributes.unsaved_path = path("sub.txt");
    QTextCursor(&attributes.unsaved).insertText(QStringLiteral("XYZ"), richtext::normalTextFormat());
    draw(r);
    EXPECT_EQ(f->page_count, 3);
    EXPECT_TRUE(attributes.shown.empty());  // the subtitle page shows no count
}

TEST_F(PreviewTest, DrawingProcessesNoWindowMessages) {
    // A handler waiting in the queue (one that might delete the region) runs
    // after the preview, never inside it.
    ASSERT_TRUE(testsupport::writeFile(path("sub.txt"), "AB"));
    window_struct* r = region(REGION_SUBTITLE, 64, 16);
    s.file(r, path("sub.txt"));
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    draw(r);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(SubtitlePreview, EachRotationPutsTheGlyphsInsideTheTarget) {
    // One wide glyph turned four ways, bottom-aligned: always inside and,
    // for the turned ones, as tall as the upright glyph is wide.
    richtext::CharInfo ch;
    ch.ch = u'W';
    ch.fontName = QStringLiteral("宋体");
    ch.colour = 0x0000FF;
    for (int rotate = 0; rotate < 4; ++rotate) {
        SCOPED_TRACE(rotate);
        gfx::Bitmap target(40, 40);
        render::draw_subtitle_preview({ch}, target, rotate, 2, 0);
        const QRect lit = lit_box(target);
        ASSERT_FALSE(lit.isNull());
        EXPECT_TRUE(QRect(0, 0, 40, 40).contains(lit));
        EXPECT_GE(lit.bottom(), 30);
    }
}

// A picture that cannot be read is read while the window goes on, then its
// region says so (not black), and the operator hears of it once when 打开
// asked: one red line and one box naming the file.
TEST_F(PreviewTest, APictureThatCannotBeReadIsMarkedAndToldOnceWhenAsked) {
    ASSERT_TRUE(QFile::copy(testsupport::fixture("bad-inputs/tiff-deflate-14000-square-in-260-bytes.tif"), path("bomb.tif")));
    window_struct* r = region(REGION_IMAGE_TEXT, 96, 32);
    s.file(r, path("bomb.tif"));
    render::tell_if_picture_unreadable(path("bomb.tif"));
    const QRect all(0, 0, 96, 32);
    const std::set<plat::WinColor> reading = colours_in(draw(r), all);
    EXPECT_NE(reading, (std::set<plat::WinColor>{0}));  // says it is being read
    EXPECT_TRUE(notifier.messages.empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.messages.empty(); }));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages.front().contains(path("bomb.tif"))) << notifier.messages.front().toStdString();
    const std::set<plat::WinColor> marked = colours_in(draw(r), all);
    EXPECT_TRUE(marked.count(0x0000FF)) << "the mark is red";
    // Drawn again from the cache: nothing more is said.
    draw(r);
    EXPECT_EQ(notifier.messages.size(), 1u);
    // The mark follows the windows' language, also from the cache.
    const QImage chinese = draw(r).image().copy();
    IniLanguageFile english(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
    services().language_ini = &english;
    const QImage in_english = draw(r).image().copy();
    services().language_ini = nullptr;
    EXPECT_NE(in_english, chinese);
    EXPECT_EQ(draw(r).image(), chinese);
}
