// Every picture is read by the picture reader child within its budget: the
// hostile files of every format are refused (naming the file) or read at the
// size shown, ordinary pictures come out pixel for pixel as the in-process
// decoding gives them, and the child is bounded from outside too (wall
// limit, stop, a reader that crashes or talks nonsense).
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "genuine_jpeg2000.h"
#include "genuine_pictures.h"
#include "hostile_pictures.h"
#include "model/picture/picture.h"
#include "model/picture/picture_work.h"
#include "picture_canvas.h"
#include "platform/picture/picture_reader.h"
#include "platform/richtext/document.h"
#include "test_support.h"

using namespace ptest;

namespace {

// An icon whose one picture is the PNG zlib bomb.
QByteArray pngInIcon() {
    QFile f(testsupport::fixture("bad-inputs/png-zlib-14000-square-in-24kb.png"));
    return f.open(QIODevice::ReadOnly) ? hostile::iconAround(f.readAll()) : QByteArray();
}

struct reader_named {
    explicit reader_named(const QString& program) { qputenv("LED_PICTURE_READER", program.toLocal8Bit()); }
    ~reader_named() { qunsetenv("LED_PICTURE_READER"); }
};

}  // namespace

enum class outcome { read, refused };
struct hostile_case {
    const char* name;          // the file as the region has it
    QByteArray (*make)();      // null: the fixture of that name
    outcome expected;
};
// Kept in the format they decode to (8 or 1 bits a pixel), some honest
// 14000 x 14000 pictures fit the budget and are shown.
const hostile_case kHostile[] = {
    {"bmp-rle8-announces-14000-square-in-1080-bytes.bmp", nullptr, outcome::read},
    {"jpeg-sequential-multiscan-14142-square-in-137-bytes.jpg", nullptr, outcome::refused},  // CMYK
    {"jpeg-ycbcr-multiscan-14142-square-in-118-bytes.jpg", hostile::jpegYcbcrMultiscan, outcome::refused},
    {"jpeg2000-named-png-14000-square-in-104-bytes.png", nullptr, outcome::refused},
    {"png-zlib-14000-square-in-24kb.png", nullptr, outcome::read},
    {"tiff-deflate-14000-square-in-260-bytes.tif", nullptr, outcome::refused},
    {"tiff-lzw-rgb-14000-square.tif", hostile::tiffLzwBomb, outcome::refused},
    {"tiff-packbits-grey-14000-square.tif", hostile::tiffPackBitsBomb, outcome::read},
    {"tiff-strip-claims-196mb-in-150-bytes.tif", hostile::tiffStripClaimsHugeSize, outcome::refused},
    {"gif-lzw-14000-square.gif", [] { return hostile::gifLzwBomb(); }, outcome::refused},
    {"png-bomb-inside.ico", pngInIcon, outcome::read},
    {"jpeg2000-65535-tiles-64-components.png", hostile::jpeg2000Tiles, outcome::refused},
    {"sun-raster-rle-14000-square.bmp", hostile::sunRasterRle, outcome::refused},
    {"genuine-pbm-10000x20000.png", hostile::hugePbm, outcome::read},
};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

class HostilePicture : public ::testing::TestWithParam<hostile_case> {};

// As a region of 256 x 128 shows each one and as the page writer walks its
// frames: refused with the file named, or read at the size shown.
TEST_P(HostilePicture, IsRefusedOrReadAtTheSizeShown) {
    const hostile_case& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    if (!c.make)
        ASSERT_TRUE(QFile::copy(testsupport::fixture(QStringLiteral("bad-inputs/") + c.name), file));
    else
        ASSERT_TRUE(testsupport::writeFile(file, c.make()));
    QImage target = canvas(256, 128);
    EXPECT_EQ(load_image_file(file, 0, &target, 256, 128), 0);
    const QString why = picture_last_error();
    int walked = 0;
    const int handed = for_each_picture_frame(file, 256, 128, [&](int, int, const QImage& ready) {
        EXPECT_EQ(ready.size(), QSize(256, 128));
        ++walked;
        return true;
    });
    const bool shown = c.expected == outcome::read;
    if (shown) {
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_FALSE(untouched(target));
    } else {
        EXPECT_TRUE(untouched(target)) << "read: " << why.toStdString();
        EXPECT_TRUE(why.contains(file)) << why.toStdString();
    }
    EXPECT_EQ(handed, shown ? 1 : 0);
    EXPECT_EQ(walked, shown ? 1 : 0);
}

// One test a file, so that the slow ones run side by side.
INSTANTIATE_TEST_SUITE_P(EveryFormat, HostilePicture, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<hostile_case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A decode that runs away is ended by the child's CPU bound, which counts
// that request alone, whatever its child has done before. The bound is set
// to one second here: the runaway costs some 3.5 s of CPU on a machine of
// today, so a faster one still runs past it.
TEST(PictureBudget, TheCpuBoundEndsARunawayDecode) {
    QTemporaryDir dir;
    const QString file = dir.filePath("runaway.jpg");
    ASSERT_TRUE(testsupport::writeFile(file, hostile::jpegRefinementRunaway()));
    const QByteArray before = qgetenv("LED_PICTURE_CPU_SECONDS");
    qputenv("LED_PICTURE_CPU_SECONDS", "1");
    plat::picture_request request;
    request.path = file;
    request.shown = QSize(64, 64);
    request.wall_ms = 120000;  // the CPU bound comes first
    QImage frame;
    const plat::picture_result r = plat::read_picture(request, &frame);
    if (before.isEmpty())
        qunsetenv("LED_PICTURE_CPU_SECONDS");
    else
        qputenv("LED_PICTURE_CPU_SECONDS", before);
    EXPECT_EQ(r.status, plat::picture_status::out_of_time) << r.detail.toStdString();
    EXPECT_EQ(r.detail, QStringLiteral("CPU time limit"));
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(r.limit_ms, 1000);
    EXPECT_TRUE(plat::picture_failure_text(file, r).contains(QLatin1String("1.0 seconds of CPU time")));
}

// What the child hands back is what decoding in the program gave before,
// frames included: the page writer's pages stay byte for byte the same.
TEST(PictureBudget, OrdinaryPicturesOfEveryFormatComeOutAsTheInProcessDecodingGivesThem) {
    QTemporaryDir dir;
    QImage photo(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, (x * y) & 255));
    QImage alpha = photo.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < alpha.width(); ++x) alpha.setPixel(x, 0, qRgba(255, 0, 0, x * 4));
    QStringList files;
    for (const char* format : {"bmp", "png", "jpg", "tif", "ico"}) {
        const QString path = dir.filePath(QStringLiteral("photo.") + QLatin1String(format));
        ASSERT_TRUE(QImageWriter(path, format).write(QLatin1String(format) == QLatin1String("png") ? alpha : photo));
        files << path;
    }
    // The PBM family and our own decoders are reached by content.
    const QString mono = dir.filePath("mono.png"), grey = dir.filePath("grey.bmp"), colour = dir.filePath("colour.tif");
    ASSERT_TRUE(QImageWriter(mono, "pbm").write(photo.convertToFormat(QImage::Format_Mono)));
    ASSERT_TRUE(QImageWriter(grey, "pgm").write(photo.convertToFormat(QImage::Format_Grayscale8)));
    ASSERT_TRUE(QImageWriter(colour, "ppm").write(photo));
    files << mono << grey << colour;
    for (const char* fixture : {"three_frames.gif", "two_pages.tif", "picture.jp2", "picture_map8.ras"}) {
        const QString name = QLatin1String(fixture).endsWith(QLatin1String(".jp2")) ||
                                     QLatin1String(fixture).endsWith(QLatin1String(".ras"))
                                 ? QStringLiteral("%1.png").arg(QLatin1String(fixture))
                                 : QString::fromLatin1(fixture);
        ASSERT_TRUE(QFile::copy(testsupport::fixture(QStringLiteral("picture/") + fixture), dir.filePath(name)));
        files << dir.filePath(name);
    }
    for (const QString& file : files) {
        for (const QSize shown : {QSize(23, 17), QSize(130, 70)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 x %3").arg(file).arg(shown.width()).arg(shown.height()).toStdString());
            std::vector<QImage> walked;
            const int n = for_each_picture_frame(file, shown.width(), shown.height(), [&](int, int, const QImage& ready) {
                walked.push_back(ready);
                return true;
            });
            ASSERT_GE(n, 1) << picture_last_error().toStdString();
            ASSERT_EQ(int(walked.size()), n);
            for (int f = 0; f < n; ++f) {
                DecodedPicture d;
                QString error;
                ASSERT_TRUE(decode_picture_file(file, picture_kind_for_path(file), f, &d, &error, shown))
                    << error.toStdString();
                QImage expected = resample_nearest(d.image, shown.width(), shown.height());
                picture_light(&expected, picture_brightness_for_mean(picture_mean_grey(expected)), picture_contrast());
                EXPECT_EQ(walked[size_t(f)], expected) << "frame " << f;
                QImage alone = canvas(shown.width(), shown.height());
                load_image_file(file, f, &alone, shown.width(), shown.height());
                QImage drawn = canvas(shown.width(), shown.height());
                QPainter(&drawn).drawImage(QPoint(0, 0), expected);
                EXPECT_EQ(alone, drawn) << "frame " << f;
            }
        }
    }
}

// The program ends a reader that runs past the wall limit, that it is asked
// to stop, that crashes or that answers with what is no reply; each read
// says why and leaves no child behind.
TEST(PictureBudget, TheReaderIsBoundedFromOutside) {
    QTemporaryDir dir;
    QImage still(4, 4, QImage::Format_RGB32);
    still.fill(Qt::red);
    const QString png = dir.filePath("still.png");
    ASSERT_TRUE(still.save(png));
    const struct {
        const char* name;
        const char* body;
        bool stop;  // the caller asks to stop
        plat::picture_status status;
    } cases[] = {
        {"sleeps", "exec sleep 60", false, plat::picture_status::out_of_time},
        {"stopped", "exec sleep 60", true, plat::picture_status::stopped},
        {"crashes", "kill -SEGV $$", false, plat::picture_status::failed},
        {"nonsense", "echo nonsense", false, plat::picture_status::failed},
        {"silent", "exit 0", false, plat::picture_status::failed},
        {"cpu", "kill -XCPU $$", false, plat::picture_status::out_of_time},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader_named named(testsupport::writeScript(dir.filePath(QString::fromLatin1(c.name)), c.body));
        plat::picture_request request;
        request.path = png;
        request.shown = QSize(2, 2);
        request.wall_ms = c.stop ? 60000 : 300;
        QImage frame;
        const plat::picture_result r = plat::read_picture(request, &frame, [&] { return !c.stop; });
        EXPECT_EQ(r.status, c.status) << r.detail.toStdString();
        EXPECT_TRUE(frame.isNull());
        EXPECT_FALSE(plat::picture_failure_text(png, r).isEmpty());
    }
    // The real reader, waited for asynchronously.
    plat::picture_request request;
    request.path = png;
    request.shown = QSize(2, 2);
    request.wall_ms = 60000;
    plat::PictureJob job(request);
    bool finished = false;
    QObject::connect(&job, &plat::PictureJob::finished, [&] { finished = true; });
    job.start();
    EXPECT_FALSE(finished);  // never inside start()
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
    ASSERT_TRUE(job.result().ok()) << job.result().detail.toStdString();
    ASSERT_EQ(job.frames().size(), 1u);
    EXPECT_EQ(job.frames()[0].pixel(1, 1), qRgb(255, 0, 0));
}

// Pictures inside documents go through the child too, at their own size.
TEST(PictureBudget, DocumentPicturesAreReadByTheChild) {
    QFile bomb(testsupport::fixture("bad-inputs/png-zlib-14000-square-in-24kb.png"));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    QString why;
    EXPECT_TRUE(richtext::decodePicture(bomb.readAll(), &why).isNull());
    EXPECT_FALSE(why.isEmpty());
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buf, "PNG"));
    const QImage back = richtext::decodePicture(png);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(2, 1), qRgb(0, 0, 255));
}

// What a JPEG-2000's headers announce it takes decoded covers what its
// reader holds: OpenJPEG's samples, its copy of the coded data and the
// picture. A lossless one of 16 bits a channel (its coded data a third of
// its samples) is read with a budget of that and 16 MB.
TEST(PictureBudget, AJpeg2000IsReadWithinTheMemoryItsHeadersAnnounce) {
    QTemporaryDir dir;
    const QString file = dir.filePath("deep.png");
    ASSERT_TRUE(testsupport::writeFile(
        file, genuine::jpeg2000(genuine::photo(2048, 2048, QImage::Format_RGBX64, 12), {.lossless = true})));
    const announced_picture a = announce_picture_file(file, picture_kind_for_path(file), QSize(64, 32), file);
    ASSERT_EQ(a.is, announced_picture::verdict::readable) << a.reason.toStdString();
    const qint64 announced = (a.work.decoded * a.work.depth + 7) / 8;
    EXPECT_GT(announced, qint64(2048) * 2048 * 16);  // its coded data counts
    plat::end_idle_picture_readers();
    qputenv("LED_PICTURE_MEMORY_MB", QByteArray::number(((announced + (1 << 20) - 1) >> 20) + 16));
    QImage target = canvas(64, 32);
    const int read = load_image_file(file, 0, &target, 64, 32);
    qunsetenv("LED_PICTURE_MEMORY_MB");
    plat::end_idle_picture_readers();
    EXPECT_EQ(read, 0) << picture_last_error().toStdString();
    EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
    EXPECT_FALSE(untouched(target));
}

namespace {

// A JPEG-2000 code stream's start and size segment of w x h in `components`
// components of 8 bits, and nothing after it.
QByteArray jpeg2000Header(quint32 w, quint32 h, quint16 components) {
    QByteArray out("\xFF\x4F\xFF\x51", 4);
    const auto put16 = [&out](quint16 v) { out.append(char(v >> 8)).append(char(v & 255)); };
    const auto put32 = [&out](quint32 v) { out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v)); };
    put16(quint16(38 + 3 * components));
    put16(0);
    for (quint32 v : {w, h, 0u, 0u, w, h, 0u, 0u}) put32(v);
    put16(components);
    for (int c = 0; c < components; ++c) out.append("\x07\x01\x01", 3);
    return out;
}

}  // namespace

// The CPU time a picture is given follows the work its own bytes can hold,
// not only what its headers count: the last of 10000 frames of 1 x 1 (a GIF
// of 150 KB, which once earned 1520 s) earns what composing them takes, and a
// header of 16384 components with nothing coded after it (which once earned
// 30 s) what its samples take and the 268 MB the decoder fills for them.
TEST(PictureBudget, TimeFollowsTheWorkOfWhatIsThere) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        int frame;
        int most_ms;
    } cases[] = {
        {"tiny-frames.gif", genuine::gif(1, 1, 10000), 9999, 2000},
        {"components.png", jpeg2000Header(64, 64, 16384), 0, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        const announced_picture a =
            announce_picture_file(file, picture_kind_for_path(file), QSize(256, 128), file, c.frame);
        ASSERT_EQ(a.is, announced_picture::verdict::readable) << a.reason.toStdString();
        EXPECT_LE(plat::picture_first_cpu_ms(a.work, QSize(256, 128), a.reached), c.most_ms);
    }
}
