// Walking a picture's frames in order gives what drawing each frame on its
// own gives, for an animated GIF and for a still picture.
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/picture/picture.h"
#include "test_support.h"

namespace {

// One frame drawn on black the way a page is drawn.
QImage onBlack(const QImage& ready) {
    QImage page(ready.size(), QImage::Format_RGB888);
    page.fill(Qt::black);
    QPainter(&page).drawImage(QPoint(0, 0), ready);
    return page;
}

}  // namespace

TEST(PictureFrames, TheWalkGivesEachFrameAsLoadingItAloneDoes) {
    QTemporaryDir dir;
    const QString gif = dir.filePath("anim.GIF"), png = dir.filePath("still.png");
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture/three_frames.gif"), gif));
    QImage still(3, 3, QImage::Format_RGB32);
    still.fill(qRgb(200, 40, 90));
    ASSERT_TRUE(still.save(png));

    for (const QString& file : {gif, png}) {
        SCOPED_TRACE(file.toStdString());
        std::vector<QImage> walked;
        std::vector<int> counts;
        const int n = for_each_picture_frame(file, 5, 3, [&](int f, int count, const QImage& ready) {
            EXPECT_EQ(f, int(walked.size()));
            walked.push_back(onBlack(ready));
            counts.push_back(count);
            return true;
        });
        const int expected = file == gif ? 3 : 1;
        ASSERT_EQ(n, expected);
        ASSERT_EQ(int(walked.size()), expected);
        for (int f = 0; f < expected; ++f) {
            QImage alone(5, 3, QImage::Format_RGB888);
            alone.fill(Qt::black);
            load_image_file(file, f, &alone, 5, 3);
            EXPECT_EQ(walked[size_t(f)], alone) << f;
            EXPECT_EQ(counts[size_t(f)], expected);
        }
    }

    // Stopping early, a missing file, a name without a decoder.
    int seen = 0;
    EXPECT_EQ(for_each_picture_frame(gif, 5, 3, [&](int, int, const QImage&) { return ++seen < 2; }), 2);
    EXPECT_EQ(seen, 2);
    auto never = [](int, int, const QImage&) {
        ADD_FAILURE();
        return true;
    };
    EXPECT_EQ(for_each_picture_frame(dir.filePath("gone.gif"), 5, 3, never), -1);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("a.xyz"), "x"));
    EXPECT_EQ(for_each_picture_frame(dir.filePath("a.xyz"), 5, 3, never), 0);
    EXPECT_FALSE(picture_last_error().isEmpty());
}
