/*
 * Checks the picture layer: how a file name picks a picture kind, how content decides the decoder,
 * frame choice, the brightness and contrast formula, nearest-pixel resampling, Sun raster decoding
 * and the limits that refuse absurd pictures. Each fixture test writes its inputs into its own
 * temporary directory, then calls decode_picture_file, which fills a DecodedPicture with the image
 * and frame count, or load_image_file, which draws onto a canvas or painter at the origin and
 * returns a frame count, or -1. Pixels still in the canvas background show what was not drawn.
 * picture_last_error is read after each call, since each call replaces its message.
 */
#include "genuine_jpeg2000.h"
#include "genuine_pictures.h"
#include "model/picture/picture.h"
#include "model/picture/sun_raster.h"
#include "picture_canvas.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::fixture;
using testsupport::hex;
using testsupport::writeFile;
using namespace ptest;

namespace {

// A 4 x 4 picture with four coloured quadrants.
QImage quadrants() {
    // Each quadrant has a distinct colour: red top left, green top right, blue bottom left, white
    // bottom right. The resampling and content tests can then tell which source pixel reached a
    // given target pixel.
    QImage img(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y,
                         y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                               : (x < 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return img;
}

bool writeImage(const QImage& img, const QString& path, const char* format) {
    QImageWriter w(path, format);
    // Quality is set only for JPEG; the other formats here ignore it. At 100 the uniform JPEG fill
    // comes back within the tolerance of 6 used below.
    if (QByteArray(format) == "jpeg") w.setQuality(100);
    return w.write(img);
}

// Pixels are compared as text so that a failure prints readable channels rather than a packed
// integer. Alpha is left out, so these comparisons ignore it.
QString rgbText(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

class PictureTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test gets an empty directory, which is
    // removed when the test ends.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

// Only the text after the last dot of the file name counts, in any case. "jpeg" and "tiff" give
// None, as do "a.jpg.txt", the empty extension of "a.", and "dir.png/file", whose dot is in a
// directory name.
TEST(PictureKind, ChosenByExtensionWithoutRegardToCase) {
    struct Case {
        const char* path;
        PictureKind kind;
    } cases[] = {
        {"a.gif", PictureKind::Gif},         {"A.GIF", PictureKind::Gif},      {"x/y.Ico", PictureKind::Icon},
        {"scan.tif", PictureKind::Tiff},     {"scan.TIF", PictureKind::Tiff},  {"photo.jpg", PictureKind::Jpeg},
        {"PHOTO.JPG", PictureKind::Jpeg},    {"a.b.png", PictureKind::Png},    {"C:\\p\\a.BMP", PictureKind::Bitmap},
        {"photo.jpeg", PictureKind::None},   {"scan.tiff", PictureKind::None}, {"noextension", PictureKind::None},
        {"dir.png/file", PictureKind::None}, {"a.jpg.txt", PictureKind::None}, {"a.", PictureKind::None},
    };
    // The path is streamed after the check so that a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(picture_kind_for_path(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST_F(PictureTest, EveryFormatLoadsWithUpperAndLowerCaseExtension) {
    struct Format {
        const char* ext;
        const char* qtFormat;
        // Chooses between an exact pixel match and a tolerance of 6 per channel.
        bool lossless;
    } formats[] = {{"bmp", "bmp", true},
                   {"png", "png", true},
                   {"tif", "tiff", true},
                   {"ico", "ico", true},
                   {"jpg", "jpeg", false}};
    for (const Format& f : formats) {
        // Each extension is tried lower and upper case, so "tif" yields "pic_tif.tif" and
        // "pic_TIF.TIF".
        for (const QString& ext : {QString::fromLatin1(f.ext), QString::fromLatin1(f.ext).toUpper()}) {
            SCOPED_TRACE(ext.toStdString());
            const QString file = path("pic_" + ext + "." + ext);
            // A JPEG keeps uniform colours; the others keep every pixel.
            QImage src = quadrants();
            if (!f.lossless) src.fill(qRgb(200, 40, 90));
            ASSERT_TRUE(writeImage(src, file, f.qtFormat));

            DecodedPicture d;
            QString error;
            // Frame 0 with the kind the name gives. Any failure message comes back in error.
            ASSERT_TRUE(decode_picture_file(file, picture_kind_for_path(file), 0, &d, &error)) << error.toStdString();
            ASSERT_EQ(d.image.size(), QSize(4, 4));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_TRUE(near(d.image.pixel(x, y), src.pixel(x, y), f.lossless ? 0 : 6))
                        << x << "," << y << " " << rgbText(d.image.pixel(x, y)).toStdString();

            QImage target = canvas();
            // A 4 x 4 draw onto the 8 x 8 canvas returns 0, since only GIF files report frames.
            // (5, 5) lies outside the drawn square and must keep the background.
            EXPECT_EQ(load_image_file(file, 0, &target, 4, 4), 0);
            EXPECT_NE(target.pixel(0, 0), kBackground);
            EXPECT_EQ(target.pixel(5, 5), kBackground);
        }
    }
    for (const QString& name : {QStringLiteral("anim.gif"), QStringLiteral("ANIM.GIF")}) {
        ASSERT_TRUE(QFile::copy(fixture("picture/three_frames.gif"), path(name)));
        QImage target = canvas();
        // The three-frame GIF reports 3 under either spelling of the name, so frame reporting also
        // ignores case.
        EXPECT_EQ(load_image_file(path(name), 0, &target, 4, 2), 3) << name.toStdString();
        EXPECT_NE(target.pixel(0, 0), kBackground);
    }
}

// A PNG chunk that claims more bytes than the file holds (2 GB here, in a
// 93-byte file), on its own, in an icon, or in an SVG's data address: the
// PNG decoder would set the claimed length aside and fill it. The headers
// refuse the first two before any decoder is given the file (the message
// is the check's, and the decoders, which report such a chunk, say
// nothing); SVG is no picture kind here.
TEST_F(PictureTest, ChunksThatClaimMoreThanTheFileAreRefusedBeforeDecoding) {
    const QByteArray png = testsupport::readFile(fixture("bad-inputs/png-text-chunk-claims-2gb.png"));
    ASSERT_EQ(png.size(), 93);
    // The icon carries the same 93 PNG bytes as its one picture, which is why the expected message
    // names "picture 1".
    const QByteArray icon = hex("0000 0100 0100  01 01 00 00 0100 2000 5d000000 16000000") + png;
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='4' height='4'><image width='4' height='4' xlink:href='data:image/png;base64," +
                           png.toBase64() + "'/></svg>";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"text.png", png, "is a PNG with a chunk of 2147483647 bytes where 26 remain"},
        {"text.jpg", png, "is a PNG with a chunk of 2147483647 bytes where 26 remain"},
        {"text.ico", icon, "is an icon whose picture 1 is a PNG with a chunk of 2147483647 bytes"},
        {"svg.png", svg, "is not a picture that can be read"},
    };
    // Accepts every frame. A return of 0 below therefore means no frame reached the callback at
    // all.
    auto eachFrame = [](int, int, const QImage&) { return true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path(c.name), c.bytes));
        QImage target = canvas();
        // Collects what Qt's image I/O category logs during the calls. An empty list shows that no
        // Qt decoder was handed the file.
        const QStringList decoders = testsupport::loggedDuring("qt.gui.imageio", [&] {
            EXPECT_EQ(load_image_file(path(c.name), 0, &target, 8, 8), 0);
            EXPECT_TRUE(picture_last_error().contains(QLatin1String(c.error))) << picture_last_error().toStdString();
            // The frame walk must refuse with the same reason as the load. The error is read again
            // because the second call sets it anew.
            EXPECT_EQ(for_each_picture_frame(path(c.name), 8, 8, eachFrame), 0);
            EXPECT_TRUE(picture_last_error().contains(QLatin1String(c.error))) << picture_last_error().toStdString();
        });
        EXPECT_TRUE(untouched(target));
        EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(PictureTest, ContentUnderAnotherExtensionIsDecodedByContent) {
    QImage src = quadrants();
    struct Case {
        QString name;
        // An empty `from` means the quadrants are written in `format`. Otherwise the fixture is
        // copied under the new name.
        QString from;  // fixture, or "" to write `format`
        const char* format;
        QSize size;
        QPoint at;
        QRgb expect;
    } cases[] = {
        {"png_as.bmp", "", "png", {4, 4}, {3, 3}, qRgb(255, 255, 255)},
        {"bmp_as.PNG", "", "bmp", {4, 4}, {2, 0}, qRgb(0, 255, 0)},
        {"tiff_as.jpg", "", "tiff", {4, 4}, {0, 3}, qRgb(0, 0, 255)},
        {"ppm_as.tif", "", "ppm", {4, 4}, {0, 0}, qRgb(255, 0, 0)},
        {"pgm_as.ico", "", "pgm", {4, 4}, {3, 3}, qRgb(255, 255, 255)},
        {"png_as.gif", "", "png", {4, 4}, {2, 1}, qRgb(0, 255, 0)},
        {"jp2_as.png", "picture/picture.jp2", nullptr, {6, 4}, {1, 1}, qRgb(240, 192, 16)},
        {"j2k_as.JPG", "picture/picture.j2k", nullptr, {6, 4}, {4, 2}, qRgb(240, 192, 16)},
        {"sun_as.bmp", "picture/picture_rgb24.ras", nullptr, {6, 4}, {0, 0}, qRgb(32, 64, 128)},
        {"gif_as.png", "picture/three_frames.gif", nullptr, {4, 2}, {0, 0}, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString file = path(c.name);
        // The JPEG 2000, Sun raster and GIF cases have no Qt writer here, so they come from
        // fixtures.
        if (c.from.isEmpty())
            ASSERT_TRUE(writeImage(src, file, c.format));
        else
            ASSERT_TRUE(QFile::copy(fixture(c.from), file));
        DecodedPicture d;
        QString error;
        ASSERT_TRUE(decode_picture_file(file, picture_kind_for_path(file), 0, &d, &error)) << error.toStdString();
        EXPECT_EQ(d.image.size(), c.size);
        EXPECT_EQ(rgbText(d.image.pixel(c.at)), rgbText(c.expect));
        QImage target = canvas();
        // Only a ".GIF" name reports frames; the PNG inside has one.
        EXPECT_EQ(load_image_file(file, 0, &target, 2, 2), c.name.endsWith(".gif") ? 1 : 0);
        // (1, 1) is inside the 2 x 2 draw, so some colour must have landed there.
        EXPECT_NE(target.pixel(1, 1), kBackground);
    }
}

// Only a missing path or a directory returns -1. Files that exist but have no kind ("photo.jpeg",
// "noext") or cannot be decoded return 0. Every case leaves the canvas untouched and sets an
// error.
TEST_F(PictureTest, NothingIsDrawnForMissingUnknownOrUnreadableFiles) {
    ASSERT_TRUE(writeImage(quadrants(), path("photo.jpeg"), "jpeg"));
    ASSERT_TRUE(writeImage(quadrants(), path("noext"), "png"));
    ASSERT_TRUE(writeFile(path("garbage.png"), "this is not a picture at all"));
    ASSERT_TRUE(writeFile(path("empty.bmp"), QByteArray()));
    // A directory with a picture name, so the name alone would pick PNG.
    QDir(dir.path()).mkdir("folder.png");
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"missing.png", -1}, {"folder.png", -1}, {"photo.jpeg", 0},
                 {"noext", 0},        {"garbage.png", 0}, {"empty.bmp", 0}};
    for (const Case& c : cases) {
        QImage target = canvas();
        EXPECT_EQ(load_image_file(path(c.name), 0, &target, 8, 8), c.result) << c.name;
        EXPECT_TRUE(untouched(target)) << c.name;
        // The error must be set for every case, including the 0 results.
        EXPECT_FALSE(picture_last_error().isEmpty()) << c.name;
    }
}

TEST_F(PictureTest, GifFrameChoiceAndCount) {
    const QString file = path("frames.GIF");
    ASSERT_TRUE(QFile::copy(fixture("picture/three_frames.gif"), file));
    struct Case {
        int frame;
        QRgb left, right;
    } cases[] = {{0, qRgb(255, 0, 0), qRgb(255, 0, 0)},
                 {1, qRgb(0, 255, 0), qRgb(255, 255, 255)},
                 {2, qRgb(0, 0, 255), qRgb(255, 255, 0)},
                 {9, qRgb(0, 0, 255), qRgb(255, 255, 0)}};  // beyond the last frame: the last one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        DecodedPicture d;
        ASSERT_TRUE(decode_picture_file(file, PictureKind::Gif, c.frame, &d));
        // The count stays 3 whatever frame is asked for, including 9.
        EXPECT_EQ(d.frameCount, 3);
        ASSERT_EQ(d.image.size(), QSize(4, 2));
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(rgbText(d.image.pixel(0, y)), rgbText(c.left));
            EXPECT_EQ(rgbText(d.image.pixel(1, y)), rgbText(c.left));
            EXPECT_EQ(rgbText(d.image.pixel(2, y)), rgbText(c.right));
            EXPECT_EQ(rgbText(d.image.pixel(3, y)), rgbText(c.right));
        }
    }
    // Frame 2 through the whole load. Blue and yellow average to a grey of
    // about 127.5, so the brightness is 0: channel 0 gives -153.1 (cut to 0)
    // and 255 gives 408.9 (cut to 255).
    QImage target = canvas();
    // Frame 2 of the three is drawn, and the GIF still reports 3 frames.
    EXPECT_EQ(load_image_file(file, 2, &target, 4, 2), 3);
    EXPECT_EQ(rgbText(target.pixel(0, 0)), rgbText(qRgb(0, 0, 255)));
    EXPECT_EQ(rgbText(target.pixel(3, 1)), rgbText(qRgb(255, 255, 0)));
    // Column 4 is just past the 4-pixel-wide draw.
    EXPECT_EQ(target.pixel(4, 0), kBackground);
}

TEST_F(PictureTest, FrameChoiceAppliesToEveryFormat) {
    // A two-page TIFF: the frame picks the page; only GIF files report frames.
    const QString file = path("pages.TIF");
    ASSERT_TRUE(QFile::copy(fixture("picture/two_pages.tif"), file));
    // Frame 2 is past the last page and, as with GIF, gives the last page, blue.
    const QRgb pages[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    for (int frame = 0; frame < 3; ++frame) {
        DecodedPicture d;
        ASSERT_TRUE(decode_picture_file(file, PictureKind::Tiff, frame, &d)) << frame;
        // decode_picture_file counts the TIFF's pages, although load_image_file below returns 0
        // for it.
        EXPECT_EQ(d.frameCount, 2);
        EXPECT_EQ(rgbText(d.image.pixel(2, 1)), rgbText(pages[frame])) << frame;
    }
    QImage target = canvas();
    EXPECT_EQ(load_image_file(file, 1, &target, 3, 2), 0);
    // Blue over red shows that page 1 was drawn, after the light adjustment.
    EXPECT_GT(qBlue(target.pixel(0, 0)), qRed(target.pixel(0, 0)));
}

TEST(PictureLight, BrightnessAndContrastFormula) {
    // brightness = (128 - mean) / 4 cut toward zero; contrast factor 2.2.
    EXPECT_EQ(picture_brightness_for_mean(128), 0);
    // Truncation is toward zero: 255 gives -127 / 4 = -31.75, and so -31 rather than -32.
    EXPECT_EQ(picture_brightness_for_mean(0), 32);
    EXPECT_EQ(picture_brightness_for_mean(130), 0);    // -0.5 cuts to 0
    EXPECT_EQ(picture_brightness_for_mean(255), -31);  // -31.75
    EXPECT_EQ(picture_brightness_for_mean(101), 6);    // 6.75
    // The case numbers follow 2.2 * (v - 128) + 128.5 + brightness, truncated and cut to 0..255.
    // For v = 0 and brightness 32: -281.6 + 160.5 = -121.1, cut to 0.
    struct Case {
        int v, brightness, expect;
    } cases[] = {
        {128, 0, 128},    // 128.5
        {0, 32, 0},       // -121.1
        {100, 7, 73},     // -61.6 + 135.5 = 73.9
        {140, -3, 151},   // 26.4 + 125.5 = 151.9
        {120, 2, 112},    // -17.6 + 130.5 = 112.9
        {130, 0, 132},    // 4.4 + 128.5 = 132.9
        {64, 16, 3},      // -140.8 + 144.5 = 3.7
        {133, 0, 139},    // 11 + 128.5 = 139.5
        {200, -18, 255},  // 268.9
        {255, -31, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_light_value(c.v, c.brightness, 120), c.expect) << c.v << " " << c.brightness;
}

// A uniform picture's mean is its grey, so each expected value matches the formula cases above.
// For example, grey 100 gives brightness 7 and 73.
TEST_F(PictureTest, UniformGreyPicturesThroughTheWholeLoad) {
    struct Case {
        int grey, expect;
    } cases[] = {{128, 128}, {0, 0}, {100, 73}, {140, 151}, {120, 112}, {130, 132}, {64, 3}, {255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        QImage src(3, 3, QImage::Format_RGB32);
        src.fill(qRgb(c.grey, c.grey, c.grey));
        const QString file = path(QString("grey%1.bmp").arg(c.grey));
        ASSERT_TRUE(writeImage(src, file, "bmp"));
        QImage target = canvas();
        // A 3 x 3 source is drawn at 5 x 2. (5, 1) and (0, 2) lie just outside it.
        EXPECT_EQ(load_image_file(file, 0, &target, 5, 2), 0);
        EXPECT_EQ(rgbText(target.pixel(0, 0)), rgbText(qRgb(c.expect, c.expect, c.expect)));
        EXPECT_EQ(rgbText(target.pixel(4, 1)), rgbText(qRgb(c.expect, c.expect, c.expect)));
        EXPECT_EQ(target.pixel(5, 1), kBackground);
        EXPECT_EQ(target.pixel(0, 2), kBackground);
    }
}

TEST_F(PictureTest, BrightnessComesFromTheResampledPicture) {
    // Grey columns; the mean is taken after resampling, the brightness cut toward zero.
    struct Case {
        QList<int> columns;
        int width;
        QList<int> expect;
    } cases[] = {
        // 100 and 101: mean 100.5, brightness 6.875 -> 6; 100 -> 72.9, 101 -> 75.1.
        {{100, 101}, 2, {72, 75}},
        // 100, 140, 100 shrunk to the middle column: mean 140, brightness -3 -> 151.9.
        // (The mean of the whole source, 113.3, would give 157.)
        {{100, 140, 100}, 1, {151}},
        // 90 and 170: mean 130, brightness -0.5 -> 0; 90 -> 44.9, 170 -> 220.9.
        {{90, 170}, 2, {44, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect.first());
        // One source column per listed grey, two rows high.
        QImage src(int(c.columns.size()), 2, QImage::Format_RGB32);
        for (int x = 0; x < src.width(); ++x)
            for (int y = 0; y < 2; ++y) src.setPixel(x, y, qRgb(c.columns[x], c.columns[x], c.columns[x]));
        // The first expected value keeps file names distinct across cases.
        const QString file = path(QString("columns%1.png").arg(c.expect.first()));
        ASSERT_TRUE(writeImage(src, file, "png"));
        QImage target = canvas();
        EXPECT_EQ(load_image_file(file, 0, &target, c.width, 2), 0);
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(rgbText(target.pixel(x, 1)), rgbText(qRgb(c.expect[x], c.expect[x], c.expect[x]))) << x;
        // The column just right of the draw must stay background.
        EXPECT_EQ(target.pixel(c.width, 0), kBackground);
    }
}

TEST(PictureResample, NearestSourcePixel) {
    QImage src(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x) src.setPixel(x, 0, qRgb(10 * x, 0, 0));
    // Each target pixel samples the source at its centre: (i + 0.5) * 4 / 2 gives source pixels 1
    // and 3.
    const QImage half = resample_nearest(src, 2, 1);
    ASSERT_EQ(half.size(), QSize(2, 1));
    EXPECT_EQ(qRed(half.pixel(0, 0)), 10);  // centre of 0..2 is source pixel 1
    EXPECT_EQ(qRed(half.pixel(1, 0)), 30);

    // From 4 x 4 to 6 x 3, x maps to (x + 0.5) * 4 / 6. So x = 1 gives 1.0 (left half) and x = 3
    // gives 2.33 (right half). y maps to (y + 0.5) * 4 / 3: y = 0 gives 0.67 (top), and y = 1
    // gives 2.0 (bottom).
    const QImage big = resample_nearest(quadrants(), 6, 3);
    ASSERT_EQ(big.size(), QSize(6, 3));
    const int expect[3][6] = {{0, 0, 0, 1, 1, 1}, {2, 2, 2, 3, 3, 3}, {2, 2, 2, 3, 3, 3}};
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.pixel(x, y), colours[expect[y][x]]) << x << "," << y;
}

TEST_F(PictureTest, DrawsOntoAPainterAtItsOrigin) {
    const QString file = path("q.png");
    ASSERT_TRUE(writeImage(quadrants(), file, "png"));
    QImage target = canvas(10, 10);
    {
        QPainter p(&target);
        // The painter overload draws the 6 x 4 picture at the painter's origin.
        EXPECT_EQ(load_image_file(file, 0, &p, 6, 4), 0);
    }
    EXPECT_NE(target.pixel(0, 0), kBackground);
    EXPECT_NE(target.pixel(5, 3), kBackground);
    EXPECT_EQ(target.pixel(6, 0), kBackground);
    EXPECT_EQ(target.pixel(0, 4), kBackground);
    // Red stays the reddest, white the brightest corner.
    EXPECT_GT(qRed(target.pixel(0, 0)), qGreen(target.pixel(0, 0)));
    // White stays exactly white because the adjusted value passes 255 and is cut there.
    EXPECT_EQ(target.pixel(5, 3), qRgb(255, 255, 255));
}

TEST(SunRaster, DecodesMapsRunsAndBitDepths) {
    // 8-bit colour map written by another program.
    QImage img;
    QString error;
    QFile f(fixture("picture/picture_map8.ras"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The side limit of 1000 and the pixel limit of 1000000 are far above this picture's 5 x 3.
    ASSERT_TRUE(decode_sun_raster(f.readAll(), &img, &error, 1000, 1000000)) << error.toStdString();
    ASSERT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(rgbText(img.pixel(0, 0)), rgbText(qRgb(0x33, 0x66, 0x99)));
    EXPECT_EQ(rgbText(img.pixel(2, 1)), rgbText(qRgb(0xCC, 0, 0)));

    // 6 x 2 grey, byte-run encoded: rows 05 05 05 05 05 80 / 80 80 80 ff 00 07.
    const QByteArray runs = hex("59a66a95 00000006 00000002 00000008 0000000b 00000002 00000000 00000000"
                                "80 04 05  80 00  80 02 80  ff 00 07");
    ASSERT_TRUE(decode_sun_raster(runs, &img, &error, 1000, 1000000)) << error.toStdString();
    const int grey[2][6] = {{5, 5, 5, 5, 5, 0x80}, {0x80, 0x80, 0x80, 0xff, 0, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(img.pixel(x, y), qRgb(grey[y][x], grey[y][x], grey[y][x]));

    // 3 x 2 colour in blue-green-red order, rows padded to 16 bits.
    const QByteArray bgr = hex("59a66a95 00000003 00000002 00000018 00000014 00000001 00000000 00000000"
                               "10 20 30  40 50 60  70 80 90  00"
                               "00 00 ff  00 ff 00  ff 00 00  00");
    ASSERT_TRUE(decode_sun_raster(bgr, &img, &error, 1000, 1000000)) << error.toStdString();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(img.pixel(2, 0), qRgb(0x90, 0x80, 0x70));
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(2, 1), qRgb(0, 0, 255));

    // 10 x 1 mono: set bits are black; the row is padded to four bytes.
    const QByteArray mono = hex("59a66a95 0000000a 00000001 00000001 00000004 00000001 00000000 00000000"
                                "a0 40 00 00");
    ASSERT_TRUE(decode_sun_raster(mono, &img, &error, 1000, 1000000)) << error.toStdString();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(9, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(8, 0), qRgb(255, 255, 255));
}

TEST(SunRaster, RefusesDamagedAndAbsurdPictures) {
    QImage img;
    QString error;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"ends early", hex("59a66a95 00000004 00000004 00000018 00000030 00000001 00000000 00000000 1122")},
        {"run ends early", hex("59a66a95 00000004 00000001 00000008 00000003 00000002 00000000 00000000 80 07")},
        {"runs cannot fill the size",
         hex("59a66a95 00002710 00002710 00000008 00000003 00000002 00000000 00000000 80ff07")},
        {"absurd size", hex("59a66a95 00009c40 00009c40 00000018 00000000 00000001 00000000 00000000")},
        {"bad depth", hex("59a66a95 00000001 00000001 00000005 00000002 00000001 00000000 00000000 0000")},
        {"bad map", hex("59a66a95 00000001 00000001 00000008 00000002 00000001 00000001 00000004 0000")},
        {"short header", hex("59a66a95 00000001")},
    };
    for (const Case& c : cases) {
        // Cleared so that the non-empty check reflects this case, not the last one.
        error.clear();
        // The real limits, not the generous ones used above.
        EXPECT_FALSE(decode_sun_raster(c.bytes, &img, &error, max_picture_side(), max_picture_pixels())) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// A lossless picture as OpenJPEG writes it comes back pixel for pixel: a
// JP2 file or a bare code stream, one tile or many (the last ones cut), in
// grey, in colour, with alpha and with 16 bits a channel (their high byte).
TEST_F(PictureTest, Jpeg2000WrittenLosslessByOpenJpegComesBackPixelForPixel) {
    const QImage colour = genuine::photo(150, 100, QImage::Format_RGB32, 12);
    QImage alpha = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x) {
            const QRgb c = alpha.pixel(x, y);
            // Alpha differs across pixels and wraps past 255, so every pixel's alpha is checked.
            alpha.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 3 + y) & 255));
        }
    const QImage grey = genuine::photo(150, 100, QImage::Format_Grayscale8, 12);
    const struct {
        const char* name;
        QImage written;
        QImage expected;
        genuine::jpeg2000_settings how;
    } cases[] = {
        {"colour.jp2.png", colour, colour, {.lossless = true}},
        {"grey-tiles.j2k.jpg", grey, grey, {.codestream = true, .tile = 64, .lossless = true}},
        {"alpha-tiles.jp2.bmp", alpha, alpha, {.tile = 64, .lossless = true}},
        {"deep.j2k.png",
         genuine::photo(150, 100, QImage::Format_RGBX64, 12),
         colour,
         {.codestream = true, .lossless = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(file, genuine::jpeg2000(c.written, c.how)));
        DecodedPicture d;
        QString error;
        ASSERT_TRUE(decode_picture_file(file, picture_kind_for_path(file), 0, &d, &error)) << error.toStdString();
        // The expected image is converted to ARGB32 so that grey, colour and 64-bit sources are
        // judged in the same form as the decoded picture.
        EXPECT_EQ(d.image, c.expected.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(PictureTest, PhotoAboveQtsDefaultAllocationLimitLoads) {
    // 6200 x 5800 pixels in colour need about 144 MB decoded, above Qt's
    // default of 128 MB. (A committed file: encoding it each time costs more
    // than the decoding under test.)
    const QString file = fixture("picture/grey-6200x5800.jpg");
    // QImageReader reports the size from the header, so this check decodes nothing.
    ASSERT_EQ(QImageReader(file).size(), QSize(6200, 5800));
    QImage target = canvas();
    EXPECT_EQ(load_image_file(file, 0, &target, 4, 4), 0) << picture_last_error().toStdString();
    // A uniform grey of 128 gives brightness 0 and 128.5, cut to 128. The tolerance of 3 allows
    // for JPEG error.
    EXPECT_TRUE(near(target.pixel(3, 3), qRgb(128, 128, 128), 3)) << rgbText(target.pixel(3, 3)).toStdString();
}

TEST_F(PictureTest, AbsurdSizesAreRefusedWithAReason) {
    // A bitmap header that announces 60000 x 60000 pixels.
    const QByteArray bmp =
        hex("424d 36000000 0000 0000 36000000"
            "28000000 60ea0000 60ea0000 0100 1800 00000000 00000000 130b0000 130b0000 00000000 00000000"
            "000000");
    // Its name holds what QString::arg would fill: the reason names it as it is.
    const QString huge = path("huge %1 %L1 %2.bmp");
    ASSERT_TRUE(writeFile(huge, bmp));
    QImage target = canvas();
    EXPECT_EQ(load_image_file(huge, 0, &target, 8, 8), 0);
    EXPECT_TRUE(untouched(target));
    EXPECT_TRUE(picture_last_error().startsWith(huge + ": ")) << picture_last_error().toStdString();
    EXPECT_TRUE(picture_last_error().contains("60000 x 60000")) << picture_last_error().toStdString();

    ASSERT_TRUE(
        writeFile(path("huge.png"), hex("59a66a95 0000ea60 0000ea60 00000018 00000000 00000001 00000000 00000000")));
    EXPECT_EQ(load_image_file(path("huge.png"), 0, &target, 8, 8), 0);
    EXPECT_TRUE(picture_last_error().contains("60000 x 60000")) << picture_last_error().toStdString();

    // Bytes without a GIF signature under a ".gif" name, which Qt's GIF
    // reader would decode in full (2 GB), are left to the other decoders.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("bad-inputs/gif-announces-no-size.gif"), path("bomb.gif")));
    auto eachFrame = [](int, int, const QImage&) { return true; };
    EXPECT_EQ(load_image_file(path("bomb.gif"), 0, &target, 8, 8), 0);
    EXPECT_TRUE(untouched(target));
    // The bytes go to the other decoders, none of which reads them, so the generic message
    // follows.
    EXPECT_TRUE(picture_last_error().contains("not a picture")) << picture_last_error().toStdString();
    EXPECT_EQ(for_each_picture_frame(path("bomb.gif"), 8, 8, eachFrame), 0);
    // A GIF's size comes from its headers, before decoding: a frame placed
    // beyond the logical screen counts too (screen 2 x 2, a frame of 1 x 1
    // at (40000, 0)).
    ASSERT_TRUE(writeFile(path("far.gif"), hex("474946383961 0200 0200 00 00 00"
                                               "2c 409c 0000 0100 0100 00 02 02 4c01 00 3b")));
    EXPECT_EQ(load_image_file(path("far.gif"), 0, &target, 8, 8), 0);
    EXPECT_TRUE(picture_last_error().contains("40001 x 2")) << picture_last_error().toStdString();
    EXPECT_EQ(for_each_picture_frame(path("far.gif"), 8, 8, eachFrame), 0);
    EXPECT_TRUE(picture_last_error().contains("40001 x 2")) << picture_last_error().toStdString();
    // Within the limits, but far more than its data (none) can hold: Qt would fill
    // 584 MB before decoding anything.
    ASSERT_TRUE(writeFile(path("tiny.gif"), hex("474946383961 302e 4530 00 01 00 2c 7a00 0000 0000 0100 ff ff0204")));
    EXPECT_EQ(load_image_file(path("tiny.gif"), 0, &target, 8, 8), 0);
    EXPECT_TRUE(picture_last_error().contains("more than its 0 bytes of picture data can hold"))
        << picture_last_error().toStdString();
    EXPECT_EQ(for_each_picture_frame(path("tiny.gif"), 8, 8, eachFrame), 0);
    EXPECT_TRUE(picture_last_error().contains("more than its 0 bytes of picture data can hold"))
        << picture_last_error().toStdString();
    EXPECT_TRUE(untouched(target));

    // A picture that is fine, asked for at an absurd target size, is counted but not drawn.
    ASSERT_TRUE(writeImage(quadrants(), path("ok.png"), "png"));
    // Drawing at 100000 x 100000 is refused, so nothing reaches the 8 x 8 canvas and an error is
    // set.
    EXPECT_EQ(load_image_file(path("ok.png"), 0, &target, 100000, 100000), 0);
    EXPECT_TRUE(untouched(target));
    EXPECT_FALSE(picture_last_error().isEmpty());
}
