// Pictures of a few hundred bytes that announce gigabytes, and GIFs whose
// frames cost minutes: each is refused with its file named, or read at the
// size it is shown. Their time and memory are measured in bench_picture.
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/picture/jpeg_scaled.h"
#include "model/picture/picture.h"
#include "picture_canvas.h"
#include "test_support.h"

using testsupport::fixture;
using testsupport::hex;

using namespace ptest;

// As a region shows each one (its last frame for a GIF, at 256 x 128) and as
// the page writer walks its frames.
TEST(HostilePictures, EachIsRefusedWithItsFileNamedOrReadAtTheSizeShown) {
    QTemporaryDir dir;
    const struct {
        const char* file;
        int lastFrame;
        const char* refusal;  // nullptr: shown
    } cases[] = {
        {"jpeg-announces-14142-square-in-291-bytes.jpg", 0, nullptr},
        {"jpeg-progressive-announces-14142-square.jpg", 0, "is a progressive JPEG of 14142 x 14142 pixels"},
        {"jpeg-progressive-3000-scans-in-42kb.jpg", 0, "is a progressive JPEG of 5792 x 5792 pixels in 3000 scans"},
        {"bmp-announces-14142-square-in-822-bytes.bmp", 0, "is a bitmap of 14142 x 14142 pixels whose rows need"},
        {"gif-comment-padding-announces-14142-square.gif", 0, "more than its 2 bytes of picture data can hold"},
        {"gif-3000-frames-of-4000-square-in-69kb.gif", 2999, "is a GIF of 3000 frames of 4000 x 4000 pixels"},
        {"gif-announces-no-size.gif", 0, "is not a picture that can be read"},
        {"png-text-chunk-claims-2gb.png", 0, "is a PNG with a chunk of 2147483647 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("bad-inputs/") + c.file), file));
        QImage target = canvas(256, 128);
        const int result = load_image_file(file, c.lastFrame, &target, 256, 128);
        int walked = 0;
        const int handed = for_each_picture_frame(file, 256, 128, [&](int, int, const QImage& ready) {
            EXPECT_EQ(ready.size(), QSize(256, 128));
            ++walked;
            return true;
        });
        if (c.refusal) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(untouched(target));
            EXPECT_EQ(handed, 0);
            EXPECT_EQ(walked, 0);  // refused before the first frame
            const QString why = picture_last_error();
            EXPECT_TRUE(why.contains(file)) << why.toStdString();
            EXPECT_TRUE(why.contains(QLatin1String(c.refusal))) << why.toStdString();
        } else {
            EXPECT_EQ(result, 0) << picture_last_error().toStdString();  // a still picture
            EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
            EXPECT_FALSE(untouched(target));
            EXPECT_EQ(handed, 1);
            EXPECT_EQ(walked, 1);
        }
    }
}

// A JPEG above the full decode is decoded at the smallest of libjpeg's
// scales (n/8) that still gives the size shown: the 291-byte picture of
// 14142 x 14142 pixels costs an eighth of its side, not 800 MB.
TEST(HostilePictures, AHugeJpegIsDecodedAtTheSmallestScaleThatGivesTheSizeShown) {
    const QString file = fixture("bad-inputs/jpeg-announces-14142-square-in-291-bytes.jpg");
    const struct {
        QSize shown;
        int side;  // ceil(14142 * n / 8)
    } cases[] = {
        {QSize(256, 128), 1768}, {QSize(1768, 1768), 1768}, {QSize(1769, 1), 3536},
        {QSize(1, 1769), 3536},  {QSize(), 1768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        DecodedPicture d;
        QString error;
        ASSERT_TRUE(decode_picture_file(file, PictureKind::Jpeg, 0, &d, &error, c.shown)) << error.toStdString();
        EXPECT_EQ(d.image.size(), QSize(c.side, c.side));
        EXPECT_EQ(d.image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(d.frameCount, 1);
    }
}

// libjpeg's scales are exact (each output pixel stands for n/8 of a block),
// with no smoothing after them: a picture of uniform 8 x 8 blocks gives each
// block's colour, unmixed, at every size asked for. Qt's reader asked for a
// size between two scales smooths the blocks together.
TEST(HostilePictures, AScaledDecodeKeepsEachBlockItsOwnColour) {
    QTemporaryDir dir;
    const int bw = 8, bh = 6;  // blocks
    auto colourOf = [](int bx, int by) { return qRgb(bx * 30 % 256, by * 40 % 256, (bx + by) * 20 % 256); };
    QImage src(bw * 8, bh * 8, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, colourOf(x / 8, y / 8));
    QImage grey = src.convertToFormat(QImage::Format_Grayscale8);
    const QString colourFile = dir.filePath("blocks.jpg"), greyFile = dir.filePath("grey.jpg");
    for (const auto& [img, file] : {std::pair{src, colourFile}, std::pair{grey, greyFile}}) {
        QImageWriter w(file, "jpeg");
        w.setQuality(100);
        ASSERT_TRUE(w.write(img));
    }
    const struct {
        QSize shown;
        int n;  // the scale chosen: n/8
    } cases[] = {{QSize(7, 5), 1}, {QSize(8, 6), 1}, {QSize(9, 6), 2}, {QSize(20, 13), 3}};
    for (const QString& file : {colourFile, greyFile}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.toStdString() + " " + std::to_string(c.shown.width()));
            QImage out;
            QString error;
            ASSERT_TRUE(decode_jpeg_scaled(file, c.shown, &out, &error)) << error.toStdString();
            ASSERT_EQ(out.size(), QSize(bw * c.n, bh * c.n));
            EXPECT_EQ(out.format(), QImage::Format_ARGB32);
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) {
                    QRgb want = colourOf(x / c.n, y / c.n);
                    if (file == greyFile) want = grey.pixel(x / c.n * 8, y / c.n * 8);
                    ASSERT_TRUE(near(out.pixel(x, y), want, 4)) << x << "," << y;
                    ASSERT_EQ(qAlpha(out.pixel(x, y)), 255);
                }
        }
    }
    QImage out;
    QString error;
    EXPECT_FALSE(decode_jpeg_scaled(dir.filePath("gone.jpg"), QSize(4, 4), &out, &error));
    EXPECT_TRUE(error.contains("gone.jpg")) << error.toStdString();
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("not.jpg"), "not a JPEG at all"));
    EXPECT_FALSE(decode_jpeg_scaled(dir.filePath("not.jpg"), QSize(4, 4), &out, &error));
    EXPECT_TRUE(out.isNull());
}
