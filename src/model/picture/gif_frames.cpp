#include "model/picture/gif_frames.h"

#include "platform/file_identity.h"
#include "platform/image_size.h"

#include <QFile>

int gif_frame_count(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return plat::checkPictureHeaders(file).frames;
}

bool gif_frames::open(const QString& path) {
    path_ = path;
    reader_.reset();
    read_ = count_ = 0;
    last_ = QImage();
    if (path.isEmpty()) return false;
    QImageReader counter(path, "gif");
    counter.setAutoDetectImageFormat(false);
    if (!counter.canRead()) return false;
    count_ = qMax(1, gif_frame_count(path));
    return true;
}

QImage gif_frames::next() {
    if (count_ <= 0) return {};
    if (!reader_) {
        reader_ = std::make_unique<QImageReader>(path_, "gif");
        reader_->setAutoDetectImageFormat(false);
        read_ = 0;
    }
    // Not held while the reader draws the next frame over it, which would
    // then copy the whole picture first.
    last_ = QImage();
    QImage img = reader_->read();
    if (img.isNull()) {
        reader_.reset();  // its place is lost: start again next time
        read_ = 0;
        return img;
    }
    last_ = img;
    ++read_;
    return img;
}

QImage gif_frames::frame(int frame) {
    if (count_ <= 0) return {};
    const int wanted = qBound(0, frame, count_ - 1);
    if (read_ > 0 && wanted == read_ - 1) return last_;
    if (wanted < read_) reader_.reset();
    while (!reader_ || read_ <= wanted) {
        const int good = reader_ ? read_ - 1 : -1;
        if (next().isNull()) return good >= 0 ? gif_frames::frame(good) : QImage();
    }
    return last_;
}

namespace {

// What is kept for a GIF larger than this goes once its frame is had: the
// reader holds the picture twice besides the frame handed out.
constexpr qint64 kKeptPixels = qint64(16) << 20;

struct shared_reader {
    QString identity;  // of the file the frames come from, with its path
    gif_frames frames;
};

}  // namespace

QImage shared_gif_frame(const QString& path, int frame, int* count) {
    static shared_reader shared;
    const QString identity = plat::fileIdentity(path) + QLatin1Char('|') + path;
    if (identity != shared.identity || identity.startsWith(QLatin1Char('|'))) {
        shared.identity = identity;
        if (!shared.frames.open(path)) shared.identity.clear();
    }
    *count = shared.frames.count();
    if (shared.identity.isEmpty()) {
        *count = 0;
        return {};
    }
    QImage img = shared.frames.frame(frame);
    if (img.isNull() || qint64(img.width()) * img.height() > kKeptPixels) {
        shared.identity.clear();
        shared.frames.close();
    }
    return img;
}
