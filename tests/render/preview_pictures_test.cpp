// Pictures the region preview cannot read: a document added with 打开 names
// every picture it could not read, once, those left out as it was read in
// too, in the windows' language of the moment; what failed for a reason not
// its own (the picture reader missing) is read again when shown again, by
// the reader put back.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "model/root.h"
#include "picture_documents.h"
#include "preview_fixture.h"
#include "render/preview_content.h"

using namespace rtest;

namespace {

// A PNG whose chunks are whole and whose compressed rows are garbage.
QByteArray damagedPng() {
    QByteArray png = encoded(white(64, 64));
    const qsizetype rows = png.indexOf("IDAT") + 4;
    for (qsizetype i = rows; i < rows + 12; ++i) png[i] = char(0xFF);
    return png;
}

// An RTF of the pictures, one after another, each at its own size.
QByteArray rtfOf(const std::vector<QByteArray>& pictures) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (const QByteArray& p : pictures) rtf += "{\\pict\\pngblip " + p.toHex() + "}";
    return rtf + "\\par}";
}

// The test's screen as the model's own while it lives, so that a read
// coming in draws the regions waiting for it.
class model_root {
public:
    explicit model_root(screen_struct& screen) {
        root_.first_screen = root_.current_screen = &screen;
        root_.screen_count = 1;
        media_edt = &root_;
    }
    ~model_root() { media_edt = before_; }

private:
    media_edt_struct root_;
    media_edt_struct* before_ = media_edt;
};

}  // namespace

TEST_F(PreviewTest, ADocumentAddedNamesEveryPictureItCouldNotReadOnce) {
    const QByteArray big = testsupport::blankPng(QSize(20000, 20000));
    ASSERT_TRUE(testsupport::writeFile(path("a.rtf"), rtfOf({encoded(white(8, 8)), big, damagedPng()})));
    ASSERT_TRUE(testsupport::writeFile(path("b.rtf"), rtfOf({big})));
    const QString tooLarge =
        QStringLiteral(u"它有 20000 x 20000 像素，超过了文档中的图片可有的大小（每边 16384 像素，共 67108864 像素）");
    const struct {
        const char* file;
        QStringList told;
    } cases[] = {
        // Its second picture is left out as the file is read in, its third
        // fails when read.
        {"a.rtf",
         {path("a.rtf") + QStringLiteral(u" 中的第 2 张图片: ") + tooLarge,
          path("a.rtf") + QStringLiteral(u" 中的第 3 张图片: 图片已损坏,其数据无法解码")}},
        // Nothing is left to read.
        {"b.rtf", {path("b.rtf") + QStringLiteral(u" 中的第 1 张图片: ") + tooLarge}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        notifier.messages.clear();
        window_struct* r = region(REGION_IMAGE_TEXT, 96, 32);
        s.file(r, path(c.file));
        render::tell_if_picture_unreadable(path(c.file));
        draw(r);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.messages.empty(); }));
        EXPECT_EQ(notifier.messages, std::vector<QString>{c.told.join('\n')});
        // Drawn again, from what was kept, or from the reads: said once.
        draw_read(r);
        QCoreApplication::processEvents();
        EXPECT_EQ(notifier.messages.size(), 1u);
    }
    // Told again later, from what was kept, in the windows' language then.
    notifier.messages.clear();
    IniLanguageFile english(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
    services().language_ini = &english;
    window_struct* r = region(REGION_IMAGE_TEXT, 96, 32);
    s.file(r, path("b.rtf"));
    render::tell_if_picture_unreadable(path("b.rtf"));
    draw(r);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.messages.empty(); }));
    services().language_ini = nullptr;
    EXPECT_EQ(
        notifier.messages,
        std::vector<QString>{QStringLiteral("picture 1 of %1: it has 20000 x 20000 pixels, more than a document's "
                                            "picture may have (16384 pixels a side, 67108864 pixels in all)")
                                 .arg(path("b.rtf"))});
}

// The picture reader gone, a picture and a document's picture cannot be
// read; put back, both are read when the regions are shown again.
TEST_F(PreviewTest, APictureReaderPutBackIsUsedAgain) {
    ASSERT_TRUE(testsupport::writeFile(path("w.png"), encoded(white(40, 20))));
    ASSERT_TRUE(testsupport::writeFile(path("d.rtf"), rtfOf({encoded(white(40, 20))})));
    window_struct* picture = region(REGION_IMAGE_TEXT, 40, 20);
    s.file(picture, path("w.png"));
    window_struct* document = region(REGION_IMAGE_TEXT, 40, 20);
    s.file(document, path("d.rtf"));
    const QRect all(0, 0, 40, 20);
    const std::set<plat::WinColor> white{0xFFFFFF};
    const model_root model(s.screen);
    // What the panel shows now, as drawn when a read came in.
    const auto shown = [&] {
        gfx::Bitmap b;
        b.image() = panel.shown;
        return colours_in(b, all);
    };

    qputenv("LED_PICTURE_READER", path("gone/picture_reader").toLocal8Bit());
    render::tell_if_picture_unreadable(path("w.png"));
    draw(picture);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.messages.empty(); }));
    EXPECT_TRUE(notifier.messages.front().contains(QStringLiteral(u"无法启动图片读取程序")))
        << notifier.messages.front().toStdString();
    EXPECT_TRUE(shown().count(0x0000FF)) << "marked as unreadable";
    draw(document);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !preview.reading_documents(); }));
    EXPECT_EQ(shown(), std::set<plat::WinColor>{0}) << "drawn without its picture";

    qunsetenv("LED_PICTURE_READER");
    draw(picture);
    ASSERT_TRUE(testsupport::waitUntil([&] { return colours_in(draw(picture), all) == white; }));
    EXPECT_EQ(colours_in(draw_read(document), all), white);
}
