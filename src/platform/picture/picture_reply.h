#pragma once
// What the "picture_reader" child tells the program about one picture: the
// frames it decoded, each already resampled to the size shown (ARGB32 rows,
// in this machine's byte order), then one end record with the outcome. The
// bytes come from a process that has just decoded a file from outside, so
// the reading side checks every size and count against what it asked for
// and stops at the first record that does not fit.
//
// A frame record: 'F', index, frame count, width, height (int32, little
// endian), width x height x 4 bytes of pixels. The end record: 'E', status,
// frame count, natural width, natural height, reason length (bytes), the
// reason in UTF-8 (at most kMaxReasonBytes).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

// What the child itself can tell; the reading side adds what it sees of the
// child from outside (picture_status in picture_reader.h).
enum class reply_status : qint32 { ok = 0, refused = 1, out_of_memory = 2 };

constexpr int kMaxReasonBytes = 8192;
constexpr int kMaxReplyFrames = 1 << 20;

QByteArray encodeFrameRecord(int index, int count, const QImage& argb32);
QByteArray encodeEndRecord(reply_status status, int count, QSize natural, const QString& reason);

// Reads records as their bytes arrive.
class reply_reader {
public:
    // Frames are expected at exactly `shown`, or, for an empty `shown`, at
    // any size within maxSide a side and maxPixels in all.
    reply_reader(QSize shown, int maxSide, qint64 maxPixels);

    enum class step { more, frame, end, bad };
    // Takes the bytes given (appended to what is left over) and reads the
    // next record: `frame` with frame() set, `end` with the fields below,
    // `more` when its bytes are not all there yet, `bad` for bytes that are
    // not a consistent reply (nothing more is read then). Once the end is
    // read, asking again gives `end`; bytes after it are `bad`.
    step read(const QByteArray& more = QByteArray());

    int frameIndex() const { return frameIndex_; }
    const QImage& frame() const { return frame_; }
    QImage takeFrame() { return std::exchange(frame_, QImage()); }
    reply_status status() const { return status_; }
    int count() const { return count_; }
    QSize natural() const { return natural_; }
    const QString& reason() const { return reason_; }
    bool ended() const { return ended_; }

private:
    bool fits(QSize size) const;
    QByteArray buffer_;
    qsizetype at_ = 0;
    QSize shown_;
    int maxSide_;
    qint64 maxPixels_;
    int frames_ = 0;  // frame records read
    int frameIndex_ = -1;
    QImage frame_;
    reply_status status_ = reply_status::refused;
    int count_ = 0;
    QSize natural_;
    QString reason_;
    bool ended_ = false;
    bool bad_ = false;
};

}  // namespace plat
