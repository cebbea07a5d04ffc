// Genuine pictures at the stated limits are read, every time, while busy
// loops load every core four times over: each format at the side limit, a
// picture at the pixel limit and one at the decoded-size limit (and a
// JPEG-2000 there, whose decoder holds more than its picture), a GIF of
// 900 frames read whole, a 16-bit photo of 48 megapixels. Past a limit a
// picture is refused from its headers with its size and the limit (a TIFF
// counts its pages as frames); a picture whose name is not UTF-8 is read.
// The load tests run alone (their names say so: tests/picture/CMakeLists.txt),
// so that the machine is loaded four times over and no more.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "genuine_jpeg2000.h"
#include "genuine_deflated.h"
#include "genuine_pictures.h"
#include "machine_load.h"
#include "model/picture/picture.h"
#include "picture_canvas.h"
#include "platform/file_names.h"
#include "platform/picture/picture_reader.h"
#include "test_support.h"

using namespace ptest;

namespace {

// A 24-bit bitmap of w x h written a row at a time (nothing holds it whole).
bool writeBitmap(const QString& path, int w, int h) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const qint64 row = (qint64(w) * 3 + 3) / 4 * 4;
    QByteArray head(54, '\0');
    auto put = [&head](int at, quint32 v) { qToLittleEndian(v, reinterpret_cast<uchar*>(head.data()) + at); };
    head[0] = 'B';
    head[1] = 'M';
    put(2, quint32(54 + row * h));
    put(10, 54);
    put(14, 40);
    put(18, quint32(w));
    put(22, quint32(h));
    put(26, 1 | (24 << 16));
    put(34, quint32(row * h));
    if (f.write(head) != 54) return false;
    QByteArray line(row, '\0');
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            line[3 * x] = char(x);
            line[3 * x + 1] = char(y);
            line[3 * x + 2] = char(x + y);
        }
        if (f.write(line) != row) return false;
    }
    return true;
}

QByteArray thin(const QByteArray& format, int side = plat::kPictureMaxSide) {
    return genuine::written(genuine::photo(side, 96), format);
}

// As OpenJPEG writes it, over a photo with a sensor's grain.
QByteArray jpeg2000(int w, int h, genuine::jpeg2000_settings how, QImage::Format format = QImage::Format_RGB32) {
    return genuine::jpeg2000(genuine::photo(w, h, format, 12), how);
}

struct limit_case {
    const char* name;  // the file as the region has it
    QByteArray (*make)(const QString& path);  // empty: written to path itself
};

const limit_case kAtTheLimits[] = {
    {"side-limit.png", [](const QString&) { return thin("png"); }},
    {"side-limit.jpg", [](const QString&) { return thin("jpeg"); }},
    {"side-limit-progressive.jpg", [](const QString&) { return thin("jpeg-progressive"); }},
    {"side-limit.bmp", [](const QString&) { return thin("bmp"); }},
    {"side-limit.tif", [](const QString&) { return thin("tiff"); }},
    {"side-limit.gif", [](const QString&) { return genuine::gif(plat::kPictureMaxSide, 96); }},
    {"side-limit-ppm.png", [](const QString&) { return thin("ppm", 32767); }},  // Qt's reader's limit
    {"side-limit-sun.bmp",
     [](const QString&) { return genuine::sunRaster(genuine::photo(plat::kPictureMaxSide, 96)); }},
    {"largest.ico", [](const QString&) { return genuine::written(genuine::photo(256, 256), "ico"); }},
    // 14142 x 14142 in one bit a pixel: the pixel limit.
    {"pixel-limit-pbm.png",
     [](const QString&) {
         QImage img(14142, 14142, QImage::Format_Mono);
         for (int y = 0; y < img.height(); ++y) std::memset(img.scanLine(y), (y & 8) ? 0xF0 : 0x0F, img.bytesPerLine());
         return genuine::written(img, "pbm");
     }},
    // 10240 x 10240 at 4 bytes a pixel decoded: the decoded-size limit.
    {"decoded-limit.bmp", [](const QString& path) { return writeBitmap(path, 10240, 10240) ? QByteArray() : "x"; }},
    // JPEG-2000 is read by its content whatever the name.
    {"side-limit-jp2.png", [](const QString&) { return jpeg2000(plat::kPictureMaxSide, 96, {}); }},
    {"side-limit-lossless-tiles-j2k.jpg",
     [](const QString&) {
         return jpeg2000(plat::kPictureMaxSide, 96, {.codestream = true, .tile = 1024, .lossless = true});
     }},
    // 7240 x 7240 in grey, its component and the picture 8 bytes a pixel:
    // the most pixels the decoded-size limit leaves a JPEG-2000.
    {"decoded-limit-grey-jp2.png", [](const QString&) { return jpeg2000(7240, 7240, {}, QImage::Format_Grayscale8); }},
    // A photo from a raw developer: 8000 x 6000 in 16 bits a sample, its
    // low bytes the sensor's noise (some 170 MB).
    {"photo-16-bit.png",
     [](const QString& path) {
         QFile f(path);
         const auto rows = [](int y, uchar* row) { genuine::photo_row(y, 8000, 6000, 3, true, true, 12, row); };
         return f.open(QIODevice::WriteOnly) && genuine::png(f, 8000, 6000, 16, 2, rows, 3) ? QByteArray() : "x";
     }},
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class AtTheLimits : public ::testing::TestWithParam<limit_case> {};

// As the region shows it and as the page writer walks its frames.
TEST_P(AtTheLimits, AGenuinePictureIsReadOnAMachineLoadedFourTimesOver) {
    const limit_case& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    const QByteArray bytes = c.make(file);
    ASSERT_NE(bytes, "x");
    if (!bytes.isEmpty()) {
        ASSERT_TRUE(testsupport::writeFile(file, bytes));
    }
    ASSERT_TRUE(QFile::exists(file));
    const machine_load load;
    QImage target = canvas(256, 128);
    EXPECT_GE(load_image_file(file, 0, &target, 256, 128), 0);
    EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
    EXPECT_FALSE(untouched(target));
    int walked = 0;
    EXPECT_EQ(for_each_picture_frame(file, 256, 128, [&](int, int, const QImage&) { return ++walked, true; }), 1)
        << picture_last_error().toStdString();
    EXPECT_EQ(walked, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, AtTheLimits, ::testing::ValuesIn(kAtTheLimits),
                         [](const ::testing::TestParamInfo<limit_case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace

// Each frame has its own time, and the program's own work between frames
// (here a pause in every tenth) is not the reader's.
TEST(PictureLimits, AGifOf900FramesIsReadWholeOnALoadedMachine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("animation.gif");
    ASSERT_TRUE(testsupport::writeFile(file, genuine::gif(256, 128, 900)));
    const machine_load load;
    std::vector<int> seen;
    QImage first, last;
    const int handed = for_each_picture_frame(file, 256, 128, [&](int f, int count, const QImage& ready) {
        EXPECT_EQ(count, 900);
        seen.push_back(f);
        if (f == 0) first = ready.copy();
        last = ready;
        if (f % 10 == 0) QThread::msleep(5);
        return true;
    });
    ASSERT_EQ(handed, 900) << picture_last_error().toStdString();
    ASSERT_EQ(int(seen.size()), 900);
    EXPECT_EQ(seen.back(), 899);
    EXPECT_NE(first, last);  // the picture moves on
}

// Past a limit, refused at once from the headers, with the size and the
// limit in the reason.
TEST(PictureLimits, APicturePastALimitIsRefusedNamingItsSizeAndTheLimit) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"wide.png", genuine::written(genuine::photo(plat::kPictureMaxSide + 1, 2), "png"),
         "it is 32769 x 2 pixels, more than the 32768 pixels a side a picture may have"},
        {"frames.gif", genuine::gif(2, 2, plat::kPictureMaxFrames + 1),
         "it has 10001 frames, more than the 10000 frames a picture may have"},
        {"pages.tif",
         genuine::tiff(std::vector<genuine::tiff_page>(plat::kPictureMaxFrames + 1,
                                                       {1, 1, 1, 8, [](int, uchar* row) { *row = 7; }})),
         "it has 10001 frames, more than the 10000 frames a picture may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        QImage target = canvas(16, 16);
        EXPECT_EQ(load_image_file(file, 0, &target, 16, 16), 0);
        EXPECT_EQ(picture_last_result().status, plat::picture_status::too_large);
        EXPECT_EQ(plat::picture_failure_text(file, picture_last_result()),
                  QStringLiteral("%1: %2").arg(file, QString::fromUtf8(c.reason)));
        EXPECT_TRUE(untouched(target));
    }
}

// A name is bytes: one that is no UTF-8 reaches the reader whole.
TEST(PictureLimits, APictureWhoseNameIsNotUtf8IsRead) {
    QTemporaryDir dir;
    const QString file = plat::file_name_text(QFile::encodeName(dir.path()) + "/caf\xE9 \xFF.png");
    ASSERT_TRUE(plat::has_foreign_bytes(file));
    QFile out(plat::file_name_text(QFile::encodeName(dir.path())) + "/plain.png");
    ASSERT_TRUE(genuine::photo(40, 20).save(out.fileName(), "PNG"));
    ASSERT_EQ(::rename(QFile::encodeName(out.fileName()).constData(), plat::file_name_bytes(file).constData()), 0);
    QImage target = canvas(40, 20);
    EXPECT_EQ(load_image_file(file, 0, &target, 40, 20), 0) << picture_last_error().toStdString();
    EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
    EXPECT_FALSE(untouched(target));
}

// A GIF is read to its trailer, not to the end of the file: a GIF of 64 x 32
// followed by 2 GB of zeros is read (Qt's reader tells a GIF's size and
// frames only after reading every byte of the file: seconds of CPU here).
TEST(PictureLimits, AGifFollowedByGigabytesIsReadFromItsOwnBytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath("padded.gif");
    const QByteArray gif = genuine::gif(64, 32);
    ASSERT_TRUE(testsupport::writeFile(file, gif));
    QFile padded(file);
    ASSERT_TRUE(padded.resize(gif.size() + (qint64(2) << 30)));  // zeros, without writing them
    QImage target = canvas(64, 32);
    EXPECT_EQ(load_image_file(file, 0, &target, 64, 32), 1) << picture_last_error().toStdString();
    EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
    EXPECT_FALSE(untouched(target));
}

// Every reason a picture is not read, as the language files word it, each
// number whole and as it is.
TEST(PictureLimits, EveryReasonIsToldInBothLanguages) {
    using plat::picture_status;
    auto result = [](picture_status status, plat::limit_breach breach = {}) {
        plat::picture_result r;
        r.status = status;
        r.breach = breach;
        r.natural = QSize(40000, 20);
        r.count = 12000;
        r.limit_ms = 2500;
        r.reader = QStringLiteral("/opt/led/picture_reader");
        return r;
    };
    plat::picture_result cpu = result(picture_status::out_of_time);
    cpu.cpu_time = true;
    const struct {
        plat::picture_result result;
        const char* english;
        const char* chinese;
    } cases[] = {
        {result(picture_status::refused), "not a picture that can be read", "不是可以读取的图片"},
        {result(picture_status::damaged), "the picture is damaged: its data does not decode",
         "图片已损坏,其数据无法解码"},
        {result(picture_status::too_large, {plat::picture_limit::side, 40000, 32768}),
         "it is 40000 x 20 pixels, more than the 32768 pixels a side a picture may have",
         "它有 40000 x 20 像素,超过一张图片每边最多的 32768 像素"},
        {result(picture_status::too_large, {plat::picture_limit::pixels, 800000000, 200000000}),
         "it is 40000 x 20 pixels, 800000000 in all, more than the 200000000 pixels a picture may have",
         "它有 40000 x 20 像素,共 800000000 像素,超过一张图片最多的 200000000 像素"},
        {result(picture_status::too_large, {plat::picture_limit::bytes, 3200000000, 419430400}),
         "it is 40000 x 20 pixels and takes 3052 MB decoded, more than the 400 MB a picture may take",
         "它有 40000 x 20 像素,解码后占 3052 MB,超过一张图片最多的 400 MB"},
        {result(picture_status::too_large, {plat::picture_limit::frames, 12000, 10000}),
         "it has 12000 frames, more than the 10000 frames a picture may have",
         "它有 12000 帧,超过一张图片最多的 10000 帧"},
        {result(picture_status::too_large, {plat::picture_limit::composed, 9600000000, 500000000}),
         "it has 12000 frames of 40000 x 20 pixels, 9600000000 pixels to compose, more than the 500000000 an "
         "animation may have",
         "它有 12000 帧 40000 x 20 像素,共需合成 9600000000 像素,超过一个动画最多的 500000000 像素"},
        {result(picture_status::too_large, {plat::picture_limit::coefficients, (qint64(300) << 20) + 1, 256 << 20}),
         "it is a progressive JPEG of 40000 x 20 pixels whose decoding keeps 301 MB, more than the 256 MB allowed",
         "它是 40000 x 20 像素的渐进式 JPEG,解码需保留 301 MB,超过允许的 256 MB"},
        {result(picture_status::too_large, {plat::picture_limit::scan_blocks, 150000001, 100000000}),
         "it is a progressive JPEG of 40000 x 20 pixels whose scans go over 150000001 blocks, more than the "
         "100000000 allowed",
         "它是 40000 x 20 像素的渐进式 JPEG,其扫描需处理 150000001 个块,超过允许的 100000000 个"},
        {result(picture_status::out_of_memory), "reading it needs more than the 500 MB a picture may take",
         "读取它需要超过一张图片可用的 500 MB 内存"},
        {cpu, "reading it takes more than the 2.5 seconds of CPU time a picture of its size may take",
         "读取它超过了这样大小的图片可用的 2.5 秒 CPU 时间"},
        {result(picture_status::out_of_time),
         "reading it takes longer than the 2.5 seconds a picture of its size may take",
         "读取它超过了这样大小的图片可用的 2.5 秒"},
        {result(picture_status::stopped), "reading was stopped", "读取已停止"},
        {result(picture_status::reader_missing), "the picture reader /opt/led/picture_reader cannot be started",
         "无法启动图片读取程序 /opt/led/picture_reader"},
        {result(picture_status::stalled), "the picture reader /opt/led/picture_reader stopped making progress",
         "图片读取程序 /opt/led/picture_reader 停止了工作"},
        {result(picture_status::failed), "the picture reader /opt/led/picture_reader ended without an answer",
         "图片读取程序 /opt/led/picture_reader 没有给出结果"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        for (const auto& [language, expected] : {std::pair{"English.ini", c.english}, {"Chinese.ini", c.chinese}}) {
            const testsupport::picture_wording wording(language);
            EXPECT_EQ(plat::picture_failure_text(QStringLiteral("a.png"), c.result),
                      QStringLiteral("a.png: ") + QString::fromUtf8(expected));
        }
        // The program's own Chinese, without a language file.
        const testsupport::picture_wording builtin(nullptr);
        EXPECT_EQ(plat::picture_reason(c.result), QString::fromUtf8(c.chinese));
    }
}

// What the headers tell is what the refusal says, whatever limit was
// passed first: a GIF's screen and frames, a progressive JPEG's size, a GIF
// with more frames than any reply could carry.
TEST(PictureLimits, ARefusalNamesTheSizeAndFramesItsHeadersTell) {
    QTemporaryDir dir;
    // A GIF of a million and one frames of 1 x 1: its one frame, repeated.
    const QByteArray two = genuine::gif(1, 1, 2);
    const qsizetype first = two.indexOf(QByteArray("\x21\xF9\x04", 3)), second = two.indexOf("\x21\xF9\x04", first + 1);
    QByteArray many = two.left(first) + two.mid(first, second - first).repeated(1048577) + ";";
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("many.gif"), many));
    many.clear();
    const struct {
        QString file;
        const char* english;
        const char* chinese;
    } cases[] = {
        {testsupport::fixture("bad-inputs/gif-3000-frames-of-4000-square-in-69kb.gif"),
         "it has 3000 frames of 4000 x 4000 pixels, 48000000000 pixels to compose, more than the 500000000 an "
         "animation may have",
         "它有 3000 帧 4000 x 4000 像素,共需合成 48000000000 像素,超过一个动画最多的 500000000 像素"},
        {testsupport::fixture("bad-inputs/jpeg-progressive-announces-14142-square.jpg"),
         "it is a progressive JPEG of 14142 x 14142 pixels whose decoding keeps 1145 MB, more than the 256 MB allowed",
         "它是 14142 x 14142 像素的渐进式 JPEG,解码需保留 1145 MB,超过允许的 256 MB"},
        {dir.filePath("many.gif"), "it has 1048577 frames, more than the 10000 frames a picture may have",
         "它有 1048577 帧,超过一张图片最多的 10000 帧"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QImage target = canvas(16, 16);
        EXPECT_EQ(load_image_file(c.file, 0, &target, 16, 16), 0);
        ASSERT_EQ(picture_last_result().status, plat::picture_status::too_large) << picture_last_error().toStdString();
        for (const auto& [language, expected] : {std::pair{"English.ini", c.english}, {"Chinese.ini", c.chinese}}) {
            const testsupport::picture_wording wording(language);
            EXPECT_EQ(plat::picture_reason(picture_last_result()), QString::fromUtf8(expected));
        }
    }
}
