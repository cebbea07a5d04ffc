// Every page of a TIFF and every picture of an icon is judged by its own
// headers and read within the time its own work asks for, on a machine
// whose every core is loaded four times over: a large photo after a small
// page is read; a page past the limits is refused with its own size; an
// icon's picture stored as PNG is as large as its PNG says, whatever its
// entry claims.
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "genuine_deflated.h"
#include "machine_load.h"
#include "model/picture/picture.h"
#include "picture_canvas.h"
#include "platform/picture/picture_pages.h"
#include "platform/picture/picture_reader.h"
#include "test_support.h"

using namespace ptest;

namespace {

genuine::row_maker photoRows(int w, int h, int samples, bool deep) {
    return [=](int y, uchar* row) { genuine::photo_row(y, w, h, samples, deep, false, 12, row); };
}

// Whether a drawn picture has colour (a grey page draws none).
bool coloured(const QImage& img) {
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 5)
            if (qRed(img.pixel(x, y)) != qGreen(img.pixel(x, y))) return true;
    return false;
}

// Frame `frame` of the file is read and drawn, told as of its own size
// among `count` frames; what was drawn.
QImage expectRead(const QString& file, int frame, QSize size, int count) {
    QImage target = canvas(256, 128);
    EXPECT_EQ(load_image_file(file, frame, &target, 256, 128), 0);
    EXPECT_TRUE(picture_last_error().isEmpty()) << picture_last_error().toStdString();
    EXPECT_EQ(picture_last_result().natural, size);
    EXPECT_EQ(picture_last_result().count, count);
    EXPECT_FALSE(untouched(target));
    return target;
}

// Frame `frame` of the file is refused from its headers with this reason,
// and nothing is drawn.
void expectRefused(const QString& file, int frame, const QString& reason) {
    QImage target = canvas(256, 128);
    EXPECT_EQ(load_image_file(file, frame, &target, 256, 128), 0);
    EXPECT_EQ(picture_last_result().status, plat::picture_status::too_large);
    EXPECT_EQ(plat::picture_failure_text(file, picture_last_result()), file + QStringLiteral(": ") + reason);
    EXPECT_TRUE(untouched(target));
}

}  // namespace

// A scanner's file: a colour page, a grey photo of 6000 x 4000 in 16 bits,
// a small page in 16-bit colour, then a page of 20000 x 20000.
TEST(PicturePages, EveryPageOfATiffIsReadWithinItsOwnLimitsOnALoadedMachine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("scan.tif");
    const std::vector<genuine::tiff_page> pages = {
        {800, 600, 3, 8, photoRows(800, 600, 3, false)},
        {6000, 4000, 1, 16, photoRows(6000, 4000, 1, true)},
        {300, 200, 3, 16, photoRows(300, 200, 3, true)},
        {20000, 20000, 1, 8, [](int, uchar* row) { std::memset(row, 0x80, 20000); }},
    };
    ASSERT_TRUE(testsupport::writeFile(file, genuine::tiff(pages)));
    const machine_load load;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const genuine::tiff_page& p = pages[size_t(page)];
        EXPECT_EQ(coloured(expectRead(file, page, QSize(p.w, p.h), 4)), p.samples == 3);
    }
    expectRefused(file, 3,
                  QStringLiteral("it is 20000 x 20000 pixels, 400000000 in all, more than the 200000000 pixels a "
                                 "picture may have"));
}

// An icon editor's icon: a small picture and a 512 x 512 photo stored as
// PNG, whose entry says 256 (as for every picture of 256 and more); and an
// icon whose one PNG picture is 14000 x 14000.
TEST(PicturePages, AnIconsPngPictureIsJudgedByItsOwnHeaderOnALoadedMachine) {
    QTemporaryDir dir;
    const QString icon = dir.filePath("photo.ico"), huge = dir.filePath("huge.ico");
    ASSERT_TRUE(testsupport::writeFile(
        icon, genuine::icon(
                  {{QSize(32, 32), genuine::written(genuine::photo(32, 32), "png")},
                   {QSize(512, 512), genuine::written(genuine::photo(512, 512, QImage::Format_RGBX64, 12), "png")}})));
    const auto flat = [](int, uchar* row) { std::memset(row, 0x40, 14000 * 3); };
    ASSERT_TRUE(
        testsupport::writeFile(huge, genuine::icon({{QSize(14000, 14000), genuine::png(14000, 14000, 8, 2, flat)}})));
    const machine_load load;
    expectRead(icon, 0, QSize(32, 32), 2);
    expectRead(icon, 1, QSize(512, 512), 2);
    expectRefused(huge, 0,
                  QStringLiteral("it is 14000 x 14000 pixels and takes 748 MB decoded, more than the 400 MB a picture "
                                 "may take"));
}

// Headers that announce more than any count of bytes can hold: what the
// coded data is said to be is no more than the file holds.
TEST(PicturePages, AnnouncedSizesPastAnyCountAreHeldToTheFile) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a binary PPM of 16-bit samples", QByteArray("P6\n2147483647 2147483647\n65535\n") + QByteArray(64, 'x')},
        {"a binary PGM", QByteArray("P5 2147483647 2147483647 255\n") + QByteArray(64, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const plat::picture_pages pages = plat::read_picture_pages(buffer, 1);
        ASSERT_EQ(pages.pages.size(), 1u);
        EXPECT_EQ(pages.pages[0].size, QSize(2147483647, 2147483647));
        EXPECT_EQ(pages.pages[0].coded, 64);
    }
}
