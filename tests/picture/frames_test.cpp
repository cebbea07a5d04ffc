// Walking a picture's frames in order gives what drawing each frame on its
// own gives, for an animated GIF and for a still picture; and a GIF's frame
// asked for alone is the one reached by reading its frames in order.
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/picture/picture.h"
#include "picture_canvas.h"
#include "test_support.h"

using namespace ptest;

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

// Showing frame N reads frames 0 .. N once and keeps the reader: frames asked
// for in any order (on, back, the same again) are those the walk gives in
// order; the file written anew under the same name is read anew.
TEST(GifFrames, FrameNIsTheFrameReachedInOrderWhateverWasAskedBefore) {
    QTemporaryDir dir;
    const QString file = dir.filePath("grow.gif");
    for (int shift : {0, 1}) {
        SCOPED_TRACE(shift);
        // Written beside it and moved over it, as a program saving it would.
        const QString next = dir.filePath(QString("next%1.gif").arg(shift));
        ASSERT_TRUE(testsupport::writeFile(next, testsupport::growing_gif(4, 8, shift)));
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(next, file));
        std::vector<QImage> walked;
        ASSERT_EQ(for_each_picture_frame(file, 4, 2,
                                         [&](int, int, const QImage& ready) {
                                             walked.push_back(onBlack(ready));
                                             return true;
                                         }),
                  8);
        // Each frame lights one pixel more than the one before.
        for (int f = 1; f < 8; ++f) EXPECT_NE(walked[size_t(f)], walked[size_t(f - 1)]) << f;
        for (int f : {5, 6, 2, 7, 0, 7, 7, 3, 4, 1, 6}) {
            QImage alone = canvas(4, 2);
            alone.fill(Qt::black);
            EXPECT_EQ(load_image_file(file, f, &alone, 4, 2), 8);
            EXPECT_EQ(alone, walked[size_t(f)]) << "frame " << f;
        }
    }
    // Frames beyond the last show the last.
    QImage beyond = canvas(4, 2);
    beyond.fill(Qt::black);
    EXPECT_EQ(load_image_file(file, 40, &beyond, 4, 2), 8);
    QImage last = canvas(4, 2);
    last.fill(Qt::black);
    load_image_file(file, 7, &last, 4, 2);
    EXPECT_EQ(beyond, last);
}
